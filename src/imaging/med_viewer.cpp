/*
 * Turns a volume file's pixels into what the viewer shows. readViewerPixels loads a checked
 * geometry slice by slice; old PET slices are byte-reversed and flipped top to bottom, and at 14
 * slices put in display order. sliceImage maps one slice through a window to grey or rainbow RGB,
 * dimmed outside a mask. Regions of interest live in a flat QStringList of kRoiFields strings per
 * region: roiStatistics measures a circle on a slice, setRoiStatistics writes its figures into the
 * region's fields, roiHitTest finds the region under a point, and readRoiFile and roiText load and
 * format the list.
 */
#include "imaging/med_viewer.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/color_table.h"
#include "imaging/med_image_files.h"
#include "lang/stdlib/file_access.h"
#include "platform/available_memory.h"
#include "platform/cformat.h"
#include "platform/settings_files.h"

namespace pravella::medview {

namespace {

// Old 14-slice PET files hold two interleaved series: file slice order[z] is shown as slice z.
constexpr int kPet14Order[14] = {0, 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6, 13};
// The medFileType value of old PET files.
constexpr int kOldPet = 5;

std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

bool readViewerPixels(const std::string& path, const MedGeometry& g, std::vector<std::int16_t>& out,
                      const std::function<void(int)>& progress, std::string* why,
                      const std::function<bool()>& dropped) {
  if (g.width <= 0 || g.height <= 0 || g.slices <= 0 || g.offset < 0) return false;
  const std::size_t plane = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
  const std::size_t count = plane * static_cast<std::size_t>(g.slices);
  const auto say = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  const std::string sizes = cformat("%d x %d x %d slices", g.width, g.height, g.slices);
  // 2 bytes a value: only the pixels are taken here, with no mask.
  const long long need = static_cast<long long>(count) * 2;
  const UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  // The sizes come from the file's own header: the block is taken only when the file holds it
  // and the system can give it.
  long long size = -1;
  if (fseeko(file.get(), 0, SEEK_END) == 0) size = ftello(file.get());
  // A size below 0 means the length could not be taken.
  if (size < 0 || need > size - g.offset)
    return say(blockBeyondFile(g.width, g.height, g.slices, size - g.offset));
  const long long available = availableMemoryBytes();
  if (available >= 0 && need > available)
    return say(cformat("%s need %s; the system has %s available.", sizes.c_str(), memoryAmount(need).c_str(),
                       memoryAmount(available).c_str()));
  std::vector<std::int16_t> data;
  // Reserved, not filled: the memory is taken a slice at a time as it is read, so the progress
  // moves from the start and a dropped read never zeroed the whole block first.
  try {
    data.reserve(count);
  } catch (const std::bad_alloc&) {
    return say(cformat("%s need %s; the system cannot give it.", sizes.c_str(), memoryAmount(need).c_str()));
  }
  if (fseeko(file.get(), g.offset, SEEK_SET) != 0) return false;
  for (int z = 0; z < g.slices; ++z) {
    if (dropped && dropped()) return false;
    if (progress) progress(z);
    data.resize(plane * static_cast<std::size_t>(z + 1));
    std::int16_t* s = data.data() + plane * static_cast<std::size_t>(z);
    if (std::fread(s, 2, plane, file.get()) != plane) return false;
    // Other kinds are kept as read; old PET values are byte-reversed and the slice is flipped top
    // to bottom.
    if (g.kind != kOldPet) continue;
    for (std::size_t i = 0; i < plane; ++i) {
      const auto u = static_cast<std::uint16_t>(s[i]);
      // Worked on the unsigned value, so the right shift brings in no sign bits.
      s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
    }
    // Swaps row y with row height - 1 - y; with an odd height the middle row stays.
    for (int y = 0; y < g.height / 2; ++y) {
      std::int16_t* a = s + static_cast<std::size_t>(y) * g.width;
      std::int16_t* b = s + static_cast<std::size_t>(g.height - 1 - y) * g.width;
      std::swap_ranges(a, a + g.width, b);
    }
  }
  if (progress) progress(0);
  if (g.kind == kOldPet && g.slices == 14) {
    // A second buffer, since the order is a permutation: shown slice 1 takes file slice 7 and
    // shown slice 2 file slice 1, so file slices 0 to 6 and 7 to 13 alternate on screen.
    std::vector<std::int16_t> ordered(count);
    for (int z = 0; z < 14; ++z)
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(plane * kPet14Order[z]), plane,
                  ordered.begin() + static_cast<std::ptrdiff_t>(plane * z));
    data.swap(ordered);
  }
  out.swap(data);
  return true;
}

// Lower 0 and upper 1000 give 0.255 per unit; an empty window uses 255, so any value above lower
// reaches the top level.
double windowFactor(int lower, int upper) { return upper == lower ? 255.0 : 255.0 / (upper - lower); }

QImage sliceImage(const std::int16_t* slice, int width, int height, const Window& w,
                  const std::int16_t* roiMask) {
  QImage image(width, height, QImage::Format_RGB888);
  const double factor = windowFactor(w.lower, w.upper);
  for (int y = 0; y < height; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * width + x;
      // With lower 100 and upper 600, a value of 350 gives 250 x 0.51 = 127.5, truncated to level
      // 127; values below lower clamp to 0.
      const double scaled = (slice[k] - w.lower) * factor;
      const int level = static_cast<int>(std::clamp(std::trunc(scaled), 0.0, 255.0));
      double r = 0, g = 0, b = 0;
      if (w.blackWhite)
        r = g = b = level;
      else
        r = RAINBOW_R[level], g = RAINBOW_G[level], b = RAINBOW_B[level];
      // With a mask, pixels inside it keep full brightness and the rest are halved; without one,
      // the window's gain scales every pixel.
      const double m = roiMask ? (roiMask[k] > 0 ? 1.0 : 0.5) : w.gain;
      // The clamp holds the result within a byte when the gain is above 1.
      line[3 * x] = clampByte(std::trunc(r * m));
      line[3 * x + 1] = clampByte(std::trunc(g * m));
      line[3 * x + 2] = clampByte(std::trunc(b * m));
    }
  }
  return image;
}

QImage colorBarImage(bool blackWhite) {
  QImage bar(16, 256, QImage::Format_RGB888);
  for (int y = 0; y < 256; ++y) {
    // The top row shows level 255 and the bottom row level 0.
    const int level = 255 - y;
    const QColor c = blackWhite ? QColor(level, level, level)
                                : QColor(RAINBOW_R[level], RAINBOW_G[level], RAINBOW_B[level]);
    for (int x = 0; x < 16; ++x) bar.setPixelColor(x, y, c);
  }
  return bar;
}

// One region's fields, each "0".
QStringList newRoi() { return QStringList(kRoiFields, QStringLiteral("0")); }

// The view is 256 points across the longer side: a 512-pixel image gives 2 pixels a point.
double pixelsPerViewPoint(int width, int height) { return std::max(width, height) * 0.00390625; }

RoiStatistics roiStatistics(const std::int16_t* slice, int width, int height, double x, double y, int radius,
                            float sizeX, float sizeY, std::vector<std::int16_t>* mask) {
  RoiStatistics s;
  const double scale = pixelsPerViewPoint(width, height);
  // View y runs upward from 255, so it is flipped before scaling: y = 55 on a 256-pixel image
  // gives row 200.
  const double cx = scale * x, cy = scale * (255.0 - y);
  const double r2 = static_cast<double>(radius) * radius;
  if (mask) mask->assign(static_cast<std::size_t>(width) * height, 0);
  double sum = 0;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      // Keeps pixels whose indices lie within the radius of the centre, measured in pixels.
      if ((i - cx) * (i - cx) + (j - cy) * (j - cy) > r2) continue;
      const std::size_t k = static_cast<std::size_t>(j) * width + i;
      const double v = slice[k];
      // The first pixel inside starts both extremes.
      if (s.count == 0) s.maximum = s.minimum = v;
      s.maximum = std::max(s.maximum, v);
      s.minimum = std::min(s.minimum, v);
      sum += v;
      ++s.count;
      // The mask holds the slice's values inside the circle and 0 elsewhere.
      if (mask) (*mask)[k] = slice[k];
    }
  s.mean = s.count ? sum / static_cast<double>(s.count) : 0.0;
  // The diameter of a circle of the same area, the count times the pixel area sizeX x sizeY.
  s.diameter = 2.0 * std::sqrt(static_cast<double>(s.count) * sizeX * sizeY / 3.1415926);
  return s;
}

void setRoiStatistics(QStringList& rois, int row, const RoiStatistics& s) {
  const int base = row * kRoiFields;
  // A row outside the list changes nothing; fields 5 to 9 take the figures.
  if (row < 0 || base + kRoiFields > rois.size()) return;
  rois[base + 5] = QString::asprintf("%5.0f", s.maximum);
  rois[base + 6] = QString::asprintf("%5.0f", s.minimum);
  rois[base + 7] = QString::asprintf("%5.0f", s.mean);
  rois[base + 8] = QString::asprintf("%5.1f", s.diameter);
  rois[base + 9] = QString::number(s.count);
}

int roiHitTest(const QStringList& rois, int slice, double x, double y, double pixelsPerPoint, double* grabX,
               double* grabY) {
  *grabX = *grabY = 0;
  // No region, or a scale that is not positive, finds nothing.
  if (rois.size() < kRoiFields || !(pixelsPerPoint > 0)) return -1;
  double best = 1000000.0;
  int found = -1;
  for (int base = 0; base + kRoiFields <= rois.size(); base += kRoiFields) {
    if (rois[base + 1].trimmed().toInt() != slice) continue;
    const double size = rois[base + 4].trimmed().toDouble();
    // Half the region's size plus one, turned into view points: size 20 at 2 pixels a point gives
    // 5.5.
    const double radius = (size * 0.5 + 1.0) / pixelsPerPoint;
    const double dx = x - rois[base + 2].trimmed().toDouble(), dy = y - rois[base + 3].trimmed().toDouble();
    const double d2 = dx * dx + dy * dy;
    // The nearest region within its own radius wins; best starts far beyond any view distance.
    if (d2 < best && d2 < radius * radius) {
      best = d2;
      // Field 0 holds the region's number from 1; the index given back counts from 0.
      found = rois[base].trimmed().toInt() - 1;
      *grabX = dx;
      *grabY = dy;
    }
  }
  // A region numbered 0 yields -1 too, and its grab offsets are cleared with it.
  if (found < 0) *grabX = *grabY = 0;
  return found;
}

QString roiFilePath(const QString& imagePath) {
  const QFileInfo info(imagePath);
  // Same folder and base name with the extension .ROIData: scan.v2.img gives scan.v2.ROIData.
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ROIData");
}

QStringList readRoiFile(const QString& path) {
  // One that cannot be used goes aside, so that the next region saved does not write over it.
  const std::optional<QStringList> strings = pravella::settings_files::readStringArray(path);
  auto refuse = [&](const QString& why) {
    pravella::settings_files::setAside(path, why);
    return QStringList();
  };
  // No result gives an empty list, and nothing is set aside.
  if (!strings) return {};
  if (strings->size() % kRoiFields != 0) return refuse(QStringLiteral("its count is not a multiple of 10"));
  for (const QString& field : *strings) {
    bool ok = false;
    // Every field must read as a number once trimmed.
    field.trimmed().toDouble(&ok);
    if (!ok) return refuse(QStringLiteral("a field is not a number"));
  }
  return *strings;
}

QString roiText(const QStringList& rois) {
  QString text = QStringLiteral("No \t  Z \t  X \t  Y \tSize\t Max\t Min\tMean\t SD \tArea\n");
  for (int base = 0; base + kRoiFields <= rois.size(); base += kRoiFields)
    text += rois.mid(base, kRoiFields).join(QLatin1Char('\t')) + QLatin1Char('\n');
  return text;
}

}  // namespace pravella::medview
