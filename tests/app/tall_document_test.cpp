// A document too tall for a memo, on today's list: read off the GUI thread when large, then
// shown as its plain text in place of the memo, read-only, with its path, a find field and
// copying; a large document that fits is read into the memo as before. The end of the
// application (a real SIGTERM or SIGHUP, or Quit by its key) while such a document is being
// read does not wait for it: the word typed into the memo sheet just before is saved, the
// status is 0, and nothing else in the day's folder changes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/tall_document_view.h"
#include "editors/recovered_edits.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "tools/finder/finder_file_operations.h"
#include "tools/finder/finder_history.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

const QString kWord = QStringLiteral("typedword");
const QString kLine = QStringLiteral(" q\n");

// The user's own line on top, `lines` of " q", a mark in the middle.
QString tallText(int lines) {
  QString text = QStringLiteral("my own line\n");
  text.reserve(lines * kLine.size() + 64);
  for (int i = 0; i < lines; ++i) text += i == lines / 2 ? QStringLiteral("findme here\n") : kLine;
  return text;
}

// The limit, in pixels, for as long as it lives.
struct HeightLimit {
  explicit HeightLimit(double pixels) {
    qputenv(pravella::kMemoHeightLimitVariable, QByteArray::number(static_cast<qint64>(pixels)));
  }
  ~HeightLimit() { qunsetenv(pravella::kMemoHeightLimitVariable); }
};

void writeText(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << s(path);
  file.write(text.toUtf8());
}

void writeRich(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(pravella::writeRtfdFile(path, doc));
}

void clickRow(QTableWidget* table, int row) {
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, 1)).center());
}

class TallDocumentShown : public App {
 protected:
  void SetUp() override {}
  void start() { App::SetUp(); }
  bool tallShowing() { return calendar().tallDocumentView() && calendar().tallDocumentView()->isVisible(); }
  void open(const QString& name) {
    const int row = static_cast<int>(calendar().diaryFiles().indexOf(name));
    ASSERT_GE(row, 0) << s(name);
    clickRow(window().diaryFileField(), row);
    ASSERT_TRUE(pravella::test::becomesTrue(
        [this, name] { return calendar().nowDisplayedDocument() == today() + "/" + name; }, 60000));
  }
  // Every read aside done and its answer taken.
  void readsDone() {
    ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideReadsGoing() == 0; }, 60000));
    ASSERT_TRUE(pravella::test::queuedWorkDone());
    // Then put into the memo or the plain text view, in steps.
    ASSERT_TRUE(pravella::test::becomesTrue(
        [this] {
          const pravella::TallDocumentView* tall = calendar().tallDocumentView();
          return pravella::asideFillsGoing() == 0 && !(tall && tall->filling());
        },
        60000));
    ASSERT_TRUE(pravella::test::queuedWorkDone());
  }
};

// A large text (read aside) and a small rich one (read here): both shown with their path, the
// memo empty and read-only; the text is searched from the find field (Return), the found words
// copied with Ctrl+C; a second Return keeps it, the status line saying it is the only one.
TEST_F(TallDocumentShown, ReadOnlyWithItsPathSearchableAndCopyable) {
  const int limitLines = 1000;
  const QString large = tallText(400000);  // over a megabyte
  const QString small = tallText(3 * limitLines);
  writeText(today() + "/Large.txt", large);
  writeRich(today() + "/Small.rtfd", small);
  writeText(today() + "/Aa.txt", kLine);
  const auto before = pravella::test::FolderSnapshot::of(today());
  start();
  const HeightLimit limit(limitLines * pravella::measureOf(*memo()->document()).lineHeight);
  for (const auto& [name, text] :
       {std::pair{QStringLiteral("Large.txt"), large}, std::pair{QStringLiteral("Small.rtfd"), small}}) {
    open(QStringLiteral("Aa.txt"));
    open(name);
    readsDone();
    ASSERT_TRUE(tallShowing()) << s(name);
    pravella::TallDocumentView* tall = calendar().tallDocumentView();
    EXPECT_TRUE(tall->textView()->toPlainText() == text) << s(name);
    EXPECT_EQ(tall->pathLabel()->text(), today() + "/" + name);
    EXPECT_TRUE(window().statusBar()->currentMessage().startsWith("Too tall for a memo: "))
        << s(window().statusBar()->currentMessage());
    EXPECT_TRUE(memo()->toPlainText().isEmpty());
    EXPECT_TRUE(memo()->isReadOnly());
    EXPECT_EQ(tall->geometry(), memo()->rect());

    QTest::mouseClick(tall->findField(), Qt::LeftButton);
    QTest::keyClicks(tall->findField(), QStringLiteral("findme"));
    QTest::keyClick(tall->findField(), Qt::Key_Return);
    const QTextCursor found = tall->textView()->textCursor();
    EXPECT_EQ(found.selectedText(), QStringLiteral("findme"));
    tall->textView()->setFocus();
    QTest::keySequence(tall->textView(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("findme"));
    QTest::keyClick(tall->findField(), Qt::Key_Return);
    EXPECT_EQ(tall->textView()->textCursor().position(), found.position());
    EXPECT_EQ(window().statusBar()->currentMessage(), QString::fromUtf8("The only match for \u201cfindme\u201d."));
    // Not there: the selection stays, the status line says so.
    tall->findField()->clear();
    QTest::keyClicks(tall->findField(), QStringLiteral("nowhere"));
    QTest::keyClick(tall->findField(), Qt::Key_Return);
    EXPECT_EQ(tall->textView()->textCursor().position(), found.position());
    EXPECT_EQ(window().statusBar()->currentMessage(), QString::fromUtf8("No match for \u201cnowhere\u201d."));
  }
  // Another document: the memo shows it, the plain text view is gone.
  open(QStringLiteral("Aa.txt"));
  EXPECT_FALSE(tallShowing());
  EXPECT_EQ(memo()->toPlainText(), kLine);
  EXPECT_TRUE(before.unchanged());
}

// Find while the view still fills: a line not in the view yet is found in the text read and
// selected once it is in; a text in no line is not found; a text only above the caret is found
// from the top by the second Return; a later find that succeeds takes the old words off the
// status line.
TEST_F(TallDocumentShown, FindWhileFillingSearchesTheWholeText) {
  const int lines = 1000000;
  QString big;
  big.reserve(lines * 16);
  for (int i = 0; i < lines; ++i) big += QStringLiteral("number %1\n").arg(i, 8, 10, QLatin1Char('0'));
  writeText(today() + "/big.txt", big);
  writeText(today() + "/Aa.txt", kLine);
  big.clear();
  const auto before = pravella::test::FolderSnapshot::of(today());
  start();
  const HeightLimit limit(1000 * pravella::measureOf(*memo()->document()).lineHeight);
  open(QStringLiteral("big.txt"));
  ASSERT_TRUE(pravella::test::becomesTrue(
      [this] { return tallShowing() && calendar().tallDocumentView()->filling(); }, 60000));
  pravella::TallDocumentView* tall = calendar().tallDocumentView();
  QLineEdit* find = tall->findField();
  const auto findText = [find](const QString& wanted) {
    QTest::mouseClick(find, Qt::LeftButton);
    find->clear();
    QTest::keyClicks(find, wanted);
    QTest::keyClick(find, Qt::Key_Return);
  };
  const QString last = QStringLiteral("number 00999998");
  findText(last);
  ASSERT_TRUE(tall->filling()) << "the view filled before the find: it searched the view alone";
  EXPECT_FALSE(window().statusBar()->currentMessage().startsWith("No match"));
  EXPECT_TRUE(pravella::test::becomesTrue([tall, &last] { return tall->textView()->textCursor().selectedText() == last; },
                                          120000));
  EXPECT_FALSE(window().statusBar()->currentMessage().contains(last));
  findText(QStringLiteral("nowhere"));
  EXPECT_EQ(window().statusBar()->currentMessage(), QString::fromUtf8("No match for \u201cnowhere\u201d."));
  // Lines 0 to 9 hold it, all above the caret: past the last one the selection stays, Return
  // again goes on from the top, and the next Return finds below as ever.
  const QString early = QStringLiteral("number 0000000");
  findText(early);
  EXPECT_EQ(tall->textView()->textCursor().selectedText(), last);
  EXPECT_EQ(window().statusBar()->currentMessage(),
            QStringLiteral("No more matches below: find again to go on from the top."));
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(tall->textView()->textCursor().selectionStart(), 0);
  EXPECT_EQ(tall->textView()->textCursor().selectedText(), early);
  EXPECT_EQ(window().statusBar()->currentMessage(), QStringLiteral("Went on from the top."));
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(tall->textView()->textCursor().selectionStart(), 16);
  EXPECT_TRUE(window().statusBar()->currentMessage().startsWith("Too tall for a memo: "))
      << s(window().statusBar()->currentMessage());
  open(QStringLiteral("Aa.txt"));
  EXPECT_TRUE(before.unchanged());
}

// A large rich document that fits is read aside and then into the memo, editable as any
// other: a word typed at its top is saved into it by Ctrl+S, and nothing else changes. The
// word typed into the memo sheet just before the click was put in the recovery folder before
// the memo read the document.
TEST_F(TallDocumentShown, LargeButFittingGoesIntoTheMemoAndIsSaved) {
  QStringList lines;
  for (int i = 0; i < 300; ++i) lines << QStringLiteral("w ").repeated(2500);
  const QString text = lines.join(QLatin1Char('\n'));
  writeRich(today() + "/Wide.rtfd", text);
  writeText(today() + "/Aa.txt", kLine);
  const auto before = pravella::test::FolderSnapshot::of(today());
  start();
  open(QStringLiteral("Aa.txt"));
  QTest::keySequence(memo(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  QTextEdit* sheet = calendar().memoSheet()->toggleMemoField();
  ASSERT_TRUE(pravella::test::becomesTrue([sheet] { return sheet->isVisible(); }));
  typeInto(sheet, QStringLiteral("sheetword"));
  open(QStringLiteral("Wide.rtfd"));
  readsDone();
  EXPECT_TRUE(keptEdits().value(sheetFile()).contains(QStringLiteral("sheetword")))
      << s(keptEdits().keys().join(", "));
  EXPECT_FALSE(tallShowing());
  ASSERT_TRUE(memo()->toPlainText() == text);
  ASSERT_FALSE(memo()->isReadOnly());
  memo()->setFocus();
  QTest::keyClicks(memo(), kWord);
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(before.changedOnly({"Wide.rtfd"}));
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(today() + "/Wide.rtfd") == kWord + text);
}

// Another row chosen while a large document is read: what comes of the read later is let go.
TEST_F(TallDocumentShown, AReadLeftBehindShowsNothing) {
  writeText(today() + "/Large.txt", tallText(400000));
  writeText(today() + "/Aa.txt", kLine);
  start();
  const HeightLimit limit(1000 * pravella::measureOf(*memo()->document()).lineHeight);
  open(QStringLiteral("Aa.txt"));
  open(QStringLiteral("Large.txt"));
  open(QStringLiteral("Aa.txt"));
  readsDone();
  EXPECT_FALSE(tallShowing());
  EXPECT_EQ(memo()->toPlainText(), kLine);
  EXPECT_EQ(calendar().nowDisplayedDocument(), today() + "/Aa.txt");
}

// The finder's Move Marked takes the day folder of a document shown too tall for the memo: the
// view and the memo name it where it is now, the memo's Folder button opens its new folder, and
// neither that button, Ctrl+S nor Quit makes anything at the old place.
TEST_F(TallDocumentShown, FollowsItsDayFolderMovedByTheFinder) {
  const int limitLines = 1000;
  const QString text = tallText(3 * limitLines);
  writeRich(today() + "/Small.rtfd", text);
  writeText(today() + "/Aa.txt", kLine);
  const QString away = pravella::test::home() + "/Away";
  ASSERT_TRUE(QDir().mkpath(away));
  start();
  QStringList opened;
  calendar().setOpener([&opened](const QString& program, const QStringList& args, const QString&) {
    opened << program + " " + args.join(" ");
    return true;
  });
  const HeightLimit limit(limitLines * pravella::measureOf(*memo()->document()).lineHeight);
  open(QStringLiteral("Aa.txt"));
  open(QStringLiteral("Small.rtfd"));
  readsDone();
  ASSERT_TRUE(tallShowing());

  pravella::FinderMarks marks;
  marks.add(today());
  const pravella::MarkedItemsOutcome outcome = pravella::moveMarkedItems(marks, away, {});
  ASSERT_EQ(outcome.done, 1) << s(outcome.errors.join(", "));
  const QString folder = away + "/" + QFileInfo(today()).fileName();
  const QString now = folder + "/Small.rtfd";
  const QString month = QFileInfo(today()).absolutePath();
  const auto diary = pravella::test::FolderSnapshot::of(month);
  const auto moved = pravella::test::FolderSnapshot::of(away);
  pravella::TallDocumentView* tall = calendar().tallDocumentView();
  EXPECT_EQ(s(tall->path()), s(now));
  EXPECT_EQ(s(tall->pathLabel()->text()), s(now));
  EXPECT_EQ(s(calendar().nowDisplayedDocument()), s(now));

  QAbstractButton* folderButton = window().memoMenuButtons()->button(8);
  ASSERT_NE(folderButton, nullptr);
  ASSERT_EQ(folderButton->text(), "Folder");
  QTest::mouseClick(folderButton, Qt::LeftButton);
  EXPECT_EQ(s(opened.join(", ")), s("xdg-open " + folder));
  tall->textView()->setFocus();
  QTest::keyClick(tall->textView(), Qt::Key_S, Qt::ControlModifier);
  window().quitAction()->trigger();
  EXPECT_EQ(terminations, 1);
  EXPECT_FALSE(QFileInfo::exists(today()));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  EXPECT_TRUE(moved.unchanged()) << s(moved.changesSince().join(", "));
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(now) == text);
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
}

enum class End { Term, Hangup, Quit };

// The child: a word typed into the memo sheet, a click on the row of a document of a million
// lines, and the end while it is being read.
[[noreturn]] void typeThenOpenTallAndEnd(End end) {
  takeParentsHome();
  const std::unique_ptr<pravella::Application> application = startShowing("Aa.txt");
  Calcndar& calendar = application->calendar();
  mainTextView* memo = application->window().documentView();
  QTextEdit* sheet = openMemoSheet(*application);
  sheet->setFocus();
  QTest::keyClicks(sheet, kWord);
  const int row = static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Tall.rtfd")));
  clickRow(application->window().diaryFileField(), row);
  // The read has begun and is not over.
  if (pravella::asideReadsGoing() == 0) std::_Exit(6);
  if (end == End::Quit)
    // The key goes to the window from the event loop, as a user's would.
    QTimer::singleShot(0, memo, [memo] { QTest::keyClick(memo, Qt::Key_Q, Qt::ControlModifier); });
  else
    ::raise(end == End::Term ? SIGTERM : SIGHUP);
  std::_Exit(application->exec());
}

class EndWhileATallDocumentIsRead : public testing::TestWithParam<End> {};

TEST_P(EndWhileATallDocumentIsRead, KeepsTheWordTypedAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeText(today() + "/Aa.txt", kLine);
  writeRich(today() + "/Tall.rtfd", tallText(1000000));
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  EXPECT_EXIT(typeThenOpenTallAndEnd(GetParam()), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(sheetFile()).contains(kWord));
  EXPECT_TRUE(before.unchanged());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndWhileATallDocumentIsRead,
                         testing::Values(End::Term, End::Hangup, End::Quit),
                         [](const testing::TestParamInfo<End>& info) {
                           switch (info.param) {
                             case End::Term:
                               return std::string("SIGTERM");
                             case End::Hangup:
                               return std::string("SIGHUP");
                             case End::Quit:
                               return std::string("Quit");
                           }
                           return std::string();
                         });

}  // namespace
