/*
 * Implements the off-screen world along with a process-wide current-port pointer and factories
 * that check a size before allocating pixels. Rectangles, pen lines and erases write colour values
 * straight into the scan lines of target(), clipped to the image. Ovals, polygons, text and scaled
 * pictures go through a QPainter with antialiasing off. Because every primitive draws into
 * target(), drawing between openPicture and closePicture lands on a transparent layer rather than
 * on the pixels. closePicture turns that layer into a Picture and sends drawing back to the
 * pixels.
 */
#include "graphics/offscreen_world.h"

#include <QFontMetrics>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "graphics/graphics_hooks.h"
#include "platform/console_log.h"
#include "platform/font_aliases.h"

namespace pravella {

namespace {

// A plain global with no locking; PortSaver restores it around each drawing routine.
OffScreenWorld* thePort = nullptr;
// The largest side accepted, in both the factory and the constructor.
constexpr int kMaxSide = 32767;

}  // namespace

OffScreenWorld* currentPort() { return thePort; }
void setCurrentPort(OffScreenWorld* world) { thePort = world; }

// Reports exactly one reason before returning null: a bad size, a too-large size or failed
// allocation, checked in that order.
std::unique_ptr<OffScreenWorld> newOffScreenWorld(int width, int height) {
  // Every picture routine fails when its world cannot be had; the reason is told here once, so
  // that no routine ends a run with a bare ".NO.".
  const QString size = QStringLiteral(" (%1 x %2).").arg(width).arg(height);
  if (width <= 0 || height <= 0) {
    graphics::reportError(("Invalid picture size" + size).toStdString());
    return nullptr;
  }
  if (width > kMaxSide || height > kMaxSide) {
    graphics::reportError(("Too Big Picture" + size).toStdString());
    return nullptr;
  }
  auto world = std::make_unique<OffScreenWorld>(width, height);
  if (world->isNull()) {
    graphics::reportError(("Memory allocation error" + size).toStdString());
    return nullptr;
  }
  return world;
}

bool pictureSizeHolds(int width, int height) {
  if (width <= kMaxSide && height <= kMaxSide && smallestPixelCopyBytes(width, height) <= graphics::pictureByteLimit())
    return true;
  graphics::reportError(QStringLiteral("Too Big Picture (%1 x %2).").arg(width).arg(height).toStdString());
  return false;
}

std::unique_ptr<OffScreenWorld> newPictureWorld(int width, int height) {
  // Non-positive sizes skip the byte check, so newOffScreenWorld reports them as "Invalid picture
  // size" rather than "Too Big Picture".
  if (width > 0 && height > 0 && !pictureSizeHolds(width, height)) return nullptr;
  return newOffScreenWorld(width, height);
}

OffScreenWorld::OffScreenWorld(int width, int height, Start start) {
  // An invalid size leaves pixels_ as a null image, so isNull() reports it.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  pixels_ = QImage(width, height, QImage::Format_ARGB32);
  if (!pixels_.isNull()) pixels_.fill(start == Start::White ? QColor(Qt::white) : QColor(Qt::transparent));
}

void OffScreenWorld::penNormal() {
  penWidth_ = penHeight_ = 1;
  fore_ = Qt::black;
  back_ = Qt::white;
}

void OffScreenWorld::penSize(int width, int height) {
  // Negative sizes become 0; a zero side gives fill an empty rectangle, so lines then draw
  // nothing.
  penWidth_ = std::max(0, width);
  penHeight_ = std::max(0, height);
}

void OffScreenWorld::moveTo(int h, int v) { pen_ = QPoint(h, v); }

void OffScreenWorld::fill(int left, int top, int right, int bottom, const QColor& color) {
  QImage& image = target();
  // Clips to the image; on a 10 × 10 image, fill(-5, -5, 3, 3) covers 0..2 by 0..2, and a
  // rectangle wholly outside draws nothing.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width());
  bottom = std::min(bottom, image.height());
  if (left >= right || top >= bottom) return;
  const QRgb value = color.rgba();
  for (int y = top; y < bottom; ++y) {
    // Writing QRgb values directly relies on both the pixels and the layer being Format_ARGB32.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + left, line + right, value);
  }
}

void OffScreenWorld::lineTo(int h, int v) {
  // Bresenham's line, stamping the pen rectangle at every point, both ends included.
  int x = pen_.x(), y = pen_.y();
  // dy is kept negative so one error term tracks both axes. For a line from (0,0) to (3,1): dx is
  // 3, dy is −1 and err starts at 2, and the points stamped are (0,0), (1,0), (2,1) and (3,1).
  const int dx = std::abs(h - x), dy = -std::abs(v - y);
  const int sx = x < h ? 1 : -1, sy = y < v ? 1 : -1;
  int err = dx + dy;
  while (true) {
    // Each point is stamped with a pen rectangle that extends right and down from it.
    fill(x, y, x + penWidth_, y + penHeight_, fore_);
    if (x == h && y == v) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  pen_ = QPoint(h, v);
}

void OffScreenWorld::paintRect(int left, int top, int right, int bottom) {
  fill(left, top, right, bottom, fore_);
}

void OffScreenWorld::eraseRect(int left, int top, int right, int bottom) {
  // Erasing inside an open picture paints the background colour into the picture too.
  fill(left, top, right, bottom, back_);
}

void OffScreenWorld::frameRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // When the pen bands would meet or overlap, the whole rectangle is painted. For example, with a
  // 1-pixel pen, a 2-pixel-wide box is filled solid.
  if (right - left <= 2 * penWidth_ || bottom - top <= 2 * penHeight_)
    return paintRect(left, top, right, bottom);
  // Top, bottom, left and right bands; the corners are painted twice, which changes nothing with
  // an opaque fill.
  fill(left, top, right, top + penHeight_, fore_);
  fill(left, bottom - penHeight_, right, bottom, fore_);
  fill(left, top, left + penWidth_, bottom, fore_);
  fill(right - penWidth_, top, right, bottom, fore_);
}

// An oval one or two pixels across is its rectangle: Qt's aliased ellipse of such a box covers no
// pixel centre and fills nothing, which made a plot's marks vanish on small plots.
namespace {
bool ovalIsItsRect(int left, int top, int right, int bottom) { return right - left <= 2 || bottom - top <= 2; }
}  // namespace

void OffScreenWorld::paintOval(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  if (ovalIsItsRect(left, top, right, bottom)) {
    paintRect(left, top, right, bottom);
    return;
  }
  QPainter painter(&target());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fore_);
  painter.drawEllipse(QRect(left, top, right - left, bottom - top));
}

void OffScreenWorld::frameOval(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  if (ovalIsItsRect(left, top, right, bottom)) {
    paintRect(left, top, right, bottom);
    return;
  }
  QPainterPath ring;
  ring.addEllipse(QRectF(left, top, right - left, bottom - top));
  // The inner ellipse is inset by the pen size, and QPainterPath's default odd-even fill leaves it
  // hollow. When the pen is too thick for an inner ellipse, the whole oval is filled.
  const double iw = right - left - 2.0 * penWidth_, ih = bottom - top - 2.0 * penHeight_;
  if (iw > 0 && ih > 0) ring.addEllipse(QRectF(left + penWidth_, top + penHeight_, iw, ih));
  QPainter painter(&target());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillPath(ring, fore_);
}

void OffScreenWorld::paintPolygon(const QPolygon& points) {
  // Fewer than three points enclose no area, so nothing is painted.
  if (points.size() < 3) return;
  QPainter painter(&target());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fore_);
  painter.drawPolygon(points);
}

void OffScreenWorld::framePolygon(const QPolygon& points) {
  // The outline is not closed back to the first point, and the pen ends at the last point.
  if (points.isEmpty()) return;
  moveTo(points[0].x(), points[0].y());
  for (qsizetype i = 1; i < points.size(); ++i) lineTo(points[i].x(), points[i].y());
}

void OffScreenWorld::drawString(const QString& text) {
  if (text.isEmpty()) return;
  // Fonts need the GUI application; a process without one (a bare tool) draws no text
  // rather than abort.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The console message appears once per process, however many strings are skipped.
    static std::once_flag once;
    std::call_once(once,
                   [] { showErrMessageToConsole("no fonts without a GUI application: text not drawn\n"); });
    return;
  }
  QPainter painter(&target());
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(textFont());
  painter.setPen(fore_);
  painter.drawText(pen_, text);
  // The pen advances by the text's advance width, so successive calls continue on the same base
  // line.
  pen_.rx() += painter.fontMetrics().horizontalAdvance(text);
}

int OffScreenWorld::stringWidth(const QString& text) const {
  // Returns 0 wherever drawString would draw nothing, keeping the two consistent.
  if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  return QFontMetrics(textFont()).horizontalAdvance(text);
}

QFont OffScreenWorld::textFont() const {
  // A text size of 0 means 12, as the old drawing code has it.
  QFont font(fonts::familyFor(fontName_.isEmpty() ? QStringLiteral("Geneva") : fontName_));
  // Sizes are in pixels of the picture (72 per inch), not in the image's own points.
  font.setPixelSize(textSize_ > 0 ? textSize_ : 12);
  // The three face bits are independent, so a face of 5 gives bold underline.
  font.setBold(textFace_ & 1);
  font.setItalic(textFace_ & 2);
  font.setUnderline(textFace_ & 4);
  // Exact colours: titles and labels are read back as pixel values.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

bool OffScreenWorld::drawPicture(const Picture& picture, int left, int top, int right, int bottom,
                                 QString* why) {
  const QImage image = picture.toImage(why);
  // Unreadable picture bytes fail, while an empty destination rectangle succeeds without drawing
  // anything.
  if (image.isNull()) return false;
  if (right <= left || bottom <= top) return true;
  QPainter painter(&target());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(left, top, right - left, bottom - top), image);
  return true;
}

void OffScreenWorld::openPicture() {
  // The layer matches the world's size; opening again replaces any open layer and loses what was
  // drawn on it.
  QImage layer(pixels_.size(), QImage::Format_ARGB32);
  layer.fill(Qt::transparent);
  layer_ = std::move(layer);
}

Picture OffScreenWorld::closePicture() {
  // Closing with no picture open gives an empty Picture.
  if (!layer_) return Picture();
  Picture picture = Picture::fromImage(*layer_, PixelTransfer::Copy);
  // Dropping the layer sends later drawing back to the world's pixels.
  layer_.reset();
  return picture;
}

}  // namespace pravella
