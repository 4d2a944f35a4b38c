// The table drawer on a table of a million rows and the picture form on a page of many
// pictures, in the whole application, each case a process and home of its own, through the
// real controls: the longest step of the window's thread (a 5 ms timer's longest gap) from the
// action until its work is over, and for the end during the placing of the pictures, the time
// from SIGTERM to the process's end and its status.
//
//   table_edit      a cell typed into (F2, keys, Return), then 4 s: the edit and its copy
//                   against a kill, made about 2 s after it
//   table_save      the drawer's Save after such an edit, until the files are replaced
//   table_close     its Close after such an edit, until the files are replaced
//   pictures_place  the picture form's Get Pictures on a page of 1,406 pictures from a loopback
//                   server, until all are placed
//   pictures_end    the same, SIGTERM once the first picture is in its folder
//
// Usage: build/bench/bench_tables_and_pictures [ROUNDS [CASE]]   (default 1, every case)
// Aim: the longest step at most about 100 ms; the end within 3 s, status 0.

#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "after_end.h"
#include "app/application.h"
#include "app/desk_tools.h"
#include "child_application.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "net/web/ui/cal_network.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"

#include "bench_files.h"
#include "forked_cases.h"
#include "step_watch.h"

namespace {

constexpr int kTableRows = 1000000;
constexpr int kPictures = 1406;
constexpr int kWaitMs = 600000;

const std::vector<std::string> kCases{"table_edit", "table_save", "table_close", "pictures_place", "pictures_end"};

// The table's cells and the page of pictures (about 40 KB each, as photographs of a page are
// smaller than their full size), made once.
void makeInputs(const QString& dir) {
  if (!pravella::plist::writeStringArray(dir + "/prices.dat", itemRows(kTableRows)).ok) std::abort();
  QByteArray index = "<html><body>";
  for (int n = 1; n <= kPictures; ++n) {
    QByteArray bytes = "picture " + QByteArray::number(n);
    bytes += QByteArray(40000, char('a' + n % 26));
    if (!writeFile(dir + QStringLiteral("/served/p%1.jpg").arg(n), bytes)) std::abort();
    index += "<img src=\"p" + QByteArray::number(n) + ".jpg\">\n";
  }
  if (!writeFile(dir + "/served/index.html", index + "</body></html>")) std::abort();
}

QString today() {
  const QDate day = QDate::currentDate();
  return pravella::paths::dayFolder(day.year(), day.month(), day.day());
}

QPushButton* buttonIn(QWidget* view, const QString& title) {
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == title) return b;
  std::_Exit(8);
}

// The window thread's longest step while `act` runs and until `over`.
long long longestStep(const std::function<void()>& act, const std::function<bool()>& over) {
  QApplication::processEvents();
  StepWatch steps;
  act();
  if (!QTest::qWaitFor(over, kWaitMs)) std::_Exit(11);
  return steps.longest();
}

// The pictures' loopback server over `folder`, for every case; its port, 0 when it never said
// one. It logs nothing: nobody reads its output while a case runs, and a full pipe would hold it.
int servePictures(QProcess& server, const QString& folder) {
  server.setProcessChannelMode(QProcess::MergedChannels);
  server.start(QStringLiteral("/usr/bin/python3"),
               {"-u", "-c",
                "import http.server, sys\n"
                "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                "    def log_message(self, *args): pass\n"
                "served = sys.argv[1]\n"
                "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0),\n"
                "    lambda *a, **k: Quiet(*a, directory=served, **k))\n"
                "print('port', s.server_address[1], flush=True)\n"
                "s.serve_forever()\n",
                folder});
  int port = 0;
  QByteArray said;
  static const QRegularExpression kPort(QStringLiteral("port (\\d+)"));
  while (port == 0 && server.waitForReadyRead(10000)) {
    said += server.readAll();
    if (const auto m = kPort.match(QString::fromUtf8(said)); m.hasMatch()) port = m.captured(1).toInt();
  }
  return port;
}

[[noreturn]] void runCase(const std::string& home, const QString& inputs, const std::string& name, int port) {
  startChildApplication(home, "bench_tables_and_pictures");
  const QString day = today();
  const bool table = name.rfind("table", 0) == 0;
  if (!writeFile(day + "/Prices.rtfd/TXT.rtf", kRtfHead + "see <prices>\\par\n}")) std::_Exit(3);
  if (table) {
    QDir().mkpath(day + "/Prices.tbld");
    if (!pravella::plist::writeStringArray(day + "/Prices.tbld/prices.col", {"No.", "item", "price"}).ok ||
        !QFile::copy(inputs + "/prices.dat", day + "/Prices.tbld/prices.dat"))
      std::_Exit(3);
  }
  pravella::Application application(true);
  application.endOnSignalsAndSessionEnd();
  application.showAndFinishLaunching();
  if (!QTest::qWaitForWindowExposed(&application.window())) std::_Exit(4);
  Calcndar& calendar = application.calendar();
  mainTextView* memo = application.window().documentView();
  if (!QTest::qWaitFor([&] { return calendar.nowDisplayedDocument().endsWith("/Prices.rtfd") && !memo->isReadOnly(); },
                       60000) ||
      !QTest::qWaitFor([&] { return application.madeWhole(); }, 60000)) {
    std::fprintf(stderr, "  %-15s never shown: %s\n", name.c_str(), qPrintable(calendar.nowDisplayedDocument()));
    std::_Exit(5);
  }
  long long longest = 0;
  if (table) {
    // Opened by its shortcut with the caret in its name, read, and a cell typed into.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i) QTest::keyClick(memo, Qt::Key_Right);
    QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    auto* drawer = application.window().findChild<QDockWidget*>("sheetTableDrawer");
    auto* sheet = drawer ? drawer->findChild<QTableView*>("sheetTableView") : nullptr;
    if (!sheet) std::_Exit(6);
    if (!QTest::qWaitFor([sheet] { return sheet->isEnabled() && sheet->model()->rowCount() == kTableRows; }, kWaitMs) ||
        !QTest::qWaitFor([] { return pravella::asideWorkGoing() == 0; }, kWaitMs))
      std::_Exit(7);
    const QModelIndex cell = sheet->model()->index(kTableRows - 1, 1);
    sheet->scrollTo(cell);
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, sheet->visualRect(cell).center());
    QTest::keyClick(sheet, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) std::_Exit(9);
    QTest::keyClicks(editor, "typed");
    if (name == "table_edit") {
      QElapsedTimer clock;
      clock.start();
      longest = longestStep([editor] { QTest::keyClick(editor, Qt::Key_Return); },
                            [&clock] { return clock.elapsed() > 4000; });
    } else {
      QTest::keyClick(editor, Qt::Key_Return);
      // The copy against a kill made first, as after any pause in typing.
      QTest::qWait(3000);
      if (!QTest::qWaitFor([] { return pravella::asideWorkGoing() == 0; }, kWaitMs)) std::_Exit(7);
      const QString cells = day + "/Prices.tbld/prices.dat";
      const QFileInfo before(cells);
      const qint64 inode = before.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
      QPushButton* button = buttonIn(drawer, name == "table_save" ? "Save" : "Close");
      longest = longestStep([button] { QTest::mouseClick(button, Qt::LeftButton); },
                            [&] {
                              return QFileInfo(cells).fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch() !=
                                         inode &&
                                     pravella::asideWorkGoing() == 0;
                            });
    }
    std::fprintf(stderr, "  %-15s longest step %5lld ms\n", name.c_str(), longest);
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // The picture form, from the Tools menu's Internet.
  CalNetwork& sheet = *application.deskTools().internet();
  for (QAction* a : application.window().menuBar()->actions())
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (item->text() == "&Internet") item->trigger();
  QDockWidget* drawer = sheet.urlSheetView();
  if (!QTest::qWaitFor([drawer] { return drawer->isVisible(); }, 60000)) std::_Exit(6);
  const QString page = QStringLiteral("http://127.0.0.1:%1/index.html").arg(port);
  for (const auto& [field, text] : {std::pair{sheet.wgetJPEGURLfield(), page},
                                    std::pair{sheet.wgetJPEGFolderField(), QStringLiteral("many")}}) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  const QString folder = day + "/many.pictd";
  QPushButton* get = buttonIn(drawer, "Get Pictures");
  // The drawer's first layout and paint are not the fetch's.
  QTest::qWait(1000);
  if (name == "pictures_end") {
    // Signalled from a thread of its own as the first picture is placed, whatever the window does.
    std::thread([folder, home] {
      while (QDir(folder).entryList(QDir::Files).isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      leaveNoteForAfterEnd(home, "signal", QString::number(monotonicNs()));
      ::kill(::getpid(), SIGTERM);
    }).detach();
    QTest::mouseClick(get, Qt::LeftButton);
    std::_Exit(application.exec());
  }
  longest = longestStep([get] { QTest::mouseClick(get, Qt::LeftButton); },
                        [&] { return sheet.runningChildren() == 0 && sheet.statusField()->text().contains("new pictures"); });
  std::fprintf(stderr, "  %-15s longest step %5lld ms; %lld pictures placed\n", name.c_str(), longest,
               static_cast<long long>(QDir(folder).entryList(QDir::Files).size()));
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  QProcess server;
  int port = 0;
  const int status = runForkedCases(
      argc, argv,
      {"/tmp/pravella-tables-pictures-XXXXXX", "/tmp/pravella-tables-pictures-home-XXXXXX", kCases,
       [&](const QString& inputs) {
         makeInputs(inputs);
         port = servePictures(server, inputs + "/served");
         return port != 0;
       },
       [&](const std::string& name, const std::string& home, const QString& inputs) {
         runCase(home, inputs, name, port);
       },
       [](const std::string& name, const CaseEnd& end) {
         if (const QString signalled = noteFromBeforeEnd(end.home, "signal"); !signalled.isNull()) {
           int placed = 0;
           QDirIterator pictures(QString::fromStdString(end.home), {QStringLiteral("*.jpg")}, QDir::Files,
                                 QDirIterator::Subdirectories);
           while (pictures.hasNext())
             if (pictures.next().contains(QLatin1String("/many.pictd/p"))) ++placed;
           std::fprintf(stderr, "  %-15s the end %lld ms after SIGTERM, %d of %d pictures placed,", name.c_str(),
                        (end.endedNs - signalled.toLongLong()) / 1000000, placed, kPictures);
         }
         std::fprintf(stderr, "  %s %d, peak %ld MB\n", end.how(), end.code(), end.peakMb);
       }});
  server.kill();
  server.waitForFinished(5000);
  return status;
}
