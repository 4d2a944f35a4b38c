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

// Bytes a progressive JPEG's decoder holds for the whole picture, whatever it is scaled to: two
// a coefficient, each component at its own sampling. -1 for a file that is no progressive JPEG
// (a baseline one scales as it decodes, holding a few rows).
qint64 progressiveJpegBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.read(2) != "\xFF\xD8") return -1;
  for (int segments = 0; segments < 4096; ++segments) {
    char c = 0;
    if (!file.getChar(&c) || quint8(c) != 0xFF) return -1;
    while (quint8(c) == 0xFF)
      if (!file.getChar(&c)) return -1;
    const quint8 marker = quint8(c);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xDA || marker == 0xD9) return -1;                      // scans before a frame
    const QByteArray lengthBytes = file.read(2);
    if (lengthBytes.size() != 2) return -1;
    const int length = quint8(lengthBytes[0]) << 8 | quint8(lengthBytes[1]);
    if (length < 2) return -1;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      if (!file.seek(file.pos() + length - 2)) return -1;
      continue;
    }
    if ((marker & 3) != 2) return -1;  // C2, C6, CA, CE are the progressive frames
    const QByteArray f = file.read(length - 2);
    if (f.size() < 6) return -1;
    const qint64 height = quint8(f[1]) << 8 | quint8(f[2]), width = quint8(f[3]) << 8 | quint8(f[4]);
    const int count = quint8(f[5]);
    if (f.size() < 6 + 3 * count || count == 0) return -1;
    int hMax = 1, vMax = 1;
    for (int i = 0; i < count; ++i) {
      hMax = std::max(hMax, quint8(f[7 + 3 * i]) >> 4);
      vMax = std::max(vMax, quint8(f[7 + 3 * i]) & 15);
    }
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
      const int h = std::max(1, quint8(f[7 + 3 * i]) >> 4), v = std::max(1, quint8(f[7 + 3 * i]) & 15);
      const qint64 columns = (width * h + hMax - 1) / hMax, rows = (height * v + vMax - 1) / vMax;
      bytes += (columns + 7) / 8 * ((rows + 7) / 8) * 64 * 2;
    }
    return bytes;
  }
  return -1;
}

// Whether the PNG decoder must make the whole picture of `size` before it can scale it, and
// that is more than `limit`: it scales as it reads only what decodes to 32 bits a pixel (not
// grey, indexed or 16 bits a channel) and is not interlaced. A baseline JPEG scales as it
// decodes at any depth; a progressive one is weighed before it is read.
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
  // A progressive JPEG holds all its coefficients however small it is shown: past a few times
  // the limit (some GB for a picture of a few MB) it is not read.
  if (limit > 0 && progressiveJpegBytes(path) > 4 * limit) {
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
