// The end by SIGTERM while a big file goes into the view that shows it, in the whole
// application: a document of 300,000 short lines (2.1 MB, one that fits a memo) and one of a
// million (too tall: the plain text view over the view) in the memo, the memo sheet and the row
// memo view, with a word typed just before into another view; those two documents, a 50 MB
// text and a 15000 x 15000 picture clicked in the finder's list; a 50 MB manual page; a table
// of a million rows opened from the memo; that picture in the picture drawer and in the movie
// drawer. Each case in a process and home of its own: the action, a second of the event loop
// (the longest step of the window's thread meanwhile), then SIGTERM; the first process prints
// the time from the signal to the process's end, its status and its peak memory.
// Aim: the end within 3 s, status 0.
//
// Usage: build/bench/bench_big_ends [ROUNDS [CASE]]   (default 1, every case)
// Without a display, Qt's offscreen platform is used.

#include <signal.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QListView>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "after_end.h"
#include "app/application.h"
#include "app/desk_tools.h"
#include "big_inputs.h"
#include "child_application.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/month_diary_drawer.h"
#include "diary/ui/pravella.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/main_text_view.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/finder/ui/fs_browser.h"

#include "bench_files.h"
#include "forked_cases.h"
#include "step_watch.h"

namespace {

constexpr int kTableRows = 1000000;
const QString kWord = QStringLiteral("zebraword");

const std::vector<std::string> kCases{
    "memo_2mb",   "sheet_2mb",   "row_2mb",     "memo_1m",    "sheet_1m",  "row_1m",  "finder_2mb",
    "finder_1m",  "finder_text", "finder_png",  "manual_50mb", "table_1m", "pict_png", "movie_png"};

// The inputs every case links to, made once.
void makeInputs(const QString& dir) {
  if (!writeFile(dir + "/docs/Big2mb.rtf", shortLinesRtf(300000)) ||
      !writeFile(dir + "/docs/Big1m.rtf", shortLinesRtf(1000000)))
    std::abort();
  QByteArray text;
  text.reserve(50 << 20);
  for (int i = 1; text.size() < (50 << 20); ++i)
    text += "a line of some plain text, number " + QByteArray::number(i) + '\n';
  if (!writeFile(dir + "/docs/text50.txt", text)) std::abort();
  QByteArray page = kRtfHead;
  for (int i = 0; page.size() < (50 << 20); ++i) page += "line " + QByteArray::number(i) + "\\par\n";
  if (!writeFile(dir + "/page50.rtf", page + "}")) std::abort();
  QDir().mkpath(dir + "/pictures");
  writeHugePng(dir + "/pictures/huge.png");
  QFile::link(dir + "/pictures/huge.png", dir + "/docs/huge.png");
  if (!pravella::plist::writeStringArray(dir + "/prices.dat", itemRows(kTableRows)).ok) std::abort();
}

QString today() {
  const QDate day = QDate::currentDate();
  return pravella::paths::dayFolder(day.year(), day.month(), day.day());
}

void click(QTableWidget* table, int row, int column) {
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, column)).center());
}

// The case's process: its inputs linked into its home, the application started, the action,
// a second of the event loop, then SIGTERM.
[[noreturn]] void runCase(const std::string& home, const QString& inputs, const std::string& name) {
  startChildApplication(home, "bench_big_ends");
  const QString day = today();
  const bool table = name == "table_1m";
  const bool document =
      !table && (name.find("_2mb") != std::string::npos || name.find("_1m") != std::string::npos);
  if (table) {
    if (!writeFile(day + "/Prices.rtfd/TXT.rtf", kRtfHead + "see <prices>\\par\n}")) std::_Exit(3);
    QDir().mkpath(day + "/Prices.tbld");
    if (!pravella::plist::writeStringArray(day + "/Prices.tbld/prices.col", {"No.", "item", "price"}).ok ||
        !QFile::link(inputs + "/prices.dat", day + "/Prices.tbld/prices.dat"))
      std::_Exit(3);
  } else {
    if (!writeFile(day + "/Ab.rtfd/TXT.rtf", kRtfHead + "small doc\\par\n}")) std::_Exit(3);
    if (document && name.rfind("finder", 0) != 0) {
      const QString source = inputs + (name.find("_2mb") != std::string::npos ? "/docs/Big2mb.rtf" : "/docs/Big1m.rtf");
      QDir().mkpath(day + "/Big.rtfd");
      if (!QFile::link(source, day + "/Big.rtfd/TXT.rtf")) std::_Exit(3);
    }
  }
  if (name == "manual_50mb") {
    // The first page of the first category, shown as the manual opens.
    const QString pages = pravella::manual::categoryFolder(0);
    QDir().mkpath(pages);
    if (!QFile::link(inputs + "/page50.rtf", pages + "/big.rtf")) std::_Exit(3);
  }
  if (name == "movie_png" && !QFile::link(inputs + "/pictures/huge.png", QDir::homePath() + "/huge.png"))
    std::_Exit(3);

  pravella::Application application(true);
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  Calcndar& calendar = application.calendar();
  mainTextView* memo = application.window().documentView();
  const QString first = table ? QStringLiteral("/Prices.rtfd") : QStringLiteral("/Ab.rtfd");
  if (!QTest::qWaitFor([&] { return calendar.nowDisplayedDocument().endsWith(first) && !memo->isReadOnly(); }, 60000))
    std::_Exit(5);
  // The drawers and tools are made a part a turn after the first frame: all made before the
  // case acts, or its notification finds no finder to open.
  if (!QTest::qWaitFor([&] { return application.madeWhole(); }, 60000)) std::_Exit(5);
  auto& center = pravella::NotificationCenter::defaultCenter();
  QTableWidget* files = application.window().diaryFileField();
  std::function<void()> act;
  if (document && name.rfind("finder", 0) != 0) {
    // A word typed just before: into the memo sheet when the memo reads, else into the memo.
    QTest::keySequence(memo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    QTextEdit* sheet = calendar.memoSheet()->toggleMemoField();
    if (!QTest::qWaitFor([sheet] { return sheet->isVisible(); })) std::_Exit(6);
    QTextEdit* typed = name.rfind("memo", 0) == 0 ? sheet : static_cast<QTextEdit*>(memo);
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(typed, kWord);
    const int row = static_cast<int>(calendar.diaryFiles().indexOf(QStringLiteral("Big.rtfd")));
    if (row < 0) std::_Exit(7);
    if (name.rfind("memo", 0) == 0) {
      act = [files, row] { click(files, row, 1); };
    } else if (name.rfind("sheet", 0) == 0) {
      center.post("cal_clickNumberOnDiaryFileTable", "1");
      act = [files, row] { click(files, row, 0); };
    } else {
      Pravella& list = application.monthList();
      auto* dock = application.window().findChild<QDockWidget*>(QStringLiteral("monthDiaryView"));
      if (!dock) std::_Exit(7);
      dock->show();
      center.post("resultFromTextViewSearch", QString(), QStringList{"x", day + "/Big.rtfd"});
      QTableWidget* rows = list.drawer()->monthDiaryField();
      if (!QTest::qWaitFor([rows] { return rows->rowCount() > 0 && rows->isVisible(); })) std::_Exit(7);
      act = [rows] { click(rows, 0, 1); };
    }
  } else if (name.rfind("finder", 0) == 0) {
    center.post(QStringLiteral("openFinderSheetWithPath"), inputs + "/docs");
    auto* browser = application.window().findChild<FSBrowser*>();
    if (!browser) std::_Exit(6);
    const int column = browser->columnCount() - 1;
    QListView* list = browser->columnView(column);
    const QString file = name == "finder_2mb"    ? "Big2mb.rtf"
                         : name == "finder_1m"   ? "Big1m.rtf"
                         : name == "finder_text" ? "text50.txt"
                                                 : "huge.png";
    const QModelIndex row = list->model()->index(browser->columnModel(column)->rowOf(file), 0);
    if (!row.isValid()) std::_Exit(7);
    list->scrollTo(row);
    act = [list, row] {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    };
  } else if (name == "manual_50mb") {
    act = [&center] { center.post(QStringLiteral("cal_toggleManualSheet")); };
  } else if (table) {
    // Its shortcut with the caret in its name.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i) QTest::keyClick(memo, Qt::Key_Right);
    act = [memo] { QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); };
  } else if (name == "pict_png") {
    act = [&center, inputs] { center.post(QStringLiteral("pictFolderPathFromFinderSheet"), inputs + "/pictures"); };
  } else if (name == "movie_png") {
    // The drawer lists the home, the picture first.
    act = [&center] { center.post(QStringLiteral("cal_openMovieView")); };
  } else {
    std::_Exit(9);
  }
  QApplication::processEvents();
  StepWatch steps;
  act();
  QTest::qWait(1000);
  const qint64 longest = steps.longest();
  std::fprintf(stderr, "  %-12s a second of its read: longest step %4lld ms;", name.c_str(),
               static_cast<long long>(longest));
  if (!leaveNoteForAfterEnd(home, "signal", QString::number(monotonicNs()))) std::_Exit(10);
  ::raise(SIGTERM);
  std::_Exit(application.exec());
}

}  // namespace

int main(int argc, char** argv) {
  return runForkedCases(argc, argv,
                        {"/tmp/pravella-big-ends-XXXXXX", "/tmp/pravella-big-end-XXXXXX", kCases,
                         [](const QString& inputs) {
                           makeInputs(inputs);
                           return true;
                         },
                         [](const std::string& name, const std::string& home, const QString& inputs) {
                           runCase(home, inputs, name);
                         },
                         [](const std::string& name, const CaseEnd& end) {
                           const QString signalled = noteFromBeforeEnd(end.home, "signal");
                           if (signalled.isNull())
                             std::fprintf(stderr, "  %-12s not signalled:", name.c_str());
                           else
                             std::fprintf(stderr, " the end %lld ms after SIGTERM,",
                                          (end.endedNs - signalled.toLongLong()) / 1000000);
                           std::fprintf(stderr, " %s %d, peak %ld MB\n", end.how(), end.code(), end.peakMb);
                         }});
}
