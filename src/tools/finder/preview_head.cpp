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

// The part up to its last line end ("\n", "\r\n" or a lone "\r"), unless that would leave
// too little: a line as long as the part is cut where the part ends.
template <class Text>
Text atLineEnd(const Text& head) {
  qsizetype at = head.size() - 1;
  while (at >= 0 && head[at] != u'\n' && head[at] != u'\r') --at;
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
  QByteArray bytes = atLineEnd(read.data);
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
  const QString text = atLineEnd(plain.text.left(kPreviewHeadChars));
  head.readable = true;
  head.text = partialPreviewNote(read.data.size(), QFileInfo(file).size()) + QStringLiteral("\n\n") + text;
  return head;
}

}  // namespace pravella::finder
