// An FTP Get that came short keeps what came in a hidden ".ftp-get-" file beside the local
// file, for the next Get to resume. The application then ends, by Quit (Ctrl+Q) or by a signal:
// the hidden file goes with it, and nothing else in the day folder or outside it changes. The
// application runs in death tests' children; the server and the checks are the parent's.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <memory>
#include <ostream>

#include "child_app.h"
#include "ftp_child.h"
#include "net/ftp/ui/ftp_file_table.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/ui/elided_label.h"
#include "support/folder_snapshot.h"
#include "support/loopback_ftp.h"
#include "support/test_home.h"

namespace {

using app_test::kFtpPort;
constexpr int kWait = 60000;  // a deadline for a loaded machine, never a measure

QString today() {
  const QDate d = app_test::testDay();
  return pravella::paths::dayFolder(d.year(), d.month(), d.day());
}

QStringList partials() { return QDir(today()).entryList({".ftp-get-*"}, QDir::AllEntries | QDir::Hidden); }

struct End {
  const char* name;
  int signal;  // 0: Quit by Ctrl+Q
};

const End kEnds[] = {{"Quit", 0}, {"Term", SIGTERM}, {"Hangup", SIGHUP}};

void PrintTo(const End& end, std::ostream* out) { *out << end.name; }

// The child: the FTP drawer opened from the Tools menu, a Get of the file the server sends
// short, and once its part is kept aside, the end.
[[noreturn]] void getShortThenEnd(int signal) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  CalFTP& ftp = app_test::connectFtpDrawer(*application, "/pub", kWait);
  if (!QTest::qWaitFor([&] { return ftp.ftpNameList().contains("short.bin"); }, kWait)) std::_Exit(7);
  ftpFileTable* table = ftp.filesTableView();
  const QModelIndex index = table->model()->index(int(ftp.ftpNameList().indexOf("short.bin")), 0);
  table->scrollTo(index);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
  app_test::pressIn(ftp.ftpDrawer(), "Get");
  if (!QTest::qWaitFor([&] { return ftp.statusField()->text().endsWith("Get again resumes it"); }, kWait))
    std::_Exit(8);
  if (partials().size() != 1) std::_Exit(9);
  app_test::endBy(std::move(application), signal);
}

class FtpPartialAtTheEnd : public testing::TestWithParam<End> {};

TEST_P(FtpPartialAtTheEnd, GoesWithTheApplication) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  app_test::passHomeToChild();
  // The server is the parent's; a child of the death test runs this body again up to its own
  // part, and must not start another.
  std::unique_ptr<pravella::test::LoopbackFtp> server;
  if (qEnvironmentVariableIsEmpty(kFtpPort)) {
    const QString root = pravella::test::home() + "/server";
    QDir().mkpath(root + "/pub");
    QFile data(root + "/pub/short.bin");
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(QByteArray(100000, 's'));
    data.close();
    server = std::make_unique<pravella::test::LoopbackFtp>(root, "ann", "s3cret", 0, "short=pub/short.bin");
    ASSERT_FALSE(server->port().isEmpty()) << server->error().toStdString();
    qputenv(kFtpPort, server->port().toUtf8());
  }
  QDir().mkpath(today());
  QFile memo(today() + "/memo.txt");
  ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
  memo.write("mine\n");
  memo.close();
  const QString outside = pravella::test::home() + "/outside";
  QDir().mkpath(outside);
  QFile kept(outside + "/kept.txt");
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("outside\n");
  kept.close();
  const auto day = pravella::test::FolderSnapshot::of(today());
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside);

  EXPECT_EXIT(getShortThenEnd(GetParam().signal), testing::ExitedWithCode(0), "");
  app_test::forgetChildHome();
  qunsetenv(kFtpPort);
  EXPECT_EQ(partials().join(", ").toStdString(), "");
  EXPECT_TRUE(day.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
  EXPECT_EQ(
      QDir(pravella::heldRecordsFolder("ftp")).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(),
      "");
}

INSTANTIATE_TEST_SUITE_P(Ends, FtpPartialAtTheEnd, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<End>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
