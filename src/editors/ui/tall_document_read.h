#pragma once
// A large document read off the GUI thread before the memo shows it. A document of a million
// short lines takes seconds to read and would then never be laid out (see memo_height.h):
// read on the GUI thread, it would hold the window, the end of the application and the copies
// of what was typed elsewhere for all that time. Its plain text is read on a thread of its own
// first; only what a memo can show is then read into the memo, and what it cannot is shown as
// plain text (tall_document_view.h).

#include <QString>
#include <functional>

#include "editors/ui/memo_height.h"

class QObject;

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
};

// Reads `path` (rich text when `rich`, else a text file in any encoding text files come in) on
// a thread of its own, and calls `done` on the GUI thread with what it read, unless `receiver`
// (an object of the GUI thread) is gone by then.
void readAside(const QString& path, bool rich, const TextMeasure& measure, QObject* receiver,
               std::function<void(AsideRead)> done);
// How many reads are going, of every view (platform/read_aside.h). The end of the application
// does not wait for them. Any thread.
int asideReadsGoing();

}  // namespace pravella
