/*
 * Renders one line of text into a picture: the font is chosen by alias and sized in pixels, the
 * image is sized from the font's metrics and the margin, the background is painted, the text is
 * drawn without antialiasing, and the image becomes the output picture.
 */
#include "graphics/text_picture.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

#include "platform/font_aliases.h"

namespace {

// Keeps the high byte of each colour channel.
QColor toQColor(RGBColor c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); }

}  // namespace

int DoText2Picture(const std::string& text, const std::string& fontName, int margin, int size, RGBColor textColor,
                   RGBColor background, pravella::Picture* out) {
  QFont font(pravella::fonts::familyFor(QString::fromStdString(fontName)));
  // The caller takes sizes from 1; 0 stays the drawing font's default here.
  font.setPixelSize(size > 0 ? size : 12);
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const int absMargin = std::abs(margin);
  // Example: an advance of 50 with margin -3 gives 50 + 6 + 2 = 58 pixels.
  const long long width = static_cast<long long>(metrics.horizontalAdvance(line)) + 2LL * absMargin + 2;
  const long long height = static_cast<long long>(metrics.ascent()) + 2LL * metrics.descent() + metrics.leading();
  // Sizes outside 1..32767 return 0 before any image is made.
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return 0;

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  if (image.isNull()) return 0;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(background));
  // A negative margin draws a rounded background (radius 4.5) and leaves the corners transparent;
  // otherwise the whole image is filled.
  if (margin < 0)
    painter.drawRoundedRect(QRect(0, 0, image.width(), image.height()), 4.5, 4.5);
  else
    painter.fillRect(image.rect(), toQColor(background));
  painter.setFont(font);
  painter.setPen(toQColor(textColor));
  painter.drawText(absMargin + 1, metrics.ascent() + metrics.descent() / 2, line);
  painter.end();

  pravella::Picture picture = pravella::Picture::fromImage(image);
  // On any 0 return *out is left as it was.
  if (picture.isEmpty()) return 0;
  *out = std::move(picture);
  return 1;
}
