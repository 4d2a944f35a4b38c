#include "tools/finder/preview_head.h"

#include <QFileInfo>
#include <QLocale>

#include "platform/bounded_read.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "tools/finder/finder_files.h"

namespace pravella::finder {

namespace {

QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

// The part up to the last line's end in it, unless that would leave too little, and of at
// most kPreviewHeadLines lines.
template <class Text, class Char>
Text atLineEnd(const Text& head, Char feed) {
  qsizetype at = -1;
  for (int line = 0; line < kPreviewHeadLines; ++line) {
    const qsizetype next = head.indexOf(feed, at + 1);
    if (next < 0) break;
    at = next;
  }
  if (at >= 0 && head.indexOf(feed, at + 1) >= 0) return head.left(at + 1);  // the lines' limit
  return at >= head.size() / 2 ? head.left(at + 1) : head;
}

}  // namespace

QString partialPreviewNote(qint64 shownBytes, qint64 totalBytes) {
  return QStringLiteral("Only the first part is shown (%1 of %2): the file is too big to preview whole.")
      .arg(sizeText(shownBytes), sizeText(totalBytes));
}

PreviewHead readTextHead(const QString& path, int charCodeTag) {
  PreviewHead head;
  const BoundedRead read = readRegularFileHead(path, kPreviewHeadChars);
  if (!read) {
    head.text = read.error;
    return head;
  }
  QByteArray bytes = atLineEnd(read.data, '\n');
  // Cut inside a character, a strict decoding fails: a few bytes less end before it.
  QString text = decodeForPreview(bytes, charCodeTag);
  for (int less = 1; less <= 6 && text == QLatin1String(kCouldNotDecode) && bytes.size() > less; ++less)
    text = decodeForPreview(bytes.left(bytes.size() - less), charCodeTag);
  head.readable = text != QLatin1String(kCouldNotDecode);
  const qint64 total = QFileInfo(path).size();
  head.text = head.readable ? partialPreviewNote(bytes.size(), total) + QStringLiteral("\n\n") + text : text;
  return head;
}

PreviewHead readRichTextHead(const QString& path) {
  PreviewHead head;
  const bool folder = QFileInfo(path).isDir();
  const QString file = folder ? path + u'/' + QLatin1String(kRtfdTextName) : path;
  // Formatting takes bytes of its own: a few times the characters shown are read.
  const BoundedRead read = readRegularFileHead(file, kPreviewHeadChars * 4);
  if (!read) {
    head.text = read.error;
    return head;
  }
  const rtf::PlainText plain = rtf::readPlainText(read.data);
  if (!plain.read.ok) {
    head.text = QString::fromLatin1(kCouldNotDecode);
    return head;
  }
  const QString text = atLineEnd(plain.text.left(kPreviewHeadChars), u'\n');
  head.readable = true;
  head.text = partialPreviewNote(read.data.size(), QFileInfo(file).size()) + QStringLiteral("\n\n") + text;
  return head;
}

}  // namespace pravella::finder
