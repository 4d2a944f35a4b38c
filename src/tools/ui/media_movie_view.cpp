#include "tools/ui/media_movie_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/movie/movie_source.h"
#include "platform/bounded_read.h"
#include "platform/picture_read.h"
#include "platform/read_aside.h"

namespace pravella::tools {

MediaMovieView::MediaMovieView(QWidget* parent)
    : QWidget(parent),
      screen_(new QWidget(this)),
      playButton_(new QToolButton(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      still_(new QLabel(this)) {
  still_->setAlignment(Qt::AlignCenter);
  still_->setMinimumSize(1, 1);
  still_->hide();
  playButton_->setAutoRaise(true);
  connect(playButton_, &QToolButton::clicked, this, [this] { playsOrWillPlay() ? pause() : play(); });
  slider_->setRange(0, 0);
  // Every move the user makes (a drag, a key, a click beside the handle, the wheel) is an
  // action; the backend's own position reports set the value without one.
  connect(slider_, &QSlider::actionTriggered, this, [this] { seekTo(slider_->sliderPosition()); });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(2, 0, 2, 0);
  bar->addWidget(playButton_);
  bar->addWidget(slider_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(screen_, 1);
  layout->addWidget(still_, 1);
  layout->addLayout(bar);
  updateControls();
}

MediaMovieView::~MediaMovieView() = default;

bool MediaMovieView::ensurePlayer() {
  if (player_) return true;
  QString why;
  const player::MediaPlayerFunctions* media = player::mediaPlayerFunctions(&why);
  if (!media) {
    fail(tr("Movies cannot be played: %1").arg(why));
    return false;
  }
  player::PlayerEvents events;
  events.durationChanged = [this](qint64 d) {
    slider_->setRange(0, static_cast<int>(d));
    updateControls();
  };
  events.positionChanged = [this](qint64 p) {
    // (Before the movie is loaded the backend tells 0, not the position chosen meanwhile.)
    if (!slider_->isSliderDown() && seekWanted_ < 0) slider_->setValue(static_cast<int>(p));
  };
  events.playbackStateChanged = [this] { updateControls(); };
  events.mediaStatusChanged = [this](player::MediaStatus s) {
    if (s == player::MediaStatus::Loaded && !path_.isEmpty() && !loaded_ && !failed_) {
      loaded_ = true;
      // What was chosen while it opened, in the order the backend needs: where, then whether.
      if (seekWanted_ >= 0) player_->setPosition(std::exchange(seekWanted_, -1));
      if (std::exchange(playWanted_, false)) player_->play();
      emit loaded();
    }
    // The backend tells one bad file both as a status and as an error: said once.
    if (s == player::MediaStatus::Invalid && !failed_) fail(ofFile(player_->errorString()));
    updateControls();
  };
  events.errorOccurred = [this](const QString& text) {
    if (!failed_) fail(ofFile(text));
  };
  player_ = media->newMoviePlayer(this, std::move(events));
  delete layout()->replaceWidget(screen_, player_->videoWidget());
  delete screen_;
  screen_ = player_->videoWidget();
  player_->setLooping(loopMode_ != 0);
  return true;
}

void MediaMovieView::openMovie() {
  if (player_) player_->setFrameSource({});
  const int opening = ++opening_;
  if (path_.isEmpty() || !player_) return;
  // Opening reads the file's whole packet index (seconds for a long movie, and a raw movie of a
  // gigabyte is read through): aside, the view saying so and taking its controls meanwhile.
  // The backend is given the file once it is known to be a movie, read once already.
  player_->setSource(QUrl());
  screen_->hide();
  still_->setText(tr("Opening %1 …").arg(QFileInfo(path_).fileName()));
  still_->show();
  struct Opened {
    movie::MovieSourcePtr source;
    std::shared_ptr<std::vector<double>> starts;  // when each frame starts, in microseconds
    double lengthUs = 0;
  };
  pravella::runAside<Opened>(
      this,
      [path = path_] {
        Opened opened{movie::openMovieFileSource(path), std::make_shared<std::vector<double>>()};
        double at = 0;
        for (int i = 0; opened.source && i < opened.source->frameCount(); ++i) {
          opened.starts->push_back(at * 1e6 / movie::kMovieTimeScale);
          at += static_cast<double>(opened.source->frameDuration(i));
        }
        opened.lengthUs = at * 1e6 / movie::kMovieTimeScale;
        return opened;
      },
      [this, opening](Opened opened) {
        if (opening_ != opening || !player_) return;
        still_->clear();
        still_->hide();
        screen_->show();
        player_->setSource(QUrl::fromLocalFile(path_));
        sourceGiven_ = true;
        // A file our decoding does not open (sound alone, say) is the backend's to play, with
        // its own pictures, or to refuse in its own words.
        const movie::MovieSourcePtr source = opened.source;
        if (!source) return;
        // Its length known, a position can be chosen while the backend opens it (the backend
        // tells its own length once it has).
        slider_->setRange(0, static_cast<int>(std::llround(opened.lengthUs / 1000)));
        const std::shared_ptr<std::vector<double>> starts = opened.starts;
        // The backend stamps its frames in the file's own clock, where a stream may start late.
        const double first = static_cast<double>(source->firstFrameMicroseconds());
        player_->setFrameSource([source, starts, first](qint64 us) {
          if (starts->empty()) return QImage();
          // Frame times are kept to 1/600 s: half of that is the same frame.
          const double when = static_cast<double>(us) - first + 1e6 / movie::kMovieTimeScale / 2;
          const auto next = std::upper_bound(starts->begin(), starts->end(), when);
          const int index = static_cast<int>(std::max<std::ptrdiff_t>(next - starts->begin() - 1, 0));
          return source->frame(index);
        });
        updateControls();
      });
}

namespace {

// A picture of one frame: the backend would decode it whole, at full size, on the window's
// thread (gigabytes for a 15000 x 15000 picture).
bool isStillPicture(const QString& path) {
  QImageReader reader(path);
  return reader.canRead() && !(reader.supportsAnimation() && reader.imageCount() > 1);
}

}  // namespace

void MediaMovieView::showStill(const QString& path) {
  if (player_) player_->setSource(QUrl());
  screen_->hide();
  still_->clear();
  still_->show();
  stillShown_ = true;
  const int reading = ++opening_;
  // Decoded aside, scaled to the view as it is decoded.
  const QSize fit = size().expandedTo(QSize(320, 240));
  pravella::runAside<PictureRead>(
      this, [path, fit] { return readPicture(path, fit); },
      [this, reading, name = QFileInfo(path).fileName()](PictureRead read) {
        if (reading != opening_) return;
        if (read.image.isNull()) return fail(tr("%1: %2").arg(name, read.why));
        still_->setPixmap(QPixmap::fromImage(read.image));
        loaded_ = true;
        updateControls();
        emit loaded();
      });
}

void MediaMovieView::setFile(const QString& path) {
  if (player_) player_->stop();
  loaded_ = false;
  failed_ = false;
  sourceGiven_ = false;
  playWanted_ = false;
  putAway_ = false;
  path_ = path;
  resetSlider();
  // A still picture, or the note that a movie is being opened, gives way.
  stillShown_ = false;
  still_->clear();
  still_->hide();
  screen_->show();
  if (!path.isEmpty() && QFileInfo(path).isFile() && isStillPicture(path)) {
    showStill(path);
    updateControls();
    return;
  }
  if (path.isEmpty()) {
    if (player_) player_->setSource(QUrl());
    blank();
  } else if (!QFileInfo(path).isFile()) {
    if (player_) player_->setSource(QUrl());
    // A named pipe or a device is there, but is never opened: the open would wait for a writer.
    const QString kind = specialFileKind(path);
    fail(kind.isEmpty() ? tr("No such movie file: %1").arg(path)
                        : specialFileRefusal(QFileInfo(path).fileName(), kind));
  } else {
    ensurePlayer();  // made at once: its loop mode and the view's controls hold from now
  }
  openMovie();
  updateControls();
}

void MediaMovieView::play() {
  if (path_.isEmpty() || !player_ || stillShown_) return;
  // Asked while the movie is opened: it plays once the backend has it loaded (a play given
  // to the backend before, then a pause, played on from the start).
  if (loaded_)
    player_->play();
  else
    playWanted_ = true;
  updateControls();
}

void MediaMovieView::pause() {
  playWanted_ = false;
  if (player_) player_->pause();
  updateControls();
}

void MediaMovieView::stop() {
  playWanted_ = false;
  seekWanted_ = -1;
  if (player_) player_->stop();
  updateControls();
}

void MediaMovieView::seekTo(qint64 ms) {
  if (!player_ || path_.isEmpty() || stillShown_ || failed_) return;
  if (loaded_)
    player_->setPosition(ms);
  else
    seekWanted_ = ms;
}

void MediaMovieView::resetSlider() {
  seekWanted_ = -1;
  slider_->setRange(0, 0);
  slider_->setValue(0);
}

bool MediaMovieView::isPlaying() const { return loaded_ && !stillShown_ && player_ && player_->isPlaying(); }

bool MediaMovieView::isLoaded() const {
  if (stillShown_) return loaded_;
  if (!loaded_ || !player_) return false;
  switch (player_->mediaStatus()) {
    case player::MediaStatus::Loaded:
    case player::MediaStatus::Buffering:
    case player::MediaStatus::Buffered:
    case player::MediaStatus::EndOfMedia:
      return true;
    default:
      return false;
  }
}

void MediaMovieView::setLoopMode(int mode) {
  loopMode_ = mode;
  if (player_) player_->setLooping(mode != 0);
}

QString MediaMovieView::ofFile(const QString& reason) const {
  // The backend's words ("Could not open file") name no file: the reason says which, as the
  // still pictures' do.
  const QString name = QFileInfo(path_).fileName();
  return name.isEmpty() ? reason : name + QStringLiteral(": ") + reason;
}

void MediaMovieView::fail(const QString& reason) {
  loaded_ = false;
  failed_ = true;
  playWanted_ = false;
  if (player_) player_->stop();
  resetSlider();
  blank();
  updateControls();
  emit failed(reason);
}

void MediaMovieView::blank() {
  still_->clear();
  if (player_) player_->blank();
}

void MediaMovieView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A movie is likely chosen next: the player's libraries load meanwhile, off the window's thread.
  player::loadMediaPlayerAside();
  // Opened again after the window's other work: the drawer shown is often given another file
  // at once.
  if (putAway_)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!putAway_ || !isVisible()) return;
          const qint64 at = putAwayAt_;
          setFile(path_);
          if (at > 0) seekWanted_ = at;  // where it was, paused
        },
        Qt::QueuedConnection);
  updateControls();
}

void MediaMovieView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // (A window minimised is the window system's hide: the movie goes on there.)
  if (!event->spontaneous()) putAway();
}

void MediaMovieView::putAway() {
  if (!player_ || path_.isEmpty() || stillShown_ || failed_ || putAway_) return;
  ++opening_;  // an open under way is dropped
  loaded_ = false;
  sourceGiven_ = false;
  playWanted_ = false;
  putAway_ = true;
  putAwayAt_ = slider_->value();
  // Stopped and given no movie on its own thread: its decoding ends there, the window not
  // waiting for it.
  player_->stop();
  player_->setSource(QUrl());
  player_->setFrameSource({});
  resetSlider();
  blank();
  updateControls();
}

void MediaMovieView::updateControls() {
  playButton_->setEnabled(!path_.isEmpty());
  // Nothing to move along before a length is known (nothing open, a file that failed).
  slider_->setEnabled(slider_->maximum() > 0);
  // The style reads its icons from image files: not before the view is first shown.
  if (!isVisible()) return;
  playButton_->setIcon(style()->standardIcon(playsOrWillPlay() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

}  // namespace pravella::tools
