#include "editors/edit_journal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "editors/long_text_taken.h"
#include "editors/open_documents.h"
#include "editors/text_mirror.h"
#include "platform/console_log.h"
#include "platform/end_saves.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"

namespace pravella {

// One copy on its way: shared by the journal and the thread that writes it.
struct EditJournal::Write {
  quint64 number = 0;
  QString intended;
  CopyInProgress progress;
  EditJournal* journal = nullptr;  // GUI thread only; none once called off or the journal is gone
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  Recovery result;  // once done
};

namespace {

// Every journal of the process (GUI thread only).
std::vector<EditJournal*>& journals() {
  static std::vector<EditJournal*> all;
  return all;
}

int programOutputDepth = 0;  // GUI thread only

// Threads still writing a copy.
std::atomic<int> writersGoing{0};

// A write that ends hands its result to the GUI thread, never to an application that is
// going: the application's end stops the hand-overs first (and waits for one under way).
std::mutex& handOver() {
  static std::mutex m;
  return m;
}
bool applicationGone = false;  // under handOver()

void stopHandOvers() {
  const std::lock_guard lock(handOver());
  applicationGone = true;
}

bool onGuiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A view that shows a single .rtf file keeps it one file; every other view's text is a package.
bool singleFile(const QString& intended) {
  return intended.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive);
}

// The text as it stands, taken on the GUI thread: the characters and the runs of their formats
// of a short text of many paragraphs (its lists, pictures and tables with them), a clone of
// another short rich text (or of one of many paragraphs that runs cannot carry), else its
// characters in the document's own font.
struct Snapshot {
  std::shared_ptr<QTextDocument> rich;
  std::optional<LongTextTaken> characters;
  std::vector<QString> plain;
  QString family;
  qreal pointSize = 0;
  QString extension() const { return plainOnly ? QStringLiteral("rtf") : richExtension; }
  bool plainOnly = false;
  QString richExtension;
};

Snapshot plainSnapshot(const QTextDocument& document, TextMirror& mirror) {
  Snapshot taken;
  taken.plainOnly = true;
  taken.plain = mirror.pieces();
  const QFont font = document.defaultFont();
  taken.family = font.family();
  taken.pointSize = font.pointSizeF();
  return taken;
}

// Asked between the pieces of a copy's write: one called off stops there (it is never used).
std::function<bool()> stopWhenCalledOff(const CopyInProgress* progress) {
  if (!progress) return {};
  return [progress] { return progress->calledOff(); };
}

// A rich text's copy, as a plain RTF file or as a package.
WriteResult writeDocument(const QTextDocument& doc, bool package, const QString& path,
                          const CopyInProgress* progress) {
  return package ? writeRtfdFile(path, doc, stopWhenCalledOff(progress))
                 : writeRtfFile(path, doc, stopWhenCalledOff(progress));
}

WriteResult writeSnapshot(const Snapshot& taken, const QString& path, const CopyInProgress* progress) {
  if (taken.plainOnly) {
    // Written piece by piece through one buffer: megabytes of fresh memory would cost more than
    // the writing itself.
    QByteArray buffer;
    std::size_t next = 0;
    enum class Part { Head, Text, Tail, Done } part = Part::Head;
    const PieceSource pieces = [&]() -> QByteArrayView {
      switch (part) {
        case Part::Head:
          part = Part::Text;
          buffer = rtf::plainTextHead(taken.family, taken.pointSize);
          return buffer;
        case Part::Text:
          buffer.truncate(0);
          while (buffer.isEmpty() && next < taken.plain.size())
            rtf::appendPlainText(buffer, taken.plain[next++]);
          if (!buffer.isEmpty()) return buffer;
          part = Part::Tail;
          [[fallthrough]];
        case Part::Tail:
          part = Part::Done;
          return QByteArrayView(rtf::kPlainTextTail);
        case Part::Done:
          break;
      }
      return {};
    };
    return writeFileAtomicallyInPieces(path, pieces, {}, stopWhenCalledOff(progress));
  }
  const auto write = [&taken, &path, progress](const QTextDocument& doc) {
    return writeDocument(doc, taken.richExtension != QLatin1String("rtf"), path, progress);
  };
  return taken.characters ? taken.characters->writtenBy(write) : write(*taken.rich);
}

// The copy of a snapshot, written with `keep` (into the recovery folder, with the kind's extension)
// on the writer's thread. A copy meant as a plain .rtf file whose text plain RTF cannot hold
// whole (an attached file that is no picture) is kept as a package instead: after a kill the copy
// is all there is. Decided here, where the text is made: the window's step at a pause stays the
// taking alone.
using KeepCopy = std::function<Recovery(const QString& extension, const std::function<WriteResult(const QString&)>&)>;
Recovery keepSnapshot(const Snapshot& taken, const CopyInProgress* progress, const KeepCopy& keep) {
  if (taken.plainOnly || taken.richExtension != QLatin1String("rtf"))
    return keep(taken.extension(), [&](const QString& path) { return writeSnapshot(taken, path, progress); });
  Recovery kept;
  const auto keepDocument = [&](const QTextDocument& doc) {
    const bool whole = rtf::wholeInPlainRtf(doc);
    kept = keep(whole ? QStringLiteral("rtf") : QStringLiteral("rtfd"), [&](const QString& path) {
      return writeDocument(doc, !whole, path, progress);
    });
    return WriteResult{kept.ok, kept.error};
  };
  // Made from its characters once, and written from what was made.
  if (taken.characters)
    (void)taken.characters->writtenBy(keepDocument);
  else
    (void)keepDocument(*taken.rich);
  return kept;
}

}  // namespace

EditJournal::ProgramOutput::ProgramOutput() { ++programOutputDepth; }
EditJournal::ProgramOutput::~ProgramOutput() { --programOutputDepth; }

EditJournal::EditJournal(QTextDocument* document, const DocumentSlot& slot, QObject* parent,
                         std::function<QString()> unnamed)
    : EditJournal(document,
                  Source{[&slot] { return slot.hooks().edited && slot.hooks().edited(); },
                         [&slot, unnamed = std::move(unnamed)] {
                           return slot.path().isEmpty() && unnamed ? unnamed() : slot.path();
                         }},
                  parent) {
  slot_ = &slot;
}

EditJournal::EditJournal(QTextDocument* document, Source source, QObject* parent)
    : QObject(parent),
      document_(document),
      mirror_(std::make_unique<TextMirror>(document, kLongestRichCopy)),
      source_(std::move(source)) {
  static std::once_flag registered;
  std::call_once(registered, [] { qAddPostRoutine(stopHandOvers); });
  pause_.setSingleShot(true);
  connect(&pause_, &QTimer::timeout, this, [this] { keepNow(); });
  connect(document_, &QTextDocument::contentsChanged, this, [this] { changed(); });
  connect(document_, &QTextDocument::modificationChanged, this, [this] { noteHeldSoon(); });
  held_.setSingleShot(true);
  held_.setInterval(0);
  connect(&held_, &QTimer::timeout, this, [this] { noteHeld(); });
  // A document that goes before its view's controller leaves nothing to copy; the writes
  // under way have their own snapshots of it.
  connect(document_, &QObject::destroyed, this, [this] {
    document_ = nullptr;
    pause_.stop();
    noteHeld();
  });
  journals().push_back(this);
}

EditJournal::~EditJournal() {
  auto& all = journals();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  noteViewHoldsNothing(this);
  again_ = false;
  waitForWrites();
}

void EditJournal::changed() {
  changed_ = true;
  noteHeldSoon();
  // A program's output waits for the user's next pause, or for the pause after the run.
  if (programOutputDepth > 0) return;
  // Typing that never pauses is copied all the same, once the first change waited long enough.
  if (!pause_.isActive()) {
    firstChange_.start();
    pause_.start(kPauseMs);
  } else if (firstChange_.elapsed() + kPauseMs < kLongestWaitMs) {
    pause_.start(kPauseMs);
  }
}

void EditJournal::keepNow() {
  pause_.stop();
  if (!changed_ || !document_) return;
  if (!source_.edited()) {
    // Loaded, or taken back by the user: nothing unsaved to keep.
    changed_ = false;
    callOffWrites();
    dropCopy();
    return;
  }
  if (!writes_.empty()) {
    again_ = true;
    return;
  }
  startWrite(true);
}

void EditJournal::startWrite(bool reuse) {
  changed_ = false;
  const QString intended = source_.intended();
  Snapshot taken;
  if (document_->characterCount() <= kLongestRichCopy) {
    // Many paragraphs go as their characters and formats (with their lists, pictures and
    // tables); what runs cannot carry, however many paragraphs, only in a clone.
    if (document_->blockCount() > kMostClonedParagraphs) taken.characters = LongTextTaken::asCharactersOf(*document_);
    if (!taken.characters) {
      // The clone has no thread: the writer's thread takes it over, and deletes it there.
      taken.rich.reset(document_->clone());
      taken.rich->moveToThread(nullptr);
    }
  }
  if (taken.rich || taken.characters)
    taken.richExtension = singleFile(intended) ? QStringLiteral("rtf") : QStringLiteral("rtfd");
  else
    taken = plainSnapshot(*document_, *mirror_);
  auto write = std::make_shared<Write>();
  write->number = ++started_;
  write->intended = intended;
  write->journal = this;
  writes_.push_back(write);
  const QString over = reuse ? copy_ : QString();
  ++writersGoing;
  try {
    std::thread([write, taken = std::move(taken), intended, over, what = source_.what]() mutable {
      Recovery kept = keepSnapshot(
          taken, &write->progress,
          [&](const QString& extension, const std::function<WriteResult(const QString&)>& writeCopy) {
            return writeRecoveryCopy(intended, over, extension, writeCopy, &write->progress,
                                     QDateTime::currentDateTime(), what);
          });
      taken = {};
      {
        const std::lock_guard lock(write->mutex);
        write->result = std::move(kept);
        write->done = true;
      }
      write->ended.notify_all();
      {
        const std::lock_guard lock(handOver());
        if (!applicationGone && !write->progress.calledOff())
          if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [weak = std::weak_ptr<Write>(write)] {
                  const std::shared_ptr<Write> ended = weak.lock();
                  if (ended && ended->journal) ended->journal->landed(ended);
                },
                Qt::QueuedConnection);
      }
      write.reset();
      --writersGoing;
    }).detach();
  } catch (const std::system_error&) {
    --writersGoing;
    write->done = true;
    write->result.error = QStringLiteral("No thread could be started to write it.");
    landed(write);
  }
}

void EditJournal::landed(const std::shared_ptr<Write>& write) {
  const auto it = std::find(writes_.begin(), writes_.end(), write);
  if (it == writes_.end()) return;  // called off, or taken when it was waited for
  writes_.erase(it);
  write->journal = nullptr;
  const Recovery& kept = write->result;
  if (kept.ok) {
    if (write->number > copyNumber_) {
      if (!copy_.isEmpty() && copy_ != kept.path) removeRecoveryCopy(copy_);
      copy_ = kept.path;
      copyNumber_ = write->number;
      noteHeldSoon();
    } else if (kept.path != copy_) {
      removeRecoveryCopy(kept.path);  // a newer copy landed first
    }
    failedBefore_ = false;
  } else {
    if (!failedBefore_)
      showErrMessageToConsole(
          QStringLiteral("Pravella: unsaved edits of \"%1\" could not be kept in the recovery "
                         "folder: %2\n")
              .arg(write->intended, kept.error)
              .toStdString());
    failedBefore_ = true;
    changed_ = true;  // tried again at the next change or run
  }
  if (again_ && writes_.empty() && onGuiThread()) {
    again_ = false;
    changed_ = true;
    changed();
  }
}

void EditJournal::callOffWrites() {
  for (const std::shared_ptr<Write>& write : writes_) {
    write->journal = nullptr;
    const QString placed = write->progress.callOff();
    if (!placed.isEmpty() && placed != copy_) removeRecoveryCopy(placed);
    // A program waiting for it before it runs goes on.
    { const std::lock_guard lock(write->mutex); }
    write->ended.notify_all();
  }
  writes_.clear();
}

void EditJournal::waitForWrites() {
  while (!writes_.empty()) {
    const std::shared_ptr<Write> write = writes_.front();
    {
      std::unique_lock lock(write->mutex);
      write->ended.wait(lock, [&write] { return write->done; });
    }
    landed(write);
  }
}

void EditJournal::dropCopy() {
  if (adopted_) return;
  removeRecoveryCopy(copy_);
  copy_.clear();
  noteHeldSoon();
}

bool EditJournal::holds() const { return adopted_ || source_.edited(); }

void EditJournal::noteHeld() {
  const bool held = document_ && holds();
  const bool copied = held && !copy_.isEmpty();
  if (held == heldNoted_ && copied == copyNoted_) return;
  heldNoted_ = held;
  copyNoted_ = copied;
  if (held)
    noteUnsavedView(this, source_.what.isEmpty() ? source_.intended() : source_.what, copied);
  else
    noteViewHoldsNothing(this);
}

void EditJournal::noteHeldSoon() {
  noteHeld();
  if (onGuiThread() && !held_.isActive()) held_.start();
}

void EditJournal::covered() {
  adopted_ = false;
  noteHeldSoon();
  pause_.stop();
  changed_ = false;
  again_ = false;
  callOffWrites();
  dropCopy();
}

bool EditJournal::secureNow() {
  pause_.stop();
  if (!document_ || !source_.edited()) return true;
  // The copy there, or what covered the text (a failed save's own copy), holds all it has;
  // unless another program took that copy away.
  const bool copyGone = !copy_.isEmpty() && !QFileInfo::exists(copy_);
  if (!changed_ && writes_.empty() && !copyGone) return true;
  const QString intended = source_.intended();
  const Snapshot taken = plainSnapshot(*document_, *mirror_);
  const Recovery kept = writeRecoveryCopy(
      intended, {}, taken.extension(),
      [&taken](const QString& path) { return writeSnapshot(taken, path, nullptr); }, nullptr,
      QDateTime::currentDateTime(), source_.what);
  if (!kept.ok) {
    showErrMessageToConsole(
        QStringLiteral("Pravella: unsaved edits of \"%1\" could not be kept in the recovery folder: %2\n")
            .arg(intended, kept.error)
            .toStdString());
    return false;
  }
  callOffWrites();
  if (!copy_.isEmpty() && copy_ != kept.path) removeRecoveryCopy(copy_);
  copy_ = kept.path;
  copyNumber_ = ++started_;
  noteHeld();
  changed_ = false;
  again_ = false;
  failedBefore_ = false;
  return true;
}

QString EditJournal::copy() {
  waitForWrites();
  return copy_;
}

void EditJournal::adopt(const QString& copy) {
  pause_.stop();
  callOffWrites();
  if (!copy_.isEmpty() && copy_ != copy) removeRecoveryCopy(copy_);
  copy_ = copy;
  adopted_ = true;
  copyNumber_ = ++started_;
  // Loading it into the view was no edit.
  changed_ = false;
  again_ = false;
  failedBefore_ = false;
  noteHeldSoon();
}

bool EditJournal::leave() {
  pause_.stop();
  if (document_ && source_.edited()) {
    // Written whole, formats and pictures too: the view is not ending, it can wait for it.
    const bool copyGone = !copy_.isEmpty() && !QFileInfo::exists(copy_);
    if (changed_ || copyGone) {
      again_ = false;
      startWrite(writes_.empty());
    }
    waitForWrites();
    pause_.stop();
    if (changed_) return false;  // it could not be written: the view keeps its text
  }
  callOffWrites();
  copy_.clear();
  adopted_ = false;
  changed_ = false;
  again_ = false;
  noteHeldSoon();
  return true;
}

void EditJournal::covered(const DocumentSlot& slot) {
  for (EditJournal* journal : journals())
    if (journal->slot_ == &slot) journal->covered();
}

std::function<void()> EditJournal::keepAllNow() {
  if (!onGuiThread()) return [] {};
  std::vector<std::shared_ptr<Write>> writes;
  for (EditJournal* journal : journals()) {
    if (journal->changed_ && journal->document_) {
      journal->pause_.stop();
      if (!journal->source_.edited()) {
        journal->keepNow();
      } else {
        // A write going on holds an older text: this one goes beside it, under a name of its own.
        journal->again_ = false;
        journal->startWrite(journal->writes_.empty());
      }
    }
    writes.insert(writes.end(), journal->writes_.begin(), journal->writes_.end());
  }
  return [writes = std::move(writes)] {
    for (const std::shared_ptr<Write>& write : writes) {
      std::unique_lock lock(write->mutex);
      write->ended.wait(lock, [&write] { return write->done || write->progress.calledOff(); });
    }
  };
}

bool EditJournal::secureAll() {
  bool all = true;
  for (EditJournal* journal : journals())
    if (!journal->secureNow()) all = false;
  return all;
}

void EditJournal::settleAll() {
  for (EditJournal* journal : journals()) {
    journal->pause_.stop();
    if (journal->source_.edited()) {
      if (journal->document_) journal->secureNow();
      continue;
    }
    journal->changed_ = false;
    journal->callOffWrites();
    journal->dropCopy();
  }
}

bool EditJournal::writesGoing() { return writersGoing.load() > 0; }

void EditJournal::programsDone() {
  for (EditJournal* journal : journals())
    if (journal->changed_ && journal->document_ && !journal->pause_.isActive()) {
      journal->firstChange_.start();
      journal->pause_.start(kPauseMs);
    }
}

}  // namespace pravella
