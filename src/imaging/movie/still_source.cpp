/*
 * Holds still frames encoded, either in memory or in a named file, and decodes them on demand into
 * a single-entry cache of the last frame shown. append validates the bytes by decoding them once
 * and records their size and whether they are JPEG. The JPEG accessors let writers reuse those
 * bytes or files without re-encoding.
 */
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "imaging/movie/movie_source.h"

namespace pravella::movie {

namespace {

QImage decode(const QByteArray& encoded, QByteArray* format = nullptr) {
  // QBuffer needs a modifiable QByteArray, so the const input is copied first.
  QByteArray bytes = encoded;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The format is taken from the reader before read() decodes the bytes.
  if (format) *format = reader.format();
  return reader.read();
}

}  // namespace

bool StillSource::append(const QByteArray& encoded, std::int64_t duration, const QString& file) {
  QByteArray format;
  const QImage image = decode(encoded, &format);
  // Bytes that do not decode leave the source unchanged.
  if (image.isNull()) return false;
  const bool jpeg = format == "jpeg" || format == "jpg";
  if (file.isEmpty()) {
    stills_.push_back({encoded, QString(), duration, image.size(), jpeg});
  } else {
    QFile out(file);
    // A failed open, a short write or a failed flush leaves no still appended.
    if (!out.open(QIODevice::WriteOnly) || out.write(encoded) != encoded.size() || !out.flush()) return false;
    stills_.push_back({QByteArray(), file, duration, image.size(), jpeg});
  }
  // The newest still is cached as decoded, so showing it right after appending needs no second
  // decode.
  cachedIndex_ = static_cast<int>(stills_.size()) - 1;
  cached_ = image.convertToFormat(QImage::Format_RGB32);
  return true;
}

QImage StillSource::frame(int index) {
  if (index < 0 || index >= frameCount()) return {};
  if (index != cachedIndex_) {
    // Only one decoded frame is kept, so moving back and forth between two stills decodes each
    // time.
    cached_ = decode(encodedBytes(index)).convertToFormat(QImage::Format_RGB32);
    cachedIndex_ = index;
  }
  return cached_;
}

QByteArray StillSource::encodedBytes(int index) const {
  if (index < 0 || index >= frameCount()) return {};
  const Still& still = stills_[index];
  if (still.file.isEmpty()) return still.encoded;
  QFile in(still.file);
  // A file that has gone missing or cannot be read gives empty bytes.
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QByteArray StillSource::jpegBytes(int index) const {
  // Only stills whose reader reported a JPEG format qualify; any other still gives empty.
  if (index < 0 || index >= frameCount() || !stills_[index].jpeg) return {};
  return encodedBytes(index);
}

QString StillSource::jpegFile(int index) const {
  if (index < 0 || index >= frameCount() || !stills_[index].jpeg) return {};
  // Empty for a JPEG still held in memory.
  return stills_[index].file;
}

}  // namespace pravella::movie
