/*
 * A widget that shows a movie document's current frame above a controller bar, plays it on a timer
 * and opens movie files dropped on it. Buttons, the slider, keys and timer ticks all change the
 * document's time, then call refresh, which brings the slider, time label and play icon up to
 * date, repaints and emits currentTimeChanged. Playing is nothing but the timer being active, so
 * stopping the timer ends play. The drops_ counter and the opening_ flag tie an open running on
 * another thread to setMovie, so that a later movie overtakes an open still in progress.
 */
#include "imaging/ui/movie_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/movie/movie_open_away.h"
#include "platform/bounded_read.h"
#include "platform/read_aside.h"

namespace pravella::imaging {

using movie::MovieDocument;

MovieView::MovieView(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // Frames can differ in duration, so each tick schedules only the next interval.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &MovieView::tick);

  bar_ = new QWidget(this);
  bar_->setFixedHeight(kControllerHeight);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(2, 0, 4, 0);
  row->setSpacing(4);
  playButton_ = new QToolButton(bar_);
  playButton_->setObjectName(QStringLiteral("playButton"));
  playButton_->setAutoRaise(true);
  playButton_->setFixedSize(kControllerHeight, kControllerHeight);
  playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  connect(playButton_, &QToolButton::clicked, this, [this] { isPlaying() ? stop() : play(); });
  slider_ = new QSlider(Qt::Horizontal, bar_);
  slider_->setObjectName(QStringLiteral("timeSlider"));
  // sliderMoved fires only while the user drags, so refresh setting the value does not seek back
  // into the movie.
  connect(slider_, &QSlider::sliderMoved, this, [this](int v) { setCurrentTime(v); });
  timeLabel_ = new QLabel(bar_);
  timeLabel_->setObjectName(QStringLiteral("timeLabel"));
  QFont small = timeLabel_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  timeLabel_->setFont(small);
  row->addWidget(playButton_);
  row->addWidget(slider_, 1);
  row->addWidget(timeLabel_);
  // With no movie this gives a 0..0 slider and the label "0:00.00".
  refresh();
}

MovieView::~MovieView() = default;

void MovieView::setMovie(std::shared_ptr<MovieDocument> movie) {
  // A movie given while a dropped file opens overtakes it.
  if (opening_) ++drops_;
  opening_ = false;
  // The timer is stopped so that a tick does not step the new movie.
  stop();
  movie_ = std::move(movie);
  refresh();
}

QSize MovieView::movieSizeWithBar() const {
  const QSize natural = movie_ ? movie_->naturalSize() : QSize();
  // With no movie the invalid size is (-1,-1), which gives (1, 20).
  return {std::max(natural.width(), 1), std::max(natural.height(), 0) + kControllerHeight};
}

void MovieView::refresh() {
  const std::int64_t duration = movie_ ? movie_->duration() : 0;
  const std::int64_t now = movie_ ? movie_->currentTime() : 0;
  // A slider counts in int: long movies move it in coarser steps.
  slider_->blockSignals(true);
  slider_->setRange(0, static_cast<int>(std::min<std::int64_t>(duration, INT32_MAX)));
  slider_->setValue(static_cast<int>(std::min<std::int64_t>(now, INT32_MAX)));
  slider_->blockSignals(false);
  // For example 75.5 seconds gives whole = 75, shown as "1:15.50".
  const double seconds = static_cast<double>(now) / movie::kMovieTimeScale;
  const int whole = static_cast<int>(seconds);
  // The bar says that a dropped file opens until it is in.
  if (!opening_)
    timeLabel_->setText(QStringLiteral("%1:%2.%3")
                            .arg(whole / 60)
                            .arg(whole % 60, 2, 10, QLatin1Char('0'))
                            .arg(static_cast<int>((seconds - whole) * 100), 2, 10, QLatin1Char('0')));
  playButton_->setIcon(style()->standardIcon(isPlaying() ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  update();
  emit currentTimeChanged(now);
}

void MovieView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frame area leaves out the controller bar at the bottom.
  const QRect area(0, 0, width(), height() - kControllerHeight);
  p.fillRect(area, Qt::black);
  if (!movie_) return;
  const QImage frame = movie_->currentFrame();
  // The area is empty when the widget is no taller than the bar.
  if (frame.isNull() || area.isEmpty()) return;
  // The whole frame in its proportions, as large as fits, centred: a window the screen or
  // the user made of other proportions shows black beside it rather than a squashed movie.
  const QSize fitted = frame.size().scaled(area.size(), Qt::KeepAspectRatio);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // For example, a 640x480 frame in an 800x400 area is fitted to 533x400 and placed 133 pixels
  // from the left.
  p.drawImage(
      QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted),
      frame);
}

void MovieView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar is in no layout, so it is placed at the bottom by hand on each resize.
  bar_->setGeometry(0, height() - kControllerHeight, width(), kControllerHeight);
}

std::pair<std::int64_t, std::int64_t> MovieView::playRange() const {
  // The caller must have a movie; a selection of zero duration plays the whole movie.
  if (selectionOnly_ && movie_->selectionDuration() > 0)
    return {movie_->selectionStart(), movie_->selectionStart() + movie_->selectionDuration()};
  return {0, movie_->duration()};
}

void MovieView::play() {
  if (!movie_ || movie_->isEmpty() || rate_ == 0) return;
  direction_ = rate_ < 0 ? -1 : 1;
  const auto [begin, end] = playRange();
  // Playing from the end starts over, as a player does.
  if (direction_ > 0 && movie_->currentTime() >= end) movie_->setCurrentTime(begin);
  // Playing backwards from the start jumps to the end.
  if (direction_ < 0 && movie_->currentTime() <= begin) movie_->setCurrentTime(end);
  scheduleTick();
  refresh();
}

void MovieView::stop() {
  timer_.stop();
  if (playButton_) refresh();
}

void MovieView::scheduleTick() {
  // A negative index means no frame is at this time, so the wait falls back to 1 unit.
  const int i = movie_->frameIndexAt(movie_->currentTime());
  const std::int64_t units = i >= 0 ? std::max<std::int64_t>(movie_->frameDuration(i), 1) : 1;
  // For example, a frame of a tenth of a second at rate 2 waits 50 ms; a negative rate counts by
  // its size.
  const double ms = 1000.0 * static_cast<double>(units) / movie::kMovieTimeScale / std::abs(rate_);
  // The clamp keeps the int cast in range and keeps a zero wait from spinning.
  timer_.start(static_cast<int>(std::clamp(ms, 1.0, 3600000.0)));
}

void MovieView::tick() {
  if (!movie_) return;
  const auto [begin, end] = playRange();
  const std::int64_t before = movie_->currentTime();
  if (direction_ > 0) {
    movie_->stepForward();
  } else {
    movie_->stepBackward();
  }
  const std::int64_t now = movie_->currentTime();
  // now == before catches a step that could not move, at the first or last frame, short of the
  // range edge.
  const bool atEdge = direction_ > 0 ? (now >= end || now == before) : (now <= begin || now == before);
  if (atEdge) {
    if (loopMode_ == 1) {
      movie_->setCurrentTime(direction_ > 0 ? begin : end);
    } else if (loopMode_ == 2) {
      // In back-and-forth mode the direction is reversed and play goes on from the edge it has
      // just reached.
      direction_ = -direction_;
      movie_->setCurrentTime(direction_ > 0 ? begin : end);
    } else {
      // In normal mode play stops at the edge, and refresh then shows the play icon because the
      // timer is off.
      movie_->setCurrentTime(direction_ > 0 ? end : begin);
      timer_.stop();
      refresh();
      return;
    }
  }
  scheduleTick();
  refresh();
}

void MovieView::gotoBeginning() {
  if (!movie_) return;
  movie_->gotoBeginning();
  refresh();
}
void MovieView::gotoEnd() {
  if (!movie_) return;
  movie_->gotoEnd();
  refresh();
}
void MovieView::stepForward() {
  if (!movie_) return;
  // Stepping by hand ends playback first.
  stop();
  movie_->stepForward();
  refresh();
}
void MovieView::stepBackward() {
  if (!movie_) return;
  stop();
  movie_->stepBackward();
  refresh();
}
void MovieView::setCurrentTime(std::int64_t units) {
  if (!movie_) return;
  movie_->setCurrentTime(units);
  refresh();
}

void MovieView::copy() {
  if (movie_) movie_->copy();
}
void MovieView::cut() {
  // Edits need an editable view; edited tells the owner that the frames changed.
  if (!movie_ || !editable_) return;
  movie_->cut();
  refresh();
  emit edited();
}
void MovieView::paste() {
  if (!movie_ || !editable_) return;
  movie_->paste();
  refresh();
  emit edited();
}
void MovieView::deleteSelection() {
  if (!movie_ || !editable_) return;
  movie_->deleteSelection();
  refresh();
  emit edited();
}
void MovieView::selectAll() {
  if (!movie_) return;
  movie_->selectAll();
  refresh();
}
void MovieView::selectNone() {
  if (!movie_) return;
  movie_->selectNone();
  refresh();
}

void MovieView::setRate(double rate) {
  // NaN and infinities are ignored and the old rate stays.
  if (!std::isfinite(rate)) return;
  rate_ = rate;
  if (isPlaying()) {
    if (rate_ == 0) {
      stop();
    } else {
      // The new speed takes effect at the next scheduled tick; only the direction changes at once.
      direction_ = rate_ < 0 ? -1 : 1;
    }
  }
}

void MovieView::setLoopMode(int mode) {
  if (mode < 0 || mode > 2) return;  // only normal, loop and back-and-forth exist
  loopMode_ = mode;
}

void MovieView::keyPressEvent(QKeyEvent* event) {
  // Comparing with a standard key uses the platform's own binding for each action.
  if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::Cut) {
    cut();
  } else if (event == QKeySequence::Paste) {
    paste();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event->key() == Qt::Key_Space) {
    isPlaying() ? stop() : play();
  } else if (event->key() == Qt::Key_Right) {
    stepForward();
  } else if (event->key() == Qt::Key_Left) {
    stepBackward();
  } else {
    QWidget::keyPressEvent(event);
  }
}

namespace {

QString firstDroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  // Only the first URL counts, and only when it is a local file.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
  return urls.first().toLocalFile();
}

}  // namespace

void MovieView::dragEnterEvent(QDragEnterEvent* event) {
  // Without accepting here, Qt never delivers the drop.
  if (!firstDroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MovieView::dragMoveEvent(QDragMoveEvent* event) {
  if (!firstDroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MovieView::dropEvent(QDropEvent* event) {
  // The drop always counts as taken; a file that is no movie is simply ignored.
  event->acceptProposedAction();
  // An empty path makes openDroppedFile return false and nothing changes.
  openDroppedFile(firstDroppedFile(event->mimeData()));
}

bool MovieView::openDroppedFile(const QString& path) {
  // A named pipe or a device would never end its open.
  if (path.isEmpty() || QFileInfo(path).isDir() || !specialFileKind(path).isEmpty()) return false;
  // Opening reads the movie's whole packet index, seconds for a long one: aside, the bar saying
  // so and the window answering meanwhile. A later drop overtakes it.
  const int opening = ++drops_;
  opening_ = true;
  // refresh leaves this text alone while opening_ is set.
  timeLabel_->setText(tr("Opening %1 …").arg(QFileInfo(path).fileName()));
  runAside<std::shared_ptr<MovieDocument>>(
      this, [path] { return movie::openOnThisThread(path); },
      [this, opening, path](std::shared_ptr<MovieDocument> dropped) {
        // A result whose token is no longer current belongs to an open that was overtaken.
        if (opening != drops_) return;
        opening_ = false;
        if (!dropped) {
          refresh();  // a file that is no movie changes nothing
          return;
        }
        // opening_ is already false here, so setMovie does not raise drops_ again.
        setMovie(std::move(dropped));
        emit movieDropped(path);
      });
  return true;
}

}  // namespace pravella::imaging
