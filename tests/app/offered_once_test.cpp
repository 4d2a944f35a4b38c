// A copy left by an instance that died is offered by one start at a time: the start that asks
// about it holds it while its question waits for an answer, and after Open as long as the memo
// sheet shows it; another start on the same home neither offers, moves nor sweeps it. The
// holding start runs as a process of its own (this test program, started again for that part
// alone); once it is killed, its hold goes with it and the next start offers the copy again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/cal_option.h"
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
constexpr char kAnswer[] = "PRAVELLA_TEST_RECOVERED_ANSWER";

std::string s(const QString& q) { return q.toStdString(); }

QString sharedHome() {
  const QString shared = qEnvironmentVariable(app_test::kParentsHome);
  return shared.isEmpty() ? pravella::test::home() : shared;
}
// What the holding start says it has done, as a file in the shared home.
QString mark(const QString& what) { return sharedHome() + "/holding-start-" + what; }
void makeMark(const QString& what) {
  QFile file(mark(what));
  if (!file.open(QIODevice::WriteOnly)) std::_Exit(6);
}

// The holding start: asked about the copy, it leaves the question open ("wait") or clicks
// Open ("open") and waits until the memo sheet shows it; then it runs on until it is killed.
TEST(OfferedOnce, DISABLED_HoldingStart) {
  if (qEnvironmentVariableIsEmpty(app_test::kParentsHome)) GTEST_SKIP() << "the holding start's part alone";
  app_test::takeParentsHome();
  const bool open = qEnvironmentVariable(kAnswer) == "open";
  pravella::test::DialogWatchdog watchdog;
  watchdog.answerDialog("QMessageBox", [open](QDialog* dialog) {
    auto* box = static_cast<QMessageBox*>(dialog);
    if (box->windowTitle() != "Recovered Edit") return false;
    if (!QFile::exists(mark("asked"))) makeMark("asked");
    if (!open) return false;
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() != "Open") continue;
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
    return false;
  });
  auto application = app_test::startEndingOnSignals();
  if (!QTest::qWaitFor([] { return QFile::exists(mark("asked")); }, kWait)) std::_Exit(5);
  if (open) {
    Calcndar& calendar = application->calendar();
    const auto shown = [&calendar] {
      return calendar.memoSheet()->isVisible() && calendar.calendarOption() &&
             calendar.calendarOption()->showsRecoveredEdit(pravella::paths::recovered() +
                                                           "/Groceries (recovered 2026-12-12 03.50.24).rtfd");
    };
    if (!QTest::qWaitFor(shown, kWait)) std::_Exit(8);
    makeMark("shows");
  }
  QTest::qWait(10 * kWait);
  std::_Exit(7);
}

struct Holding {
  const char* answer;  // the holding start's
  const char* ready;   // its mark once it holds the copy
  friend void PrintTo(const Holding& holding, std::ostream* out) { *out << holding.answer; }
};

class OfferedOnce : public testing::TestWithParam<Holding> {
 protected:
  // The copy an instance that was killed left of a new memo it never saved.
  void SetUp() override {
    QDir().mkpath(pravella::paths::recovered());
    copy = pravella::paths::recovered() + "/Groceries (recovered 2026-12-12 03.50.24).rtfd";
    QTextDocument doc;
    doc.setPlainText("Groceries\nzword");
    ASSERT_TRUE(pravella::writeRtfdFile(copy, doc).ok);
    QFile note(pravella::paths::recovered() + "/.Groceries (recovered 2026-12-12 03.50.24).rtfd.from");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write((today() + "/Groceries.rtfd\n2026-12-12T03:50:24\nwhy: unsaved\n").toUtf8());
  }
  QString copy;
};

TEST_P(OfferedOnce, AnotherStartLeavesTheHeldCopyAloneUntilItsHolderDies) {
  app_test::passHomeToChild();
  QProcess holder;
  holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  holder.setWorkingDirectory(pravella::test::home());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kAnswer, GetParam().answer);
  holder.setProcessEnvironment(environment);
  holder.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=OfferedOnce.DISABLED_HoldingStart"});
  ASSERT_TRUE(holder.waitForStarted(kWait));
  ASSERT_TRUE(pravella::test::becomesTrue(
      [&holder] { return QFile::exists(mark(GetParam().ready)) || holder.state() == QProcess::NotRunning; },
      kWait));
  ASSERT_TRUE(QFile::exists(mark(GetParam().ready))) << "the holding start ended with " << holder.exitCode();

  const auto recovery = pravella::test::FolderSnapshot::of(pravella::paths::recovered());
  const auto day = pravella::test::FolderSnapshot::of(today());
  {
    // Another start: any question it asked would be a dialog no answer waits for.
    pravella::test::DialogWatchdog watchdog;
    const QString folder = QDir::currentPath();
    std::unique_ptr<pravella::Application> second = app_test::startAnotherUntilItWouldAsk(kWait);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(watchdog.answered().isEmpty());
    EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
    // Nor is it moved from under the holder, whoever asks.
    pravella::RecoveredEdit edit;
    edit.path = copy;
    edit.intended = today() + "/Groceries.rtfd";
    const pravella::WriteResult moved = pravella::moveRecoveredEdit(edit, today() + "/Groceries.rtfd");
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.error.contains("another Pravella that is running")) << s(moved.error);
    second.reset();
    QDir::setCurrent(folder);
  }
  EXPECT_TRUE(recovery.unchanged()) << s(recovery.changesSince().join(", "));
  EXPECT_TRUE(day.unchanged()) << s(day.changesSince().join(", "));
  EXPECT_EQ(holder.state(), QProcess::Running);

  // The holder is killed as a crash ends it: its hold goes with it, and the copy, neither
  // saved nor left there, is offered again.
  ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
  ASSERT_TRUE(holder.waitForFinished(kWait));
  app_test::forgetChildHome();
  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains("Pravella ended before an edit of \"Groceries\" was saved")) << s(offers[0]);
  EXPECT_TRUE(offers[0].contains(copy)) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{today() + "/Groceries.rtfd", "Groceries\nzword"}}));
}

INSTANTIATE_TEST_SUITE_P(Holders, OfferedOnce,
                         testing::Values(Holding{"wait", "asked"}, Holding{"open", "shows"}),
                         [](const testing::TestParamInfo<Holding>& info) {
                           return std::string(info.param.answer) == "wait" ? "WhileItsQuestionWaits"
                                                                           : "WhileTheMemoSheetShowsIt";
                         });

}  // namespace
