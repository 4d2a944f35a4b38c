#include "tools/bookmarks/ui/cal_todo.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editors/edit_journal.h"
#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/paragraph_keys.h"
#include "editors/ui/unread_document_notice.h"
#include "editors/unsaved_work.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/ui/window_placement.h"

// The window writes the list before it closes; closing is always allowed.
class ToDoWindow : public QWidget {
 public:
  explicit ToDoWindow(CalToDo* owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    owner_->writeToDoMemoWhenApplicationTerminate();
    event->accept();
  }

 private:
  CalToDo* owner_;
};

CalToDo::CalToDo(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  auto* window = new ToDoWindow(this);
  window_ = window;
  window_->setObjectName(QStringLiteral("toDoWindow"));
  window_->setWindowTitle(tr("To Do[*]"));
  window_->resize(320, 400);
  view_ = new pravella::GuardedTextEdit(window_);
  pravella::keepFormatsOnReturn(view_);
  view_->setObjectName(QStringLiteral("toDoMemoView"));
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Save and Quit work here as in the main window: Save writes this list too.
  const auto mainWindowAction = [this](const char* name) {
    QWidget* main = host_.mainWindow ? host_.mainWindow() : nullptr;
    if (QAction* action = main ? main->findChild<QAction*>(QLatin1String(name)) : nullptr) action->trigger();
  };
  auto* save = new QAction(window_);
  save->setShortcut(QKeySequence::Save);
  connect(save, &QAction::triggered, this, [this, mainWindowAction] {
    writeToDoMemoWhenApplicationTerminate();
    mainWindowAction("saveDocAction");
  });
  auto* quit = new QAction(window_);
  // Ctrl+Q whatever the platform's key scheme (some give Quit no key at all).
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, this, [mainWindowAction] { mainWindowAction("quitAction"); });
  window_->addActions({save, quit});
  connect(view_, &QTextEdit::textChanged, this, [this] {
    if (loading_) return;
    window_->setWindowModified(true);
    changed_ = true;
  });
  // Its file in the registry: a save asks before it goes over what another program wrote.
  pravella::DocumentSlot::Hooks hooks;
  hooks.edited = [this] { return changed_; };
  hooks.reload = [this] { readToDoMemo(); };
  slot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  journal_ =
      std::make_unique<pravella::EditJournal>(view_->document(), *slot_, nullptr, [] { return memoFile(); });
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the To Do memo"), [this] { return changed_; },
      [this](pravella::SaveMoment moment) {
        // The end saves it here; its own saves serve while the views switch.
        if (moment != pravella::SaveMoment::ViewsClose) writeToDoMemoWhenApplicationTerminate();
        return !changed_;
      },
      {}});
}

CalToDo::~CalToDo() {
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  delete window_;
}

QString CalToDo::memoFile() { return pravella::paths::preferences() + QStringLiteral("/toDoMemo.rtfd"); }

void CalToDo::readToDoMemo() {
  // Whatever is there is read (a single file too): what does not read is said, and kept aside
  // by the next save.
  if (QFileInfo::exists(memoFile()) || QFileInfo(memoFile()).isSymLink()) {
    loading_ = true;
    pravella::readDocumentIntoView(view_, memoFile());
    loading_ = false;
  }
  changed_ = false;
  window_->setWindowModified(false);
  slot_->shown(memoFile());
}

void CalToDo::awakeFromNib() {
  readToDoMemo();
  auto& center = pravella::NotificationCenter::defaultCenter();
  center.addObserver(QStringLiteral("writeToDoMemoWhenApplicationTerminate"), this,
                     [this](pravella::Notification&) { writeToDoMemoWhenApplicationTerminate(); });
  center.addObserver(QStringLiteral("cal_openToDoWindow"), this,
                     [this](pravella::Notification&) { openToDoWindowAction(); });
}

void CalToDo::openToDoWindowAction() {
  pravella::placeBesideMainWindow(window_, host_.mainWindow ? host_.mainWindow() : nullptr);
  window_->show();
  window_->raise();
}

void CalToDo::writeToDoMemoWhenApplicationTerminate() {
  if (!changed_) return;
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *slot_, memoFile(),
      [this](const QString& path) { return pravella::writeRtfdFile(path, *view_->document()); }, window_);
  // Kept unsaved by the user's answer: the list stays edited, and its copy against a crash stays.
  if (saved.outcome == pravella::SaveOutcome::Declined) return;
  if (!saved.secured()) {
    // Still marked as edited: the next close or quit tries again.
    showErrMessageToConsole(("To Do: " + saved.error + u'\n').toStdString());
    if (host_.playSound) host_.playSound("Basso");
    return;
  }
  if (saved.outcome == pravella::SaveOutcome::KeptBoth)
    showErrMessageToConsole(("To Do: " + memoFile() +
                             " was changed by another program; the list typed here was saved beside it as " +
                             saved.path + u'\n')
                                .toStdString());
  // The answer may have read the file again (the disk's version kept), which leaves it unedited.
  changed_ = false;
  window_->setWindowModified(false);
}
