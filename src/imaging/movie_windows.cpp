/*
 * Gives the scripting side its movie commands, each looking up a window by title in one
 * process-wide list and forwarding to its handle. Times come in as a pair of doubles (value and
 * scale, or seconds when the scale is 0), are checked against the 64-bit and 32-bit limits, and go
 * out the same way. Frame captures return either a matrix of R+G+B sums or a picture. Opening
 * reads the movie away from the window's thread and then hands the document to a notification
 * observer, whose reply decides the result.
 */
#include "imaging/movie_windows.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>

#include "imaging/movie/movie_open_away.h"
#include "lang/report.h"
#include "platform/bounded_read.h"
#include "platform/notification_center.h"

namespace pravella::motion {

namespace {

// Title bar and controller bar: what the window frame has beyond the movie's picture.
constexpr int kFrameBars = 42;

bool fitsInt64(double v) {
  // 2^63 is exactly representable; anything at or beyond it is not a 64-bit value.
  return std::isfinite(v) && v > -9223372036854775808.0 && v < 9223372036854775808.0;
}

std::optional<MovieTime> unitsAtScale(double a, double b) {
  // The value is truncated toward zero by the cast, and the scale by trunc. For example, (1.5,
  // 600.9) gives value 1 at scale 600 with flags 0.
  if (!fitsInt64(a) || !std::isfinite(b)) return std::nullopt;
  const double scale = std::trunc(b);
  // Scales of 0 or less, or beyond the 32-bit maximum, are refused.
  if (scale <= 0 || scale > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return MovieTime{static_cast<std::int64_t>(a), static_cast<std::int32_t>(scale), 0};
}

}  // namespace

WindowList<MovieWindowHandle>& movieWindowList() {
  static WindowList<MovieWindowHandle> list;
  return list;
}

MovieWindowHandle findWindowFromMovieWindowList(const QString& title) {
  return movieWindowList().find(title);
}
MovieWindowHandle findFirstWindowFromMovieWindowList() { return movieWindowList().first(); }
QString findTitleFromMovieWindowList(const MovieWindowHandle& window) {
  return movieWindowList().titleOf(window);
}
void addWindowToMovieWindowList(const QString& title, MovieWindowHandle window) {
  movieWindowList().add(title, std::move(window));
}
void deleteMovieWindowListForKey(const QString& title) { movieWindowList().remove(title); }

std::optional<MovieTime> movieTimeFromPair(double a, double b) { return unitsAtScale(a, b); }

std::optional<MovieTime> frameTime(const double* pair, MovieTime current) {
  // With no pair given, the window's current time is used.
  if (!pair) return current;
  const double a = pair[0], b = pair[1];
  // A zero scale means the value is in seconds, taken at the current scale: 2.5 at scale 600 gives
  // 1500. A negative value with a zero scale falls through and is refused.
  if (a >= 0 && b == 0) {
    if (current.scale <= 0) return std::nullopt;
    const double units = std::trunc(a * current.scale);
    if (!fitsInt64(units)) return std::nullopt;
    return MovieTime{static_cast<std::int64_t>(units), current.scale, current.flags};
  }
  return unitsAtScale(a, b);
}

namespace {

void writePair(double* out, double a, double b) {
  out[0] = a;
  out[1] = b;
}

}  // namespace

int domaGetMovieDuration(const QString& title, double* out) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  const MovieTime t = w->duration();
  // Each getter returns 0 and leaves out untouched when no window has the title.
  writePair(out, static_cast<double>(t.value), t.scale);
  return 1;
}

int domaGetMovieCurrentTime(const QString& title, double* out) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  const MovieTime t = w->currentTime();
  writePair(out, static_cast<double>(t.value), t.scale);
  return 1;
}

int domaGetMovieOriginalSize(const QString& title, double* out) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  const QSize s = w->naturalSize();
  // Height comes first, then width.
  writePair(out, s.height(), s.width());
  return 1;
}

int domaGetMovieCurretSize(const QString& title, double* out) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  const QSize s = w->windowFrameSize();
  // The window frame size less the title and controller bars estimates the movie area's height.
  writePair(out, s.height() - kFrameBars, s.width());
  return 1;
}

int domaSetMovieCurrentTime(const QString& title, MovieTime time) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  w->setCurrentTime(time);
  return 1;
}

int domaEditMovie(const QString& title, MovieEdit what) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return 0;
  w->edit(what);
  return 1;
}

void domaTransportMovie(const QString& title, MovieTransport what) {
  if (MovieWindowHandle w = findWindowFromMovieWindowList(title)) w->transport(what);
}

void doCloseMovieWindow(const QString& title) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return;
  // The entry goes first, so that a window that closes slowly or not at all is never found
  // again and closing all windows always ends.
  deleteMovieWindowListForKey(title);
  w->closeWindow();
}

void doCloseAllMovieWindow() {
  // Each pass removes the window's entry before closing it, so the next pass finds a different
  // window.
  while (MovieWindowHandle w = findFirstWindowFromMovieWindowList()) {
    deleteMovieWindowListForKey(findTitleFromMovieWindowList(w));
    w->closeWindow();
  }
}

namespace {

bool captureFrame(const QString& title, const double* pair, QImage* frame) {
  MovieWindowHandle w = findWindowFromMovieWindowList(title);
  if (!w) return false;
  const std::optional<MovieTime> time = frameTime(pair, w->currentTime());
  if (!time) return false;
  // Fails when there is no window, the time is refused, the window cannot give a frame, or the
  // frame is empty.
  return w->frameAt(*time, frame) && !frame->isNull();
}

}  // namespace

void intensityOf(const QImage& frame, double* out) {
  // Writes width × height values row by row, each the sum R+G+B in 0..765. out must hold that many
  // values.
  const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      const float sum = static_cast<float>(qRed(line[x])) + static_cast<float>(qGreen(line[x])) +
                        static_cast<float>(qBlue(line[x]));
      *out++ = sum;
    }
  }
}

Picture pictureOfFrame(const QImage& frame) {
  // A movie frame covers its whole frame: opaque, as a world erased and then filled.
  return Picture::fromImage(frame.convertToFormat(QImage::Format_RGB32));
}

int doCaptureMovieImageAtTimeAndConvert(const QString& title, const double* pair, double* out,
                                        long long capacity, int* height, int* width) {
  QImage frame;
  if (!captureFrame(title, pair, &frame)) return 0;
  // The matrix goes into the language's scratch buffer: a larger frame would overrun it.
  if (static_cast<long long>(frame.width()) * frame.height() > capacity) {
    error_disp(QStringLiteral("Too big data: a frame of %1 x %2 is more than %3 elements.")
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(capacity)
                   .toStdString());
    // -1 means an error has been reported, while 0 means there was no frame to capture.
    return -1;
  }
  intensityOf(frame, out);
  *height = frame.height();
  *width = frame.width();
  return 1;
}

int domaCaptureMovieImageToPICT(const QString& title, const double* pair, Picture* picture) {
  QImage frame;
  if (!captureFrame(title, pair, &frame)) return 0;
  *picture = pictureOfFrame(frame);
  // An empty picture counts as a failure.
  return picture->isEmpty() ? 0 : 1;
}

OpenMovieResult openMovieForWindow(const char* notification, const QString& path, const QString& text) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const QString name = QString::fromLatin1(notification);
  // The observer check comes before the costly open, so a missing receiver wastes no read.
  if (!center.hasObservers(name)) return OpenMovieResult::NoReceiver;
  // A named pipe or a device is never opened: the open would wait for a writer, or never end.
  if (!specialFileKind(path).isEmpty()) return OpenMovieResult::NotAMovie;
  // Read here, never on the window's thread, which only shows the movie read.
  std::shared_ptr<movie::MovieDocument> opened = movie::openAwayFromWindow(path);
  // A failed open and a post that the observer answers false both give NotAMovie.
  if (!opened) return OpenMovieResult::NotAMovie;
  Notification n;
  n.name = name;
  n.text = text;
  n.payload = QVariant::fromValue(std::move(opened));
  return center.post(n).toBool() ? OpenMovieResult::Opened : OpenMovieResult::NotAMovie;
}

OpenMovieResult openMovieWindowWithMovie(const QString& path, const QString& title) {
  return openMovieForWindow(kOpenMovieWindowNotification, path, title);
}

bool showMovieInMovieWindow(std::shared_ptr<movie::MovieDocument> movie, const QString& title) {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const QString name = QString::fromLatin1(kShowMovieWindowNotification);
  // False for a null movie or when nothing observes the notification.
  if (!movie || !center.hasObservers(name)) return false;
  pravella::Notification n;
  n.name = name;
  n.text = title;
  n.payload = QVariant::fromValue(std::move(movie));
  return center.post(n).toBool();
}

std::string notAMovieReason(const QString& path) {
  const QString kind = specialFileKind(path);
  if (!kind.isEmpty())
    return "Cannot open \"" + path.toStdString() + "\" as a movie: it is a " + kind.toStdString() + ".";
  const QFileInfo info(path);
  // Checked in this order, a missing path gives: Cannot open "x" as a movie: No such file or
  // directory.
  const char* why = !info.exists()       ? "No such file or directory"
                    : info.isDir()       ? "it is a folder"
                    : !info.isReadable() ? "Permission denied"
                                         : "it does not read as a movie";
  return "Cannot open \"" + path.toStdString() + "\" as a movie: " + why + ".";
}

}  // namespace pravella::motion
