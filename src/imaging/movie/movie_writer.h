#pragma once
// Writes a movie of JPEG frames as one self-contained QuickTime file: the JPEG bytes go in
// unchanged as MJPEG packets, each as long as its frame, at time scale 600. Frames that are
// not stored as JPEG are encoded at the given quality first. The file is written under a
// temporary name beside the target and renamed over it, so a failed save leaves any old file.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace pravella::movie {

class MovieDocument;

// True on success; false with the reason in `why`, a sentence that names the file
// ("Cannot save "…": File too large").
bool writeJpegMovie(const MovieDocument& movie, const QString& path, int jpegQuality, QString* why = nullptr);

// A movie's frames as they stand, taken on the thread that uses the movie so that they can be
// written on another while the movie goes on changing: each frame's JPEG file where one holds
// it whole (a built movie's frames, which never change), else its JPEG bytes.
struct TakenMovie {
  struct Frame {
    QString file;
    QByteArray jpeg;
    std::int64_t start = 0;
    std::int64_t duration = 0;
  };
  QSize size;
  std::vector<Frame> frames;
};
TakenMovie takeMovie(const MovieDocument& movie, int jpegQuality);
// As writeJpegMovie, from any thread.
bool writeJpegMovie(const TakenMovie& movie, const QString& path, QString* why = nullptr);

}  // namespace pravella::movie
