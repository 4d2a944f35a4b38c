// A kill (SIGKILL, as a crash ends a process) while a copy of unsaved edits is being written
// aside in the recovery folder (in its process's hidden folder there): the copy's temporary is
// whole and the note of its name is there, the next step would put it in place. The next
// start completes the copy and offers what was typed, saying that Pravella ended before it was
// saved, and leaves nothing else behind. The typing runs in a process of its own; the next
// start runs here.

#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/save_steps.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "unsaved_edits.h"

namespace {

using app_test::keptEdits;
using app_test::offersOfTheNextStart;
using app_test::sheetFile;
using app_test::Texts;

std::string s(const QString& q) { return q.toStdString(); }

// Everything the recovery folder holds, hidden entries too.
QStringList recoveryFolder() {
  return QDir(pravella::paths::recovered()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The folders there in which processes write their views' copies before they take their names.
QStringList stagingFolders() {
  QStringList folders;
  for (const QString& name :
       QDir(pravella::paths::recovered()).entryList({".writing-*"}, QDir::Dirs | QDir::Hidden))
    folders << pravella::paths::recovered() + "/" + name;
  return folders;
}

class KilledWhileACopyIsWritten : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

// The kill falls while the memo sheet's copy is being written: its temporary is whole, the
// note of its name is there, the next step would put it in place. The next start completes
// the copy and offers what was typed, saying that Pravella ended before it was saved.
void killOnceTheCopyWaitsForItsPlace() {
  for (const QString& folder : stagingFolders())
    if (!QDir(folder).entryList({".saving-*.target"}, QDir::Files | QDir::Hidden).isEmpty()) ::raise(SIGKILL);
}

TEST_F(KilledWhileACopyIsWritten, TheNextStartCompletesAndOffersItAsLeftByAnEndBeforeTheSave) {
  {
    QTextDocument sheet;
    sheet.setPlainText("sheet");
    ASSERT_TRUE(pravella::writeRtfdFile(sheetFile(), sheet).ok);
  }
  EXPECT_EXIT(
      {
        app_test::takeParentsHome();
        auto application = app_test::startEndingOnSignals();
        mainTextView* memo = application->window().documentView();
        QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
        QTextEdit* sheet = application->calendar().memoSheet()->toggleMemoField();
        if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) std::_Exit(4);
        sheet->setFocus();
        QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(sheet, " zword");
        // From here on, every step of a save looks whether a copy waits for its place.
        pravella::save_steps::setHook(killOnceTheCopyWaitsForItsPlace);
        QTest::qWait(120000);
        std::_Exit(5);
      },
      testing::KilledBySignal(SIGKILL), "");
  // What the kill left: aside, the copy's temporary with the text, the note of its name and
  // the copy's own note, and no copy in the folder.
  ASSERT_EQ(recoveryFolder().size(), 1) << s(recoveryFolder().join(", "));
  ASSERT_EQ(stagingFolders().size(), 1) << s(recoveryFolder().join(", "));
  const QStringList left =
      QDir(stagingFolders()[0]).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  ASSERT_EQ(left.size(), 3) << s(left.join(", "));
  EXPECT_EQ(left.filter(QRegularExpression("^\\.saving-\\d+-\\w+$")).size(), 1) << s(left.join(", "));
  EXPECT_EQ(left.filter(QRegularExpression("^\\.saving-\\d+-\\w+\\.target$")).size(), 1)
      << s(left.join(", "));
  EXPECT_EQ(left.filter(QRegularExpression("^\\d+\\.from$")).size(), 1) << s(left.join(", "));
  EXPECT_EQ(pravella::plainTextOfRichTextFile(sheetFile()), "sheet");

  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains("Pravella ended before an edit of \"tempMemo\" was saved")) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{sheetFile(), "sheet zword"}}));
  // The copy and its note, nothing else.
  const QStringList now = recoveryFolder();
  ASSERT_EQ(now.size(), 2) << s(now.join(", "));
  EXPECT_TRUE(now.filter(QRegularExpression("^tempMemo \\(recovered .*\\)\\.rtfd$")).size() == 1)
      << s(now.join(", "));
}

}  // namespace
