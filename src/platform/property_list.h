#pragma once
// Property-list files in XML form, as the diary's .dat files keep them (recent memos,
// launcher entries, bookmarks, host lists: mostly arrays of strings). Values map to QVariant:
// string -> QString, integer -> qlonglong, real -> double, true/false -> bool,
// data -> QByteArray, date -> QDateTime, array -> QVariantList, dict -> QVariantMap.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/bounded_read.h"

namespace pravella::plist {

struct ParseResult {
  std::optional<QVariant> value;  // empty when the text was refused
  QString error;                  // why it was refused
};

ParseResult parse(const QByteArray& xml);
QByteArray serialize(const QVariant& value);

// The largest file read: a table's cells, mapped rather than read, and a value tree of settings,
// which takes many times its text in memory.
inline constexpr qint64 kMaxStringArrayBytes = qint64{1} << 30;
inline constexpr qint64 kMaxPropertyListBytes = qint64{64} << 20;

// Reads a file that must hold an array of strings. Refuses (nullopt, with a reason) a missing
// or unreadable file, one that is no regular file (a named pipe or a device is never opened
// for good: it would never end) or is larger than the bound, malformed XML, and a root that is
// not an array of strings. `refusal`, when given, tells a file that was not read at all (its
// kind) from one that was (None).
std::optional<QStringList> readStringArray(const QString& path, QString* error = nullptr,
                                           ReadRefusal* refusal = nullptr);
WriteResult writeStringArray(const QString& path, const QStringList& strings);
// The same for `count` strings given one by one by `at` (called once each, in order), written
// piece by piece, never whole in memory. The bytes are those serialize() gives for the array;
// a character XML cannot hold is left out, and half a surrogate pair is written as U+FFFD.
// Any thread, as long as what `at` reads is not changed meanwhile.
WriteResult writeStringArray(const QString& path, qsizetype count, const std::function<QStringView(qsizetype)>& at);

// The bytes writeStringArray writes, piece by piece, for a writer that puts them in place itself
// (files replaced together). `at` must stay valid while the pieces are taken.
PieceSource stringArrayPieces(qsizetype count, std::function<QStringView(qsizetype)> at);

std::optional<QVariant> readFile(const QString& path, QString* error = nullptr, ReadRefusal* refusal = nullptr);
WriteResult writeFile(const QString& path, const QVariant& value);

}  // namespace pravella::plist
