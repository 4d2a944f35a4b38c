/*
 * Runs a dockable drawer that lists the rtf and rtfd module files of the modules folder and shows
 * one in a text view that an Edit switch unlocks. From the drawer the user can save, rename,
 * delete and run modules. Picking a row, toggling Edit, running, closing and the unsaved-work
 * hooks all call saveAction first; it writes the shown module when dirty_ is set, then relists the
 * folder and reselects its row. moduleList_ keeps file names in the same order as the list rows,
 * so a row index picks its file. loading_ is held up around every change the code makes itself, so
 * those changes neither select a module nor mark the text dirty.
 */
#include "editors/ui/cal_preference.h"

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "diary/startup_files.h"
#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/unread_document_notice.h"
#include "editors/unsaved_work.h"
#include "lang/values.h"
#include "platform/console_log.h"
#include "platform/entry_removal.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/ui/dialogs.h"

namespace {

// Written after each run's output, and after a cut-off output, so separate runs stay apart in the
// result view.
const QString kFinished = QStringLiteral("..... finished .....\n");

// Only the extension counts, so an rtfd entry is accepted whether the folder lists it as a file or
// a directory.
bool isModuleFile(const QString& name) {
  const QString ext = pravella::fileExtension(name);
  return ext == QLatin1String("rtf") || ext == QLatin1String("rtfd");
}

}  // namespace

CalPreference::CalPreference(const pravella::DeskToolHost& host, mainTextView* runner, QObject* parent)
    : QObject(parent), host_(host), runner_(runner) {
  setObjectName(QStringLiteral("CalPreference"));
  vk_modulePath_ = pravella::paths::modules();

  drawer_ = new QDockWidget(tr("Modules"), host_.mainWindow);
  drawer_->setObjectName(QStringLiteral("prefDrawer"));
  auto* view = new QWidget(drawer_);
  view->setObjectName(QStringLiteral("prefView"));
  auto* layout = new QVBoxLayout(view);
  listView_ = new QListWidget(view);
  listView_->setObjectName(QStringLiteral("listView"));
  layout->addWidget(listView_, 1);
  auto* nameRow = new QHBoxLayout;
  fileNameField_ = new QLineEdit(view);
  fileNameField_->setObjectName(QStringLiteral("fileNameField"));
  fileNameField_->setReadOnly(true);
  editSwitch_ = new QCheckBox(tr("Edit"), view);
  editSwitch_->setObjectName(QStringLiteral("editSwitch"));
  nameRow->addWidget(fileNameField_, 1);
  nameRow->addWidget(editSwitch_);
  layout->addLayout(nameRow);
  progView_ = new pravella::GuardedTextEdit(view);
  progView_->setObjectName(QStringLiteral("progView"));
  progView_->setReadOnly(true);
  layout->addWidget(progView_, 2);
  auto* buttons = new QHBoxLayout;
  // Each button runs its action on click; auto-default is off so pressing Return in the drawer
  // does not fire one of them.
  const auto button = [&](const QString& title, const char* name, std::function<void()> action) {
    auto* b = new QPushButton(title, view);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    buttons->addWidget(b);
  };
  button(tr("Reload"), "reLoadAction", [this] { reLoadAction(); });
  button(tr("Save"), "saveAction", [this] { saveAction(); });
  button(tr("Delete"), "deleteAction", [this] { deleteAction(); });
  button(tr("Run"), "executeAction", [this] { executeAction(); });
  button(tr("Run All"), "executeAllAction", [this] { executeAllAction(); });
  // Close reuses the open toggle: the drawer is open when this is clicked, so openPrefAction saves
  // and hides it.
  button(tr("Close"), "closeAction", [this] { openPrefAction(); });
  layout->addLayout(buttons);
  resultView_ = new pravella::GuardedTextEdit(view);
  resultView_->setObjectName(QStringLiteral("resultView"));
  resultView_->setReadOnly(true);
  layout->addWidget(resultView_, 1);
  drawer_->setWidget(view);
  if (host_.addSideView) host_.addSideView(drawer_);
  drawer_->hide();

  connect(listView_, &QListWidget::currentRowChanged, this, [this](int) {
    if (!loading_) selectModuleAction();
  });
  connect(editSwitch_, &QCheckBox::toggled, this, [this](bool) { editAction(); });
  connect(progView_, &QTextEdit::textChanged, this, [this] {
    // Only user typing marks the module unsaved; loads and clears made by the code run with
    // loading_ set.
    if (!loading_) dirty_ = true;
  });
  // The shown module in the registry of open documents: a save asks before it goes over what
  // another program or view wrote since it was shown.
  pravella::DocumentSlot::Hooks hooks;
  hooks.edited = [this] { return dirty_; };
  hooks.reload = [this] {
    if (!nowDisplayedDocPath_.isEmpty()) showModule(nowDisplayedDocPath_);
  };
  slot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  // On the list of views holding unsaved work: kept against a crash, saved at every end.
  text_ = std::make_unique<pravella::UnsavedText>(
      progView_->document(),
      pravella::UnsavedWork::View{
          tr("the module drawer's editor"),
          [this] { return dirty_ && (!nowDisplayedDocPath_.isEmpty() || !progView_->document()->isEmpty()); },
          [this](pravella::SaveMoment moment) { return saveAction(moment != pravella::SaveMoment::End); }, {}},
      [this] { return nowDisplayedDocPath_.isEmpty() ? newModulePath() : nowDisplayedDocPath_; });
  // The drawer's own close button saves the module as its Close button does.
  pravella::saveBeforeClosing(drawer_, this, [this] { return saveAction(); });
}

CalPreference::~CalPreference() { pravella::NotificationCenter::defaultCenter().removeObservers(this); }

void CalPreference::awakeFromNib() {
  pravella::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("cal_openPreferencePanel"), this, [this](pravella::Notification&) { openPrefAction(); });
}

void CalPreference::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

bool CalPreference::isOpen() const { return drawer_ && !drawer_->isHidden(); }

// Works as a toggle: if the drawer was open it is closed and left closed, otherwise every other
// toggle view is closed before this one is shown and the folder is reloaded.
void CalPreference::openPrefAction() {
  if (SheetCanOpen.load() == 0) return;
  saveAction();
  const bool open = isOpen();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
  if (open) return;
  drawer_->show();
  drawer_->raise();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleStatus);
  reLoadAction();
}

// Rebuilds moduleList_ from the folder sorted by name, files and directories alike, and refills
// the list with the names minus their extension. loading_ stops the row changes from clear and
// addItem from selecting a module.
void CalPreference::getModulFilesList() {
  moduleList_.clear();
  QDir folder(vk_modulePath_);
  if (folder.exists()) {
    for (const QString& name : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (isModuleFile(name)) moduleList_ << name;
  }
  loading_ = true;
  listView_->clear();
  for (const QString& name : moduleList_) listView_->addItem(pravella::withoutExtension(name));
  loading_ = false;
}

void CalPreference::reLoadAction() {
  getModulFilesList();
  sound("Tink");
  // An empty folder leaves the current editor text as it is; it may become a new module on save.
  if (moduleList_.isEmpty()) return;
  loading_ = true;
  // Set quietly, then selectModuleAction is called by hand, so the save before the switch runs
  // exactly once.
  listView_->setCurrentRow(0);
  loading_ = false;
  selectModuleAction();
}

void CalPreference::selectModuleAction() {
  const int row = listView_->currentRow();
  if (row < 0 || row >= moduleList_.size()) return;
  // Built before saving, because the save relists the folder and moves the current row back to the
  // module that was shown.
  const QString path = vk_modulePath_ + QLatin1Char('/') + moduleList_[row];
  // The module shown so far is saved first (which relists the folder).
  if (!saveAction()) return;
  // If the chosen file is gone from the fresh list, nothing is shown.
  selectRowOf(path);
}

void CalPreference::showModule(const QString& path) {
  loading_ = true;
  progView_->clear();
  pravella::readDocumentIntoView(progView_, path);
  loading_ = false;
  nowDisplayedDocPath_ = path;
  dirty_ = false;
  // Records the file's state as it was loaded, so a later save can tell whether another program
  // changed it.
  slot_->shown(path);
  {
    // The signal is blocked so unchecking does not reach editAction twice; the direct call below
    // applies read-only mode whether or not the switch changed.
    const QSignalBlocker block(editSwitch_);
    editSwitch_->setChecked(false);
  }
  editAction();
  progView_->moveCursor(QTextCursor::Start);
  fileNameField_->setText(pravella::withoutExtension(QFileInfo(path).fileName()));
  fileNameField_->setReadOnly(true);
  sound("Tink");
}

// Any save this triggers returns at once when nothing was typed, as happens straight after
// showModule.
void CalPreference::editAction() {
  const bool on = editSwitch_->isChecked();
  QPalette palette = progView_->palette();
  palette.setColor(QPalette::Base, on ? QColor::fromRgbF(1.0f, 1.0f, 0.95f) : QColor(Qt::white));
  progView_->setPalette(palette);
  progView_->setReadOnly(!on);
  fileNameField_->setReadOnly(!on);
  saveAction();
  progView_->viewport()->update();
  sound("Tink");
}

QString CalPreference::newModulePath() const {
  // A typed name keeps only what cleanDocumentName allows and always gets the rtfd extension.
  const QString typed = pravella::cleanDocumentName(fileNameField_->text());
  if (!typed.isEmpty()) return vk_modulePath_ + QLatin1Char('/') + typed + QStringLiteral(".rtfd");
  // No name typed: the first free "untitled" keeps it.
  const auto taken = [this](const QString& name) {
    // Both kinds are checked, because the list shows names without extension and could not tell
    // "untitled.vk.rtf" from "untitled.vk.rtfd".
    for (const char* kind : {".rtfd", ".rtf"}) {
      const QFileInfo info(vk_modulePath_ + QLatin1Char('/') + name + QLatin1String(kind));
      if (info.exists() || info.isSymLink()) return true;
    }
    return false;
  };
  // Named to run, as a module typed in the drawer is meant to.
  QString name = QStringLiteral("untitled.vk");
  // With "untitled.vk.rtfd" already present, "untitled 2.vk" is tried next, then "untitled 3.vk",
  // and so on.
  for (int n = 2; taken(name); ++n) name = QStringLiteral("untitled %1.vk").arg(n);
  return vk_modulePath_ + QLatin1Char('/') + name + QStringLiteral(".rtfd");
}

// Returns true when nothing needs writing or the edit was secured, false when the user declined or
// the write failed; mayAsk only decides whether failures also raise an alert.
bool CalPreference::saveAction(bool mayAsk) {
  if (!dirty_) return true;
  // A module typed where none was shown (an empty modules folder) is new: it goes under the
  // typed name, or a free "untitled" one.
  const bool fresh = nowDisplayedDocPath_.isEmpty();
  // Nothing typed and nothing shown: there is nothing to keep.
  if (fresh && progView_->document()->isEmpty()) return true;
  if (fresh && !QDir().mkpath(vk_modulePath_)) {
    const QString reason = tr("The modules folder %1 cannot be made.").arg(vk_modulePath_);
    showErrMessageToConsole((reason + QLatin1Char('\n')).toStdString());
    if (mayAsk) pravella::dialogs::alert(host_.mainWindow, tr("Can't save the module !"), reason);
    sound("Basso");
    return false;
  }
  // For a new module base is empty, so name always differs from it and the target is a fresh rtfd
  // path.
  const QString fileName = QFileInfo(fresh ? newModulePath() : nowDisplayedDocPath_).fileName();
  const QString base = fresh ? QString() : pravella::withoutExtension(fileName);
  // A typed name stays inside the modules folder; no name keeps the old one.
  QString name = pravella::cleanDocumentName(fileNameField_->text());
  if (name.isEmpty()) name = pravella::withoutExtension(fileName);
  // An rtf module lives on as rtfd, unless another program changed it since it was shown: then
  // it is asked about in its own place, as it is, and never taken away.
  const bool rtf = pravella::fileExtension(fileName) == QLatin1String("rtf");
  const bool keepRtf = !fresh && name == base && rtf && slot_->changedOnDisk();
  // Shown "alpha.vk.rtf", unchanged name, not changed on disk: the target becomes "alpha.vk.rtfd".
  // Renamed to "beta.vk": the target is "beta.vk.rtfd". An rtfd with its name kept is written in
  // place.
  const QString target = (name != base || rtf) && !keepRtf
                             ? vk_modulePath_ + QLatin1Char('/') + name + QStringLiteral(".rtfd")
                             : nowDisplayedDocPath_;
  // Another module already under the new name is the user's too: it is never written over, nor
  // given a twin of the other kind ("beta.vk.rtf" beside a new "beta.vk.rtfd"), which the list
  // could not tell apart.
  QStringList names{target};
  if (name != base)
    for (const char* kind : {".rtfd", ".rtf"})
      names << vk_modulePath_ + QLatin1Char('/') + name + QLatin1String(kind);
  QString taken;
  for (const QString& path : std::as_const(names)) {
    const QFileInfo info(path);
    // The shown module itself is never counted as taken, so writing over its own path is allowed.
    if (path != nowDisplayedDocPath_ && (info.exists() || info.isSymLink())) {
      taken = info.fileName();
      break;
    }
  }
  if (!taken.isEmpty()) {
    const QString reason =
        tr("\u201c%1\u201d already exists in the modules folder. Choose another name.").arg(taken);
    showErrMessageToConsole((reason + QLatin1Char('\n')).toStdString());
    if (mayAsk) pravella::dialogs::alert(host_.mainWindow, tr("Can't save the module !"), reason);
    sound("Basso");
    return false;
  }
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *slot_, target,
      [this, keepRtf](const QString& path) {
        return keepRtf ? pravella::writeRtfFile(path, *progView_->document())
                       : pravella::writeRtfdFile(path, *progView_->document());
      },
      host_.mainWindow);
  // Kept unsaved by the user's answer: nothing written, the edit stays in the editor.
  if (saved.outcome == pravella::SaveOutcome::Declined) return false;
  if (!saved.secured()) {
    showErrMessageToConsole((saved.error + QLatin1Char('\n')).toStdString());
    if (mayAsk) pravella::dialogs::alert(host_.mainWindow, tr("Can't save the module !"), saved.error);
    sound("Basso");
    return false;
  }
  if (saved.outcome == pravella::SaveOutcome::Written) {
    // An rtf module now lives on as rtfd: the old file goes only after the new one is written.
    if (name == base && target != nowDisplayedDocPath_) QFile::remove(nowDisplayedDocPath_);
    nowDisplayedDocPath_ = target;
  } else if (saved.outcome == pravella::SaveOutcome::Elsewhere) {
    // The save went to another path the save helper chose, and the editor follows it there.
    nowDisplayedDocPath_ = saved.path;
  } else if (saved.outcome == pravella::SaveOutcome::KeptBoth) {
    // The shown path stays on the original module while the edit now sits beside it under
    // saved.path.
    showErrMessageToConsole((tr("The module %1 was changed elsewhere; the edit was saved beside it as %2")
                                 .arg(target, saved.path) +
                             QLatin1Char('\n'))
                                .toStdString());
  }
  dirty_ = false;
  text_->saved();
  // Relisting shows a renamed or converted module under its new row; selectRowOf reloads it from
  // disk since dirty_ is now clear.
  adjustListNowDocument();
  return true;
}

void CalPreference::adjustListNowDocument() {
  getModulFilesList();
  selectRowOf(nowDisplayedDocPath_);
}

void CalPreference::selectRowOf(const QString& path) {
  const qsizetype row = moduleList_.indexOf(QFileInfo(path).fileName());
  if (row < 0) return;
  loading_ = true;
  listView_->setCurrentRow(static_cast<int>(row));
  listView_->scrollToItem(listView_->item(static_cast<int>(row)));
  loading_ = false;
  // A dirty editor is never overwritten by a reload, so unsaved text survives a relist.
  if (!dirty_) showModule(path);
}

void CalPreference::deleteAction() {
  if (nowDisplayedDocPath_.isEmpty()) return;
  const int answer = pravella::dialogs::alert(host_.mainWindow, tr("Do you want to delete the Module ?"),
                                              QFileInfo(nowDisplayedDocPath_).fileName(), tr("Cancel"),
                                              QString(), tr("Delete"));
  // Any answer other than kOther, Cancel included, keeps the module.
  if (answer != pravella::dialogs::kOther) {
    sound("Basso");
    return;
  }
  // A module that is a link goes as a link: what it leads to stays.
  if (!pravella::removeOwnEntry(nowDisplayedDocPath_)) {
    showErrMessageToConsole(
        ("The module " + nowDisplayedDocPath_ + " could not be deleted.\n").toStdString());
    sound("Basso");
    return;
  }
  sound("Purr");
  // The path and dirty_ are cleared before reloading, so the save inside reLoadAction's selection
  // finds nothing to write for the deleted file.
  nowDisplayedDocPath_.clear();
  dirty_ = false;
  loading_ = true;
  progView_->clear();
  loading_ = false;
  reLoadAction();
}

void CalPreference::appendResult(const QString& text) {
  QTextCursor end(resultView_->document());
  end.movePosition(QTextCursor::End);
  // A run's whole output at once: as much as the view can show, then why it stops.
  double lineHeight = 0;
  // textThatFits returns how many characters fit and reports the line height used for the message
  // when the output is cut off.
  const qsizetype fits = pravella::textThatFits(end, text, &lineHeight);
  if (fits == text.size())
    end.insertText(text);
  else
    end.insertText(text.left(fits) + QStringLiteral("...<Error>...") + pravella::tooTallMessage(lineHeight) +
                   QLatin1Char('\n') + kFinished);
  resultView_->setTextCursor(end);
  resultView_->ensureCursorVisible();
}

void CalPreference::executeAction() {
  if (!saveAction()) return;
  const QString path = nowDisplayedDocPath_;
  bool readable = false;
  const QString text = path.isEmpty() ? QString() : pravella::plainTextOfRichTextFile(path, &readable);
  // Only a module that was saved, reads back and is in the folder's run list is run; otherwise the
  // result view only gets the finished line.
  if (!readable || !runner_ || !pravella::moduleFilesToRun(vk_modulePath_).contains(path)) {
    appendResult(kFinished);
    return;
  }
  mainWindowRef.store(host_.mainWindow);
  // The output arrives later in the callback, which appends it together with the finished line.
  runner_->runForOutput(text, [this](const QString& output, bool) { appendResult(output + kFinished); });
  sound("Bottle");
}

void CalPreference::executeAllAction() {
  if (!saveAction()) return;
  runNext(pravella::moduleFilesToRun(vk_modulePath_));
}

// Runs one module at a time: each run's callback appends that run's output and then calls runNext
// with the modules still waiting, so the next run starts only after the last one has reported. The
// list is taken by value, so each callback keeps its own rest of the queue.
void CalPreference::runNext(QStringList modules) {
  while (!modules.isEmpty()) {
    const QString path = modules.takeFirst();
    bool readable = false;
    const QString text = pravella::plainTextOfRichTextFile(path, &readable);
    // An unreadable module, or no runner at all, moves straight on to the next entry without any
    // output.
    if (!readable || !runner_) continue;  // skipped silently
    // Shown while it runs.
    getModulFilesList();
    selectRowOf(path);
    mainWindowRef.store(host_.mainWindow);
    const QString name = QFileInfo(path).fileName();
    runner_->runForOutput(text, [this, name, modules](const QString& output, bool) {
      appendResult(name + QLatin1Char('\n') + output + kFinished);
      runNext(modules);
    });
    return;
  }
  // Reached once the queue is empty: the folder is relisted and its first module shown.
  reLoadAction();
}
