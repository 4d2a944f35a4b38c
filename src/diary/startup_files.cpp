/*
 * Handles the files the diary reads at start-up and writes at shutdown. It creates the folder
 * tree, copies shipped defaults into place, and reads and writes the remembered string, the
 * recent-memo list, the window frame and the side-view widths. It also empties the work folder and
 * lists the module files to run. Failures are written to the console and start-up carries on, and
 * each reader returns a fallback (an empty list, nullopt or a default string) instead of failing.
 * Writers create a missing target folder first where needed and then write atomically or through
 * the property-list writers.
 */
#include "diary/startup_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "diary/day_folders.h"
#include "platform/cformat.h"
#include "platform/console_log.h"
#include "platform/entry_removal.h"
#include "platform/paths.h"
#include "platform/free_names.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"

namespace pravella {
namespace {

void ensure(const QString& path, const char* message) {
  // Only a Failed result is reported; a folder that was already there or has just been created
  // passes silently.
  if (enterOrCreateFolder(path) == FolderEntry::Failed) showErrMessageToConsole(message);
}

void logLine(const QString& text) { showErrMessageToConsole((text + QLatin1Char('\n')).toStdString()); }

}  // namespace

void ensureDiaryFolderTree() {
  ensure(paths::documents(), "Can not Create Documents Folder folder(0)!\n");
  ensure(paths::diary(), "Can not Create Diary Folder folder(0)!\n");
  ensure(paths::vkData(), "Can not Create vkData Folder folder(0)!\n");
  ensure(paths::vkPreferences(), "Can not Create vkPreferences Folder folder(0)\n!");
}

void ensureModulesAndSupportFolders() {
  ensure(paths::modules(), "Can not Create Modules Folder folder(0)!\n");
  // The application support folder lies outside the diary, under a parent that may be missing.
  const QString support = paths::applicationSupport();
  // The isDir test skips the call when the folder already exists, and mkpath creates every missing
  // parent as well.
  if (!QFileInfo(support).isDir() && !QDir().mkpath(support))
    showErrMessageToConsole("Can not Create Pravella Folder folder(0)!\n");
}

bool copyMissingResource(const QString& name, const QString& folder) {
  const QString target = folder + QLatin1Char('/') + name;
  // exists() follows links, so a broken link reads as absent. The isSymLink test makes any link
  // count as present, so it is never replaced by the copy.
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return true;
  QFile source(paths::resource(name));
  if (!source.open(QIODevice::ReadOnly)) {
    logLine(QStringLiteral("Can not copy %1 from the application's resources: %2")
                .arg(name, source.errorString()));
    return false;
  }
  const QByteArray data = source.readAll();
  // readAll can return partial data after an error. Checking error() keeps a truncated default
  // from being written.
  if (source.error() != QFileDevice::NoError) {
    logLine(QStringLiteral("Can not copy %1 from the application's resources: %2")
                .arg(name, source.errorString()));
    return false;
  }
  if (WriteResult written = writeFileAtomically(target, data); !written) {
    logLine(written.error);
    return false;
  }
  return true;
}

QString loadRememberString() {
  const QString path = paths::vkPreferences() + QStringLiteral("/rememberString.txt");
  // readText gives nothing both for a missing file and for one it cannot use. nothingAt below
  // tells the two apart.
  if (std::optional<QString> stored = settings_files::readText(path)) return *stored;
  const QString fresh = QStringLiteral(" \u267B ");
  // One that cannot be read stays as it is (or went aside whole); only a missing one is made.
  if (nothingAt(path)) {
    if (WriteResult written = storeRememberString(fresh); !written) logLine(written.error);
  }
  return fresh;
}

WriteResult storeRememberString(const QString& text) {
  return writeFileAtomically(paths::vkPreferences() + QStringLiteral("/rememberString.txt"), text.toUtf8());
}

QStringList readRecentMemo() {
  return settings_files::readStringArray(paths::preferences() + QStringLiteral("/recentMemo.dat"))
      .value_or(QStringList());
}

WriteResult writeRecentMemo(const QStringList& list) {
  const QString folder = paths::preferences();
  // mkpath also returns true when the folder already exists, so only a failure to create it stops
  // the save.
  if (!QDir().mkpath(folder))
    return WriteResult{false,
                       QStringLiteral("Cannot save the recent memo list: %1 cannot be created.").arg(folder)};
  return plist::writeStringArray(folder + QStringLiteral("/recentMemo.dat"), list);
}

void deleteVkDataFiles() {
  // A vkData that is a link leads to a folder of someone's choosing: it is not emptied.
  QString why;
  // When emptyOwnFolder refuses or fails, the reason it gives is logged and start-up goes on.
  if (!emptyOwnFolder(paths::vkData(), &why)) logLine(why);
}

QStringList moduleFilesToRun(const QString& folder) {
  QStringList files;
  // Hidden and system entries are listed too, sorted by name, so the modules run in name order.
  const QStringList names = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    const QStringList parts = name.split(QLatin1Char('.'));
    // "matrix.vk.rtfd" splits into three parts and is taken. "vk.rtf" has two parts and is
    // skipped, and "a.vk.rtf.bak" fails because its last part is "bak".
    if (parts.size() < 3) continue;  // a base name, "vk" and the last extension
    const QString& last = parts.last();
    if ((last == QLatin1String("rtf") || last == QLatin1String("rtfd")) &&
        parts[parts.size() - 2] == QLatin1String("vk"))
      files.append(folder + QLatin1Char('/') + name);
  }
  return files;
}

QString windowFrameFilePath() {
  return paths::applicationSupport() + QStringLiteral("/windowPositionAndSize.dat");
}

std::optional<WindowFrame> readWindowFrameFile(const QString& path) {
  std::optional<QStringList> items = settings_files::readStringArray(path);
  if (!items) return std::nullopt;
  // Fewer than four items cannot hold a frame, so the file is not used and the caller keeps its
  // own frame.
  if (items->size() < 4) {
    logLine(QStringLiteral("The window frame file %1 is not used: it holds %2 items, not 9.")
                .arg(path)
                .arg(items->size()));
    return std::nullopt;
  }
  WindowFrame frame;
  // Items read as numbers the way a float value of a string is taken: text that is no number
  // reads as 0.
  auto number = [&](int i) { return items->at(i).trimmed().toDouble(); };
  frame.x = number(0);
  frame.y = number(1);
  frame.width = number(2);
  frame.height = number(3);
  // A width or height below 1 rejects the whole file, side widths included.
  if (frame.width < 1 || frame.height < 1) {
    logLine(QStringLiteral("The window frame file %1 is not used: its frame is empty.").arg(path));
    return std::nullopt;
  }
  // Only exactly nine items fill the side widths. Any other count of four or more keeps
  // WindowFrame's default of 500 for each.
  if (items->size() == 9) {
    for (int i = 0; i < 5; ++i) frame.sideWidths[i] = number(4 + i);
  } else {
    logLine(
        QStringLiteral("The window frame file %1 holds %2 items, not 9: the side views get the width 500.")
            .arg(path)
            .arg(items->size()));
  }
  return frame;
}

WriteResult writeWindowFrameFile(const QString& path, const WindowFrame& frame) {
  QStringList items;
  // Items are written in the order x, y, width, height, then the five side widths. These nine
  // items are exactly what readWindowFrameFile needs to fill every field.
  for (double v : {frame.x, frame.y, frame.width, frame.height})
    items.append(QString::fromStdString(cformat("%f", v)));
  for (double v : frame.sideWidths) items.append(QString::fromStdString(cformat("%f", v)));
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    return WriteResult{false,
                       QStringLiteral("Cannot save the window frame: %1 cannot be created.").arg(folder)};
  return plist::writeStringArray(path, items);
}

QString sideViewWidthsFilePath() {
  return paths::applicationSupport() + QStringLiteral("/sideViewWidths.dat");
}

std::map<QString, int> readSideViewWidths(const QString& path) {
  std::map<QString, int> widths;
  const std::optional<QVariant> value = settings_files::readFile(path);
  if (!value) return widths;
  // A file that reads but is not a dictionary is set aside with a reason, and no widths are
  // returned.
  if (value->typeId() != QMetaType::QVariantMap) {
    settings_files::setAside(path, QStringLiteral("it holds no dictionary"));
    return widths;
  }
  const QVariantMap map = value->toMap();
  for (auto it = map.begin(); it != map.end(); ++it) {
    bool ok = false;
    const double width = it.value().toDouble(&ok);
    // Non-numbers fail ok, and only widths from 1 up to below 1e6 are kept, rounded to the nearest
    // integer: 250.6 becomes 251 and 0.5 is dropped.
    if (ok && width >= 1 && width < 1e6) widths[it.key()] = qRound(width);
  }
  return widths;
}

WriteResult writeSideViewWidths(const QString& path, const std::map<QString, int>& widths) {
  QVariantMap map;
  for (const auto& [name, width] : widths) map.insert(name, static_cast<double>(width));
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder))
    return WriteResult{false,
                       QStringLiteral("Cannot save the side view widths: %1 cannot be created.").arg(folder)};
  return plist::writeFile(path, map);
}

}  // namespace pravella
