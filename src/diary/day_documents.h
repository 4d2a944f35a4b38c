#pragma once
// The file side of a day's documents, without any window: how a memo is named, how names
// typed by the user become file names, where a symbolic link leads, and how a document goes
// to the Trash.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

class QTextDocument;

namespace pravella {

// What the file manager calls the extension: the text after the last full stop, when that stop
// is not the first character ("notes" and ".profile" have none).
QString fileExtension(const QString& name);
// The name without its extension (and without the full stop before it).
QString withoutExtension(const QString& name);
// The name a list shows: an rtfd package without its ".rtfd", any other name in full.
QString documentDisplayName(const QString& name);

// The file system takes at most this many bytes in one name.
inline constexpr int kLongestFileName = 255;
// `stem` + `tail` as one file name of at most `maxBytes` bytes in UTF-8: the stem is cut at a
// character's end (never inside one, nor between the halves of a surrogate pair); the tail
// (a number, an extension) stays whole.
QString fitFileName(const QString& stem, const QString& tail, int maxBytes = kLongestFileName);

// The name field's cleaning: "/" becomes "_" and ":" becomes ";". A leading full stop would
// hide the document from every day list for good, so each leading "." becomes "_" as well.
QString cleanDocumentName(QString name);

// The name of a new memo saved without a typed name: its first line when that is 1 to 50
// characters long ("■ " alone gives an empty name: the user is asked), otherwise the time of
// the save as "%4d%02d%02d-%02d%02d%02d".
QString nameForNewMemo(const QString& firstLine, const QDateTime& now);

// The new name when a row of the day list is renamed: a typed name ending in ".rtfd" stays;
// otherwise an rtfd package keeps being one (last path component of the typed text + ".rtfd");
// any other file takes the typed text as it is.
QString tableRenameTarget(const QString& oldName, const QString& typed);
// The new name when the name field renames the shown document `oldName` to the typed `name`
// (its last path component): the document keeps its kind and extension. A typed name that
// ends in it stays; a typed "rtf" or "rtfd" is taken for the document's own of the two (a
// plain file named ".rtfd" could never be saved again); any other name gets the extension
// appended. A document without an extension takes the name as it is.
QString fieldRenameTarget(const QString& oldName, const QString& name);
// The package a save makes of the shown plain RTF document `shownName`, named by the name field's
// text `field`. The field shows the name without its extension, so unchanged it is the whole
// stem ("B.001" of B.001.rtf, "trailing." of trailing..rtf); a name typed there loses only a
// typed "rtf" or "rtfd", which names the kind, as in a rename. A name that would pass 255 bytes
// loses characters at the end of its stem until it fits.
QString packageNameFromField(const QString& shownName, const QString& field);
// `path`, or when something is there (a dangling link included), the first free "stem_N.rtfd"
// beside it: free of a plain "stem_N.rtf" too, which would be another document of the same name.
QString freeDocumentPath(const QString& path);
// The package the edit of the plain RTF document `rtf` is saved as when the plain file cannot
// hold it (an attached file that is no picture): the package of its name beside it, or when
// that is another document, the first free "x_N.rtfd". A name with no room for the package's
// extension loses characters at the end of its stem.
QString packageForEditOfPlainRtf(const QString& rtf);
// Where the edit `doc` of the document at `path` goes instead of `path`: the package above when
// `path` is a plain RTF file that cannot hold `doc` whole; empty when `path` takes it as it is.
QString packageForEdit(const QString& path, const QTextDocument& doc);
// Where the edit of the plain RTF document `rtf` went when the package of its own name is
// another document: "Saved as "x_1" ("x" is another document)", as the status line begins it.
QString savedBesideItsNamesPackage(const QString& package, const QString& rtf);
// Where the edit of the plain RTF document `rtf` went when its package is no other document's:
// "Saved as "x": "x.rtf" cannot hold its attached file and stays as it was before the edit.", or
// only "Saved as "x"." when the plain file is gone.
QString savedAsPackageOfPlainRtf(const QString& package, const QString& rtf);

// Where a symbolic link finally leads: relative targets are taken against the folder of the
// link that holds them, and a chain of links is followed for at most `maxHops` links. A path
// that is no link comes back as it is; nullopt for a chain that loops or is too long.
std::optional<QString> resolveSymbolicLink(const QString& path, int maxHops = 32);

// Renames the entry at the bytes `from` to the bytes `to`, never over an entry that is there
// (a dangling link included). False, with errno set, when it did not move.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to);

struct TrashResult {
  bool ok = false;
  QString trashedPath;  // where the file now is (files/ of the Trash)
  QString error;        // a sentence for the user when !ok
};

// Moves one file or folder into the freedesktop Trash (paths::trash(): files/ and info/). A name
// taken there becomes "name.%03d.ext" (counter from 1; notes -> "notes.001."), and the info/
// entry ".trashinfo" records where it came from and when. A path that does not exist is not
// moved (ok, with an empty trashedPath). On failure nothing has moved and no entry is left.
TrashResult moveToTrash(const QString& path, const QDateTime& when = QDateTime::currentDateTime());

}  // namespace pravella
