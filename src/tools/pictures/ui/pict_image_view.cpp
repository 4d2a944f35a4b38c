/*
 * Draws one picture either scaled down to fit and centred, or in actual-size mode through a source
 * rectangle that picture_geometry derives from the image size, view size, magnification and pan
 * offset, with an optional note band across the bottom. In actual-size mode, each mouse move
 * shifts the pan offset by the distance from the last mouse location. Dropped local file paths are
 * kept, and a 100 ms single shot posts each one as an "openPictImageFolder" notification. The
 * setters only store the value and schedule a repaint.
 */
#include "tools/pictures/ui/pict_image_view.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include "platform/notification_center.h"
#include "tools/pictures/picture_geometry.h"

PictImageView::PictImageView(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setMinimumSize(120, 90);
}

void PictImageView::setImage(const QImage& image, const QString& note) {
  image_ = image;
  note_ = note;
  update();
}

void PictImageView::setActualSize(bool on) {
  actualSize_ = on;
  update();
}

void PictImageView::setMagnification(double m) {
  magnification_ = m;
  update();
}

void PictImageView::resetPositionInImageView() {
  xPoint_ = QPointF();
  update();
}

void PictImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintImage(painter);
  if (note_.isEmpty()) return;
  // Along the bottom, readable over any picture.
  const QRect line(0, height() - fontMetrics().height() - 8, width(), fontMetrics().height() + 8);
  painter.fillRect(line, QColor(0, 0, 0, 160));
  painter.setPen(Qt::white);
  painter.drawText(line, Qt::AlignCenter, note_);
}

void PictImageView::paintImage(QPainter& painter) {
  // A null image paints nothing, but a note is still drawn over the empty widget.
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (actualSize_) {
    painter.fillRect(rect(), Qt::black);
    const QRectF source = pravella::panSourceRect(image_.size(), size(), magnification_, xPoint_);
    if (!source.isEmpty()) painter.drawImage(QRectF(rect()), image_, source);
    return;
  }
  // Fit: scaled down (never up) with the aspect kept, centred.
  QSizeF fitted = image_.size();
  // Example: a 4000×3000 image in an 800×500 view scales to about 666.7×500 and sits about 66.7
  // from the left edge. A 400×300 image keeps its size and is centred.
  if (fitted.width() > width() || fitted.height() > height()) fitted.scale(size(), Qt::KeepAspectRatio);
  const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                      fitted.height());
  painter.drawImage(target, image_);
}

// The press sets the drag origin. Each move pans by the distance from that origin and then makes
// the new location the origin.
void PictImageView::mousePressEvent(QMouseEvent* event) { yPoint_ = event->position(); }

void PictImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!actualSize_) return;
  xPoint_ = pravella::pannedBy(xPoint_, yPoint_, event->position());
  yPoint_ = event->position();
  update();
}

void PictImageView::mouseReleaseEvent(QMouseEvent*) {
  if (actualSize_) yPoint_ = QPointF();
}

void PictImageView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PictImageView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PictImageView::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // A drop that carries no local file is left unaccepted.
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  takeDroppedPaths(paths);
}

void PictImageView::takeDroppedPaths(const QStringList& paths) {
  dropped_ = paths;
  // The drop returns at once; listing a folder may take a while.
  QTimer::singleShot(100, this, [this] { doingDragOperation(); });
}

void PictImageView::doingDragOperation() {
  // Takes the kept paths and clears them. When two timers are pending, the first posts the list
  // kept last and the second finds it empty.
  const QStringList paths = std::exchange(dropped_, {});
  for (const QString& path : paths)
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("openPictImageFolder"), path);
}
