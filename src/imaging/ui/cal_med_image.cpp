/*
 * Controls the medical-image drawer: its slice viewer, window and level, presets and ROI table.
 * awakeFromNib must run first; it builds the drawer, observes the calendar's and view's
 * notifications and wires every widget. Opening checks a file's header, then reads the pixels
 * aside under the generation counter reads_, so a later open overtakes an earlier one; showRead
 * then takes the geometry and pixels and loads the ROI file beside the data. Display settings live
 * in the drawer's text fields and are read back with intOf, so each field is set before
 * showMedImage. ROIs are one flat string list, kRoiFields strings per ROI, which the table model
 * shows in place.
 */
#include "imaging/ui/cal_med_image.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "diary/diary_globals.h"
#include "imaging/acr_nema.h"
#include "imaging/med_image_files.h"
#include "imaging/med_viewer.h"
#include "imaging/ui/get_key_on_roi_table.h"
#include "imaging/ui/med_image_drawer.h"
#include "imaging/ui/med_image_view.h"
#include "platform/console_log.h"
#include "platform/integer_text.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"
#include "platform/ui/sound_player.h"

namespace mv = pravella::medview;

namespace {

// Handed to the host's setToggleStatus each time showDrawer shows the drawer.
constexpr int kToggleStatus = 9;

// The ROI list as a table: one row per ROI, one column per field.
class RoiTableModel : public QAbstractTableModel {
 public:
  // The model holds only a pointer to the controller's list and reads it on demand; every change
  // to that list must be followed by reload() for views to see it.
  explicit RoiTableModel(const QStringList* rois, QObject* parent)
      : QAbstractTableModel(parent), rois_(rois) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // Integer division: a trailing set of fewer than kRoiFields strings shows no row.
    return parent.isValid() ? 0 : static_cast<int>(rois_->size() / mv::kRoiFields);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : mv::kRoiFields;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // value() gives an empty string for an index past the list's end.
    return rois_->value(index.row() * mv::kRoiFields + index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kColumns[mv::kRoiFields] = {"no",  "slice", "x",    "y",  "size",
                                                         "max", "min",   "mean", "sd", "area"};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= mv::kRoiFields)
      return {};
    return QString::fromLatin1(kColumns[section]);
  }
  // A full reset, because the list is changed in place without row signals; views lose their
  // selection, which reloadTable saves and restores.
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  const QStringList* rois_;
};

// A field the drawer itself wrote, or a stored ROI's field; 0 where it holds no integer.
int intOf(const QString& text) { return pravella::integerOfText(text).value_or(0); }

// What the user typed into a field beside a slider; a text holding no integer (a "nan", a
// number past the integers) puts back the slider's value and gives nothing to act on.
std::optional<int> typedInto(QLineEdit* field, const QSlider* slider) {
  // A text with no integer is replaced by the slider's value, and the caller does nothing.
  const std::optional<int> v = pravella::integerOfText(field->text());
  if (!v) field->setText(QString::number(slider->value()));
  return v;
}

// Signals are blocked so setting the value does not fire valueChanged and run the change handler a
// second time.
void setSlider(QSlider* s, int v) {
  const QSignalBlocker block(s);
  s->setValue(v);
}

void setRange(QSlider* s, int low, int high) {
  const QSignalBlocker block(s);
  s->setRange(low, high);
}

QStringList fieldsOf(const QString& text) { return text.split(QLatin1Char('\t')); }

// The notification text is tab-separated with x and y in fields 2 and 3; a missing or non-numeric
// field gives 0.
QPointF viewPoint(const QString& text) {
  const QStringList f = fieldsOf(text);
  return {f.value(2).toDouble(), f.value(3).toDouble()};
}

}  // namespace

// Builds nothing here: the drawer and its connections come from awakeFromNib.
CalMedImage::CalMedImage(pravella::DeskToolHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

// Observers are removed so no notification reaches a destroyed controller.
CalMedImage::~CalMedImage() {
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  if (drawer_) drawer_->deleteLater();
}

MedImageDrawer* CalMedImage::drawer() const { return drawer_; }

// Must run before any other method, all of which use drawer_.
void CalMedImage::awakeFromNib() {
  drawer_ = new MedImageDrawer(host_.mainWindow);
  // Without a side view the drawer is created hidden.
  if (host_.addSideView)
    host_.addSideView(drawer_);
  else
    drawer_->hide();
  MedImageDrawer* d = drawer_;
  auto* model = new RoiTableModel(&roiArray_, this);
  model_ = model;
  d->roiTableView->setModel(model);

  auto& center = pravella::NotificationCenter::defaultCenter();
  // Captures center by reference, so it is used only inside this function.
  auto on = [&](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // An empty text falls back to the host's displayed document when the host provides one.
  on("openMedImageAction", [this](pravella::Notification& n) {
    // The calendar may name the recognised document; otherwise it is the shown one.
    QString path = n.text;
    if (path.isEmpty() && host_.nowDisplayedDocument) path = host_.nowDisplayedDocument();
    openMedImageAction_X(path);
  });
  on("openMedImageWithPath", [this](pravella::Notification& n) { openMedImageAction_X(n.text); });
  on("ROIListUp", [this](pravella::Notification&) { ROIListUp(); });
  on("ROIListDown", [this](pravella::Notification&) { ROIListDown(); });
  on("mouseDownOnMedImage", [this](pravella::Notification& n) { mouseDownOnMedImage(viewPoint(n.text)); });
  on("mouseDraggedOnMedImage",
     [this](pravella::Notification& n) { mouseDraggedOnMedImage(viewPoint(n.text)); });
  on("mouseUpOnMedImage", [this](pravella::Notification& n) { mouseUpOnMedImage(viewPoint(n.text)); });

  // Each slider and its field go to the same change method; a typed value goes through typedInto
  // first.
  connect(d->mainSlider, &QSlider::valueChanged, this, [this](int v) { changeDispFrom(v); });
  connect(d->currentMaxField, &QLineEdit::editingFinished, this, [this] {
    if (const auto v = typedInto(drawer_->currentMaxField, drawer_->mainSlider)) changeDispFrom(*v);
  });
  connect(d->maxSlider, &QSlider::valueChanged, this, [this](int v) { changeMaxFrom(v); });
  connect(d->maxFiled, &QLineEdit::editingFinished, this, [this] {
    if (const auto v = typedInto(drawer_->maxFiled, drawer_->maxSlider)) changeMaxFrom(*v);
  });
  connect(d->minSlider, &QSlider::valueChanged, this, [this](int v) { changeMinFrom(v); });
  connect(d->minField, &QLineEdit::editingFinished, this, [this] {
    if (const auto v = typedInto(drawer_->minField, drawer_->minSlider)) changeMinFrom(*v);
  });
  connect(d->sliceSlider, &QSlider::valueChanged, this, [this](int v) { changeSliceFrom(v); });
  connect(d->sliceField, &QLineEdit::editingFinished, this, [this] {
    if (const auto v = typedInto(drawer_->sliceField, drawer_->sliceSlider)) changeSliceFrom(*v);
  });
  // Clamped to 1 at the left and to the slice count (at least 1) at the right.
  connect(d->goLeftButton, &QPushButton::clicked, this,
          [this] { changeSliceFrom(std::max(currentSlice() - 1, 1)); });
  connect(d->goRightButton, &QPushButton::clicked, this,
          [this] { changeSliceFrom(std::min(currentSlice() + 1, std::max(slice_, 1))); });
  // The density value, divided by 100, is the gain showMedImage applies.
  connect(d->densityMag, &QSlider::valueChanged, this, [this](int v) {
    drawer_->densityField->setText(QString::number(v));
    showMedImage();
    redraw();
  });
  // Button id 1 is black and white to showMedImage and the colour bar.
  connect(d->colorChangeSwitch, &QButtonGroup::idClicked, this, [this] { changeColorAction(); });
  connect(d->petButton, &QPushButton::clicked, this, [this] { PETAction(); });
  connect(d->spectButton, &QPushButton::clicked, this, [this] { SPECTAction(); });
  connect(d->ctButton, &QPushButton::clicked, this, [this] { CTAction(); });
  connect(d->mriButton, &QPushButton::clicked, this, [this] { MRIAction(); });
  connect(d->copyButton, &QPushButton::clicked, this, [this] { CopyAction(); });
  connect(d->pasteThisButton, &QPushButton::clicked, this, [this] { pasteThisImageAction(); });
  connect(d->pasteAllButton, &QPushButton::clicked, this, [this] { pasteAllImageAction(); });
  connect(d->closeButton, &QPushButton::clicked, this, [this] { CloseMedSheet(); });
  connect(d->newRoiButton, &QPushButton::clicked, this, [this] { newROIAction(); });
  connect(d->deleteRoiButton, &QPushButton::clicked, this, [this] { deleteROIAction(); });
  connect(d->deleteAllRoiButton, &QPushButton::clicked, this, [this] { deleteAllROIAction(); });
  connect(d->copyRoiButton, &QPushButton::clicked, this, [this] { copyROIDataAction(); });
  connect(d->loadRoiButton, &QPushButton::clicked, this, [this] { loadOtherROIAction(); });
  connect(d->roiSizeSlider, &QSlider::valueChanged, this, [this](int v) { changeRoiSize(v); });
  connect(d->roiSize, &QLineEdit::editingFinished, this, [this] {
    if (const auto v = typedInto(drawer_->roiSize, drawer_->roiSizeSlider)) changeRoiSize(*v);
  });
  connect(d->showROISwitch, &QCheckBox::clicked, this, [this] { redraw(); });
  connect(d->checkROISwitch, &QCheckBox::clicked, this, [this] {
    showMedImage();
    redraw();
  });
  connect(d->roiTableView, &QAbstractItemView::clicked, this, [this] { selectRoiAction(); });

  // The colour bar starts in colour, matching no black-and-white choice.
  d->colorBarView->setPixmap(QPixmap::fromImage(mv::colorBarImage(false)));
}

// ---------------------------------------------------------------- opening

namespace {

// A volume's pixels as read aside.
struct PixelsRead {
  // The volume's slices in a row as 16-bit samples; why may carry a reason even when ok.
  std::vector<std::int16_t> pixels;
  std::string why;
  bool ok = false;
};

// A function-local static shared by all controllers; when set, it runs at the start of each aside
// read.
std::function<void()>& readHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void CalMedImage::setReadHookForTests(std::function<void()> hook) { readHook() = std::move(hook); }

void CalMedImage::openMedImageAction_X(const QString& path) {
  // Does nothing while SheetCanOpen reads 0, or for an empty path or a path that is not a regular
  // file.
  if (SheetCanOpen.load() == 0 || path.isEmpty() || !QFileInfo(path).isFile()) return;
  const std::string file = path.toStdString();
  mv::MedGeometry g;
  std::string refused;
  MedImageDrawer* d = drawer_;
  // False with refused empty means the file is of no known kind and is passed over silently.
  if (!checkMedImageFile(file, &g.width, &g.height, &g.slices, &g.offset, &refused)) {
    // A file of no known kind is not this drawer's; one whose header the file cannot hold is
    // said, and the viewer stays as it was.
    if (!refused.empty()) sayRefused(path, QString::fromStdString(refused));
    return;
  }
  // medFileType is left by checkMedImageFile for the file just checked.
  g.kind = medFileType;
  // A volume can be some hundreds of MB: it is read aside, the window answering meanwhile and
  // the end not waiting for it. A later open overtakes this one, which stops and is dropped.
  const quint64 number = ++*reads_;
  d->processIndicator->setRange(0, g.slices);
  d->processIndicator->setValue(0);
  d->processIndicator->setFormat(QStringLiteral("Reading %1 … %p%").arg(QFileInfo(path).fileName()));
  showDrawer();  // its bar is where the read's progress shows
  // The worker holds its own shared_ptr to the counter, so it can still compare against it after
  // this controller is gone; self turns null on destruction.
  const std::shared_ptr<std::atomic<quint64>> reads = reads_;
  const QPointer<CalMedImage> self(this);
  auto work = [file, g, number, reads, self]() -> PixelsRead {
    if (readHook()) readHook()();
    PixelsRead r;
    // Progress is sent about 100 times per read: 250 slices gives step 2, so even slices report;
    // 50 slices gives step 1.
    const int step = std::max(g.slices / 100, 1);
    const auto progress = [&](int z) {
      if (z % step != 0) return;
      // The bar is the window's: its value is set there.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, number, z] {
            // Only the newest read moves the bar; queued updates from an overtaken read are
            // dropped.
            if (self && self->drawer_ && *self->reads_ == number)
              self->drawer_->processIndicator->setValue(z);
          },
          Qt::QueuedConnection);
    };
    // The stop test turns true once a newer open has bumped the counter, so the overtaken read
    // gives up early.
    r.ok = mv::readViewerPixels(file, g, r.pixels, progress, &r.why, [&] { return reads->load() != number; });
    return r;
  };
  // Runs back on this object's thread; a stale result is dropped, and shown_ = number ends
  // reading().
  pravella::runAside<PixelsRead>(this, std::move(work), [this, path, g, number](PixelsRead r) {
    if (*reads_ != number || !drawer_) return;
    shown_ = number;
    showRead(path, g, std::move(r.pixels), r.ok, QString::fromStdString(r.why));
  });
}

// The bar shows the reason in place of a percentage, and the console gets "path: reason".
void CalMedImage::sayRefused(const QString& path, const QString& why) {
  drawer_->processIndicator->setValue(0);
  drawer_->processIndicator->setFormat(why);
  showErrMessageToConsole(QStringLiteral("%1: %2\n").arg(path, why).toStdString());
}

// True from the moment an open bumps reads_ until that same read's result is shown; overtaken
// results never set shown_.
bool CalMedImage::reading() const { return shown_ != reads_->load(); }

void CalMedImage::showRead(const QString& path, const pravella::medview::MedGeometry& g,
                           std::vector<std::int16_t> pixels, bool read, const QString& why) {
  MedImageDrawer* d = drawer_;
  const std::string file = path.toStdString();
  d->processIndicator->setValue(0);
  d->processIndicator->setFormat(QStringLiteral("%p%"));
  // The reason is shown even for a read that succeeded; only a failed read leaves the viewer
  // untouched.
  if (!why.isEmpty()) sayRefused(path, why);
  // A file that does not read leaves the viewer as it was.
  if (!read) return;

  dataPath_ = path;
  // The ROIs of the file beside the data replace any earlier ones.
  roiArray_ = mv::readRoiFile(mv::roiFilePath(path));
  width_ = g.width;
  hight_ = g.height;
  slice_ = g.slices;
  DataPos_ = g.offset;
  imageData_.swap(pixels);
  pSizeX_ = pSizeY_ = pSizeZ_ = 0;
  // Voxel sizes stay 0 when the file gives none; they are passed to every ROI measurement.
  if (!getVoxelSize(file, &pSizeX_, &pSizeY_, &pSizeZ_)) pSizeX_ = pSizeY_ = pSizeZ_ = 0;

  setRange(d->sliceSlider, 1, slice_);
  d->sliceSlider->setTickInterval(1);
  d->sliceSlider->setTickPosition(QSlider::TicksBelow);
  // 25 slices open at slice 13, and 1 slice at slice 1.
  const int middle = slice_ / 2 + 1;
  setSlider(d->sliceSlider, middle);
  d->sliceField->setText(QString::number(middle));

  postRoiData();
  // The view is told the pixels per view point as "%f" text, so it can map points to pixels.
  pravella::NotificationCenter::defaultCenter().post(
      QStringLiteral("setViewSizeFactor"), QString::asprintf("%f", mv::pixelsPerViewPoint(width_, hight_)));
  deselect();
  reloadTable();
  showMedImage();
  // The drawer is shown again if the user closed it during the read.
  if (!d->isVisible()) showDrawer();  // closed while it was read
  sound("Tink");
}

void CalMedImage::showDrawer() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleStatus);
}

// ---------------------------------------------------------------- drawing

int CalMedImage::currentSlice() const { return intOf(drawer_->sliceField->text()); }

// Slices are stored one after another, width * height samples each, numbered from 1: at 256 by
// 256, slice 3 starts at sample 131072. An out-of-range slice or no volume gives null.
const std::int16_t* CalMedImage::sliceData(int s) const {
  if (s < 1 || s > slice_ || imageData_.empty()) return nullptr;
  return imageData_.data() + static_cast<std::size_t>(width_) * hight_ * (s - 1);
}

// Always returns 1, drawing nothing when no slice is loaded. The window comes from the min and
// current-max fields, with the density slider as gain.
int CalMedImage::showMedImage() {
  const std::int16_t* data = sliceData(currentSlice());
  if (!data) return 1;
  mv::Window w;
  w.lower = intOf(drawer_->minField->text());
  w.upper = intOf(drawer_->currentMaxField->text());
  w.gain = drawer_->densityMag->value() / 100.0;
  w.blackWhite = drawer_->colorChangeSwitch->checkedId() == 1;
  drawer_->imageView->setImage(mv::sliceImage(data, width_, hight_, w));
  return 1;
}

// Repaints the view only; the image itself is rebuilt by showMedImage.
void CalMedImage::redraw() {
  if (drawer_) drawer_->imageView->update();
}

void CalMedImage::sound(const char* name) { pravella::playFeedbackSound(QString::fromLatin1(name)); }

void CalMedImage::changeColorAction() {
  drawer_->colorBarView->setPixmap(
      QPixmap::fromImage(mv::colorBarImage(drawer_->colorChangeSwitch->checkedId() == 1)));
  showMedImage();
}

// ---------------------------------------------------------------- window and level

void CalMedImage::changeDispFrom(int value) {
  MedImageDrawer* d = drawer_;
  // Kept within the main slider's current range.
  const int v = std::clamp(value, d->mainSlider->minimum(), d->mainSlider->maximum());
  d->currentMaxField->setText(QString::number(v));
  setSlider(d->mainSlider, v);
  showMedImage();
}

void CalMedImage::changeMaxFrom(int value) {
  MedImageDrawer* d = drawer_;
  const int lower = intOf(d->minField->text());
  // The highest value stays above the lower one.
  const int v = lower < value ? std::min(value, 30000) : lower + 1;
  d->maxFiled->setText(QString::number(v));
  setSlider(d->maxSlider, v);
  {
    // Lowering the maximum lets the slider clamp its own value with its signal blocked, so the
    // field is set from it by hand.
    const QSignalBlocker block(d->mainSlider);
    d->mainSlider->setMaximum(v);
  }
  d->currentMaxField->setText(QString::number(d->mainSlider->value()));
  showMedImage();
}

void CalMedImage::changeMinFrom(int value) {
  MedImageDrawer* d = drawer_;
  // Within -2000 .. 2000, and never past the highest value.
  int v = std::clamp(value, -2000, 2000);
  if (v > -2000) v = std::min(v, intOf(d->maxFiled->text()));
  d->minField->setText(QString::number(v));
  setSlider(d->minSlider, v);
  {
    const QSignalBlocker block(d->mainSlider);
    d->mainSlider->setMinimum(v);
  }
  d->currentMaxField->setText(QString::number(d->mainSlider->value()));
  showMedImage();
}

void CalMedImage::changeSliceFrom(int value, bool touchTable) {
  // Clamped to 1 .. slice count, or to 1 when no volume is loaded.
  const int v = std::min(std::max(value, 1), std::max(slice_, 1));
  drawer_->sliceField->setText(QString::number(v));
  setSlider(drawer_->sliceSlider, v);
  showMedImage();
  // ROI selection paths pass false so their own selected row survives.
  if (touchTable) {
    deselect();
    reloadTable();
  }
  redraw();
}

namespace {
// lower sets the min field and slider and the main slider's minimum; highest sets the max field
// and slider and the main slider's maximum; upper is the main slider's value; colour is the switch
// button id.
struct Preset {
  int lower, highest, upper, colour;
};
}  // namespace

// All widgets are set with signals blocked, so nothing redraws until the caller runs
// changeColorAction.
static void applyPreset(MedImageDrawer* d, const Preset& p) {
  d->minField->setText(QString::number(p.lower));
  setSlider(d->minSlider, p.lower);
  d->maxFiled->setText(QString::number(p.highest));
  setSlider(d->maxSlider, p.highest);
  setRange(d->mainSlider, p.lower, p.highest);
  setSlider(d->mainSlider, p.upper);
  d->currentMaxField->setText(QString::number(p.upper));
  d->colorChangeSwitch->button(p.colour)->setChecked(true);
}

// Each preset is applied, then changeColorAction redraws both the colour bar and the image.
void CalMedImage::MRIAction() {
  applyPreset(drawer_, {0, 1500, 1200, 1});
  changeColorAction();
  sound("Tink");
}
void CalMedImage::CTAction() {
  applyPreset(drawer_, {-100, 100, 100, 1});
  changeColorAction();
  sound("Tink");
}
void CalMedImage::SPECTAction() {
  applyPreset(drawer_, {0, 1000, 800, 0});
  changeColorAction();
  sound("Tink");
}
void CalMedImage::PETAction() {
  applyPreset(drawer_, {0, 10000, 7000, 0});
  changeColorAction();
  sound("Tink");
}

// ---------------------------------------------------------------- copying and pasting

bool CalMedImage::pastePicture(const QImage& image) {
  QDir().mkpath(pravella::paths::vkData());
  // The counter is shared by all calls and restarts with each run, but existing files are skipped:
  // the first free medImageN.png is taken.
  static int counter = 0;
  QString path;
  do {
    path = pravella::paths::vkData() + QStringLiteral("/medImage%1.png").arg(++counter);
  } while (QFileInfo::exists(path));
  // A failed save returns false before anything reaches the clipboard or the document.
  if (!image.save(path, "PNG")) return false;
  QApplication::clipboard()->setImage(image);
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("pastePictureToDocument"), path);
  return true;
}

void CalMedImage::CopyAction() {
  // Copies the view's image() itself, where the paste buttons below grab the view as drawn.
  QApplication::clipboard()->setImage(drawer_->imageView->image());
  sound("Tink");
}

void CalMedImage::pasteThisImageAction() {
  if (imageData_.empty()) return;
  redraw();
  // The view as drawn, with the ROI outlines.
  pastePicture(drawer_->imageView->grab().toImage());
  sound("Tink");
}

// Pastes every slice in turn with the bar counting slices, then puts back the slice that was
// shown.
void CalMedImage::pasteAllImageAction() {
  if (imageData_.empty()) return;
  MedImageDrawer* d = drawer_;
  const int kept = currentSlice();
  d->processIndicator->setRange(0, slice_);
  for (int s = 1; s <= slice_; ++s) {
    d->sliceField->setText(QString::number(s));
    setSlider(d->sliceSlider, s);
    showMedImage();
    redraw();
    pastePicture(d->imageView->image());
    d->processIndicator->setValue(s);
  }
  d->processIndicator->setValue(0);
  d->sliceField->setText(QString::number(kept));
  setSlider(d->sliceSlider, kept);
  showMedImage();
  sound("Tink");
}

void CalMedImage::CloseMedSheet() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("cal_toggleFinderSheet"));
}

// ---------------------------------------------------------------- the ROI table

int CalMedImage::selectedRow() const {
  // The first selected row, or -1 when none is selected.
  const QModelIndexList rows = drawer_->roiTableView->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CalMedImage::selectRow(int row) {
  // Rows outside the table are ignored.
  if (row < 0 || row >= model_->rowCount()) return;
  drawer_->roiTableView->selectRow(row);
  drawer_->roiTableView->scrollTo(model_->index(row, 0));
}

void CalMedImage::deselect() { drawer_->roiTableView->clearSelection(); }

void CalMedImage::reloadTable() {
  const int row = selectedRow();
  static_cast<RoiTableModel*>(model_)->reload();
  if (row >= 0) selectRow(row);
}

// The whole ROI list goes to the view, which draws the outlines.
void CalMedImage::postRoiData() {
  pravella::Notification n;
  n.name = QStringLiteral("setRoiDataOfRoiView");
  n.strings = roiArray_;
  pravella::NotificationCenter::defaultCenter().post(n);
}

void CalMedImage::saveROIData() {
  // Saved only while a data file is shown, to the ROI file beside it.
  if (dataPath_.isEmpty()) return;
  pravella::plist::writeStringArray(mv::roiFilePath(dataPath_), roiArray_);
}

// ---------------------------------------------------------------- ROIs

void CalMedImage::calcROIDataPoint(double x, double y) {
  const int row = selectedRow();
  const std::int16_t* data = sliceData(currentSlice());
  if (!data) return;
  // A size of 10 gives radius 6.
  const int radius = intOf(drawer_->roiSize->text()) / 2 + 1;
  const double scale = mv::pixelsPerViewPoint(width_, hight_);
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("setViewSizeFactor"),
                                                     QString::asprintf("%f", scale));
  std::vector<std::int16_t> mask;
  // The statistics go into the selected row, and the mask marks the ROI's pixels for the check
  // image.
  const mv::RoiStatistics s = mv::roiStatistics(data, width_, hight_, x, y, radius, pSizeX_, pSizeY_, &mask);
  mv::setRoiStatistics(roiArray_, row, s);
  postRoiData();
  if (drawer_->checkROISwitch->isChecked()) {
    mv::Window w;
    w.lower = intOf(drawer_->minField->text());
    w.upper = intOf(drawer_->currentMaxField->text());
    w.blackWhite = drawer_->colorChangeSwitch->checkedId() == 1;
    drawer_->imageView->setImage(mv::sliceImage(data, width_, hight_, w, mask.data()));
  }
  redraw();
}

void CalMedImage::setRoiPoint(QPointF p) {
  int row = selectedRow();
  // dPoint_ is the offset from a hit ROI's centre to the click, so a drag keeps the grip point; it
  // is zero for a new ROI.
  const QPointF at = p - dPoint_;
  // With no ROIs, one is made and selected so the click has a row to fill.
  if (roiArray_.isEmpty()) {
    roiArray_ += mv::newRoi();
    reloadTable();
    row = model_->rowCount() - 1;
    selectRow(row);
  }
  // Only a complete row is written. x and y are rounded and padded by "%3.0f", which is why
  // readers trim them.
  if (row >= 0 && (row + 1) * mv::kRoiFields <= roiArray_.size()) {
    const int base = row * mv::kRoiFields;
    roiArray_[base] = QString::number(row + 1);
    roiArray_[base + 1] = QString::number(currentSlice());
    roiArray_[base + 2] = QString::asprintf("%3.0f", at.x());
    roiArray_[base + 3] = QString::asprintf("%3.0f", at.y());
    roiArray_[base + 4] = QString::number(intOf(drawer_->roiSize->text()));
    calcROIDataPoint(at.x(), at.y());
    selectRow(row);
    reloadTable();
  }
  redraw();
}

int CalMedImage::checkNearRoiPoint(QPointF p) {
  double gx = 0, gy = 0;
  // Gives the index of the ROI near p on this slice, or a negative number, and the offset of p
  // from its centre in gx, gy.
  const int k = mv::roiHitTest(roiArray_, currentSlice(), p.x(), p.y(),
                               mv::pixelsPerViewPoint(width_, hight_), &gx, &gy);
  dPoint_ = QPointF(gx, gy);
  return k;
}

bool CalMedImage::roiSizeTaken() {
  // Text typed into the size field without Return is read at the click that places a ROI: a
  // text holding no integer, or a size past the slider's range, would place (and save) a ROI
  // of a size the slider cannot show. It is refused as a typed one is: the slider's value back
  // in the field, and the click places nothing.
  QSlider* slider = drawer_->roiSizeSlider;
  const std::optional<int> size = pravella::integerOfText(drawer_->roiSize->text());
  if (size && *size >= slider->minimum() && *size <= slider->maximum()) {
    setSlider(slider, *size);
    return true;
  }
  drawer_->roiSize->setText(QString::number(slider->value()));
  sound("Basso");
  return false;
}

void CalMedImage::mouseDownOnMedImage(QPointF p) {
  if (!drawer_->showROISwitch->isChecked() || imageData_.empty()) return;
  // A refused click sets the flag so the drag and release of the same gesture are ignored too.
  roiClickRefused_ = !roiSizeTaken();
  if (roiClickRefused_) return;
  vPoint_ = p;
  const int k = checkNearRoiPoint(p);
  // Off every ROI a new one is placed at the click; on a ROI, its size is adopted and its row
  // selected before it moves.
  if (k < 0) {
    newROIAction();
    dPoint_ = QPointF();
  } else {
    const QString size = roiArray_.value(k * mv::kRoiFields + 4);
    drawer_->roiSize->setText(size);
    setSlider(drawer_->roiSizeSlider, intOf(size));
    selectRow(k);
    reloadTable();
    redraw();
  }
  setRoiPoint(vPoint_);
}

void CalMedImage::mouseDraggedOnMedImage(QPointF p) {
  if (!drawer_->showROISwitch->isChecked() || imageData_.empty() || roiClickRefused_) return;
  vPoint_ = p;
  setRoiPoint(vPoint_);
}

void CalMedImage::mouseUpOnMedImage(QPointF p) {
  if (!drawer_->showROISwitch->isChecked() || imageData_.empty() || roiClickRefused_) return;
  // The release makes the last move and is the only mouse step that saves the ROIs to file.
  mouseDraggedOnMedImage(p);
  saveROIData();
}

void CalMedImage::newROIAction() {
  roiArray_ += mv::newRoi();
  reloadTable();
  // The new, still empty ROI is the last row.
  selectRow(model_->rowCount() - 1);
  redraw();
}

void CalMedImage::deleteROIAction() {
  const int row = selectedRow();
  if (row < 0 || (row + 1) * mv::kRoiFields > roiArray_.size()) return;
  // The remaining ROIs are renumbered from 1: deleting the second of three makes the third "2".
  roiArray_.remove(row * mv::kRoiFields, mv::kRoiFields);
  for (int i = 0; i * mv::kRoiFields < roiArray_.size(); ++i)
    roiArray_[i * mv::kRoiFields] = QString::number(i + 1);
  deselect();
  reloadTable();
  postRoiData();
  saveROIData();
  redraw();
}

// Saves nothing itself; the confirmation's handler saves afterwards.
void CalMedImage::deleteAllROIAction_B() {
  roiArray_.clear();
  deselect();
  reloadTable();
  postRoiData();
  redraw();
}

void CalMedImage::deleteAllROIAction() {
  // An alert still open is closed, so only one asks at a time.
  if (deleteAlert_) deleteAlert_->close();
  auto* alert = new QMessageBox(QMessageBox::Question, tr("Delete"), tr("Do you want to delete all ROIs ?"),
                                QMessageBox::NoButton, drawer_->imageView->window());
  alert->setAttribute(Qt::WA_DeleteOnClose);
  alert->setWindowModality(Qt::WindowModal);
  QPushButton* cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
  QPushButton* remove = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
  alert->setDefaultButton(cancel);
  connect(alert, &QMessageBox::finished, this, [this, alert, remove] {
    // Only the Delete button clears; Cancel is the default, and closing the alert any other way
    // keeps the ROIs.
    if (alert->clickedButton() != remove) return;
    deleteAllROIAction_B();
    sound("Basso");
    saveROIData();
  });
  deleteAlert_ = alert;
  alert->open();
}

void CalMedImage::selectRoiAction() {
  const int row = selectedRow();
  if (row < 0 || (row + 1) * mv::kRoiFields > roiArray_.size()) return;
  const int base = row * mv::kRoiFields;
  // Shows the selected ROI's slice and size and turns outlines on, keeping its row selected.
  drawer_->showROISwitch->setChecked(true);
  drawer_->roiSize->setText(roiArray_[base + 4]);
  drawer_->sliceField->setText(roiArray_[base + 1].trimmed());
  setSlider(drawer_->roiSizeSlider, intOf(roiArray_[base + 4]));
  changeSliceFrom(intOf(roiArray_[base + 1]), false);
  redraw();
}

void CalMedImage::ROIListUp() {
  const int row = selectedRow();
  // At the top row the selection stays put; the selected ROI is then shown.
  if (row > 0) selectRow(row - 1);
  reloadTable();
  sound("Tink");
  selectRoiAction();
}

void CalMedImage::ROIListDown() {
  const int row = selectedRow();
  // With no selection, row is -1 and the first row is selected.
  if (row + 1 < model_->rowCount()) selectRow(row + 1);
  reloadTable();
  sound("Tink");
  selectRoiAction();
}

void CalMedImage::changeRoiSize(int typed) {
  // A ROI is never larger than its slider reaches.
  const int size = std::clamp(typed, drawer_->roiSizeSlider->minimum(), drawer_->roiSizeSlider->maximum());
  drawer_->roiSize->setText(QString::number(size));
  setSlider(drawer_->roiSizeSlider, size);
  const int row = selectedRow();
  // The selected ROI takes the new size and is measured again around its stored centre.
  if (row >= 0 && (row + 1) * mv::kRoiFields <= roiArray_.size()) {
    const int base = row * mv::kRoiFields;
    roiArray_[base + 4] = QString::number(size);
    calcROIDataPoint(roiArray_[base + 2].trimmed().toDouble(), roiArray_[base + 3].trimmed().toDouble());
    reloadTable();
  }
  redraw();
}

void CalMedImage::copyROIDataAction() {
  QApplication::clipboard()->setText(mv::roiText(roiArray_));
  sound("Tink");
}

void CalMedImage::loadOtherROIAction() {
  if (roiSheet_) roiSheet_->close();
  // A window-modal, non-native dialog opening in the data file's folder; a dialog still open is
  // closed first.
  auto* sheet = new QFileDialog(host_.mainWindow ? static_cast<QWidget*>(host_.mainWindow) : drawer_.data(),
                                tr("Set ROI data File"), QFileInfo(dataPath_).absolutePath());
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setOption(QFileDialog::DontUseNativeDialog);
  sheet->setWindowModality(Qt::WindowModal);
  sheet->setFileMode(QFileDialog::ExistingFile);
  sheet->setNameFilter(QStringLiteral("ROI data (*.ROIData)"));
  connect(sheet, &QFileDialog::finished, this, [this, sheet](int result) {
    const QStringList files = sheet->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) setOtherRoiData(files.first());
  });
  roiSheet_ = sheet;
  sheet->open();
}

void CalMedImage::setOtherRoiData(const QString& file) {
  // Needs a loaded volume; the loaded ROIs replace the current ones.
  if (imageData_.empty()) return;
  roiArray_ = mv::readRoiFile(file);
  postRoiData();
  pravella::NotificationCenter::defaultCenter().post(
      QStringLiteral("setViewSizeFactor"), QString::asprintf("%f", mv::pixelsPerViewPoint(width_, hight_)));
  reloadTable();
  // Every ROI is measured again on this image.
  for (int row = 0; (row + 1) * mv::kRoiFields <= roiArray_.size(); ++row) {
    const int base = row * mv::kRoiFields;
    selectRow(row);
    drawer_->showROISwitch->setChecked(true);
    drawer_->roiSize->setText(roiArray_[base + 4]);
    setSlider(drawer_->roiSizeSlider, intOf(roiArray_[base + 4]));
    changeSliceFrom(intOf(roiArray_[base + 1]), false);
    calcROIDataPoint(roiArray_[base + 2].trimmed().toDouble(), roiArray_[base + 3].trimmed().toDouble());
    reloadTable();
    redraw();
  }
  deselect();
  reloadTable();
  saveROIData();
  redraw();
}
