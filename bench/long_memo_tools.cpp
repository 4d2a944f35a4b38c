// Find and Replace and the outline on a long memo, on the tools' own controllers over a memo
// view shown in a window (no diary around them; the memo's long-memo moves, as the memo has). Memos: 300,000 lines of " q" (2.1 MB as a
// file; a hit on every line) and 300,000 headings ("\u25A0 heading 000001", 5.1 M characters).
// Each case runs in a process and home of its own and prints the longest the GUI thread went
// without serving a 5 ms timer (its longest single step) from the click until the work is
// done, the time to that, and how much the resident memory grew:
// - highlight: "q" selected, Highlight All clicked, until its sound; then Ctrl+End (until the
//   last hits are drawn) and the view's end (its destruction);
// - replace: Replace All of "q" by "r" clicked; then Ctrl+Z to the memo, then Ctrl+Shift+Z;
//   each also until the memo is laid out to its end again;
// - outline: Tools > Outline, until its 300,000 rows show; its Rebuild clicked, until its sound;
//   then a heading typed at the top and the rebuild the calendar asks for a second after
//   typing, until it shows.
// Aim: no step above about 100 ms, memory within about 10 times the memo.
//
// Usage: build/bench/bench_long_memo_tools [case [lines]]   (cases: highlight, replace, outline)
// Without a display, Qt's offscreen platform is used.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_application.h"
#include "step_watch.h"
#include "platform/notification_center.h"
#include "tools/text/ui/cal_doc_search.h"
#include "tools/text/ui/cal_index.h"
#include "editors/ui/long_memo_layout.h"

namespace {

long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
  return -1;
}
long residentMb() { return statusKb("VmRSS:") / 1024; }

QPushButton* button(QWidget* in, const char* title) {
  for (QPushButton* b : in->findChildren<QPushButton*>())
    if (b->text() == QString::fromLatin1(title)) return b;
  std::fprintf(stderr, "  no button %s\n", title);
  std::_Exit(3);
}

void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

void report(const char* what, QElapsedTimer& clock, StepWatch& steps, long mbBefore) {
  std::fprintf(stderr, "  %-34s %6lld ms, longest step %5lld ms, memory %+5ld MB\n", what,
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()),
               residentMb() - mbBefore);
}

// Lets Qt lay the memo out before anything is timed.
void settle() {
  StepWatch steps;
  for (int i = 0; i < 60; ++i) {
    steps.restart();
    QTest::qWait(500);
    if (steps.longest() < 30) return;
  }
}

struct Memo {
  QWidget window;
  QTextEdit* view = new QTextEdit(&window);
  explicit Memo(const QString& text) {
    new pravella::LongMemoMoves(view);  // as the memo has
    view->setPlainText(text);
    view->setGeometry(0, 0, 700, 500);
    window.resize(700, 500);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::_Exit(4);
    settle();
  }
};

void highlightCase(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) text += QStringLiteral(" q\n");
  Memo memo(text);
  std::vector<std::string> sounds;
  CalDocSearch::Host host;
  host.playSound = [&sounds](const char* name) { sounds.emplace_back(name); };
  CalDocSearch search(memo.view, &memo.window, host);
  search.awakeFromNib();
  search.showPanel();
  QTextCursor q(memo.view->document());
  q.setPosition(1);
  q.setPosition(2, QTextCursor::KeepAnchor);
  memo.view->setTextCursor(q);
  QApplication::processEvents();
  const long before = residentMb();
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  click(button(search.panel(), "Highlight All"));
  if (!QTest::qWaitFor([&] { return !sounds.empty(); }, 600000)) std::_Exit(5);
  QApplication::processEvents();
  report("Highlight All", clock, steps, before);
  memo.view->setFocus();
  steps.restart();
  clock.restart();
  QTest::keyClick(memo.view, Qt::Key_End, Qt::ControlModifier);
  QTest::qWait(300);
  report("Ctrl+End after it (and 300 ms)", clock, steps, before);
  steps.restart();
  clock.restart();
  delete memo.view;
  report("the view's end", clock, steps, before);
  std::_Exit(0);
}

// Waits (and reports) until the memo's layout, laid out again lazily, reaches its last line.
void laidOutToEnd(Memo& memo, QElapsedTimer& clock, StepWatch& steps, long mbBefore) {
  const QTextBlock last = memo.view->document()->lastBlock();
  if (!QTest::qWaitFor([&] { return last.layout()->lineCount() > 0; }, 600000)) std::_Exit(8);
  report("  and laid out to its end", clock, steps, mbBefore);
}

void replaceCase(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) text += QStringLiteral(" q\n");
  Memo memo(text);
  CalDocSearch search(memo.view, &memo.window, {});
  search.awakeFromNib();
  search.showPanel();
  search.findStringField()->setText(QStringLiteral("q"));
  search.replaceStringField()->setText(QStringLiteral("r"));
  QApplication::processEvents();
  const long before = residentMb();
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  click(button(search.panel(), "Replace All"));
  if (!QTest::qWaitFor([&] { return !search.replacing(); }, 600000)) std::_Exit(5);
  QApplication::processEvents();
  report("Replace All", clock, steps, before);
  if (search.numOfReplacedField()->text() != QString::number(lines)) std::_Exit(6);
  laidOutToEnd(memo, clock, steps, before);
  QString replaced = text;
  replaced.replace(QLatin1Char('q'), QLatin1Char('r'));
  memo.view->setFocus();
  // The undo, then the redo: each until it is all in (it may go in turns, the memo's input held).
  const pravella::LongMemoMoves* moves = pravella::LongMemoMoves::of(memo.view);
  for (const bool undo : {true, false}) {
    steps.restart();
    clock.restart();
    QTest::keyClick(memo.view, Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    if (!QTest::qWaitFor([&] { return !moves->walking(); }, 600000)) std::_Exit(5);
    QApplication::processEvents();
    report(undo ? "Ctrl+Z after it" : "Ctrl+Shift+Z after that", clock, steps, before);
    if (memo.view->toPlainText() != (undo ? text : replaced)) std::_Exit(7);
    laidOutToEnd(memo, clock, steps, before);
  }
  std::_Exit(0);
}

void outlineCase(int lines) {
  QString text;
  for (int i = 0; i < lines; ++i) text += QStringLiteral("\u25A0 heading %1\n").arg(i, 6, 10, QLatin1Char('0'));
  Memo memo(text);
  CalIndex::Host host;
  std::vector<std::string> sounds;
  host.playSound = [&sounds](const char* name) { sounds.emplace_back(name); };
  CalIndex index(memo.view, host);
  index.awakeFromNib();
  index.indexCharField()->setText(QStringLiteral("\u25A0"));
  QTableView* table = index.docIndexField();
  QApplication::processEvents();
  const long before = residentMb();
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  // Tools > Outline, as the menu's action posts it.
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("cal_openIndexSheet"));
  if (!QTest::qWaitFor([&] { return table->model()->rowCount() == lines; }, 600000)) std::_Exit(5);
  QApplication::processEvents();
  report("Tools > Outline", clock, steps, before);
  if (!QTest::qWaitForWindowExposed(index.docIndexDrawer())) std::_Exit(4);
  QTest::qWait(500);
  steps.restart();
  clock.restart();
  click(button(index.docIndexDrawer(), "Rebuild"));
  if (!QTest::qWaitFor([&] { return !sounds.empty(); }, 600000)) std::_Exit(5);
  QApplication::processEvents();
  report("its Rebuild clicked", clock, steps, before);
  QTest::qWait(500);
  QTextCursor top(memo.view->document());
  memo.view->setTextCursor(top);
  QTest::sendKeyEvent(QTest::Click, memo.view, Qt::Key_unknown, QStringLiteral("\u25A0 new"), Qt::NoModifier);
  QTest::keyClick(memo.view, Qt::Key_Return);
  QApplication::processEvents();
  steps.restart();
  clock.restart();
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("showIndexAction"));
  if (!QTest::qWaitFor([&] { return table->model()->rowCount() == lines + 1; }, 600000)) std::_Exit(5);
  QApplication::processEvents();
  report("rebuild after typing", clock, steps, before);
  std::_Exit(0);
}

template <typename Case>
void inChild(Case run) {
  char home[] = "/tmp/pravella-memo-tools-XXXXXX";
  if (!::mkdtemp(home)) return;
  const pid_t child = ::fork();
  if (child == 0) {
    startChildApplication(home, "bench_long_memo_tools");
    run();
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "  the case ended with %s %d\n", WIFEXITED(status) ? "status" : "signal",
                 WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  QDir(QString::fromLocal8Bit(home)).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300000;
  std::fprintf(stderr, "a memo of %d lines\n", lines);
  if (only.empty() || only == "highlight") inChild([lines] { highlightCase(lines); });
  if (only.empty() || only == "replace") inChild([lines] { replaceCase(lines); });
  if (only.empty() || only == "outline") inChild([lines] { outlineCase(lines); });
  return 0;
}
