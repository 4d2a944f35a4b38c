// Movies and sounds through Qt Multimedia.

#include "platform/ui/media_player/media_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/ui/media_player/fitted_video_view.h"

namespace pravella::player {

namespace {

MediaStatus statusOf(QMediaPlayer::MediaStatus s) {
  switch (s) {
    case QMediaPlayer::NoMedia:
      return MediaStatus::NoMedia;
    case QMediaPlayer::LoadingMedia:
      return MediaStatus::Loading;
    case QMediaPlayer::LoadedMedia:
      return MediaStatus::Loaded;
    case QMediaPlayer::StalledMedia:
      return MediaStatus::Stalled;
    case QMediaPlayer::BufferingMedia:
      return MediaStatus::Buffering;
    case QMediaPlayer::BufferedMedia:
      return MediaStatus::Buffered;
    case QMediaPlayer::EndOfMedia:
      return MediaStatus::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
      return MediaStatus::Invalid;
  }
  return MediaStatus::Invalid;
}

// A movie player whose backend works on a thread of its own: Qt's player opens and probes a
// file within `setSource` (a quarter to half a second for a small clip), which the window's
// thread would wait for. The QMediaPlayer, its audio output and its video sink are made, used
// and destroyed there; the view's calls reach it queued, in their order, and what it tells
// comes back queued, each report stamped with the movie it is of (one of a movie given before is
// dropped) and the last call it had taken then (a state reported before a pause or stop taken
// since is stale).
class QtMoviePlayer final : public MoviePlayer {
 public:
  QtMoviePlayer(QWidget* parent, PlayerEvents events)
      : events_(std::move(events)),
        link_(std::make_shared<Link>()),
        thread_(new QThread),
        anchor_(new QObject),
        video_(new FittedVideoView(parent)) {
    link_->receiver = new QObject;
    link_->owner = this;
    thread_->setObjectName(QStringLiteral("movie player"));
    anchor_->moveToThread(thread_);
    thread_->start();
    // Made at once (a few milliseconds: the backend's plugin was loaded aside), so that the
    // calls below find it.
    QMetaObject::invokeMethod(
        anchor_, [this] { backend_ = makeBackend(anchor_, link_); }, Qt::BlockingQueuedConnection);
  }

  ~QtMoviePlayer() override {
    // Its owner is going: it hears nothing more. The player goes on its own thread, stopped,
    // and then the thread ends; waited for, as the backend's threads must not outlive the
    // application. An open that hangs is left to the end of the process rather than holding
    // the window.
    link_->owner = nullptr;
    QMetaObject::invokeMethod(
        anchor_,
        [backend = backend_, anchor = anchor_] {
          QObject::disconnect(backend->player, nullptr, nullptr, nullptr);
          QObject::disconnect(backend->sink, nullptr, nullptr, nullptr);
          backend->player->stop();
          delete backend->player;
          delete backend->audio;
          delete backend->sink;
          delete anchor;
          QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (thread_->wait(QDeadlineTimer(kEndWaitMs))) {
      delete thread_;
      delete link_->receiver;
    }
    delete video_.data();
  }

  QWidget* videoWidget() const override { return video_; }
  QObject* backend() const override { return backend_->player; }
  void setSource(const QUrl& url) override {
    ++source_;
    status_ = url.isEmpty() ? MediaStatus::NoMedia : MediaStatus::Loading;
    playing_ = false;
    error_.clear();
    const int showing = video_ ? video_->startShowing() : 0;
    post([url, source = source_, showing](Backend& b) {
      // The movie before goes first, its frames and reports still stamped as its own. (The
      // backend also ignores its own source given again, reporting no status, and a fresh load
      // reads a file rewritten since.)
      if (!b.player->source().isEmpty()) b.player->setSource(QUrl());
      b.source = source;
      b.showing = showing;
      b.player->setSource(url);
    });
  }
  void play() override {
    post([](Backend& b) { b.player->play(); });
  }
  void pause() override {
    playing_ = false;
    settledAt_ = post([](Backend& b) { b.player->pause(); });
  }
  void stop() override {
    playing_ = false;
    settledAt_ = post([](Backend& b) { b.player->stop(); });
  }
  bool isPlaying() const override { return playing_; }
  MediaStatus mediaStatus() const override { return status_; }
  QString errorString() const override { return error_; }
  void setLooping(bool looping) override {
    post([looping](Backend& b) { b.player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once); });
  }
  void setPosition(qint64 ms) override {
    post([ms](Backend& b) { b.player->setPosition(ms); });
  }
  void blank() override {
    if (!video_) return;
    // Frames sent before the calls given so far were taken are dropped.
    post([showing = video_->startShowing()](Backend& b) { b.showing = showing; });
  }
  void setFrameSource(std::function<QImage(qint64)> frameAt) override {
    if (video_) video_->setFrameSource(std::move(frameAt));
  }

 private:
  static constexpr int kEndWaitMs = 5000;

  // Shared by the two threads: where reports go, and who takes them (GUI thread only).
  struct Link {
    QObject* receiver = nullptr;
    QtMoviePlayer* owner = nullptr;
  };

  // The player's thread's own.
  struct Backend {
    QMediaPlayer* player = nullptr;
    QAudioOutput* audio = nullptr;
    QVideoSink* sink = nullptr;
    std::shared_ptr<Link> link;
    int source = 0;           // the movie given last
    long long taken = 0;      // the last call taken
    std::atomic<int> showing{0};  // stamps the frames: read where the backend renders them
  };

  static std::shared_ptr<Backend> makeBackend(QObject* anchor, const std::shared_ptr<Link>& link) {
    auto b = std::make_shared<Backend>();
    Backend* raw = b.get();
    b->link = link;
    b->player = new QMediaPlayer(anchor);
    b->audio = new QAudioOutput(anchor);
    b->sink = new QVideoSink(anchor);
    // Without an audio device Qt 6.4's backend writes a movie's sound into a device it never
    // opened and crashes: such a movie plays silent. (Asked when the player is made.)
    if (!QMediaDevices::audioOutputs().isEmpty()) b->player->setAudioOutput(b->audio);
    b->player->setVideoSink(b->sink);
    // The backend hands frames over from its own rendering thread.
    QObject::connect(
        b->sink, &QVideoSink::videoFrameChanged, b->sink,
        [raw](const QVideoFrame& frame) {
          const int showing = raw->showing.load();
          QMetaObject::invokeMethod(
              raw->link->receiver,
              [link = raw->link, frame, showing] {
                if (link->owner && link->owner->video_) link->owner->video_->showFrame(frame, showing);
              },
              Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QObject::connect(b->player, &QMediaPlayer::durationChanged, b->player, [raw](qint64 d) {
      report(*raw, [d](QtMoviePlayer& p, long long) {
        if (p.events_.durationChanged) p.events_.durationChanged(d);
      });
    });
    QObject::connect(b->player, &QMediaPlayer::positionChanged, b->player, [raw](qint64 at) {
      report(*raw, [at](QtMoviePlayer& p, long long) {
        if (p.events_.positionChanged) p.events_.positionChanged(at);
      });
    });
    QObject::connect(b->player, &QMediaPlayer::playbackStateChanged, b->player,
                     [raw](QMediaPlayer::PlaybackState state) {
                       report(*raw, [state](QtMoviePlayer& p, long long taken) {
                         if (taken >= p.settledAt_) p.playing_ = state == QMediaPlayer::PlayingState;
                         if (p.events_.playbackStateChanged) p.events_.playbackStateChanged();
                       });
                     });
    QObject::connect(b->player, &QMediaPlayer::mediaStatusChanged, b->player,
                     [raw](QMediaPlayer::MediaStatus s) {
                       // The reason goes with the status: the owner asks for it on an invalid one.
                       report(*raw, [status = statusOf(s), why = raw->player->errorString()](QtMoviePlayer& p,
                                                                                          long long) {
                         p.status_ = status;
                         if (!why.isEmpty()) p.error_ = why;
                         if (p.events_.mediaStatusChanged) p.events_.mediaStatusChanged(status);
                       });
                     });
    QObject::connect(b->player, &QMediaPlayer::errorOccurred, b->player,
                     [raw](QMediaPlayer::Error, const QString& text) {
                       report(*raw, [text](QtMoviePlayer& p, long long) {
                         p.error_ = text;
                         if (p.events_.errorOccurred) p.events_.errorOccurred(text);
                       });
                     });
    return b;
  }

  // On the player's thread: `what` is done on the GUI thread, unless the owner went or was
  // given another movie since.
  static void report(const Backend& b, std::function<void(QtMoviePlayer&, long long taken)> what) {
    QMetaObject::invokeMethod(
        b.link->receiver,
        [link = b.link, source = b.source, taken = b.taken, what = std::move(what)] {
          QtMoviePlayer* owner = link->owner;
          if (owner && source == owner->source_) what(*owner, taken);
        },
        Qt::QueuedConnection);
  }

  // Queues `command` to the player's thread; answers its number.
  long long post(std::function<void(Backend&)> command) {
    const long long number = ++posted_;
    QMetaObject::invokeMethod(
        anchor_,
        [backend = backend_, number, command = std::move(command)] {
          backend->taken = number;
          command(*backend);
        },
        Qt::QueuedConnection);
    return number;
  }

  PlayerEvents events_;
  std::shared_ptr<Link> link_;
  QThread* thread_;
  QObject* anchor_;  // on the player's thread, the backend's objects' parent
  std::shared_ptr<Backend> backend_;
  QPointer<FittedVideoView> video_;  // its parent may take it first

  // What the backend told last, as far as it still holds after the calls given since.
  int source_ = 0;
  long long posted_ = 0;
  long long settledAt_ = 0;  // a playing state reported before this call was taken is stale
  bool playing_ = false;
  MediaStatus status_ = MediaStatus::NoMedia;
  QString error_;
};

}  // namespace

std::unique_ptr<MoviePlayer> newQtMoviePlayer(QWidget* parent, PlayerEvents events) {
  return std::make_unique<QtMoviePlayer>(parent, std::move(events));
}

bool qtAudioOutputExists() {
  // Asked once: the device list does not change while a short feedback sound matters.
  static const bool exists = !QMediaDevices::audioOutputs().isEmpty();
  return exists;
}

void playQtSoundFile(const QString& name, const QString& path) {
  static QHash<QString, QSoundEffect*> effects;
  QSoundEffect* effect = effects.value(name);
  if (!effect) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl::fromLocalFile(path));
    effects.insert(name, effect);
  }
  effect->play();
}

}  // namespace pravella::player
