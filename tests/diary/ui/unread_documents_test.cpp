// Documents of a day that the application cannot read whole, or cannot name, shown in the memo
// and the row memo view: the window says why, and what is typed is saved without the file
// being lost (it is kept aside as "<name>.unreadable"); what cannot be opened at all takes no
// typing; a plain document of the longest name is saved; a day folder on another disk gives its
// documents to the Trash.

#include <QCheckBox>
#include <QStatusBar>
#include <unistd.h>

#include "diary/ui/month_diary_drawer.h"
#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"
#include "support/private_mounts.h"
#include "support/wait_for.h"
#include "support/test_files.h"

namespace {

using pravella::test::fileBytes;
using pravella::test::linkText;

using namespace day_documents_test;
using pravella::test::becomesTrue;
using pravella::test::FolderSnapshot;

struct Unread {
  const char* label;
  QByteArray text;
  const char* said;   // what the status line says of it
  const char* shown;  // what the view shows of it
};

const Unread kUnread[] = {
    {"PlainText", "a plain text, no rich text\n", "does not read as rich text", ""},
    {"RandomBytes", QByteArray::fromHex("8f00e1ff13c27a9b0004fe7711"), "does not read as rich text", ""},
    {"CutInTheHeader", "{\\rt", "does not read as rich text", ""},
    {"CutInHalf", "{\\rtf1\\ansi kept words {\\b and half", "ends early or breaks off", "kept words and half"},
};

enum class View { Memo, RowMemo };

void PrintTo(const std::tuple<Unread, View>& c, std::ostream* os) {
  *os << std::get<0>(c).label << (std::get<1>(c) == View::Memo ? "Memo" : "RowMemo");
}

class UnreadDocument : public SharedDocuments, public testing::WithParamInterface<std::tuple<Unread, View>> {
 protected:
  const Unread& kind() const { return std::get<0>(GetParam()); }
  View where() const { return std::get<1>(GetParam()); }
};

TEST_P(UnreadDocument, TheWindowSaysWhyAndASaveKeepsTheFileAside) {
  const QString doc = day() + "/Odd.rtfd";
  writeFile(doc + "/TXT.rtf", kind().text);
  writeFile(doc + "/notes.txt", "the user's own note");
  writeRtfd(day() + "/Other.rtfd", "other");
  open();
  QTextEdit* view = memo();
  std::function<void()> save = [this] {
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  };
  if (where() == View::Memo) {
    showInMemo("Odd.rtfd");
  } else {
    showInMemo("Other.rtfd");
    showInRowMemoView(doc);
    view = list->drawer()->subTextView();
    save = [this] { QTest::mouseClick(list->drawer()->commandButton("saveDocAction"), Qt::LeftButton); };
  }
  EXPECT_TRUE(window->statusBar()->currentMessage().contains(kind().said))
      << s(window->statusBar()->currentMessage());
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("\"Odd.rtfd\""));
  EXPECT_EQ(s(view->toPlainText()), kind().shown);
  ASSERT_FALSE(view->isReadOnly());

  const FolderSnapshot before = FolderSnapshot::of(day());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClicks(view, "typed ");
  save();
  ASSERT_TRUE(becomesTrue([&] { return QFileInfo::exists(doc + ".unreadable"); }));
  ASSERT_TRUE(becomesTrue([&] { return textOf(doc).startsWith("typed "); })) << s(textOf(doc));
  EXPECT_TRUE(before.changedOnly({"Odd.rtfd", "Odd.rtfd.unreadable"}));
  EXPECT_EQ(fileBytes(doc + ".unreadable/TXT.rtf"), kind().text);
  EXPECT_EQ(fileBytes(doc + "/notes.txt"), "the user's own note");
  EXPECT_EQ(s(textOf(doc)), "typed " + std::string(kind().shown));
  EXPECT_TRUE(alerts.isEmpty()) << s(alerts.join(", "));

  // Read whole now: the next save keeps nothing more aside.
  const FolderSnapshot saved = FolderSnapshot::of(day());
  QTest::keyClicks(view, "more ");
  save();
  ASSERT_TRUE(becomesTrue([&] { return textOf(doc).startsWith("typed more "); })) << s(textOf(doc));
  EXPECT_TRUE(saved.changedOnly({"Odd.rtfd"}));
}

std::vector<std::tuple<Unread, View>> kindsAndViews() {
  std::vector<std::tuple<Unread, View>> all;
  for (const Unread& u : kUnread)
    for (View v : {View::Memo, View::RowMemo}) all.emplace_back(u, v);
  return all;
}

INSTANTIATE_TEST_SUITE_P(KindsAndViews, UnreadDocument, testing::ValuesIn(kindsAndViews()),
                         [](const testing::TestParamInfo<std::tuple<Unread, View>>& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) == View::Memo ? "Memo" : "RowMemo");
                         });

using UnreadDocuments = SharedDocuments;

// A package whose text is a link that leads round in a circle, or that holds no text, cannot
// be opened: the memo says so with the reason, takes no typing, and nothing is written.
TEST_F(UnreadDocuments, ADocumentThatCannotBeOpenedIsToldWithItsReason) {
  QDir().mkpath(day() + "/Loop.rtfd");
  ASSERT_TRUE(QFile::link("TXT.rtf", day() + "/Loop.rtfd/TXT.rtf"));
  QDir().mkpath(day() + "/Empty.rtfd");
  writeRtfd(day() + "/Other.rtfd", "other");
  open();
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"Loop.rtfd", "\"Loop.rtfd\" cannot be opened: Too many levels of symbolic links"},
      {"Empty.rtfd", "\"Empty.rtfd\" cannot be opened: it holds no TXT.rtf."},
  };
  for (const auto& c : cases) {
    const FolderSnapshot before = FolderSnapshot::of(day());
    showInMemo(c.name);
    EXPECT_EQ(s(window->statusBar()->currentMessage()), c.said);
    EXPECT_TRUE(memo()->isReadOnly()) << c.name;
    memo()->setFocus();
    QTest::keyClicks(memo(), "typed");
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(memo()->toPlainText().isEmpty()) << c.name;
    EXPECT_TRUE(before.unchanged());
    // The next document takes typing again, and the line is over with the document.
    showInMemo("Other.rtfd");
    EXPECT_FALSE(memo()->isReadOnly());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << s(window->statusBar()->currentMessage());
  }
}

// A plain RTF document's package takes a "d" more: at a name of 255 bytes there is no room for
// it, and a package of a shortened name would be a second document beside the first. The
// document keeps its name and is written back in place, as the other views write it; nothing
// else in its folder, or outside it, changes.
TEST_F(UnreadDocuments, APlainDocumentOfTheLongestNameIsSavedInPlace) {
  const QString stem(251, u'n');
  const QString doc = day() + "/" + stem + ".rtf";
  QDir().mkpath(day());
  {
    QTextDocument first;
    first.setPlainText("first");
    ASSERT_TRUE(pravella::writeRtfFile(doc, first).ok);
  }
  const QString outside = pravella::test::home() + "/outside";
  writeFile(outside + "/kept.txt", "outside");
  open();
  showInMemo(stem + ".rtf");
  const FolderSnapshot before = FolderSnapshot::of(day());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside);
  for (const char* typed : {"edit ", "again "}) {
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo(), typed);
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window->isWindowModified());
  }
  EXPECT_TRUE(before.changedOnly({stem + ".rtf"}));
  EXPECT_TRUE(elsewhere.unchanged());
  EXPECT_EQ(textOf(doc), "again edit first");
  EXPECT_EQ(calendar->nowDisplayedDocument(), doc);
  EXPECT_EQ(nameField()->text(), stem);
  EXPECT_EQ(calendar->diaryFiles(), QStringList{stem + ".rtf"});
  EXPECT_TRUE(alerts.isEmpty()) << s(alerts.join(", "));
}

// The day's folder lies on a disk of its own (a tmpfs): the day list's Delete puts the document
// in the Trash all the same, by a copy, and the document leaves the day.
TEST_F(UnreadDocuments, TheDayListsDeleteTakesADocumentFromAnotherDisk) {
  pravella::test::PrivateMounts mounts;
  if (!mounts.tmpfs(day(), 4 << 20)) GTEST_SKIP() << s(mounts.why());
  writeRtfd(day() + "/Far.rtfd", "far away");
  writeFile(day() + "/Far.rtfd/notes.txt", "note");
  writeRtfd(day() + "/Other.rtfd", "other");
  realPanels = true;
  open();
  showInMemo("Other.rtfd");
  const FolderSnapshot days = FolderSnapshot::of(day());
  const qsizetype row = calendar->diaryFiles().indexOf("Far.rtfd");
  ASSERT_GE(row, 0);
  window->activateWindow();
  table()->selectRow(static_cast<int>(row));
  table()->setFocus();
  watchdog.answer(QStringLiteral("Delete"));
  QTest::keyClick(table(), Qt::Key_Delete);
  ASSERT_EQ(watchdog.pending(), 0u);
  EXPECT_EQ(textOf(trashed("Far.rtfd")), "far away");
  EXPECT_EQ(fileBytes(trashed("Far.rtfd") + "/notes.txt"), "note");
  EXPECT_TRUE(QFileInfo(pravella::paths::trash() + "/info/Far.rtfd.trashinfo").isFile());
  EXPECT_TRUE(days.changedOnly({"Far.rtfd"}));
  EXPECT_FALSE(QFileInfo::exists(day() + "/Far.rtfd"));
  EXPECT_FALSE(calendar->diaryFiles().contains("Far.rtfd"));
  EXPECT_FALSE(watchdog.answered().contains("Can't delete the document !"));
}

// The memo sheet shows only what it can save again: a document that does not read is refused,
// and the status line says why.
TEST_F(UnreadDocuments, TheMemoSheetRefusesWhatDoesNotReadAndSaysWhy) {
  writeFile(day() + "/Odd.rtfd/TXT.rtf", "plain words");
  writeRtfd(day() + "/Other.rtfd", "other");
  open();
  showInMemo("Other.rtfd");
  const FolderSnapshot before = FolderSnapshot::of(pravella::paths::diary());
  pravella::NotificationCenter::defaultCenter().post("openDocumentOnMemo", day() + "/Odd.rtfd");
  EXPECT_FALSE(calendar->memoSheet() && calendar->memoSheet()->isVisible());
  EXPECT_EQ(s(window->statusBar()->currentMessage()), "\"Odd.rtfd\" does not read as rich text: it is not shown here.");
  EXPECT_TRUE(before.unchanged());
}

// A folder holding a relative link, duplicated and then moved onto another disk by the finder:
// each copy's link holds the original's text, so it leads to the copy's own file.
TEST_F(UnreadDocuments, TheFindersDuplicateAndMoveMarkedKeepALinksOwnText) {
  pravella::test::PrivateMounts mounts;
  const QString far = pravella::test::home() + "/far";
  if (!mounts.tmpfs(far, 4 << 20)) GTEST_SKIP() << s(mounts.why());
  writeFile(day() + "/Album/photo.jpg", "the original's photo");
  ASSERT_TRUE(QFile::link("photo.jpg", day() + "/Album/cover"));
  writeRtfd(day() + "/Other.rtfd", "other");
  realPanels = true;
  open();
  showInMemo("Other.rtfd");

  clickInFinder(day(), "Album");
  watchdog.answer(QStringLiteral("Duplicate"));
  QTest::mouseClick(finderButton("Duplicate"), Qt::LeftButton);
  ASSERT_EQ(watchdog.pending(), 0u);
  const QString copy = day() + "/Album.cpy001";
  EXPECT_EQ(linkText(copy + "/cover"), "photo.jpg");
  writeFile(copy + "/photo.jpg", "the copy's photo");
  EXPECT_EQ(fileBytes(copy + "/cover"), "the copy's photo");

  const FolderSnapshot before = FolderSnapshot::of(day());
  clickInFinder(day(), "Album.cpy001");
  QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
  ASSERT_TRUE(finder->markSwitch()->isChecked());
  pravella::test::chooseFolderInPanels(watchdog, far);
  QTest::mouseClick(finderButton("Move Marked"), Qt::LeftButton);
  EXPECT_EQ(watchdog.pending(), 0u);
  EXPECT_TRUE(before.changedOnly({"Album.cpy001"}));
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_EQ(linkText(far + "/Album.cpy001/cover"), "photo.jpg");
  EXPECT_EQ(fileBytes(far + "/Album.cpy001/cover"), "the copy's photo");
}

}  // namespace
