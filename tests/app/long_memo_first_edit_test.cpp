// Typing at the top of a long memo of short lines the moment it takes typing, while Qt still
// lays it out lazily from the top: the typing waits for the layout to reach the end (the status
// line says so), then goes in where it was typed, and all of the memo stays laid out and can
// be scrolled to. Typed straight into Qt's lazy layout, the edit placed every paragraph below
// it in one step and Qt took its layout for finished, the memo shown only down to its first
// screens. Each case runs in a process of its own; the saved memo is read here afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include "app/application.h"
#include "child_app.h"
#include "long_memo_child.h"
#include "diary/ui/main_window.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"

namespace {

using namespace app_test;

// 200,000 lines of three characters: past the length from which a memo is a long one.
constexpr int kLines = 200000;
const QString kWord = QStringLiteral("typed");

QString linesOfText() { return QStringLiteral(" q\n").repeated(kLines - 1) + QStringLiteral(" q"); }

// How the typing goes in.
enum class Typing { Keys, InputMethod };

[[noreturn]] void typeAtOnceAndEnd(Typing typing) {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  QStatusBar* status = application->window().statusBar();
  bool waitedSaid = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    waitedSaid = waitedSaid || status->currentMessage() == pravella::LongMemoMoves::layingOutMessage();
  });
  watch.start(5);
  // Typed as soon as the memo takes it: its layout has only begun.
  if (pravella::LongMemoMoves::of(memo) == nullptr) std::_Exit(5);
  if (memo->document()->lastBlock().layout() && memo->document()->lastBlock().layout()->lineCount() > 0)
    std::_Exit(6);
  if (typing == Typing::Keys) {
    QTest::keyClicks(memo, kWord);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(kWord);
    QCoreApplication::sendEvent(memo, &commit);
  }
  if (!pravella::test::becomesTrue([memo] { return memo->document()->firstBlock().text().startsWith(kWord); },
                                   120000))
    std::_Exit(7);
  // Every line laid out: the memo scrolls down as far as its lines reach (each at least a pixel).
  if (!pravella::test::becomesTrue(
          [memo] {
            const QTextBlock last = memo->document()->lastBlock();
            return last.layout() && last.layout()->lineCount() > 0 && memo->verticalScrollBar()->maximum() > kLines;
          },
          120000))
    std::_Exit(8);
  if (!waitedSaid) std::_Exit(9);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

class EditAtTheTopOfALongMemoJustRead : public testing::TestWithParam<Typing> {};

TEST_P(EditAtTheTopOfALongMemoJustRead, WaitsForTheLayoutAndGoesInThere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeAtOnceAndEnd(GetParam()), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_TRUE(saved.toPlainText() == kWord + linesOfText()) << "saved " << saved.characterCount() << " characters";
}

INSTANTIATE_TEST_SUITE_P(Typings, EditAtTheTopOfALongMemoJustRead,
                         testing::Values(Typing::Keys, Typing::InputMethod),
                         [](const testing::TestParamInfo<Typing>& info) {
                           return std::string(info.param == Typing::Keys ? "Keys" : "InputMethod");
                         });

}  // namespace
