#pragma once
// Settings files the application keeps for the user (lists, the document template, the mail
// account, the host list): a missing one means the defaults, without a word. One that is there
// but cannot be used is reported on the console and moved aside beside itself as
// "name.damaged" ("name-2.damaged", ... when that is taken), so that the defaults the
// application goes on with never overwrite what the user had, and nothing of it is lost.
// Where the move itself fails the folder is not writable, and no save can replace the file.

#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QVariant>

#include <optional>

namespace pravella::settings_files {

// Reports `path` as unusable for `reason` and moves it aside. The report, a sentence naming
// the file, what is wrong and where it went (what the console got, without the line end).
QString setAside(const QString& path, const QString& reason);

// The readers of property_list.h for a settings file: nullopt without a report for a missing
// file; nullopt for one that cannot be read or is no array of strings / no property list, which
// is set aside, with the report in *report when given.
std::optional<QStringList> readStringArray(const QString& path, QString* report = nullptr);
std::optional<QVariant> readFile(const QString& path, QString* report = nullptr);

// The document template: the user's Preferences/template.rtf, else the shipped one. A user's
// template that does not read as rich text is set aside and the shipped one read instead.
// False (the document empty) when neither reads.
bool readDocumentTemplate(QTextDocument& doc);

}  // namespace pravella::settings_files
