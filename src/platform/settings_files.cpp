#include "platform/settings_files.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/bounded_read.h"
#include "platform/console_log.h"
#include "platform/free_names.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"

namespace pravella::settings_files {

namespace {

// A dangling link counts as there: what it names may come back.
bool present(const QString& path) { return !nothingAt(path); }

// The readers' reasons name the file, which the report names already.
QString aboutIt(QString error, const QString& path) {
  error.replace(u'"' + path + u'"', QStringLiteral("it"));
  if (error.startsWith(QStringLiteral("Cannot read it: "))) error.remove(0, 16);
  if (error.endsWith(u'.')) error.chop(1);
  if (!error.isEmpty()) error[0] = error[0].toLower();
  return error;
}

struct Reports {
  std::mutex mutex;
  std::function<void(const QString&)> show;
  QStringList kept;  // made while no window shows them
};

Reports& reports() {
  static Reports r;
  return r;
}

// What a file that could not be used becomes, by why it was not read: one that is no regular
// file stays where it is (a device node or a folder is no damage of the user's list, and a
// save refuses it); anything else goes aside.
QString notUsed(const QString& path, ReadRefusal refusal, const QString& error) {
  const QString reason = aboutIt(error, path);
  return refusal == ReadRefusal::NotRegular ? refuse(path, reason) : setAside(path, reason);
}

void tell(const QString& report) {
  showErrMessageToConsole((report + u'\n').toStdString());
  Reports& r = reports();
  std::function<void(const QString&)> show;
  {
    std::lock_guard lock(r.mutex);
    if (!r.show) {
      // A start that finds every file damaged says so all the same; an endless run of reports
      // with no window keeps only its last ones.
      if (r.kept.size() >= 32) r.kept.removeFirst();
      r.kept << report;
      return;
    }
    show = r.show;
  }
  show(report);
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
  tell(report);
  return report;
}

QString refuse(const QString& path, const QString& reason) {
  const QString report =
      QStringLiteral("The file \"%1\" cannot be used (%2); it is left as it is.").arg(path, reason);
  tell(report);
  return report;
}

std::optional<QVariant> readFile(const QString& path, QString* report) {
  if (!present(path)) return std::nullopt;
  QString error;
  ReadRefusal refusal = ReadRefusal::None;
  std::optional<QVariant> value = plist::readFile(path, &error, &refusal);
  if (!value) {
    const QString said = notUsed(path, refusal, error);
    if (report) *report = said;
  }
  return value;
}

std::optional<QStringList> readStringArray(const QString& path, QString* report) {
  if (!present(path)) return std::nullopt;
  QString error;
  ReadRefusal refusal = ReadRefusal::None;
  std::optional<QStringList> strings = plist::readStringArray(path, &error, &refusal);
  if (!strings) {
    const QString said = notUsed(path, refusal, error);
    if (report) *report = said;
  }
  return strings;
}

std::vector<std::optional<QStringList>> readListsOfOneTable(const QStringList& paths, QString* report,
                                                            WhenUnusable when) {
  std::vector<std::optional<QStringList>> lists;
  if (when == WhenUnusable::LeaveAlone) {
    bool whole = true;
    for (const QString& path : paths) {
      lists.push_back(present(path) ? plist::readStringArray(path) : std::nullopt);
      whole = whole && (lists.back() || !present(path));
    }
    if (!whole)
      for (auto& list : lists) list.reset();
    if (report) report->clear();
    return lists;
  }
  QStringList said;
  for (const QString& path : paths) {
    QString one;
    lists.push_back(readStringArray(path, &one));
    if (!one.isEmpty()) said << one;
  }
  if (!said.isEmpty()) {
    for (qsizetype i = 0; i < paths.size(); ++i)
      if (std::exchange(lists[size_t(i)], std::nullopt))
        said << setAside(paths.at(i), QStringLiteral("a file of the same table cannot be used"));
  }
  if (report) *report = said.join(u' ');
  return lists;
}

std::optional<QByteArray> readBytes(const QString& path, qint64 maxBytes, QString* report) {
  if (!present(path)) return std::nullopt;
  BoundedRead read = readRegularFile(path, maxBytes);
  if (!read) {
    const QString said = notUsed(path, read.refusal, read.error);
    if (report) *report = said;
    return std::nullopt;
  }
  return std::move(read.data);
}

std::optional<QByteArray> readBytesLeftInPlace(const QString& path, qint64 maxBytes, QString* report) {
  if (!present(path)) return std::nullopt;
  BoundedRead read = readRegularFile(path, maxBytes);
  if (!read) {
    const QString said = refuse(path, aboutIt(read.error, path));
    if (report) *report = said;
    return std::nullopt;
  }
  return std::move(read.data);
}

std::optional<QString> readText(const QString& path, qint64 maxBytes, QString* report) {
  std::optional<QByteArray> bytes = readBytes(path, maxBytes, report);
  if (!bytes) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(*bytes);
  if (!utf8.hasError()) return text;
  const QString said = setAside(path, QStringLiteral("it is not UTF-8 text"));
  if (report) *report = said;
  return std::nullopt;
}

bool readDocumentTemplate(QTextDocument& doc) {
  const QString own = paths::preferences() + QStringLiteral("/template.rtf");
  if (present(own)) {
    if (readRichTextFile(own, doc)) return true;
    // A pipe or a device is never read, nor moved; a folder is read as a package, and one
    // that is none stays where it is.
    if (const QString kind = specialFileKind(own); !kind.isEmpty())
      refuse(own, QStringLiteral("it is a %1").arg(kind));
    else if (QFileInfo(own).isDir())
      refuse(own, QStringLiteral("it is a folder"));
    else
      setAside(own, QStringLiteral("it does not read as rich text"));
  }
  const QString shipped = paths::resource(QStringLiteral("template.rtf"));
  if (QFileInfo::exists(shipped) && readRichTextFile(shipped, doc)) return true;
  doc.clear();
  return false;
}

void showReportsThrough(std::function<void(const QString& reports)> show) {
  Reports& r = reports();
  QStringList before;
  {
    std::lock_guard lock(r.mutex);
    r.show = show;
    if (show) before.swap(r.kept);
  }
  if (show && !before.isEmpty()) show(before.join(u' '));
}

}  // namespace pravella::settings_files
