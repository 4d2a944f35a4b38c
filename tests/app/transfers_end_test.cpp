// Downloads of the internet sheet running when the application ends, by Quit (Ctrl+Q) or by a
// signal: the process ends with status 0, no download program outlives it, and nothing is
// written into the day folder after the end. The application runs in death tests' children;
// the slow loopback server and the checks are the parent's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "app/desk_tools.h"
#include "child_app.h"
#include "ftp_child.h"
#include "internet_child.h"
#include "net/web/ui/cal_network.h"
#include "platform/paths.h"
#include "support/folder_snapshot.h"
#include "support/loopback_http.h"
#include "support/processes_naming.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace {

constexpr char kPort[] = "PRAVELLA_TEST_HTTP_PORT";
constexpr int kWait = 60000;  // a deadline for a loaded machine, never a measure
const QStringList kSlow{"slow/a.bin", "slow/b.bin"};

QString today() {
  const QDate d = QDate::currentDate();
  return pravella::paths::dayFolder(d.year(), d.month(), d.day());
}

struct End {
  const char* name;
  int signal;  // 0: Quit by Ctrl+Q
};

const End kEnds[] = {{"Quit", 0}, {"Term", SIGTERM}, {"Hangup", SIGHUP}, {"Interrupt", SIGINT}};

void PrintTo(const End& end, std::ostream* out) { *out << end.name; }

// The child: the application, the internet sheet opened from the Tools menu, two slow
// addresses typed and downloaded, then the end once both have brought something.
[[noreturn]] void downloadThenEnd(int signal) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  CalNetwork& sheet = app_test::openInternetSheet(*application, kWait);
  QDockWidget* drawer = sheet.urlSheetView();
  const QString server = "http://127.0.0.1:" + qEnvironmentVariable(kPort) + "/";
  for (const QString& path : kSlow) {
    QLineEdit* url = sheet.autoDownloadURLField();
    url->setFocus();
    url->clear();
    QTest::keyClicks(url, server + path);
    app_test::pressIn(drawer, "Download");
  }
  QTableWidget* transfers = sheet.transfersField();
  const auto fetching = [transfers] {
    if (transfers->rowCount() != 2) return false;
    for (int row = 0; row < 2; ++row)
      if (!transfers->item(row, 1) || transfers->item(row, 1)->text() == "0 bytes") return false;
    return true;
  };
  if (!QTest::qWaitFor(fetching, kWait)) std::_Exit(7);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(8);
  app_test::endBy(std::move(application), signal);
}

class TransfersAtTheEnd : public testing::TestWithParam<End> {};

TEST_P(TransfersAtTheEnd, EndWithTheApplicationAndWriteNothingAfter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  // The server is the parent's; a child of the death test runs this body again up to its own
  // part, and must not start another.
  std::unique_ptr<pravella::test::LoopbackHttp> server;
  if (qEnvironmentVariableIsEmpty(kPort)) {
    server = std::make_unique<pravella::test::LoopbackHttp>(pravella::test::home() + "/served", "misbehave");
    ASSERT_GT(server->port(), 0);
    qputenv(kPort, QByteArray::number(server->port()));
  }
  const QString outside = pravella::test::home() + "/outside";
  QDir().mkpath(outside);
  QFile mine(outside + "/mine.txt");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine\n");
  mine.close();
  const auto outsideBefore = pravella::test::FolderSnapshot::of(outside);

  EXPECT_EXIT(downloadThenEnd(GetParam().signal), testing::ExitedWithCode(0), "");
  const QString address = "127.0.0.1:" + qEnvironmentVariable(kPort) + "/";
  qunsetenv(kPort);
  app_test::forgetChildHome();
  // Once the process has ended, no program fetching from the server is left; the server then
  // sees both clients go, and nothing came into the day folder meanwhile.
  EXPECT_EQ(pravella::test::processesNaming(address), QStringList());
  // No staging folder is left in the day, whichever way it ended.
  QDirIterator hidden(today(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (hidden.hasNext()) EXPECT_FALSE(hidden.next().contains("/.download-")) << hidden.filePath().toStdString();
  // Nor the folder made for the downloads, empty once the unfinished ones are taken away.
  EXPECT_FALSE(QFileInfo::exists(today() + "/download.pictd"));
  const auto dayAtTheEnd = pravella::test::FolderSnapshot::of(today());
  for (const QString& path : kSlow)
    EXPECT_TRUE(pravella::test::becomesEqual([&] { return server->gone(path); }, 1, kWait)) << path.toStdString();
  EXPECT_EQ(server->requests(kSlow[0]), 1);
  EXPECT_TRUE(dayAtTheEnd.unchanged());
  EXPECT_TRUE(outsideBefore.unchanged());
}

INSTANTIATE_TEST_SUITE_P(Ends, TransfersAtTheEnd, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<End>& info) { return std::string(info.param.name); });

}  // namespace
