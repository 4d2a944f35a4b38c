// A folder of 200,000 entries listed in the FTP sheet of the whole application: the sheet
// shows the first of them and says how many there are, and SIGTERM then ends the process with
// status 0. The application runs in a death test's child; the server is the parent's.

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
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/desk_tools.h"
#include "child_app.h"
#include "net/ftp/ftp_listing.h"
#include "net/ftp/ui/cal_ftp.h"
#include "net/ftp/ui/ftp_file_table.h"
#include "platform/ui/elided_label.h"
#include "support/loopback_ftp.h"
#include "support/test_home.h"

namespace {

constexpr char kPort[] = "PRAVELLA_TEST_FTP_PORT";
constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

[[noreturn]] void listThenTerminate() {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  const auto made = [] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == "ftpDrawer") return true;
    return false;
  };
  if (!QTest::qWaitFor(made, kWait)) std::_Exit(4);
  CalFTP& ftp = *application->deskTools().ftp();
  for (QAction* a : application->window().menuBar()->actions())
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (item->text() == "&FTP") item->trigger();
  QDockWidget* drawer = ftp.ftpDrawer();
  if (!QTest::qWaitFor([drawer] { return drawer->isVisible(); }, kWait)) std::_Exit(5);
  ftp.hostNameField()->setEditText("127.0.0.1:" + qEnvironmentVariable(kPort));
  ftp.idField()->setText("ann");
  ftp.pwField()->setText("s3cret");
  ftp.directoryField()->setText("/big");
  for (QPushButton* b : drawer->findChildren<QPushButton*>())
    if (b->text() == "Connect") QTest::mouseClick(b, Qt::LeftButton);
  const QString listed =
      QStringLiteral("Listed /big: 200000 entries; the first %1 are shown").arg(pravella::ftp::kEntriesShown);
  if (!QTest::qWaitFor([&] { return ftp.statusField()->text() == listed; }, kWait)) std::_Exit(6);
  if (ftp.filesTableView()->rowCount() != pravella::ftp::kEntriesShown) std::_Exit(7);
  std::fputs("listed\n", stderr);
  QTimer::singleShot(0, &application->window(), [] { ::raise(SIGTERM); });
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

TEST(FtpHugeFolderEnd, ListsTheFirstEntriesAndEndsOnSigtermWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  std::unique_ptr<pravella::test::LoopbackFtp> server;
  if (qEnvironmentVariableIsEmpty(kPort)) {
    const QString root = pravella::test::home() + "/server";
    QDir().mkpath(root + "/big");
    server = std::make_unique<pravella::test::LoopbackFtp>(root, "ann", "s3cret", 0, "biglist=200000");
    ASSERT_FALSE(server->port().isEmpty()) << server->error().toStdString();
    qputenv(kPort, server->port().toUtf8());
  }
  EXPECT_EXIT(listThenTerminate(), testing::ExitedWithCode(0), "listed");
  app_test::forgetChildHome();
  qunsetenv(kPort);
}

}  // namespace
