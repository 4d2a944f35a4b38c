#pragma once
// The movie view of the desk tools (the finder's preview and the movie drawer): one movie file
// played by the media backend, shown above a small controller bar (play/pause, position).
// It tells when the movie is loaded and when it cannot be played. The player and its video
// output are made for the first movie file shown: Qt Multimedia and the backend's codec
// libraries come with them (platform/ui/media_player_module.h), which an application that
// shows no movie never needs.

#include <QString>
#include <QWidget>

#include <memory>

#include "platform/ui/media_player_module.h"

class QLabel;
class QSlider;
class QToolButton;

namespace pravella::tools {

class MediaMovieView : public QWidget {
  Q_OBJECT
 public:
  explicit MediaMovieView(QWidget* parent = nullptr);
  ~MediaMovieView() override;

  // Shows the movie in `path` (stopped at its start); an empty path clears the view.
  void setFile(const QString& path);
  QString file() const { return path_; }
  void clear() { setFile(QString()); }

  // Asked while a movie is being opened, it plays once opened; a pause asked after it, or a
  // position chosen meanwhile, holds as well (the latest choice wins).
  void play();
  void pause();
  void stop();
  bool isPlaying() const;
  // Playing, or asked to play once opened: what the play/pause button shows and undoes.
  bool playsOrWillPlay() const { return isPlaying() || playWanted_; }
  // True once the shown movie is loaded and can play.
  bool isLoaded() const;
  // The still picture shown in place of a movie (its pixmap null until decoded).
  QLabel* stillView() const { return still_; }

  // 0 plays once, 1 loops; 2 (back and forth) loops forward, which the backend can do.
  void setLoopMode(int mode);
  int loopMode() const { return loopMode_; }

  // The backend's player (a QMediaPlayer); null until the first movie file was shown.
  QObject* player() const { return player_ ? player_->backend() : nullptr; }

 signals:
  void loaded();
  void failed(const QString& reason);

 protected:
  void showEvent(QShowEvent* event) override;
  // Hidden (its drawer closed or covered), a movie is taken from the player, which would decode
  // it unseen; shown again, it is opened again where it was, paused.
  void hideEvent(QHideEvent* event) override;

 private:
  // False (the view failed, saying why) when movies cannot be played here.
  bool ensurePlayer();
  void updateControls();
  // The player's own status can stay "loaded" after an error or a cleared source; the view
  // keeps its own account and shows no stale frame.
  void fail(const QString& reason);
  // The reason with the name of the file shown before it.
  QString ofFile(const QString& reason) const;
  void blank();
  // The slider's choice: to the player once it has the movie, kept until then.
  void seekTo(qint64 ms);
  // The position slider at 0 of nothing, as for a movie not yet known.
  void resetSlider();
  void putAway();

  // Our own decoding of the shown file, opened aside before the backend is given the file, for
  // the pictures of its frames (the backend's own conversion gets the colours of many formats
  // wrong).
  void openMovie();
  // A still picture is shown by the view itself, decoded aside at the size it is shown.
  void showStill(const QString& path);

  QString path_;
  int loopMode_ = 0;
  int opening_ = 0;  // counts the files shown: a movie opened for an older one is dropped
  bool loaded_ = false;
  bool sourceGiven_ = false;   // the backend has the shown movie (it is opened)
  // Asked before the player reported the movie loaded, applied then: play, and a position
  // (-1: none).
  bool playWanted_ = false;
  qint64 seekWanted_ = -1;
  bool putAway_ = false;  // hidden while it showed a movie: the player was given none
  qint64 putAwayAt_ = 0;  // where it was then
  bool failed_ = false;  // the shown file failed: a later "loaded" status is stale
  std::unique_ptr<player::MoviePlayer> player_;
  QWidget* screen_;  // the video output once made; a plain stand-in before
  QToolButton* playButton_;
  QSlider* slider_;
  QLabel* still_;
  bool stillShown_ = false;
};

}  // namespace pravella::tools
