/*
 * Runs the pictures drawer: a dock with a folder history combo, a one-column list of a folder's
 * picture files, a preview, a slide show and buttons for file actions. awakeFromNib must run
 * first, because it builds the drawer and registers the notification observers. Most commands
 * arrive as notification posts, including those that the list's own key handler posts. Folder
 * listings and large picture reads run aside. The counters listings_ and reads_ let a late result
 * be dropped once a newer listing or read has started. pictListArray_ holds full paths row for row
 * with the table's file names, and the picture slider's value is always row plus one.
 */
#include "tools/pictures/ui/cal_pict_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "platform/child_processes.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "tools/pictures/ui/full_screen_window.h"
#include "tools/pictures/ui/pict_image_view.h"

using pravella::NotificationCenter;

namespace {

// The text defaults to empty for posts that carry nothing.
void post(const QString& name, const QString& text = {}) {
  NotificationCenter::defaultCenter().post(name, text);
}

}  // namespace

// Return and Escape post "shift" or "none" as their text. The arrow keys do not move the table's
// selection themselves: their posts reach pictListUp, pictListDown and the slide show. Any other
// key gets the table's usual handling.
void getKeyOnPictTable::keyPressEvent(QKeyEvent* event) {
  const QString shift = event->modifiers() & Qt::ShiftModifier ? QStringLiteral("shift") : QStringLiteral("none");
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return void(post(QStringLiteral("openWithViewerAction"), shift));
    case Qt::Key_Escape: return void(post(QStringLiteral("cal_closeSheet"), shift));
    case Qt::Key_Up: return void(post(QStringLiteral("pictListUp")));
    case Qt::Key_Down: return void(post(QStringLiteral("pictListDown")));
    case Qt::Key_Left: return void(post(QStringLiteral("slideShowActionBack")));
    case Qt::Key_Right: return void(post(QStringLiteral("slideShowAction")));
    default: QTableWidget::keyPressEvent(event);
  }
}

CalPictView::CalPictView(pravella::DeskToolHost host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  // A repeating timer; each tick steps in the direction stored in forward_ when the show was
  // started.
  tmSlideShow_.setSingleShot(false);
  connect(&tmSlideShow_, &QTimer::timeout, this, [this] { slideStep(forward_); });
}

CalPictView::~CalPictView() {
  // The observers registered in observe are removed before the object goes. drawer_ was made
  // without a parent, so it is deleted here.
  NotificationCenter::defaultCenter().removeObservers(this);
  delete drawer_;
}

void CalPictView::awakeFromNib() {
  // The picture folder is made, never entered: programs on the worker thread resolve paths
  // against the process's folder, which must not move under them.
  const QString folder = pravella::pictureFolderPath();
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
    showErrMessageToConsole("Can not Create Image Folder folder(0)!\n");
  // The listing starts at the picture folder even when making it failed.
  nowPictFilePath_ = folder;
  buildDrawer();
  observe();
  if (host_.addSideView) host_.addSideView(drawer_);
}

void CalPictView::buildDrawer() {
  drawer_ = new QDockWidget(tr("Pictures"));
  drawer_->setObjectName(QStringLiteral("pictDrawer"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);

  auto* folderRow = new QHBoxLayout;
  auto* before = new QPushButton(QStringLiteral("<"));
  auto* next = new QPushButton(QStringLiteral(">"));
  folderPathField_ = new QComboBox;
  folderPathField_->setEditable(true);
  folderPathField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* clear = new QPushButton(tr("Clear"));
  folderRow->addWidget(before);
  folderRow->addWidget(folderPathField_);
  folderRow->addWidget(next);
  folderRow->addWidget(clear);
  column->addLayout(folderRow);
  connect(before, &QPushButton::clicked, this, [this] { beforeAction(); });
  connect(next, &QPushButton::clicked, this, [this] { nextAction(); });
  connect(clear, &QPushButton::clicked, this, [this] { rirekiClearAction(); });
  // Choosing an entry and pressing Return both list whatever text the combo holds.
  connect(folderPathField_, &QComboBox::activated, this, [this] { rirekiAction(); });
  connect(folderPathField_->lineEdit(), &QLineEdit::returnPressed, this, [this] { rirekiAction(); });

  auto* split = new QSplitter(Qt::Vertical);
  list_ = new getKeyOnPictTable(0, 1);
  list_->setHorizontalHeaderLabels({QStringLiteral("list")});
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->hide();
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The code changes the selection only with signals blocked (reloadList, selectRow), so only the
  // user's own choices reach selectPictFileAction.
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!list_->signalsBlocked()) selectPictFileAction();
  });
  pictView_ = new PictImageView;
  split->addWidget(list_);
  split->addWidget(pictView_);
  column->addWidget(split, 1);

  auto* viewRow = new QHBoxLayout;
  auto* scaling = new QCheckBox(tr("Actual size"));
  auto* mag = new QSlider(Qt::Horizontal);
  mag->setRange(1, 80);  // tenths: 0.1 to 8 times
  mag->setValue(10);
  connect(scaling, &QCheckBox::toggled, pictView_, &PictImageView::setActualSize);
  // The slider value is in tenths: for example, 25 gives a magnification of 2.5.
  connect(mag, &QSlider::valueChanged, pictView_, [this](int v) { pictView_->setMagnification(v / 10.0); });
  viewRow->addWidget(scaling);
  viewRow->addWidget(mag);
  column->addLayout(viewRow);

  pictSlider_ = new QSlider(Qt::Horizontal);
  pictSlider_->setTickPosition(QSlider::TicksBelow);
  // The list steps only when the slider is released, not on every value passed while dragging.
  connect(pictSlider_, &QSlider::sliderReleased, this, [this] { pictSliderAction(); });
  column->addWidget(pictSlider_);

  auto* showRow = new QHBoxLayout;
  auto* slide = new QPushButton(tr("Slide Show"));
  timeSlider_ = new QSlider(Qt::Horizontal);
  timeSlider_->setRange(1, 30);  // seconds
  // Seconds: startSlideShow multiplies by 1000, so the default 3 gives a 3000 ms interval.
  timeSlider_->setValue(3);
  timeSlider_->setToolTip(tr("Interval (s)"));
  fullScreenSwitch_ = new QCheckBox(tr("Full Screen"));
  connect(slide, &QPushButton::clicked, this, [this] { slideShowAction(); });
  connect(timeSlider_, &QSlider::sliderReleased, this, [this] { timeSliderAction(); });
  showRow->addWidget(slide);
  showRow->addWidget(timeSlider_);
  showRow->addWidget(fullScreenSwitch_);
  column->addLayout(showRow);

  auto* fileRow = new QHBoxLayout;
  // Pairs each button title with a member function; each button calls its member through the
  // pointer captured in its lambda.
  const std::pair<QString, void (CalPictView::*)()> buttons[] = {
      {tr("Reload"), &CalPictView::reLoadAction},       {tr("Folder..."), &CalPictView::selectFolderAction},
      {tr("Thumbnails"), &CalPictView::makeThumbnailAction}, {tr("Remove"), &CalPictView::removeAction},
      {tr("Delete"), &CalPictView::deleteAction},       {tr("Delete All"), &CalPictView::deleteAllAction},
  };
  for (const auto& [title, action] : buttons) {
    auto* button = new QPushButton(title);
    connect(button, &QPushButton::clicked, this, [this, a = action] { (this->*a)(); });
    fileRow->addWidget(button);
  }
  column->addLayout(fileRow);
  toolRow_ = new QHBoxLayout;
  column->addLayout(toolRow_);
  drawer_->setWidget(body);
  drawer_->hide();

  // One full-screen window is made here and reused for every full-screen display.
  fullScreen_ = std::make_unique<FullScreenWindow>();
}

void CalPictView::observe() {
  auto& center = NotificationCenter::defaultCenter();
  // Every observer is registered with this object as owner, which is what lets the destructor's
  // removeObservers drop them all. Two names open the view the same way.
  auto on = [&](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("pictFolderPathFromFinderSheet", [this](auto& n) { pictFolderPathFromFinderSheet(n.text); });
  on("openPictViewAction", [this](auto&) { openPictViewAction(); });
  on("cal_openPictView", [this](auto&) { openPictViewAction(); });
  on("openPictViewAction2", [this](auto&) { openPictViewAction2(); });
  on("pictListUp", [this](auto&) { pictListUp(); });
  on("pictListDown", [this](auto&) { pictListDown(); });
  on("stopSlideShow", [this](auto&) { stopSlideShow(); });
  on("EndSlideShow", [this](auto&) { EndSlideShow(); });
  on("slideShowAction", [this](auto&) { slideShowAction(); });
  on("slideShowActionBack", [this](auto&) { slideShowActionBack(); });
  on("openWithViewerAction", [this](auto&) { openWithViewerAction(); });
  on("openPictImageFolder", [this](auto& n) { openPictImageFolder(n.text); });
  on("openPictImageFolder2", [this](auto& n) { openPictImageFolder_2(n.text); });
  on("cal_togglePictView", [this](auto&) { togglePictViewAction(); });
}

void CalPictView::addDrawerButton(QWidget* button) {
  if (button) toolRow_->addWidget(button);
}

void CalPictView::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

int CalPictView::selectedRow() const {
  const QList<QTableWidgetItem*> items = list_->selectedItems();
  // The list allows a single selection, so the first selected item gives the row; -1 means nothing
  // is selected.
  return items.isEmpty() ? -1 : items.first()->row();
}

void CalPictView::resetSlider() {
  const int count = static_cast<int>(pictListArray_.size());
  // An empty list still gets the range 1 to 1; the value always goes back to 1.
  pictSlider_->setRange(1, std::max(count, 1));
  pictSlider_->setTickInterval(1);
  pictSlider_->setValue(1);
}

// The rows are rebuilt with signals blocked so that filling them shows no picture; a row of -1
// leaves nothing selected.
void CalPictView::reloadList(int row) {
  list_->blockSignals(true);
  list_->clearSelection();
  list_->setRowCount(static_cast<int>(pictListArray_.size()));
  for (int i = 0; i < pictListArray_.size(); ++i)
    list_->setItem(i, 0, new QTableWidgetItem(QFileInfo(pictListArray_[i]).fileName()));
  list_->blockSignals(false);
  selectRow(row);
}

void CalPictView::selectRow(int row) {
  list_->blockSignals(true);
  list_->clearSelection();
  // An out-of-range row, -1 included, only clears the selection.
  if (row >= 0 && row < list_->rowCount()) {
    list_->selectRow(row);
    list_->scrollToItem(list_->item(row, 0));
  }
  list_->blockSignals(false);
}

namespace {

// A picture of more pixels than this takes its decoder seconds, scaled or not: decoded aside.
constexpr qint64 kReadHerePixels = qint64{4} << 20;
// A file bigger than this is read aside whatever its header says: a small picture can sit
// behind a gigabyte of chunks or segments that the decoder reads through.
constexpr qint64 kReadHereFileBytes = qint64{2} << 20;

// The file size is checked first so that a large file is never opened here. A header with no
// readable size is read here.
bool readsHere(const QString& path) {
  if (QFileInfo(path).size() > kReadHereFileBytes) return false;
  const QSize size = QImageReader(path).size();  // the header only
  return !size.isValid() || qint64(size.width()) * size.height() <= kReadHerePixels;
}

// The picture at `path`, or the one that stands for none with why over it. Any thread.
pravella::PictureRead pictureOrNone(const QString& path) {
  // An empty path yields the no-image picture with no reason text; a failed read prefixes the
  // reason with the file's name.
  pravella::PictureRead read;
  if (!path.isEmpty()) {
    read = pravella::readPicture(path);
    if (!read.why.isEmpty()) read.why = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), read.why);
  }
  if (read.image.isNull()) read.image.load(pravella::NoImageFilePath());
  return read;
}

}  // namespace

bool CalPictView::showRow(int row) {
  // Each call takes a new number, so the result of an earlier read still running aside is dropped.
  const quint64 number = ++reads_;
  const QString path = row >= 0 && row < pictListArray_.size() ? pictListArray_[row] : QString();
  // A small file is decoded on this thread. False only when even the no-image picture cannot be
  // loaded.
  if (path.isEmpty() || readsHere(path)) {
    const pravella::PictureRead read = pictureOrNone(path);
    if (read.image.isNull()) return false;
    display(read);
    return true;
  }
  // The "Reading" placeholder appears only in the drawer's preview, not in full-screen mode.
  if (!fullScreenSwitch_->isChecked())
    pictView_->setImage(QImage(), QStringLiteral("Reading %1 …").arg(QFileInfo(path).fileName()));
  pravella::runAside<pravella::PictureRead>(
      this, [path] { return pictureOrNone(path); },
      [this, number](pravella::PictureRead read) {
        if (number == reads_ && !read.image.isNull()) display(read);
      });
  // True before the aside read finishes, so callers move the slider at once.
  return true;
}

void CalPictView::display(const pravella::PictureRead& read) {
  // Full screen shows the image without the reason text.
  if (fullScreenSwitch_->isChecked()) {
    fullScreen_->view()->setImage(read.image);
    fullScreen_->fillScreenAndShow();
  } else {
    pictView_->setImage(read.image, read.why);
  }
}

void CalPictView::selectPictFileAction() {
  const int row = selectedRow();
  // A selection by the user stops a running show. slideStep calls showRow directly, so its own
  // steps do not stop it.
  stopSlideShow();
  if (!showRow(row)) return;
  pictSlider_->setValue(row + 1);
}

void CalPictView::stepTo(int row) {
  // A negative row, as given for an empty list, is ignored.
  if (row < 0) return;
  stopSlideShow();
  selectRow(row);
  selectPictFileAction();
}

void CalPictView::pictListUp() {
  stopSlideShow();
  stepTo(pravella::previousPictureRow(selectedRow(), static_cast<int>(pictListArray_.size())));
}

void CalPictView::pictListDown() {
  stopSlideShow();
  stepTo(pravella::nextPictureRow(selectedRow(), static_cast<int>(pictListArray_.size())));
}

void CalPictView::pictSliderAction() { stepTo(pictSlider_->value() - 1); }

void CalPictView::startSlideShow(bool forward) {
  // Stopping first makes a second start restart with the new interval and direction.
  tmSlideShow_.stop();
  forward_ = forward;
  tmSlideShow_.start(timeSlider_->value() * 1000);
}

void CalPictView::slideShowAction() { startSlideShow(true); }
void CalPictView::slideShowActionBack() { startSlideShow(false); }
// A new interval restarts the show forward, whichever way it ran.
void CalPictView::timeSliderAction() { startSlideShow(true); }

void CalPictView::slideShow() { slideStep(true); }
void CalPictView::slideShowBack() { slideStep(false); }

void CalPictView::slideStep(bool forward) {
  const int count = static_cast<int>(pictListArray_.size());
  const int row = forward ? pravella::nextPictureRow(selectedRow(), count)
                          : pravella::previousPictureRow(selectedRow(), count);
  if (row < 0) return;  // nothing listed: nothing to show
  // The selection is set with signals blocked, so selectPictFileAction is not called and the timer
  // keeps running.
  selectRow(row);
  if (!showRow(row)) return;
  pictSlider_->setValue(row + 1);
}

void CalPictView::stopSlideShow() { tmSlideShow_.stop(); }

void CalPictView::EndSlideShow() {
  stopSlideShow();
  fullScreenSwitch_->setChecked(false);
  fullScreen_->hide();
  // Leaving full screen shows the selected row in the drawer's preview again.
  selectPictFileAction();
}

void CalPictView::showFolder(const QString& folder) {
  nowPictFilePath_ = folder;
  showFolderSub();
}

void CalPictView::showFolderSub() { listFolder(false); }

void CalPictView::showFolderSubAndLastImage() { listFolder(true); }

void CalPictView::listFolder(bool lastImage) {
  folderPathField_->setEditText(nowPictFilePath_);
  // history_.add reports whether the path is new; only then is it added to the combo. The edit
  // text is set again because addItem can change the combo's current text.
  if (history_.add(nowPictFilePath_)) folderPathField_->addItem(nowPictFilePath_);
  folderPathField_->setEditText(nowPictFilePath_);
  stopSlideShow();
  fullScreenSwitch_->setChecked(false);
  fullScreen_->hide();
  // Each file's header is read to know it is a picture, and the first such read in a process
  // loads every image plugin: a folder is listed aside, what was listed before goes at once.
  const quint64 number = ++listings_;
  // Raising reads_ also drops any pending read of a picture from the previous folder.
  ++reads_;
  pictListArray_.clear();
  resetSlider();
  reloadList(-1);
  const QString folder = nowPictFilePath_;
  // The old rows are gone at once, and a "Listing" placeholder shows until the aside result
  // arrives.
  pictView_->setImage(QImage(), tr("Listing %1 …").arg(QFileInfo(folder).fileName()));
  pravella::runAside<QStringList>(
      this, [folder] { return pravella::listPictureFiles(folder); },
      [this, number, lastImage](QStringList pictures) {
        // The result of an older listing is dropped; listingsDone_ records the latest listing that
        // finished.
        if (number != listings_) return;
        listingsDone_ = number;
        pictListArray_ = std::move(pictures);
        resetSlider();
        // For an empty result, lastImage gives -1, so nothing is selected and the no-image picture
        // is shown.
        reloadList(lastImage ? static_cast<int>(pictListArray_.size()) - 1 : 0);
        selectPictFileAction();
        if (!lastImage) sound("Tink");
      });
}

void CalPictView::openDrawer() {
  folderPathField_->setEditText(nowPictFilePath_);
  // Other toggle views are closed before the drawer shows. EndSlideShow then also leaves full
  // screen and shows the selected row.
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  EndSlideShow();
}

void CalPictView::openPictViewAction() {
  // When SheetCanOpen is false, nothing opens and the folder stays as it was.
  if (!SheetCanOpen) return;
  const QString shown = host_.nowDisplayedFileOnMemoSheet ? host_.nowDisplayedFileOnMemoSheet() : QString();
  const QString ext = QFileInfo(shown).suffix();
  // A memo file with the pictd extension, in either case, becomes the listed path; otherwise an
  // empty path falls back to the home folder.
  if (ext == QLatin1String("pictd") || ext == QLatin1String("PICTD"))
    nowPictFilePath_ = shown;
  else if (nowPictFilePath_.isEmpty())
    nowPictFilePath_ = QDir::homePath();
  openDrawer();
  showFolderSub();
}

void CalPictView::openPictViewAction2() {
  if (!SheetCanOpen) return;
  // Opens the drawer without listing again.
  openDrawer();
}

void CalPictView::reLoadAction() {
  if (!SheetCanOpen) return;
  openDrawer();
  showFolderSub();
}

void CalPictView::togglePictViewAction() {
  if (drawer_->isVisible()) {
    if (host_.closeAllToggleView) host_.closeAllToggleView();
    drawer_->hide();
    return;
  }
  openPictViewAction();
}

void CalPictView::closePictViewAction() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalPictView::pictFolderPathFromFinderSheet(const QString& folder) {
  if (folder.isEmpty()) return;
  // The folder is stored before the SheetCanOpen check. A later openPictViewAction lists it unless
  // the memo shows a pictd file.
  nowPictFilePath_ = folder;
  if (!SheetCanOpen) return;
  openDrawer();
  showFolderSub();
}

void CalPictView::openPictImageFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  nowPictFilePath_ = folder;
  // Lists the folder without opening the drawer.
  showFolderSub();
}

void CalPictView::openPictImageFolder_2(const QString& folder) {
  if (folder.isEmpty()) return;
  nowPictFilePath_ = folder;
  showFolderSubAndLastImage();
}

void CalPictView::selectFolderAction() { post(QStringLiteral("openFinderSheetWithPath"), nowPictFilePath_); }

void CalPictView::makeThumbnailAction() { post(QStringLiteral("makeThumbnailToDocumentNotif"), nowPictFilePath_); }

void CalPictView::rirekiAction() {
  const QString folder = folderPathField_->currentText();
  if (folder.isEmpty()) return;
  EndSlideShow();
  showFolder(folder);
}

void CalPictView::nextAction() {
  // history_.after gives an empty string past the last entry, and then nothing changes.
  const QString folder = history_.after(folderPathField_->currentText());
  if (folder.isEmpty()) return;
  folderPathField_->setEditText(folder);
  rirekiAction();
}

void CalPictView::beforeAction() {
  const QString folder = history_.before(folderPathField_->currentText());
  if (folder.isEmpty()) return;
  folderPathField_->setEditText(folder);
  rirekiAction();
}

void CalPictView::rirekiClearAction() {
  history_.clear();
  folderPathField_->clear();
  // After the history is cleared, the home folder is listed and becomes the history's first entry.
  showFolder(QDir::homePath());
}

void CalPictView::openWithViewerAction() {
  const int row = selectedRow();
  if (row < 0 || row >= pictListArray_.size() || pictListArray_[row].isEmpty()) return;
  const QFileInfo file(pictListArray_[row]);
  // The user's own viewer: not waited for, it lives on its own and outlives this application.
  pravella::handOver(QStringLiteral("xdg-open"), {file.absoluteFilePath()}, file.absolutePath());
}

void CalPictView::dropSelected() {
  const int row = selectedRow();
  pictListArray_.removeAt(row);
  // The selection moves to the same row, clamped to the new end: removing index 4 of 5 entries
  // leaves 4 and selects min(4, 3) = 3.
  reloadList(std::min(row, static_cast<int>(pictListArray_.size()) - 1));
  selectPictFileAction();
  resetSlider();
}

void CalPictView::removeAction() {
  const int row = selectedRow();
  if (row < 0 || row >= pictListArray_.size()) return;
  // Only the list changes here; the file stays on disk.
  EndSlideShow();
  dropSelected();
}

void CalPictView::deleteAction() {
  const int row = selectedRow();
  if (row < 0 || row >= pictListArray_.size()) return;
  // The file goes to the trash. On failure it stays listed, the error goes to the console and the
  // failure sound plays.
  const pravella::TrashResult trashed = pravella::moveToTrash(pictListArray_[row]);
  if (!trashed.ok) {
    showErrMessageToConsole(trashed.error.toStdString() + "\n");
    sound("Basso");
    return;
  }
  dropSelected();
}

void CalPictView::deleteAllAction() {
  bool yes = false;
  // When askDeleteAll_ is set, it answers instead of the dialog.
  if (askDeleteAll_) {
    yes = askDeleteAll_();
  } else {
    // The question names what goes (the first 15, then how many more): a folder's pictures are
    // easily more than the user thinks.
    QStringList names;
    for (qsizetype i = 0; i < pictListArray_.size() && i < 15; ++i)
      names << QFileInfo(pictListArray_[i]).fileName();
    // For example, with 20 files the dialog lists 15 names and then "... and 5 more".
    if (pictListArray_.size() > 15) names << tr("... and %1 more").arg(pictListArray_.size() - 15);
    QMessageBox box(QMessageBox::Question, tr("Delete"),
                    tr("Do you want to delete All Picture Files?") + QLatin1Char('\n') + names.join(u'\n'),
                    QMessageBox::NoButton,
                    host_.mainWindow ? static_cast<QWidget*>(host_.mainWindow) : nullptr);
    // Plain text, so file names are never read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box.addButton(tr("Delete"), QMessageBox::DestructiveRole);
    // Cancel is the default button, so pressing Enter does not delete.
    box.setDefaultButton(cancel);
    box.exec();
    yes = box.clickedButton() == remove;
  }
  // A declined question or an empty list changes nothing.
  if (!yes || pictListArray_.isEmpty()) return;
  QStringList kept;
  for (const QString& path : std::as_const(pictListArray_)) {
    const pravella::TrashResult trashed = pravella::moveToTrash(path);
    if (!trashed.ok) {
      // What could not be moved stays listed.
      showErrMessageToConsole(trashed.error.toStdString() + "\n");
      kept << path;
    }
  }
  // Only the files that failed remain, in their listed order; nothing is selected afterwards.
  pictListArray_ = kept;
  reloadList(-1);
  selectPictFileAction();
  resetSlider();
}
