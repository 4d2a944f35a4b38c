// A copy from the recovery folder opened on the memo sheet, which another program then moves
// or removes: the sheet shows an edit of its document, so the copy's going changes nothing of
// where the text goes. Saved by the user (Ctrl+S), it goes into its document, asking first when
// something stands there that changed since the copy, or where the user chooses when nothing
// does. At the end, with no one to ask, it goes to a new copy whose note is whole, offered at
// the next start, also when another program removed the first copy's note.

#include <QCheckBox>

#include "day_documents_fixture.h"
#include "editors/recovered_edits.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace day_documents_test {
namespace {

using pravella::test::becomesTrue;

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
    ASSERT_TRUE(option->showsRecoveredEdit(copy));
    ASSERT_EQ(s(option->nowMemoPath()), s(day() + "/Shopping.rtfd"));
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

TEST_F(GoneCopy, RemovedItsTextGoesWhereTheUserChoosesOnItsDay) {
  removeAway();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  // Nothing stands where it belongs: the save panel, proposing its name on its day.
  panelAnswer = "Shopping eggs";
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(panels, QStringList{"Diary New Document Save:Shopping"});
  EXPECT_EQ(textOf(day() + "/Shopping eggs.rtfd"), "milk eggs");
  EXPECT_EQ(s(option->nowMemoPath()), s(day() + "/Shopping eggs.rtfd"));
  EXPECT_TRUE(folder.changedOnly({"Shopping eggs.rtfd"})) << s(folder.changesSince().join(", "));
  // The sheet saves into its new document from now on.
  typeInSheet(" tea");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(textOf(day() + "/Shopping eggs.rtfd"), "milk eggs tea");
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

TEST_F(GoneCopy, MovedWhereItBelongsItsSaveAsksBeforeWritingOverIt) {
  moveAway();
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  // What stands there now is newer than the copy's note says: the user is asked.
  watchdog.answer("Keep Mine");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return watchdog.answered().contains("Document Changed"); }));
  ASSERT_TRUE(becomesTrue([this] { return !changedMark(); }));
  EXPECT_EQ(textOf(day() + "/Shopping.rtfd"), "milk eggs");
  EXPECT_TRUE(folder.changedOnly({"Shopping.rtfd"})) << s(folder.changesSince().join(", "));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
}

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

TEST_F(GoneCopy, ANoteRemovedMeanwhileIsWrittenWholeWithTheNewerCopy) {
  ASSERT_TRUE(QFile::remove(noteOf(copy)));
  const auto folder = pravella::test::FolderSnapshot::of(day());
  typeInSheet(" eggs");
  ASSERT_TRUE(calendar->applicationShouldTerminate());
  EXPECT_TRUE(folder.unchanged()) << s(folder.changesSince().join(", "));
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(s(kept[0].intended), s(day() + "/Shopping.rtfd"));
  EXPECT_TRUE(kept[0].kept.isValid());
  EXPECT_EQ(textOf(kept[0].path), "milk eggs");
}

TEST_F(GoneCopy, ItsDayFolderMovedAwayThePanelCancelledMakesNoFolder) {
  // Another program moves the day folder away while the sheet shows the copy.
  const QString outside = QDir::homePath() + "/Elsewhere";
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QFile::rename(day(), outside + "/28"));
  const auto month = pravella::test::FolderSnapshot::of(QFileInfo(day()).absolutePath());
  typeInSheet(" eggs");
  saveByKey();  // the panel is cancelled
  ASSERT_TRUE(becomesTrue([this] { return panels.size() == 1; }));
  EXPECT_TRUE(changedMark());
  EXPECT_FALSE(QFileInfo::exists(day()));
  EXPECT_TRUE(month.unchanged()) << s(month.changesSince().join(", "));
}

}  // namespace
}  // namespace day_documents_test
