// A big document opened in each view that shows one: the memo, the memo sheet and the month
// list's row memo view; a document too tall for a memo goes into the plain text view over the
// view. Documents: 300,000 lines of " q" (2.1 MB of RTF, one that fits a memo) and 1,000,000
// (too tall). For each, in a process and home of its own, the longest the GUI thread went
// without serving a 5 ms timer (its longest single step) from the click until the document is
// shown, the time to that, the step that hands the document read in over to Qt's layout, and
// the process's peak memory; then, in the same run, a plain Qt
// program showing the same text in a QPlainTextEdit (setPlainText, one step) for comparison.
// The start ("start") with such a document as the day's only one, shown in the memo at once: the
// time to the window, then to the end of its making (its tools, a part a turn after the first
// frame) and the longest step of that, then the longest step from there until the document is
// shown, keys typed meanwhile (refused while it is read, then taken at its top).
// Then ten keys at the top of the memo once all of it is laid out, against a plain Qt program's
// QTextEdit given the same text. The memo case and the start type ten keys at the memo's top
// while Qt still lays it out and wait for the layout to reach the end, the height shown then
// against the whole memo's; the plain QTextEdit does the same with the text given as a
// document, laid out lazily from the top. Aim: no step above about 100 ms.
// The print case ("print") reads the memo as the memo case does and, as soon as Qt's layout has
// it, types a program that prints 100,000 short lines on a new first line and runs it with
// Escape: the longest step from the Escape until the run has ended (".OK." in the memo), the
// time to that, then the time until Qt's layout reaches the end and the height shown, whether
// the text is right (the lines in order, the memo as read below them) and the peak memory; the
// plain QTextEdit is given the same text as a document and the same lines at its top in 80
// steps. AMD EPYC family 26 model 2, 8 cores, three runs (load average 16 to 19 with builds and
// tests beside, then 7 falling to 0.3): the memo's longest step 82, 54 and 60 ms, the run ended
// after 3.7, 2.6 and 2.7 s, all laid out 4.2, 3.4 and 2.4 s later (longest step 51 to 53 ms),
// the whole 7,600,084 pixels shown, the text right, peak 316 MB; the plain QTextEdit 850, 780
// and 713 ms, its lines in after 19.4, 17.7 and 17.4 s, its layout never reaching the end
// (1,416,066 pixels shown), 231 MB. Before the caret's blink and the output's selection were
// kept from laying the memo out at once: 2.0 to 3.3 s at the run's end, 150 to 430 ms a blink.
// At 30,000 and 50,000 lines (`1 30000 print`, load 3 to 11) the memo's longest step is 50 to
// 95 ms; it was 226 to 454 ms, the copy of the memo for the recovery folder before the run (a
// clone of all its paragraphs on the window's thread). "print-formats" does the same with the
// memo in several formats (the q bold in every third line, in another font and colour in every
// seventh, every tenth paragraph centred): Intel Xeon family 6 model 167, 8 cores, three runs
// each at load 2.9 to 3.5, 30,000 lines 52 to 61 ms (277 to 280 ms while such a text was still
// cloned for its copy), 50,000 lines 61 to 70 ms (487 to 498 ms), the text right in every run.
//
// Layouts ("layouts"): the text in a QTextEdit given the flat layout (flat_text_layout.h), in one
// with Qt's layout and in a QPlainTextEdit, each laid out whole, then ten keys at the top: the
// longest step and the process's memory. 300,000 lines, Intel Xeon family 6 model 167, three
// runs at load 1.9 to 2.4: the flat layout's hand-over (flatness read, heights estimated) 13 to
// 16 ms; ten keys: flat layout 11 ms a step at most, 73 MB (the process with an empty editor 21
// MB, with the text in and nothing laid out 73 MB: paragraphs away from the view are measured
// without QTextLayouts of their own); Qt's layout 230 to 249 ms (287 to 318 ms in three runs at
// load 3.2 to 3.9), 192 MB; QPlainTextEdit 11 ms, 160 MB (11 ms is what ten keys 50 ms apart
// measure at least here). The memo itself, given the flat layout once read (`1 300000 memo` and
// `start`, load 1.8 to 1.9): hand-over step 39 and 50 ms, ten keys at the top while its steps
// go on 30 and 41 ms, laid out whole 0.9 and 1.1 s later in steps of 32 ms at most, the whole
// height shown; ten keys at the top once laid out 11 ms; peak 124 and 125 MB (during the read).
// "layouts-lists", the same lines holding a bulleted list of 20 items at the top and a numbered
// one of 1,000 halfway (Intel Xeon family 6 model 167, three runs at load 5.0 to 5.1): the flat
// layout 11 to 12 ms a step for ten keys, 73 MB; Qt's layout 298 to 320 ms, 192 MB, which is
// what such a memo had before the flat layout drew lists.
//
// Usage: build/bench/bench_big_document_views [rounds [lines [view]]]   (default 1, both, all;
//        views: memo, sheet, row, start, print, print-formats, layouts, layouts-lists; 419000 lines is the
//        longest output a program may print)
// Without a display, Qt's offscreen platform is used.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "child_application.h"
#include "step_watch.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/pravella.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/flat_text_layout.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/tall_document_view.h"
#include "platform/notification_center.h"
#include "platform/paths.h"

#include "bench_files.h"

namespace {

long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// `lines` of " q"; in several formats: the q bold in every third line, in another font and
// colour in every seventh, and every tenth paragraph centred.
QByteArray bigRtf(int lines, bool formats = false) {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;\\f1\\fswiss Helvetica;}"
                   "{\\colortbl;\\red200\\green10\\blue10;}\\f0\\fs24\n";
  rtf.reserve(static_cast<qsizetype>(lines) * (formats ? 16 : 6) + 100);
  for (int i = 0; i < lines; ++i) {
    if (!formats) {
      rtf += " q\\par\n";
      continue;
    }
    if (i % 10 < 2) rtf += i % 10 == 0 ? "\\pard\\qc " : "\\pard ";
    rtf += i % 3 == 0 ? " {\\b q}\\par\n" : i % 7 == 0 ? " {\\f1\\cf1 q}\\par\n" : " q\\par\n";
  }
  return rtf + "}";
}

// `view` shows all `lines`: in itself, editable and laid out, or in the plain text view over it.
bool shownIn(QTextEdit* view, int lines) {
  if (!view->isReadOnly() && view->document()->blockCount() >= lines && !pravella::layoutParked(*view->document()))
    return true;
  // The plain text view has no meta-object of its own: looked for by its C++ type.
  pravella::TallDocumentView* tall = nullptr;
  for (QWidget* child : view->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<pravella::TallDocumentView*>(child)) tall = found;
  return tall && tall->isVisible() && !tall->filling() && tall->textView()->blockCount() >= lines;
}

long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The longest step while ten keys are typed at the top of `view`, 50 ms apart.
qint64 tenKeysAtTheTop(QWidget* view, StepWatch& steps) {
  QApplication::processEvents();
  steps.restart();
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(view, Qt::Key_A);
    QTest::qWait(50);
  }
  return steps.longest();
}

// Ten keys at the top of `view` while Qt still lays it out lazily (its longest step), then the
// layout down to the end: the time until the last line is laid out (-1: not in a minute) and the
// height the view then shows, against the memo's whole height.
struct KeysWhileLazy {
  qint64 keysStep = -1;
  qint64 wholeAfter = -1;
  qint64 wholeStep = -1;
  int shownHeight = 0;
  int wholeHeight = 0;
};

// Laid out to its end: the last line laid out by Qt's layout, every height measured by the flat
// layout (which gives far paragraphs no lines of their own).
bool lastLineLaidOut(QTextEdit* view) {
  if (auto* flat = dynamic_cast<pravella::FlatTextLayout*>(view->document()->documentLayout()))
    return flat->laidOutWhole();
  const QTextLayout* layout = view->document()->lastBlock().layout();
  return layout && layout->lineCount() > 0;
}

// The layout of `view` finished at once.
void finishLayout(QTextEdit* view) {
  if (auto* flat = dynamic_cast<pravella::FlatTextLayout*>(view->document()->documentLayout()))
    flat->layoutWhole();
  else
    view->document()->documentLayout()->documentSize();
}

// Qt's layout of `view` down to its last line (-1: not within `limitMs`), the height shown then
// against `wholeHeight`: the height of the same text laid out whole, when known; otherwise Qt's
// layout's own once it has laid out the last line.
KeysWhileLazy laidOutAfter(QTextEdit* view, StepWatch& steps, int wholeHeight = -1, int limitMs = 120000) {
  KeysWhileLazy result;
  QElapsedTimer clock;
  clock.start();
  steps.restart();
  if (QTest::qWaitFor([view] { return lastLineLaidOut(view); }, limitMs)) result.wholeAfter = clock.elapsed();
  result.wholeStep = steps.longest();
  QApplication::processEvents();
  result.shownHeight = view->verticalScrollBar()->maximum() + view->viewport()->height();
  result.wholeHeight = wholeHeight;
  if (result.wholeHeight < 0 && result.wholeAfter >= 0)
    result.wholeHeight = static_cast<int>(view->document()->documentLayout()->documentSize().height());
  return result;
}

KeysWhileLazy keysWhileLazy(QTextEdit* view, StepWatch& steps, int wholeHeight = -1) {
  if (lastLineLaidOut(view)) return {};
  const qint64 keysStep = tenKeysAtTheTop(view, steps);
  KeysWhileLazy result = laidOutAfter(view, steps, wholeHeight, 60000);
  result.keysStep = keysStep;
  return result;
}

void printKeysWhileLazy(const char* who, const KeysWhileLazy& keys) {
  std::fprintf(stderr,
               "    %s: ten keys at the top while Qt lays it out: longest step %4lld ms; all laid out after %6lld ms "
               "(longest step %4lld ms), height shown %8d px of %8d\n",
               who, static_cast<long long>(keys.keysStep), static_cast<long long>(keys.wholeAfter),
               static_cast<long long>(keys.wholeStep), keys.shownHeight, keys.wholeHeight);
}

// A program typed into a new first line of the memo just read in, while Qt still lays it out,
// and run with Escape: `kPrinted` short lines go in behind it in the memo's steps. The longest
// step from the Escape until the run has ended, the time to that, then Qt's layout down to
// the end, and the text checked: the program, the lines printed, ".OK.", the memo as read.
constexpr int kPrinted = 100000;
const QString kPrintingProgram = QStringLiteral("for (i = 1; i <= %1; i++) { \" q\"; }").arg(kPrinted);

struct PrintWhileLazy {
  qint64 runStep = -1;
  qint64 runEnded = -1;
  KeysWhileLazy whole;
};

void printPrintWhileLazy(const char* who, const PrintWhileLazy& print, const char* text) {
  std::fprintf(stderr,
               "    %s: %d lines printed at the top while Qt lays it out: longest step %4lld ms, ended after %6lld ms; "
               "all laid out %6lld ms later (longest step %4lld ms), height shown %8d px of %8d; text %s; peak %ld MB\n",
               who, kPrinted, static_cast<long long>(print.runStep), static_cast<long long>(print.runEnded),
               static_cast<long long>(print.whole.wholeAfter), static_cast<long long>(print.whole.wholeStep),
               print.whole.shownHeight, print.whole.wholeHeight, text, peakKb() / 1024);
}


// Whether `text` is `first` on a line of its own, the lines printed, `end`, an empty line (the
// result's own line break before the line's), then `rest`.
bool printedInOrder(const QString& text, const QString& first, const QString& end, const QString& rest) {
  const QString expected = first + QLatin1Char('\n') + QStringLiteral(" q\n").repeated(kPrinted) +
                           end + QStringLiteral("\n\n") + rest;
  if (text == expected) return true;
  qsizetype at = 0;
  while (at < std::min(text.size(), expected.size()) && text[at] == expected[at]) ++at;
  std::fprintf(stderr, "    the text differs at character %lld of %lld (expected %lld): \"%s\" against \"%s\"\n",
               static_cast<long long>(at), static_cast<long long>(text.size()),
               static_cast<long long>(expected.size()), qPrintable(text.mid(std::max<qsizetype>(0, at - 20), 40)),
               qPrintable(expected.mid(std::max<qsizetype>(0, at - 20), 40)));
  return false;
}

[[noreturn]] void printIntoLazyMemo(mainTextView* memo, StepWatch& steps) {
  QTextDocument* doc = memo->document();
  const QString read = doc->toPlainText();
  if (lastLineLaidOut(memo)) std::fprintf(stderr, "    print: Qt had laid the memo out already\n");
  memo->setFocus();
  memo->moveCursor(QTextCursor::Start);
  // The program on a new first line, the caret on it.
  QTest::keyClicks(memo, kPrintingProgram);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Up);
  const bool stillLazy = !lastLineLaidOut(memo);
  PrintWhileLazy print;
  QElapsedTimer clock;
  clock.start();
  steps.restart();
  QTest::keyClick(memo, Qt::Key_Escape);
  // The run's end: ".OK." or ".NO." behind the lines printed (asked of its block, not the text).
  const auto ended = [memo, doc] {
    const QString end = doc->findBlockByNumber(1 + kPrinted).text();
    return !memo->isRunning() && (end == QLatin1String(".OK.") || end == QLatin1String(".NO.") ||
                                  doc->findBlockByNumber(1).text().startsWith(QLatin1String(".NO.")));
  };
  if (QTest::qWaitFor(ended, 600000)) print.runEnded = clock.elapsed();
  print.runStep = steps.longest();
  print.whole = laidOutAfter(memo, steps);
  const bool right = printedInOrder(doc->toPlainText(), kPrintingProgram, QStringLiteral(".OK."), read);
  printPrintWhileLazy(stillLazy ? "memo" : "memo (laid out before the Escape)", print, right ? "right" : "WRONG");
  std::_Exit(0);
}

void click(QTableWidget* table, int row, int column) {
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, column)).center());
}

[[noreturn]] void applicationCase(const std::string& home, int lines, const std::string& view) {
  startChildApplication(home, "bench_big_document_views");
  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  if (!writeFile(day + "/Ab.rtfd/TXT.rtf", "{\\rtf1\\ansi small doc\\par\n}") ||
      !writeFile(day + "/Big.rtfd/TXT.rtf", bigRtf(lines, view == "print-formats")))
    std::_Exit(3);
  pravella::Application application;
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  Calcndar& calendar = application.calendar();
  mainTextView* memo = application.window().documentView();
  if (!QTest::qWaitFor([&] { return calendar.nowDisplayedDocument().endsWith("/Ab.rtfd") && !memo->isReadOnly(); },
                       60000))
    std::_Exit(5);
  QTableWidget* table = application.window().diaryFileField();
  const int row = static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Big.rtfd")));
  if (row < 0) std::_Exit(6);
  QTextEdit* shownView = memo;
  std::function<void()> open;
  if (view == "memo" || view == "print" || view == "print-formats") {
    open = [&] { click(table, row, 1); };
  } else if (view == "sheet") {
    QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    shownView = calendar.memoSheet()->toggleMemoField();
    if (!QTest::qWaitFor([shownView] { return shownView->isVisible(); })) std::_Exit(7);
    // A click on its number shows it on the memo sheet, as a program may ask.
    pravella::NotificationCenter::defaultCenter().post("cal_clickNumberOnDiaryFileTable", "1");
    open = [&] { click(table, row, 0); };
  } else {
    Pravella& list = application.monthList();
    auto* dock = application.window().findChild<QDockWidget*>(QStringLiteral("monthDiaryView"));
    if (!dock) std::_Exit(7);
    dock->show();
    pravella::NotificationCenter::defaultCenter().post("resultFromTextViewSearch", QString(),
                                                       QStringList{"x", day + "/Big.rtfd"});
    QTableWidget* rows = list.drawer()->monthDiaryField();
    if (!QTest::qWaitFor([rows] { return rows->rowCount() > 0 && rows->isVisible(); })) std::_Exit(7);
    shownView = list.drawer()->subTextView();
    open = [rows] { click(rows, 0, 1); };
  }
  QTest::qWait(300);
  StepWatch steps;
  HandOverWatch handOver(shownView->document(), [shownView] { return !pravella::layoutParked(*shownView->document()); });
  QElapsedTimer clock;
  clock.start();
  open();
  if (!QTest::qWaitFor([&] { return shownIn(shownView, lines); }, 600000)) {
    std::fprintf(stderr, "  %s: not shown: %d blocks, %s, %s\n", view.c_str(), shownView->document()->blockCount(),
                 shownView->isReadOnly() ? "read-only" : "editable",
                 pravella::layoutParked(*shownView->document()) ? "parked" : "laid out");
    std::_Exit(8);
  }
  const bool tall = shownView->isReadOnly();
  std::fprintf(stderr, "  %-6s %s: shown after %5lld ms, longest step %4lld ms, hand-over step %4lld ms, peak %ld MB\n",
               view.c_str(), tall ? "(plain text view)" : "(itself)         ", static_cast<long long>(clock.elapsed()),
               static_cast<long long>(steps.longest()), static_cast<long long>(handOver.longest()), peakKb() / 1024);
  if ((view == "print" || view == "print-formats") && !tall) printIntoLazyMemo(memo, steps);
  if (view == "memo" && !tall) {
    memo->setFocus();
    printKeysWhileLazy("memo", keysWhileLazy(memo, steps));
  }
  std::_Exit(0);
}

// The start with the big document as the day's only one: the memo shows it at once. The start
// itself (until the window is shown) is one step of the window's thread; from then on, until
// the document is shown, a key is typed into the memo every 50 ms and each must be answered
// (the status line says the memo takes typing once it is read, or the key goes in).
[[noreturn]] void startCase(const std::string& home, int lines) {
  startChildApplication(home, "bench_big_document_views");
  const QDate today = QDate::currentDate();
  const QString day = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  if (!writeFile(day + "/Big.rtfd/TXT.rtf", bigRtf(lines))) std::_Exit(3);
  QElapsedTimer clock;
  clock.start();
  pravella::Application application;
  application.showAndFinishLaunching();
  StepWatch steps;
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  const qint64 exposed = clock.elapsed();
  // The making of the window (its tools are built after its first frame, a part a turn) apart
  // from the read.
  if (!QTest::qWaitFor([&] { return application.madeWhole(); }, 600000)) std::_Exit(4);
  const qint64 made = clock.elapsed();
  const qint64 making = steps.longest();
  steps.restart();
  mainTextView* memo = application.window().documentView();
  HandOverWatch handOver(memo->document(), [memo] { return !pravella::layoutParked(*memo->document()); });
  int keys = 0;
  QTimer typing;
  QObject::connect(&typing, &QTimer::timeout, memo, [memo, &keys] {
    QTest::keyClick(memo, Qt::Key_Space);
    ++keys;
  });
  typing.start(50);
  if (!QTest::qWaitFor([&] { return shownIn(memo, lines); }, 600000)) {
    std::fprintf(stderr, "  start: not shown: %d blocks, %s\n", memo->document()->blockCount(),
                 memo->isReadOnly() ? "read-only" : "editable");
    std::_Exit(8);
  }
  const qint64 shown = clock.elapsed();
  const qint64 longest = steps.longest();
  // Then keys into what shows it, at its start where Qt's layout is still going on.
  typing.stop();
  const bool tall = memo->isReadOnly();
  QWidget* into = tall ? static_cast<QWidget*>(application.calendar().tallDocumentView()->textView()) : memo;
  steps.restart();
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(into, tall ? Qt::Key_Down : Qt::Key_Space);
    QTest::qWait(50);
  }
  const qint64 keysWhileLaidOut = steps.longest();
  // Then Qt's layout down to the end, those keys typed into it.
  if (!tall) {
    KeysWhileLazy whole;
    QElapsedTimer clock;
    clock.start();
    steps.restart();
    if (QTest::qWaitFor([memo] { return lastLineLaidOut(memo); }, 60000)) whole.wholeAfter = clock.elapsed();
    whole.wholeStep = steps.longest();
    whole.keysStep = keysWhileLaidOut;
    QApplication::processEvents();
    whole.shownHeight = memo->verticalScrollBar()->maximum() + memo->viewport()->height();
    if (whole.wholeAfter >= 0)
      whole.wholeHeight = static_cast<int>(memo->document()->documentLayout()->documentSize().height());
    printKeysWhileLazy("start", whole);
  }
  // Then, the layout finished (in one go, not measured), ten keys at the top: Qt places every
  // line below a change again.
  qint64 keysAtTop = -1;
  if (!tall) {
    finishLayout(memo);
    memo->moveCursor(QTextCursor::Start);
    keysAtTop = tenKeysAtTheTop(memo, steps);
  }
  std::fprintf(stderr,
               "  start  %s: window shown after %5lld ms, made after %5lld ms (longest step %4lld ms), document after %5lld ms, "
               "longest step %4lld ms (hand-over step %4lld ms, %d keys typed meanwhile), then ten keys: longest step %4lld ms, ten keys "
               "at the top once all is laid out: longest step %4lld ms; peak %ld MB\n",
               tall ? "(plain text view)" : "(itself)         ", static_cast<long long>(exposed),
               static_cast<long long>(made), static_cast<long long>(making),
               static_cast<long long>(shown), static_cast<long long>(longest),
               static_cast<long long>(handOver.longest()), keys,
               static_cast<long long>(keysWhileLaidOut), static_cast<long long>(keysAtTop), peakKb() / 1024);
  std::_Exit(0);
}

// Shows a plain Qt view at the size every case uses and lets its first paints pass, so that
// they are not timed as the document's.
void showSettled(QWidget& view) {
  view.resize(800, 600);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::_Exit(4);
  QTest::qWait(300);
}

// A plain Qt program's process: a home of its own and one QApplication for the rest of the
// process, which every case leaves with _Exit.
void startPlainApplication(const std::string& home) {
  useChildHome(home);
  static int argc = 1;
  static char program[] = "bench_big_document_views";
  static char* argv[] = {program, nullptr};
  static auto* app = new QApplication(argc, argv);
  (void)app;
}

// A plain Qt program: a QTextEdit given the whole text at once (setPlainText, one step), its
// layout finished, then ten keys at the top.
[[noreturn]] void plainRichCase(const std::string& home, int lines) {
  startPlainApplication(home);
  QTextEdit view;
  showSettled(view);
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  const QString text = QStringLiteral(" q\n").repeated(lines);
  QTimer::singleShot(0, &view, [&view, &text] { view.setPlainText(text); });
  if (!QTest::qWaitFor([&] { return view.document()->blockCount() >= lines; }, 600000)) std::_Exit(8);
  QApplication::processEvents();
  const qint64 shown = clock.elapsed();
  const qint64 longest = steps.longest();
  const int wholeHeight = static_cast<int>(view.document()->documentLayout()->documentSize().height());
  view.moveCursor(QTextCursor::Start);
  const qint64 keysAtTop = tenKeysAtTheTop(&view, steps);
  std::fprintf(stderr,
               "  plain Qt program (QTextEdit):      shown after %5lld ms, longest step %4lld ms, ten keys at the "
               "top once all is laid out: longest step %4lld ms; peak %ld MB\n",
               static_cast<long long>(shown), static_cast<long long>(longest), static_cast<long long>(keysAtTop),
               peakKb() / 1024);
  // The same text given as a document, the caret at its top: Qt lays it out lazily.
  auto* lazy = new QTextDocument(&view);
  lazy->setPlainText(text);
  view.setDocument(lazy);
  QApplication::processEvents();
  printKeysWhileLazy("plain QTextEdit", keysWhileLazy(&view, steps, wholeHeight));
  std::_Exit(0);
}

// The plain QTextEdit given the same text as a document, laid out lazily from the top, and
// the same lines put in at its top in steps of 1,250 (some 80, as many as the memo takes for
// them), a program line above them, ".OK." below.
[[noreturn]] void plainPrintCase(const std::string& home, int lines) {
  startPlainApplication(home);
  QTextEdit view;
  showSettled(view);
  const QString text = QStringLiteral(" q\n").repeated(lines);
  auto* lazy = new QTextDocument(&view);
  lazy->setPlainText(text);
  view.setDocument(lazy);
  QApplication::processEvents();
  const bool stillLazy = !lastLineLaidOut(&view);
  StepWatch steps;
  PrintWhileLazy print;
  QElapsedTimer clock;
  clock.start();
  QTextCursor at(lazy);
  at.insertText(kPrintingProgram + QLatin1Char('\n'));
  at.movePosition(QTextCursor::PreviousCharacter);
  at.insertText(QStringLiteral("\n"));
  int printed = 0;
  QTimer step;
  QObject::connect(&step, &QTimer::timeout, &view, [&] {
    const int now = std::min(1250, kPrinted - printed);
    at.insertText(QStringLiteral(" q\n").repeated(now));
    printed += now;
    if (printed < kPrinted) return;
    at.insertText(QStringLiteral(".OK.\n"));
    step.stop();
  });
  step.start(0);
  if (QTest::qWaitFor([&] { return !step.isActive(); }, 600000)) print.runEnded = clock.elapsed();
  print.runStep = steps.longest();
  print.whole = laidOutAfter(&view, steps);
  const bool right = printedInOrder(lazy->toPlainText(), kPrintingProgram, QStringLiteral(".OK."), text);
  printPrintWhileLazy(stillLazy ? "plain QTextEdit" : "plain QTextEdit (laid out before)", print,
                      right ? "right" : "WRONG");
  std::_Exit(0);
}

[[noreturn]] void plainCase(const std::string& home, int lines) {
  startPlainApplication(home);
  const QString path = QString::fromStdString(home) + QStringLiteral("/Big.txt");
  if (!writeFile(path, QByteArray(" q\n").repeated(lines))) std::_Exit(3);
  QPlainTextEdit view;
  showSettled(view);
  StepWatch steps;
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(0, &view, [&view, path] {
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) view.setPlainText(QString::fromUtf8(in.readAll()));
  });
  if (!QTest::qWaitFor([&] { return view.blockCount() >= lines; }, 600000)) std::_Exit(8);
  QApplication::processEvents();
  std::fprintf(stderr, "  plain Qt program (QPlainTextEdit): shown after %5lld ms, longest step %4lld ms, peak %ld MB\n",
               static_cast<long long>(clock.elapsed()), static_cast<long long>(steps.longest()), peakKb() / 1024);
  std::_Exit(0);
}

// The three layouts side by side ("layouts"): the text in a QTextEdit given the flat layout, in
// one with Qt's layout, and in a QPlainTextEdit, each laid out whole (not measured), then ten keys
// at its top: the longest step, and the process's memory then and at its peak.
void printLayoutCase(const char* who, qint64 wholeMs, qint64 keysStep) {
  std::fprintf(
      stderr,
      "  %-34s laid out whole in %6lld ms, ten keys at the top: longest step %4lld ms; memory %4ld MB "
      "(peak %4ld MB)\n",
      who, static_cast<long long>(wholeMs), static_cast<long long>(keysStep), residentKb() / 1024,
      peakKb() / 1024);
}

// "layouts-lists": the same text holding lists, as a diary memo with lists does: a bulleted list
// of 20 items near the top, in view while the keys are typed, and a numbered one of 1,000 items
// halfway down.
void putLists(QTextDocument* doc) {
  const int lines = doc->blockCount();
  const struct {
    int first, items;
    QTextListFormat::Style style;
  } lists[] = {{10, 20, QTextListFormat::ListDisc}, {lines / 2, 1000, QTextListFormat::ListDecimal}};
  for (const auto& l : lists) {
    QTextList* list = nullptr;
    for (int i = 0; i < l.items; ++i) {
      const QTextBlock block = doc->findBlockByNumber(l.first + i);
      if (list)
        list->add(block);
      else
        list = QTextCursor(block).createList(l.style);
    }
  }
}

[[noreturn]] void flatLayoutCase(const std::string& home, int lines, bool lists) {
  startPlainApplication(home);
  QTextEdit view;
  showSettled(view);
  std::fprintf(stderr, "  a process showing an empty QTextEdit: memory %4ld MB\n", residentKb() / 1024);
  auto* doc = new QTextDocument(&view);
  doc->setDefaultFont(view.font());
  doc->setPageSize(QSizeF(view.viewport()->width(), -1));
  doc->setPlainText(QStringLiteral(" q\n").repeated(lines));
  if (lists) putLists(doc);
  // The hand-over: the flatness read, the layout given the text, its heights estimated.
  QElapsedTimer handOver;
  handOver.start();
  const bool flat = pravella::FlatTextLayout::isFlat(*doc);
  auto* layout = new pravella::FlatTextLayout(doc);
  doc->setDocumentLayout(layout);
  const qint64 handOverMs = handOver.elapsed();
  view.setDocument(doc);
  QApplication::processEvents();
  std::fprintf(stderr, "  the flat layout given the text (flat: %s): %lld ms\n", flat ? "yes" : "NO",
               static_cast<long long>(handOverMs));
  std::fprintf(stderr, "  the text in it, the flat layout's heights estimated: memory %4ld MB\n",
               residentKb() / 1024);
  QElapsedTimer clock;
  clock.start();
  layout->layoutWhole();
  const qint64 whole = clock.elapsed();
  view.moveCursor(QTextCursor::Start);
  StepWatch steps;
  const qint64 keys = tenKeysAtTheTop(&view, steps);
  printLayoutCase("QTextEdit with the flat layout:", whole, keys);
  std::_Exit(0);
}

[[noreturn]] void qtLayoutCase(const std::string& home, int lines, bool lists) {
  startPlainApplication(home);
  QTextEdit view;
  showSettled(view);
  if (lists) {
    // The lists put in before the view has the document: each item added would be laid out anew
    // by the view's layout down to the end.
    auto* doc = new QTextDocument(&view);
    doc->setDefaultFont(view.font());
    doc->setPlainText(QStringLiteral(" q\n").repeated(lines));
    putLists(doc);
    view.setDocument(doc);
  } else {
    view.setPlainText(QStringLiteral(" q\n").repeated(lines));
  }
  QElapsedTimer clock;
  clock.start();
  (void)view.document()->documentLayout()->documentSize();  // Qt's layout finished
  const qint64 whole = clock.elapsed();
  view.moveCursor(QTextCursor::Start);
  StepWatch steps;
  const qint64 keys = tenKeysAtTheTop(&view, steps);
  printLayoutCase("QTextEdit with Qt's layout:", whole, keys);
  std::_Exit(0);
}

[[noreturn]] void plainLayoutCase(const std::string& home, int lines) {
  startPlainApplication(home);
  QPlainTextEdit view;
  showSettled(view);
  view.setPlainText(QStringLiteral(" q\n").repeated(lines));
  QElapsedTimer clock;
  clock.start();
  (void)view.document()->documentLayout()->documentSize();
  const qint64 whole = clock.elapsed();
  view.moveCursor(QTextCursor::Start);
  StepWatch steps;
  const qint64 keys = tenKeysAtTheTop(&view, steps);
  printLayoutCase("QPlainTextEdit:", whole, keys);
  std::_Exit(0);
}

template <typename Case>
void inChild(Case run) {
  char home[] = "/tmp/pravella-big-views-XXXXXX";
  if (!::mkdtemp(home)) return;
  const pid_t child = ::fork();
  if (child == 0) run(std::string(home));
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::fprintf(stderr, "  the case ended with %s %d\n", WIFEXITED(status) ? "status" : "signal",
                 WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  QDir(QString::fromLocal8Bit(home)).removeRecursively();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  for (int round = 1; round <= rounds; ++round) {
    for (const int lines : argc > 2 ? std::vector<int>{std::atoi(argv[2])} : std::vector<int>{300000, 1000000}) {
      std::fprintf(stderr, "round %d: a document of %d short lines\n", round, lines);
      for (const std::string& view :
           argc > 3 ? std::vector<std::string>{argv[3]} : std::vector<std::string>{"memo", "sheet", "row", "start"})
        if (view != "layouts" && view != "layouts-lists")
          inChild([lines, view](const std::string& home) {
            if (view == "start") startCase(home, lines);
            applicationCase(home, lines, view);
          });
      if (argc > 3 && std::string(argv[3]) == "print-formats") continue;
      if (argc > 3 && std::string(argv[3]) == "layouts") {
        inChild([lines](const std::string& home) { flatLayoutCase(home, lines, false); });
        inChild([lines](const std::string& home) { qtLayoutCase(home, lines, false); });
        inChild([lines](const std::string& home) { plainLayoutCase(home, lines); });
        continue;
      }
      // A QPlainTextEdit shows no lists: the two others only.
      if (argc > 3 && std::string(argv[3]) == "layouts-lists") {
        inChild([lines](const std::string& home) { flatLayoutCase(home, lines, true); });
        inChild([lines](const std::string& home) { qtLayoutCase(home, lines, true); });
        continue;
      }
      if (argc > 3 && std::string(argv[3]) == "print") {
        inChild([lines](const std::string& home) { plainPrintCase(home, lines); });
        continue;
      }
      inChild([lines](const std::string& home) { plainCase(home, lines); });
      inChild([lines](const std::string& home) { plainRichCase(home, lines); });
    }
  }
  return 0;
}
