#include "net/web/url_lists.h"

#include <algorithm>
#include <iterator>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "net/transfer_limits.h"
#include "platform/atomic_file.h"
#include "platform/bounded_read.h"
#include "platform/free_names.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/settings_files.h"
#include "platform/text_encoding.h"

namespace pravella::web {

namespace {

const char* const kFiles[3] = {"url1.dat", "url2.dat", "url3.dat"};

QStringList fitted(QStringList list, qsizetype rows) {
  list.resize(rows);
  return list;
}

}  // namespace

bool UrlTable::holds(const QString& name, const QString& period, const QString& url) const {
  for (int i = 0; i < rows(); ++i)
    if (names.at(i) == name && periods.at(i) == period && urls.at(i) == url) return true;
  return false;
}

UrlTable readUrlTable(const QString& folder, QString* report) {
  // The three lists are one table: one that cannot be used takes the others aside with it, or
  // its rows would stand beside empty entries, and the next save would write them so.
  const auto lists = settings_files::readListsOfOneTable(
      {folder + '/' + kFiles[0], folder + '/' + kFiles[1], folder + '/' + kFiles[2]}, report);
  UrlTable t;
  t.names = lists[0].value_or(QStringList());
  t.periods = fitted(lists[1].value_or(QStringList()), t.names.size());
  t.urls = fitted(lists[2].value_or(QStringList()), t.names.size());
  return t;
}

UrlTable loadUrlTable(QString* report) {
  const QString prefs = paths::preferences();
  // Any of the three there is read: a damaged one goes aside and is said even when the others
  // are missing, before a save of the shipped table writes over it.
  if (std::any_of(std::begin(kFiles), std::end(kFiles),
                  [&prefs](const char* file) { return !nothingAt(prefs + '/' + file); })) {
    UrlTable own = readUrlTable(prefs, report);
    // Set aside, the user's table is as if never made.
    if (!nothingAt(prefs + '/' + kFiles[0])) return own;
  }
  return readUrlTable(paths::resources());
}

bool saveUrlTable(const UrlTable& table) {
  const QString prefs = paths::preferences();
  QDir().mkpath(prefs);
  // A list that no save can replace (a pipe or a folder in its place) keeps the others as
  // they are: half a table written would stand beside the rows of another.
  for (const char* file : kFiles)
    if (const QString path = prefs + '/' + file; !nothingAt(path) && !isRegularFile(path)) return false;
  const QStringList* lists[3] = {&table.names, &table.periods, &table.urls};
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = plist::writeStringArray(prefs + '/' + kFiles[i], *lists[i]).ok && ok;
  return ok;
}

QStringList optionWords(const QString& field) { return field.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

bool isDownloadAddress(const QString& url) {
  for (const char* scheme : {"http://", "https://", "ftp://", "ftps://"})
    if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
      return url.size() > qsizetype(qstrlen(scheme));
  return false;
}

QStringList addressArguments(QStringList options, const QString& url) {
  options << QStringLiteral("--") << url;
  return options;
}

QStringList curlLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("http")) || line.startsWith(QLatin1String("ftp"))) lines << line;
  return lines;
}

QString pictdFolderName(const QString& typed) {
  if (typed.contains(QLatin1Char('/')) || typed.contains(QChar(0)) || typed == QLatin1String(".") ||
      typed == QLatin1String(".."))
    return QString();
  const qsizetype dot = typed.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? typed : typed.left(dot);
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) return QString();
  return base + QLatin1String(".pictd");
}

QString todayFolder() {
  const QDate today = QDate::currentDate();
  return paths::dayFolder(today.year(), today.month(), today.day());
}

QString downloadFolder() { return todayFolder() + '/' + kDownloadFolderName; }

QString wgetProgram() {
  const QString local = QStringLiteral("/usr/local/bin/wget");
  return QFileInfo(local).isExecutable() ? local : QStringLiteral("wget");
}

QStringList pictureFormArguments(const QString& url) {
  // With the site's folders kept (no "-nd"): pictures of one name from two places are both
  // fetched, and none is saved as "name.1", which the accept list would delete.
  QStringList args{"-r", "-A", kPictureSuffixes};
  if (QFileInfo::exists(paths::preferences() + QLatin1String("/xxx.txt")))
    args << "-U" << "Mozilla/4.03 [en] (X11; I; SunOS 5.5.1 sun4u)";
  // A site without end fills no disk: wget takes no further file once the quota is reached
  // (the sheet stops one endless file itself).
  const TransferLimits limits = transferLimits();
  args << wgetBounds(limits) << QStringLiteral("--quota=%1").arg(limits.bytes);
  return addressArguments(args, url);
}

QStringList tableDownloadArguments(const QString& url, const QString& name, bool newerOnly) {
  QStringList args = curlBounds(transferLimits());
  // Unbuffered: what came shows in the file at once, so that the transfers list and the size
  // limit see it.
  args << QStringLiteral("--location") << QStringLiteral("--remote-time") << QStringLiteral("--no-buffer");
  // A path, so that a name "-" is no standard output and a name of digits no date.
  const QString file = QStringLiteral("./") + name;
  if (newerOnly) args << QStringLiteral("--time-cond") << file;
  args << QStringLiteral("--output") << file;
  return addressArguments(args, url);
}

QString downloadedName(const QString& url) {
  const QString path = QUrl(url).path();
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  return name.isEmpty() ? QStringLiteral("index.html") : name;
}

QString downloadedFile(const QString& folder, const QString& url) {
  const QString path = QUrl(url).path();
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  return name.isEmpty() ? QString() : folder + '/' + name;
}

QString shiftJisCharactersOnly(const QString& text) {
  QString kept;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString one = text.mid(i, n);
    bool ok = false;
    encoding::encode(one, encoding::kShiftJIS, &ok);
    if (ok) kept += one;
    i += n - 1;
  }
  return kept;
}

QString readWebBrowser() {
  return settings_files::readText(paths::preferences() + QLatin1String("/webBrowser.string"))
      .value_or(QString())
      .trimmed();
}

bool writeWebBrowser(const QString& name) {
  QDir().mkpath(paths::preferences());
  return writeFileAtomically(paths::preferences() + QLatin1String("/webBrowser.string"), name.toUtf8()).ok;
}

}  // namespace pravella::web
