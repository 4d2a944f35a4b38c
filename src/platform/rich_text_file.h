#pragma once
// Rich text documents on disk: a .rtf file, or an RTFD document, which is a folder holding
// TXT.rtf and its attachment files. Reading takes either (as a memo view reads any rich text
// document); writing is atomic, an RTFD through a temporary folder that is renamed into place.

#include <QString>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/rtf.h"

namespace pravella {

// The text file inside an RTFD folder.
inline constexpr const char* kRtfdTextName = "TXT.rtf";

// Anything larger than this is no text document; reading it whole would only waste memory.
inline constexpr qint64 kMaxRichTextBytes = qint64{1} << 30;

// Whether `path` names an RTFD document by its extension: a folder the user sees and chooses
// as one file, never opened as a folder.
bool isRtfdPackageName(const QString& path);

// Reads the RTF file or RTFD folder at `path` into `doc` (its old content is replaced). False
// when nothing there reads as rich text; the document is then empty. A truncated file gives
// what could be read (true); a missing attachment is left out with a console line.
bool readRichTextFile(const QString& path, QTextDocument& doc);

// What a read of a rich text document found, for a view that says so.
struct RichTextRead {
  enum class Outcome {
    Whole,        // read to its end
    Partial,      // it ended early or broke off: what came before was read
    NotRichText,  // it is there but is no rich text (plain text, other bytes); nothing was read
    CannotRead,   // it cannot be opened or read (no permission, a folder, a link loop...)
    Missing,      // nothing is there
  };
  Outcome outcome = Outcome::Missing;
  QString reason;  // the system's reason when it cannot be read
  bool shown() const { return outcome == Outcome::Whole || outcome == Outcome::Partial; }
};

// readRichTextFile with what it found. A document that does not read whole is noted, so that
// its next save keeps the file aside first (see unread_documents.h).
RichTextRead readRichTextDocument(const QString& path, QTextDocument& doc);
// The same read in two halves (rtf::SteppedRead): the file read and parsed here, on any thread;
// the document built later on its own. Null when the file cannot be read.
std::shared_ptr<rtf::SteppedRead> parseRichTextFile(const QString& path);

// Writes `doc` as an RTFD folder at `path`, replacing what is there only when the whole new
// document has been written.
// `stopped`, when given, is asked between the steps of a long write (and between the pieces of
// its text): once it says so, the write fails with kWriteStopped and what is at `path` stays.
WriteResult writeRtfdFile(const QString& path, const QTextDocument& doc, const std::function<bool()>& stopped = {});

// Writes `doc` as a single RTF file, pictures embedded; `stopped` as above.
WriteResult writeRtfFile(const QString& path, const QTextDocument& doc, const std::function<bool()>& stopped = {});
// writeRtfFile for a user's edit: an attached file that is no picture has no place in a plain
// .rtf, and the write fails saying so rather than drop it, with nothing written. The views send
// such an edit to a package first (packageForEdit, diary/day_documents.h).
WriteResult writeWholeRtfFile(const QString& path, const QTextDocument& doc);

// The plain text of a rich text document, paragraphs separated by "\n"; attachments stay as
// U+FFFC. *ok (when given) says whether the file read as rich text.
QString plainTextOfRichTextFile(const QString& path, bool* ok = nullptr);

// The plain text of a document in the same form.
QString plainTextOf(const QTextDocument& doc);

// `text` (a selection or a document's raw text) with its paragraph and line separators as "\n".
QString withLineFeeds(QString text);

}  // namespace pravella
