/*
 * Decides whether a file is a movie from its first bytes alone, by matching container signatures
 * at fixed offsets. It reads at most kMovieHeadBytes.
 */
#include "imaging/movie/movie_file_head.h"

#include <array>

#include "platform/bounded_read.h"

namespace pravella::movie {

namespace {

bool at(const QByteArray& head, qsizetype offset, const QByteArray& mark) {
  // A head too short for the mark is a mismatch rather than an out-of-range read.
  return head.size() >= offset + mark.size() && head.mid(offset, mark.size()) == mark;
}

// A QuickTime or ISO media file: its first box is one of these. Brands of sound alone and of
// still pictures are no movies.
bool quickTime(const QByteArray& head) {
  static const std::array<QByteArray, 7> boxes = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
  bool box = false;
  // The box type follows the box's 4-byte size field.
  for (const QByteArray& b : boxes) box = box || at(head, 4, b);
  if (!box) return false;
  // Only an ftyp box names a brand, at offset 8, so the other box types are accepted as they are.
  if (!at(head, 4, "ftyp")) return true;
  static const std::array<QByteArray, 12> notMovies = {"M4A ", "M4B ", "M4P ", "F4A ", "F4B ", "heic",
                                                       "heix", "mif1", "msf1", "avif", "avis", "crx "};
  const QByteArray brand = head.mid(8, 4);
  for (const QByteArray& b : notMovies)
    if (brand == b) return false;
  return true;
}

bool transportStream(const QByteArray& head) {
  // Requires the same sync byte at the start of each of the first three 188-byte packets, so a
  // head shorter than 377 bytes fails.
  for (qsizetype p = 0; p < 3 * 188; p += 188)
    if (head.size() <= p || head[p] != '\x47') return false;
  return true;
}

}  // namespace

bool looksLikeMovieHead(const QByteArray& head) {
  if (quickTime(head)) return true;
  if (at(head, 0, "RIFF") && at(head, 8, "AVI ")) return true;
  if (at(head, 0, QByteArray("\x1A\x45\xDF\xA3", 4))) return true;  // Matroska, WebM
  if (at(head, 0, QByteArray("\x00\x00\x01\xBA", 4)) || at(head, 0, QByteArray("\x00\x00\x01\xB3", 4)))
    return true;  // MPEG program stream, MPEG video
  if (transportStream(head)) return true;
  // Byte 4 holds the FLV flags, and bit 0 is tested.
  if (at(head, 0, "FLV\x01") && head.size() > 4 && (head[4] & 0x01)) return true;   // with video
  if (at(head, 0, QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8))) return true;  // ASF, WMV
  // Theora is looked for anywhere in the head, not at a fixed offset.
  if (at(head, 0, "OggS") && head.contains("\x80theora")) return true;
  return at(head, 0, "YUV4MPEG2");
}

bool looksLikeMovieFile(const QString& path) {
  const BoundedRead head = readRegularFileHead(path, kMovieHeadBytes);
  // False when the bounded read fails, without looking at any bytes.
  return head && looksLikeMovieHead(head.data);
}

}  // namespace pravella::movie
