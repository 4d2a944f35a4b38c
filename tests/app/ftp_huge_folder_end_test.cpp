// A folder of 1,000,000 entries listed in the FTP sheet of the whole application: the sheet
// shows the first of them and says how many there are, the monitor keeps only the end of what
// was printed, the window takes typed keys, and SIGTERM then ends the process with status 0. The application runs in a death test's child; the server is the parent's.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/desk_tools.h"
#include "child_app.h"
#include "ftp_child.h"
#include "net/ftp/ftp_listing.h"
#include "net/ftp/ui/cal_ftp.h"
#include "net/ftp/ui/ftp_file_table.h"
#include "platform/ui/elided_label.h"
#include "support/loopback_ftp.h"
#include "support/test_home.h"

namespace {

using app_test::kFtpPort;
constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

[[noreturn]] void listThenTerminate() {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  CalFTP& ftp = app_test::connectFtpDrawer(*application, "/big", kWait);
  const QString listed =
      QStringLiteral("Listed /big: 1000000 entries; the first %1 are shown").arg(pravella::ftp::kEntriesShown);
  if (!QTest::qWaitFor([&] { return ftp.statusField()->text() == listed; }, kWait)) std::_Exit(7);
  if (ftp.filesTableView()->rowCount() != pravella::ftp::kEntriesShown) std::_Exit(8);
  if (ftp.monitorField()->toPlainText().size() > 2 * pravella::ftp::kMonitorTail) std::_Exit(9);
  QLineEdit* user = ftp.idField();
  user->setFocus();
  QTest::keyClicks(user, "x");
  if (user->text() != "annx") std::_Exit(10);
  std::fputs("listed\n", stderr);
  app_test::endBy(std::move(application), SIGTERM);
}

TEST(FtpHugeFolderEnd, ListsTheFirstEntriesAndEndsOnSigtermWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  std::unique_ptr<pravella::test::LoopbackFtp> server;
  if (qEnvironmentVariableIsEmpty(kFtpPort)) {
    const QString root = pravella::test::home() + "/server";
    QDir().mkpath(root + "/big");
    server = std::make_unique<pravella::test::LoopbackFtp>(root, "ann", "s3cret", 0, "biglist=1000000");
    ASSERT_FALSE(server->port().isEmpty()) << server->error().toStdString();
    qputenv(kFtpPort, server->port().toUtf8());
  }
  EXPECT_EXIT(listThenTerminate(), testing::ExitedWithCode(0), "listed");
  app_test::forgetChildHome();
  qunsetenv(kFtpPort);
}

}  // namespace
