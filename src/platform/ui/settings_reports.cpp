#include "platform/ui/settings_reports.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>

#include <memory>
#include <utility>

#include "platform/settings_files.h"

namespace pravella {

namespace {

// The reports on their way to one status line. Reports come from any thread (a table read
// aside); they are gathered on the GUI thread and said once the turn that brought them is
// over, so that a table's two files, set aside together, are said together.
struct Pending {
  QPointer<QStatusBar> line;
  QStringList reports;
  bool queued = false;
};

}  // namespace

void showSettingsReportsOn(QStatusBar* line) {
  auto pending = std::make_shared<Pending>();
  pending->line = line;
  settings_files::showReportsThrough([pending](const QString& report) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pending, report] {
          pending->reports << report;
          if (std::exchange(pending->queued, true)) return;
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [pending] {
                pending->queued = false;
                const QString said = pending->reports.join(u' ');
                pending->reports.clear();
                if (pending->line) pending->line->showMessage(said);
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  });
  // A window gone leaves the reports to the next one, unless that one took them already.
  static int newest = 0;
  QObject::connect(line, &QObject::destroyed, [mine = ++newest] {
    if (mine == newest) settings_files::showReportsThrough({});
  });
}

}  // namespace pravella
