#include "platform/desktop_open.h"

#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include "platform/child_processes.h"

namespace pravella {

QString desktopOpenerArgument(const QString& target) {
  if (target.startsWith(u'/')) return target;
  // A file of the current folder, even one named like an address ("notes:1"), is a file.
  const QFileInfo file(target);
  if (file.exists() || file.isSymLink() || target.startsWith(u'-')) return file.absoluteFilePath();
  // An address ("https://…", "mailto:…") or a text the opener reads as one.
  return target;
}

bool openWithDesktop(const QString& path) {
  // The file goes to the user's own program, which is meant to outlive this application.
  // Outside a desktop environment xdg-open runs that program itself and returns only when it
  // ends: the window does not wait for that, and it is left running.
  return handOver(QStringLiteral("xdg-open"), {desktopOpenerArgument(path)}, {}, 2000);
}

bool openTerminalAt(const QString& folder, QString* why) {
  const QString terminal = QStringLiteral("x-terminal-emulator");
  // The user's terminal, meant to outlive this application.
  if (handOver(terminal, {}, folder)) return true;
  if (why) {
    if (QStandardPaths::findExecutable(terminal).isEmpty())
      *why = QObject::tr("No terminal to open: %1 is not installed (no program of that name on the PATH).")
                 .arg(terminal);
    else if (!QFileInfo(folder).isDir())
      *why = QObject::tr("No terminal could be started: the folder %1 does not exist.").arg(folder);
    else
      *why = QObject::tr("No terminal could be started in %1 (%2).").arg(folder, terminal);
  }
  return false;
}

}  // namespace pravella
