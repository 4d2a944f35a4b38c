/*
 * Writes a PNG by hand with zlib: chunk frames each piece with its big-endian length and a CRC
 * over type and data, and writeHugePng sends the signature, IHDR, IDAT chunks of at most 1 MB as
 * deflate fills its buffer, then IEND. Only one row and one buffer are ever held.
 */
#pragma once
// Inputs the big-file benchmarks share: a picture too big to decode whole, written row by row.

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>

inline constexpr int kSide = 15000;

inline void chunk(QFile& out, const char* type, const QByteArray& data) {
  QByteArray head(4, 0);
  const quint32 n = quint32(data.size());
  head[0] = char(n >> 24), head[1] = char(n >> 16), head[2] = char(n >> 8), head[3] = char(n);
  const QByteArray body = QByteArray(type, 4) + data;
  const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
  QByteArray tail(4, 0);
  tail[0] = char(crc >> 24), tail[1] = char(crc >> 16), tail[2] = char(crc >> 8), tail[3] = char(crc);
  out.write(head + body + tail);
}

// A kSide x kSide RGB picture of bands, compressed row by row: never whole in memory.
inline void writeHugePng(const QString& path) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) std::abort();
  out.write("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr(13, 0);
  for (int i : {0, 4})
    ihdr[i] = char(kSide >> 24), ihdr[i + 1] = char(kSide >> 16), ihdr[i + 2] = char(kSide >> 8),
    ihdr[i + 3] = char(kSide);
  ihdr[8] = 8, ihdr[9] = 2;  // 8 bits, RGB
  chunk(out, "IHDR", ihdr);
  z_stream z{};
  deflateInit(&z, 1);
  // Each row starts with filter byte 0, and only each pixel's red byte is set, so green and blue
  // stay 0.
  QByteArray row(1 + kSide * 3, 0);
  QByteArray buffer(1 << 20, 0);
  for (int y = 0; y < kSide; ++y) {
    // Squares of 500 pixels alternate: x 600, y 0 gives (1 + 0) % 2 = 1, so 200.
    for (int x = 0; x < kSide; ++x) row[1 + x * 3] = char((x / 500 + y / 500) % 2 ? 200 : 40);
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = uInt(row.size());
    const int flush = y == kSide - 1 ? Z_FINISH : Z_NO_FLUSH;
    // Deflate again while it filled the whole buffer, so no output is left inside zlib.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = uInt(buffer.size());
      deflate(&z, flush);
      const int made = buffer.size() - int(z.avail_out);
      if (made > 0) chunk(out, "IDAT", buffer.left(made));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  chunk(out, "IEND", {});
}

