/*
 * Builds the memo database text by walking the day folders of each chosen year, then replaces the
 * database file with it and announces the new file. appendYear does the walk for both builders and
 * for memoDatabaseRecords, which passes a progress callback that does nothing. writeDatabase is
 * the only writer and the only place the reload notice is posted. The progress callback runs once
 * per month, before that month's days are listed, so the indicator moves in month steps.
 */
#include "diary/memo_database.h"

#include <QDir>

#include <cmath>
#include <functional>

#include "diary/month_list.h"
#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/progress_bar.h"

namespace pravella {

namespace {

constexpr int kMinYear = kMemoDatabaseFirstYear;
constexpr int kMaxYear = kMemoDatabaseLastYear;

// Every day number 1-31 of every month is tried: a folder may exist for a day the month lacks.
void appendYear(QByteArray& out, int year, const std::function<void(int month)>& progress) {
  const QByteArray base = (paths::diary() + QLatin1Char('/')).toUtf8();
  for (int m = 1; m <= 12; ++m) {
    progress(m);
    for (int d = 1; d <= 31; ++d) {
      // The day part is zero-padded: year 2021, month 3, day 7 gives "2021/03/07/". It holds only
      // digits and slashes, so Latin-1 is enough.
      const QByteArray day = QString::asprintf("%04d/%02d/%02d/", year, m, d).toLatin1();
      // A day folder that does not exist, such as 02/30, gives no names, so that day adds nothing.
      const QStringList names = folderEntriesInNameOrder(QString::fromUtf8(base + day));
      for (const QString& name : names) {
        out += "<path>";
        out += base;
        out += day;
        out += name.toUtf8();
        out += "</path>\n<honbun></honbun>\n";
      }
    }
  }
}

// Returns 1 on success and 0 on failure, after logging the error. The notice is posted only after
// a successful write, so the memo view reloads only a complete file.
unsigned int writeDatabase(const QByteArray& text) {
  QDir().mkpath(paths::diary());  // a program may ask before the application made the tree
  const WriteResult written = writeFileAtomically(memoDatabasePath(), text);
  if (!written) {
    showErrMessageToConsole(("The memo database is not written: " + written.error + "\n").toStdString());
    return 0;
  }
  NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoadMemoDatabase));
  return 1;
}

}  // namespace

QString memoDatabasePath() { return paths::diary() + QStringLiteral("/memoDatabase.dat"); }

QByteArray memoDatabaseRecords(int firstYear, int lastYear) {
  QByteArray out;
  for (int y = firstYear; y <= lastYear; ++y) appendYear(out, y, [](int) {});
  return out;
}

}  // namespace pravella

unsigned int makeMemoFileDataBase(const double* years) {
  const double first = years[0];
  const double last = years[1];
  // Comparisons with NaN are always false, so the finite check must come before first > last, or a
  // NaN year would get through.
  if (!std::isfinite(first) || !std::isfinite(last) || first > last) return 0;
  // Truncation is toward zero: 2020.9 becomes 2020, and 0.5 becomes 0, which the range check then
  // rejects.
  const double firstYear = std::trunc(first);
  const double lastYear = std::trunc(last);
  // A huge year would walk 372 folders a year for ever.
  if (firstYear < pravella::kMinYear || lastYear > pravella::kMaxYear) return 0;
  setProcessIndicator(0, (last - first) * 12);
  QByteArray text;
  for (int y = static_cast<int>(firstYear); y <= static_cast<int>(lastYear); ++y)
    pravella::appendYear(text, y, [&](int m) { setProcessIndicatorValue((y - first) * 12 + m); });
  setProcessIndicatorValue(0);
  return pravella::writeDatabase(text);
}

unsigned int makeAllMemoFileDataBase() {
  // Every entry of the diary folder, including ones that are not year folders, counts toward the
  // indicator's maximum. Progress is placed by the entry's index i, not by the year.
  const QStringList entries = pravella::folderEntriesInNameOrder(pravella::paths::diary());
  setProcessIndicator(0, 12.0 * static_cast<double>(entries.size()));
  QByteArray text;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const long long year = pravella::leadingInteger(entries[i]);
    // "Manual" reads as 0 and "1991x" reads as 1991, so only entries whose leading integer lies in
    // 1991 up to the last allowed year are walked.
    if (year <= 1990 || year > pravella::kMaxYear) continue;
    pravella::appendYear(text, static_cast<int>(year),
                         [&](int m) { setProcessIndicatorValue(12.0 * static_cast<double>(i) + m); });
  }
  setProcessIndicatorValue(0);
  return pravella::writeDatabase(text);
}
