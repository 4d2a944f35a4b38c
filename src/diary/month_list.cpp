/*
 * Pure helpers behind the month diary list: calendar arithmetic and date text, folder listing in a
 * fixed order, the walk that turns a month's day folders into rows, and the conversions between
 * rows and document paths. monthListEntryPath turns a row into a path and entryForFoundPath turns
 * a path into a row. followMovedEntries uses both to rewrite rows after a move. leadingInteger is
 * the shared parser for year, month and day text, whether it comes from folder names or from a
 * row's day text.
 */
#include "diary/month_list.h"

#include <algorithm>
#include <limits>

#include <QFileInfo>

#include "diary/day_documents.h"
#include "diary/memo_search_text.h"
#include "platform/folder_listing.h"
#include "platform/paths.h"

namespace pravella {

QString monthListDayText(int year, int month, int day) {
  return QString::asprintf("%04d/%02d/%02d", year, month, day);
}

int daysOfMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // This is the Gregorian leap rule: 2024 and 2000 give 29, while 1900 and 2023 give 28.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

QString monthFolder(int year, int month) {
  // "%4d" pads with spaces, unlike the "%04d" of monthListDayText, so the two texts agree only for
  // years of four or more digits.
  return paths::diary() + QLatin1Char('/') + QString::asprintf("%4d/%02d", year, month);
}

void previousMonth(int& year, int& month) {
  if (--month < 1) {
    month = 12;
    --year;
  }
}

QStringList folderEntriesInNameOrder(const QString& folder) {
  QStringList names;
  for (FolderEntry& entry : listFolder(folder)) names << std::move(entry.name);
  // QString's operator< compares UTF-16 code units and ignores the locale, so for example "B"
  // sorts before "a".
  std::sort(names.begin(), names.end());
  return names;
}

MonthList walkMonthFolders(int year, int month, const QString& searchText) {
  MonthList rows;
  const bool filter = hasSearchText(searchText);
  // Only the month's real days are walked, unlike appendYear's 1-31. February 2023 stops at day
  // 28.
  const int days = daysOfMonth(year, month);
  for (int d = 1; d <= days; ++d) {
    for (const QString& name : folderEntriesInNameOrder(paths::dayFolder(year, month, d))) {
      const bool taken = filter ? findCheckFileName(name, searchText) : !fileExtension(name).isEmpty();
      if (taken) rows.push_back({monthListDayText(year, month, d), name});
    }
  }
  return rows;
}

long long leadingInteger(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  long long value = 0;
  // Once value passes kMax, later digits leave it unchanged. While value is at most kMax,
  // value*10+9 stays below the long long maximum, so the loop never overflows. For example,
  // "2020x" stops at 'x' and gives 2020, and " -12" gives -12.
  constexpr long long kMax = std::numeric_limits<long long>::max() / 10 - 9;
  for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
    value = value > kMax ? value : value * 10 + (text[i].unicode() - '0');
  return negative ? -value : value;
}

std::optional<MonthListEntry> entryForFoundPath(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('/'));
  const qsizetype n = parts.size();
  // The Manual test comes first, so ".../Manual/notes/a.rtf" becomes a manual row holding the full
  // path.
  if (n > 3 && parts[n - 3] == QLatin1String("Manual")) return MonthListEntry{kManualDay, path};
  if (n < 4) return std::nullopt;
  const long long year = leadingInteger(parts[n - 4]);
  const long long month = leadingInteger(parts[n - 3]);
  const long long day = leadingInteger(parts[n - 2]);
  // For example, ".../2021/03/07/note.rtf" gives the day "2021/03/07" and the file "note.rtf". The
  // upper bounds keep the values within int for the casts below.
  if (year <= 0 || month <= 0 || day < 1 || year > 99999 || month > 99 || day > 99) return std::nullopt;
  return MonthListEntry{
      monthListDayText(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)), parts[n - 1]};
}

QString monthListEntryPath(const MonthListEntry& entry) {
  const QStringList parts = entry.day.split(QLatin1Char('/'));
  // parts.value gives "" for a missing part, which reads as 0. A manual row's "0/0/0" therefore
  // yields all zeros and returns the full path stored in diaryFiles.
  const auto part = [&](int i) { return static_cast<int>(leadingInteger(parts.value(i))); };
  const int year = part(0), month = part(1), day = part(2);
  if (year == 0 && month == 0 && day == 0) return entry.diaryFiles;
  return paths::dayFolder(year, month, day) + QLatin1Char('/') + entry.diaryFiles;
}

void followMovedEntries(MonthList& rows, const QString& oldPath, const QString& newPath) {
  if (oldPath.isEmpty() || newPath.isEmpty()) return;
  for (MonthListEntry& row : rows) {
    const QString path = monthListEntryPath(row);
    // The added "/" means that moving "/d/2021/03/07" matches "/d/2021/03/07/a.rtf" but not
    // "/d/2021/03/077/a.rtf".
    if (path != oldPath && !path.startsWith(oldPath + QLatin1Char('/'))) continue;
    // The moved path is newPath plus what follows oldPath: "/x/07/a.rtf" moved from "/x/07" to
    // "/x/08" becomes "/x/08/a.rtf".
    const QString moved = newPath + path.mid(oldPath.size());
    // Moved out of the day folders, it is listed by its whole path, as a manual document is.
    std::optional<MonthListEntry> found;
    // Only a path inside the diary folder is parsed back into a dated row. Anything else, or a
    // path that does not parse, becomes a manual row with the full path.
    if (moved.startsWith(paths::diary() + QLatin1Char('/'))) found = entryForFoundPath(moved);
    row = found.value_or(MonthListEntry{kManualDay, moved});
  }
}

bool dropGoneEntries(MonthList& rows, const QString& folder) {
  const auto gone = [&folder](const MonthListEntry& row) {
    const QFileInfo info(monthListEntryPath(row));
    // QFileInfo::exists follows links, so a link whose target is gone reads as missing. The
    // isSymLink test keeps such rows. The parent is compared as text, so `folder` must be given in
    // the same absolute form.
    return info.absolutePath() == folder && !info.exists() && !info.isSymLink();
  };
  // remove_if followed by erase keeps the remaining rows in their order.
  const auto first = std::remove_if(rows.begin(), rows.end(), gone);
  const bool any = first != rows.end();
  rows.erase(first, rows.end());
  return any;
}

QString manualFolder() { return paths::diary() + QStringLiteral("/Manual"); }

QStringList allMemoScopes(bool withManual) {
  QStringList scopes;
  const QString diary = paths::diary();
  for (const QString& name : folderEntriesInNameOrder(diary))
    if (leadingInteger(name) > 1899) scopes << diary + QLatin1Char('/') + name;
  if (withManual) scopes << manualFolder();
  return scopes;
}

MonthList entriesFromDatabaseHits(const QStringList& paths) {
  MonthList rows;
  for (const QString& path : paths) {
    const QStringList parts = path.split(QLatin1Char('/'));
    const qsizetype n = parts.size();
    if (n < 4) {
      // split always returns at least one part, so last() is defined. A short path gives an empty
      // day and its last part as the file.
      rows.push_back({QString(), parts.last()});
      continue;
    }
    rows.push_back(
        {parts[n - 4] + QLatin1Char('/') + parts[n - 3] + QLatin1Char('/') + parts[n - 2], parts[n - 1]});
  }
  return rows;
}

MonthList filterByCategory(const MonthList& rows, const QString& title) {
  MonthList kept;
  for (const MonthListEntry& e : rows)
    if (title.isEmpty() || e.diaryFiles.startsWith(title)) kept.push_back(e);
  return kept;
}

void addStringToSearchList(QStringList& list, const QString& text) {
  // Every copy is removed before the text is prepended: ["a","b","a"] with "a" becomes ["a","b"].
  list.removeAll(text);
  list.prepend(text);
}

QString monthListText(const MonthList& rows) {
  QString text;
  for (const MonthListEntry& e : rows)
    text += QStringLiteral(" [") + e.day + QLatin1Char('/') + e.diaryFiles + QStringLiteral("] \n");
  return text;
}

}  // namespace pravella
