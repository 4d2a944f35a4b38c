// The end and the copies kept against a crash, through a real SIGTERM to the application in a
// process of its own. A copy of a view's unsaved text being written when the signal comes
// (held at its first folder sync, so that it is surely under way and never ends) does not
// hold the end: the process ends with status 0, the view's file is saved whole, and nothing is
// left to be offered at the next start. A save that hangs (held at the day folder's sync) is
// cut off by the end's last limit: the text typed in every view was secured in the recovery
// folder before it, and the next start offers it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "platform/rich_text_file.h"
#include "platform/save_steps.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

std::string s(const QString& q) { return q.toStdString(); }

std::atomic<bool> copyHeld{false};
QString heldFolder;  // a save whose folder starts with it hangs (set before the hook)

// Folder syncs: a copy's writer thread is held for good at its first one, before the copy
// takes its name; so is every save into `heldFolder` (on any thread).
int holdCopiesAndSaves(const QString& folder) {
  const bool copy = folder.contains("/.writing-") && QThread::currentThread() != qApp->thread();
  const bool save = !heldFolder.isEmpty() && folder.startsWith(heldFolder);
  if (!copy && !save) return 0;
  if (copy) copyHeld = true;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

enum class View { Memo, MemoSheet };

// Opens the view of the case and types the text into it; where its text belongs.
QString typeIntoView(pravella::Application& app, View view, const QString& text) {
  mainTextView* memo = app.window().documentView();
  if (view == View::Memo) {
    memo->setFocus();
    memo->selectAll();
    typeInto(memo, text);
    return today() + "/" + text.section('\n', 0, 0) + ".rtfd";
  }
  QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  QTextEdit* sheet = app.calendar().memoSheet()->toggleMemoField();
  if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) std::_Exit(7);
  sheet->setFocus();
  QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
  typeInto(sheet, text);
  return sheetFile();
}

QString savedText(const QString& path) {
  QTextDocument doc;
  if (!pravella::readRichTextFile(path, doc)) return QStringLiteral("<not saved>");
  return doc.toPlainText();
}

const QString kTyped = QStringLiteral("typedword\nsecond line");

// The child: the text typed, SIGTERM once its copy is under way.
[[noreturn]] void typeThenEndWhileTheCopyIsWritten(View view) {
  takeParentsHome();
  pravella::save_steps::setFolderSyncHook(holdCopiesAndSaves);
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  typeIntoView(*application, view, kTyped);
  // Generous: a deadline for a loaded machine, never a measure.
  if (!pravella::test::becomesTrue([] { return copyHeld.load(); }, 120000)) std::_Exit(5);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

class EndWithACopyUnderWay : public testing::TestWithParam<View> {};

TEST_P(EndWithACopyUnderWay, EndsWithZeroSavesTheFileWholeAndLeavesNothingToOffer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeThenEndWhileTheCopyIsWritten(GetParam()), testing::ExitedWithCode(0), "");
  forgetChildHome();
  if (GetParam() == View::Memo)
    EXPECT_EQ(s(savedText(today() + "/typedword.rtfd")), s(kTyped));
  else
    EXPECT_TRUE(savedText(sheetFile()).endsWith(kTyped)) << s(savedText(sheetFile()));
  // What the next start would offer: nothing (the copy never took a name).
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty()) << s(keptEdits().keys().join(", "));
}

INSTANTIATE_TEST_SUITE_P(Views, EndWithACopyUnderWay, testing::Values(View::Memo, View::MemoSheet),
                         [](const testing::TestParamInfo<View>& info) {
                           return std::string(info.param == View::Memo ? "Memo" : "MemoSheet");
                         });

// The child: a new memo and the memo sheet typed into, their copies held, the memo's save
// held for good; SIGTERM at once, before any pause of typing.
[[noreturn]] void typeThenEndWithASaveThatHangs() {
  takeParentsHome();
  heldFolder = today();
  pravella::save_steps::setFolderSyncHook(holdCopiesAndSaves);
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  if (!application->calendar().nowDisplayedDocument().isEmpty()) std::_Exit(4);
  typeIntoView(*application, View::Memo, QStringLiteral("Groceries\nmilk"));
  typeIntoView(*application, View::MemoSheet, QStringLiteral(" note"));
  ::raise(SIGTERM);
  std::_Exit(10 + application->exec());
}

TEST(EndCutOffByItsLimit, TheTextOfEveryViewIsOfferedAtTheNextStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  QTextDocument sheet;
  sheet.setPlainText("sheet");
  ASSERT_TRUE(pravella::writeRtfdFile(sheetFile(), sheet));
  EXPECT_EXIT(typeThenEndWithASaveThatHangs(), testing::ExitedWithCode(1),
              "not saved: the new memo, the memo sheet.*in the recovery folder, offered at the next start");
  forgetChildHome();
  EXPECT_FALSE(QFileInfo::exists(today() + "/Groceries.rtfd"));
  EXPECT_EQ(keptEdits(),
            (Texts{{today() + "/Groceries.rtfd", "Groceries\nmilk"}, {sheetFile(), "sheet note"}}));
  const QStringList offers = offersOfTheNextStart(2);
  ASSERT_EQ(offers.size(), 2);
  EXPECT_TRUE(offers.join('\n').contains(today() + "/Groceries.rtfd")) << s(offers.join('\n'));
  EXPECT_TRUE(offers.join('\n').contains(sheetFile())) << s(offers.join('\n'));
}

}  // namespace
