#pragma once
// The movie player's video output: each frame painted whole, scaled to fit the view with its
// proportions, the rest black. (The backend's own video widget draws into a window of its own,
// which showed a frame wider than the view cut at its right edge.) Frames come from the
// player's thread, each stamped with the showing it belongs to: one of a movie given before, or
// from before a blank, is dropped.

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

#include <functional>

#include "platform/ui/media_player/latest_frame_decoder.h"

namespace pravella::player {

class FittedVideoView final : public QWidget {
 public:
  explicit FittedVideoView(QWidget* parent);

  // Shows no frame until frames of the next showing come; answers that showing's number.
  int startShowing();
  int showing() const { return showing_; }
  // A frame of the showing numbered `showing`.
  void showFrame(const QVideoFrame& frame, int showing);
  void setFrameSource(std::function<QImage(qint64)> frameAt);
  QImage image() const { return image_; }
  // Where the frame shows: the whole of it, as large as fits, centred.
  QRect frameRect() const;
  QSize sizeHint() const override { return image_.isNull() ? QSize(320, 240) : image_.size(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The picture of the frame last given: the owner's where it has one (the backend's own
  // conversion gets the colours of full-range and 4:4:4 frames wrong and shows RGB frames
  // without alpha black), decoded on a worker while the picture before stays; else the
  // backend's.
  void present();
  QImage backendImage() const;

  QVideoFrame frame_;
  int showing_ = 0;
  QImage image_;
  LatestFrameDecoder decoder_;  // last: it goes first, and hands nothing back after
};

}  // namespace pravella::player
