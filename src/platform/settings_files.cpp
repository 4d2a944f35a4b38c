#include "platform/settings_files.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include "platform/console_log.h"
#include "platform/free_names.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"

namespace pravella::settings_files {

namespace {

// A dangling link counts as there: what it names may come back.
bool present(const QString& path) { return !nothingAt(path); }

// The property-list reader's reason names the file, which the report names already.
QString aboutIt(QString error, const QString& path) {
  error.replace(u'"' + path + u'"', QStringLiteral("it"));
  if (error.endsWith(u'.')) error.chop(1);
  if (!error.isEmpty()) error[0] = error[0].toLower();
  return error;
}

}  // namespace

QString setAside(const QString& path, const QString& reason) {
  const QFileInfo info(path);
  const QString moved =
      moveUnderFreeName(path, info.absolutePath(), info.fileName() + QStringLiteral(".damaged"));
  QString report = moved.isEmpty()
                       ? QStringLiteral(
                             "The settings file \"%1\" cannot be used (%2) and cannot be moved aside (%3); "
                             "the defaults are used and the file is left as it is.")
                             .arg(path, reason, QString::fromLocal8Bit(std::strerror(errno)))
                       : QStringLiteral(
                             "The settings file \"%1\" cannot be used (%2); it was kept as \"%3\" and "
                             "the defaults are used.")
                             .arg(path, reason, moved);
  showErrMessageToConsole((report + u'\n').toStdString());
  return report;
}

std::optional<QVariant> readFile(const QString& path, QString* report) {
  if (!present(path)) return std::nullopt;
  QString error;
  std::optional<QVariant> value = plist::readFile(path, &error);
  if (!value) {
    const QString said = setAside(path, aboutIt(error, path));
    if (report) *report = said;
  }
  return value;
}

std::optional<QStringList> readStringArray(const QString& path, QString* report) {
  if (!present(path)) return std::nullopt;
  QString error;
  std::optional<QStringList> strings = plist::readStringArray(path, &error);
  if (!strings) {
    const QString said = setAside(path, aboutIt(error, path));
    if (report) *report = said;
  }
  return strings;
}

bool readDocumentTemplate(QTextDocument& doc) {
  const QString own = paths::preferences() + QStringLiteral("/template.rtf");
  if (present(own)) {
    if (readRichTextFile(own, doc)) return true;
    setAside(own, QStringLiteral("it does not read as rich text"));
  }
  const QString shipped = paths::resource(QStringLiteral("template.rtf"));
  if (QFileInfo::exists(shipped) && readRichTextFile(shipped, doc)) return true;
  doc.clear();
  return false;
}

}  // namespace pravella::settings_files
