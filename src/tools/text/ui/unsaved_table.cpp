#include "tools/text/ui/unsaved_table.h"

#include <QFileInfo>

#include <atomic>
#include <mutex>

#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "platform/console_log.h"
#include "platform/read_aside.h"

struct UnsavedTable::Copying {
  QString folder;
  QString name;
  QString over;  // the copy it replaces
  pravella::sheet::SheetTable table;
  pravella::CopyInProgress progress;
  std::mutex mutex;
  bool done = false;  // under `mutex`
  std::atomic<bool> finished{false};  // `done`, seen without waiting for the mutex
  pravella::Recovery result;

  // Whichever thread comes first writes; the other waits for it.
  const pravella::Recovery& writeOnce() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done) {
      result = pravella::writeRecoveryCopy(
          folder, over, QStringLiteral("tbld"), [this](const QString& path) { return table.save(path, name); },
          &progress);
      done = true;
      finished = true;
    }
    return result;
  }
};

UnsavedTable::UnsavedTable(std::function<Open()> open, std::function<bool(pravella::SaveMoment)> save,
                           std::function<bool()> keepRecovered, QObject* parent)
    : QObject(parent), open_(std::move(open)), keepRecovered_(std::move(keepRecovered)) {
  pause_.setSingleShot(true);
  pause_.setInterval(pravella::EditJournal::kPauseMs);
  connect(&pause_, &QTimer::timeout, this, [this] { keepNow(true); });
  work_ = std::make_unique<pravella::UnsavedWork>(pravella::UnsavedWork::View{
      QStringLiteral("the table drawer"), [this] { return open_().edited; }, std::move(save),
      [this] { return keepNow(false, true); }});
}

// Whatever it holds stays for the next start.
UnsavedTable::~UnsavedTable() = default;

void UnsavedTable::changed() {
  const Open open = open_();
  if (!open.edited) {
    pause_.stop();
    dropCopy();
    return;
  }
  pause_.start();
}

void UnsavedTable::typed() { pause_.start(); }

bool UnsavedTable::keepNow(bool aside, bool answering) {
  pause_.stop();
  if (const std::shared_ptr<Copying> going = copying_) {
    if (aside) {
      again_ = true;  // kept again once that one is there
      return true;
    }
    if (answering) pravella::waitAnswering([&going] { return going->finished.load(); });
    going->writeOnce();
    landed(going);
  }
  const Open open = open_();
  if (!open.edited || !open.table) return true;
  if (open.recovered) return keepRecovered_();
  const bool sameTable = copyFor_ == open.folder && copyName_ == open.name;
  if (sameTable && copied_ == *open.table && QFileInfo::exists(copy_)) return true;
  auto copying = std::make_shared<Copying>();
  copying->folder = open.folder;
  copying->name = open.name;
  // Written over the copy there, as the text views' copies are.
  copying->over = sameTable ? copy_ : QString();
  copying->table = *open.table;
  copying_ = copying;
  if (aside || answering) {
    pravella::runAside<bool>(
        this, [copying] { return copying->writeOnce().ok; }, [this, copying](bool) { landed(copying); });
    if (!answering) return true;
    pravella::waitAnswering([&copying] { return copying->finished.load(); });
    landed(copying);
    return copying->writeOnce().ok;
  }
  landed(copying);
  return copying->writeOnce().ok;
}

void UnsavedTable::landed(const std::shared_ptr<Copying>& copying) {
  if (copying_ != copying) return;  // taken when it was waited for, or called off
  copying_.reset();
  const pravella::Recovery& kept = copying->writeOnce();
  if (!kept.ok) {
    showErrMessageToConsole(QStringLiteral("Pravella: unsaved edits of the table \"%1\" of %2 could not be kept "
                                           "in the recovery folder: %3\n")
                                .arg(copying->name, copying->folder, kept.error)
                                .toStdString());
  } else {
    if (!copy_.isEmpty() && copy_ != kept.path) pravella::removeRecoveryCopy(copy_);
    copy_ = kept.path;
    copyFor_ = copying->folder;
    copyName_ = copying->name;
    copied_ = copying->table;
  }
  if (std::exchange(again_, false)) changed();
}

void UnsavedTable::dropCopy() {
  again_ = false;
  if (const std::shared_ptr<Copying> going = std::exchange(copying_, nullptr)) {
    // Called off: it takes no name from now on, and one it took goes.
    const QString placed = going->progress.callOff();
    if (!placed.isEmpty() && placed != copy_) pravella::removeRecoveryCopy(placed);
  }
  if (copy_.isEmpty()) return;
  pravella::removeRecoveryCopy(copy_);
  copy_.clear();
  copyFor_.clear();
  copyName_.clear();
  copied_ = pravella::sheet::SheetTable();
}
