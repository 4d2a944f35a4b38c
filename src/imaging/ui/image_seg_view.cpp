/*
 * Shows a medical volume one slice at a time, windowed by the min/max sliders, in grey or rainbow,
 * with the segmentation mask drawn in red. It grows threshold regions in one slice or in the whole
 * volume, edits the mask, restores a slice from the file, and saves a copy. Volumes, restored
 * slices and copies are read or written aside. A shared counter, reads_, lets each open overtake
 * the one before, and the shown_ field records which open was shown. While a copy is being
 * written, saving_ holds it and queues in its `after` list any open, failure or restore that would
 * replace the buffers the copy reads from. savingDone runs that queue once the copy lands.
 */
#include "imaging/ui/image_seg_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "editors/unsaved_work.h"
#include "graphics/color_table.h"
#include "imaging/acr_nema.h"
#include "imaging/med_image_files.h"
#include "imaging/region_growing.h"
#include "lang/values.h"
#include "platform/console_log.h"
#include "platform/end_saves.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "platform/ui/sound_player.h"

namespace {

// These setters block signals, so a value set by code does not re-run the actions connected to the
// control, such as segmentationAction.
void setSlider(QSlider* s, int v) {
  const QSignalBlocker block(s);
  s->setValue(v);
}
void setRange(QSlider* s, int low, int high) {
  const QSignalBlocker block(s);
  s->setRange(low, high);
}
void setSpin(QSpinBox* s, int low, int high, int v, int step) {
  const QSignalBlocker block(s);
  s->setRange(low, high);
  s->setSingleStep(step);
  s->setValue(v);
}
void setSpinValue(QSpinBox* s, int v) {
  const QSignalBlocker block(s);
  s->setValue(v);
}
// %g drops trailing zeros, so 2.0 shows as "2" and 2.5 as "2.5".
QString g(double v) { return QString::asprintf("%g", v); }
void sound(const char* name) { pravella::playFeedbackSound(QString::fromLatin1(name)); }

// The `which` argument of step(): which threshold moves, and in which direction.
enum Step { MaxUp, MaxDown, MinUp, MinDown };

}  // namespace

ImageSegView::ImageSegView(QWidget* mainWindow, QWidget* parent) : QWidget(parent), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("ImageSegView"));
  setMinimumSize(256, 256);
  setMouseTracking(false);
  deltaTHNumber = 1;
  // -1 means no pixel has been picked.
  setPointX = setPointY = -1;
  auto& center = pravella::NotificationCenter::defaultCenter();
  center.addObserver(QStringLiteral("setImageFilePath"), this,
                     [this](pravella::Notification& n) { setImageFilePath(n.text); });
  // Qt widgets track the mouse over their whole area on their own; nothing to redo.
  center.addObserver(QStringLiteral("resetTrackingRectOfSegImageView"), this, [](pravella::Notification&) {});
}

QFileDialog* ImageSegView::saveSheet() const { return saveSheet_; }

ImageSegView::~ImageSegView() {
  // Any read still going now finds the counter moved on: its cancel test stops it, and its result
  // is never shown. reads_ is shared, so the worker can still read the counter after the view is
  // gone.
  ++*reads_;  // a read going on stops: nothing will show it
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  // A copy still being written goes on to its end; the view no longer waits for it.
  if (saving_) pravella::noteViewHoldsNothing(this);
}

void ImageSegView::setControls(const ImageSegControls& controls) {
  c_ = controls;
  auto onSlider = [this](QSlider* s, auto fn) { connect(s, &QSlider::valueChanged, this, fn); };
  onSlider(c_.sliceSlider, [this] { sliceSliderAction(); });
  // The display window changes only the picture, not the mask.
  onSlider(c_.minSlider, [this](int v) {
    c_.minValueTField->setText(g(v));
    showImage();
  });
  onSlider(c_.maxSlider, [this](int v) {
    c_.maxValueTField->setText(g(v));
    showImage();
  });
  // The spin box follows silently; with segmentation on, the region is grown again at once.
  onSlider(c_.minTHSlider, [this](int v) {
    c_.minTHValueTField->setText(g(v));
    setSpinValue(c_.minTHSteper, v);
    if (c_.segmentationSwitch->isChecked()) segmentationAction();
  });
  onSlider(c_.maxTHSlider, [this](int v) {
    c_.maxTHValueTField->setText(g(v));
    setSpinValue(c_.maxTHSteper, v);
    if (c_.segmentationSwitch->isChecked()) segmentationAction();
  });
  // The slider counts tenths: 25 shows as 2.5 and draws at that magnification.
  onSlider(c_.magSlider, [this](int v) {
    c_.magNumber->setText(g(v / 10.0));
    update();
  });
  onSlider(c_.detectValueSlider, [this](int v) { c_.detectValueField->setText(QString::number(v)); });
  connect(c_.minTHSteper, &QSpinBox::valueChanged, this, [this] { minTHSteperAction(); });
  connect(c_.maxTHSteper, &QSpinBox::valueChanged, this, [this] { maxTHSteperAction(); });
  connect(c_.segmentationSwitch, &QCheckBox::clicked, this, [this] { segmentationAction(); });
  connect(c_.colorSwitch, &QCheckBox::clicked, this, [this] { showImage(); });
  connect(c_.boundarySwitch, &QCheckBox::clicked, this, [this] { showImage(); });
  connect(c_.volumeSwitch, &QCheckBox::clicked, this, [this] { volumeSegAction(); });
  connect(c_.prevSlice, &QPushButton::clicked, this, [this] {
    // Clamped to the slider's range, so the first and last slices stay put.
    c_.sliceSlider->setValue(std::max(c_.sliceSlider->value() - 1, c_.sliceSlider->minimum()));
  });
  connect(c_.nextSlice, &QPushButton::clicked, this, [this] {
    c_.sliceSlider->setValue(std::min(c_.sliceSlider->value() + 1, c_.sliceSlider->maximum()));
  });
  connect(c_.keepArea, &QPushButton::clicked, this, [this] { keepAreaAction(); });
  connect(c_.deleteArea, &QPushButton::clicked, this, [this] { deleteAreaAction(); });
  connect(c_.areaInvers, &QPushButton::clicked, this, [this] { areaInversAction(); });
  connect(c_.smooth, &QPushButton::clicked, this, [this] { smoothAction(); });
  connect(c_.restoreArea, &QPushButton::clicked, this, [this] { restoreAreaAction(); });
  connect(c_.save, &QPushButton::clicked, this, [this] { saveAction(); });
  resetImageStatus();
}

// ---------------------------------------------------------------- opening

void ImageSegView::resetImageStatus() {
  setRange(c_.sliceSlider, 1, 10);
  c_.sliceSlider->setTickInterval(1);
  setSlider(c_.sliceSlider, 5);
  c_.sliceNumber->setText(QStringLiteral("???"));
  for (QSlider* s : {c_.minSlider, c_.maxSlider, c_.minTHSlider, c_.maxTHSlider}) setRange(s, 0, 10);
  setSlider(c_.minSlider, 0);
  setSlider(c_.maxSlider, 10);
  setSlider(c_.minTHSlider, 0);
  setSlider(c_.maxTHSlider, 10);
  for (QLineEdit* f :
       {c_.minValueTField, c_.maxValueTField, c_.minTHValueTField, c_.maxTHValueTField, c_.magNumber})
    f->setText(QStringLiteral("???"));
  setSlider(c_.magSlider, 10);
  setSpin(c_.minTHSteper, 0, 10, 0, 2);
  setSpin(c_.maxTHSteper, 0, 10, 10, 2);
  for (QLineEdit* f : {c_.sizeXField, c_.sizeYField, c_.sizeZField})
    f->setText(QString::asprintf("%6.4f", 0.0));
}

void ImageSegView::setNULLImage() {
  // A white image the size of the view, shown when no volume is open.
  image_ = QImage(size(), QImage::Format_ARGB32);
  image_.fill(Qt::white);
  update();
}

namespace {

// The test hooks, when set, run first in each worker, before any reading or writing.
std::function<void()>& readHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& saveHook() {
  static std::function<void()> hook;
  return hook;
}

struct VolumeRead {
  VolumeBlock block;
  std::string why;
  bool ok = false;
};

}  // namespace

void ImageSegView::setReadHookForTests(std::function<void()> hook) { readHook() = std::move(hook); }
void ImageSegView::setSaveHookForTests(std::function<void()> hook) { saveHook() = std::move(hook); }

// A copy being written aside from the shared image buffer, which nothing changes meanwhile.
struct ImageSegView::Saving {
  std::string source, destination;
  const std::int16_t* data = nullptr;
  int width = 0, height = 0, slices = 0, offset = 0;
  bool swapped = false;
  std::atomic<bool> landed{false};
  bool ok = false;
  std::string why;
  // The volume opens, shows and restores that came meanwhile, in their order.
  std::vector<std::function<void()>> after;
};

// True while an open has been started whose outcome has not been shown yet.
bool ImageSegView::reading() const { return shown_ != reads_->load(); }

void ImageSegView::setNote(const QString& note) {
  note_ = note;
  update();
}

void ImageSegView::showNothing(const QString& path, const QString& why) {
  resetImageStatus();
  imageSGData.clear();
  imageSGBUData.clear();
  setNULLImage();
  setNote(why);
  if (!why.isEmpty()) showErrMessageToConsole(QStringLiteral("%1: %2\n").arg(path, why).toStdString());
}

void ImageSegView::setImageFilePath(const QString& path) {
  const std::string file = path.toStdString();
  int w = 0, h = 0, s = 0, offset = 0;
  std::string refused;
  // Every open overtakes the one before, even one that shows nothing.
  const quint64 number = ++*reads_;
  // refused is filled by checkMedImageFile when it turns the file down, and it becomes the note
  // shown.
  if (path.isEmpty() || !QFileInfo(path).isFile() ||
      !checkMedImageFile(file, &w, &h, &s, &offset, &refused)) {
    const auto nothing = [this, path, refused, number] {
      // A later open has overtaken this one, so its outcome is dropped.
      if (*reads_ != number) return;
      shown_ = number;
      showNothing(path, QString::fromStdString(refused));
    };
    // Queued while a copy is being written, because showNothing clears the buffers that the copy
    // reads from.
    if (saving_)
      saving_->after.push_back(nothing);
    else
      nothing();
    return;
  }
  // A volume can be some hundreds of MB: it is read aside, the window answering meanwhile (the
  // volume shown before stays) and the end not waiting for it. The kind and byte order are
  // the window's globals: they are taken here.
  const int kind = medFileType;
  // The kind and byte order are read here, on the window thread, so that a later change cannot
  // alter this read.
  const bool bigEndian = ByteOrderBigEndian != 0;
  const QString name = QFileInfo(path).fileName();
  setNote(QStringLiteral("Reading %1 … 0%").arg(name));
  const std::shared_ptr<std::atomic<quint64>> reads = reads_;
  const QPointer<ImageSegView> self(this);
  auto work = [file, w, h, s, offset, kind, bigEndian, number, reads, self, name]() -> VolumeRead {
    if (readHook()) readHook()();
    VolumeRead r;
    int said = 0;
    const auto progress = [&](int z) {
      // For example, z = 37 of s = 150 gives 24. A note is posted only when the whole percent
      // changes, so there are at most about a hundred posts.
      const int percent = static_cast<int>(100LL * z / s);
      if (percent == said) return;
      said = percent;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, number, name, percent] {
            // A progress note from an overtaken read, or for a view that has gone, is dropped.
            if (self && *self->reads_ == number)
              self->setNote(QStringLiteral("Reading %1 … %2%").arg(name).arg(percent));
          },
          Qt::QueuedConnection);
    };
    // The cancel test is true once another open or the destructor has moved the counter, so an
    // overtaken read stops early.
    r.ok = readVolumeBlock(
        file, w, h, s, offset, kind, bigEndian, r.block, &r.why, [&] { return reads->load() != number; },
        progress);
    return r;
  };
  const bool swapped = volumeBytesSwapped(kind, bigEndian);
  pravella::runAside<VolumeRead>(
      this, std::move(work), [this, path, w, h, s, offset, number, swapped](VolumeRead r) {
        auto show = [this, path, w, h, s, offset, number, swapped,
                     read = std::make_shared<VolumeRead>(std::move(r))] {
          // This check is made again when show runs, which may be after a queued save, so a newer
          // open still wins.
          if (*reads_ != number) return;
          shown_ = number;
          if (!read->ok) {
            showNothing(path, QString::fromStdString(read->why));
            return;
          }
          setNote({});
          // After the swap, read holds the previous volume's buffers, so they are freed only in
          // the next step rather than while they are still being swapped.
          imageSGData.swap(read->block.pixels);
          imageSGBUData.swap(read->block.mask);
          swapped_ = swapped;
          showVolume(path, w, h, s, offset, read->block.maximum, read->block.minimum);
          read->block = {};  // the volume shown before
        };
        // The copy being written reads the buffers this would replace.
        if (saving_)
          saving_->after.push_back(std::move(show));
        else
          show();
      });
}

void ImageSegView::showVolume(const QString& path, int w, int h, int s, int offset, float maximum,
                              float minimum) {
  const std::string file = path.toStdString();
  dataWidth = w;
  dataHeight = h;
  dataSlice = s;
  DataPos = offset;
  nowOpendImageFile_ = path;
  const int mx = static_cast<int>(maximum), mn = static_cast<int>(minimum);
  // The threshold step is 1/512 of the value range. For example, 2000 and -1000 give 3000/512 ≈
  // 5.86, so the step is 5; a range below 512 gives 0, so the step is 1.
  const int step = static_cast<int>((maximum - minimum) * 0.001953125);
  deltaTHNumber = static_cast<std::int16_t>(step > 0 ? step : 1);
  setRange(c_.sliceSlider, 1, s);
  c_.sliceSlider->setTickInterval(1);
  // The middle slice: s = 150 opens at slice 76.
  setSlider(c_.sliceSlider, s / 2 + 1);
  c_.sliceNumber->setText(QString::number(s / 2 + 1));
  for (QSlider* sl : {c_.minSlider, c_.maxSlider, c_.minTHSlider, c_.maxTHSlider}) setRange(sl, mn, mx);
  setSlider(c_.minSlider, mn);
  setSlider(c_.maxSlider, mx);
  // Both thresholds start at the middle of the range; for 2000 and -1000 that is 500.
  const int middle = (mx + mn) / 2;
  setSlider(c_.minTHSlider, middle);
  setSlider(c_.maxTHSlider, middle);
  c_.minValueTField->setText(g(mn));
  c_.maxValueTField->setText(g(mx));
  c_.minTHValueTField->setText(g(middle));
  c_.maxTHValueTField->setText(g(middle));
  setSpin(c_.minTHSteper, mn, mx, middle, deltaTHNumber);
  setSpin(c_.maxTHSteper, mn, mx, middle, deltaTHNumber);
  setRange(c_.magSlider, 1, 100);
  setSlider(c_.magSlider, 10);
  c_.magNumber->setText(g(1.0));
  xPoint_ = QPointF();
  c_.volumeSwitch->setChecked(false);
  c_.segmentationSwitch->setChecked(false);
  float x = 0, y = 0, z = 0;
  // Voxel sizes that cannot be read show as 0, so volumes in ml come out 0.
  if (!getVoxelSize(file, &x, &y, &z)) x = y = z = 0;
  c_.sizeXField->setText(QString::asprintf("%6.4f", static_cast<double>(x)));
  c_.sizeYField->setText(QString::asprintf("%6.4f", static_cast<double>(y)));
  c_.sizeZField->setText(QString::asprintf("%6.4f", static_cast<double>(z)));
  showImage();
  // Restores the threshold controls' tracking to match the volume switch, which was just turned
  // off.
  volumeSegAction();
}

// ---------------------------------------------------------------- drawing

QImage ImageSegView::makeDataImage(int slice, int lower, double factor) const {
  const int w = dataWidth, h = dataHeight;
  QImage image(w, h, QImage::Format_ARGB32);
  const std::size_t plane = static_cast<std::size_t>(w) * h;
  // Slices are counted from 1, so slice 1 starts at index 0 of the buffer.
  const std::size_t start = plane * static_cast<std::size_t>(slice - 1);
  const std::size_t total = imageSGBUData.size();
  const bool marks = total > 0 && c_.segmentationSwitch->isChecked();
  const bool outline = c_.boundarySwitch->isChecked();
  const bool colour = c_.colorSwitch->isChecked();
  // Neighbours past the end of the mask count as unmarked.
  auto mark = [&](std::size_t k) { return k < total ? imageSGBUData[k] : 0; };  // past the end: unmarked
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t k = start + static_cast<std::size_t>(y) * w + x;
      if (marks && imageSGBUData[k] > 0) {
        // Pixels in the first row skip the edge test, so they are always red. This also keeps k -
        // w from going below 0.
        const bool edgeTest = outline && k >= static_cast<std::size_t>(w);
        // With the boundary switch on, a marked pixel whose four neighbours' marks add up to 4 is
        // treated as inside the region and drawn from the data, so that only the outline shows
        // red.
        if (!edgeTest || mark(k - 1) + mark(k + 1) + mark(k - w) + mark(k + w) != 4) {
          line[x] = qRgba(255, 0, 0, 255);
          continue;
        }
      }
      // For example, lower 0 and upper 1000 give a factor of 0.255, so the value 500 becomes level
      // 127. Values below lower show 0, and values above upper show 255.
      const int level =
          static_cast<int>(std::clamp(std::trunc((imageSGData[k] - lower) * factor), 0.0, 255.0));
      line[x] = colour ? qRgba(RAINBOW_R[level], RAINBOW_G[level], RAINBOW_B[level], 255)
                       : qRgba(level, level, level, 255);
    }
  }
  return image;
}

bool ImageSegView::showImage() {
  const int s = c_.sliceSlider->value();
  // Nothing is drawn without a volume, or when the slider points past its slices, as it can with
  // the placeholder range.
  if (imageSGData.empty() || s < 1 || s > dataSlice) return false;
  const int upper = c_.maxSlider->value(), lower = c_.minSlider->value();
  // Equal display bounds would divide by zero: values above lower show full level.
  const double factor = upper == lower ? 255.0 : 255.0 / (upper - lower);
  image_ = makeDataImage(s, lower, factor);
  update();
  return true;
}

// Tenths of the slider, never below 0.1.
double ImageSegView::mag() const { return std::max(c_.magSlider->value(), 1) / 10.0; }

QPointF ImageSegView::sourceOrigin() const {
  const double m = mag();
  // The visible part is centred on the image, then shifted by the pan offset. For example, an
  // image 512 wide in a view 256 wide at magnification 1 starts at x = 128.
  return {(image_.width() - width() / m) * 0.5 + xPoint_.x(),
          (image_.height() - height() / m) * 0.5 + xPoint_.y()};
}

void ImageSegView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), Qt::black);
  if (!image_.isNull()) {
    const double m = mag();
    const QPointF o = sourceOrigin();
    // The source rectangle is the view's size divided by the magnification, so it fills the view
    // scaled up.
    p.drawImage(QRectF(0, 0, width(), height()), image_, QRectF(o.x(), o.y(), width() / m, height() / m));
  }
  if (note_.isEmpty()) return;
  // The note stands on a dark band across the top, readable over any image.
  const QRect band(0, 0, width(), p.fontMetrics().height() * 2);
  p.fillRect(band, QColor(0, 0, 0, 180));
  p.setPen(Qt::white);
  p.drawText(band.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, note_);
}

// ---------------------------------------------------------------- mouse

void ImageSegView::mousePressEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  yPoint_ = pos;
  dragging_ = true;
  if (imageSGData.empty()) return;
  const double m = mag();
  const QPointF o = sourceOrigin();
  // The image pixel under the cursor.
  setPointX = static_cast<int>(std::floor(o.x() + pos.x() / m));
  setPointY = static_cast<int>(std::floor(o.y() + pos.y() / m));
  setPointZ = c_.sliceSlider->value() - 1;
  const bool onSlice = setPointX >= 0 && setPointX < dataWidth && setPointY >= 0 && setPointY < dataHeight;
  if (!c_.segmentationSwitch->isChecked() && onSlice) {
    const std::size_t k = static_cast<std::size_t>(setPointZ) * dataWidth * dataHeight +
                          static_cast<std::size_t>(setPointY) * dataWidth + setPointX;
    const int v = imageSGData[k];
    // A click outside segmentation sets a band of five steps either side of the value, clamped to
    // int16. For example, the value 100 with a step of 5 gives 75 to 125.
    setThresholdsFrom(static_cast<std::int16_t>(std::clamp(v - 5 * deltaTHNumber, -32768, 32767)),
                      static_cast<std::int16_t>(std::clamp(v + 5 * deltaTHNumber, -32768, 32767)));
  }
  // With segmentation on, the click's point is used as the region's seed, through setPoint.
  if (c_.segmentationSwitch->isChecked())
    segmentationAction();
  else
    showImage();
}

void ImageSegView::setThresholdsFrom(std::int16_t lower, std::int16_t upper) {
  // Signals are blocked, so setting both thresholds does not segment twice on the way.
  setSlider(c_.minTHSlider, lower);
  setSpinValue(c_.minTHSteper, lower);
  setSlider(c_.maxTHSlider, upper);
  setSpinValue(c_.maxTHSteper, upper);
  c_.minTHValueTField->setText(g(lower));
  c_.maxTHValueTField->setText(g(upper));
}

void ImageSegView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPointF pos = event->position();
  // Panning moves the source opposite to the drag, scaled by the magnification, so the image
  // follows the cursor. For example, dragging 20 pixels right at ×2 subtracts 10 from x.
  xPoint_ += (yPoint_ - pos) / mag();
  yPoint_ = pos;
  update();
}

void ImageSegView::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  yPoint_ = QPointF();
}

// ---------------------------------------------------------------- segmenting

void ImageSegView::segmentationAction() {
  const int s = c_.sliceSlider->value();
  const auto upper = static_cast<std::int16_t>(c_.maxTHSlider->value());
  const auto lower = static_cast<std::int16_t>(c_.minTHSlider->value());
  QElapsedTimer clock;
  clock.start();
  if (c_.segmentationSwitch->isChecked()) {
    // The count is the number of marked pixels, across the volume or in the current slice.
    const long long count = c_.volumeSwitch->isChecked() ? segmentation3DImage(lower, upper)
                                                         : segmentation2DImage(s, lower, upper);
    const double x = c_.sizeXField->text().trimmed().toDouble(),
                 y = c_.sizeYField->text().trimmed().toDouble(),
                 z = c_.sizeZField->text().trimmed().toDouble();
    // The count times the three voxel sizes, divided by 1000. For example, 10000 pixels at 0.5 ×
    // 0.5 × 1 gives 2.5 ml.
    const double ml = z * (static_cast<double>(count) * x * y) / 1000.0;
    c_.textView->insertPlainText(QString::asprintf("%7ldpixels\t%7.2fml\n", static_cast<long>(count), ml));
    if (clock.elapsed() > 500) sound("Ping");  // more than 30 ticks
  }
  showImage();
}

void ImageSegView::sliceSliderAction() {
  c_.sliceNumber->setText(QString::number(c_.sliceSlider->value()));
  showImage();
  // A picked pixel belongs to the slice it was picked on, so it is cleared.
  setPointX = setPointY = -1;
}

void ImageSegView::maxTHSteperAction() {
  int s = c_.maxTHSteper->value();
  const int low = c_.minTHSteper->value(), high = c_.maxSlider->value();
  // Inside the bounds, the slider moves by region steps toward the new value, rather than being
  // set outright.
  if (s >= low && s <= high) {
    if (c_.maxTHSlider->value() > s)
      gotoMaxDown(s);
    else if (c_.maxTHSlider->value() < s)
      gotoMaxUp(s);
    return;
  }
  // The upper bound is never below low, because std::clamp needs its low bound to be no greater
  // than its high bound, even when the controls disagree.
  s = std::clamp(s, low, std::max(low, high));
  setSpinValue(c_.maxTHSteper, s);
  setSlider(c_.maxTHSlider, s);
}

void ImageSegView::minTHSteperAction() {
  int s = c_.minTHSteper->value();
  const int low = c_.minSlider->value(), high = c_.maxTHSteper->value();
  // The bounds are the display minimum and the upper threshold's spin box.
  if (s >= low && s <= high) {
    if (c_.minTHSlider->value() > s)
      gotoMinDown(s);
    else if (c_.minTHSlider->value() < s)
      gotoMinUp(s);
    return;
  }
  s = std::clamp(s, low, std::max(low, high));
  setSpinValue(c_.minTHSteper, s);
  setSlider(c_.minTHSlider, s);
}

bool ImageSegView::step(int which, double value) {
  const bool volume = c_.volumeSwitch->isChecked();
  const int slice = c_.sliceSlider->value();
  // Stepping needs segmentation on and the current slice's data prepared; otherwise it reports
  // false and changes nothing.
  if (!c_.segmentationSwitch->isChecked() || !setNowSliceData(volume, slice)) return false;
  const bool movesUpper = which == MaxUp || which == MaxDown;
  auto upper = static_cast<std::int16_t>(movesUpper ? static_cast<int>(value) : c_.maxTHSlider->value());
  auto lower = static_cast<std::int16_t>(movesUpper ? c_.minTHSlider->value() : static_cast<int>(value));
  // jump is the detect-value slider, passed to every region-step function along with the display
  // bounds.
  const int lowest = c_.minSlider->value(), highest = c_.maxSlider->value(),
            jump = c_.detectValueSlider->value();
  // The region functions may move lower and upper; only the moved bound is written back below.
  switch (which) {
    case MaxUp:
      highTHRegionUp(slice, lowest, highest, &lower, &upper, jump, volume);
      break;
    case MaxDown:
      highTHRegionDown(slice, lowest, highest, &lower, &upper, jump, volume);
      break;
    case MinUp:
      lowTHRegionUp(slice, lowest, highest, &lower, &upper, jump, volume);
      break;
    default:
      lowTHRegionDown(slice, lowest, highest, &lower, &upper, jump, volume);
      break;
  }
  if (movesUpper) {
    setSlider(c_.maxTHSlider, upper);
    setSpinValue(c_.maxTHSteper, upper);
    c_.maxTHValueTField->setText(QString::number(upper));
  } else {
    setSlider(c_.minTHSlider, lower);
    setSpinValue(c_.minTHSteper, lower);
    c_.minTHValueTField->setText(QString::number(lower));
  }
  if (c_.segmentationSwitch->isChecked())
    segmentationAction();
  else
    showImage();
  return true;
}

bool ImageSegView::gotoMaxUp(double u) { return step(MaxUp, u); }
bool ImageSegView::gotoMaxDown(double u) { return step(MaxDown, u); }
bool ImageSegView::gotoMinUp(double l) { return step(MinUp, l); }
bool ImageSegView::gotoMinDown(double l) { return step(MinDown, l); }

void ImageSegView::volumeSegAction() {
  // While the whole volume is segmented, the thresholds act only when released.
  const bool tracking = !c_.volumeSwitch->isChecked();
  // With tracking off, sliders report only when released, and spin boxes only on Enter or when
  // focus leaves, so a whole volume is not segmented at every step.
  for (QSlider* s : {c_.minTHSlider, c_.maxTHSlider}) s->setTracking(tracking);
  for (QSpinBox* s : {c_.minTHSteper, c_.maxTHSteper}) s->setKeyboardTracking(tracking);
}

// ---------------------------------------------------------------- editing

bool ImageSegView::editable() {
  if (!saving_) return true;
  // The copy is written from the buffer these change: an edit now would go half into it.
  setNote(QStringLiteral("Saving %1 … The image takes edits once it is written.")
              .arg(QFileInfo(QString::fromStdString(saving_->destination)).fileName()));
  sound("Basso");
  return false;
}

void ImageSegView::keepAreaAction() {
  if (!editable()) return;
  // The operation applies to the whole volume when the volume switch is on, and otherwise to the
  // current slice.
  keepArea(c_.volumeSwitch->isChecked(), c_.sliceSlider->value());
  showImage();
}

void ImageSegView::deleteAreaAction() {
  if (!editable()) return;
  deleteArea(c_.volumeSwitch->isChecked(), c_.sliceSlider->value());
  showImage();
}

void ImageSegView::areaInversAction() {
  if (c_.segmentationSwitch->isChecked()) invertArea();
  showImage();
}

void ImageSegView::smoothAction() {
  if (!editable()) return;
  // Tink sounds only when smoothImage reports success; either way, the picture is redrawn.
  if (smoothImage(c_.volumeSwitch->isChecked(), c_.sliceSlider->value())) sound("Tink");
  showImage();
}

void ImageSegView::restoreAreaAction() {
  const std::string file = nowOpendImageFile_.toStdString();
  int w = 0, h = 0, s = 0, offset = 0;
  if (nowOpendImageFile_.isEmpty() || !QFileInfo(nowOpendImageFile_).isFile()) {
    std::printf("There is No File\n");
  } else if (!checkMedImageFile(file, &w, &h, &s, &offset)) {
    std::printf("There is No MedImage File\n");
  } else {
    // The slice is read aside: a slice of a big study is some MB. What is restored goes into
    // the volume shown now; once another is shown, the slice read is dropped.
    const int slice = c_.sliceSlider->value();
    // Identifies the volume that the restore belongs to. If another volume is shown first, the
    // slice read is dropped.
    const quint64 volume = shown_;
    const bool swapped = swapped_;  // as the volume shown was read
    // A read or save note already showing is kept, rather than being replaced by this one.
    if (!reading() && !saving_)
      setNote(QStringLiteral("Reading slice %1 of %2 …")
                  .arg(slice)
                  .arg(QFileInfo(nowOpendImageFile_).fileName()));
    // Counts restores still pending, so the note is cleared only when the last of them and any
    // read are done.
    ++restores_;
    auto work = [file, w, h, s, offset, slice, swapped]() -> std::optional<std::vector<std::int16_t>> {
      if (readHook()) readHook()();
      std::vector<std::int16_t> values;
      if (!readImageSlice(file, w, h, s, offset, slice, swapped, values)) return std::nullopt;
      return values;
    };
    pravella::runAside<std::optional<std::vector<std::int16_t>>>(
        this, std::move(work),
        [this, volume, slice, w, h, s](std::optional<std::vector<std::int16_t>> values) {
          auto put = [this, volume, slice, w, h, s, values = std::move(values)] {
            --restores_;
            if (shown_ != volume) return;
            if (!reading() && restores_ == 0) setNote({});
            // The slice is put in only if it was read and the shown volume still has the
            // dimensions it was read with.
            if (!values || w != dataWidth || h != dataHeight || s != dataSlice ||
                !putImageSlice(*values, w, h, s, slice)) {
              std::printf("Error\n");
              std::fflush(stdout);
              return;
            }
            showImage();
          };
          // Put in once the copy being written from the volume is written.
          if (saving_)
            saving_->after.push_back(std::move(put));
          else
            put();
        });
  }
  std::fflush(stdout);
  showImage();
}

void ImageSegView::saveAction() {
  // Only one save sheet at a time: an earlier one is closed before the new one opens.
  if (saveSheet_) saveSheet_->close();
  const QFileInfo info(nowOpendImageFile_);
  auto* sheet =
      new QFileDialog(mainWindow_ ? mainWindow_ : this, QStringLiteral("SaveImageData"), info.absolutePath());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setOption(QFileDialog::DontUseNativeDialog);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setAcceptMode(QFileDialog::AcceptSave);
  sheet->selectFile(info.fileName());
  connect(sheet, &QFileDialog::finished, this, [this, sheet](int result) {
    const QStringList files = sheet->selectedFiles();
    // Any result other than Accepted is passed on as 0, which didEndSaveImageSheet refuses.
    didEndSaveImageSheet(result == QDialog::Accepted ? 1 : 0, files.value(0));
  });
  saveSheet_ = sheet;
  sheet->open();
}

void ImageSegView::didEndSaveImageSheet(int returnCode, const QString& path) {
  if (returnCode != 1 || path.isEmpty()) {
    sound("Basso");
    return;
  }
  const QString name = QFileInfo(path).fileName();
  // A second copy is refused while one is being written; the note names both files.
  if (saving_) {
    setNote(QStringLiteral("Saving %1 … %2 is saved once it is written.")
                .arg(QFileInfo(QString::fromStdString(saving_->destination)).fileName(), name));
    sound("Basso");
    return;
  }
  if (imageSGData.empty()) {
    sound("Basso");
    showErrMessageToConsole(
        QStringLiteral("%1: could not be saved: no volume is shown\n").arg(path).toStdString());
    return;
  }
  // A study can be gigabytes: the copy is written aside, the window answering meanwhile, and
  // the volume is left as it is until it is written.
  auto job = std::make_shared<Saving>();
  job->source = nowOpendImageFile_.toStdString();
  job->destination = path.toStdString();
  // A raw pointer into the shown volume: it stays valid because opens, shows and restores that
  // would replace or resize the buffers are queued until the copy lands.
  job->data = imageSGData.data();
  job->width = dataWidth;
  job->height = dataHeight;
  job->slices = dataSlice;
  job->offset = DataPos;
  job->swapped = swapped_;
  saving_ = job;
  const QString shown = QStringLiteral("%1 (the segmentation drawer's save)").arg(path);
  // Registers the view as holding unsaved work until savingDone clears it.
  pravella::noteUnsavedView(this, shown, false);
  // The end (Quit, a signal) waits for the copy, the window answering: what the user saved is
  // written whole, never cut off by the end.
  savingWork_ = std::make_unique<pravella::UnsavedWork>(
      pravella::UnsavedWork::View{shown,
                                  [this] { return saving_ != nullptr; },
                                  [this](pravella::SaveMoment moment) {
                                    const std::shared_ptr<Saving> going = saving_;
                                    // When views close, the copy is not waited for. At other end
                                    // moments, the wait answers events until the worker sets
                                    // landed, then takes the outcome here.
                                    if (!going || moment == pravella::SaveMoment::ViewsClose) return true;
                                    pravella::waitAnswering([&going] { return going->landed.load(); });
                                    savingDone(going);
                                    return going->ok;
                                  },
                                  {}});
  setNote(QStringLiteral("Saving %1 … 0%").arg(name));
  const QPointer<ImageSegView> self(this);
  auto work = [job, self, name]() -> bool {
    if (saveHook()) saveHook()();
    const auto progress = [&](int percent) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, job, name, percent] {
            if (self && self->saving_ == job)
              self->setNote(QStringLiteral("Saving %1 … %2%").arg(name).arg(percent));
          },
          Qt::QueuedConnection);
    };
    job->ok = saveImageData(job->source, job->destination, job->data, job->width, job->height, job->slices,
                            job->offset, job->swapped, &job->why, progress) == 1;
    // landed is set after ok and why have been written, so a waiter that sees it true reads the
    // final outcome.
    job->landed = true;
    return job->ok;
  };
  // Takes the outcome when the worker finishes, unless the wait at the end took it first.
  pravella::runAside<bool>(this, std::move(work), [this, job](bool) { savingDone(job); });
}

void ImageSegView::savingDone(const std::shared_ptr<Saving>& job) {
  // Each job's outcome is taken once, whether by this callback or by the wait at the end.
  if (saving_ != job) return;  // its outcome was taken already
  saving_.reset();
  // Off the list once the walk that may have waited for it here is over.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [work = std::shared_ptr<pravella::UnsavedWork>(std::move(savingWork_))] {}, Qt::QueuedConnection);
  pravella::noteViewHoldsNothing(this);
  const QString path = QString::fromStdString(job->destination);
  if (job->ok) {
    setNote({});
    sound("Tink");
    // The segment browser is told to reload the folder of the volume that is shown.
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("reloadImageSegmentBrowserData"),
                                                       QFileInfo(nowOpendImageFile_).absolutePath());
  } else {
    sound("Basso");
    const QString why = QString::fromStdString(job->why);
    setNote(QStringLiteral("%1 was not saved: %2").arg(QFileInfo(path).fileName(), why));
    showErrMessageToConsole(QStringLiteral("%1: could not be saved: %2\n").arg(path, why).toStdString());
  }
  // What came while it was written, in its order.
  for (const std::function<void()>& next : job->after) next();
  // The queued steps ran in the order they arrived; clearing them here drops the captures they
  // held.
  job->after.clear();
}
