/*
 * Runs the launcher drawer: a one-column table of files sorted into numbered categories, with a
 * rich-text memo for each file and category shown below the table. The table view turns double
 * clicks, Return and Shift+Backspace into notifications that the controller observes once
 * awakeFromNib has run, and it hands drops to the controller. The controller changes the store and
 * rebuilds the table from view_, the store's items for the chosen category. Choosing a row saves
 * the memo on show before loading the chosen one, so nowMemoFile_ names the file the next memo
 * save writes to. A second dock edits the category titles, which also label the first entries of
 * the context menu.
 */
#include "tools/bookmarks/ui/cal_launcher.h"

#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "diary/diary_globals.h"
#include "editors/edit_journal.h"
#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/memo_edit.h"
#include "editors/ui/paragraph_keys.h"
#include "editors/ui/refused_input.h"
#include "editors/ui/unread_document_notice.h"
#include "editors/unsaved_work.h"
#include "platform/console_log.h"
#include "platform/desktop_open.h"
#include "platform/entry_move.h"
#include "platform/file_copy.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/reveal_file.h"
#include "platform/rich_text_file.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/bookmarks/ui/category_selector.h"

using pravella::NotificationCenter;
using pravella::launcher::Item;
using pravella::launcher::kCategories;

namespace {

// Each cell keeps the item's full path under this role, while its text is only the file name.
constexpr int kPathRole = Qt::UserRole;

// Notifications carry no payload here: the controller's observers act on the current selection.
void post(const char* name) { NotificationCenter::defaultCenter().post(QString::fromLatin1(name)); }

}  // namespace

// ---- the table ----

launcherFiledView::launcherFiledView(CalLauncher* launcher, QWidget* parent) : QTableWidget(parent), launcher_(launcher) {
  setColumnCount(1);
  setHorizontalHeaderLabels({QStringLiteral("launcher")});
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The delegate draws the icon and the text itself; see IconedCell::paint.
  setItemDelegateForColumn(0, new IconedCell(this));
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
}

// Launching goes through the notification center, so it works only after awakeFromNib has
// registered the observer.
void launcherFiledView::mouseDoubleClickEvent(QMouseEvent*) { post("launchFileAtLaunchFileList"); }

void launcherFiledView::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Return both posts the launch and reaches the base class, so the table's own key handling still
  // runs.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    post("launchFileAtLaunchFileList");
    QTableWidget::keyPressEvent(event);
    return;
  }
  // Plain Backspace falls through to the base class; only Shift+Backspace deletes, and it is
  // consumed here.
  if (key == Qt::Key_Backspace && (event->modifiers() & Qt::ShiftModifier)) {
    post("deleteAtLaunchFileList");
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void launcherFiledView::contextMenuEvent(QContextMenuEvent* event) {
  // With no row selected there is nothing for the menu's category moves, reveal or delete to act
  // on, so no menu appears.
  if (launcher_->selectedRow() < 0) return;
  launcher_->launcherContextMenu()->popup(event->globalPos());
}

QStringList launcherFiledView::mimeTypes() const {
  return {QString::fromLatin1(CalLauncher::kPboardType), QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

QMimeData* launcherFiledView::mimeData(const QList<QTableWidgetItem*>& items) const {
  if (items.isEmpty()) return nullptr;
  const int row = items.first()->row();
  if (row < 0 || row >= launcher_->viewItems().size()) return nullptr;
  auto* data = new QMimeData;
  // The payload is the row index in view_, as text: dragging the third row carries "2". dropEvent
  // reads it back to reorder.
  data->setData(QString::fromLatin1(CalLauncher::kPboardType), QByteArray::number(row));
  data->setText(pravella::launcher::dragTextFor(launcher_->viewItems().at(row)));
  return data;
}

namespace {

// Only our own rows or file URLs are accepted; plain text alone is refused even though mimeTypes
// offers it for outgoing drags.
void acceptOurs(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(CalLauncher::kPboardType)) || event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

}  // namespace

void launcherFiledView::dragEnterEvent(QDragEnterEvent* event) { acceptOurs(event); }

void launcherFiledView::dragMoveEvent(QDragMoveEvent* event) { acceptOurs(event); }

void launcherFiledView::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  bool taken = false;
  if (data->hasFormat(QString::fromLatin1(CalLauncher::kPboardType))) {
    const int source = QString::fromUtf8(data->data(QString::fromLatin1(CalLauncher::kPboardType))).toInt();
    // rowAt gives -1 below the last row, and reorder rejects that, so a drop on empty space is
    // ignored.
    taken = launcher_->reorder(source, rowAt(event->position().toPoint().y()));
  } else if (data->hasUrls()) {
    QStringList paths;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) paths.append(url.toLocalFile());
    // Non-local URLs are dropped silently; if none is local, addByDrop is not called and the drop
    // is refused.
    taken = !paths.isEmpty() && launcher_->addByDrop(paths);
  }
  // The table is rebuilt from the store: Qt must not move or remove rows itself.
  if (taken) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// Draws the style's selection background first, then the icon at the left margin and the text
// after it.
void IconedCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem base = option;
  initStyleOption(&base, index);
  // The selection and focus background as the style draws it, without its own icon and text.
  base.text.clear();
  base.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

  const QRect frame = option.rect;
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  const QPixmap image = icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize);
  // With an icon, text starts at frame.x() + 2*kMarginX + kIconSize; without one, at frame.x() +
  // kMarginX.
  int left = frame.x() + kMarginX;
  if (!image.isNull()) {
    painter->drawPixmap(QRect(left, frame.y(), kIconSize, kIconSize), image);
    left += kMarginX + kIconSize;
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return;
  painter->save();
  painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : option.palette.text().color());
  // QRect::right() is x + width - 1, hence the + 1: for a frame from x 0 and 200 wide with left
  // 30, the text box is 170 wide and ends at the frame's edge.
  painter->drawText(QRect(left, frame.y(), frame.right() - left + 1, frame.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, text);
  painter->restore();
}

// ---- the controller ----

CalLauncher::CalLauncher(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  // A host may leave these unset; the desktop opener and the file-manager reveal then serve, so
  // launch and reveal can call them without checks.
  if (!host_.open) host_.open = pravella::openWithDesktop;
  if (!host_.reveal) host_.reveal = pravella::revealInFileManager;

  drawer_ = new QDockWidget(tr("Launcher"));
  drawer_->setObjectName(QStringLiteral("launcherDrawer"));
  auto* content = new QWidget(drawer_);
  selector_ = new CategorySelector(content);
  QStringList defaults;
  // Defaults read "Category 1" up to "Category kCategories" until loadLancherData applies the
  // saved titles.
  for (int tag = 0; tag < kCategories; ++tag) defaults << tr("Category %1").arg(tag + 1);
  selector_->setTitles(defaults);
  table_ = new launcherFiledView(this, content);
  table_->setObjectName(QStringLiteral("launcherField"));
  memoField_ = new pravella::MemoEdit(content);  // pastes as every memo does
  pravella::keepFormatsOnReturn(memoField_);
  memoField_->setObjectName(QStringLiteral("launcherMemoField"));
  // Read-only until a row is chosen; loadLauncherMemo unlocks it only when a row is selected.
  memoField_->setReadOnly(true);
  // With no item chosen the memo belongs to no file: typing, pastes and drops are refused
  // where they are heard, not taken in to be lost.
  memoField_->setPlaceholderText(tr("Choose an item to write its memo here."));
  pravella::refuseInputWhileReadOnly(memoField_, [this] {
    sound("Basso");
    if (auto* window = qobject_cast<QMainWindow*>(memoField_->window()); window && window->statusBar())
      window->statusBar()->showMessage(
          tr("The launcher memo shows no item's memo: choose an item first. Nothing was typed, pasted or "
             "dropped."));
  });
  auto* titles = new QPushButton(tr("Titles..."), content);
  auto* close = new QPushButton(tr("Close"), content);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(titles);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(selector_);
  layout->addWidget(table_, 2);
  layout->addWidget(memoField_, 1);
  layout->addLayout(buttons);
  drawer_->setWidget(content);

  contextMenu_ = new QMenu(table_);
  // These actions must come first and in tag order: applyTitles relabels actions.at(tag) for each
  // tag and assumes that layout.
  for (int tag = 0; tag < kCategories; ++tag) {
    QAction* action = contextMenu_->addAction(selector_->cell(tag)->text());
    connect(action, &QAction::triggered, this, [this, action] { changeCategory(action->text()); });
  }
  contextMenu_->addSeparator();
  connect(contextMenu_->addAction(tr("Show in File Manager")), &QAction::triggered, this,
          [this] { showFileOnFinderAction(); });
  connect(contextMenu_->addAction(tr("Delete")), &QAction::triggered, this, [this] { deleteAction(); });

  editDrawer_ = new QDockWidget(tr("Launcher Categories"));
  editDrawer_->setObjectName(QStringLiteral("launcherEditDrawer"));
  auto* editContent = new QWidget(editDrawer_);
  auto* editGrid = new QGridLayout;
  for (int tag = 0; tag < kCategories; ++tag) {
    auto* field = new QLineEdit(editContent);
    titleEdits_[static_cast<std::size_t>(tag)] = field;
    // Five fields per grid row: tag 7 sits in row 1, column 2.
    editGrid->addWidget(field, tag / 5, tag % 5);
  }
  auto* done = new QPushButton(tr("Done"), editContent);
  auto* editLayout = new QVBoxLayout(editContent);
  editLayout->addLayout(editGrid);
  editLayout->addWidget(done, 0, Qt::AlignRight);
  editDrawer_->setWidget(editContent);

  connect(selector_, &CategorySelector::chosen, this, [this] { launcherCategoryAction(); });
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { selectFieldAction(); });
  connect(memoField_, &QTextEdit::textChanged, this, [this] {
    if (!loadingMemo_) memoDidChange_ = true;
  });
  pravella::DocumentSlot::Hooks hooks;
  // The registry asks through these hooks whether the memo has unsaved edits, asks it to reread
  // its file, and reports a change made outside.
  hooks.edited = [this] { return memoDidChange_; };
  hooks.reload = [this] {
    // loadLauncherMemo skips reading when the file equals nowMemoFile_, so clearing it forces a
    // fresh read.
    nowMemoFile_.clear();  // read again, not kept as it is
    loadLauncherMemo();
  };
  hooks.changedElsewhere = [this] { pravella::markChangedElsewhere(memoField_, memoSlot_->path()); };
  memoSlot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  // The journal asks for nowMemoFile_ each time, so it follows the memo as the selection moves.
  memoJournal_ = std::make_unique<pravella::EditJournal>(memoField_->document(), *memoSlot_, nullptr,
                                                         [this] { return nowMemoFile_; });
  // The save callback reports success as the change flag being cleared; a declined or failed save
  // leaves it set and returns false.
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the launcher memo"), [this] { return memoDidChange_; },
      [this](pravella::SaveMoment moment) {
        // The end saves it here; its own saves serve while the views switch.
        if (moment != pravella::SaveMoment::ViewsClose) saveLauncherMemo();
        return !memoDidChange_;
      },
      {}});
  // The close button saves the memo as closing the drawer any other way does.
  pravella::saveBeforeClosing(drawer_, this, [this] {
    saveLauncherMemo();
    return !memoDidChange_;
  });
  connect(titles, &QPushButton::clicked, this, [this] { editLanuncherCategoryAction(); });
  connect(close, &QPushButton::clicked, this, [this] { closeAction(); });
  connect(done, &QPushButton::clicked, this, [this] { closeLauncherEditCatAction(); });
}

// Observers capture this, so they go before anything is destroyed; the docks were made with no
// parent here, so they are deleted by hand.
CalLauncher::~CalLauncher() {
  NotificationCenter::defaultCenter().removeObservers(this);
  delete drawer_;
  delete editDrawer_;
}

QTableWidget* CalLauncher::launcherField() const { return table_; }

void CalLauncher::awakeFromNib() {
  loadLancherData();
  QDir().mkpath(pravella::launcher::memoFolder());
  memoDidChange_ = false;
  // nowCategory_ at -1 makes loadLauncherMemo and saveLauncherMemo do nothing until a category is
  // first shown.
  nowCategory_ = -1;
  nowMemoFile_.clear();
  auto& center = NotificationCenter::defaultCenter();
  const auto on = [this, &center](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("launchFileAtLaunchFileList", [this](pravella::Notification&) { launchFileAtLaunchFileList(); });
  on("deleteAtLaunchFileList", [this](pravella::Notification&) { deleteAction(); });
  on("saveLauncherMemo", [this](pravella::Notification&) { saveLauncherMemo(); });
  on("loadLancherData", [this](pravella::Notification&) { loadLancherData(); });
  on("cal_openLauncherSheet", [this](pravella::Notification&) { openLauncherAction(); });
  on("cal_closeLauncherSheet", [this](pravella::Notification&) { closeAction(); });
  on("cal_toggleLauncherSheet", [this](pravella::Notification&) { showLauncherAction(); });
  on("cal_showFileOnFinder", [this](pravella::Notification&) { showFileOnFinderAction(); });
  on("cal_loadLauncherMemo", [this](pravella::Notification&) { loadLauncherMemo(); });
  on("cal_saveLauncherMemo", [this](pravella::Notification&) { saveLauncherMemo(); });
  on("cal_editLanuncherCategory", [this](pravella::Notification&) { editLanuncherCategoryAction(); });
  on("cal_closeEditLanuncherCategory", [this](pravella::Notification&) { closeLauncherEditCatAction(); });
  on("cal_saveLauncherData", [this](pravella::Notification&) { saveLauncherData(); });
  // The notification must carry the old and new path, in that order; with fewer strings it is
  // ignored.
  on(pravella::kDocumentMovedNotification, [this](pravella::Notification& n) {
    if (n.strings.size() >= 2) renamePathName(n.strings.at(0), n.strings.at(1));
  });
  on("cal_selectLauncherCategory", [this](pravella::Notification& n) { selectLauncherCategory(n.text); });
  // Without this host hook the docks are never added to a window.
  if (host_.addSideView) {
    host_.addSideView(drawer_);
    host_.addSideView(editDrawer_);
  }
}

void CalLauncher::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

int CalLauncher::selectedCategory() const { return selector_->selected(); }

QToolButton* CalLauncher::categoryCell(int tag) const { return selector_->cell(tag); }

// Single selection makes the first selected row the only one; -1 means none.
int CalLauncher::selectedRow() const {
  const QList<QModelIndex> rows = table_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// Titles go to the selector first, and the menu copies the selector's cell texts so that both
// always read alike.
void CalLauncher::applyTitles(const QStringList& titles) {
  selector_->setTitles(titles);
  const QList<QAction*> actions = contextMenu_->actions();
  for (int tag = 0; tag < kCategories; ++tag) actions.at(tag)->setText(selector_->cell(tag)->text());
}

void CalLauncher::loadLancherData() {
  store_.load();
  applyTitles(pravella::launcher::LauncherStore::loadTitles());
  reloadTable();
}

void CalLauncher::saveLauncherData() {
  // A failed write is only logged and sounded; the store in memory keeps the change.
  if (const pravella::WriteResult r = store_.save(); !r) {
    showErrMessageToConsole(("Launcher: " + r.error + u'\n').toStdString());
    sound("Basso");
  }
}

void CalLauncher::reloadTable() {
  // Signals are blocked so rebuilding cells does not fire itemSelectionChanged and with it a memo
  // save and load.
  const QSignalBlocker quiet(table_);
  table_->setRowCount(static_cast<int>(view_.size()));
  QFileIconProvider icons;
  for (int row = 0; row < view_.size(); ++row) {
    const QString& path = view_.at(row).path;
    auto* item = new QTableWidgetItem(QFileInfo(path).fileName());
    item->setData(kPathRole, path);
    item->setIcon(icons.icon(QFileInfo(path)));
    // No Qt::ItemIsEditable: names cannot be edited in place, only derived from the path.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    table_->setItem(row, 0, item);
  }
}

void CalLauncher::selectRow(int row) {
  // An out-of-range row is ignored; a valid one fires selectFieldAction unless the caller blocks
  // signals.
  if (row < 0 || row >= table_->rowCount()) return;
  table_->selectRow(row);
  table_->scrollToItem(table_->item(row, 0));
}

// Shows a category from scratch: view_ is refiltered, the selection cleared without signals, the
// table rebuilt and scrolled to the top.
void CalLauncher::launcherCategoryAction() {
  const int tag = selectedCategory();
  view_ = store_.view(tag);
  {
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
  }
  reloadTable();
  table_->scrollToTop();
  nowCategory_ = tag;
  // The save still writes to nowMemoFile_, the last item's memo; with no row selected, the load
  // that follows shows the template read-only and clears it.
  saveLauncherMemo();
  loadLauncherMemo();
}

void CalLauncher::selectLauncherCategory(const QString& number) {
  bool ok = false;
  // Takes the category as text, so " 3 " selects tag 3; anything unparsable or out of range
  // changes nothing.
  const int n = number.trimmed().toInt(&ok);
  if (!ok || n < 0 || n >= kCategories) return;
  selector_->select(n);
  launcherCategoryAction();
}

// Each path the store accepts rebuilds the view, selects row 0 and saves; a path it refuses is
// skipped.
bool CalLauncher::addByDrop(const QStringList& paths) {
  const int tag = selectedCategory();
  for (const QString& path : paths) {
    if (!store_.add(path, tag)) continue;
    launcherCategoryAction();
    selectRow(0);
    sound("Tink");
    saveLauncherData();
  }
  saveLauncherData();
  // Returns true whenever called, so the drop is taken even if every path was refused.
  return true;
}

// Both rows index view_; the store receives the items themselves, since view_ holds only the shown
// category.
bool CalLauncher::reorder(int sourceRow, int row) {
  if (row < 0 || row >= view_.size() || sourceRow < 0 || sourceRow >= view_.size()) return false;
  if (!store_.reorder(view_.at(sourceRow), view_.at(row))) return false;
  launcherCategoryAction();
  selectRow(row);
  sound("Tink");
  saveLauncherData();
  return true;
}

void CalLauncher::changeCategory(const QString& title) {
  const int row = selectedRow();
  if (row < 0) return;
  // The item is copied before moveToCategory so its old category stays known for the memo
  // bookkeeping below.
  const Item item = view_.at(row);
  for (int t = 0; t < kCategories; ++t) {
    if (selector_->cell(t)->text() != title) continue;
    // Titles are matched by text, so with duplicate titles the first tag whose move is not Missing
    // wins.
    const auto moved = store_.moveToCategory(item, t);
    if (moved == pravella::launcher::LauncherStore::Move::Missing) continue;
    if (moved == pravella::launcher::LauncherStore::Move::AlreadyThere) {
      sound("Basso");
      return;
    }
    // The memo goes along with the item, unless another item still shows it where it was.
    if (!nowMemoFile_.isEmpty() && QFileInfo::exists(nowMemoFile_)) {
      // An existing memo at the target is kept and the current one is not carried over onto it.
      const QString target = pravella::launcher::memoFileFor(item.path, t);
      if (!QFileInfo::exists(target)) {
        if (store_.memoInUse(item.path, item.category.toInt()))
          pravella::copyRecursively(nowMemoFile_, target);
        else
          pravella::moveEntry(nowMemoFile_, target);
      }
      // The save inside launcherCategoryAction below writes any unsaved edits to this file, the
      // item's memo in its new category.
      nowMemoFile_ = target;
    }
    saveLauncherData();
    selector_->select(t);
    // The view follows the item into its new category.
    launcherCategoryAction();
    sound("Tink");
    return;
  }
}

void CalLauncher::renamePathName(const QString& oldPath, const QString& newPath) {
  // Returns each renamed item with its new path; empty means no bookmark used the old path.
  const auto renamed = store_.renamePath(oldPath, newPath);
  if (renamed.isEmpty()) return;
  // What was typed into the shown memo is written under its old name before that name moves.
  saveLauncherMemo();
  // If the save was declined or failed, no memo file is moved, so the shown edits stay in the
  // field unsaved.
  const bool memoWritten = !memoDidChange_;
  for (const auto& [item, path] : renamed) {
    const int category = item.category.toInt();
    const QString from = pravella::launcher::memoFileFor(item.path, category);
    const QString to = pravella::launcher::memoFileFor(path, category);
    // Skipped when names match, nothing exists to move, or a memo already waits at the new name
    // and must not be overwritten.
    if (!memoWritten || from == to || !QFileInfo::exists(from) || QFileInfo::exists(to)) continue;
    // Another item of the old file name in this category keeps the memo it shares.
    if (store_.memoInUse(item.path, category))
      pravella::copyRecursively(from, to);
    else
      pravella::moveEntry(from, to);
  }
  // The selected row index is restored after the rebuild without signals, so no save or load runs
  // against a half-updated view.
  const int row = selectedRow();
  view_ = store_.view(selectedCategory());
  reloadTable();
  {
    const QSignalBlocker quiet(table_);
    selectRow(row);
  }
  // nowMemoFile_ still holds the old name, so the load sees a different file and reads the memo
  // from its new place.
  if (memoWritten) loadLauncherMemo();
  saveLauncherData();
}

void CalLauncher::deleteAction() {
  const int row = selectedRow();
  if (row < 0) return;
  const Item item = view_.at(row);
  store_.remove(item);
  // The memo is another item's too while one of the same file name stays in the category.
  if (!nowMemoFile_.isEmpty() && QFileInfo::exists(nowMemoFile_) && !store_.memoInUse(item.path, item.category.toInt()))
    pravella::removeEntry(nowMemoFile_);
  // With the item gone its memo has no file; the flag is cleared so nothing is written anywhere,
  // and the category reload shows the template.
  nowMemoFile_.clear();
  memoSlot_->clear();
  memoDidChange_ = false;
  sound("Basso");
  saveLauncherData();
  launcherCategoryAction();
}

// The stored path is mapped by launchTargetFor before the host opens it.
void CalLauncher::launchFileAtLaunchFileList() {
  const int row = selectedRow();
  if (row < 0) return;
  sound("Tink");
  host_.open(pravella::launcher::launchTargetFor(view_.at(row).path));
}

void CalLauncher::showFileOnFinderAction() {
  const int row = selectedRow();
  if (row < 0) return;
  // The confirming sound plays only if the host reports the reveal succeeded.
  if (host_.reveal(view_.at(row).path)) sound("Tink");
}

// Shows the memo of the selected item in the current category, or the template read-only when no
// row is selected.
void CalLauncher::loadLauncherMemo() {
  if (nowCategory_ < 0) return;
  const int row = selectedRow();
  // The template fills the field for a row whose memo file does not exist yet; the field stays
  // editable, and the first save creates the file.
  const QString tpl = pravella::paths::resource(QStringLiteral("template.rtf"));
  loadingMemo_ = true;
  if (row < 0) {
    pravella::readRichTextFile(tpl, *memoField_->document());
    nowMemoFile_.clear();
    memoSlot_->clear();
    memoField_->setReadOnly(true);
  } else {
    const QString file = pravella::launcher::memoFileFor(view_.at(row).path, selectedCategory());
    // When the file is already the one shown, nothing is read, so text in the field stays as it
    // is.
    if (!QFileInfo::exists(file))
      pravella::readRichTextFile(tpl, *memoField_->document());
    else if (file != nowMemoFile_)
      pravella::readDocumentIntoView(memoField_, file);
    // The registry is told only when the shown file changes, not on every selection.
    if (file != nowMemoFile_) memoSlot_->shown(file);
    memoField_->setReadOnly(false);
    nowMemoFile_ = file;
  }
  // loadingMemo_ keeps the textChanged handler from flagging the load as an edit; the flag is then
  // cleared, so callers save before they load.
  loadingMemo_ = false;
  memoDidChange_ = false;
}

// Nothing is saved before a category is shown or while no file is assigned, as when no row is
// selected.
void CalLauncher::saveLauncherMemo() {
  if (nowCategory_ < 0 || nowMemoFile_.isEmpty()) return;
  if (memoDidChange_) {
    const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
        *memoSlot_, nowMemoFile_,
        [this](const QString& path) { return pravella::writeRtfdFile(path, *memoField_->document()); },
        drawer_);
    if (saved.outcome == pravella::SaveOutcome::Declined) {
      // Kept unsaved by the user's answer: it stays offered from the recovery folder should the
      // drawer move on to another memo.
      memoJournal_->leave();
      return;
    }
    if (!saved.ok()) {
      // Kept as changed, so that the next save tries again and nothing typed is lost.
      showErrMessageToConsole(("Launcher memo: " + saved.error + u'\n').toStdString());
      sound("Basso");
      return;
    }
    // Only a successful save clears the flag, which the unsaved-work and close hooks read as
    // success.
    memoDidChange_ = false;
  }
  // The memo stays shown, and what is typed next is its file's still.
}

// The previous row's memo is saved while nowMemoFile_ still names it, before the new row's is
// loaded.
void CalLauncher::selectFieldAction() {
  saveLauncherMemo();
  loadLauncherMemo();
}

// Visible alone is not enough when the host tracks toggles: another side view's status means the
// launcher is not the one open.
bool CalLauncher::drawerOpen() const {
  return drawer_->isVisible() && (!host_.toggleStatus || host_.toggleStatus() == kToggleNumber);
}

// SheetCanOpen gates this; the current titles are copied into the fields and the docks swap.
void CalLauncher::editLanuncherCategoryAction() {
  if (!SheetCanOpen) return;
  for (int tag = 0; tag < kCategories; ++tag)
    titleEdits_[static_cast<std::size_t>(tag)]->setText(selector_->cell(tag)->text());
  drawer_->hide();
  editDrawer_->show();
}

void CalLauncher::closeLauncherEditCatAction() {
  if (!SheetCanOpen) return;
  QStringList titles;
  for (int tag = 0; tag < kCategories; ++tag) titles.append(titleEdits_[static_cast<std::size_t>(tag)]->text());
  // Titles apply on screen even when saving them fails; the failure is logged and sounded.
  applyTitles(titles);
  if (const pravella::WriteResult r = pravella::launcher::LauncherStore::saveTitles(titles); !r) {
    showErrMessageToConsole(("Launcher: " + r.error + u'\n').toStdString());
    sound("Basso");
  }
  editDrawer_->hide();
  drawer_->show();
}

void CalLauncher::showLauncherAction() {
  // The day cell is selected even when the sheet cannot open.
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  if (!SheetCanOpen) return;
  // Acts as a toggle: a call while the drawer is open closes it.
  if (drawerOpen()) return closeAction();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  // Data is reread from disk on every open, and the category is shown afresh with no row chosen.
  loadLancherData();
  launcherCategoryAction();
}

// Unlike showLauncherAction, never closes an open drawer.
void CalLauncher::openLauncherAction() {
  if (!drawerOpen()) showLauncherAction();
}

// The memo is saved first; a declined or failed save keeps its edits flagged, yet the drawer still
// hides.
void CalLauncher::closeAction() {
  saveLauncherMemo();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
  editDrawer_->hide();
}
