#pragma once
// A large document read off the GUI thread before a view shows it (the memo, the memo sheet,
// the row memo view). A document of a million
// short lines takes seconds to read and would then never be laid out (see memo_height.h):
// read on the GUI thread, it would hold the window, the end of the application and the copies
// of what was typed elsewhere for all that time. Its plain text is read on a thread of its own
// first; only what a memo can show is then read into the memo, and what it cannot is shown as
// plain text (tall_document_view.h). A document that fits is parsed on that thread too, and
// then built into the view's document in short steps on the GUI thread (fillAside), between
// which the event loop, and so the end of the application, runs.

#include <QString>
#include <functional>
#include <memory>

#include "editors/ui/memo_height.h"

class QObject;
class QTextEdit;

namespace pravella::rtf {
class SteppedRead;
}

namespace pravella {

// Documents of more bytes than this are read aside first: below it a read takes a moment.
inline constexpr qint64 kReadAsideFromBytes = qint64{1} << 20;

// The bytes of the text of the document at `path` (an RTFD's TXT.rtf), 0 when unknown.
qint64 documentTextBytes(const QString& path);

struct AsideRead {
  QString path;
  QString text;           // its plain text: paragraphs end in "\n" when it was rich text
  bool readable = false;  // it read as what it was taken for
  bool tooTall = false;   // taller than a start can show in a memo measured as asked
  // Rich text that read and is not too tall: parsed, to be built into a view by fillAside.
  std::shared_ptr<rtf::SteppedRead> document;
};

// Reads `path` (rich text when `rich`, else a text file in any encoding text files come in) on
// a thread of its own, and calls `done` on the GUI thread with what it read, unless `receiver`
// (an object of the GUI thread) is gone by then.
void readAside(const QString& path, bool rich, const TextMeasure& measure, QObject* receiver,
               std::function<void(AsideRead)> done);
// The longest a step of fillAside holds the GUI thread, about.
inline constexpr int kFillStepMs = 20;

// Builds `document` into `edit`'s document (its content replaced) in steps of kFillStepMs,
// the event loop running between them, and its layout parked until all is in. Each step runs
// inside `loading` (which marks the view's content as being replaced, not edited) and leaves
// the document unmodified. No step runs once `still` says no (another document was chosen,
// the application ends); `done` runs after the last, the layout Qt's again, the caret at the
// start.
void fillAside(QTextEdit* edit, std::shared_ptr<rtf::SteppedRead> document, std::function<bool()> still,
               std::function<void(const std::function<void()>&)> loading, std::function<void()> done);
// How many fills are going (GUI thread).
int asideFillsGoing();
// How many reads are going, of every view (platform/read_aside.h). The end of the application
// does not wait for them. Any thread.
int asideReadsGoing();

}  // namespace pravella
