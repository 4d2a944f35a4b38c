// A copy from the recovery folder opened on the memo sheet, which another program then moves
// or removes: the sheet's save never makes the copy again with a note that no longer says where
// it belongs. Saved by the user (Ctrl+S), it says what happened and the text goes where the
// user chooses in the save panel; Escape leaves it on the sheet, written nowhere. At the end,
// with no one to ask, it goes to a new copy whose note is whole, offered at the next start. A
// copy whose note another program removed gets it back whole when it is taken in hand.

#include <QCheckBox>

#include "day_documents_fixture.h"
#include "editors/recovered_edits.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace day_documents_test {
namespace {

using pravella::test::becomesTrue;

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class GoneCopy : public DayDocuments {
 protected:
  void SetUp() override {
    QDir().mkpath(day());
    QDir().mkpath(paths::recovered());
    copy = paths::recovered() + "/Shopping (recovered 2008-02-28 13.00.00).rtfd";
    QTextDocument doc;
    doc.setPlainText("milk");
    ASSERT_TRUE(pravella::writeRtfdFile(copy, doc).ok);
    writeFile(noteOf(copy), (day() + "/Shopping.rtfd\n2008-02-28T13:00:00\nwhy: unsaved\n").toUtf8());
    realPanels = true;
    start();
    // The save panel answers as the fixture's does; the questions are the real message boxes.
    calendar->setSavePanel([this](const QString& title, const QString& folder, const QString& name) {
      panels.append(title + ":" + name);
      return panelAnswer.isEmpty() ? QString() : folder + "/" + panelAnswer;
    });
    watchdog.answer("Open");
    calendar->applicationDidFinishLaunching();
    ASSERT_TRUE(becomesTrue([this] { return calendar->memoSheet()->isVisible(); }));
    ASSERT_EQ(s(option->nowMemoPath()), s(copy));
  }
  static QString noteOf(const QString& path) {
    return QFileInfo(path).absolutePath() + "/." + QFileInfo(path).fileName() + ".from";
  }
  QTextEdit* sheet() { return calendar->memoSheet()->toggleMemoField(); }
  void typeInSheet(const QString& text) {
    sheet()->setFocus();
    QTest::keyClick(sheet(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(sheet(), text);
  }
  // Ctrl+S, the window's Save, with the window active again after a question went.
  void saveByKey() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    sheet()->setFocus();
    QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
  }
  bool changedMark() { return calendar->memoSheet()->durtyButton()->isChecked(); }
  // Another program takes the copy away: moved into the day as the question's Move does (its
  // note goes), or removed with its note.
  void moveAway() {
    ASSERT_TRUE(QFile::rename(copy, day() + "/Shopping.rtfd"));
    ASSERT_TRUE(QFile::remove(noteOf(copy)));
  }
  void removeAway() {
    ASSERT_TRUE(QDir(copy).removeRecursively());
    ASSERT_TRUE(QFile::remove(noteOf(copy)));
  }
  QString copy;
};

// The copies the sheet keeps of its unsaved text against a crash (named after the copy it
// shows), which come and go with the pauses of typing.
const QStringList kSheetsOwnCopies = {"Shopping (recovered 2008-02-28 13.00.00) (recovered *",
                                      ".Shopping (recovered 2008-02-28 13.00.00) (recovered *", ".writing-*"};

class GoneCopySaved : public GoneCopy, public testing::WithParamInterface<bool> {};

TEST_P(GoneCopySaved, ItSaysSoAndTheTextGoesWhereTheUserChooses) {
  const bool moved = GetParam();
  moved ? moveAway() : removeAway();
  const auto recovery = pravella::test::FolderSnapshot::of(paths::recovered());
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  // Escape at the question: written nowhere, the text stays on the sheet, changed.
  watchdog.escape();
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("The recovered edit is gone !"); }));
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  EXPECT_TRUE(watchdog.answeredTexts().last().contains(copy)) << s(watchdog.answeredTexts().last());
  EXPECT_TRUE(panels.isEmpty());
  EXPECT_EQ(s(sheet()->toPlainText()), "milk eggs");
  EXPECT_TRUE(changedMark());
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(recovery.changedOnly(kSheetsOwnCopies))
      << s(recovery.changesSince(kSheetsOwnCopies).join(", "));
  EXPECT_TRUE(folder.unchanged()) << s(folder.changesSince().join(", "));
  // Save As: the panel proposes the document's name where it belonged.
  watchdog.answer("Save As\u2026");
  panelAnswer = "Shopping eggs";
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(panels, QStringList{"Diary New Document Save:Shopping"});
  EXPECT_EQ(textOf(day() + "/Shopping eggs.rtfd"), "milk eggs");
  EXPECT_EQ(s(option->nowMemoPath()), s(day() + "/Shopping eggs.rtfd"));
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(folder.changedOnly({"Shopping eggs.rtfd"})) << s(folder.changesSince().join(", "));
  if (moved) {
    EXPECT_EQ(textOf(day() + "/Shopping.rtfd"), "milk");
  }
  // The sheet saves into its new document from now on.
  typeInSheet(" tea");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(textOf(day() + "/Shopping eggs.rtfd"), "milk eggs tea");
  // Its own copies went with the saves that covered them.
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Away, GoneCopySaved, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "MovedByAnotherProgram" : "RemovedByAnotherProgram";
});

TEST_F(GoneCopy, AtTheEndItGoesToANewCopyWithAWholeNote) {
  moveAway();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  ASSERT_TRUE(calendar->applicationShouldTerminate());
  EXPECT_TRUE(folder.unchanged()) << s(folder.changesSince().join(", "));
  EXPECT_FALSE(QFileInfo::exists(copy));
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_NE(s(kept[0].path), s(copy));
  EXPECT_EQ(s(kept[0].intended), s(day() + "/Shopping.rtfd"));
  EXPECT_TRUE(kept[0].kept.isValid());
  EXPECT_EQ(kept[0].reason, pravella::RecoveryReason::Unsaved);
  EXPECT_FALSE(kept[0].taken);
  EXPECT_EQ(textOf(kept[0].path), "milk eggs");
  // Offered at the next start (this process's own copies are offered to itself).
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(s(offered[0].path), s(kept[0].path));
}

TEST_F(GoneCopy, ANoteRemovedMeanwhileIsWrittenWholeWhenTheCopyIsTaken) {
  const QByteArray note = bytesOf(noteOf(copy));
  ASSERT_TRUE(QFile::remove(noteOf(copy)));
  typeInSheet(" eggs");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(textOf(copy), "milk eggs");
  const QByteArray now = bytesOf(noteOf(copy));
  EXPECT_TRUE(now.startsWith(note)) << now.toStdString();
  EXPECT_TRUE(now.mid(note.size()).startsWith("taken: ")) << now.toStdString();
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
}

}  // namespace
}  // namespace day_documents_test
