#pragma once
// The first part of a file too big for the finder's preview to show whole: a preview needs a
// few screens of it, and reading, decoding and laying out 50 MB would hold the window for
// minutes. Read on a thread of its own (platform/read_aside.h); nothing here touches a widget.

#include <QString>

namespace pravella::finder {

// A text or rich text file of more bytes than this is previewed by its first part.
inline constexpr qint64 kWholePreviewBytes = qint64{512} << 10;
// About the bytes of that part, whatever its line ends.
inline constexpr qint64 kPreviewHeadChars = qint64{64} << 10;

struct PreviewHead {
  QString text;  // the note saying it is a part, then the part; or why nothing is shown
  bool readable = false;
};

// The first part of the text file `path`, decoded by the character-code tag (see
// decodeForPreview), ending at a line's end where one is near.
PreviewHead readTextHead(const QString& path, int charCodeTag);
// The plain text of the first part of the rich text document `path` (an RTF file or RTFD).
PreviewHead readRichTextHead(const QString& path);

// "Only the first part is shown (64 KB of 50.0 MB): the file is too big to preview whole."
QString partialPreviewNote(qint64 shownBytes, qint64 totalBytes);

}  // namespace pravella::finder
