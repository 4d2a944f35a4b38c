// Typing into a long memo of short lines while Qt still lays it out lazily from the top (just
// read in): what is typed goes in at once where it was typed, and all of the memo is laid out
// in the end, shown to its full height and reached by Ctrl+End. Typed straight into Qt's lazy
// layout, an edit placed every paragraph below it in one step and Qt took its layout for
// finished: the memo was shown only down to its first screens. A save or the end that follows
// the typing at once takes what was typed. A paste from the memo's context menu, and a
// program's result run at the top, go in the same way; a program printing many lines there,
// its output selected at the end, leaves Qt's layout going on from the top, and so does one
// printing at the top of the memo once it is laid out whole. Each case runs in a process of
// its own; the saved memo is read here afterwards.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/flat_text_layout.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "long_memo_child.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"

namespace {

using namespace app_test;

// 200,000 lines of three characters: past the length from which a memo is a long one.
constexpr int kLines = 200000;
const QString kWord = QStringLiteral("typed");
// The paragraph typed into in the middle of what Qt has laid out already.
constexpr int kMiddle = 2000;

QString linesOfText() { return QStringLiteral(" q\n").repeated(kLines - 1) + QStringLiteral(" q"); }

pravella::FlatTextLayout* flatLayoutOf(mainTextView* memo) {
  return dynamic_cast<pravella::FlatTextLayout*>(memo->document()->documentLayout());
}

bool laidOutTo(mainTextView* memo, int block) {
  // The flat layout (a memo of paragraphs only) lays out any place asked for at once; the memo
  // is laid out whole once no paragraph's height is an estimate any more.
  if (pravella::FlatTextLayout* flat = flatLayoutOf(memo))
    return block < memo->document()->blockCount() - 1 || flat->laidOutWhole();
  const QTextLayout* layout = memo->document()->findBlockByNumber(block).layout();
  return layout && layout->lineCount() > 0;
}

// A busy machine, made here: every thread of this process on one processor, with seven busy
// threads beside them there, until it goes out of scope.
class OneBusyProcessor {
 public:
  OneBusyProcessor() {
    ::sched_getaffinity(0, sizeof all_, &all_);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &all_)) ++cpu;
    CPU_ZERO(&one_);
    CPU_SET(cpu, &one_);
    pinAll(one_);
    for (int i = 0; i < 7; ++i)
      busy_.emplace_back([this] {
        volatile unsigned spin = 0;
        while (!done_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
  }
  ~OneBusyProcessor() {
    done_ = true;
    for (std::thread& t : busy_) t.join();
    pinAll(all_);
  }
  OneBusyProcessor(const OneBusyProcessor&) = delete;
  OneBusyProcessor& operator=(const OneBusyProcessor&) = delete;

 private:
  static void pinAll(const cpu_set_t& set) {
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      ::sched_setaffinity(task.toInt(), sizeof set, &set);
  }
  cpu_set_t all_;
  cpu_set_t one_;
  std::atomic<bool> done_{false};
  std::vector<std::thread> busy_;
};

// Where and how the typing goes in, and what follows it at once.
enum class Typing {
  KeysAtTheTop,
  InputMethodAtTheTop,
  KeysInTheMiddle,
  KeysThenSave,
  KeysThenQuit,
  ContextMenuPaste,
  ProgramAtTheTop,
  ProgramPrintingAtTheTop,
  ProgramPrintingAtTheTopOnceLaidOut
};
// The program typed at the top and run there, and the end of its result.
const QString kProgram = QStringLiteral("1+2;");
const QString kRunEnd = QStringLiteral(".OK.");
// A program printing many lines, run from its line at the top with the caret on it; its output
// goes in in batches and is selected at the end of the run.
constexpr int kPrinted = 20000;
const QString kPrinting = QStringLiteral("for (i = 1; i <= %1; i++) { \" q\"; }").arg(kPrinted);
QString printedText() {
  return kPrinting + QLatin1Char('\n') + QStringLiteral(" q\n").repeated(kPrinted) + kRunEnd + QStringLiteral("\n\n") +
         linesOfText();
}

// The memo is laid out to its last line, as tall as its lines (each a pixel at least), and
// Ctrl+End takes the caret and the view there. Exits with `failed` otherwise.
void expectWholeAndReachable(mainTextView* memo, int failed) {
  if (!pravella::test::becomesTrue(
          [memo] { return laidOutTo(memo, kLines - 1) && memo->verticalScrollBar()->maximum() > kLines; }, 120000))
    std::_Exit(failed);
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!pravella::test::becomesTrue(
          [memo] {
            // The view as far down as it goes, short of the document's bottom margin.
            const QScrollBar* down = memo->verticalScrollBar();
            return memo->textCursor().atEnd() && down->value() > kLines &&
                   down->value() >= down->maximum() - memo->viewport()->height() / 2 &&
                   memo->viewport()->rect().contains(memo->cursorRect());
          },
          120000))
    std::_Exit(failed + 1);
}

[[noreturn]] void typeWhileLaidOut(Typing typing) {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  if (pravella::LongMemoMoves::of(memo) == nullptr) std::_Exit(5);
  memo->setFocus();
  if (typing == Typing::KeysInTheMiddle) {
    // Qt's layout has passed the place, and is far from the end.
    if (!pravella::test::becomesTrue([memo] { return laidOutTo(memo, 2 * kMiddle); }, 120000)) std::_Exit(6);
    for (int page = 0; memo->textCursor().blockNumber() < kMiddle; ++page) {
      if (page > kMiddle) std::_Exit(6);
      QTest::keyClick(memo, Qt::Key_PageDown);
    }
  }
  // Typed while Qt's layout is still under way, or once it has laid the memo out whole. The flat
  // layout's steps may have reached the end already: typed then, it goes in as well.
  if (typing == Typing::ProgramPrintingAtTheTopOnceLaidOut) {
    if (!pravella::test::becomesTrue([memo] { return laidOutTo(memo, kLines - 1); }, 120000)) std::_Exit(30);
  } else if (!flatLayoutOf(memo) && laidOutTo(memo, kLines - 1)) {
    std::_Exit(7);
  }
  const int top = memo->verticalScrollBar()->value();
  const int at = memo->textCursor().position();
  if (typing == Typing::InputMethodAtTheTop) {
    QInputMethodEvent commit;
    commit.setCommitString(kWord);
    QCoreApplication::sendEvent(memo, &commit);
  } else if (typing == Typing::ProgramAtTheTop) {
    // Typed, selected and run by its key: its result goes in behind it from the run.
    QTest::keyClicks(memo, kProgram);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_Escape);
    if (!pravella::test::becomesTrue([memo] { return memo->document()->toPlainText().left(40).contains(kRunEnd); },
                                     120000))
      std::_Exit(15);
    if (memo->document()->toPlainText().left(kProgram.size()) != kProgram) std::_Exit(16);
    expectWholeAndReachable(memo, 17);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  } else if (typing == Typing::ProgramPrintingAtTheTop || typing == Typing::ProgramPrintingAtTheTopOnceLaidOut) {
    // On a busy machine, each batch of the output cost the laying out again of the top of the
    // memo and was sized as if that grew with its text: the batches shrank to a few lines,
    // each paying it again, and the lines came in over minutes.
    std::optional<OneBusyProcessor> busy;
    if (typing == Typing::ProgramPrintingAtTheTopOnceLaidOut) busy.emplace();
    const int restartsBefore = pravella::LongMemoMoves::of(memo)->layoutRestarts();
    // On a new first line, run with the caret on it.
    QTest::keyClicks(memo, kPrinting);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Up);
    QTest::keyClick(memo, Qt::Key_Escape);
    // The output's selection at the end of the run laid all of the memo out at once (seconds of
    // the window's thread); Qt's lazy layout goes on from the top instead. Into a memo laid out
    // whole, each batch of output had Qt place every paragraph below it again (some 70 lines a
    // second): it goes in as into one still laid out.
    bool wholeAtTheEnd = false;
    QTextDocument* doc = memo->document();
    if (!pravella::test::becomesTrue(
            [memo, doc, &wholeAtTheEnd] {
              if (memo->isRunning() || doc->findBlockByNumber(1 + kPrinted).text() != kRunEnd) return false;
              // The flat layout's selection lays out the view only, whatever its steps have done.
              wholeAtTheEnd = !flatLayoutOf(memo) && laidOutTo(memo, doc->blockCount() - 1);
              return true;
            },
            120000))
      std::_Exit(18);
    busy.reset();
    if (wholeAtTheEnd) std::_Exit(19);
    // Batches of hundreds of lines: 20,000 lines in 100 edits at most.
    if (pravella::LongMemoMoves::of(memo)->layoutRestarts() - restartsBefore > kPrinted / 200) std::_Exit(23);
    // The output selected, the view where it was.
    const QTextCursor caret = memo->textCursor();
    if (caret.selectionStart() > kPrinting.size() + 1 || caret.selectionEnd() < kPrinting.size() + 3 * kPrinted ||
        memo->verticalScrollBar()->value() != top)
      std::_Exit(20);
    if (doc->toPlainText() != printedText()) std::_Exit(21);
    expectWholeAndReachable(memo, 22);
    ::raise(SIGTERM);
    std::_Exit(application->exec());
  } else if (typing == Typing::ContextMenuPaste) {
    // A right click in the memo, as the window system gives it, and the menu's Paste by its key.
    QGuiApplication::clipboard()->setText(kWord);
    QWidget* viewport = memo->viewport();
    QWidget* window = memo->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, viewport->mapTo(window, QPoint(4, 4)));
    if (!pravella::test::becomesTrue([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 60000))
      std::_Exit(13);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    if (!pravella::test::becomesTrue([] { return !QApplication::activePopupWidget(); }, 60000)) std::_Exit(14);
  } else {
    QTest::keyClicks(memo, kWord);
  }
  // In at once, where it was typed, the view where it was.
  if (memo->document()->toPlainText().mid(at, kWord.size()) != kWord) std::_Exit(8);
  if (memo->verticalScrollBar()->value() != top) std::_Exit(9);
  if (typing == Typing::KeysInTheMiddle && (top == 0 || memo->textCursor().blockNumber() < kMiddle)) std::_Exit(10);
  ::alarm(600);
  if (typing == Typing::KeysThenSave) {
    QTest::keyClick(memo, Qt::Key_S, Qt::ControlModifier);
    QTextDocument saved;
    if (!pravella::readRichTextFile(longMemoPath(), saved) || !saved.toPlainText().startsWith(kWord)) std::_Exit(11);
  }
  if (typing == Typing::KeysThenQuit) {
    // The key goes to the window from the event loop, as a user's would, while Qt still lays
    // the memo out.
    QTimer::singleShot(0, memo, [memo] { QTest::keyClick(memo, Qt::Key_Q, Qt::ControlModifier); });
    std::_Exit(application->exec());
  }
  expectWholeAndReachable(memo, 12);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

class TypingIntoALongMemoJustRead : public testing::TestWithParam<Typing> {};

TEST_P(TypingIntoALongMemoJustRead, GoesInAtOnceAndAllOfTheMemoIsLaidOut) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(typeWhileLaidOut(GetParam()), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  const QString text = saved.toPlainText();
  if (GetParam() == Typing::ProgramPrintingAtTheTop || GetParam() == Typing::ProgramPrintingAtTheTopOnceLaidOut) {
    EXPECT_TRUE(text == printedText()) << "saved " << text.size() << " characters";
  } else if (GetParam() == Typing::ProgramAtTheTop) {
    EXPECT_TRUE(text.startsWith(kProgram) && text.left(40).contains(kRunEnd)) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(linesOfText())) << "saved " << text.size() << " characters";
  } else if (GetParam() == Typing::KeysInTheMiddle) {
    EXPECT_TRUE(text.size() == linesOfText().size() + kWord.size()) << "saved " << text.size() << " characters";
    const qsizetype at = text.indexOf(kWord);
    EXPECT_GE(text.left(at).count(QLatin1Char('\n')), kMiddle);
    EXPECT_TRUE(text.left(at) + text.mid(at + kWord.size()) == linesOfText());
  } else {
    EXPECT_TRUE(text == kWord + linesOfText()) << "saved " << text.size() << " characters";
  }
}

INSTANTIATE_TEST_SUITE_P(Typings, TypingIntoALongMemoJustRead,
                         testing::Values(Typing::KeysAtTheTop, Typing::InputMethodAtTheTop, Typing::KeysInTheMiddle,
                                         Typing::KeysThenSave, Typing::KeysThenQuit, Typing::ContextMenuPaste,
                                         Typing::ProgramAtTheTop, Typing::ProgramPrintingAtTheTop,
                                         Typing::ProgramPrintingAtTheTopOnceLaidOut),
                         [](const testing::TestParamInfo<Typing>& info) {
                           switch (info.param) {
                             case Typing::KeysAtTheTop:
                               return std::string("KeysAtTheTop");
                             case Typing::InputMethodAtTheTop:
                               return std::string("InputMethodAtTheTop");
                             case Typing::KeysInTheMiddle:
                               return std::string("KeysInTheMiddleOfWhatIsLaidOut");
                             case Typing::KeysThenSave:
                               return std::string("KeysThenCtrlS");
                             case Typing::KeysThenQuit:
                               return std::string("KeysThenCtrlQ");
                             case Typing::ContextMenuPaste:
                               return std::string("PasteFromTheContextMenu");
                             case Typing::ProgramAtTheTop:
                               return std::string("ProgramRunAtTheTop");
                             case Typing::ProgramPrintingAtTheTop:
                               return std::string("ProgramPrintingManyLinesAtTheTop");
                             case Typing::ProgramPrintingAtTheTopOnceLaidOut:
                               return std::string("ProgramPrintingManyLinesAtTheTopOfAMemoLaidOut");
                           }
                           return std::string();
                         });

}  // namespace
