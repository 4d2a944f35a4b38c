// The memo sheet's own text made a million lines tall by another program: the start shows
// its window without reading those lines first, as it does for such a document on the day.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QTextEdit>

#include "app_fixture.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/tall_document_read.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kLines = 1000000;

// A package's text as another program writes it: the user's line on top, then " q" lines.
void writeTallRtfd(const QString& package) {
  ASSERT_TRUE(QDir().mkpath(package));
  QFile file(package + "/TXT.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\nmy own line\\par\n";
  rtf.reserve(rtf.size() + kLines * 8);
  for (int i = 0; i < kLines; ++i) rtf += " q\\par\n";
  rtf += "}";
  file.write(rtf);
}

class TallScratchMemo : public App {
 protected:
  void SetUp() override {}
};

TEST_F(TallScratchMemo, TheStartDoesNotReadItBeforeItsWindow) {
  writeTallRtfd(sheetFile());
  const auto before = pravella::test::FolderSnapshot::of(sheetFile());
  App::SetUp();  // the real start, up to its window shown
  QTextEdit* sheet = calendar().memoSheet()->toggleMemoField();
  // Read before the window came, the sheet would hold every line by now.
  EXPECT_LT(sheet->document()->blockCount(), kLines)
      << "the start read the memo sheet's million lines on the GUI thread before its window";
  ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideReadsGoing() == 0; }, 120000));
  EXPECT_TRUE(before.unchanged());
}

// The end asked for (a real SIGTERM) while the start is still reading that text: nothing was
// typed, so nothing is named as unsaved, the status is 0 and the text stays as it was.
[[noreturn]] void startAndEndWhileTheSheetIsRead() {
  takeParentsHome();
  ::alarm(600);  // an end that hangs fails the case
  // The signal comes as soon as the application takes it, while the start goes on reading.
  std::thread([] {
    struct sigaction now {};
    do {
      ::usleep(1000);
      ::sigaction(SIGTERM, nullptr, &now);
    } while (now.sa_handler == SIG_DFL);
    ::kill(::getpid(), SIGTERM);
  }).detach();
  // As main() starts it; a start ended before its window was exposed is no failure here.
  if (vkStartUp() != 1) std::_Exit(2);
  pravella::Application application(true);
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  std::_Exit(application.exec());
}

TEST(TallScratchMemoEnd, AnEndDuringTheStartNamesNothingUnsaved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  writeTallRtfd(sheetFile());
  const auto before = pravella::test::FolderSnapshot::of(sheetFile());
  passHomeToChild();
  EXPECT_EXIT(startAndEndWhileTheSheetIsRead(), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.unchanged());
  EXPECT_TRUE(keptEdits().isEmpty()) << qPrintable(keptEdits().keys().join(", "));
}

}  // namespace
