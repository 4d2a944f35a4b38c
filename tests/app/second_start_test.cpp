// A second start of the application with the same home while the first still runs: the
// copies the first keeps of its unsaved edits are its own (it saves them at its end), so the
// second neither offers nor moves them. Once the first is gone (killed here), the next start
// offers them as left by an end that came before the save. The first runs as a process of
// its own (this test program, started again for the first instance's part alone).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "unsaved_edits.h"

namespace {

using app_test::keptEdits;
using app_test::offersOfTheNextStart;
using app_test::Texts;
using app_test::today;

constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

std::string s(const QString& q) { return q.toStdString(); }

// In the home both instances share: the test's own, which the first instance takes as its home.
QString readyMark() {
  const QString shared = qEnvironmentVariable(app_test::kParentsHome);
  return (shared.isEmpty() ? pravella::test::home() : shared) + "/first-instance-holds-its-copy";
}

// The first instance: a new memo typed, and once its copy is in the recovery folder, a mark in
// the home; then it runs on until it is killed.
TEST(SecondStart, DISABLED_FirstInstance) {
  if (qEnvironmentVariableIsEmpty(app_test::kParentsHome)) GTEST_SKIP() << "the first instance's part alone";
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  mainTextView* memo = application->window().documentView();
  if (!application->calendar().nowDisplayedDocument().isEmpty()) std::_Exit(4);
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "Groceries");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "zword");
  const Texts typed{{today() + "/Groceries.rtfd", "Groceries\nzword"}};
  // The copy is there and its writing over: the temporary's note goes last, and the folder
  // it was staged in goes once the write has left it.
  const auto written = [&typed] {
    return keptEdits() == typed && QDir(pravella::paths::recovered())
                                       .entryList({".saving-*", ".writing-*"}, QDir::AllEntries | QDir::Hidden)
                                       .isEmpty();
  };
  if (!QTest::qWaitFor(written, kWait)) {
    std::fprintf(stderr, "typed: %s\n", qPrintable(memo->toPlainText()));
    for (const auto& [intended, text] : keptEdits().asKeyValueRange())
      std::fprintf(stderr, "kept %s: %s\n", qPrintable(intended), qPrintable(text));
    std::_Exit(5);
  }
  QFile mark(readyMark());
  if (!mark.open(QIODevice::WriteOnly)) std::_Exit(6);
  mark.close();
  QTest::qWait(10 * kWait);
  std::_Exit(7);
}

TEST(SecondStart, NeitherOffersNorMovesTheFirstInstancesCopies) {
  app_test::passHomeToChild();
  QProcess first;
  first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Not the folder this process was in, which an earlier test's home may have been.
  first.setWorkingDirectory(pravella::test::home());
  first.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=SecondStart.DISABLED_FirstInstance"});
  ASSERT_TRUE(first.waitForStarted(kWait));
  ASSERT_TRUE(pravella::test::becomesTrue(
      [&first] { return QFile::exists(readyMark()) || first.state() == QProcess::NotRunning; }, kWait));
  ASSERT_TRUE(QFile::exists(readyMark())) << "the first instance ended with " << first.exitCode();
  const QList<pravella::RecoveredEdit> held = pravella::recoveredEdits();
  ASSERT_EQ(held.size(), 1);
  const QString copy = held[0].path;

  const auto recovery = pravella::test::FolderSnapshot::of(pravella::paths::recovered());
  const auto day = pravella::test::FolderSnapshot::of(today());
  {
    // The second start: any question it asked would be a dialog no answer waits for.
    pravella::test::DialogWatchdog watchdog;
    std::unique_ptr<pravella::Application> second = app_test::startAnotherUntilItWouldAsk(kWait);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(watchdog.answered().isEmpty());
    EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
    // Nor is it moved from under the first, whoever asks.
    const pravella::WriteResult moved =
        pravella::moveRecoveredEdit(held[0], today() + "/Groceries kept.rtfd");
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.error.contains("another Pravella that is running")) << s(moved.error);
    second.reset();
  }
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_TRUE(day.unchanged()) << s(day.changesSince().join(", "));
  EXPECT_EQ(first.state(), QProcess::Running);

  // The first is killed as a crash ends it: the next start offers its copy for what it is.
  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(kWait));
  app_test::forgetChildHome();
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(s(offered[0].path), s(copy));
  EXPECT_EQ(offered[0].reason, pravella::RecoveryReason::Unsaved);

  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains("Pravella ended before an edit of \"Groceries\" was saved")) << s(offers[0]);
  EXPECT_TRUE(offers[0].contains(copy)) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{today() + "/Groceries.rtfd", "Groceries\nzword"}}));
}

}  // namespace
