#pragma once
// Reading a picture file that may be far larger than what shows it: scaled down as it is
// decoded (a 15000 x 15000 picture never exists at full size in memory), and when it cannot
// be read, a word for why, instead of an empty view.

#include <QImage>
#include <QSize>
#include <QString>

namespace pravella {

struct PictureRead {
  QImage image;     // null when nothing could be read
  QSize fullSize;   // as the file says, invalid when it says nothing
  QString why;      // empty when read; else "too big: W x H", "cut short" or "not a picture"
};

// Reads the picture at `path`. A picture larger than `fit` (when valid) is decoded scaled to
// fit it, its aspect kept; one too large for the decoder's memory limit is decoded as large as
// the limit allows. Any thread.
PictureRead readPicture(const QString& path, QSize fit = QSize());

}  // namespace pravella
