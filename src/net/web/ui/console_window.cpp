#include "net/web/ui/console_window.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "editors/ui/guarded_text_edit.h"
#include "platform/ui/window_placement.h"

namespace pravella::web {

namespace {
// Long wget runs print a great deal; the oldest lines go first.
constexpr int kMaximumLines = 5000;
// What a long run printed (a picture fetch's wget says some lines for every file, up to the
// 256 KB kept) goes in in pieces of whole lines of about this many characters, one a turn of
// the event loop: the window answers meanwhile.
constexpr qsizetype kPiece = 8 * 1024;

QStringList& waiting() {
  static QStringList pieces;
  return pieces;
}

void appendWaiting() {
  if (waiting().isEmpty()) return;
  QPlainTextEdit* console = consoleWindow();
  console->appendPlainText(waiting().takeFirst());
  if (!waiting().isEmpty()) QTimer::singleShot(0, console, appendWaiting);
}
}  // namespace

QPlainTextEdit* consoleWindow() {
  static QPointer<QPlainTextEdit> window;
  if (!window) {
    window = new pravella::GuardedPlainTextEdit;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setReadOnly(true);
    window->setMaximumBlockCount(kMaximumLines);
    window->setWindowTitle(QObject::tr("Console"));
    window->resize(640, 360);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
  }
  return window;
}

void openConsole(const QWidget* mainWindow) {
  QPlainTextEdit* w = consoleWindow();
  // Where the main window leaves no side free, a smaller console rather than a hidden control.
  if (!w->isVisible()) placeBesideMainWindow(w, mainWindow, BesideSize::MayShrink);
  w->show();
  w->raise();
}

void appendToConsole(const QString& text) {
  if (text.isEmpty()) return;
  QString line = text;
  if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  // Behind what is still waiting, so that the console keeps the order it was printed in.
  const bool idle = waiting().isEmpty();
  for (qsizetype from = 0;;) {
    if (line.size() - from <= kPiece) {
      waiting() << line.mid(from);
      break;
    }
    // The last line end within the piece; a line longer than a piece goes whole.
    qsizetype cut = line.lastIndexOf(QLatin1Char('\n'), from + kPiece);
    if (cut < from) cut = line.indexOf(QLatin1Char('\n'), from + kPiece);
    if (cut < 0) {
      waiting() << line.mid(from);
      break;
    }
    waiting() << line.mid(from, cut - from);
    from = cut + 1;
  }
  if (idle) appendWaiting();
}

}  // namespace pravella::web
