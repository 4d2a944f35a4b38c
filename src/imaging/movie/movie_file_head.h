#pragma once
// Whether a file is a movie, told from its first bytes only: the marks of the containers that
// carry video. Opening it to be sure reads its whole packet index (seconds for a long movie)
// and loads the media libraries, which a list of the day's documents must not wait for: the
// open that follows the choice says whether it really plays.

#include <QByteArray>
#include <QString>

namespace pravella::movie {

// How many of the file's first bytes are looked at.
inline constexpr qint64 kMovieHeadBytes = 4096;

// True when `head` (a file's first bytes) begins a QuickTime/MP4 movie (not an audio-only or
// still-picture brand), an AVI, Matroska/WebM, MPEG program or transport stream, MPEG video,
// FLV with video, ASF/WMV, Ogg Theora or YUV4MPEG2 stream.
bool looksLikeMovieHead(const QByteArray& head);
// The same for the first bytes of a regular file; false for anything else.
bool looksLikeMovieFile(const QString& path);

}  // namespace pravella::movie
