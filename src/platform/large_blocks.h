#pragma once
// Large blocks of memory made mappings of their own while a long document goes in.
//
// A text document grows its storage (its text, its table of pieces, its table of paragraphs)
// by doubling. The C library serves a block below its mapping threshold from the heap, and a
// heap block that grows is copied whole to a new place; that threshold rises by itself up to
// 32 MB as the application frees large blocks. A memo of a few hundred thousand lines then
// copies tens of megabytes at a time as text goes in, holding the window for a tenth of a
// second or more at each doubling. A block that is a mapping of its own grows by remapping its
// pages, without a copy, and stays a mapping.
//
// Not for good: with every block of a megabyte a mapping, the work on long lines (whose layout
// takes and gives back blocks of megabytes all the time) would fault its memory in anew each
// time, several times slower.

namespace pravella {

// While held (by any number of holders), blocks of a megabyte or more are made mappings of their
// own. The last release
// leaves the library as it sets itself at most (blocks from 32 MB mapped, the heap's top kept
// up to 64 MB). GUI thread.
void holdLargeBlocksMapped();
void releaseLargeBlocksMapped();
// Whether they are held now.
bool largeBlocksMapped();

}  // namespace pravella
