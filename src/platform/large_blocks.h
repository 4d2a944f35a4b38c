#pragma once
// Large blocks of memory kept as mappings of their own.
//
// A text document grows its storage (its text, its table of pieces, its table of paragraphs)
// by doubling. The C library serves a block below its mapping threshold from the heap, and a
// heap block that grows is copied whole to a new place; that threshold rises by itself up to
// 32 MB as the application frees large blocks. A memo of a few hundred thousand lines then
// copies tens of megabytes at a time as text goes in, holding the window for a tenth of a
// second or more at each doubling. A block that is a mapping of its own grows by remapping its
// pages, without a copy.

namespace pravella {

// Fixes the threshold so that blocks of a megabyte or more are mappings of their own. It is done
// as the program is loaded, before anything is allocated (a large block freed to the heap
// would be taken for a growing one, and copied at each growth); calling it again is harmless,
// and the call links this in.
void keepLargeBlocksMapped();

}  // namespace pravella
