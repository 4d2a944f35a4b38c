/*
 * Builds and drives the segmentation side panel. The dock is made empty at start, and its contents
 * are made only when it first becomes visible or is opened: the segmentation view with its grid of
 * controls, five script buttons, and a file browser beside a text view. Notifications set the
 * browser's folder, retitle a script button and open the panel at a path. A single click in the
 * browser posts the chosen path as "setImageFilePath"; a double click hands it to the desktop.
 * Titles, script names and the browser folder are kept in members, so values that arrive before
 * the panel is built are still used once it is.
 */
#include "imaging/ui/image_segmentation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "diary/diary_globals.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/menu_script.h"
#include "imaging/ui/cal_browser.h"
#include "imaging/ui/image_seg_view.h"
#include "platform/desktop_open.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/field_width.h"

namespace {

// Returns the same pointer it was given, so a widget can be made and named in one expression; the
// object name lets the widget be found later with findChild.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QSlider* slider(QWidget* parent, const char* name) {
  return named(new QSlider(Qt::Horizontal, parent), name);
}

// Fields are read-only unless told otherwise. Here only the three voxel-size fields are made
// editable.
QLineEdit* field(QWidget* parent, const char* name, bool readOnly = true) {
  auto* f = named(new QLineEdit(parent), name);
  f->setReadOnly(readOnly);
  f->setMaximumWidth(70);
  return f;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& title) {
  return named(new QCheckBox(title, parent), name);
}

QPushButton* button(QWidget* parent, const char* name, const QString& title) {
  return named(new QPushButton(title, parent), name);
}

// The view's controls in a grid beside it.
QWidget* buildControls(QWidget* parent, ImageSegControls& c) {
  auto* box = new QWidget(parent);
  auto* grid = new QGridLayout(box);
  int row = 0;
  // Each call fills one grid row: the label goes in column 0, the first widget in 1 and the
  // optional second in 2. Because row is captured by reference, rows placed by hand afterwards
  // continue from the last row used.
  auto line = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
    grid->addWidget(new QLabel(label, box), row, 0);
    grid->addWidget(a, row, 1);
    if (b) grid->addWidget(b, row, 2);
    ++row;
  };
  c.sliceNumber = field(box, "sliceNumber");
  c.sliceSlider = slider(box, "sliceSlider");
  line(QObject::tr("Slice"), c.sliceNumber, c.sliceSlider);
  c.minValueTField = field(box, "minValueTField");
  c.minSlider = slider(box, "minSlider");
  line(QObject::tr("Display min"), c.minValueTField, c.minSlider);
  c.maxValueTField = field(box, "maxValueTField");
  c.maxSlider = slider(box, "maxSlider");
  line(QObject::tr("Display max"), c.maxValueTField, c.maxSlider);
  c.minTHValueTField = field(box, "minTHValueTField");
  c.minTHSlider = slider(box, "minTHSlider");
  line(QObject::tr("Lower threshold"), c.minTHValueTField, c.minTHSlider);
  c.maxTHValueTField = field(box, "maxTHValueTField");
  c.maxTHSlider = slider(box, "maxTHSlider");
  line(QObject::tr("Upper threshold"), c.maxTHValueTField, c.maxTHSlider);
  c.minTHSteper = named(new QSpinBox(box), "minTHSteper");
  c.maxTHSteper = named(new QSpinBox(box), "maxTHSteper");
  line(QObject::tr("Step thresholds"), c.minTHSteper, c.maxTHSteper);
  c.detectValueField = field(box, "detectValueField");
  c.detectValueSlider = slider(box, "detectValueSlider");
  // The slider and its field both start at 100, so they agree before the view connects them.
  c.detectValueSlider->setRange(0, 10000);
  c.detectValueSlider->setValue(100);
  c.detectValueField->setText(QStringLiteral("100"));
  line(QObject::tr("Allowed jump"), c.detectValueField, c.detectValueSlider);
  c.magNumber = field(box, "magNumber");
  c.magSlider = slider(box, "magSlider");
  line(QObject::tr("Zoom"), c.magNumber, c.magSlider);
  c.sizeXField = field(box, "sizeXField", false);
  c.sizeYField = field(box, "sizeYField", false);
  c.sizeZField = field(box, "sizeZField", false);
  // Three values in the one row, each as wide as a size of the view's form ("%6.4f") needs,
  // across both columns the other rows give their field and slider.
  auto* sizes = new QWidget(box);
  auto* sizeRow = new QHBoxLayout(sizes);
  sizeRow->setContentsMargins(0, 0, 0, 0);
  for (QLineEdit* f : {c.sizeXField, c.sizeYField, c.sizeZField}) {
    pravella::fitLineEditTo(f, QStringLiteral("000.0000"));
    sizeRow->addWidget(f);
  }
  // This row is placed by hand rather than through line, because its widget spans columns 1 and 2
  // (row span 1, column span 2).
  grid->addWidget(new QLabel(QObject::tr("Voxel size"), box), row, 0);
  grid->addWidget(sizes, row, 1, 1, 2);
  ++row;
  c.colorSwitch = check(box, "colorSwitch", QObject::tr("Color"));
  c.volumeSwitch = check(box, "volumeSwitch", QObject::tr("Volume"));
  c.segmentationSwitch = check(box, "segmentationSwitch", QObject::tr("Segmentation"));
  c.boundarySwitch = check(box, "boundarySwitch", QObject::tr("Outline"));
  grid->addWidget(c.colorSwitch, row, 0);
  grid->addWidget(c.volumeSwitch, row, 1);
  grid->addWidget(c.segmentationSwitch, row, 2);
  // The pre-increment puts Outline on the row under Color. The following increment then moves past
  // it, so the buttons begin on a fresh row.
  grid->addWidget(c.boundarySwitch, ++row, 0);
  ++row;
  c.prevSlice = button(box, "prevSliceButton", QStringLiteral("<"));
  c.nextSlice = button(box, "nextSliceButton", QStringLiteral(">"));
  c.keepArea = button(box, "keepAreaButton", QObject::tr("Keep"));
  c.deleteArea = button(box, "deleteAreaButton", QObject::tr("Delete"));
  c.areaInvers = button(box, "areaInversButton", QObject::tr("Invert"));
  c.smooth = button(box, "smoothButton", QObject::tr("Smooth"));
  c.restoreArea = button(box, "restoreAreaButton", QObject::tr("Restore"));
  c.save = button(box, "saveButton", QObject::tr("Save..."));
  int col = 0;
  for (QPushButton* b :
       {c.prevSlice, c.nextSlice, c.keepArea, c.deleteArea, c.areaInvers, c.smooth, c.restoreArea, c.save}) {
    // The eight buttons go three to a row. For example, the save button is col 7, which lands on
    // row + 2, column 1.
    grid->addWidget(b, row + col / 3, col % 3);
    ++col;
  }
  return box;
}

}  // namespace

ImageSegmentation::ImageSegmentation(pravella::DeskToolHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

ImageSegmentation::~ImageSegmentation() {
  // Observers are removed so the center never calls a lambda holding this after destruction. The
  // dock's parent is the main window, not this object, so it is deleted separately, and later
  // through the event loop.
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  if (ISDrawer_) ISDrawer_->deleteLater();
}

QDockWidget* ImageSegmentation::drawer() const { return ISDrawer_; }

// Only the empty dock is made here; its contents wait for ensureBuilt, which runs the first time
// the dock becomes visible. Without an addSideView callback the dock stays hidden.
void ImageSegmentation::awakeFromNib() {
  auto* dock = new QDockWidget(tr("Segmentation"), host_.mainWindow);
  dock->setObjectName(QStringLiteral("ISDrawer"));
  ISDrawer_ = dock;
  connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) ensureBuilt();
  });
  if (host_.addSideView)
    host_.addSideView(dock);
  else
    dock->hide();

  auto& center = pravella::NotificationCenter::defaultCenter();
  center.addObserver(QStringLiteral("reloadImageSegmentBrowserData"), this,
                     [this](pravella::Notification& n) { setPathToBrowser(n.text); });
  center.addObserver(QStringLiteral("cal_setImageSegmentSheetButton"), this,
                     [this](pravella::Notification& n) { setISSheetButton(n.text); });
  center.addObserver(QStringLiteral("cal_openImageSegmentSheetWithPath"), this,
                     [this](pravella::Notification& n) { openISSheetWithPath(n.text); });
}

void ImageSegmentation::ensureBuilt() {
  // A set imageView_ means the panel is already built, so repeated calls do nothing.
  if (imageView_) return;
  QDockWidget* dock = ISDrawer_;
  auto* content = named(new QWidget(dock), "ISViewer");
  auto* column = new QVBoxLayout(content);

  auto* top = new QHBoxLayout;
  imageView_ = new ImageSegView(host_.mainWindow, content);
  ImageSegControls controls;
  QWidget* controlBox = buildControls(content, controls);
  top->addWidget(imageView_, 1);
  top->addWidget(controlBox);
  column->addLayout(top, 2);

  auto* buttons = new QHBoxLayout;
  jumpButtons_ = new QButtonGroup(content);
  // Button ids 0 to 4 match the indexes into buttonTitles_ and scriptFileName_. An untitled button
  // shows "Script n", where n is its id plus one.
  for (int tag = 0; tag < 5; ++tag) {
    const QString& title = buttonTitles_[static_cast<std::size_t>(tag)];
    auto* b = new QPushButton(title.isEmpty() ? QStringLiteral("Script %1").arg(tag + 1) : title, content);
    b->setObjectName(QStringLiteral("jumpButton%1").arg(tag));
    jumpButtons_->addButton(b, tag);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);

  auto* lower = new QSplitter(Qt::Horizontal, content);
  fBrowser_ = new CalBrowser(lower);
  textView_ = named(new pravella::GuardedTextEdit(lower), "textView");
  // The text view is put into the struct before setControls, which connects the controls, is
  // handed it.
  controls.textView = textView_;
  column->addWidget(lower, 1);
  imageView_->setControls(controls);
  dock->setWidget(content);

  // The browser starts at home and then moves to any folder posted before it was built.
  fBrowser_->setPath(pravella::paths::home());
  if (!browserPath_.isEmpty()) fBrowser_->setPath(browserPath_);
  connect(fBrowser_, &QAbstractItemView::clicked, this, [this] { browserSingleClick(); });
  connect(fBrowser_, &QAbstractItemView::doubleClicked, this, [this] { browserDoubleClick(); });
  connect(jumpButtons_, &QButtonGroup::idClicked, this, [this](int tag) { jumpFolderAction(tag); });
}

void ImageSegmentation::openISSheet() {
  // A zero SheetCanOpen blocks opening. Other toggle views are closed first so this panel opens
  // alone.
  if (SheetCanOpen.load() == 0) return;
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  ensureBuilt();
  ISDrawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleStatus);
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("resetTrackingRectOfSegImageView"));
}

void ImageSegmentation::closeISSheet() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
}

// ISDrawer_ is dereferenced without a check, so awakeFromNib must have run first.
void ImageSegmentation::toggleISSheet() {
  if (ISDrawer_->isVisible())
    closeISSheet();
  else
    openISSheet();
}

void ImageSegmentation::openISSheetWithPath(const QString& path) {
  if (!ISDrawer_->isVisible()) openISSheet();
  QString full = path;
  // A leading '~' becomes home, with any slashes right after it dropped. For example, "~/data" and
  // "~//data" both give home + "/data", and "~" alone gives home.
  if (full.startsWith(QLatin1Char('~'))) {
    QString rest = full.mid(1);
    while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    full = rest.isEmpty() ? pravella::paths::home() : pravella::paths::home() + QLatin1Char('/') + rest;
  }
  ensureBuilt();  // also while side views cannot open
  fBrowser_->setPath(full);
}

void ImageSegmentation::setISSheetButton(const QString& fields) {
  // The fields are the button number (1 to 5), its title and its script name, separated by tabs.
  // Everything after the second tab is rejoined with tabs, so a script name containing tabs
  // survives. For example, "2\tScan\tdo.scr" sets button id 1 to "Scan" with script "do.scr".
  // Input with fewer than three fields, or a number out of range, is ignored.
  const QStringList f = fields.split(QLatin1Char('\t'));
  if (f.size() < 3) return;
  const int n = f[0].trimmed().toInt();
  if (n < 1 || n > 5) return;
  buttonTitles_[static_cast<std::size_t>(n - 1)] = f[1];
  // The button is retitled now only if the panel is built; otherwise the stored title is used when
  // it is built.
  if (QAbstractButton* b = jumpButtons_ ? jumpButtons_->button(n - 1) : nullptr) b->setText(f[1]);
  scriptFileName_[static_cast<std::size_t>(n - 1)] = f.mid(2).join(QLatin1Char('\t'));
}

void ImageSegmentation::jumpFolderAction(int tag) {
  if (tag < 0 || tag >= 5) return;
  const QString script = scriptFileName_[static_cast<std::size_t>(tag)];
  // Names shorter than two characters, the empty one included, count as unset and run nothing.
  if (script.size() < 2) return;
  pravella::runScriptButton(script);
}

void ImageSegmentation::browserSingleClick() {
  if (!fBrowser_) return;
  // The view is not called directly; the path reaches it through the "setImageFilePath"
  // notification.
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("setImageFilePath"), fBrowser_->path());
}

void ImageSegmentation::browserDoubleClick() {
  if (fBrowser_) pravella::openWithDesktop(fBrowser_->path());
}

void ImageSegmentation::setPathToBrowser(const QString& folder) {
  // The folder is stored so that a browser built later starts there.
  browserPath_ = folder;
  if (fBrowser_) fBrowser_->setPath(folder);
}
