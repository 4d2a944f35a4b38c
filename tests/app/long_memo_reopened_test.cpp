// A document of many short lines, deeper than the one page Qt lays a text editor's document out
// on, read in at start (the day's memo, the memo sheet): the window answers; the memo's is read
// aside and shown as plain text in its place, the memo sheet's stays parked; the status line
// says so; a real SIGTERM then ends with status 0, nothing named as
// unsaved and no file changed. A SIGTERM while such a document is still being read in at
// start ends the same way. Each start runs in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_view.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

// Deeper than the layout's page in lines of any font a memo is shown in (12 pixels or more).
const int kLines = static_cast<int>(pravella::kLayoutPageHeight / 12) + 1000;
const QString kLine = QStringLiteral(" q");

QString manyLines() {
  QString text;
  text.reserve(kLines * 3);
  for (int i = 0; i < kLines; ++i) text += kLine + QLatin1Char('\n');
  return text;
}

// A child that never gets this far has hung: it ends with a status of its own.
void endIfHung() {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::minutes(4));
    std::_Exit(9);
  }).detach();
}

enum class View { Memo, MemoSheet };

// The child: the start reads the long document in; the window answers (the memo sheet opens
// with its key), the view is parked for its height and says so; then a real SIGTERM.
[[noreturn]] void startThenEnd(View view) {
  takeParentsHome();
  endIfHung();
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  mainTextView* memo = application->window().documentView();
  if (view == View::Memo) {
    // The memo's document is read aside and shown as plain text in the memo's place.
    Calcndar& calendar = application->calendar();
    const auto tall = [&calendar] { return calendar.tallDocumentView(); };
    if (!pravella::test::becomesTrue([&] { return tall() && tall()->isVisible(); }, 120000)) std::_Exit(11);
    // Its text goes into the view in steps.
    if (!pravella::test::becomesTrue([&] { return !tall()->filling(); }, 120000)) std::_Exit(14);
    if (tall()->textView()->blockCount() < kLines) std::_Exit(5);
    if (!memo->toPlainText().isEmpty()) std::_Exit(6);
    if (!pravella::test::queuedWorkDone()) std::_Exit(7);
    if (!application->window().statusBar()->currentMessage().startsWith(QStringLiteral("Too tall for a memo: ")))
      std::_Exit(8);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  }
  QTextEdit* shown = memo;
  {
    QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    shown = application->calendar().memoSheet()->toggleMemoField();
    if (!QTest::qWaitFor([shown] { return shown->isVisible(); })) std::_Exit(4);
  }
  // Its text is read aside and shown read-only over the sheet, which holds none of it and takes
  // no typing (so writes nothing over it).
  const auto over = [shown] {
    return shown->findChild<pravella::TallDocumentView*>(QStringLiteral("tallDocumentView"),
                                                         Qt::FindDirectChildrenOnly);
  };
  if (!pravella::test::becomesTrue([&] { return over() && over()->isVisible(); }, 120000)) std::_Exit(12);
  if (!pravella::test::becomesTrue([&] { return !over()->filling(); }, 120000)) std::_Exit(14);
  if (over()->textView()->blockCount() < kLines) std::_Exit(13);
  if (!shown->toPlainText().isEmpty()) std::_Exit(6);
  if (!shown->isReadOnly()) std::_Exit(15);
  if (!pravella::test::queuedWorkDone()) std::_Exit(7);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

class LongDocumentReadAtStart : public testing::TestWithParam<View> {};

TEST_P(LongDocumentReadAtStart, TheWindowAnswersTheViewSaysWhyAndASignalEndsItWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString file = GetParam() == View::Memo ? today() + "/Lines.txt" : sheetFile();
  if (GetParam() == View::Memo) {
    QDir().mkpath(today());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(manyLines().toUtf8());
  } else {
    QTextDocument sheet;
    sheet.setPlainText(manyLines());
    ASSERT_TRUE(pravella::writeRtfdFile(file, sheet));
  }
  const auto before = pravella::test::FolderSnapshot::of(GetParam() == View::Memo ? today() : file);
  passHomeToChild();
  EXPECT_EXIT(startThenEnd(GetParam()), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.unchanged());
}

INSTANTIATE_TEST_SUITE_P(Views, LongDocumentReadAtStart, testing::Values(View::Memo, View::MemoSheet),
                         [](const testing::TestParamInfo<View>& info) {
                           return std::string(info.param == View::Memo ? "Memo" : "MemoSheet");
                         });

// The child: SIGTERM as soon as the application takes it, and at the latest a second into its
// making (the long memo is read in then, for some seconds); the process ends by itself.
[[noreturn]] void endWhileReading() {
  takeParentsHome();
  endIfHung();
  if (vkStartUp() != 1) std::_Exit(2);
  std::thread([] {
    for (int waited = 0; waited < 1000; ++waited) {
      struct sigaction now {};
      ::sigaction(SIGTERM, nullptr, &now);
      if (now.sa_handler != SIG_DFL) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(::getpid(), SIGTERM);
  }).detach();
  pravella::Application application(true);
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  std::_Exit(10 + application.exec());
}

TEST(LongDocumentReadAtStart, ASignalWhileItIsReadEndsWithZeroNamingNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(today());
  {
    QFile out(today() + "/Lines.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(manyLines().repeated(2).toUtf8());
  }
  const auto before = pravella::test::FolderSnapshot::of(today());
  passHomeToChild();
  // Ended by the last limit while still reading (0), or by the end once the window is made (10).
  EXPECT_EXIT(
      endWhileReading(),
      [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 10); },
      testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
