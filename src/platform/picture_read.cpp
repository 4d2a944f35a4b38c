#include "platform/picture_read.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace pravella {

namespace {

// Bytes of a decoded picture of `size`, four a pixel as the decoders allocate at most.
qint64 decodedBytes(QSize size) { return qint64(size.width()) * size.height() * 4; }

// A PNG's interlace byte (1 for Adam7), or -1 for a file that is no PNG.
int pngInterlace(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = file.read(29);
  if (head.size() < 29 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") return -1;
  return head[28];
}

// Whether the PNG decoder must make the whole picture of `size` before it can scale it, and
// that is more than `limit`: it scales as it reads only what decodes to 32 bits a pixel (not
// grey, indexed or 16 bits a channel) and is not interlaced. Other decoders that scale (JPEG)
// do so as they decode at any depth.
bool wholeFirstTooBig(const QString& path, QSize size, QImage::Format format, qint64 limit) {
  if (format == QImage::Format_Invalid) return false;
  const int interlace = pngInterlace(path);
  if (interlace < 0) return false;
  const int bits = QImage::toPixelFormat(format).bitsPerPixel();
  return (bits != 32 || interlace != 0) && (qint64(size.width()) * bits + 7) / 8 * size.height() > limit;
}

QSize scaledWithin(QSize size, QSize box) {
  if (!box.isValid() || (size.width() <= box.width() && size.height() <= box.height())) return size;
  return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

PictureRead readPicture(const QString& path, QSize fit) {
  PictureRead read;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  read.fullSize = reader.size();
  const QImage::Format format = reader.imageFormat();  // before a read: a failed one forgets it
  if (!reader.canRead()) {
    read.why = QStringLiteral("not a picture");
    return read;
  }
  const QString tooBig =
      QStringLiteral("too big: %1 x %2").arg(read.fullSize.width()).arg(read.fullSize.height());
  QSize target = scaledWithin(read.fullSize, fit);
  const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
  const bool canScale = reader.supportsOption(QImageIOHandler::ScaledSize);
  // Without scaled decoding of its own, a decoder makes the whole picture first.
  if (!canScale && read.fullSize.isValid() && limit > 0 && decodedBytes(read.fullSize) > limit) {
    read.why = tooBig;
    return read;
  }
  if (target.isValid() && limit > 0 && decodedBytes(target) > limit) {
    // Halved until it fits: decoders that scale by themselves do so in powers of two, and
    // make nothing larger meanwhile.
    int denominator = 2;
    while (decodedBytes(target / denominator) > limit && denominator < 1024) denominator *= 2;
    target = (target / denominator).expandedTo(QSize(1, 1));
  }
  if (target.isValid() && target != read.fullSize) reader.setScaledSize(target);
  if (reader.read(&read.image)) return read;
  read.image = QImage();
  // A decoder scales by at most an eighth as it decodes: larger than the limit even so, the
  // picture could not be made at all.
  if (read.fullSize.isValid() && limit > 0 &&
      (decodedBytes(read.fullSize / 8) > limit || wholeFirstTooBig(path, read.fullSize, format, limit)))
    read.why = tooBig;
  else if (read.fullSize.isValid() && reader.error() != QImageReader::UnsupportedFormatError)
    read.why = QStringLiteral("cut short");
  else
    read.why = QStringLiteral("not a picture");
  return read;
}

}  // namespace pravella
