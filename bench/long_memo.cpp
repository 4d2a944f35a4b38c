// A long memo as the day's document: 300 lines of 50,000 " q" (30 M characters), the last one
// ending in "MARK". The whole application runs in a process of its own with a fresh home, one
// for each case; it prints the longest the GUI thread went without serving a 5 ms timer (its
// longest single step) for each of:
// - end: the start that opens the memo, Ctrl+End and a word typed behind it (until the word is
//   shown), a key typed at the end, three Page Up and a key, Ctrl+S, and the end by SIGTERM
//   (with the time until the process ended, its status and whether the file, read back once
//   the process has ended, holds the text);
// - find: "MARK" found from the top with the search sheet (until it is selected);
// - drag: the scroll bar's handle dragged to the bottom of its groove, and two seconds after;
// - pagedown: Page Down held (40 repeats) from the top;
// - resize: Ctrl+End, then the window made 200 pixels wider;
// - longword: Ctrl+End, a word of 6,000 digits pasted there (until it is shown), a key, and the
//   paste undone (until it is gone): a word that long is wrapped anywhere, the rest at words;
// - signal: the end by SIGTERM right after the start, nothing typed (the time until the process
//   ended and its status; with lines enough for a memo too tall to show, what such a memo's
//   start and end hold the window for).
// - answer: nothing done after the start; the longest step while Qt lays the memo out on its
//   own, until its last line is laid out (or at most a minute), and whether the memo was kept
//   without a layout as too tall to show. With short lines ("1000000 1 answer"): the time to a
//   window that answers for a memo of a million lines of " q".
// - shown ("1000000 1 shown [rounds]"): the start until the memo's text is shown, against a plain
//   Qt program showing the same text in a QPlainTextEdit, rounds alternating (see shownCase).
// Target: no step above about a second.
//
// Usage: build/bench/bench_long_memo [lines [pairs per line [case]]]   (defaults: 300 50000, all)
// Without a display, Qt's offscreen platform is used.

#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>
#include "after_end.h"
#include "child_application.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/tall_document_view.h"
#include "lang/builtins/startup.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

#include "bench_files.h"

namespace {

const QString kWord = QStringLiteral("typedword");

// The longest gap between two ticks of a 5 ms timer since the last `restart`.
class StepWatch {
 public:
  StepWatch() {
    QObject::connect(&tick_, &QTimer::timeout,
                     [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    tick_.start(5);
    restart();
  }
  void restart() {
    longest_ = 0;
    sinceTick_.restart();
  }
  qint64 longest() {
    longest_ = std::max(longest_, sinceTick_.elapsed());
    return longest_;
  }

 private:
  QTimer tick_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = 0;
};

const QString kMark = QStringLiteral("MARK");

void report(const char* what, StepWatch& steps) {
  std::fprintf(stderr, "  %s: longest step %lld ms\n", what, static_cast<long long>(steps.longest()));
}

// SIGTERM to the application, its time noted first: the unattended end leaves the process with
// _Exit, so nothing after the signal here prints. The first process prints the time to the end
// once it has waited for this one (toldEnd).
int endBySignal(pravella::Application& application, const std::string& home) {
  if (!leaveNoteForAfterEnd(home, "signal", QString::number(monotonicNs()))) return 10;
  ::raise(SIGTERM);
  return application.exec();
}

// In the first process, once the case's process has ended: the time from its signal to its end.
void toldEnd(const std::string& home, int status) {
  const long long ended = monotonicNs();
  const QString signalled = noteFromBeforeEnd(home, "signal");
  if (signalled.isNull()) return;
  std::fprintf(stderr, "  SIGTERM: the process ended %lld ms after the signal, %s\n",
               (ended - signalled.toLongLong()) / 1000000,
               WIFEXITED(status) ? ("status " + std::to_string(WEXITSTATUS(status))).c_str()
                                 : ("signal " + std::to_string(WTERMSIG(status))).c_str());
}

// What a case does once the memo is open; returns the process's status.
int endCase(pravella::Application& application, const QString& memoPath, const std::string& home) {
  mainTextView* memo = application.window().documentView();
  StepWatch steps;
  QElapsedTimer clock;
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  clock.start();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo, kWord);
  if (!QTest::qWaitFor([memo] { return memo->document()->lastBlock().text().endsWith(kWord); }, 600000))
    std::_Exit(5);
  std::fprintf(stderr, "  Ctrl+End and a word: shown after %lld ms, longest step %lld ms\n",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()));

  const auto timed = [&](const char* what, auto action) {
    QTest::qWait(200);
    steps.restart();
    action();
    QApplication::processEvents();
    QTest::qWait(100);
    report(what, steps);
  };
  timed("a key at the end", [memo] { QTest::keyClick(memo, 'x'); });
  timed("three Page Up and a key", [memo] {
    for (int i = 0; i < 3; ++i) QTest::keyClick(memo, Qt::Key_PageUp);
    QTest::keyClick(memo, 'y');
  });
  timed("Ctrl+S", [memo] { QTest::keySequence(memo, QKeySequence::Save); });
  QTest::keyClick(memo, 'z');
  // What the memo shows is what the end is to save; the file is read back after this process
  // has ended (savedAsShown).
  if (!leaveNoteForAfterEnd(home, "shown", memo->toPlainText()) ||
      !leaveNoteForAfterEnd(home, "memo", memoPath))
    return 10;
  return endBySignal(application, home);
}

// In a process of its own after the end case's: whether the memo's file holds what the memo
// showed before the signal.
int savedAsShown(const std::string& home) {
  const QString shown = noteFromBeforeEnd(home, "shown");
  const QString memoPath = noteFromBeforeEnd(home, "memo");
  if (shown.isNull() || memoPath.isNull()) return 1;
  QElapsedTimer clock;
  clock.start();
  QTextDocument saved;
  const bool read = pravella::readRichTextFile(memoPath, saved);
  const bool same = read && saved.toPlainText() == shown;
  std::fprintf(stderr, "  saved memo holds the typed keys where they were typed: %s (read back in %lld ms)\n",
               same ? "yes" : "NO", static_cast<long long>(clock.elapsed()));
  return same ? 0 : 1;
}

int findCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  StepWatch steps;
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
  auto* field = application.window().findChild<QLineEdit*>(QStringLiteral("findStringField"));
  if (!field || !QTest::qWaitFor([field] { return field->isVisible(); }, 10000)) return 6;
  QTest::keyClicks(field, kMark);
  steps.restart();
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(field, Qt::Key_Return);
  if (!QTest::qWaitFor([memo] { return memo->textCursor().selectedText() == kMark; }, 600000)) return 7;
  std::fprintf(stderr, "  find to the end: selected after %lld ms, longest step %lld ms\n",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()));
  return 0;
}

int dragCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  QScrollBar* bar = memo->verticalScrollBar();
  StepWatch steps;
  // The handle is at the top: pressed there and moved down past the groove's end.
  const QPoint handle(bar->width() / 2, bar->width() + 4);
  QTest::mousePress(bar, Qt::LeftButton, {}, handle);
  for (int y = handle.y(); y <= bar->height() + 20; y += 40) QTest::mouseMove(bar, QPoint(handle.x(), y));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.x(), bar->height() + 20));
  QTest::qWait(2000);
  std::fprintf(stderr, "  drag to the bottom: longest step %lld ms (bar at %d of %d)\n",
               static_cast<long long>(steps.longest()), bar->value(), bar->maximum());
  return 0;
}

int pageDownCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  StepWatch steps;
  for (int i = 0; i < 40; ++i) {
    QTest::keyPress(memo, Qt::Key_PageDown);
    QApplication::processEvents();
  }
  QTest::keyRelease(memo, Qt::Key_PageDown);
  QTest::qWait(200);
  report("Page Down held", steps);
  return 0;
}

int resizeCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!QTest::qWaitFor([memo] { return memo->textCursor().atEnd(); }, 600000)) return 8;
  QTest::qWait(200);
  StepWatch steps;
  application.window().resize(application.window().width() + 200, application.window().height());
  QTest::qWait(1000);
  report("a wider window at the end", steps);
  return 0;
}

// A change of the memo's wrap waits for the edit in hand, then walks the layout down.
bool wrapWalking(mainTextView* memo) {
  QApplication::processEvents();
  const pravella::LongMemoMoves* moves = pravella::LongMemoMoves::of(memo);
  return moves && moves->walking();
}

int longWordCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
  if (!QTest::qWaitFor([memo] { return memo->textCursor().atEnd(); }, 600000)) return 8;
  const QString word(6000, QLatin1Char('7'));
  QApplication::clipboard()->setText(word);
  QTest::qWait(200);
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  if (!QTest::qWaitFor([&] { return memo->document()->lastBlock().text().endsWith(word); }, 600000))
    return 12;
  std::fprintf(stderr, "  a word of 6,000 digits pasted: shown after %lld ms, longest step %lld ms\n",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()));
  // The memo then wraps anywhere: it is laid out anew from the top, walking to the caret.
  if (!QTest::qWaitFor([&] { return !wrapWalking(memo); }, 600000)) return 14;
  std::fprintf(stderr, "  laid out anew (wraps anywhere: %s) after %lld ms, longest step %lld ms\n",
               memo->wordWrapMode() == QTextOption::WrapAnywhere ? "yes" : "NO",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()));
  QTest::qWait(200);
  steps.restart();
  QTest::keyClick(memo, 'x');
  QApplication::processEvents();
  QTest::qWait(100);
  report("a key after it", steps);
  QTest::qWait(200);
  steps.restart();
  clock.restart();
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  if (!QTest::qWaitFor([&] { return memo->document()->lastBlock().text().endsWith(kMark) && !wrapWalking(memo); },
                       600000))
    return 13;
  std::fprintf(stderr, "  the key and the paste undone, laid out anew (wraps at words: %s): after %lld ms, "
               "longest step %lld ms\n",
               memo->wordWrapMode() == QTextOption::WrapAnywhere ? "NO" : "yes",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()));
  return 0;
}

int answerCase(pravella::Application& application) {
  mainTextView* memo = application.window().documentView();
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  const auto laidOut = [memo] {
    const QTextBlock last = memo->document()->lastBlock();
    return last.layout() && last.layout()->lineCount() > 0;
  };
  const bool parked = pravella::parkedForHeight(*memo->document());
  const bool done = parked || QTest::qWaitFor(laidOut, 60000);
  std::fprintf(stderr, "  %s: %s after %lld ms, longest step %lld ms\n",
               parked ? "kept without a layout (too tall to show)" : "laid out on its own",
               done ? "done" : "NOT done", static_cast<long long>(clock.elapsed()),
               static_cast<long long>(steps.longest()));
  return done ? 0 : 11;
}

int signalCase(pravella::Application& application, const std::string& home) {
  return endBySignal(application, home);
}

[[noreturn]] void runCase(const std::string& home, int lines, int pairs, const std::string& name) {
  startChildApplication(home, "bench_long_memo");

  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  const QString memoPath = day + QStringLiteral("/Long.rtfd");
  QDir().mkpath(day);
  {
    const QString line = QStringLiteral(" q").repeated(pairs);
    QStringList all;
    for (int i = 0; i < lines; ++i) all << line;
    QTextDocument text;
    text.setPlainText(all.join(QLatin1Char('\n')) + kMark);
    if (!pravella::writeRtfdFile(memoPath, text)) std::_Exit(3);
    std::fprintf(stderr, "%s: memo of %d lines of %d characters (%lld in all)\n", name.c_str(), lines,
                 2 * pairs, static_cast<long long>(text.characterCount() - 1));
  }

  QElapsedTimer clock;
  clock.start();
  pravella::Application application;
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  application.window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application.window(), 2000);
  std::fprintf(stderr, "  start with the memo open: %lld ms in one step\n",
               static_cast<long long>(clock.elapsed()));
  // The cases that act on the memo wait until its document is read (aside, over a megabyte) and
  // it takes typing: keys typed while it is read-only would be refused, and the steps measured
  // would be the read's.
  const std::vector<std::string> onTheMemo{"end", "find", "drag", "pagedown", "resize", "longword"};
  if (std::find(onTheMemo.begin(), onTheMemo.end(), name) != onTheMemo.end()) {
    mainTextView* memo = application.window().documentView();
    Calcndar& calendar = application.calendar();
    const auto ready = [&] {
      return calendar.nowDisplayedDocument().endsWith(QStringLiteral("/Long.rtfd")) && !memo->isReadOnly() &&
             memo->document()->lastBlock().text().endsWith(kMark) && !pravella::layoutParked(*memo->document());
    };
    if (!QTest::qWaitFor(ready, 600000)) std::_Exit(15);
    std::fprintf(stderr, "  the memo read and editable: %lld ms after the start\n",
                 static_cast<long long>(clock.elapsed()));
  }
  if (name == "end") std::_Exit(endCase(application, memoPath, home));
  if (name == "find") std::_Exit(findCase(application));
  if (name == "drag") std::_Exit(dragCase(application));
  if (name == "pagedown") std::_Exit(pageDownCase(application));
  if (name == "resize") std::_Exit(resizeCase(application));
  if (name == "signal") std::_Exit(signalCase(application, home));
  if (name == "answer") std::_Exit(answerCase(application));
  if (name == "longword") std::_Exit(longWordCase(application));
  std::_Exit(9);
}

// The "shown" case: the start with the memo on the day, until what it holds is shown (in the
// memo, or as plain text in its place when too tall for one), against a plain Qt program that
// reads the same text from a file into a QPlainTextEdit and shows it. Rounds alternate the two,
// each in a fresh process and home; the ratio is the application's time over the plain one's.
const QString kShownRoundFile = QStringLiteral("/shown-ms");

void writeShownTime(const std::string& home, qint64 ms) {
  QFile out(QString::fromStdString(home) + kShownRoundFile);
  if (out.open(QIODevice::WriteOnly)) out.write(QByteArray::number(ms));
}

QString shownText(int lines, int pairs) {
  const QString line = QStringLiteral(" q").repeated(pairs);
  QStringList all;
  for (int i = 0; i < lines; ++i) all << line;
  return all.join(QLatin1Char('\n'));
}

[[noreturn]] void applicationShows(const std::string& home, int lines, int pairs) {
  startChildApplication(home, "bench_long_memo");
  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(day);
  {
    QTextDocument text;
    text.setPlainText(shownText(lines, pairs));
    if (!pravella::writeRtfdFile(day + QStringLiteral("/Long.rtfd"), text)) std::_Exit(3);
  }
  QElapsedTimer clock;
  clock.start();
  pravella::Application application;
  application.showAndFinishLaunching();
  mainTextView* memo = application.window().documentView();
  Calcndar& calendar = application.calendar();
  const auto shown = [&] {
    if (pravella::TallDocumentView* tall = calendar.tallDocumentView(); tall && tall->isVisible())
      return tall->textView()->blockCount() >= lines;
    return memo->document()->blockCount() >= lines && !pravella::layoutParked(*memo->document());
  };
  if (!QTest::qWaitFor(shown, 600000) || !QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  const qint64 ms = clock.elapsed();
  const bool tall = calendar.tallDocumentView() && calendar.tallDocumentView()->isVisible();
  std::fprintf(stderr, "  the application: shown after %lld ms (%s)\n", static_cast<long long>(ms),
               tall ? "as plain text, too tall for a memo" : "in the memo");
  writeShownTime(home, ms);
  std::_Exit(0);
}

[[noreturn]] void plainProgramShows(const std::string& home, int lines, int pairs) {
  useChildHome(home);
  int argc = 1;
  char program[] = "bench_long_memo";
  char* argv[] = {program, nullptr};
  QApplication app(argc, argv);
  const QString path = QString::fromStdString(home) + QStringLiteral("/Long.txt");
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) std::_Exit(3);
    out.write(shownText(lines, pairs).toUtf8());
  }
  QElapsedTimer clock;
  clock.start();
  QPlainTextEdit view;
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) std::_Exit(3);
  view.setPlainText(QString::fromUtf8(in.readAll()));
  view.resize(800, 600);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::_Exit(4);
  QApplication::processEvents();
  const qint64 ms = clock.elapsed();
  std::fprintf(stderr, "  a plain QPlainTextEdit: shown after %lld ms\n", static_cast<long long>(ms));
  writeShownTime(home, ms);
  std::_Exit(0);
}

// One round of `show` in a process and home of its own: its time, or -1.
template <typename Show>
qint64 shownRound(Show show, int lines, int pairs) {
  char home[] = "/tmp/pravella-long-memo-XXXXXX";
  if (!::mkdtemp(home)) return -1;
  const pid_t child = ::fork();
  if (child == 0) show(home, lines, pairs);
  int status = 0;
  ::waitpid(child, &status, 0);
  qint64 ms = -1;
  QFile in(QString::fromLocal8Bit(home) + kShownRoundFile);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in.open(QIODevice::ReadOnly)) ms = in.readAll().toLongLong();
  QDir(QString::fromLocal8Bit(home)).removeRecursively();
  return ms;
}

void shownCase(int lines, int pairs, int rounds) {
  std::fprintf(stderr, "shown: %d lines of %d characters, %d rounds\n", lines, 2 * pairs, rounds);
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    const qint64 ours = shownRound(applicationShows, lines, pairs);
    const qint64 plain = shownRound(plainProgramShows, lines, pairs);
    if (ours < 0 || plain <= 0) {
      std::fprintf(stderr, "  round %d did not finish\n", round + 1);
      continue;
    }
    ratios.push_back(static_cast<double>(ours) / static_cast<double>(plain));
    std::fprintf(stderr, "  round %d: %.2f times the plain program's time\n", round + 1, ratios.back());
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  std::fprintf(stderr, "  ratio: %.2f to %.2f, median %.2f (aim: at most 1.5)\n", ratios.front(), ratios.back(),
               ratios[ratios.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 300;
  const int pairs = argc > 2 ? std::atoi(argv[2]) : 50000;
  const std::vector<std::string> cases =
      argc > 3 ? std::vector<std::string>{argv[3]}
               : std::vector<std::string>{"end", "find", "drag", "pagedown", "resize", "longword", "signal"};
  for (const std::string& name : cases) {
    if (name == "shown") {
      shownCase(lines, pairs, argc > 4 ? std::atoi(argv[4]) : 5);
      continue;
    }
    char home[] = "/tmp/pravella-long-memo-XXXXXX";
    if (!::mkdtemp(home)) return 1;
    const pid_t child = ::fork();
    if (child == 0) runCase(home, lines, pairs, name);
    int status = 0;
    ::waitpid(child, &status, 0);
    toldEnd(home, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "  the case ended with %s %d\n", WIFEXITED(status) ? "status" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    if (name == "end" && runAfterEnd(home, [&] { return savedAsShown(home); }) < 0)
      std::fprintf(stderr, "  the read-back did not end by itself\n");
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
  }
  return 0;
}
