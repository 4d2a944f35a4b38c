/*
 * Runs the outline drawer of the main memo. The constructor builds the drawer, its table and an
 * outline model whose drops come back to acceptDrop, and awakeFromNib loads the index characters
 * and wires the notifications. Every show or rebuild goes through build, which checks whether an
 * outline may open, and then read, which fills the model. A short memo is read at once; a long one
 * is read on a single builder thread whose rows come back queued and are dropped when a newer read
 * was asked for. Selecting rows, a drop or Alt+D act on the memo through the outline functions,
 * and a move or a copy then rebuilds the table and selects the section again.
 */
#include "tools/text/ui/cal_index.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "diary/diary_globals.h"
#include "diary/program_settings.h"
#include "editors/memo_format.h"
#include "editors/paragraph_indent.h"
#include "editors/ui/temporary_highlights.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "tools/text/find_replace.h"

namespace {

QString indexCharFile() { return pravella::paths::preferences() + QStringLiteral("/indexChar.dat"); }

}  // namespace

CalIndex::CalIndex(QTextEdit* documentField, Host host, QObject* parent)
    : QObject(parent), documentField_(documentField), host_(std::move(host)) {
  // The drawer has no parent here; the destructor deletes it through a QPointer, which is null if
  // the window holding it as a side view already destroyed it.
  drawer_ = new QDockWidget(tr("Outline"));
  drawer_->setObjectName(QStringLiteral("docIndexDrawer"));
  auto* content = new QWidget(drawer_);
  table_ = new pravella::IndexTable(this, content);
  table_->setObjectName(QStringLiteral("docIndexField"));
  model_ = new pravella::OutlineRowsModel([this](const QMimeData* data, int row) { return acceptDrop(data, row); }, this);
  table_->setModel(model_);
  indexCharField_ = new QLineEdit(content);
  indexCharField_->setObjectName(QStringLiteral("indexCharField"));
  allLineSwitch_ = new QCheckBox(tr("All lines"), content);
  emphasisSwitch_ = new QCheckBox(tr("Tint"), content);
  auto* rebuild = new QPushButton(tr("Rebuild"), content);
  auto* close = new QPushButton(tr("Close"), content);
  auto* controls = new QHBoxLayout;
  controls->addWidget(indexCharField_, 1);
  controls->addWidget(allLineSwitch_);
  controls->addWidget(emphasisSwitch_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(rebuild);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(table_, 1);
  layout->addLayout(controls);
  layout->addLayout(buttons);
  drawer_->setWidget(content);
  connect(rebuild, &QPushButton::clicked, this, [this] { reIndexAction(); });
  connect(close, &QPushButton::clicked, this, [this] { closeIndexAction(); });
  // Every selection change, including the ones the code makes itself, lands in selectIndexTable;
  // showRows and selectIndexTable guard against that.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectIndexTable(); });
}

CalIndex::~CalIndex() {
  // The builder thread captures `this`, so it is joined before the observers and the drawer go.
  stopBuilder();
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  delete drawer_;
}

QTableView* CalIndex::docIndexField() const { return table_; }

const std::vector<pravella::outline::Row>& CalIndex::rows() const { return model_->rows(); }

int CalIndex::rowCount() const { return model_->rowCount(); }

void CalIndex::stopBuilder() {
  if (!builder_.joinable()) return;
  // The flag is handed to outline::build, which can stop part-way, so the join does not wait for a
  // whole long memo.
  stopBuilding_ = true;
  builder_.join();
  stopBuilding_ = false;
  building_ = false;
}

void CalIndex::awakeFromNib() {
  indexCharField_->setText(pravella::memo_format::indexCharacters());
  if (!QFile::exists(indexCharFile()))
    pravella::writeFileAtomically(indexCharFile(), indexCharField_->text().toUtf8());
  // Kept so that closeIndexAction writes the file and rebuilds only when the characters were
  // changed.
  indexCharString_ = indexCharField_->text();
  changeTableViewFontColor_ = 0;
  model_->setRows({});
  if (host_.addSideView) host_.addSideView(drawer_);

  auto& center = pravella::NotificationCenter::defaultCenter();
  using pravella::Notification;
  center.addObserver(QStringLiteral("jumpToIndexAction"), this, [this](Notification&) { jumpToIndexAction(); });
  center.addObserver(QStringLiteral("cal_closeIndexSheet"), this, [this](Notification&) { closeIndexSheet(); });
  center.addObserver(QStringLiteral("cal_openIndexSheet"), this, [this](Notification&) { showIndexAction(); });
  center.addObserver(QStringLiteral("cal_changeIndexTableForeColor"), this,
                     [this](Notification& n) { changeTableFontForeColor(n.text.trimmed().toLong()); });
  center.addObserver(QStringLiteral("cal_toggleIndexTableForeColor"), this,
                     [this](Notification&) { toggleTableFontForeColor(); });
  // The calendar's rebuild request counts only while the drawer shows.
  center.addObserver(QStringLiteral("showIndexAction"), this, [this](Notification&) {
    if (drawer_->isVisible()) showIndexAction();
  });
}

void CalIndex::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

void CalIndex::posted(const char* name) { pravella::NotificationCenter::defaultCenter().post(QString::fromLatin1(name)); }

void CalIndex::showIndexAction() {
  if (allLineSwitch_->isChecked()) return allLineAction();
  showIndexAction_B();
}

void CalIndex::rebuildThen(std::function<void()> then) { build(allLineSwitch_->isChecked(), false, std::move(then)); }

void CalIndex::showIndexAction_B() { build(false, false); }
void CalIndex::allLineAction() { build(true, false); }
void CalIndex::reIndexAction() { build(false, true); }

void CalIndex::build(bool allLines, bool quiet, std::function<void()> then) {
  if (!documentField_) return;
  QTextDocument* doc = documentField_->document();
  if (!quiet && host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  // The day cell is selected before the check, so even a refused show still selects it.
  if (SheetCanOpen.load() == 0) return;
  // Looking at the outline changes nothing in the memo: a last line without its line end
  // gets one only when a section is moved or copied.
  if (doc->characterCount() - 1 <= 1) return;
  if (!quiet && host_.closeAllToggleView) host_.closeAllToggleView();
  read(allLines, quiet, std::move(then));
}

void CalIndex::read(bool allLines, bool quiet, std::function<void()> then) {
  QTextDocument* doc = documentField_->document();
  QString text = pravella::findtext::documentText(*doc);
  // Any read still running is stopped first; the number below then makes a late queued result from
  // it fail its check.
  stopBuilder();
  const int number = ++buildNumber_;
  if (text.size() <= kReadOnThread) {
    showRows(pravella::outline::build(*doc, indexCharField_->text(), allLines), quiet);
    if (then) then();
    return;
  }
  // A long memo's lines are read from a copy of its text; the rows show when they come in,
  // unless the memo was edited meanwhile: then they are read again.
  building_ = true;
  // The thread gets its own copy of the text and of the index characters, so the memo may be
  // edited while it reads.
  builder_ = std::thread([this, text = std::move(text), chars = indexCharField_->text(), allLines, quiet, number,
                          revision = doc->revision(), then = std::move(then)]() mutable {
    std::vector<pravella::outline::Row> rows = pravella::outline::build(text, chars, allLines, &stopBuilding_);
    // A stopped read posts nothing.
    if (stopBuilding_) return;
    QMetaObject::invokeMethod(
        this,
        [this, rows = std::move(rows), allLines, quiet, number, revision, then = std::move(then)]() mutable {
          // Runs on the window thread. A read that is no longer the last one, or a memo view that
          // is gone, leaves the table as it is.
          if (number != buildNumber_ || !documentField_) return;
          building_ = false;
          QTextDocument* doc = documentField_->document();
          // Edited meanwhile: read again from the new text, carrying `then` along, so it still
          // runs once, after rows that match the memo.
          if (doc->revision() != revision) return read(allLines, quiet, std::move(then));
          // The thread read plain text only, so indents are added here from the document itself.
          if (pravella::outline::hasIndentedParagraphs(*doc)) pravella::outline::fillIndents(*doc, rows);
          showRows(std::move(rows), quiet);
          if (then) then();
        },
        Qt::QueuedConnection);
  });
}

void CalIndex::showRows(std::vector<pravella::outline::Row> rows, bool quiet) {
  {
    // Blocked so that refilling and clearing the table does not clear the memo's tints or move its
    // caret through selectIndexTable.
    const QSignalBlocker block(table_->selectionModel());
    model_->setRows(std::move(rows));
    table_->clearSelection();
  }
  if (rowCount() > 0) table_->scrollTo(model_->index(0, 0));
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  // Only the quiet Rebuild button plays a sound; the other shows make their presence felt by the
  // drawer opening.
  if (quiet) sound("Tink");
}

void CalIndex::selectRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  table_->clearSelection();
  table_->selectRow(row);
  table_->scrollTo(model_->index(row, 0));
}

void CalIndex::selectIndexTable() {
  // select() below emits selectionChanged again; the flag stops that inner call from widening and
  // jumping a second time.
  if (selecting_ || !documentField_) return;
  pravella::clearTemporaryHighlights(documentField_);
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  int first = rowCount(), last = -1;
  for (const QModelIndex& i : selected) {
    first = std::min(first, i.row());
    last = std::max(last, i.row());
  }
  // The selection widens to whole sections.
  const int end = pravella::outline::sectionEnd(rows(), last, indentNumber);
  selecting_ = true;
  table_->selectionModel()->select(QItemSelection(model_->index(first, 0), model_->index(end - 1, 1)),
                                   QItemSelectionModel::Select);
  selecting_ = false;
  jumpToIndexAction();
}

void CalIndex::jumpToIndexAction() {
  if (!documentField_) return;
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  pravella::clearTemporaryHighlights(documentField_);
  if (selected.isEmpty() || rows().empty()) return;
  int first = rowCount(), last = -1;
  for (const QModelIndex& i : selected) {
    first = std::min(first, i.row());
    last = std::max(last, i.row());
  }
  // The memo's length without the final paragraph separator; both ends are clamped to it, so rows
  // read before a shortening edit still give valid positions.
  const int length = documentField_->document()->characterCount() - 1;
  const int start = std::min(rows()[static_cast<std::size_t>(first)].start, length);
  const int end = std::min(pravella::outline::sectionEndPosition(rows(), last, length), length);
  if (emphasisSwitch_->isChecked()) {
    QTextCursor range(documentField_->document());
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    // The tint is temporary and is cleared at the next jump or selection.
    pravella::addTemporaryHighlights(documentField_, {range}, QColor::fromRgbF(1.0f, 0.95f, 0.8f));
  }
  QTextCursor caret(documentField_->document());
  caret.setPosition(start);
  documentField_->setTextCursor(caret);
  documentField_->ensureCursorVisible();
}

void CalIndex::duplicateIndex() {
  if (!documentField_) return;
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // The first index in the selection list, which after a click is the row clicked.
  const int k = selected.first().row();
  if (!pravella::outline::duplicateSection(*documentField_->document(), rows(), k)) return;
  rebuildThen([this, k] {
    selectRow(k);
    jumpToIndexAction();
    documentField_->setFocus();
  });
}

bool CalIndex::acceptDrop(const QMimeData* data, int row) {
  // A drop that is not a dragged row changes nothing and is still reported as taken, with a
  // refresh of the text size.
  if (!data || !data->hasFormat(QString::fromLatin1(kPboardType))) {
    posted("showNumOfTextSize");
    return true;
  }
  const QModelIndexList selected = table_->selectionModel()->selectedRows();
  int first = rowCount(), last = -1;
  for (const QModelIndex& i : selected) {
    first = std::min(first, i.row());
    last = std::max(last, i.row());
  }
  const int dragged = QString::fromLatin1(data->data(QString::fromLatin1(kPboardType))).toInt();
  const auto refuse = [this] {
    sound("Basso");
    jumpToIndexAction();
    posted("showNumOfTextSize");
    return false;
  };
  // The drag must carry the first selected row; a drag started from a row that is not the top of
  // the selection is refused with a sound.
  if (selected.isEmpty() || first != dragged || !documentField_) return refuse();
  // A negative or too large row means below the last row.
  if (row < 0 || row > rowCount()) row = rowCount();
  // Dropped above itself: the memo stays as it is.
  if (first == row) {
    posted("showNumOfTextSize");
    return true;
  }
  if (!pravella::outline::moveSection(*documentField_->document(), rows(), first, last, row)) return refuse();
  // Moving down, the rows taken out above shift the place up by one for a one-row section: row 2
  // dropped above row 5 ends at row 4.
  rebuildThen([this, moved = first < row ? row - 1 : row] {
    selectRow(moved);
    jumpToIndexAction();
    posted("showNumOfTextSize");
  });
  return true;
}

void CalIndex::editIndexCharAction() {
  // Written before the rebuild, so the file and the outline show the same characters.
  pravella::writeFileAtomically(indexCharFile(), indexCharField_->text().toUtf8());
  showIndexAction_B();
}

void CalIndex::closeIndexAction() {
  if (indexCharField_->text() != indexCharString_) {
    editIndexCharAction();
    indexCharString_ = indexCharField_->text();
  }
  if (host_.closeAllToggleView) host_.closeAllToggleView();
}

void CalIndex::closeIndexSheet() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
}

void CalIndex::indexListUp() {
  const int count = rowCount();
  if (count == 0) return;
  // With no current row, currentRow is -1, so Up goes to the last row and Down to row 0; both wrap
  // around at the ends.
  const int row = table_->currentRow() - 1;
  selectRow(row < 0 ? count - 1 : row);
}

void CalIndex::indexListDown() {
  const int count = rowCount();
  if (count == 0) return;
  const int row = table_->currentRow() + 1;
  selectRow(row >= count ? 0 : row);
}

void CalIndex::changeTableFontForeColor(long mode) {
  // Taken unsigned: a negative mode is out of range too.
  changeTableViewFontColor_ = static_cast<unsigned long>(mode) > 3 ? 0 : static_cast<int>(mode);
  model_->setColourMode(changeTableViewFontColor_);
}

void CalIndex::toggleTableFontForeColor() {
  // Cycles 0, 1, 2, 3 and then 0 again.
  changeTableViewFontColor_ = changeTableViewFontColor_ >= 3 ? 0 : changeTableViewFontColor_ + 1;
  model_->setColourMode(changeTableViewFontColor_);
}

namespace pravella {

IndexTable::IndexTable(CalIndex* controller, QWidget* parent) : QTableView(parent), controller_(controller) {
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows are never edited in place; the table only shows the outline and starts drags.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

int IndexTable::dropRow(const QPoint& at) const {
  const int row = rowAt(at.y());
  // A drop below the last row, where rowAt finds none, goes to the end.
  if (row < 0) return model()->rowCount();
  // The lower edge of a row, where the indicator shows a drop below it, is the next row's place.
  const QRect rect = visualRect(model()->index(row, 0));
  // For a row 22 pixels high the margin is 22 / 5.5 = 4 pixels; the clamp keeps it between 2 and
  // 12 for very short or very tall rows.
  const int margin = std::clamp(qRound(rect.height() / 5.5), 2, 12);
  return rect.bottom() - at.y() < margin ? row + 1 : row;
}

void IndexTable::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasFormat(QString::fromLatin1(CalIndex::kPboardType))) {
    QTableView::dropEvent(event);
    return;
  }
  // A dragged row moves its section in the document, above the row it is dropped on, and the
  // table is rebuilt from the document. Left to Qt, a drop from this table would move the
  // cells themselves and never reach the document.
  controller_->acceptDrop(event->mimeData(), dropRow(event->position().toPoint()));
  // Taken as a copy: a move would have the drag's end remove the dragged rows from the new table.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // QTableView's own dropEvent, which would end the auto-scroll and the drag state and repaint the
  // indicator, is skipped for these drops, so this is done here.
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
}

void IndexTable::keyPressEvent(QKeyEvent* event) {
  // Only plain Up and Down wrap around; with modifiers the keys keep Qt's own behaviour.
  if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier) return controller_->indexListUp();
  if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) return controller_->indexListDown();
  if (event->key() == Qt::Key_D && event->modifiers() == Qt::AltModifier) return controller_->duplicateIndex();
  QTableView::keyPressEvent(event);
}

}  // namespace pravella
