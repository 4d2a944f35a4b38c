/*
 * Turns either a live document or a TakenMovie snapshot into a JpegMovieFrames description whose
 * callbacks supply each frame's JPEG bytes, start and duration on demand. writeFrames checks the
 * frame count, loads the media module and has it write into a temporary file that
 * writeFileAtomicallyThrough renames over the target. Every failure is reported as a sentence
 * naming the file. The document overload reads the movie while writing, whereas takeMovie copies
 * what a later write needs.
 */
#include "imaging/movie/movie_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include "imaging/media_module.h"
#include "imaging/movie/movie_document.h"
#include "platform/atomic_file.h"

namespace pravella::movie {

namespace {

QByteArray jpegOf(const MovieDocument& movie, int i, int quality) {
  const MovieDocument::FrameRef& ref = movie.frameRef(i);
  // Stored JPEG bytes are used unchanged, which avoids a decode and a second lossy encode.
  QByteArray bytes = ref.source->jpegBytes(ref.index);
  if (!bytes.isEmpty()) return bytes;
  const QImage image = ref.source->frame(ref.index);
  if (image.isNull()) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  // Conversion to RGB32 drops any alpha channel before encoding. An undecodable frame or a failed
  // encode gives empty bytes.
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
  return bytes;
}

bool writeFrames(const media::JpegMovieFrames& frames, const QString& path, QString* why) {
  // Every reason names the file, as the save's own failures (a full disk at the rename) do.
  const auto refused = [&](const QString& reason) {
    return WriteResult(false, QStringLiteral("Cannot save \"%1\": %2").arg(path, reason));
  };
  const auto report = [why](const WriteResult& result) {
    if (!result && why) *why = result.error;
    return result.ok;
  };
  // Zero frames are refused before the media module is loaded.
  if (frames.count == 0) return report(refused(QStringLiteral("the movie has no frames")));
  QString missing;
  const media::MediaFunctions* module = media::mediaFunctions(&missing);
  if (!module) return report(refused(missing));
  // The muxer writes the temporary by name; the save gives it the mode of any file it replaces,
  // else the user's usual one, and renames it over the target in one step.
  return report(writeFileAtomicallyThrough(path, [&](const QString& temporary) {
    QString reason;
    // The muxer's reason is wrapped with the target path, not the temporary name.
    if (!module->writeJpegMovie(frames, temporary, &reason)) return refused(reason);
    return WriteResult(true);
  }));
}

}  // namespace

bool writeJpegMovie(const MovieDocument& movie, const QString& path, int jpegQuality, QString* why) {
  media::JpegMovieFrames frames;
  frames.count = movie.frameCount();
  frames.size = movie.naturalSize();
  // These lambdas hold the movie by reference and are called only while writeFrames runs, so the
  // movie must stay unchanged until it returns.
  frames.jpeg = [&movie, jpegQuality](int i) { return jpegOf(movie, i, jpegQuality); };
  frames.start = [&movie](int i) { return movie.frameStart(i); };
  frames.duration = [&movie](int i) { return movie.frameDuration(i); };
  return writeFrames(frames, path, why);
}

TakenMovie takeMovie(const MovieDocument& movie, int jpegQuality) {
  TakenMovie taken;
  taken.size = movie.naturalSize();
  taken.frames.reserve(static_cast<std::size_t>(movie.frameCount()));
  for (int i = 0; i < movie.frameCount(); ++i) {
    const MovieDocument::FrameRef& ref = movie.frameRef(i);
    TakenMovie::Frame frame;
    // A file named by jpegFile stays unchanged while its source lives, so only its name is kept.
    // Any other frame is encoded now, on this thread.
    frame.file = ref.source->jpegFile(ref.index);
    if (frame.file.isEmpty()) frame.jpeg = jpegOf(movie, i, jpegQuality);
    frame.start = movie.frameStart(i);
    frame.duration = movie.frameDuration(i);
    taken.frames.push_back(std::move(frame));
  }
  return taken;
}

bool writeJpegMovie(const TakenMovie& movie, const QString& path, QString* why) {
  media::JpegMovieFrames frames;
  frames.count = static_cast<int>(movie.frames.size());
  frames.size = movie.size;
  frames.jpeg = [&movie](int i) {
    const TakenMovie::Frame& frame = movie.frames[static_cast<std::size_t>(i)];
    if (frame.file.isEmpty()) return frame.jpeg;
    QFile file(frame.file);
    // A file that cannot be opened at write time yields empty bytes for that frame.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  frames.start = [&movie](int i) { return movie.frames[static_cast<std::size_t>(i)].start; };
  frames.duration = [&movie](int i) { return movie.frames[static_cast<std::size_t>(i)].duration; };
  return writeFrames(frames, path, why);
}

}  // namespace pravella::movie
