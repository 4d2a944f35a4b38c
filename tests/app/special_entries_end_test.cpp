// A memo package that holds a named pipe or a device beside its text, edited and ended by
// SIGTERM: the end's save makes a pipe anew in the new version instead of waiting on it, and
// one that cannot be made (a device, for a user who may make none) stops the save by name, the
// edit kept and offered at the next start. Each end runs in a process of its own; the next
// start runs here.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"
#include "support/test_home.h"
#include "support/unprivileged_run.h"
#include "unsaved_edits.h"

namespace {

using app_test::keptEdits;
using app_test::offersOfTheNextStart;
using app_test::Texts;
using app_test::today;

std::string s(const QString& q) { return q.toStdString(); }

void writeMemo(const QString& path, const QString& text) {
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(pravella::writeRtfdFile(path, doc).ok);
}

bool isKind(const QString& path, mode_t kind) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The child's part: the memo shows `name` at the start, " typed" goes to its end, then SIGTERM.
[[noreturn]] void typeThenTerm(const QString& name) {
  app_test::takeParentsHome();
  auto application = app_test::startShowing(name);
  mainTextView* memo = application->window().documentView();
  application->window().activateWindow();
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, " typed");
  app_test::endBy(std::move(application), SIGTERM);
}

class SpecialEntriesAtTheEnd : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app_test::passHomeToChild();
    outside = pravella::test::home() + "/outside";
    QDir().mkpath(outside);
    ASSERT_TRUE(pravella::test::makeFifo(outside + "/pipe"));
  }
  void TearDown() override { app_test::forgetChildHome(); }
  QString outside;
};

TEST_F(SpecialEntriesAtTheEnd, APipeInTheMemoPackageIsMadeAnewAndTheEditSaved) {
  const QString doc = today() + "/Piped.rtfd";
  writeMemo(doc, "first");
  ASSERT_TRUE(pravella::test::makeFifo(doc + "/pipe"));
  const auto day = pravella::test::FolderSnapshot::of(today());
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside);
  {
    pravella::test::HangGuard guard({doc + "/pipe", outside + "/pipe"}, 120);
    EXPECT_EXIT(typeThenTerm("Piped.rtfd"), testing::ExitedWithCode(0), "");
  }
  EXPECT_EQ(s(pravella::plainTextOfRichTextFile(doc)), "first typed");
  EXPECT_TRUE(isKind(doc + "/pipe", S_IFIFO));
  EXPECT_TRUE(day.changedOnly({"Piped.rtfd"}));
  EXPECT_TRUE(elsewhere.unchanged());
  EXPECT_TRUE(keptEdits().isEmpty());

  // The next start finds nothing to offer and changes nothing.
  const auto saved = pravella::test::FolderSnapshot::of(today());
  EXPECT_TRUE(offersOfTheNextStart(0).isEmpty());
  EXPECT_TRUE(saved.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
}

// Run as "nobody", who may make no device; the device comes from the superuser's part.
TEST_F(SpecialEntriesAtTheEnd, ADeviceThatCannotBeMadeAnewKeepsTheEditForTheNextStart) {
  if (pravella::test::runningAsRoot()) {
    // The unprivileged run hands its own home to its children.
    app_test::forgetChildHome();
    const int status = pravella::test::rerunAsNobodyWithDevice(
        "SpecialEntriesAtTheEnd.ADeviceThatCannotBeMadeAnewKeepsTheEditForTheNextStart");
    if (status == -2) GTEST_SKIP() << "no device can be made here";
    EXPECT_EQ(status, 0);
    return;
  }
  const QString doc = today() + "/Device.rtfd";
  writeMemo(doc, "first");
  // Taken once, by this run; the child of the death test that runs this body again finds it
  // in the home it takes from here.
  if (qEnvironmentVariableIsEmpty(pravella::test::kDeviceForNobody))
    GTEST_SKIP() << "needs a device from the superuser's run";
  pravella::test::takeDevice(doc + "/null");
  const auto day = pravella::test::FolderSnapshot::of(today());
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside);
  EXPECT_EXIT(typeThenTerm("Device.rtfd"), testing::ExitedWithCode(0), "null\" is a character device");
  EXPECT_TRUE(day.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
  EXPECT_EQ(keptEdits(), (Texts{{doc, "first typed"}}));

  const QStringList offers = offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains(doc)) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{doc, "first typed"}}));
  EXPECT_TRUE(day.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
}

}  // namespace
