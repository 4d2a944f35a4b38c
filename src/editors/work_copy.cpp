#include "editors/work_copy.h"

#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <utility>

#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "platform/console_log.h"
#include "platform/read_aside.h"

namespace pravella {

struct WorkCopy::Copying {
  Taken taken;
  QString over;  // the copy it replaces
  CopyInProgress progress;
  std::mutex mutex;
  bool done = false;                  // under `mutex`
  std::atomic<bool> finished{false};  // `done`, seen without waiting for the mutex
  Recovery result;

  // Whichever thread comes first writes; the other waits for it.
  const Recovery& writeOnce() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done) {
      result = writeRecoveryCopy(taken.intended, over, taken.extension, taken.write, &progress);
      done = true;
      finished = true;
    }
    return result;
  }
};

WorkCopy::WorkCopy(Take take, QObject* parent) : QObject(parent), take_(std::move(take)) {
  pause_.setSingleShot(true);
  connect(&pause_, &QTimer::timeout, this, [this] { keepNow(Write::Aside); });
}

WorkCopy::~WorkCopy() = default;

void WorkCopy::changed(bool held) {
  if (!held) {
    drop();
    return;
  }
  typed();
}

void WorkCopy::typed() {
  // Work that never pauses is copied all the same, at the latest this long after it began.
  if (!pause_.isActive()) {
    firstChange_.start();
    pause_.start(EditJournal::kPauseMs);
  } else if (firstChange_.elapsed() + EditJournal::kPauseMs < EditJournal::kLongestWaitMs) {
    pause_.start(EditJournal::kPauseMs);
  }
}

bool WorkCopy::keepNow(Write how) {
  pause_.stop();
  if (const std::shared_ptr<Copying> going = copying_) {
    if (how == Write::Aside) {
      again_ = true;  // taken again once that one is there
      return true;
    }
    if (how == Write::Answering) waitAnswering([&going] { return going->finished.load(); });
    going->writeOnce();
    landed(going);
  }
  std::optional<Taken> taken = take_();
  if (!taken) return true;
  auto copying = std::make_shared<Copying>();
  // Written over the copy there, as the text views' copies are.
  copying->over = copyKey_ == taken->key ? copy_ : QString();
  copying->taken = std::move(*taken);
  copying_ = copying;
  if (how != Write::Here) {
    runAside<bool>(
        this, [copying] { return copying->writeOnce().ok; }, [this, copying](bool) { landed(copying); });
    if (how == Write::Aside) return true;
    waitAnswering([&copying] { return copying->finished.load(); });
  }
  landed(copying);
  return copying->writeOnce().ok;
}

bool WorkCopy::holds(const QString& key) const {
  return !copy_.isEmpty() && copyKey_ == key && QFileInfo::exists(copy_);
}

void WorkCopy::landed(const std::shared_ptr<Copying>& copying) {
  if (copying_ != copying) return;  // taken when it was waited for, or called off
  copying_.reset();
  const Recovery& kept = copying->writeOnce();
  if (!kept.ok) {
    showErrMessageToConsole(
        QStringLiteral("Pravella: unsaved edits of %1 could not be kept in the recovery folder: %2\n")
            .arg(copying->taken.named, kept.error)
            .toStdString());
  } else {
    if (!copy_.isEmpty() && copy_ != kept.path) removeRecoveryCopy(copy_);
    copy_ = kept.path;
    copyKey_ = copying->taken.key;
    if (copying->taken.kept) copying->taken.kept();
  }
  if (std::exchange(again_, false)) typed();
}

void WorkCopy::callOff() {
  again_ = false;
  if (const std::shared_ptr<Copying> going = std::exchange(copying_, nullptr)) {
    // Called off: it takes no name from now on, and one it took goes.
    const QString placed = going->progress.callOff();
    if (!placed.isEmpty() && placed != copy_) removeRecoveryCopy(placed);
  }
}

void WorkCopy::drop() {
  pause_.stop();
  callOff();
  if (copy_.isEmpty()) return;
  removeRecoveryCopy(copy_);
  copy_.clear();
  copyKey_.clear();
}

void WorkCopy::leave() {
  pause_.stop();
  again_ = false;
  // A copy still being written holds newer work than the last: it takes its name all the same
  // and stays offered with the rest.
  copying_.reset();
  copy_.clear();
  copyKey_.clear();
}

}  // namespace pravella
