/*
 * Runs the manual drawer: six category buttons, a filter, the list of page files in the chosen
 * category's folder, back and forward per category, and a rich-text view of the page that is
 * read-only unless Edit is checked. A category or filter change goes through getManualFilesList to
 * showCategory, then selectManualAction and readDocument. readDocument refuses a page, reads it at
 * once or reads it aside, depending on the page's size. The counters listings_ and reads_ drop any
 * answer that a newer request has overtaken. nowPath_ names the file the view may be saved to,
 * dirty_ marks user edits (loading_ keeps loads from counting), and saveChangedDocument runs
 * before anything replaces or opens the page.
 */
#include "tools/dictionaries/ui/cal_manual.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "diary/diary_globals.h"
#include "editors/memo_format.h"
#include "editors/open_documents.h"
#include "editors/text_services.h"
#include "editors/ui/document_save.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/short_layout_steps.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/unread_document_notice.h"
#include "editors/unsaved_work.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"

using pravella::NotificationCenter;
namespace manual = pravella::manual;

namespace {

QString postName(const char* name) { return QString::fromLatin1(name); }

}  // namespace

getKeyOnManualTable::getKeyOnManualTable(QWidget* parent) : QTableWidget(0, 1, parent) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  // The timer is shared by the lambda so it lives as long as the clock. The clock gives
  // milliseconds since the table was made.
  clock_ = [timer] { return timer->elapsed(); };
  NotificationCenter::defaultCenter().addObserver(QStringLiteral("clearManualKeyFindString"), this,
                                                  [this](pravella::Notification&) { clearManualKeyFindString(); });
}

getKeyOnManualTable::~getKeyOnManualTable() { NotificationCenter::defaultCenter().removeObservers(this); }

// Every handled key stamps the type-ahead string with the time. Escape also clears it, and a
// printable character is added to it and the result posted to searchManual. Any other key is
// dropped without reaching QTableWidget.
void getKeyOnManualTable::keyPressEvent(QKeyEvent* event) {
  auto& center = NotificationCenter::defaultCenter();
  const qint64 now = clock_();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      findString_.touch(now);
      center.post(postName("manualEditOpen"));
      return;
    case Qt::Key_Up:
      findString_.touch(now);
      center.post(postName("manualListUp"));
      return;
    case Qt::Key_Down:
      findString_.touch(now);
      center.post(postName("manualListDown"));
      return;
    case Qt::Key_Escape:
      findString_.touch(now);
      findString_.clear();
      return;
    default:
      break;
  }
  const QString text = event->text();
  if (text.isEmpty() || !text.at(0).isPrint()) return;
  center.post(postName("searchManual"), findString_.type(text.at(0), now));
}

CalManual::CalManual(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  drawer_ = new QDockWidget(QStringLiteral("Manual"));
  drawer_->setObjectName(QStringLiteral("manualDrawer"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);

  auto* cells = new QGridLayout;
  categorySW_ = new QButtonGroup(this);
  categorySW_->setExclusive(true);
  // Each button's id is its index, laid out at row tag / 3 and column tag % 3, so tag 4 sits at
  // row 1, column 1.
  const char* titles[manual::kCategories] = {"Introduction", "Language", "Functions", "Applications", "Other", "cal_"};
  for (int tag = 0; tag < manual::kCategories; ++tag) {
    auto* cell = new QToolButton;
    cell->setText(QString::fromLatin1(titles[tag]));
    cell->setCheckable(true);
    categorySW_->addButton(cell, tag);
    cells->addWidget(cell, tag / 3, tag % 3);
    cells_[std::size_t(tag)] = cell;
  }
  // One button is checked from the start, so checkedId() has an id before any click.
  cells_[0]->setChecked(true);
  layout->addLayout(cells);

  auto* filterRow = new QHBoxLayout;
  findString_ = new QLineEdit;
  findString_->setPlaceholderText(QStringLiteral("Filter"));
  progress_ = new QProgressBar;
  progress_->setTextVisible(false);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  filterRow->addWidget(findString_, 1);
  filterRow->addWidget(progress_);
  layout->addLayout(filterRow);

  list_ = new getKeyOnManualTable;
  list_->setHorizontalHeaderLabels({QStringLiteral("manual")});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout;
  before_ = new QPushButton(QStringLiteral("<"));
  next_ = new QPushButton(QStringLiteral(">"));
  editSwitch_ = new QCheckBox(QStringLiteral("Edit"));
  buttons->addWidget(before_);
  buttons->addWidget(next_);
  buttons->addStretch(1);
  buttons->addWidget(editSwitch_);
  layout->addLayout(buttons);

  doc_ = new pravella::GuardedTextEdit;
  layout->addWidget(doc_, 2);
  drawer_->setWidget(body);
  drawer_->hide();
  // Applies the unchecked switch at once, making the view read-only with a white base.
  editSwitchAction();

  connect(categorySW_, &QButtonGroup::idClicked, this, [this](int) { selectCategoryAction(); });
  connect(findString_, &QLineEdit::returnPressed, this, &CalManual::selectCategoryAction);
  connect(list_, &QTableWidget::cellClicked, this, [this](int, int) { selectManualAction(); });
  connect(before_, &QPushButton::clicked, this, &CalManual::beforeAction);
  connect(next_, &QPushButton::clicked, this, &CalManual::nextAction);
  connect(editSwitch_, &QCheckBox::clicked, this, [this](bool) { editSwitchAction(); });
  connect(doc_, &QTextEdit::textChanged, this, [this] {
    // Loads set loading_, so only user edits mark the page as changed.
    if (!loading_) dirty_ = true;
  });
  // The page in the registry of open documents: a save asks before it goes over what another
  // program or view wrote since the page was shown.
  pravella::DocumentSlot::Hooks hooks;
  // The registry asks `edited` whether there are edits, and `reload` shows the file again from
  // disk.
  hooks.edited = [this] { return dirty_; };
  hooks.reload = [this] { reloadShownPage(); };
  slot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  // On the list of views holding unsaved work: kept against a crash, saved at every end, and
  // by the drawer's own close button as by every other way it closes.
  text_ = std::make_unique<pravella::UnsavedText>(
      doc_->document(),
      pravella::UnsavedWork::View{QStringLiteral("the manual editor"),
                                  [this] { return dirty_ && !nowPath_.isEmpty(); },
                                  [this](pravella::SaveMoment) { return saveChangedDocument(); }, {}},
      [this] { return nowPath_; });
  pravella::saveBeforeClosing(drawer_, this, [this] { return saveChangedDocument(); });
}

CalManual::~CalManual() {
  // Observers go first. text_ is reset before the drawer is deleted because it holds the view's
  // document, which goes with the drawer.
  NotificationCenter::defaultCenter().removeObservers(this);
  text_.reset();
  delete drawer_;
}

void CalManual::awakeFromNib() {
  auto& center = NotificationCenter::defaultCenter();
  const auto on = [this, &center](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("cal_openManualSheet", [this](pravella::Notification&) { openManualActionOpen(); });
  on("cal_closeManualSheet", [this](pravella::Notification&) { closeManualSheetAction(); });
  on("cal_toggleManualSheet", [this](pravella::Notification&) { openManualAction(); });
  on("cal_editStateOfManualSheet", [this](pravella::Notification& n) { editState(n.text); });
  on("cal_setFindStringForManualSheet", [this](pravella::Notification& n) { setFindString(n.text); });
  on("optionSearchManual", [this](pravella::Notification& n) { optionSearchManual(n.text); });
  on("searchManual", [this](pravella::Notification& n) { searchManual(n.text); });
  on("manualListUp", [this](pravella::Notification&) { manualListUp(); });
  on("manualListDown", [this](pravella::Notification&) { manualListDown(); });
  on("manualEditOpen", [this](pravella::Notification&) { manualEditOpen(); });
  adjustRireki();
  // The view is registered with the host before the drawer is handed over.
  if (host_.registerTextView) host_.registerTextView(doc_);
  if (host_.addSideView) host_.addSideView(drawer_);
}

void CalManual::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

// checkedId() gives -1 when no button is checked, which is read as category 0.
int CalManual::category() const { return std::max(0, categorySW_->checkedId()); }

void CalManual::selectCategory(int category) {
  // Any other value leaves the checked button as it is.
  if (category >= 0 && category < manual::kCategories) cells_[std::size_t(category)]->setChecked(true);
}

bool CalManual::drawerOpen() const {
  return drawer_->isVisible() && (!host_.toggleStatus || host_.toggleStatus() == kToggleNumber);
}

// Returns true when there is nothing to write or when the edit was kept, and false when the user
// declined or writing failed. Callers that would replace the page stop on false.
bool CalManual::saveChangedDocument() {
  if (!dirty_ || nowPath_.isEmpty()) return true;
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *slot_, nowPath_, [this](const QString& path) { return manual::saveDocument(path, *doc_->document()); },
      drawer_);
  // Kept unsaved by the user's answer: the page stays shown with its edits, nothing written.
  if (saved.outcome == pravella::SaveOutcome::Declined) return false;
  if (saved.secured()) {
    // KeptBoth means the file changed elsewhere: the edit went beside it, and the message names
    // that new path.
    if (saved.outcome == pravella::SaveOutcome::KeptBoth)
      showErrMessageToConsole(("Manual: " + nowPath_ +
                               " was changed elsewhere; the edit was saved beside it as " + saved.path +
                               u'\n')
                                  .toStdString());
    dirty_ = false;
    text_->saved();
    return true;
  }
  showErrMessageToConsole(("Manual: " + nowPath_ + ": " + saved.error + u'\n').toStdString());
  sound("Basso");
  return false;
}

void CalManual::reloadShownPage() {
  // Another view saved the page, or the disk's version was kept: the view shows the file again.
  if (nowPath_.isEmpty()) return;
  // loading_ is held around the read so the reload does not mark the page as edited.
  loading_ = true;
  pravella::readDocumentIntoView(doc_, nowPath_);
  loading_ = false;
  dirty_ = false;
}

void CalManual::openManualAction() {
  // The host's day cell is selected before the SheetCanOpen test, so that happens even when the
  // drawer cannot open.
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  if (!SheetCanOpen) return;
  saveChangedDocument();
  // This makes the action a toggle: an open drawer is closed, after any edits are saved.
  if (drawerOpen()) {
    closeManualSheetAction();
    return;
  }
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  findString_->clear();
  // The list is filled only the first time the drawer opens. Later openings keep the earlier
  // category and list.
  if (manualList_.isEmpty()) selectCategoryAction();
  adjustRireki();
}

// Only opens: an open drawer stays open.
void CalManual::openManualActionOpen() {
  saveChangedDocument();
  if (!drawerOpen()) openManualAction();
}

void CalManual::closeManualSheetAction() {
  saveChangedDocument();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalManual::getManualFilesList(std::function<void()> then) {
  const QString folder = manual::categoryFolder(category());
  const QString filter = findString_->text();
  const quint64 number = ++listings_;
  // With no filter the list is read at once and `then` runs before returning, so listingsShown_
  // matches and the bar is reset.
  if (filter.isEmpty()) {
    // Names only: no page is opened.
    manualList_ = manual::listDocuments(folder);
    listingsShown_ = number;
    progress_->setValue(0);
    return then();
  }
  // Filtering reads every page: aside, its progress coming back through the window's queue.
  QPointer<QProgressBar> progress = progress_;
  pravella::runAside<QStringList>(
      this,
      [folder, filter, progress] {
        return manual::listDocuments(folder, filter, [progress](int index, int last) {
          QMetaObject::invokeMethod(
              progress,
              [progress, index, last] {
                // The range follows `last`, which the listing reports with each index. A negative
                // value is held at 0.
                progress->setRange(0, std::max(last, 0));
                progress->setValue(index);
              },
              Qt::QueuedConnection);
        });
      },
      [this, number, then = std::move(then)](QStringList list) {
        // An overtaken listing never runs `then`, so the table keeps whatever the newer listing
        // shows.
        if (number != listings_) return;  // another category or filter was asked for meanwhile
        listingsShown_ = number;
        manualList_ = std::move(list);
        progress_->setValue(0);
        then();
      });
}

void CalManual::reloadTable() {
  // Rows show titles, while manualList_ keeps the file names that selectedPath needs.
  list_->setRowCount(int(manualList_.size()));
  for (int row = 0; row < manualList_.size(); ++row)
    list_->setItem(row, 0, new QTableWidgetItem(manual::titleOf(manualList_.at(row))));
}

void CalManual::selectRow(int row) {
  list_->selectRow(row);
  // Setting the current cell is what moves currentRow(), which selectedPath and the up and down
  // steps read.
  list_->setCurrentCell(row, 0);
}

QString CalManual::selectedPath() const {
  const int row = list_->currentRow();
  // Gives the empty string when no row is current or the list is shorter than the table.
  if (row < 0 || row >= manualList_.size()) return {};
  return manual::categoryFolder(category()) + u'/' + manualList_.at(row);
}

void CalManual::selectCategoryAction() {
  getManualFilesList([this] { showCategory(); });
}

void CalManual::showCategory() {
  reloadTable();
  if (manualList_.isEmpty()) {
    // Edits to the instruction must not land in the last document shown.
    saveChangedDocument();
    // Taking a new read number drops any page still being read aside.
    ++reads_;
    reading_ = false;
    loading_ = true;
    pravella::readRichTextFile(manual::instructionDocument(), *doc_->document());
    loading_ = false;
    nowPath_.clear();
    dirty_ = false;
    slot_->clear();
    sound("Basso");
    return;
  }
  sound("Tink");
  // Row 0 is chosen first and then replaced by the history's current page when its title is still
  // listed.
  const manual::History& history = rireki_.at(std::size_t(category()));
  selectRow(0);
  if (!history.entries().isEmpty() && history.current() >= 0)
    selectManualTitle(history.entries().at(history.current()));
  list_->scrollToItem(list_->item(list_->currentRow(), 0));
  // Showing the chosen row also adds it to the category's history again.
  selectManualAction();
}

// Titles are compared, not full paths, so the first listed page with the same title is chosen.
// With no match the selection stays where it was.
void CalManual::selectManualTitle(const QString& path) {
  const QString title = manual::titleOf(QFileInfo(path).fileName());
  for (int row = 0; row < manualList_.size(); ++row) {
    if (manual::titleOf(manualList_.at(row)) == title) {
      selectRow(row);
      return;
    }
  }
}

void CalManual::readDocument(const QString& path) {
  const quint64 number = ++reads_;
  // The size decides among three ways: over kLargestPage the page is refused, at most
  // kReadHereBytes it is read at once, and anything between is read aside.
  const qint64 bytes = pravella::documentTextBytes(path);
  if (bytes > manual::kLargestPage) {
    // Never read: a page of tens of megabytes would take the window's memory and minutes.
    showDocument(number, {}, path,
                 QStringLiteral("This page is too big to show here (%1). Return in the list opens it elsewhere.")
                     .arg(QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat)));
    return;
  }
  if (bytes <= manual::kReadHereBytes) {
    // A page of a usual size is read at once, into the view's own document.
    loading_ = true;
    pravella::readDocumentIntoView(doc_, path);
    loading_ = false;
    reading_ = false;
    // The page read at once becomes the save target straight away.
    pageShown(path);
    return;
  }
  // Read aside into a document of its own, which then moves over to the window.
  nowPath_.clear();
  dirty_ = false;
  slot_->clear();
  reading_ = true;
  editSwitch_->setChecked(false);
  editSwitchAction();
  loading_ = true;
  doc_->setPlainText(QStringLiteral("Reading %1 …").arg(manual::titleOf(QFileInfo(path).fileName())));
  loading_ = false;
  QThread* window = thread();
  pravella::runAside<std::unique_ptr<QTextDocument>>(
      this,
      [path, window] {
        auto doc = std::make_unique<QTextDocument>();
        if (!pravella::readRichTextFile(path, *doc)) return std::unique_ptr<QTextDocument>();
        // moveToThread must be called from the thread the document was made in, so it happens
        // here, before the window gets it.
        doc->moveToThread(window);
        return doc;
      },
      [this, number, path](std::unique_ptr<QTextDocument> doc) {
        // A read overtaken by a newer request is dropped, and its document is freed with the
        // unique_ptr.
        if (number == reads_) showDocument(number, std::move(doc), path, {});
      });
}

void CalManual::showDocument(quint64 number, std::unique_ptr<QTextDocument> doc, const QString& path,
                             const QString& refusal) {
  if (number != reads_) return;
  reading_ = false;
  loading_ = true;
  const bool read = doc != nullptr;
  // A read document replaces the view's document. A refusal or a failed read leaves text or
  // nothing in the current one.
  if (doc) {
    // The view takes the read document itself: its pictures are resources of that document.
    // The view deletes its own first document itself; one handed over before is ours to delete.
    QTextDocument* old = doc_->document();
    const bool handedOver = old->parent() == doc_;
    doc->setParent(doc_);
    doc_->setDocument(doc.release());
    // A page of megabytes is laid out in short steps, not Qt's growing ones.
    pravella::takeLayoutSteps(doc_->document());
    // Only a document handed over earlier is deleted, and that is done later, after the view has
    // let go of it.
    if (handedOver) old->deleteLater();
  } else if (!refusal.isEmpty()) {
    doc_->setPlainText(refusal);
  } else {
    doc_->clear();
    showErrMessageToConsole(("Manual: cannot read " + path + u'\n').toStdString());
  }
  loading_ = false;
  // A page refused, or one that did not read, is never written back: it was not read.
  pageShown(read ? path : QString());
}

void CalManual::pageShown(const QString& savedTo) {
  // An empty path leaves nothing to save, and the Edit switch is turned off for every page shown.
  nowPath_ = savedTo;
  dirty_ = false;
  slot_->shown(savedTo);
  editSwitch_->setChecked(false);
  editSwitchAction();
  doc_->moveCursor(QTextCursor::Start);
  doc_->ensureCursorVisible();
}

// Works like selectManualAction but adds no history entry, for type-ahead steps.
void CalManual::dispManual() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  // A document that could not be written stays shown, so its edits are not lost.
  if (!saveChangedDocument()) return;
  readDocument(path);
}

void CalManual::selectManualAction() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  if (!saveChangedDocument()) return;
  readDocument(path);
  // The path is added to the category's history even when the read that follows refuses or fails.
  rireki_[std::size_t(category())].add(path);
  adjustRireki();
}

void CalManual::adjustRireki() {
  const manual::History& history = rireki_.at(std::size_t(category()));
  before_->setEnabled(history.canGoBack());
  next_->setEnabled(history.canGoForward());
}

void CalManual::stepHistory(int delta) {
  manual::History& history = rireki_[std::size_t(category())];
  const QString path = delta < 0 ? history.back() : history.forward();
  // An empty path, from an empty history, does nothing.
  if (path.isEmpty()) return;
  selectManualTitle(path);
  sound("Tink");
  selectManualAction();
}

void CalManual::beforeAction() { stepHistory(-1); }
void CalManual::nextAction() { stepHistory(1); }

void CalManual::editSwitchAction() {
  // Nothing is edited before the page is there.
  if (reading_) editSwitch_->setChecked(false);
  const bool on = editSwitch_->isChecked();
  QPalette palette = doc_->palette();
  palette.setColor(QPalette::Base, on ? QColor::fromRgbF(1.0f, 1.0f, 0.95f) : QColor(Qt::white));
  doc_->setPalette(palette);
  doc_->setReadOnly(!on);
  // Switching either way saves pending edits, so turning Edit off writes the page.
  saveChangedDocument();
  doc_->viewport()->update();
}

void CalManual::editState(const QString& state) {
  // Only "0" turns editing off, and any other text, even an empty one, turns it on.
  editSwitch_->setChecked(state != QStringLiteral("0"));
  editSwitchAction();
}

void CalManual::setFindString(const QString& filter) {
  findString_->setText(filter);
  selectCategoryAction();
}

void CalManual::searchManual(const QString& typed) {
  if (manualList_.isEmpty()) return;
  // findTitle gives the matching row or -1, and scrollTarget picks the row to scroll to from the
  // new row, the previous one and the list's length.
  const int row = manual::findTitle(manualList_, typed, category());
  if (row < 0) return;
  const int previous = list_->currentRow();
  selectRow(row);
  list_->scrollToItem(list_->item(manual::scrollTarget(row, previous, int(manualList_.size())), 0));
  dispManual();
}

void CalManual::optionSearchManual(const QString& name) {
  openManualActionOpen();
  // A "cal_" name searches the cal_ category with the prefix cut, so "cal_open" looks for "open".
  // Any other name searches the function category.
  const bool cal = name.startsWith(QStringLiteral("cal_"));
  selectCategory(cal ? manual::kCalFunctionCategory : manual::kFunctionCategory);
  // The look-up goes through the list as it is once listed (a filter lists it aside).
  getManualFilesList([this, name, cal] {
    showCategory();
    if (cal)
      NotificationCenter::defaultCenter().post(postName("searchManual"), name.mid(4));
    else
      searchManual(name);
  });
}

void CalManual::manualListUp() {
  if (manualList_.isEmpty()) return;
  const int row = list_->currentRow();
  // Stepping up from the first row, or from no row, wraps to the last.
  selectRow(row <= 0 ? int(manualList_.size()) - 1 : row - 1);
  selectManualAction();
}

void CalManual::manualListDown() {
  if (manualList_.isEmpty()) return;
  const int row = list_->currentRow();
  // Stepping down from the last row, or from no row, wraps to the first.
  selectRow(row < 0 || row >= manualList_.size() - 1 ? 0 : row + 1);
  selectManualAction();
}

void CalManual::manualEditOpen() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  sound("Tink");
  // Edits are saved first, so the other editor opens the page as written. Without a host `open`,
  // nothing opens and no error is shown.
  saveChangedDocument();
  if (host_.open && !host_.open(path)) {
    showErrMessageToConsole(("Manual: cannot open " + path + u'\n').toStdString());
    sound("Basso");
  }
}

void CalManual::pasteStamp(bool withTime) {
  QTextCursor cursor = doc_->textCursor();
  // The first three values of dateFontColor are read as red, green and blue fractions for
  // fromRgbF.
  const QColor colour = QColor::fromRgbF(dateFontColor[0], dateFontColor[1], dateFontColor[2]);
  pravella::memo_format::insertDateStamp(cursor, QDateTime::currentDateTime(), withTime, colour);
  // The cursor is set back so the view's caret follows the inserted stamp.
  doc_->setTextCursor(cursor);
  sound("Tink");
}

void CalManual::pasteDateAction() { pasteStamp(false); }
void CalManual::pasteDateTimeAction() { pasteStamp(true); }
