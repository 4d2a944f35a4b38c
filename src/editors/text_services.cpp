/*
 * Plain C-style text and file services: UTF-8 string length, search and left/right cuts,
 * conversion to and from Shift JIS, ISO-2022-JP and EUC-JP, the plain text of an RTFD file, a move
 * relative to the working folder, the diary path, an existence test and the date colour. Most
 * results come in two forms: a std::string form returning 1 or 0, and a char* form that runs the
 * same code through intoBuffer and copies the result NUL-terminated. String results are bounded by
 * a byte limit derived from TNumber. The shared state is the global dateFontColor and the working
 * folder read from current_fullPath.
 */
#include "editors/text_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lang/values.h"
#include "platform/entry_move.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/text_encoding.h"

// Red, green and blue components between 0 and 1; setDateFontColor replaces them only as a whole
// triple.
float dateFontColor[3] = {0.3f, 0.2f, 0.7f};

namespace {

// A null pointer becomes a null QString, so every function below treats it as empty text.
QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Eight bytes for each unit of TNumber, and zero if TNumber is not positive; with zero every
// delivery below fails.
std::size_t scratchBytes() { return static_cast<std::size_t>(TNumber > 0 ? TNumber : 0) * 8; }

// Gives `bytes` to `out` when they stay below `limit` bytes.
int deliver(const QByteArray& bytes, std::size_t limit, std::string& out) {
  // The bound is exclusive so that the char* form still has room for its NUL: with a limit of
  // 8000, 7999 bytes pass and 8000 are refused, leaving `out` untouched.
  if (static_cast<std::size_t>(bytes.size()) >= limit) return 0;
  out.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return 1;
}

// The char* forms: the same result, NUL-terminated in a scratch buffer.
template <typename F>
int intoBuffer(char* out, F&& f) {
  std::string s;
  // `out` is written only when `f` succeeds, and a null `out` still reports the result.
  const int r = f(s);
  if (r && out) {
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
  }
  return r;
}

int encodeTo(const char* text, const char* encoding, std::string& out) {
  bool ok = false;
  // A failed encoding hands on empty bytes rather than a partial lossy result.
  const QByteArray bytes = pravella::encoding::encodeLossy(fromUtf8(text), encoding, nullptr, &ok);
  return deliver(ok ? bytes : QByteArray(), scratchBytes(), out);
}

int decodeFrom(const char* bytes, const char* encoding, std::string& out) {
  bool ok = false;
  // The input is read up to its first NUL byte; the decoded text goes out as UTF-8.
  const QString text = pravella::encoding::decode(QByteArray(bytes ? bytes : ""), encoding, &ok);
  return deliver(ok ? text.toUtf8() : QByteArray(), scratchBytes(), out);
}

// A name not beginning with "/" is a path component under the working folder.
QString inWorkingFolder(const char* path) {
  const QString p = fromUtf8(path);
  // Example: with a working folder of "/home/a//", "x.txt" becomes "/home/a/x.txt"; with "/" it
  // becomes "/x". An empty working folder leaves the name as it is.
  if (p.startsWith(u'/') || current_fullPath.empty()) return p;
  QString base = QString::fromStdString(current_fullPath);
  while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
  return base == QLatin1String("/") ? base + p : base + u'/' + p;
}

// Anything at the path, a dangling symbolic link included.
bool somethingAt(const QString& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as present.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

// Counts UTF-16 code units, so a character outside the BMP counts 2.
int strlenUTF8(const char* text) { return static_cast<int>(fromUtf8(text).size()); }

int searchStringUTF8(const char* text, const char* pattern) {
  const QString t = fromUtf8(text);
  const QString p = fromUtf8(pattern);
  // An empty pattern gives -1, not 0; the index found is in UTF-16 code units.
  if (p.isEmpty() || p.size() > t.size()) return -1;
  return static_cast<int>(t.indexOf(p, 0, Qt::CaseSensitive));
}

int leftStringUTF8(const char* text, int n, std::string& out) {
  const QString t = fromUtf8(text);
  // Example: with "abcdef", n = 10 gives the whole text and n = -2 gives an empty one.
  const qsizetype k = std::clamp<qsizetype>(n, 0, t.size());
  return deliver(t.left(k).toUtf8(), scratchBytes(), out);
}
int leftStringUTF8(const char* text, int n, char* out) {
  return intoBuffer(out, [&](std::string& s) { return leftStringUTF8(text, n, s); });
}

int rightStringUTF8(const char* text, int n, std::string& out) {
  const QString t = fromUtf8(text);
  const qsizetype k = std::clamp<qsizetype>(n, 0, t.size());
  return deliver(t.right(k).toUtf8(), scratchBytes(), out);
}
int rightStringUTF8(const char* text, int n, char* out) {
  return intoBuffer(out, [&](std::string& s) { return rightStringUTF8(text, n, s); });
}

int stringToShiftJIS(const char* text, std::string& out) {
  return encodeTo(text, pravella::encoding::kShiftJIS, out);
}
int stringToShiftJIS(const char* text, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringToShiftJIS(text, s); });
}
int stringToJIS(const char* text, std::string& out) {
  return encodeTo(text, pravella::encoding::kIso2022JP, out);
}
int stringToJIS(const char* text, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringToJIS(text, s); });
}
int stringToEUC(const char* text, std::string& out) {
  return encodeTo(text, pravella::encoding::kEucJP, out);
}
int stringToEUC(const char* text, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringToEUC(text, s); });
}

int stringFromShiftJIS(const char* bytes, std::string& out) {
  return decodeFrom(bytes, pravella::encoding::kShiftJIS, out);
}
int stringFromShiftJIS(const char* bytes, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringFromShiftJIS(bytes, s); });
}
int stringFromJIS(const char* bytes, std::string& out) {
  return decodeFrom(bytes, pravella::encoding::kIso2022JP, out);
}
int stringFromJIS(const char* bytes, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringFromJIS(bytes, s); });
}
int stringFromEUC(const char* bytes, std::string& out) {
  return decodeFrom(bytes, pravella::encoding::kEucJP, out);
}
int stringFromEUC(const char* bytes, char* out) {
  return intoBuffer(out, [&](std::string& s) { return stringFromEUC(bytes, s); });
}

int getRTFDDocumentFromFilePath(const char* path, std::string& out) {
  const QString p = fromUtf8(path);
  // The extension test is exact: "RTFD" is not an RTFD document here.
  if (QFileInfo(p).suffix() != QLatin1String("rtfd")) return 0;
  // Here the bound is TNumber bytes itself, and a result of exactly that size is accepted.
  const QByteArray text = pravella::plainTextOfRichTextFile(p).toUtf8();
  if (static_cast<std::size_t>(text.size()) > static_cast<std::size_t>(TNumber > 0 ? TNumber : 0)) return 0;
  out.assign(text.constData(), static_cast<std::size_t>(text.size()));
  return 1;
}
int getRTFDDocumentFromFilePath(const char* path, char* out) {
  return intoBuffer(out, [&](std::string& s) { return getRTFDDocumentFromFilePath(path, s); });
}

int moveFileForVK(const char* source, const char* target) {
  const QString from = inWorkingFolder(source);
  const QString to = inWorkingFolder(target);
  // An existing target, a dangling link included, is never overwritten, and a missing source fails
  // before any move.
  if (from.isEmpty() || to.isEmpty() || somethingAt(to) || !somethingAt(from)) return 0;
  // Onto another file system the copy is whole before the original goes.
  return pravella::moveEntry(from, to).ok ? 1 : 0;
}

void getUserDiaryPath(std::string& out) { out = pravella::paths::diary().toStdString(); }
void getUserDiaryPath(char* out) {
  std::string s;
  getUserDiaryPath(s);
  // A path too long for the scratch buffer leaves `out` as it was, with nothing to tell the
  // caller.
  if (out && s.size() < scratchBytes()) {
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
  }
}

int fileExistsAtFullPath(const char* path) {
  // QFileInfo follows links, so unlike somethingAt a dangling link reads as 0 here; 2 is a folder
  // and 1 is anything else.
  const QFileInfo info(fromUtf8(path));
  if (!info.exists()) return 0;
  return info.isDir() ? 2 : 1;
}

void setDateFontColor(double red, double green, double blue) {
  // A NaN fails both comparisons, so it is refused like any value outside 0 to 1, e.g. (1.2, 0, 0)
  // changes nothing.
  auto inRange = [](double v) { return v >= 0.0 && v <= 1.0; };
  if (!inRange(red) || !inRange(green) || !inRange(blue)) return;
  dateFontColor[0] = static_cast<float>(red);
  dateFontColor[1] = static_cast<float>(green);
  dateFontColor[2] = static_cast<float>(blue);
}
