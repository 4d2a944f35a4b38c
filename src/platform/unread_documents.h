#pragma once
// Rich text documents that a view could not read whole. What is shown of such a document (empty,
// or the part that read) must never silently take its place: before a save replaces it, the
// file is copied aside as "<name>.unreadable" (a free name), where the user finds it as it was.

#include <QString>

#include "platform/atomic_file.h"

namespace pravella {

// A view read `path` and found it whole (false: it ended early or broke off, or is no rich
// text). Only what is noted as not whole, or whose text does not begin as rich text, is kept
// aside at its next save.
void noteDocumentRead(const QString& path, bool whole);

// Whether the file (or an RTFD's text file) at `path` would be kept aside before a save.
bool keptAsideWhenSaved(const QString& path);

// Called before a rich text document at `path` is replaced. A text there that does not read
// whole as rich text is copied (the whole package for an RTFD) to a free name
// "<name>.unreadable" beside it; a failure to do so refuses the save with the reason. Copies
// in the recovery folder are the application's own and are never kept aside.
WriteResult keepUnreadableDocumentAside(const QString& path);

}  // namespace pravella
