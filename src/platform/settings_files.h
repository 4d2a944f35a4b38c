#pragma once
// Files the application keeps for the user and reads again (lists, tables, the document
// template, the mail account, the recent memos, the remembered string): every read of one goes
// through here. A missing one means the defaults, without a word. One that is there but cannot
// be used is reported and moved aside beside itself as "name.damaged" ("name-2.damaged", ...
// when that is taken), so that the defaults the application goes on with never overwrite what
// the user had, and nothing of it is lost. Where the move itself fails the folder is not
// writable, and no save can replace the file. Only a regular file is read, within a bound: a
// named pipe, a device or a folder in a file's place is refused by name and left where it is
// (no save replaces one either: `writeFileAtomically` refuses it).
//
// What is reported goes to the console at once and to the window that shows it
// (`showReportsThrough`): the user learns why the list is empty before anything is saved.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace pravella::settings_files {

// The bound of a settings file read as bytes or text: a list of names, a folder's path, a
// remembered string.
inline constexpr qint64 kMaxSettingsBytes = qint64{16} << 20;

// Reports `path` as unusable for `reason` and moves it aside. The report, a sentence naming
// the file, what is wrong and where it went (what the console got, without the line end).
QString setAside(const QString& path, const QString& reason);

// Reports `path` as refused for `reason` and leaves it where it is: for a file that is not
// damaged but cannot be taken (a named pipe, a device, a folder; one the application only reads
// and never writes). The report, as setAside gives it.
QString refuse(const QString& path, const QString& reason);

// The readers of property_list.h for a settings file: nullopt without a report for a missing
// file; nullopt for one that cannot be read or is no array of strings / no property list, which
// is set aside (or refused where it is, see above), with the report in *report when given.
std::optional<QStringList> readStringArray(const QString& path, QString* report = nullptr);
std::optional<QVariant> readFile(const QString& path, QString* report = nullptr);

// What becomes of a file that cannot be used: set aside (or refused where it is) and said, or
// left as it is without a word, for files whose own keeper speaks of them (the copies in the
// recovery folder, offered as they are).
enum class WhenUnusable { SetAside, LeaveAlone };

// Lists kept in several files that make one table (a row in each, side by side), read as
// readStringArray reads each. Where one cannot be used, every other one that is there goes
// aside too (its rows mean nothing without it, and the next save of the table would write over
// it) and all of them are nullopt. The reports, one sentence each, in *report.
std::vector<std::optional<QStringList>> readListsOfOneTable(const QStringList& paths, QString* report = nullptr,
                                                            WhenUnusable when = WhenUnusable::SetAside);

// A settings file's bytes, at most `maxBytes`: nullopt without a report for a missing file;
// one that is larger is set aside, one that is no regular file refused where it is.
std::optional<QByteArray> readBytes(const QString& path, qint64 maxBytes = kMaxSettingsBytes,
                                    QString* report = nullptr);
// The same for a file the application only reads and makes again when asked (the memo
// database): whatever keeps it from being read, it is left where it is.
std::optional<QByteArray> readBytesLeftInPlace(const QString& path, qint64 maxBytes = kMaxSettingsBytes,
                                               QString* report = nullptr);
// readBytes as UTF-8 text; bytes that are not UTF-8 are damage, set aside.
std::optional<QString> readText(const QString& path, qint64 maxBytes = kMaxSettingsBytes, QString* report = nullptr);

// The document template: the user's Preferences/template.rtf, else the shipped one. A user's
// template that does not read as rich text is set aside and the shipped one read instead.
// False (the document empty) when neither reads.
bool readDocumentTemplate(QTextDocument& doc);

// The window's part: `show` is given every report from now on (on the thread that made it),
// and at once those made before (at start, before any window was there), in one text. Empty:
// reports are kept again until the next window takes them.
void showReportsThrough(std::function<void(const QString& reports)> show);

}  // namespace pravella::settings_files
