/*
 * Opens, resolves, writes and reads the files a language program names. Each save first resolves
 * the name to a full path, reports an error if that fails, then writes atomically through the
 * platform layer, and reportedSave turns the outcome into the returned bool. Failure messages show
 * the name as the program gave it.
 */
#include "lang/stdlib/file_access.h"

#include <algorithm>
#include <new>

#include <QByteArray>
#include <QFile>

#include "lang/report.h"
#include "lang/save_refusal.h"
#include "lang/values.h"
#include "lang/variables.h"
#include "platform/atomic_file.h"

namespace pravella {

UniqueFile openLanguageFile(std::string_view name, const char* mode) {
  return UniqueFile(vk_fopen(name, mode));
}

bool resolveLanguagePath(std::string_view name, std::string& full) {
  // NowLoadSaveName is set only once a full path is found, so a failed resolution leaves it
  // unchanged.
  if (!changeFullPath(name, full, kPathBytes)) return false;
  NowLoadSaveName = full;
  return true;
}

namespace {

// Failures name the file as the program gave it.
QString shownName(std::string_view name) {
  return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace

namespace {

// The full path of a name to save to; false after the reason when it gives none.
bool savePath(std::string_view name, std::string& full) {
  if (resolveLanguagePath(name, full)) return true;
  error_disp("Can't open the save file.");
  return false;
}

}  // namespace

bool writeLanguageFile(std::string_view name, std::string_view bytes, std::int64_t zeros) {
  std::string full;
  if (!savePath(name, full)) return false;
  // fromRawData does not copy, so `bytes` must stay valid until the write returns.
  const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return reportedSave(writeFileAtomicallyAt(QFile::decodeName(full.c_str()), zeros, data, shownName(name)));
}

bool writeLanguageFileInPieces(std::string_view name, const std::function<std::string_view()>& next) {
  std::string full;
  if (!savePath(name, full)) return false;
  const PieceSource pieces = [&next]() -> QByteArrayView {
    const std::string_view piece = next();
    return QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size()));
  };
  return reportedSave(writeFileAtomicallyInPieces(QFile::decodeName(full.c_str()), pieces, shownName(name)));
}

bool readRest(std::FILE* f, std::string& bytes, std::size_t maxBytes) {
  char buf[65536];
  std::size_t n;
  try {
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
      // This is the room left, zero once bytes already holds maxBytes, so the subtraction cannot
      // wrap. With maxBytes 100, 90 held and a read of 20, 20 > 10 fails, and the bytes read so
      // far stay appended.
      if (n > maxBytes - std::min(maxBytes, bytes.size())) return false;
      bytes.append(buf, n);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A read error gives false even when some bytes were appended.
  return !std::ferror(f);
}

bool readExactly(std::FILE* f, void* into, std::size_t n) { return n == 0 || std::fread(into, 1, n, f) == n; }

}  // namespace pravella
