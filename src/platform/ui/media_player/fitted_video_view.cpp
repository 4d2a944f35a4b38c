/*
 * Paints the frame given last, scaled whole to the view's size and centred on black. startShowing
 * bumps the showing number and clears the frame, so showFrame drops frames stamped with an older
 * number. present chooses the picture: with a valid frame and a frame source, the decoder is asked
 * for the frame's start time and its callback sets the image later; otherwise the backend's
 * conversion is used at once.
 */
#include "platform/ui/media_player/fitted_video_view.h"

#include <QPainter>
#include <QVideoFrameFormat>

#include <algorithm>

namespace pravella::player {

FittedVideoView::FittedVideoView(QWidget* parent)
    : QWidget(parent), decoder_([this](const QImage& image, qint64) {
        // A picture the source has none of: the backend's of the frame shown now.
        image_ = image.isNull() ? backendImage() : image;
        update();
      }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int FittedVideoView::startShowing() {
  ++showing_;
  frame_ = QVideoFrame();
  present();
  return showing_;
}

void FittedVideoView::showFrame(const QVideoFrame& frame, int showing) {
  // A frame from a previous movie, or from before a blank, carries a stale number and is ignored.
  if (showing != showing_) return;
  frame_ = frame;
  present();
}

void FittedVideoView::setFrameSource(std::function<QImage(qint64)> frameAt) {
  decoder_.setSource(std::move(frameAt));
  present();
}

QRect FittedVideoView::frameRect() const {
  if (image_.isNull()) return {};
  // For example, a 1920x1080 image in a 400x400 view fits as 400x225, placed at y 87.
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void FittedVideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(frameRect(), image_);
}

void FittedVideoView::present() {
  if (frame_.isValid() && decoder_.hasSource()) {
    // Start times below zero are asked for as zero; no update here, so the previous picture stays
    // until the decoder's callback delivers.
    decoder_.request(std::max<qint64>(frame_.startTime(), 0));
    return;
  }
  decoder_.cancel();
  image_ = backendImage();
  update();
}

QImage FittedVideoView::backendImage() const {
  if (!frame_.isValid()) return {};
  QImage image = frame_.toImage();
  // Only the part of the decoded frame that is picture: decoders pad their rows.
  const QRect visible = frame_.surfaceFormat().viewport();
  if (!image.isNull() && visible.isValid() && visible != image.rect()) image = image.copy(visible);
  return image;
}

}  // namespace pravella::player
