#include "tools/system/diary_backup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "platform/entry_move.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/settings_files.h"

namespace pravella::backup {

namespace {

QString dateText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }

// Every file and link of `from` has its twin in `to` of the same size.
bool sameTree(const QString& from, const QString& to) {
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo source(it.next());
    const QFileInfo copy(to + u'/' + QDir(from).relativeFilePath(source.filePath()));
    if (!copy.exists() && !copy.isSymLink()) return false;
    if (source.isFile() && !source.isSymLink() && source.size() != copy.size()) return false;
  }
  return true;
}

// What a rotation or a restore left of its own folders; anything else under that name is not
// its to remove.
void removeFolder(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir() && !info.isSymLink()) removeEntry(path);
}

bool within(const QString& inner, const QString& outer) {
  return inner == outer || inner.startsWith(outer + u'/');
}

}  // namespace

QString backupFolderFile() { return paths::preferences() + QStringLiteral("/backupFolderPath.string"); }
QString rotationFolder() { return paths::diary() + QStringLiteral("/PrefBackup"); }
QString prefCheckFile() { return paths::diary() + QStringLiteral("/prefCheck.dat"); }
QString generation(int n) { return rotationFolder() + QStringLiteral("/Preferences.%1").arg(n, 3, 10, QChar(u'0')); }

QStringList rsyncArguments(const QString& from, const QString& to, int manualBackupStatus) {
  QStringList args{QStringLiteral("-rlptuz"), QStringLiteral("--exclude=PrefBackup"), QStringLiteral("--exclude=vkData")};
  if (manualBackupStatus == 0) args << QStringLiteral("--exclude=Manual");
  // Absolute, so that a folder named "-e…" is never read as an option; a trailing "/" is kept
  // (it tells rsync to copy what the folder holds).
  const auto absolute = [](const QString& path) {
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
  };
  args << absolute(from) << absolute(to);
  return args;
}

QString refusalFor(const QString& diary, const QString& backup) {
  if (backup.trimmed().isEmpty()) return QStringLiteral("No backup folder is set.");
  if (!QFileInfo(backup).isDir()) return QStringLiteral("The backup folder %1 is not there.").arg(backup);
  const QString a = QFileInfo(diary).canonicalFilePath(), b = QFileInfo(backup).canonicalFilePath();
  if (!a.isEmpty() && (within(b, a) || within(a, b)))
    return QStringLiteral("The backup folder %1 and the diary lie one inside the other.").arg(backup);
  return {};
}

QString endingLine(bool stopped, int failedStatus) {
  if (stopped) return QStringLiteral("--------< Terminate backup >--------\n");
  if (failedStatus != 0) return QStringLiteral("--------< rsync failed (status %1) >--------\n").arg(failedStatus);
  return QStringLiteral("--------< Finished >--------\n");
}

bool checkPrefBackupDate(const QDate& today) {
  // A date of a few bytes: anything else is no note of a backup, and goes aside before
  // today's is written in its place.
  const std::optional<QByteArray> stored = settings_files::readBytes(prefCheckFile(), 4096);
  if (!stored) return false;
  const QStringList parts = QString::fromUtf8(*stored).trimmed().split(u'/');
  int day[3] = {0, 0, 0};
  bool ok = parts.size() == 3;
  for (int i = 0; ok && i < 3; ++i) day[i] = parts.at(i).toInt(&ok);
  if (!ok) {
    settings_files::setAside(prefCheckFile(), QStringLiteral("it holds no date"));
    return false;
  }
  return day[0] == today.year() && day[1] == today.month() && day[2] == today.day();
}

Rotation backupPreferencesToPrefBackup(const QDate& today) {
  if (QFileInfo(rotationFolder()).isSymLink()) return Rotation::Linked;
  if (!QDir().mkpath(rotationFolder())) return Rotation::NoFolder;
  const QString fresh = generation(0);
  removeFolder(fresh);  // a leftover of an interrupted rotation
  if (!copyRecursively(paths::preferences(), fresh) || !sameTree(paths::preferences(), fresh)) {
    removeFolder(fresh);
    return Rotation::CopyFailed;
  }
  // The date is noted before any generation moves: where it cannot be, every start would make
  // a new generation and push the older ones out, a week of them in a week of starts.
  if (!writeFileAtomically(prefCheckFile(), dateText(today).toUtf8())) {
    removeFolder(fresh);
    return Rotation::DateNotWritten;
  }
  // A link standing there goes as a link: the oldest copy's place is this rotation's own.
  removeEntry(generation(7));
  for (int i = 6; i >= 0; --i)
    if (QFileInfo::exists(generation(i))) moveEntry(generation(i), generation(i + 1));
  return Rotation::Done;
}

bool restorePreferences(const QString& chosen, QString* why) {
  const QFileInfo info(chosen);
  if (info.completeBaseName() != QLatin1String("Preferences") || !info.isDir()) {
    if (why) *why = QStringLiteral("%1 is no copy of the preferences.").arg(chosen);
    return false;
  }
  const QString target = paths::preferences();
  if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return true;
  const QString incoming = target + QStringLiteral(".restoring");
  const QString outgoing = target + QStringLiteral(".replaced");
  removeFolder(incoming);
  if (!copyRecursively(chosen, incoming) || !sameTree(chosen, incoming)) {
    removeFolder(incoming);
    if (why) *why = QStringLiteral("%1 could not be copied.").arg(chosen);
    return false;
  }
  removeFolder(outgoing);
  if (QFileInfo::exists(target) && !moveEntry(target, outgoing).ok) {
    removeFolder(incoming);
    if (why) *why = QStringLiteral("The preferences folder could not be replaced.");
    return false;
  }
  if (!moveEntry(incoming, target).ok) {
    moveEntry(outgoing, target);
    if (why) *why = QStringLiteral("The preferences folder could not be replaced.");
    return false;
  }
  removeFolder(outgoing);
  return true;
}

QString removableMediaFolder() {
  const QString media = QStringLiteral("/media/") + qEnvironmentVariable("USER");
  return QFileInfo(media).isDir() ? media : QStringLiteral("/");
}

}  // namespace pravella::backup
