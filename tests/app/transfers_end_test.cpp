// Downloads of the internet sheet running when the application ends, by Quit (Ctrl+Q) or by a
// signal: the process ends with status 0, no download program outlives it, and nothing is
// written into the day folder after the end; pictures being placed after their fetch are each
// placed whole or not at all. The application runs in death tests' children;
// the slow loopback server and the checks are the parent's.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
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
#include <cstdio>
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
  const QDate d = app_test::testDay();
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

constexpr char kPicturesPort[] = "PRAVELLA_TEST_PICTURES_PORT";
// Fewer than fill the pipe of the server's log, which nobody reads while the child runs.
constexpr int kPictures = 600;

QByteArray pictureBytes(int n) { return "picture number " + QByteArray::number(n) + QByteArray(2000, 'p'); }

// The child: the picture form's fetch of a page of many pictures, and SIGTERM as soon as the
// sheet shows them being placed.
[[noreturn]] void fetchPicturesThenEnd() {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  CalNetwork& sheet = app_test::openInternetSheet(*application, kWait);
  const QString page = "http://127.0.0.1:" + qEnvironmentVariable(kPicturesPort) + "/index.html";
  for (const auto& [field, text] : {std::pair{sheet.wgetJPEGURLfield(), page},
                                    std::pair{sheet.wgetJPEGFolderField(), QStringLiteral("many")}}) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  QTableWidget* transfers = sheet.transfersField();
  QObject::connect(transfers->model(), &QAbstractItemModel::dataChanged, [transfers] {
    static bool raised = false;
    for (int row = 0; row < transfers->rowCount(); ++row)
      if (QTableWidgetItem* item = transfers->item(row, 1);
          !raised && item && item->text().startsWith("placing the pictures")) {
        raised = true;
        ::raise(SIGTERM);
      }
  });
  app_test::pressIn(sheet.urlSheetView(), "Get Pictures");
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

// SIGTERM while the pictures a fetch brought are being placed: the end comes with status 0, each
// picture is in its folder whole or not at all, and no staging folder is left.
TEST(PicturesAtTheEnd, EachIsPlacedWholeOrNotAndNothingIsLeftHalfWay) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  const QString served = pravella::test::home() + "/pictures";
  std::unique_ptr<pravella::test::LoopbackHttp> server;
  if (qEnvironmentVariableIsEmpty(kPicturesPort)) {
    QDir().mkpath(served);
    QByteArray index = "<html><body>";
    for (int n = 1; n <= kPictures; ++n) {
      QFile picture(served + QStringLiteral("/p%1.jpg").arg(n));
      ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
      picture.write(pictureBytes(n));
      index += "<img src=\"p" + QByteArray::number(n) + ".jpg\">";
    }
    QFile page(served + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(index + "</body></html>");
    page.close();
    server = std::make_unique<pravella::test::LoopbackHttp>(served);
    ASSERT_GT(server->port(), 0);
    qputenv(kPicturesPort, QByteArray::number(server->port()));
  }
  EXPECT_EXIT(fetchPicturesThenEnd(), testing::ExitedWithCode(0), "");
  qunsetenv(kPicturesPort);
  app_test::forgetChildHome();
  // Whatever is in the day came from the page, each picture byte for byte.
  int placed = 0;
  QDirIterator all(today(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (all.hasNext()) {
    const QString path = all.next();
    EXPECT_FALSE(path.contains("/.download-")) << path.toStdString();
    if (all.fileInfo().isDir()) {
      EXPECT_EQ(path, today() + "/many.pictd");
      continue;
    }
    EXPECT_EQ(all.fileInfo().absolutePath(), today() + "/many.pictd");
    const QString name = all.fileName();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pictureBytes(name.mid(1, name.size() - 5).toInt())) << name.toStdString();
    ++placed;
  }
  std::printf("[ placed before the end: %d of %d ]\n", placed, kPictures);
}

}  // namespace
