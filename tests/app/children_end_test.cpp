// Every kind of child the application starts, running when it ends, by Quit (Ctrl+Q), SIGTERM,
// SIGHUP, SIGINT or SIGKILL: curl and wget from the internet sheet (its download, Run wget and
// Run curl), tnftp from the FTP drawer, and one of a program's (a looping gnuplot block, a
// command line whose shell leaves two processes, a user program that starts one in the
// background, a converter whose launcher starts a worker that writes into the Desktop). Once
// the process has ended, none of them and nothing they started is left, and the Desktop holds
// only what the worker wrote before the end. Every process the application starts carries a
// mark in its environment, by which the test finds what is left whatever its name. The
// application runs in death tests' children; the servers and the checks are the parent's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QUuid>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <tuple>

#include "app/desk_tools.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "ftp_child.h"
#include "internet_child.h"
#include "net/web/ui/cal_network.h"
#include "platform/child_processes.h"
#include "platform/paths.h"
#include "support/folder_snapshot.h"
#include "support/loopback_ftp.h"
#include "support/loopback_http.h"
#include "support/processes_naming.h"
#include "support/programs_on_path.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace {

using pravella::ChildKind;

constexpr char kHttpPort[] = "PRAVELLA_TEST_HTTP_PORT";
constexpr char kMark[] = "PRAVELLA_TEST_CHILDREN_MARK";
constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

struct ProgramChild {
  const char* name;
  ChildKind kind;
  QStringList lines;    // typed into the memo, the last run with keypad Enter
  bool block;           // the whole memo is selected to run (a gnuplot block)
  const char* started;  // the file in the home its fake writes once its background process runs
};

const ProgramChild kPrograms[] = {
    {"Gnuplot", ChildKind::Gnuplot, {"#gnuplot", "while (1) { pause 0.2 }"}, true, nullptr},
    {"CommandLine", ChildKind::CommandLine, {R"(exec("sh -c \"sleep 300 & sleep 301\"");)"}, false, nullptr},
    {"UserProgram", ChildKind::UserProgram, {"usr_loop(1);"}, false, "usr_loop.started"},
    {"Converter", ChildKind::Converter, {"textutil(\"doc\", \"%1/letter.txt\");"}, false, "soffice.started"},
};

struct End {
  const char* name;
  int signal;  // 0: Quit by Ctrl+Q
};

const End kEnds[] = {
    {"Quit", 0}, {"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Interrupt", SIGINT}, {"Kill", SIGKILL},
};

using Case = std::tuple<ProgramChild, End>;

void PrintTo(const ProgramChild& program, std::ostream* out) { *out << program.name; }
void PrintTo(const End& end, std::ostream* out) { *out << end.name; }

QString home() { return pravella::test::home(); }
// The child's, once it took the parent's.
QString childHome() { return qEnvironmentVariable("HOME"); }

// A program that starts a process in the background, says so in `started` and waits for it.
// The process works for five minutes: one the application left would outlive any test.
QString startsOneInTheBackground(const QString& started, const QString& work = "sleep 0.2") {
  return QStringLiteral("( i=0; while [ $i -lt 1500 ]; do %1; i=$((i+1)); done ) &\n"
                        "echo $! > \"$HOME/%2\"\nwait\n")
      .arg(work, started);
}

bool leftRunning(const char* name) {
  for (const QString& p : pravella::test::processesCarrying(QByteArray(kMark) + "=" + qgetenv(kMark)))
    if (p.section(' ', 1) == QLatin1String(name)) return true;
  return false;
}

// The child: the application with a download, a wget and a curl of the internet sheet
// running, a listing of the FTP drawer, and the program's child; then the end.
[[noreturn]] void startEveryKindThenEnd(const ProgramChild& program, int signal) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  CalNetwork& sheet = app_test::openInternetSheet(*application, kWait);
  QDockWidget* drawer = sheet.urlSheetView();
  const QString server = "http://127.0.0.1:" + qEnvironmentVariable(kHttpPort) + "/";
  QLineEdit* url = sheet.autoDownloadURLField();
  url->setFocus();
  QTest::keyClicks(url, server + "slow/a.bin");
  app_test::pressIn(drawer, "Download");
  QLineEdit* wget = sheet.wgetURLField();
  wget->setFocus();
  QTest::keyClicks(wget, server + "slow/c.bin");
  app_test::pressIn(drawer, "Run wget");
  QTextEdit* curl = sheet.cURLField();
  curl->setFocus();
  QTest::keyClicks(curl, server + "slow/b.bin");
  QLineEdit* folder = sheet.cURLFolderField();
  folder->setFocus();
  QTest::keyClicks(folder, "fetched");
  app_test::pressIn(drawer, "Run curl");
  // A folder listed slowly in the FTP drawer.
  app_test::connectFtpDrawer(*application, "/big", kWait);
  // The program's child, from the memo.
  mainTextView* memo = application->window().documentView();
  application->window().activateWindow();
  memo->setFocus();
  memo->selectAll();
  for (qsizetype i = 0; i < program.lines.size(); ++i) {
    if (i > 0) QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QString(program.lines[i]).replace("%1", childHome()));
  }
  if (program.block) QTest::keySequence(memo, QKeySequence::SelectAll);
  QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
  const auto running = [&program] {
    for (const ChildKind kind : {ChildKind::Wget, ChildKind::Curl, ChildKind::Ftp, program.kind})
      if (pravella::runningChildren(kind) == 0) return false;
    // The download and Run curl both run curl.
    if (pravella::runningChildren(ChildKind::Curl) < 2) return false;
    if (program.started && !QFile::exists(childHome() + "/" + program.started)) return false;
    if (program.kind == ChildKind::CommandLine && !(leftRunning("sleep 300") && leftRunning("sleep 301")))
      return false;
    return true;
  };
  if (!QTest::qWaitFor(running, kWait)) std::_Exit(7);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(8);
  app_test::endBy(std::move(application), signal);
}

class ChildrenAtTheEnd : public testing::TestWithParam<Case> {};

TEST_P(ChildrenAtTheEnd, NoneIsLeftAndNothingWritesAfter) {
  const auto& [program, end] = GetParam();
  if (program.kind == ChildKind::Gnuplot && QStandardPaths::findExecutable("gnuplot").isEmpty())
    GTEST_SKIP() << "no gnuplot";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  // The servers are the parent's; a child of the death test runs this body again up to its own
  // part, and must not start others.
  std::unique_ptr<pravella::test::LoopbackHttp> http;
  std::unique_ptr<pravella::test::LoopbackFtp> ftp;
  if (qEnvironmentVariableIsEmpty(kHttpPort)) {
    http = std::make_unique<pravella::test::LoopbackHttp>(home() + "/served", "misbehave");
    ASSERT_GT(http->port(), 0);
    QDir().mkpath(home() + "/ftp/big");
    // A folder of 100,000 entries at 2,000 bytes a second: listed for an hour.
    ftp = std::make_unique<pravella::test::LoopbackFtp>(home() + "/ftp", "ann", "s3cret", 2000, "biglist=100000");
    ASSERT_FALSE(ftp->port().isEmpty()) << ftp->error().toStdString();
    qputenv(kHttpPort, QByteArray::number(http->port()));
    qputenv(app_test::kFtpPort, ftp->port().toUtf8());
  }
  // The fakes: a converter whose launcher waits for the worker it started, which writes into
  // the Desktop, as LibreOffice's does; a user program with a process in the background.
  pravella::test::ProgramsOnPath programs;
  programs.add("soffice", startsOneInTheBackground("soffice.started", "echo w >> \"$HOME/Desktop/worker.log\"; sleep 0.2"));
  const QString usrFunc = pravella::paths::vkPreferences() + "/usrFunc";
  QDir().mkpath(usrFunc);
  QFile user(usrFunc + "/usr_loop");
  ASSERT_TRUE(user.open(QIODevice::WriteOnly));
  user.write(("#!/bin/sh\n" + startsOneInTheBackground("usr_loop.started")).toUtf8());
  user.close();
  user.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile letter(home() + "/letter.txt");
  ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
  letter.write("Dear all,\n");
  letter.close();
  const QString desktop = pravella::paths::desktop();
  QDir().mkpath(desktop);
  QFile mine(desktop + "/mine.txt");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine\n");
  mine.close();
  const auto desktopBefore = pravella::test::FolderSnapshot::of(desktop);
  // Set as the child starts (the servers above do not carry it), and kept by the child's run
  // of this body.
  if (qEnvironmentVariableIsEmpty(kMark)) qputenv(kMark, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
  const QByteArray mark = qgetenv(kMark);

  if (end.signal == SIGKILL) {
    EXPECT_EXIT(startEveryKindThenEnd(program, end.signal), testing::KilledBySignal(SIGKILL), "");
  } else {
    EXPECT_EXIT(startEveryKindThenEnd(program, end.signal), testing::ExitedWithCode(0), "");
  }
  qunsetenv(kMark);
  qunsetenv(kHttpPort);
  qunsetenv(app_test::kFtpPort);
  app_test::forgetChildHome();
  // The child ran them all (it ends with another status when one never ran).
  if (program.started) {
    EXPECT_TRUE(QFile::exists(home() + "/" + program.started));
  }
  const QByteArray carried = QByteArray(kMark) + "=" + mark;
  EXPECT_TRUE(pravella::test::becomesEqual([&] { return pravella::test::processesCarrying(carried); },
                                           QStringList(), 30000));
  // Nothing came into the Desktop but what the worker wrote while the application ran, and
  // nothing comes after.
  EXPECT_TRUE(desktopBefore.changedOnly({"worker.log"}));
  const auto desktopAtTheEnd = pravella::test::FolderSnapshot::of(desktop);
  EXPECT_EQ(pravella::test::processesCarrying(carried), QStringList());
  EXPECT_TRUE(desktopAtTheEnd.unchanged());
}

std::string nameOf(const testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Children, ChildrenAtTheEnd, testing::Combine(testing::ValuesIn(kPrograms), testing::ValuesIn(kEnds)),
                         nameOf);

}  // namespace
