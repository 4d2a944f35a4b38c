/*
 * Builds and drives the bookmark drawer: a category selector, a table of the bookmarks in the
 * chosen category, a memo for each category, and a second drawer for editing the category titles.
 * The table shows view_, a copy taken from the BookmarkStore for the selected category. Each
 * change goes to the store first, then categoryAction rebuilds view_ and the table, and
 * saveBookMarkData writes the store. Much of its control arrives as named notifications on the
 * default center, observed from awakeFromNib, and the table posts some of them itself. With
 * Preview off the memo is edited in place; with it on, the field shows the selected bookmark's
 * document read-only and is never saved.
 */
#include "tools/bookmarks/ui/cal_book_mark.h"

#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "diary/diary_globals.h"
#include "diary/document_links.h"
#include "diary/program_settings.h"
#include "diary/word_separation.h"
#include "editors/edit_journal.h"
#include "editors/unsaved_work.h"
#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/memo_edit.h"
#include "editors/ui/paragraph_keys.h"
#include "editors/ui/unread_document_notice.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/rich_text_file.h"
#include "platform/settings_files.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/bookmarks/ui/category_selector.h"

using pravella::NotificationCenter;
using pravella::bookmarks::Bookmark;
namespace bm = pravella::bookmarks;

namespace {

// Names are Latin-1 literals; the text is an optional argument carried with the notification.
void post(const char* name, const QString& text = {}) {
  NotificationCenter::defaultCenter().post(QString::fromLatin1(name), text);
}

// Each colour is three components read in a row from bookMarkTableColor: which 2 reads entries 6,
// 7 and 8.
QColor tableColour(int which) {
  const TableColors12 c = bookMarkTableColor();
  return QColor::fromRgbF(c[static_cast<std::size_t>(which * 3)], c[static_cast<std::size_t>(which * 3 + 1)],
                          c[static_cast<std::size_t>(which * 3 + 2)]);
}

}  // namespace

// ---- the table ----

getKeyOnBMTable::getKeyOnBMTable(CalBookMark* owner, QWidget* parent) : QTableWidget(parent), owner_(owner) {
  // Columns: the day taken from the path, the mark date, the category, and the name without
  // ".rtfd" (see reloadTable).
  setColumnCount(4);
  setHorizontalHeaderLabels({QStringLiteral("create"), QStringLiteral("markdate"), QStringLiteral("category"),
                             QStringLiteral("bookmark")});
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are never edited in place; the table is only ever rebuilt from the store.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
}

void getKeyOnBMTable::keyPressEvent(QKeyEvent* event) {
  // Up and Down go through the notification center to bookMarkListUp and bookMarkListDown, which
  // wrap around. Shift+Backspace deletes the selected bookmark. Other keys take the table's own
  // handling.
  if (event->key() == Qt::Key_Up) return post("bookMarkListUp");
  if (event->key() == Qt::Key_Down) return post("bookMarkListDown");
  if (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ShiftModifier)) return post("deleteBookMarkAction");
  QTableWidget::keyPressEvent(event);
}

void getKeyOnBMTable::mousePressEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  // Remembers a left press on the row that was already selected. The release can then tell a click
  // on it from a click that changes the selection, which opens its bookmark through
  // itemSelectionChanged instead.
  pressedSelectedRow_ =
      event->button() == Qt::LeftButton && row >= 0 && row == owner_->selectedRow() ? row : -1;
  QTableWidget::mousePressEvent(event);
}

void getKeyOnBMTable::mouseReleaseEvent(QMouseEvent* event) {
  const int pressed = std::exchange(pressedSelectedRow_, -1);
  QTableWidget::mouseReleaseEvent(event);
  // A click that begins and ends on the row that stays selected opens its document again, even
  // when it is the one shown, and so jumps back to the marked range.
  if (event->button() == Qt::LeftButton && pressed >= 0 &&
      rowAt(event->position().toPoint().y()) == pressed && owner_->selectedRow() == pressed)
    owner_->openSelectedDocument(true);
}

QStringList getKeyOnBMTable::mimeTypes() const {
  return {QString::fromLatin1(CalBookMark::kPboardType), QString::fromLatin1(pravella::kBookmarkDragType),
          QStringLiteral("text/plain")};
}

// Only the first selected row is dragged. Its index in view_ goes under kPboardType for a reorder
// within this table, and dragText's bracketed name goes as text for a drop into a document.
QMimeData* getKeyOnBMTable::mimeData(const QList<QTableWidgetItem*>& items) const {
  if (items.isEmpty()) return nullptr;
  const int row = items.first()->row();
  if (row < 0 || row >= owner_->viewItems().size()) return nullptr;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(CalBookMark::kPboardType), QByteArray::number(row));
  data->setText(bm::dragText(owner_->viewItems().at(row), owner_->selectedDay()));
  return data;
}

namespace {

// Only rows of this table and bookmark drags from elsewhere are taken; plain text is refused.
bool ours(const QMimeData* data) {
  return data->hasFormat(QString::fromLatin1(CalBookMark::kPboardType)) ||
         data->hasFormat(QString::fromLatin1(pravella::kBookmarkDragType));
}

}  // namespace

void getKeyOnBMTable::dragEnterEvent(QDragEnterEvent* event) {
  if (ours(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void getKeyOnBMTable::dragMoveEvent(QDragMoveEvent* event) {
  if (ours(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void getKeyOnBMTable::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasFormat(QString::fromLatin1(pravella::kBookmarkDragType))) {
    // A document dragged in from elsewhere is marked in the selected category.
    owner_->addBookMarkFromDiaryFileAction(QString::fromUtf8(data->data(QString::fromLatin1(pravella::kBookmarkDragType))));
  } else if (data->hasFormat(QString::fromLatin1(CalBookMark::kPboardType))) {
    // rowAt gives -1 below the last row, and moveRow then refuses the move.
    owner_->moveRow(QString::fromUtf8(data->data(QString::fromLatin1(CalBookMark::kPboardType))).toInt(),
                    rowAt(event->position().toPoint().y()));
  }
  // The table is rebuilt from the store: Qt must not move rows itself.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

// The drag's result is not looked at: rows leave the table only through the store and a rebuild,
// whatever action the drop took.
void getKeyOnBMTable::startDrag(Qt::DropActions) {
  QMimeData* data = mimeData(selectedItems());
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

// ---- the controller ----

CalBookMark::CalBookMark(const pravella::DeskToolHost& host, QObject* parent) : QObject(parent), host_(host) {
  // Both docks are made without a parent; the host places them, and the destructor deletes them.
  drawer_ = new QDockWidget(tr("Bookmarks"));
  drawer_->setObjectName(QStringLiteral("bookMarkDrawer"));
  auto* content = new QWidget(drawer_);
  selector_ = new CategorySelector(content);
  table_ = new getKeyOnBMTable(this, content);
  table_->setObjectName(QStringLiteral("bookMarkField"));
  // keepFormatsOnReturn is applied to the memo field before anything is typed into it.
  memoField_ = new pravella::MemoEdit(content);  // pastes as every memo does
  pravella::keepFormatsOnReturn(memoField_);
  memoField_->setObjectName(QStringLiteral("bookMarkMemoField"));
  auto* split = new QSplitter(Qt::Vertical, content);
  split->addWidget(table_);
  split->addWidget(memoField_);
  split->setSizes({300, 100});
  previewSwitch_ = new QCheckBox(tr("Preview"), content);
  auto* add = new QPushButton(tr("Mark"), content);
  auto* titles = new QPushButton(tr("Titles..."), content);
  auto* web = new QPushButton(tr("Web"), content);
  auto* dic = new QPushButton(tr("Dic"), content);
  // The memo's selection searched in the memo database; the text dictionary's controller
  // answers it (the application connects it).
  memoDatabaseButton_ = new QPushButton(tr("Memos"), content);
  auto* close = new QPushButton(tr("Close"), content);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{add, previewSwitch_, web, dic, memoDatabaseButton_, titles}) buttons->addWidget(w);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(selector_);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);
  drawer_->setWidget(content);

  editDrawer_ = new QDockWidget(tr("Bookmark Categories"));
  editDrawer_->setObjectName(QStringLiteral("editBookMarkTitleDrawer"));
  auto* editContent = new QWidget(editDrawer_);
  auto* grid = new QGridLayout;
  // The title fields sit five to a row: tag 7 goes to row 1, column 2.
  for (int tag = 0; tag < bm::kCategories; ++tag) {
    auto* field = new QLineEdit(editContent);
    titleEdits_[static_cast<std::size_t>(tag)] = field;
    grid->addWidget(field, tag / 5, tag % 5);
  }
  auto* done = new QPushButton(tr("Done"), editContent);
  auto* editLayout = new QVBoxLayout(editContent);
  editLayout->addLayout(grid);
  editLayout->addWidget(done, 0, Qt::AlignRight);
  editDrawer_->setWidget(editContent);

  connect(selector_, &CategorySelector::chosen, this, [this] { categoryAction(); });
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    // Selections the user makes open their bookmark. Selections made by the code set selecting_
    // first, and reloadTable also blocks the table's signals.
    if (!selecting_) openSelectedDocument();
  });
  connect(memoField_, &QTextEdit::textChanged, this, [this] {
    // Only the user's edits mark the memo changed: loading sets loadingMemo_, and Preview never
    // counts.
    if (!loadingMemo_ && !previewSwitch_->isChecked()) memoDidChange_ = true;
  });
  pravella::DocumentSlot::Hooks hooks;
  // The slot gets from these the memo's edited state, its reload, and the marking of the field
  // when its file changed elsewhere.
  hooks.edited = [this] { return memoDidChange_; };
  hooks.reload = [this] { loadBookMarkMemo(); };
  hooks.changedElsewhere = [this] { pravella::markChangedElsewhere(memoField_, memoSlot_->path()); };
  memoSlot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  memoJournal_ = std::make_unique<pravella::EditJournal>(memoField_->document(), *memoSlot_, nullptr, [this] {
    // No path while no category has been chosen (nowCategory_ -1).
    return nowCategory_ >= 0 ? bm::memoFile(nowCategory_) : QString();
  });
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the bookmark memo"), [this] { return memoDidChange_; },
      [this](pravella::SaveMoment moment) {
        // The end saves it here; its own saves serve while the views switch.
        if (moment != pravella::SaveMoment::ViewsClose) saveBookMarkMemo();
        // Reports whether nothing is left unsaved. At ViewsClose it only reports, since the
        // drawer's own saves serve then.
        return !memoDidChange_;
      },
      {}});
  // The close button saves the memo as closing the drawer any other way does.
  pravella::saveBeforeClosing(drawer_, this, [this] {
    saveBookMarkMemo();
    return !memoDidChange_;
  });
  connect(previewSwitch_, &QCheckBox::toggled, this, [this] { changeDispModeAction(); });
  connect(add, &QPushButton::clicked, this, [this] { addBookMarkAction(); });
  connect(titles, &QPushButton::clicked, this, [this] { editCategoryAction(); });
  connect(web, &QPushButton::clicked, this, [this] { searchInternetAction(); });
  connect(dic, &QPushButton::clicked, this, [this] { searchDicAction(); });
  connect(close, &QPushButton::clicked, this, [this] { closeBookMarkAction(); });
  connect(done, &QPushButton::clicked, this, [this] { editBookMarkCloseAction(); });
}

CalBookMark::~CalBookMark() {
  NotificationCenter::defaultCenter().removeObservers(this);
  // The docks have no parent, so they are deleted here, after the observers are gone.
  delete drawer_;
  delete editDrawer_;
}

QTableWidget* CalBookMark::bookMarkField() const { return table_; }

void CalBookMark::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

QDate CalBookMark::selectedDay() const { return host_.selectedDay ? host_.selectedDay() : QDate::currentDate(); }

void CalBookMark::awakeFromNib() {
  // Failures are only logged; the drawer is still built.
  for (const auto& [path, message] :
       {std::pair{pravella::paths::documents(), "Can not Create Documents Folder folder(0)!\n"},
        std::pair{pravella::paths::diary(), "Can not Create Diary Folder folder(0)!\n"},
        std::pair{pravella::paths::preferences(), "Can not Create Documents folder(3)!\n"}})
    if (!QDir().mkpath(path)) showErrMessageToConsole(message);
  // Starts on category 0 (all bookmarks) with a plain table.
  selector_->select(0);
  colorMode_ = 0;
  loadBookMarkData();
  auto& center = NotificationCenter::defaultCenter();
  // Each observer is registered with this as its owner, which the destructor removes.
  const auto on = [this, &center](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("loadBookMarkData", [this](pravella::Notification&) { loadBookMarkData(); });
  on("saveBookMarkMemo", [this](pravella::Notification&) { saveBookMarkMemo(); });
  on("cal_saveBookMarkMemo", [this](pravella::Notification&) { saveBookMarkMemo(); });
  on("cal_loadBookMarkMemo", [this](pravella::Notification&) { loadBookMarkMemo(); });
  on("cal_saveBookMarkData", [this](pravella::Notification&) { saveBookMarkData(); });
  on(pravella::kDocumentMovedNotification, [this](pravella::Notification& n) {
    if (n.strings.size() >= 2) renameBookMarkPathName(n.strings.at(0), n.strings.at(1));
  });
  on("selectDocumentListOnBMTable", [this](pravella::Notification& n) { selectDocumentListOnBMTable(n.text); });
  on("deleteBookMarkAction", [this](pravella::Notification&) { deleteBookMarkAction(); });
  on("bookMarkListUp", [this](pravella::Notification&) { bookMarkListUp(); });
  on("bookMarkListDown", [this](pravella::Notification&) { bookMarkListDown(); });
  on("cal_toggleBookMarkSheet", [this](pravella::Notification&) { openBookMarkAction(); });
  on("cal_openBookMarkSheet", [this](pravella::Notification&) { openBookMarkActionOpen(); });
  on("cal_closeBookMarkSheet", [this](pravella::Notification&) { closeBookMarkAction(); });
  on("cal_editBookMarkCategory", [this](pravella::Notification&) { editCategoryAction(); });
  on("cal_closeEditBookMarkCategory", [this](pravella::Notification&) { editBookMarkCloseAction(); });
  // Both names take a mode as text, and both go to one handler.
  on("cal_changeBookMarkTableForeColor", [this](pravella::Notification& n) { changeTableFontForeColor(n.text); });
  on("cal_changeBookMarkTableColor", [this](pravella::Notification& n) { changeTableFontForeColor(n.text); });
  on("cal_toggleBookMarkTableForeColor", [this](pravella::Notification&) { toggleTableFontForeColor(); });
  on("cal_toggleBookMarkTableColor", [this](pravella::Notification&) { toggleTableFontForeColor(); });
  memoDidChange_ = false;
  // -1 means no category's memo has been loaded yet, so loadBookMarkMemo and saveBookMarkMemo do
  // nothing until categoryAction sets it.
  nowCategory_ = -1;
  if (host_.addSideView) {
    host_.addSideView(drawer_);
    host_.addSideView(editDrawer_);
  }
}

void CalBookMark::loadBookMarkData() {
  // view_ is not taken anew here; the table is redrawn from the present view until categoryAction
  // runs.
  store_.load();
  // A damaged file is set aside by the reader, and the titles shown are then written anew.
  if (const auto saved = pravella::settings_files::readStringArray(bm::titlesFile()))
    selector_->setTitles(*saved);
  else
    pravella::plist::writeStringArray(bm::titlesFile(), selector_->titles());
  reloadTable();
}

void CalBookMark::saveBookMarkData() {
  // On failure the list stays in memory as it is; the error goes to the console with a sound.
  if (const pravella::WriteResult r = store_.save(); !r) {
    showErrMessageToConsole(("Bookmarks: " + r.error + u'\n').toStdString());
    sound("Basso");
  }
}

void CalBookMark::reloadTable() {
  // Blocking the table's signals keeps itemSelectionChanged from opening a document while the rows
  // are replaced.
  const QSignalBlocker quiet(table_);
  selecting_ = true;
  table_->setRowCount(static_cast<int>(view_.size()));
  for (int row = 0; row < view_.size(); ++row) {
    const Bookmark& b = view_.at(row);
    QString name = b.name();
    if (name.endsWith(QLatin1String(".rtfd"))) name.chop(5);
    const auto day = bm::dayOfPath(b.path);
    // A path ending in Y/M/D/name shows its day as yyyy/MM/dd in the first column; a path with no
    // valid day leaves that column blank.
    const QStringList values{day ? day->toString(QStringLiteral("yyyy/MM/dd")) : QString(), b.markDate, b.category, name};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(values.at(c));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
      const bool even = row % 2 == 0;
      // Colour modes: 0 plain; 1 alternates the text colour (0 on even rows, 1 on odd) and
      // right-aligns every column but the name; 2 alternates the background (3 on even rows, 2 on
      // odd); 3 does both.
      if (colorMode_ == 1 || colorMode_ == 3) {
        item->setForeground(tableColour(even ? 0 : 1));
        item->setTextAlignment(c == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
      }
      if (colorMode_ == 2 || colorMode_ == 3) item->setBackground(tableColour(even ? 3 : 2));
      table_->setItem(row, c, item);
    }
  }
  selecting_ = false;
}

int CalBookMark::selectedRow() const {
  // Selection is single and by rows, so the first selected row is the only one.
  const QList<QModelIndex> rows = table_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CalBookMark::selectRow(int row) {
  if (row < 0 || row >= table_->rowCount()) return;
  table_->selectRow(row);
  table_->scrollToItem(table_->item(row, 0));
}

void CalBookMark::postSelectDisplayed() {
  post("selectDocumentListOnBMTable", host_.nowDisplayedDocument ? host_.nowDisplayedDocument() : QString());
}

void CalBookMark::categoryAction() {
  const int tag = selector_->selected();
  // The view is taken anew from the store each time, so the table follows every change made to it.
  view_ = store_.view(tag);
  selecting_ = true;
  table_->clearSelection();
  selecting_ = false;
  reloadTable();
  table_->scrollToTop();
  // The order matters: the old category's memo is saved while nowCategory_ still names it, and
  // only then is the new one loaded.
  if (!previewSwitch_->isChecked()) saveBookMarkMemo();
  nowCategory_ = tag;
  if (!previewSwitch_->isChecked()) loadBookMarkMemo();
  postSelectDisplayed();
}

void CalBookMark::addBookMarkAction() {
  const QString path = host_.nowDisplayedDocument ? host_.nowDisplayedDocument() : QString();
  if (path.isEmpty()) return;
  QString position = QStringLiteral("0 0");
  if (host_.documentView) {
    const QTextCursor c = host_.documentView->textCursor();
    // The position is "start length": a selection from 10 to 25 is stored as "10 15".
    position = QStringLiteral("%1 %2").arg(c.selectionStart()).arg(c.selectionEnd() - c.selectionStart());
  }
  // A document already marked takes the new date, position and category in place.
  store_.add(path, position, selector_->selected(), QDate::currentDate());
  categoryAction();
  saveBookMarkData();
  post("selectDocumentListOnBMTable", path);
  sound("Tink");
}

void CalBookMark::addBookMarkFromDiaryFileAction(const QString& path) {
  if (path.isEmpty()) return;
  const bool added = store_.add(path, QStringLiteral("0 0"), selector_->selected(), QDate::currentDate());
  categoryAction();
  saveBookMarkData();
  // When the path was already marked, its row is selected; categoryAction has already asked for
  // the row of the document shown.
  if (!added) post("selectDocumentListOnBMTable", path);
  sound("Tink");
}

void CalBookMark::deleteBookMarkAction() {
  const int row = selectedRow();
  if (row < 0) return;
  // Table rows and view_ share their order, since the table is built from view_.
  store_.remove(view_.at(row));
  categoryAction();
  saveBookMarkData();
  sound("Basso");
}

bool CalBookMark::moveRow(int source, int row) {
  // Both rows must lie in the view; a drop below the last row arrives as -1.
  if (source < 0 || row < 0 || row >= view_.size() || source >= view_.size()) return false;
  // With the store [A,B,C,D] shown as D,C,B,A, dropping row 0 (D) on row 2 (B) moves store index 3
  // to 1, giving [A,D,B,C], shown as C,B,D,A: D lands on the row where B was shown.
  if (!store_.move(view_.at(source).path, view_.at(row).path)) return false;
  categoryAction();
  postSelectDisplayed();
  saveBookMarkData();
  return true;
}

void CalBookMark::renameBookMarkPathName(const QString& oldPath, const QString& newPath) {
  if (!store_.rename(oldPath, newPath)) return;
  // The table is redrawn only when this drawer is the host's shown view; the store is saved either
  // way.
  if (host_.toggleStatus && host_.toggleStatus() == kToggleNumber) categoryAction();
  saveBookMarkData();
}

void CalBookMark::selectDocumentListOnBMTable(const QString& path) {
  const int row = bm::rowOf(view_, path);
  selecting_ = true;
  // selecting_ keeps the selection change from opening anything, and the open below is asked for
  // only when a row was found.
  if (row >= 0) selectRow(row);
  else table_->clearSelection();
  selecting_ = false;
  // A new selection opens its bookmark; the shown document's own row asks nothing more.
  if (row >= 0) openSelectedDocument();
}

void CalBookMark::openSelectedDocument(bool clicked) {
  const int row = selectedRow();
  if (row < 0) return;
  const Bookmark b = view_.at(row);
  const bool preview = previewSwitch_->isChecked();
  const QString shown = host_.nowDisplayedDocument ? host_.nowDisplayedDocument() : QString();
  // With Preview off, selecting the document already shown does nothing, unless it was a click on
  // the row, which jumps back to the marked range.
  if (!preview && b.path == shown && !clicked) return;
  const auto day = bm::dayOfPath(b.path);
  // A bookmark whose path holds no valid day is not opened.
  if (!day) return;
  const QStringList numbers = b.position.split(u' ');
  // Missing or non-numeric parts of the position read as 0.
  const int location = numbers.value(0).toInt(), length = numbers.value(1).toInt();
  // The host's save runs first; when it fails, nothing is opened.
  if (host_.save && !host_.save()) return;
  if (!preview) {
    if (host_.beforeDayToPlain) host_.beforeDayToPlain();
    if (host_.setSelectedDay) host_.setSelectedDay(*day);
    if (host_.refreshCalendar) host_.refreshCalendar();
    if (host_.selectDayAction2) host_.selectDayAction2(day->day());
    if (host_.selectDiaryFileFromNameAction) host_.selectDiaryFileFromNameAction(b.name());
    if (host_.addDocumentToRireki && host_.nowDisplayedDocument) host_.addDocumentToRireki(host_.nowDisplayedDocument());
    if (QTextEdit* memo = host_.documentView) {
      // A range beyond today's text is cut to it.
      const int end = std::max(0, memo->document()->characterCount() - 1);
      QTextCursor c(memo->document());
      c.setPosition(std::clamp(location, 0, end));
      c.setPosition(std::clamp(location + length, 0, end), QTextCursor::KeepAnchor);
      memo->setTextCursor(c);
      memo->ensureCursorVisible();
    }
    return;
  }
  // Read-only is lifted only for the reading; loadingMemo_ keeps the load from counting as an
  // edit.
  loadingMemo_ = true;
  memoField_->setReadOnly(false);
  pravella::readDocumentIntoView(memoField_,
                                 pravella::paths::dayFolder(day->year(), day->month(), day->day()) + u'/' + b.name());
  memoField_->setReadOnly(true);
  memoField_->moveCursor(QTextCursor::Start);
  loadingMemo_ = false;
  memoSlot_->clear();  // a preview is never written
  sound("Pop");
}

void CalBookMark::loadBookMarkMemo() {
  if (nowCategory_ < 0) return;
  // The file of the selected category; categoryAction sets nowCategory_ to the same tag before it
  // calls this.
  const QString file = bm::memoFile(selector_->selected());
  loadingMemo_ = true;
  if (QFileInfo::exists(file))
    pravella::readDocumentIntoView(memoField_, file);
  else
    pravella::readRichTextFile(pravella::paths::resource(QStringLiteral("template.rtf")), *memoField_->document());
  loadingMemo_ = false;
  memoDidChange_ = false;
  memoSlot_->shown(file);
}

void CalBookMark::saveBookMarkMemo() {
  // Nothing is saved before a category is chosen, with no edits, or while the field shows a
  // preview.
  if (nowCategory_ < 0 || !memoDidChange_ || previewSwitch_->isChecked()) return;
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *memoSlot_, bm::memoFile(nowCategory_),
      [this](const QString& path) { return pravella::writeRtfdFile(path, *memoField_->document()); },
      host_.mainWindow);
  if (saved.outcome == pravella::SaveOutcome::Declined) {
    // Kept unsaved by the user's answer: it stays offered from the recovery folder should the
    // drawer move on to another memo.
    memoJournal_->leave();
    return;
  }
  if (!saved.ok()) {
    // Kept as changed, so that the next save tries again.
    showErrMessageToConsole(("Bookmark memo: " + saved.error + u'\n').toStdString());
    sound("Basso");
    return;
  }
  memoDidChange_ = false;
}

bool CalBookMark::drawerOpen() const {
  // Open only while visible and, when the host keeps a toggle status, while that status names this
  // drawer.
  return drawer_->isVisible() && (!host_.toggleStatus || host_.toggleStatus() == kToggleNumber);
}

void CalBookMark::openBookMarkAction() {
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  if (!SheetCanOpen) return;
  // A toggle: when open, the bookmarks and the memo are saved before the drawer hides.
  if (drawerOpen()) {
    saveBookMarkData();
    saveBookMarkMemo();
    if (host_.closeAllToggleView) host_.closeAllToggleView();
    drawer_->hide();
    return;
  }
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  // The bookmarks are read from disk again at each opening.
  loadBookMarkData();
  categoryAction();
}

void CalBookMark::openBookMarkActionOpen() {
  if (!drawerOpen()) openBookMarkAction();
}

void CalBookMark::closeBookMarkAction() {
  saveBookMarkMemo();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalBookMark::toDoBookMarkAction() {
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  if (!SheetCanOpen) return;
  selector_->select(8);
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  categoryAction();
}

void CalBookMark::changeTableFontForeColor(const QString& mode) {
  bool ok = false;
  const int m = mode.trimmed().toInt(&ok);
  // A text that is not a number, or lies outside 0 to 3, gives 0: "2 " gives 2 and "5" gives 0.
  colorMode_ = ok && m >= 0 && m <= 3 ? m : 0;
  reloadTable();
}

void CalBookMark::toggleTableFontForeColor() {
  // Cycles through the modes 0, 1, 2, 3 and back to 0.
  colorMode_ = (colorMode_ + 1) % 4;
  reloadTable();
}

void CalBookMark::bookMarkListUp() {
  const int rows = table_->rowCount();
  if (rows == 0) return;
  const int row = selectedRow();
  // Wraps around: with no selection, or the first row selected, the last row is selected.
  selectRow(row <= 0 ? rows - 1 : row - 1);
}

void CalBookMark::bookMarkListDown() {
  const int rows = table_->rowCount();
  if (rows == 0) return;
  const int row = selectedRow();
  // Wraps around: with no selection, or the last row selected, the first row is selected.
  selectRow(row < 0 || row >= rows - 1 ? 0 : row + 1);
}

void CalBookMark::changeDispModeAction() {
  // Turning Preview on empties the field without marking it changed, detaches the slot and clears
  // the selection, so that the next selection shows its document read-only.
  if (previewSwitch_->isChecked()) {
    loadingMemo_ = true;
    memoField_->clear();
    loadingMemo_ = false;
    memoSlot_->clear();
    memoField_->setReadOnly(true);
    selecting_ = true;
    table_->clearSelection();
    selecting_ = false;
    return;
  }
  memoField_->setReadOnly(false);
  // Turning Preview off loads the memo first, so categoryAction then finds nothing changed to save
  // over it.
  loadBookMarkMemo();
  categoryAction();
}

void CalBookMark::editCategoryAction() {
  if (!SheetCanOpen) return;
  const QStringList titles = selector_->titles();
  const QStringList saved =
      pravella::settings_files::readStringArray(bm::titlesFile()).value_or(QStringList());
  for (int tag = 0; tag < bm::kCategories; ++tag)
    titleEdits_[static_cast<std::size_t>(tag)]->setText(tag < saved.size() ? saved.at(tag) : titles.at(tag));
  drawer_->hide();
  editDrawer_->show();
}

void CalBookMark::editBookMarkCloseAction() {
  if (!SheetCanOpen) return;
  QStringList titles;
  for (int tag = 0; tag < bm::kCategories; ++tag) titles << titleEdits_[static_cast<std::size_t>(tag)]->text();
  selector_->setTitles(titles);
  // The selector takes the new titles even when the file cannot be written; the error only goes to
  // the console.
  if (const pravella::WriteResult r = pravella::plist::writeStringArray(bm::titlesFile(), titles); !r)
    showErrMessageToConsole(("Bookmarks: " + r.error + u'\n').toStdString());
  editDrawer_->hide();
  drawer_->show();
}

void CalBookMark::searchInternetAction() {
  const QString selected = memoField_->textCursor().selectedText();
  // With internetWordSearchStatus 1, the selection goes through makeWordSeparetedString before it
  // is sent.
  const QString text = internetWordSearchStatus() == 1 ? pravella::makeWordSeparetedString(selected) : selected;
  if (!text.isEmpty()) post("openWebSheetAndConnectURL_X", text);
}

void CalBookMark::searchDicAction() {
  const QString selected = memoField_->textCursor().selectedText();
  // An empty selection sends nothing.
  if (!selected.isEmpty()) post("dictionarySearch", selected);
}
