#pragma once
// The direction of a long document's paragraphs, fixed while none can run right to left.
//
// Qt gives each paragraph the direction of its first strong letter, looked up anew for every
// paragraph each time the layout places them; after an edit it places every paragraph below it
// again, so a key typed at the top of a memo of 300,000 lines spends most of its time in that
// look-up. A document with no right-to-left letter at all reads left to right in every
// paragraph either way: it gets that direction as its default, and the look-up is skipped. As
// soon as a right-to-left letter goes in (typed, pasted, read), the document goes back to the
// look-up, so such a paragraph shows as before. The default is the document's alone: nothing of
// it is written to the file.

class QTextDocument;

namespace pravella {

// Paragraphs from which a document's direction is settled this way (below it the look-up is
// quick anyway).
inline constexpr int kSettledDirectionFromBlocks = 10000;

// Settles `doc`'s default direction for its text now (best while its layout is parked: the
// change then costs nothing) and keeps it right while the document changes.
void settleTextDirection(QTextDocument& doc);

// Whether `doc`'s direction is fixed left to right by settleTextDirection.
bool textDirectionSettled(const QTextDocument& doc);

}  // namespace pravella
