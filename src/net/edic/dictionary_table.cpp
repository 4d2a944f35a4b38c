/*
 * Builds and serves the table of dictionary books found under a book folder. getEDictionaryPath
 * scans each entry of that folder for a CATALOG or CATALOGS file, reads its 16-byte header, picks
 * the 164-byte or 40-byte record layout, and keeps only rows whose title, folder and body file
 * check out, capped at kMaxBooks. The table and the folder override live in function-local statics
 * touched under ReaderLock. The EBDictionary* lookups fill the table on first use through
 * checkEBDictionary, then open one of a row's paths by book title.
 */
#include "net/edic/dictionary_table.h"

#include <QByteArray>
#include <QDir>

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "lang/stdlib/kanji_code.h"
#include "net/edic/reader_lock.h"
#include "platform/paths.h"
#include "platform/settings_files.h"
#include "platform/text_encoding.h"

namespace pravella::edic {
namespace {

std::vector<BookRow>& table() {
  static std::vector<BookRow> rows;
  return rows;
}

std::optional<std::string>& folderSetting() {
  static std::optional<std::string> folder;
  return folder;
}

bool isFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// A catalog field cut at its first space byte.
std::string field(const unsigned char* bytes, int n) {
  // Takes exactly n bytes, NULs included, so a NUL before the space stays in the text and nameKind
  // below sees it.
  std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
  const std::size_t space = text.find(' ');
  if (space != std::string::npos) text.resize(space);
  return text;
}

// A folder or file name from a catalog, usable only inside the book folder: an empty or
// NUL-padded field names nothing; "/", ".." or a NUL inside would leave the folder.
enum class NameKind { None, Good, Bad };
NameKind nameKind(const std::string& name) {
  // A field that starts with NUL is padding, so "None" is returned before the NUL test that would
  // call it Bad; "DIC1\0\0\0\0" is still Bad.
  if (name.empty() || name[0] == '\0') return NameKind::None;
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos ||
      name.find("..") != std::string::npos)
    return NameKind::Bad;
  return NameKind::Good;
}

std::string titleOf(const unsigned char* bytes, int n) {
  std::string jis = field(bytes, n);
  // Cuts at the first NUL too, since field only cut at a space.
  jis.resize(std::strlen(jis.c_str()));
  if (jis.empty()) return {};
  DoJis2sJis(jis.data());
  // The conversion works in place on the C string; measuring again keeps only what it left before
  // the first NUL.
  jis.resize(std::strlen(jis.c_str()));
  return encoding::decodeLossy(QByteArray::fromStdString(jis), encoding::kShiftJIS).toStdString();
}

// When titles is given, each accepted title is appended with a line end, so the buffer lists them
// in table order.
void accept(std::vector<BookRow>& rows, BookRow row, std::string* titles) {
  if (titles) *titles += row.name + "\n";
  rows.push_back(std::move(row));
}

void readEpwingRecords(BookFile& catalog, const std::string& bookFolder, int count,
                       std::vector<BookRow>& rows, std::string* titles) {
  // kMaxBooks counts rows across every catalog scanned so far, not per catalog.
  for (int i = 0; i < count && static_cast<int>(rows.size()) < kMaxBooks; ++i) {
    unsigned char record[164];
    if (!catalog.read(record, sizeof record)) return;
    BookRow row;
    // Record layout used here: title at bytes 2–81, folder at 82–89, full-width gaiji file at
    // 100–107, half-width gaiji file at 132–139.
    row.name = titleOf(record + 2, 80);
    const std::string dir = field(record + 82, 8);
    if (row.name.empty() || nameKind(dir) != NameKind::Good) continue;
    const std::string data = bookFolder + "/" + dir + "/DATA/";
    // HONMON wins over HONMON2; a book with neither is dropped.
    if (isFile(data + "HONMON"))
      row.bodyPath = data + "HONMON";
    else if (isFile(data + "HONMON2"))
      row.bodyPath = data + "HONMON2";
    else
      continue;
    const std::string zen = field(record + 100, 8), han = field(record + 132, 8);
    const std::string gaiji = bookFolder + "/" + dir + "/GAIJI/";
    // A missing or unusable gaiji name leaves that path empty, which openRowFile turns into a null
    // file.
    if (nameKind(zen) == NameKind::Good) row.zenGaijiPath = gaiji + zen;
    if (nameKind(han) == NameKind::Good) row.hanGaijiPath = gaiji + han;
    accept(rows, std::move(row), titles);
  }
}

void readEbRecords(BookFile& catalog, const std::string& bookFolder, int count, std::vector<BookRow>& rows,
                   std::string* titles) {
  for (int i = 0; i < count && static_cast<int>(rows.size()) < kMaxBooks; ++i) {
    unsigned char record[40];
    if (!catalog.read(record, sizeof record)) return;
    BookRow row;
    // Record layout: title at bytes 2–31, book folder at 32–39; the body is that folder's START
    // file.
    row.name = titleOf(record + 2, 30);
    const std::string dir = field(record + 32, 8);
    if (row.name.empty() || nameKind(dir) != NameKind::Good) continue;
    row.bodyPath = bookFolder + "/" + dir + "/START";
    if (!isFile(row.bodyPath)) continue;
    accept(rows, std::move(row), titles);
  }
}

// The first row with the title wins, so a duplicate title later in the table is never reachable.
const BookRow* findRow(const std::string& name) {
  for (const BookRow& row : table())
    if (row.name == name) return &row;
  return nullptr;
}

// file is a member pointer, so one routine serves the body and both gaiji paths; an unknown title
// or empty path yields nullptr.
std::unique_ptr<BookFile> openRowFile(const std::string& name, std::string BookRow::*file) {
  ReaderLock lock;
  // An empty table is filled by a full rescan of getEDicPath first.
  if (table().empty()) {
    std::string ignored;
    checkEBDictionary(ignored);
  }
  const BookRow* row = findRow(name);
  if (!row || (row->*file).empty()) return nullptr;
  return BookFile::open(row->*file);
}

}  // namespace

std::vector<BookRow> bookTable() {
  ReaderLock lock;
  // Returns a copy, so callers can iterate without holding the lock.
  return table();
}

QStringList dictionaryTitles() {
  QStringList titles;
  for (const BookRow& row : bookTable()) titles << QString::fromStdString(row.name);
  return titles;
}

int getEDictionaryPath(const std::string& folder, std::string* titles) {
  ReaderLock lock;
  std::vector<BookRow> rows;
  const QDir dir(QString::fromStdString(folder));
  // Sorted by name, so that the table's order does not depend on the file system.
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& entry : entries) {
    // Stops scanning further entries once the shared cap is reached.
    if (static_cast<int>(rows.size()) >= kMaxBooks) break;
    std::string bookFolder = folder;
    // A folder given without a trailing slash gets one, so "/books" and "/books/" yield the same
    // paths.
    if (!bookFolder.empty() && bookFolder.back() != '/') bookFolder += '/';
    bookFolder += entry.toStdString();
    std::string catalogPath = bookFolder + "/CATALOG";
    // CATALOG is tried first; CATALOGS only if it is not a regular file.
    if (!isFile(catalogPath)) catalogPath = bookFolder + "/CATALOGS";
    if (!isFile(catalogPath)) continue;
    auto catalog = BookFile::open(catalogPath);
    if (!catalog) continue;
    unsigned char header[16];
    if (!catalog->read(header, sizeof header)) continue;
    // The header is big-endian: bytes 0–1 give the record count, bytes 2–3 a signed format word.
    // For 00 03 00 02 the count is 3 and the format 2, so three 164-byte records follow; a format
    // of 0 or any value from 0x8000 up reads 40-byte records.
    const int count = static_cast<int>(bigEndian(header, 2));
    const auto format = static_cast<int16_t>(bigEndian(header + 2, 2));
    if (format > 0)
      readEpwingRecords(*catalog, bookFolder, count, rows, titles);
    else
      readEbRecords(*catalog, bookFolder, count, rows, titles);
  }
  // The old table is replaced wholesale, even by an empty one when nothing was found.
  table() = std::move(rows);
  return 1;
}

std::string storedEDicFolder() {
  if (std::optional<QByteArray> stored = settings_files::readBytes(paths::preferences() + "/eDicPathData.txt")) {
    QByteArray& text = *stored;
    // A hand-edited file may end in a line end, which no folder name means.
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    if (!text.isEmpty()) return text.toStdString();
  }
  // Fallback when the preferences file is missing, unreadable, or empty after trimming.
  return (paths::home() + "/Documents/eDicFile/").toStdString();
}

}  // namespace pravella::edic

using namespace pravella::edic;

int setEDicPath(std::string path) {
  ReaderLock lock;
  // An empty path clears the override, so getEDicPath falls back to the stored folder.
  if (path.empty())
    folderSetting().reset();
  else
    folderSetting() = std::move(path);
  return 1;
}

std::string getEDicPath() {
  ReaderLock lock;
  return folderSetting() ? *folderSetting() : storedEDicFolder();
}

int checkEBDictionary(std::string& buffer) {
  ReaderLock lock;
  // Rescans the current folder, appending the accepted titles to buffer, then queues
  // kEDicCatalogReloaded with the new titles.
  getEDictionaryPath(getEDicPath(), &buffer);
  postAfterUnlock(kEDicCatalogReloaded, dictionaryTitles());
  return 1;
}

std::unique_ptr<BookFile> EBDictionaryFile(const std::string& name) {
  return openRowFile(name, &BookRow::bodyPath);
}

std::unique_ptr<BookFile> EBDictionaryZenKakuGaijiFile(const std::string& name) {
  return openRowFile(name, &BookRow::zenGaijiPath);
}

std::unique_ptr<BookFile> EBDictionaryHanKakuGaijiFile(const std::string& name) {
  return openRowFile(name, &BookRow::hanGaijiPath);
}

int EBDictionaryGraphFileSpec(const std::string& name, std::string& path) {
  ReaderLock lock;
  // Uses the table as it stands, without the first-use rescan the other lookups do.
  const BookRow* row = findRow(name);
  if (!row) return 0;
  // The figure file is the body file's sibling: ".../DIC1/DATA/HONMON2" gives
  // ".../DIC1/DATA/HONMONG". Its existence is not checked.
  path = std::filesystem::path(row->bodyPath).parent_path().string() + "/HONMONG";
  return 1;
}

int is_That_HONMON2_EPWING_V6(const std::string& name) {
  ReaderLock lock;
  if (table().empty()) {
    std::string ignored;
    checkEBDictionary(ignored);
  }
  const BookRow* row = findRow(name);
  // 1 only for a known book whose body is the HONMON2 file.
  return row && std::filesystem::path(row->bodyPath).filename() == "HONMON2" ? 1 : 0;
}
