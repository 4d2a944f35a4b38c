// A document another program moved away and then back, untouched, is as the view loaded it:
// the view's next save writes it in place, asking nothing and making no second document.

#include <QStatusBar>

#include "shared_documents_fixture.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesTrue;
using pravella::test::FolderSnapshot;

class DocumentMovedBack : public SharedDocuments {
 protected:
  void SetUp() override {
    SharedDocuments::SetUp();
    writeRtfd(doc(), "first");
    ASSERT_TRUE(QDir().mkpath(outside()));
    open();
    showInMemo("Doc A.rtfd");
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(memo(), "edit ");
    // mv away and back, as a file manager's move and its undo do.
    ASSERT_TRUE(QFile::rename(doc(), outside() + "/Doc A.rtfd"));
    ASSERT_TRUE(becomesTrue([this] { return !calendar->diaryFiles().contains("Doc A.rtfd"); }));
    ASSERT_TRUE(QFile::rename(outside() + "/Doc A.rtfd", doc()));
    ASSERT_TRUE(becomesTrue([this] { return calendar->diaryFiles().contains("Doc A.rtfd"); }));
  }
  QString doc() { return day() + "/Doc A.rtfd"; }
  QString outside() { return QDir::homePath() + "/Elsewhere"; }
};

TEST_F(DocumentMovedBack, CtrlSWritesItInPlace) {
  const FolderSnapshot folder = FolderSnapshot::of(day());
  watchdog.escape();  // a question, if any, is left as a user leaves it
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(becomesTrue([this] { return !window->isWindowModified() || !watchdog.answered().isEmpty(); }));
  EXPECT_TRUE(watchdog.answered().isEmpty()) << s(watchdog.answeredTexts().join(" / "));
  EXPECT_EQ(s(textOf(doc())), "edit first");
  EXPECT_TRUE(folder.changedOnly({"Doc A.rtfd"})) << s(folder.changesSince({"Doc A.rtfd"}).join(", "));
}

TEST_F(DocumentMovedBack, TheAutomaticSaveWritesItInPlace) {
  const FolderSnapshot folder = FolderSnapshot::of(day());
  timer->fire();
  EXPECT_EQ(s(textOf(doc())), "edit first");
  EXPECT_TRUE(folder.changedOnly({"Doc A.rtfd"})) << s(folder.changesSince({"Doc A.rtfd"}).join(", "));
}

}  // namespace
