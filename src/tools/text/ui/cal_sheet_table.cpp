#include "tools/text/ui/cal_sheet_table.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "diary/day_documents.h"
#include "diary/day_folders.h"
#include "diary/diary_globals.h"
#include "diary/document_companions.h"
#include "editors/open_documents.h"
#include "editors/recovered_edit_in_view.h"
#include "editors/recovered_edits.h"
#include "editors/ui/document_save.h"
#include "editors/ui/gone_document.h"
#include "editors/ui/trashed_document.h"
#include "platform/console_log.h"
#include "platform/end_saves.h"
#include "platform/entry_move.h"
#include "platform/entry_removal.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"
#include "platform/ui/elided_label.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/text/ui/sheet_table_model.h"
#include "tools/text/ui/unsaved_table.h"

using pravella::sheet::Column;

struct CalSheetTable::Writing {
  QString folder;
  QString name;
  pravella::sheet::SheetTable table;  // shares its cells with the drawer's until it edits them
  std::mutex mutex;
  bool written = false;  // under `mutex`
  std::atomic<bool> landed{false};  // `written`, seen without waiting for the mutex
  pravella::WriteResult result;
  // The write still going when this one began: it lands first, so nothing older lands after.
  std::shared_ptr<Writing> before;

  // Whichever thread comes first writes; the other waits for it and takes its outcome.
  pravella::WriteResult writeOnce() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!written) {
      if (before) before->writeOnce();
      before.reset();
      // Tables whose folder went meanwhile (with their memo) are not made again.
      result = QFileInfo(folder).isDir()
                   ? table.save(folder, name)
                   : pravella::WriteResult(false, QStringLiteral("Cannot save the table \"%1\": \"%2\" is gone.")
                                                      .arg(name, folder));
      written = true;
      landed = true;
    }
    return result;
  }
};

CalSheetTable::CalSheetTable(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  drawer_ = new QDockWidget(tr("Table"));
  drawer_->setObjectName(QStringLiteral("sheetTableDrawer"));
  auto* content = new QWidget(drawer_);
  tableName_ = new pravella::ElidedLabel(content);
  tableName_->setObjectName(QStringLiteral("tableName"));
  view_ = new QTableView(content);
  view_->setObjectName(QStringLiteral("sheetTableView"));
  model_ = new pravella::sheet::SheetTableModel(table_, [this] { noteHeld(); }, this);
  view_->setModel(model_);
  view_->viewport()->installEventFilter(this);
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setSectionsMovable(true);
  view_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  columnNameField_ = new QLineEdit(content);
  columnNameField_->setObjectName(QStringLiteral("columnNameField"));
  columnNameField_->setReadOnly(true);
  saveFailure_ = new QLabel(content);
  saveFailure_->setObjectName(QStringLiteral("tableSaveFailure"));
  saveFailure_->setWordWrap(true);
  saveFailure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saveFailure_->hide();
  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& title, void (CalSheetTable::*action)()) {
    auto* b = new QPushButton(title, content);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    buttons->addWidget(b);
  };
  button(tr("Save"), &CalSheetTable::saveAction);
  button(tr("Revert"), &CalSheetTable::revertAction);
  button(tr("+Row"), &CalSheetTable::addRowAction);
  button(tr("-Row"), &CalSheetTable::deleteRowAction);
  button(tr("+Col"), &CalSheetTable::addColumnAction);
  button(tr("-Col"), &CalSheetTable::deleteColumnAction);
  button(tr("Close"), &CalSheetTable::sheetCloseAction);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(columnNameField_, 1);
  auto* retitle = new QPushButton(tr("Title"), content);
  titleRow->addWidget(retitle);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(tableName_);
  layout->addWidget(view_, 1);
  layout->addLayout(titleRow);
  layout->addLayout(buttons);
  layout->addWidget(saveFailure_);
  drawer_->setWidget(content);
  // The drawer's own close button saves the table as its Close button does; a table that
  // cannot be written keeps the drawer open with the edits in it.
  pravella::saveBeforeClosing(drawer_, this, [this] { return saveTable(Write::Aside); });
  unsaved_ = std::make_unique<UnsavedTable>(
      [this] {
        commitOpenEdit();
        const bool open = !sheetName_.isEmpty() && !drawer_->isHidden() && !tableLoading_;
        // A table still being written aside, once the drawer left it, is held until written.
        if (writing_ && !(open && folder_ == writing_->folder && sheetName_ == writing_->name))
          return UnsavedTable::Open{writing_->folder, writing_->name, &writing_->table, true, false};
        const bool recovered = recovered_ != nullptr;
        return UnsavedTable::Open{folder_, sheetName_, &table_,
                                  open && !(table_ == saved_) && !(recovered && table_ == recoveredTable_),
                                  recovered};
      },
      // Its own saves serve while the views switch; the end saves it here.
      // A large table is written aside then too, the end waiting for it while the window answers.
      [this](pravella::SaveMoment moment) {
        return moment == pravella::SaveMoment::ViewsClose || saveTable(Write::AsideWaiting);
      },
      [this] { return keepRecoveredTable(); });

  connect(retitle, &QPushButton::clicked, this, [this] { changeColumnTitleAction(); });
  connect(columnNameField_, &QLineEdit::returnPressed, this, [this] { changeColumnTitleAction(); });
  // A row chosen: no column title to edit; a column chosen: its title in the field.
  connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
    columnNameField_->clear();
    columnNameField_->setReadOnly(true);
  });
  connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
    const int position = view_->horizontalHeader()->visualIndex(logical);
    view_->selectColumn(logical);
    if (position < 1) {
      columnNameField_->clear();
      columnNameField_->setReadOnly(true);
      return;
    }
    columnNameField_->setText(table_.columns().at(position).title);
    columnNameField_->setReadOnly(false);
  });
  connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
    if (reloading_) return;
    QHeaderView* header = view_->horizontalHeader();
    QList<int> ids;
    for (int visual = 0; visual < header->count(); ++visual)
      ids << model_->headerData(header->logicalIndex(visual), Qt::Horizontal, Qt::UserRole).toInt();
    table_.reorder(ids);
    reload();
  });
}

CalSheetTable::~CalSheetTable() {
  unsaved_.reset();
  pravella::noteViewHoldsNothing(this);
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  delete drawer_;
}

void CalSheetTable::awakeFromNib() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  center.addObserver(QStringLiteral("sheetTableOpenAction"), this,
                     [this](pravella::Notification& n) { sheetOpenAction(n.text); });
  // Ctrl+S in the window, and the side views closing: the user's saves, a large table aside.
  center.addObserver(QStringLiteral("sheetTableSaveAction"), this,
                     [this](pravella::Notification&) { saveTable(Write::Aside); });
  center.addObserver(QString::fromLatin1(pravella::kDocumentMovedNotification), this,
                     [this](pravella::Notification& n) {
                       if (n.strings.size() >= 2) memoMoved(n.strings.at(0), n.strings.at(1));
                     });
  center.addObserver(QString::fromLatin1(pravella::kDocumentTrashedNotification), this,
                     [this](pravella::Notification&) { memoTrashed(); });
  // The start's question about a table kept in the recovery folder: its copy and the table.
  center.addObserver(QStringLiteral("sheetTableOpenRecovered"), this, [this](pravella::Notification& n) {
    n.reply = n.strings.size() >= 2 && openRecoveredTable(n.strings.at(0), n.strings.at(1));
  });
  if (host_.addSideView) host_.addSideView(drawer_);
  reload();
}

void CalSheetTable::forget() {
  sheetName_.clear();
  folder_.clear();
  memo_.clear();
  recovered_.reset();
  noteHeld();
}

void CalSheetTable::noteHeld() {
  // The end's last limit names the table when the window is held with it unsaved.
  // A recovered table's text is in its copy while it stays as it was shown or last kept.
  if (!sheetName_.isEmpty() && !(table_ == saved_))
    pravella::noteUnsavedView(this, QStringLiteral("%1 (table \"%2\")").arg(folder_, sheetName_),
                              recovered_ && table_ == recoveredTable_);
  else if (writing_)
    pravella::noteUnsavedView(this, QStringLiteral("%1 (table \"%2\")").arg(writing_->folder, writing_->name), false);
  else
    pravella::noteViewHoldsNothing(this);
  if (unsaved_) unsaved_->changed();
}

bool CalSheetTable::folderHasMemo() const {
  // The folder "Name.tbld" belongs to every document "Name.*" beside it.
  return !folder_.isEmpty() && !pravella::documentsUsingCompanion(folder_).isEmpty();
}

void CalSheetTable::memoMoved(const QString& from, const QString& to) {
  if (sheetName_.isEmpty()) return;
  // A folder above the memo moved: everything in it with it.
  if (folder_.startsWith(from + u'/')) {
    folder_ = to + folder_.mid(from.size());
    if (memo_.startsWith(from + u'/')) memo_ = to + memo_.mid(from.size());
    return;
  }
  if (memo_ == from) memo_ = to;
  if (pravella::sheet::tableFolderFor(from) != folder_) return;
  // The tables went with their memo; or they stayed with another document of its name and
  // the memo took a copy: the drawer goes with the memo shown, and stays with the others.
  const QString shown = host_.nowDisplayedDocument ? host_.nowDisplayedDocument() : QString();
  const bool tablesMoved = !QFileInfo(folder_).exists() && !QFileInfo(folder_).isSymLink();
  if (tablesMoved || shown == from || shown == to) folder_ = pravella::sheet::tableFolderFor(to);
}

void CalSheetTable::memoTrashed() {
  if (sheetName_.isEmpty()) return;
  // Tables that stayed (another document of the name uses them) stay open; each save asks
  // again whether a memo of theirs is left.
  const QFileInfo folder(folder_);
  if (folder.exists() || folder.isSymLink()) return;
  // A recovered table of that memo stays offered, with what was typed into it.
  if (recovered_) {
    if (!keepRecoveredTable()) return;
    forget();
    drawer_->hide();
    return;
  }
  // They went to the Trash with their memo, as the user asked: nothing writes the tables back.
  // Unsaved edits of them belong to no file now; the recovery folder keeps them, and the
  // status line says so. Kept nowhere, they stay shown to be copied.
  const QString name = sheetName_;
  const pravella::TrashedDocumentEdits edits = pravella::keepEditsOfTrashedDocument(
      drawer_, folder_, !(table_ == saved_),
      [this, name](const QString& path) { return table_.save(path, name); });
  if (!edits.kept) return;
  forget();
  drawer_->hide();
}

void CalSheetTable::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

void CalSheetTable::reload() {
  noteHeld();
  reloading_ = true;
  // Shown afresh in display order, so that logical and shown positions agree.
  model_->reset();
  view_->horizontalHeader()->reset();
  reloading_ = false;
}

int CalSheetTable::selectedColumnPosition() const {
  const QList<QModelIndex> columns = view_->selectionModel()->selectedColumns();
  if (columns.isEmpty()) return -1;
  return view_->horizontalHeader()->visualIndex(columns.first().column());
}

int CalSheetTable::selectedRow() const {
  const QList<QModelIndex> rows = view_->selectionModel()->selectedRows();
  if (!rows.isEmpty()) return rows.first().row();
  // A click on a row's number chooses the row.
  const QList<QModelIndex> cells = view_->selectionModel()->selectedIndexes();
  if (cells.size() == 1 && view_->horizontalHeader()->visualIndex(cells.first().column()) == 0)
    return cells.first().row();
  return -1;
}

namespace {

// The files of table `name` in `folder`.
QStringList tableFiles(const QString& folder, const QString& name) {
  return {folder + u'/' + name + QStringLiteral(".col"), folder + u'/' + name + QStringLiteral(".dat")};
}

}  // namespace

QList<pravella::FileStamp> CalSheetTable::tableStamps(const QString& folder, const QString& name) {
  QList<pravella::FileStamp> stamps;
  for (const QString& file : tableFiles(folder, name)) stamps << pravella::FileStamp::of(file);
  return stamps;
}

namespace {

// Whether table `name` was saved at or after `kept` (the note keeps whole seconds: a save
// within the copy's second counts). A table of unknown age counts as changed.
bool tableChangedSince(const QString& folder, const QString& name, const QDateTime& kept) {
  for (const QString& file : tableFiles(folder, name)) {
    const pravella::FileStamp stamp = pravella::FileStamp::of(file);
    if (stamp.exists && (!kept.isValid() || stamp.modifiedNs / 1000000 >= kept.toMSecsSinceEpoch()))
      return true;
  }
  return false;
}

// "name (n)", the first n from 2 whose files are both free in `folder`.
QString keepBothTableName(const QString& folder, const QString& name) {
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    const QStringList files = tableFiles(folder, candidate);
    if (std::none_of(files.begin(), files.end(), [](const QString& f) {
          const QFileInfo info(f);
          return info.exists() || info.isSymLink();
        }))
      return candidate;
  }
}

// The table's files go to the Trash as one item named after the table and its memo
// ("prices of Tables.tbld", a tables folder holding it alone): found there by those names, and
// taken back whole. It is gathered beside the memo's tables, on their disk; whatever fails on
// the way, the files go back where they were.
bool trashTable(const QString& folder, const QString& name) {
  QStringList files;
  for (const QString& file : tableFiles(folder, name))
    if (const QFileInfo info(file); info.exists() || info.isSymLink()) files << file;
  if (files.isEmpty()) return true;
  const QString memo = pravella::withoutExtension(QFileInfo(folder).fileName());
  const QString stem = QFileInfo(folder).absolutePath() + u'/' + QStringLiteral("%1 of %2").arg(name, memo);
  QString bundle;
  for (int n = 1; n <= 999 && bundle.isEmpty(); ++n) {
    const QString candidate = stem + (n == 1 ? QString() : QStringLiteral(" %1").arg(n)) + QStringLiteral(".tbld");
    if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0) {
      bundle = candidate;
    } else if (errno != EEXIST) {
      showErrMessageToConsole(QStringLiteral("Table: %1 cannot be made: %2\n")
                                  .arg(candidate, QString::fromLocal8Bit(std::strerror(errno)))
                                  .toStdString());
      return false;
    }
  }
  if (bundle.isEmpty()) return false;
  QStringList moved;
  const auto putBack = [&] {
    for (const QString& file : moved) pravella::moveEntry(bundle + u'/' + QFileInfo(file).fileName(), file);
    pravella::removeEmptyFolder(bundle);
  };
  for (const QString& file : files) {
    const pravella::EntryMove move = pravella::moveEntry(file, bundle + u'/' + QFileInfo(file).fileName());
    if (!move.ok) {
      showErrMessageToConsole(
          QStringLiteral("Table: %1 cannot be moved to the Trash: %2\n").arg(file, move.reason).toStdString());
      putBack();
      return false;
    }
    moved << file;
  }
  if (const pravella::TrashResult trashed = pravella::moveToTrash(bundle); !trashed.ok) {
    showErrMessageToConsole(("Table: " + trashed.error + u'\n').toStdString());
    putBack();
    return false;
  }
  return true;
}

}  // namespace

void CalSheetTable::sheetOpenAction(const QString& name) {
  if (!SheetCanOpen) return;
  const QString document = host_.nowDisplayedDocument ? host_.nowDisplayedDocument() : QString();
  const QString folder = pravella::sheet::tableFolderFor(document);
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  if (document.isEmpty() || !QFileInfo::exists(document)) return;
  // A name that would lead out of the table folder is no table.
  if (!pravella::sheet::validName(name)) {
    if (!name.isEmpty()) sound("Basso");
    return;
  }
  // The folder is made, never entered: programs resolve their paths against the process's
  // current folder.
  QDir().mkpath(folder);
  table_.clear();
  folder_ = folder;
  memo_ = document;
  sheetName_ = name;
  recovered_.reset();
  // What the drawer said of a table before is not said of this one; the status line keeps it.
  saveFailure_->clear();
  saveFailure_->hide();
  failureSaid_.clear();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  drawer_->show();
  tableName_->setText(name);
  revertAction();
  sound("Tink");
}

bool CalSheetTable::openRecoveredTable(const QString& folder, const QString& name) {
  if (!SheetCanOpen || !pravella::sheet::validName(name)) return false;
  pravella::sheet::SheetTable table;
  if (!table.load(folder, name, pravella::settings_files::WhenUnusable::LeaveAlone)) return false;
  // The table open before is saved where it belongs as the side views close.
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  auto edit = std::make_unique<pravella::RecoveredEditInView>(folder);
  // Shown as an unsaved edit of its memo's table, over what that holds now.
  const QString tables = edit->document();
  pravella::sheet::SheetTable there;
  if (tables.isEmpty() || !there.load(tables, name)) there = pravella::sheet::SheetTable();
  table_ = table;
  saved_ = there;
  recoveredTable_ = table;
  recovered_ = std::move(edit);
  folder_ = tables;
  memo_.clear();
  sheetName_ = name;
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  drawer_->show();
  const QString memo =
      tables.isEmpty() ? QString() : pravella::withoutExtension(QFileInfo(tables).fileName());
  tableName_->setText(memo.isEmpty() ? tr("%1 (recovered, not saved)").arg(name)
                                     : tr("%1 of %2 (recovered, not saved)").arg(name, memo));
  reload();
  sound("Tink");
  return true;
}

void CalSheetTable::saveAction() {
  // The button is the user's own Save, as Ctrl+S is.
  const pravella::RecoveredEditInView::UsersSave users;
  saveTable(Write::Aside);
}

void CalSheetTable::startWriting() {
  auto job = std::make_shared<Writing>();
  job->folder = folder_;
  job->name = sheetName_;
  job->table = table_;
  job->before = writing_;
  writing_ = job;
  pravella::runAside<bool>(
      this, [job] { return job->writeOnce().ok; }, [this, job](bool) { writingDone(job); });
  noteHeld();
}

bool CalSheetTable::finishWriting(bool answering) {
  const std::shared_ptr<Writing> job = writing_;
  if (!job) return true;
  if (answering) pravella::waitAnswering([&job] { return job->landed.load(); });
  const bool ok = job->writeOnce().ok;
  writingDone(job);
  return ok;
}

void CalSheetTable::writingDone(const std::shared_ptr<Writing>& job) {
  if (writing_ != job) return;  // its outcome was taken already
  writing_.reset();
  const pravella::WriteResult result = job->writeOnce();
  const bool shown = !sheetName_.isEmpty() && !drawer_->isHidden() && !recovered_ && folder_ == job->folder &&
                     sheetName_ == job->name;
  if (result) {
    if (shown) {
      // What was written is saved; what was typed since stays edited.
      saved_ = job->table;
      stamps_ = tableStamps(folder_, sheetName_);
      saySaved();
    }
  } else {
    showErrMessageToConsole(("Table: " + result.error + u'\n').toStdString());
    sound("Basso");
    // Shown, the table stays edited and its copies keep it; left, the copy written is kept.
    if (!shown) {
      const pravella::Recovery kept = pravella::writeRecoveryCopy(
          job->folder, QString(), QStringLiteral("tbld"),
          [job](const QString& path) { return job->table.save(path, job->name); });
      showErrMessageToConsole(
          (kept.ok ? QStringLiteral("Pravella: the table \"%1\" of %2 is kept in %3\n").arg(job->name, job->folder, kept.path)
                   : QStringLiteral("Pravella: the edits of the table \"%1\" of %2 are not kept: %3\n")
                         .arg(job->name, job->folder, kept.error))
              .toStdString());
      sayNotSaved(job->name, result.error,
                  kept.ok ? tr("Its edits are kept in %1 and offered at the next start.").arg(kept.path)
                          : tr("Its edits could not be kept either: %1").arg(kept.error));
    } else {
      sayNotSaved(job->name, result.error, tr("Its edits are still here."));
    }
  }
  noteHeld();
}

bool CalSheetTable::eventFilter(QObject* watched, QEvent* event) {
  // An editor is polished once made; its typing changes nothing in the table until it is
  // committed, so it would keep no copy for a kill on its own.
  if (watched == view_->viewport() && event->type() == QEvent::ChildPolished)
    if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
      connect(editor, &QLineEdit::textEdited, this, &CalSheetTable::cellTyped, Qt::UniqueConnection);
  return QObject::eventFilter(watched, event);
}

void CalSheetTable::cellTyped() {
  if (unsaved_) unsaved_->typed();
}

void CalSheetTable::commitOpenEdit() {
  // A cell still being typed into holds its text in the editor alone: a save, Quit or a signal
  // would write the table without it. The editors are the viewport's own children.
  for (QWidget* editor : view_->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (editor->isVisible()) emit view_->itemDelegate()->commitData(editor);
}

bool CalSheetTable::saveTable(Write how) {
  // A table still being read holds nothing of the user's yet.
  if (tableLoading_) return true;
  commitOpenEdit();
  // The end waits for a write aside still going and takes its outcome. Any other save leaves
  // it going: a newer write waits for it on its own thread, so that nothing older lands after.
  const bool written = how == Write::Aside || finishWriting(how == Write::AsideWaiting);
  // A closed drawer holds no open table: saves asked for after it closed write nothing.
  if (sheetName_.isEmpty() || drawer_->isHidden()) return written;
  // A recovered table is written by the user's own Save alone.
  if (recovered_)
    return pravella::RecoveredEditInView::mayWrite() ? saveRecoveredTable() : keepRecoveredTable();
  // Tables whose memo or folder is gone (moved or deleted by another program) would only be
  // taken up by the next memo of that name, or made again where they were.
  if (!folderHasMemo() || !QFileInfo(folder_).isDir()) return keepTableOfGoneMemo();
  // A table its files hold already is not written again: a Quit would give them a newer
  // time, which wins in a backup over a real edit made elsewhere. A new one is written.
  // A large table is not read again to be compared: as shown or last saved, with its files as
  // they were then, it is there already; edited, it is written.
  const bool large = QFileInfo(folder_ + u'/' + sheetName_ + QStringLiteral(".dat")).size() > kLoadHereBytes;
  const bool edited = !(table_ == saved_);
  bool there = !edited && stamps_ == tableStamps(folder_, sheetName_);
  if (!there && !(large && edited)) {
    pravella::sheet::SheetTable onDisk;
    there = onDisk.load(folder_, sheetName_) && onDisk == table_;
  }
  if (there) {
    saved_ = table_;
    noteHeld();
    return true;
  }
  // Being written aside as it stands (the Close right after a Save): written once.
  if (writing_ && writing_->folder == folder_ && writing_->name == sheetName_ && writing_->table == table_)
    return how == Write::Aside || finishWriting(true);
  if (how != Write::Here && (writing_ || qint64(table_.rows()) * table_.columns().size() > kSaveHereCells)) {
    startWriting();
    return how == Write::Aside || finishWriting(true);
  }
  if (const pravella::WriteResult r = table_.save(folder_, sheetName_); !r) {
    showErrMessageToConsole(("Table: " + r.error + u'\n').toStdString());
    sound("Basso");
    sayNotSaved(sheetName_, r.error, tr("Its edits are still here."));
    return false;
  }
  saved_ = table_;
  stamps_ = tableStamps(folder_, sheetName_);
  saySaved();
  noteHeld();
  return true;
}

QStatusBar* CalSheetTable::statusLine() const {
  auto* window = qobject_cast<QMainWindow*>(drawer_->parentWidget() ? drawer_->parentWidget()->window() : nullptr);
  return window ? window->statusBar() : nullptr;
}

void CalSheetTable::sayNotSaved(const QString& name, const QString& why, const QString& then) {
  sayOnDrawer(tr("The table \"%1\" was not saved: %2 %3").arg(name, why, then));
}

void CalSheetTable::sayNotRead(const QString& report) {
  if (!report.isEmpty()) sayOnDrawer(report);
}

void CalSheetTable::sayOnDrawer(const QString& line) {
  saveFailure_->setText(line);
  saveFailure_->setVisible(true);
  if (QStatusBar* bar = statusLine()) bar->showMessage(line);
  failureSaid_ = line;
}

void CalSheetTable::saySaved() {
  if (failureSaid_.isEmpty()) return;
  saveFailure_->clear();
  saveFailure_->hide();
  if (QStatusBar* bar = statusLine(); bar && bar->currentMessage() == failureSaid_) bar->clearMessage();
  failureSaid_.clear();
}

bool CalSheetTable::saveRecoveredTable() {
  const QString name = sheetName_;
  // Tables for no memo would only be taken up by the next memo of that name.
  if (folder_.isEmpty() || !folderHasMemo()) return saveRecoveredTableElsewhere();
  // The memo's table saved again since the copy was kept is not simply written over.
  QString target = name;
  if (tableChangedSince(folder_, name, recovered_->kept())) {
    const QString memo = pravella::withoutExtension(QFileInfo(folder_).fileName());
    const QString beside = keepBothTableName(folder_, name);
    switch (pravella::askAboutChangedDocument(drawer_, tr("%1 of %2").arg(name, memo),
                                              tr("%1 of %2").arg(beside, memo))) {
      case pravella::ChangedAnswer::Cancel:
        // Nothing written: it stays offered, with what was typed into it.
        return keepRecoveredTable();
      case pravella::ChangedAnswer::KeepDisk:
        return giveUpRecoveredTable();
      case pravella::ChangedAnswer::KeepBoth:
        target = beside;
        break;
      case pravella::ChangedAnswer::KeepMine:
        if (!trashTable(folder_, name)) {
          sound("Basso");
          return false;
        }
        break;
    }
  }
  if (const pravella::WriteResult r = table_.save(folder_, target); !r) {
    showErrMessageToConsole(("Table: " + r.error + u'\n').toStdString());
    sound("Basso");
    return false;
  }
  // Its text stands in its memo's tables now.
  recovered_->done();
  recovered_.reset();
  sheetName_ = target;
  saved_ = table_;
  tableName_->setText(target);
  noteHeld();
  sound("Tink");
  return true;
}

bool CalSheetTable::saveRecoveredTableElsewhere() {
  const QString name = sheetName_;
  std::shared_ptr<pravella::ProvisionalDayFolder> day;
  const QString memo = host_.choosePlaceForRecoveredEdit
                           ? host_.choosePlaceForRecoveredEdit(folder_.isEmpty() ? recovered_->document() : folder_, &day)
                           : QString();
  // No place chosen: nothing written, it stays offered with what was typed into it.
  if (memo.isEmpty()) {
    keepRecoveredTable();
    return false;
  }
  // A new memo of the chosen name that names its table, which opens from it as any other.
  const QString tables = pravella::sheet::tableFolderFor(memo);
  QString target = name;
  if (pravella::sheet::SheetTable there; there.load(tables, name)) target = keepBothTableName(tables, name);
  QTextDocument text;
  text.setPlainText(QStringLiteral("<%1>").arg(target));
  const bool singleFile = memo.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
  if (const pravella::WriteResult r = singleFile ? pravella::writeRtfFile(memo, text) : pravella::writeRtfdFile(memo, text); !r) {
    showErrMessageToConsole(("Table: " + r.error + u'\n').toStdString());
    sound("Basso");
    return false;
  }
  const bool madeTables = !QFileInfo::exists(tables);
  QDir().mkpath(tables);
  if (const pravella::WriteResult r = table_.save(tables, target); !r) {
    showErrMessageToConsole(("Table: " + r.error + u'\n').toStdString());
    // The memo made for it goes again: it would name a table that is not there.
    pravella::removeEntry(memo);
    if (madeTables) pravella::removeEntry(tables);
    sound("Basso");
    return false;
  }
  // Its text stands in a memo of the user's choosing now.
  recovered_->done();
  recovered_.reset();
  folder_ = tables;
  memo_ = memo;
  sheetName_ = target;
  saved_ = table_;
  tableName_->setText(target);
  noteHeld();
  if (host_.showDiaryFiles) host_.showDiaryFiles();
  sound("Tink");
  return true;
}

bool CalSheetTable::giveUpRecoveredTable() {
  // Given up, yet not lost: the copy, with what was typed into it, waits in the Trash.
  if (!keepRecoveredTable()) return false;
  const QString copy = recovered_->copy();
  if (const pravella::TrashResult trashed = pravella::moveToTrash(copy); !trashed.ok) {
    showErrMessageToConsole(("Table: " + trashed.error + u'\n').toStdString());
    sound("Basso");
    return false;
  }
  pravella::removeRecoveryCopy(copy);
  recovered_.reset();
  tableName_->setText(sheetName_);
  revertAction();
  noteHeld();
  sound("Tink");
  return true;
}

bool CalSheetTable::keepRecoveredTable() {
  if (table_ == recoveredTable_ && !recovered_->copyGone()) return true;
  const QString name = sheetName_;
  const QString before = recovered_->copy();
  const pravella::Recovery kept =
      recovered_->keepNewer([this, name](const QString& path) { return table_.save(path, name); });
  if (!kept.ok) {
    showErrMessageToConsole(QStringLiteral("Table \"%1\" of %2: what was typed into it is not kept: %3\n")
                                .arg(name, before, kept.error)
                                .toStdString());
    sound("Basso");
    return false;
  }
  recoveredTable_ = table_;
  return true;
}

bool CalSheetTable::keepTableOfGoneMemo() {
  // Written there, the table would make its folder again, or lie where no memo takes it up:
  // its edits go to the recovery folder, which offers them at the next start, and the status
  // line says so.
  if (!(table_ == saved_)) {
    const QString name = sheetName_;
    // When the tables stayed, what went was their memo: the line names it.
    const bool tablesThere = QFileInfo(folder_).isDir();
    const pravella::Recovery kept = pravella::keepEditOfGoneDocument(
        drawer_, folder_, [this, name](const QString& path) { return table_.save(path, name); }, {}, nullptr,
        tablesThere ? memo_ : QString());
    if (!kept.ok) {
      sound("Basso");
      return false;
    }
  }
  forget();
  drawer_->hide();
  return true;
}

void CalSheetTable::revertAction() {
  // The files are read as a write aside still going leaves them.
  finishWriting();
  const quint64 number = ++loads_;
  tableLoading_ = false;
  view_->setEnabled(true);
  const QString cells = folder_ + u'/' + sheetName_ + QStringLiteral(".dat");
  // As the files are before they are read: changed meanwhile, they are not taken as read.
  stamps_ = tableStamps(folder_, sheetName_);
  if (sheetName_.isEmpty() || QFileInfo(cells).size() <= kLoadHereBytes) {
    if (!sheetName_.isEmpty()) sayNotRead(table_.load(folder_, sheetName_).report);
    saved_ = table_;
    reload();
    return;
  }
  // A large table is read aside; until it is there, the drawer shows what it had, takes no
  // edit and saves nothing.
  saved_ = table_;
  tableLoading_ = true;
  view_->setEnabled(false);
  reload();
  using Read = std::pair<std::optional<pravella::sheet::SheetTable>, QString>;
  pravella::runAside<Read>(
      this,
      [folder = folder_, name = sheetName_, table = table_]() mutable -> Read {
        const pravella::sheet::SheetTable::Loaded loaded = table.load(folder, name);
        if (!loaded) return {std::nullopt, loaded.report};
        return {std::move(table), QString()};
      },
      [this, number](Read read) {
        if (number != loads_) return;  // another table, or the same again, was asked for meanwhile
        tableLoading_ = false;
        view_->setEnabled(true);
        if (read.first) table_ = std::move(*read.first);
        saved_ = table_;
        reload();
        sayNotRead(read.second);
      });
}

void CalSheetTable::sheetCloseAction() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  // A large table is written aside: one that then cannot be written is kept in the recovery
  // folder, and the console says so. A small one that cannot be written stays open with its
  // edits, as with the drawer's close button.
  if (!saveTable(Write::Aside)) return;
  drawer_->hide();
  sheetName_.clear();
  recovered_.reset();
  noteHeld();
  sound("Tink");
}

void CalSheetTable::addRowAction() {
  if (tableLoading_) return;
  table_.addRow(selectedRow());
  reload();
  sound("Tink");
}

void CalSheetTable::deleteRowAction() {
  if (tableLoading_) return;
  if (!table_.deleteRow(selectedRow())) return;
  reload();
  sound("Basso");
}

void CalSheetTable::addColumnAction() {
  if (tableLoading_) return;
  table_.addColumn(selectedColumnPosition());
  reload();
  sound("Tink");
}

void CalSheetTable::deleteColumnAction() {
  if (tableLoading_) return;
  if (!table_.deleteColumn(selectedColumnPosition())) {
    sound("Basso");  // the row numbers stay
    return;
  }
  reload();
  sound("Basso");
}

void CalSheetTable::changeColumnTitleAction() {
  if (tableLoading_) return;
  const int position = selectedColumnPosition();
  if (position == 0) {
    sound("Basso");
    return;
  }
  if (table_.retitle(position, columnNameField_->text())) reload();
  columnNameField_->setReadOnly(true);
  sound("Tink");
}
