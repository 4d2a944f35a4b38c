// Big files opened where each is shown, against a plain Qt program doing the same in the same
// run: the longest step of the window's thread (a 5 ms timer's longest gap) from the user's
// action until the view shows what it shows, and the process's peak memory. Each case runs in a
// process of its own, so that its peak is its own; the inputs are made once, by the first.
//
//   build/bench/bench_big_files [ROUNDS]      every case, ROUNDS times (3)
//   build/bench/bench_big_files inputs FOLDER  makes the inputs in FOLDER
//   build/bench/bench_big_files CASE FOLDER    one case on the inputs in FOLDER
//
// Aim: the longest step at most about 100 ms in every one of ours.

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "bench_files.h"
#include "big_inputs.h"
#include "case_processes.h"
#include "diary/diary_globals.h"
#include "editors/ui/tall_document_read.h"
#include "editors/unsaved_work.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/dictionaries/ui/cal_manual.h"
#include "tools/finder/preview_head.h"
#include "tools/finder/ui/cal_finder.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"
#include "tools/pictures/ui/cal_pict_view.h"
#include "tools/pictures/ui/pict_image_view.h"
#include "tools/text/ui/cal_sheet_table.h"
#include "tools/ui/media_movie_view.h"

namespace {

constexpr int kTableRows = 1000000;

// ---------------------------------------------------------------- inputs

void writeBytes(const QString& path, const QByteArray& bytes) {
  if (!writeFile(path, bytes)) std::abort();
}

void makeInputs(const QString& dir) {
  QByteArray text;
  text.reserve(50 << 20);
  for (int i = 1; text.size() < (50 << 20); ++i)
    text += "a line of some plain text, number " + QByteArray::number(i) + '\n';
  writeBytes(dir + "/text50.txt", text);
  writeBytes(dir + "/text_whole.txt",
             text.left(text.lastIndexOf('\n', pravella::finder::kWholePreviewBytes - 1) + 1));
  QByteArray rtf = kRtfHead;
  for (int i = 0; i < 1000000; ++i) rtf += "line " + QByteArray::number(i) + "\\par\n";
  writeBytes(dir + "/memo1m.rtf", rtf + "}");
  // 2.1 MB of 300,000 short lines, one that fits a memo.
  writeBytes(dir + "/memo2mb.rtf", shortLinesRtf(300000));
  {
    QByteArray memo = kRtfHead;
    for (int i = 0; i < 100000; ++i) memo += "a memo line of some words " + QByteArray::number(i) + "\\par\n";
    writeBytes(dir + "/memo100k.rtf", memo + "}");
    // The largest the preview still shows whole, read on the window's thread.
    writeBytes(dir + "/memo_whole.rtf", memo.left(int(pravella::finder::kWholePreviewBytes) - 1) + "}");
  }
  QDir().mkpath(dir + "/Manual/vk_function");
  writeBytes(dir + "/Manual/vk_function/page3.rtf", rtf.left(3 << 20) + "}");
  writeBytes(dir + "/Manual/vk_function/page50.rtf", rtf + rtf.left((50 << 20) - rtf.size()) + "}");
  QDir().mkpath(dir + "/Table.tbld");
  pravella::plist::writeStringArray(dir + "/Table.tbld/t.col", {"No.", "item", "price"});
  pravella::plist::writeStringArray(dir + "/Table.tbld/t.dat", itemRows(kTableRows));
  writeBytes(dir + "/Table.rtf", "{\\rtf1 see <t>}");
  writeHugePng(dir + "/huge.png");
  QDir().mkpath(dir + "/Pictures");
  QFile::link(dir + "/huge.png", dir + "/Pictures/huge.png");
  // A big photograph: noise keeps the JPEG about 50 MB.
  QImage photo(8000, 6000, QImage::Format_RGB32);
  quint32 seed = 1;
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) line[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
  }
  if (!photo.save(dir + "/big.jpg", "JPEG", 95)) std::abort();
}

// ---------------------------------------------------------------- one case

// The manual drawer over the bench's pages, its function category chosen.
std::unique_ptr<CalManual> openManual(const QString& dir) {
  qputenv("HOME", dir.toUtf8());
  QDir().mkpath(dir + "/Documents/diary");
  QFile::link(dir + "/Manual", dir + "/Documents/diary/Manual");
  CalManual::Host host;
  host.closeAllToggleView = [] {};
  auto manual = std::make_unique<CalManual>(host);
  manual->awakeFromNib();
  manual->manualDrawer()->resize(500, 700);
  manual->manualDrawer()->show();
  manual->selectCategory(pravella::manual::kFunctionCategory);
  manual->selectCategoryAction();
  return manual;
}

int runCase(const QString& name, const QString& dir) {
  pravella::DeskToolHost host;
  host.closeAllToggleView = [] {};
  host.setToggleStatus = [](int) { return 0; };
  host.toggleStatus = [] { return 0; };
  QTextEdit memo;
  host.documentView = &memo;
  if (name.startsWith(QLatin1String("finder"))) {
    CalFinder finder(host);
    finder.awakeFromNib();
    finder.finderDrawer()->resize(700, 600);
    finder.finderDrawer()->show();
    // Its first paint is not the preview's: done before the click.
    (void)QTest::qWaitForWindowExposed(finder.finderDrawer());
    QCoreApplication::processEvents();
    const QString file = dir + (name == QLatin1String("finder_text")         ? "/text50.txt"
                                : name == QLatin1String("finder_text_whole") ? "/text_whole.txt"
                                : name == QLatin1String("finder_memo")       ? "/memo1m.rtf"
                                : name == QLatin1String("finder_whole")      ? "/memo_whole.rtf"
                                : name == QLatin1String("finder_2mb")        ? "/memo2mb.rtf"
                                : name == QLatin1String("finder_png")        ? "/huge.png"
                                                                             : "/memo100k.rtf");
    finder.fsBrowser()->setPath(file);
    measure(
        qPrintable(name), [&] { finder.browserSingleClick(); },
        [&] {
          // A document shown whole is in once it takes typing; a first part is shown read only;
          // a text shown whole is in once its last step is.
          if (name == QLatin1String("finder_whole")) return !finder.finderTextView()->isReadOnly();
          // A picture is in once decoded, or once the preview says why it is not.
          if (name == QLatin1String("finder_png"))
            return !finder.pictView()->pixmap().isNull() ||
                   !finder.pictView()->text().startsWith(QLatin1String("Reading"));
          return pravella::asideFillsGoing() == 0 &&
                 !finder.finderTextView()->toPlainText().startsWith(QLatin1String("Reading"));
        });
  } else if (name == QLatin1String("plain_text")) {
    QPlainTextEdit view;
    view.resize(700, 600);
    view.show();
    measure(
        "plain_text",
        [&] {
          QFile file(dir + "/text50.txt");
          file.open(QIODevice::ReadOnly);
          view.setPlainText(QString::fromUtf8(file.readAll()));
        },
        [] { return true; });
  } else if (name == QLatin1String("manual_filter")) {
    const std::unique_ptr<CalManual> shown = openManual(dir);
    CalManual& manual = *shown;
    (void)QTest::qWaitFor([&] { return !manual.reading(); }, 600000);
    QLineEdit* filter = manual.findStringField();
    QTest::keyClicks(filter, QStringLiteral("line 99999"));
    measure(
        "manual_filter", [&] { QTest::keyClick(filter, Qt::Key_Return); }, [&] { return !manual.reading(); });
  } else if (name.startsWith(QLatin1String("manual"))) {
    const std::unique_ptr<CalManual> shown = openManual(dir);
    CalManual& manual = *shown;
    const int row =
        manual.manualList().indexOf(name == QLatin1String("manual_3mb") ? "page3.rtf" : "page50.rtf");
    measure(
        qPrintable(name),
        [&] {
          manual.manualFileListField()->setCurrentCell(row, 0);
          manual.selectManualAction();
        },
        [&] { return !manual.reading(); });
  } else if (name.startsWith(QLatin1String("table_"))) {
    // Its copies go into the inputs' folder, never the user's.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      qputenv(variable, (dir + "/home").toUtf8());
    QDir(dir + "/home").removeRecursively();
    QDir().mkpath(dir + "/home");
    CalSheetTable::Host th;
    th.closeAllToggleView = [] {};
    th.nowDisplayedDocument = [dir] { return dir + "/Table.rtf"; };
    CalSheetTable table(th);
    table.awakeFromNib();
    table.sheetTableDrawer()->show();
    QTableView* view = table.sheetTableView();
    const auto loaded = [view] { return view->isEnabled() && view->model()->rowCount() == kTableRows; };
    if (name == QLatin1String("table_1m")) {
      measure(
          "table_1m", [&] { table.sheetOpenAction(QStringLiteral("t")); }, loaded);
    } else {
      table.sheetOpenAction(QStringLiteral("t"));
      (void)QTest::qWaitFor(loaded, 600000);
      (void)QTest::qWaitFor([] { return pravella::asideWorkGoing() == 0; }, 600000);
      // A value the cell does not hold yet: the inputs are shared by the rounds and the save
      // cases write into them, and an unchanged cell would time a save with nothing to write.
      const QModelIndex cell = view->model()->index(kTableRows - 1, 1);
      view->model()->setData(cell, QStringLiteral("edited %1").arg(QDateTime::currentMSecsSinceEpoch()));
      if (name == QLatin1String("table_save")) {
        // Shown: written, its worker done.
        measure(
            "table_save", [&] { table.saveAction(); }, [] { return pravella::asideWorkGoing() == 0; });
      } else if (name == QLatin1String("table_close")) {
        // The drawer's Close: written as it closes.
        measure(
            "table_close", [&] { table.sheetCloseAction(); }, [] { return pravella::asideWorkGoing() == 0; });
      } else if (name == QLatin1String("table_copy")) {
        // The copy against a kill, about two seconds after the edit.
        measure(
            "table_copy", [] {},
            [] {
              // A running instance's copies are not offered: the folder itself is looked at.
              return pravella::asideWorkGoing() == 0 &&
                     !QDir(pravella::paths::recovered())
                          .entryList({QStringLiteral("*.tbld")}, QDir::Dirs)
                          .isEmpty();
            });
      } else {
        // What a signal's end does with the table: it is put aside, then saved.
        measure(
            "table_end",
            [] {
              pravella::UnsavedWork::putAllAside();
              pravella::UnsavedWork::saveAll(pravella::SaveMoment::End);
            },
            [] { return true; });
      }
    }
  } else if (name == QLatin1String("movie_png")) {
    pravella::tools::MediaMovieView view;
    view.resize(640, 480);
    view.show();
    measure(
        "movie_png", [&] { view.setFile(dir + "/huge.png"); }, [&] { return view.isLoaded(); });
  } else if (name == QLatin1String("movie_jpeg")) {
    pravella::tools::MediaMovieView view;
    view.resize(640, 480);
    view.show();
    measure(
        "movie_jpeg", [&] { view.setFile(dir + "/big.jpg"); }, [&] { return view.isLoaded(); });
  } else if (name == QLatin1String("pict_png")) {
    CalPictView pictures(host);
    pictures.awakeFromNib();
    pictures.pictDrawer()->resize(640, 480);
    pictures.pictDrawer()->show();
    // Its first paint is not the picture's: done before the folder is opened.
    (void)QTest::qWaitForWindowExposed(pictures.pictDrawer());
    QCoreApplication::processEvents();
    measure(
        "pict_png", [&] { pictures.openPictImageFolder(dir + "/Pictures"); },
        [&] { return !pictures.pictView()->image().isNull(); });
  } else if (name == QLatin1String("plain_png")) {
    QImageReader::setAllocationLimit(0);
    QLabel label;
    label.resize(640, 480);
    label.show();
    measure(
        "plain_png",
        [&] {
          label.setPixmap(
              QPixmap::fromImage(QImage(dir + "/huge.png").scaled(640, 480, Qt::KeepAspectRatio)));
        },
        [] { return true; });
  } else {
    std::fprintf(stderr, "no case %s\n", qPrintable(name));
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runCasesInProcesses(
      argc, argv, 3, makeInputs, [] { SheetCanOpen = 1; }, runCase,
      {"finder_text",   "finder_text_whole", "plain_text", "finder_memo", "finder_memo100k",
       "finder_whole",  "finder_2mb",        "finder_png", "manual_3mb",  "manual_50mb",
       "manual_filter", "table_1m",          "table_save", "table_close", "table_copy",
       "table_end",     "movie_png",         "movie_jpeg", "pict_png",    "plain_png"});
}
