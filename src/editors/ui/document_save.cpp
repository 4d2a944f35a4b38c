#include "editors/ui/document_save.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

#include "diary/day_documents.h"
#include "editors/edit_journal.h"
#include "editors/recovered_edits.h"
#include "editors/ui/gone_document.h"
#include "platform/console_log.h"

namespace pravella {

namespace {

enum class Choice { KeepBoth, KeepMine, KeepDisk, Cancel };

QString shownName(const QString& path) { return documentDisplayName(QFileInfo(path).fileName()); }

Choice ask(QWidget* parent, const QString& target) {
  switch (askAboutChangedDocument(parent, shownName(target), shownName(keepBothPath(target)))) {
    case ChangedAnswer::KeepMine:
      return Choice::KeepMine;
    case ChangedAnswer::KeepDisk:
      return Choice::KeepDisk;
    case ChangedAnswer::Cancel:
      return Choice::Cancel;
    default:
      return Choice::KeepBoth;
  }
}

class CloseSaver : public QObject {
 public:
  CloseSaver(QWidget* drawer, QObject* owner, std::function<bool()> save)
      : QObject(drawer), owner_(owner), save_(std::move(save)) {
    drawer->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && watched == parent() && owner_ && !save_()) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QObject> owner_;
  std::function<bool()> save_;
};

// The writers say on the console why a write failed; the Trash's refusal is said here.
DocumentSave failed(const QString& error) {
  DocumentSave result;
  result.error = error;
  return result;
}

// `write` to `target`, which the view then shows.
DocumentSave writtenTo(DocumentSlot& slot, const QString& target, const DocumentWriter& write) {
  const WriteResult written = write(target);
  if (!written) return failed(written.error);
  slot.wrote(target);
  DocumentSave result;
  result.outcome = SaveOutcome::Written;
  result.path = target;
  return result;
}

}  // namespace

ChangedAnswer askAboutChangedDocument(QWidget* parent, const QString& name, const QString& beside) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Document Changed"),
                  QStringLiteral("\"%1\" was changed in another view or by another program since it was "
                                 "shown here.")
                      .arg(name),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("documentChangedPanel"));
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(QStringLiteral("Keep Both saves your text beside it as \"%1\". Keep Mine moves the "
                                        "other version to the Trash; keeping the disk's version moves yours "
                                        "there.")
                             .arg(beside));
  QPushButton* both = box.addButton(QString::fromLatin1(kKeepBoth), QMessageBox::AcceptRole);
  QPushButton* mine = box.addButton(QString::fromLatin1(kKeepMine), QMessageBox::DestructiveRole);
  QPushButton* disk = box.addButton(QString::fromLatin1(kKeepDisk), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QString::fromLatin1(kCancel), QMessageBox::RejectRole);
  // Return and Escape both lose nothing; Escape changes nothing either.
  box.setDefaultButton(both);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == mine) return ChangedAnswer::KeepMine;
  if (box.clickedButton() == disk) return ChangedAnswer::KeepDisk;
  // A box closed some other way writes nothing.
  return box.clickedButton() == both ? ChangedAnswer::KeepBoth : ChangedAnswer::Cancel;
}

namespace {

// `taken`: a file stands at `target` that is not the one the view shows; it is asked about as
// one changed on disk.
DocumentSave writeOrAsk(DocumentSlot& slot, const QString& target, const DocumentWriter& write,
                        QWidget* parent, bool taken = false) {
  DocumentSave result;
  const auto writeTarget = [&] { return writtenTo(slot, target, write); };
  const bool conflict = (slot.shows(target) && slot.changedOnDisk()) || taken;
  if (!conflict) return writeTarget();

  const Choice choice = UnattendedSaves::active() ? Choice::KeepBoth : ask(parent, target);
  if (choice == Choice::Cancel) {
    // Nothing written: the edit stays unsaved in the view (and in its copy against a crash).
    result.outcome = SaveOutcome::Declined;
    return result;
  }
  if (choice == Choice::KeepMine) {
    const TrashResult trashed = moveToTrash(target);
    if (!trashed.ok) {
      showErrMessageToConsole((trashed.error + QLatin1Char('\n')).toStdString());
      return failed(trashed.error);
    }
    return writeTarget();
  }

  // Both other answers keep the file as it is; the view's text goes beside it.
  const QString copy = keepBothPath(target);
  const WriteResult written = write(copy);
  if (!written) return failed(written.error);
  if (choice == Choice::KeepDisk) {
    // Given up, yet not lost: it waits in the Trash, named to go back beside the file.
    const TrashResult trashed = moveToTrash(copy);
    if (!trashed.ok) showErrMessageToConsole((trashed.error + QLatin1Char('\n')).toStdString());
    result.outcome = SaveOutcome::KeptDisk;
    result.path = trashed.ok ? trashed.trashedPath : copy;
  } else {
    result.outcome = SaveOutcome::KeptBoth;
    result.path = copy;
  }
  const DocumentSlot::Hooks& hooks = slot.hooks();
  if (result.outcome == SaveOutcome::KeptBoth && hooks.follow) {
    slot.wrote(copy);
    hooks.follow(copy);
  } else {
    const QString shown = slot.path();
    if (hooks.reload) hooks.reload();
    slot.shown(shown);
  }
  return result;
}

// The save of a view whose file is gone: `target` is that file, or a package made beside it.
DocumentSave saveInPlaceOfGone(DocumentSlot& slot, const QString& target, const DocumentWriter& write,
                               QWidget* parent) {
  const QString gone = slot.path();
  DocumentSave result;
  if (UnattendedSaves::active()) {
    result.gone = true;
    // No one to ask: the recovery folder keeps the text, and the next start offers it.
    const Recovery kept =
        keepEditOfGoneDocument(parent, gone, write, fileExtension(QFileInfo(target).fileName()), &slot);
    result.error = QStringLiteral("\"%1\" was moved or removed by another program.").arg(gone);
    if (kept.ok) {
      result.recovered = kept.path;
      EditJournal::covered(slot);
    }
    return result;
  }
  const QString folder = QFileInfo(target).absolutePath();
  const GoneAnswer answer = askAboutGoneDocument(parent, gone, QFileInfo(folder).isDir());
  if (answer == GoneAnswer::KeepUnsaved) {
    result.outcome = SaveOutcome::Declined;
    return result;
  }
  if (answer == GoneAnswer::SaveThere) {
    // The folder may have gone while the question was up: it is never made again.
    if (!QFileInfo(folder).isDir()) {
      result.error = QStringLiteral("The folder %1 is gone; nothing was saved.").arg(folder);
      return result;
    }
    // So may a file have come there (put back, or another of that name): it is no longer gone,
    // and is written over only as one changed on disk is, asked.
    const QFileInfo there(target);
    if (there.exists() || there.isSymLink() || !slot.gone())
      return writeOrAsk(slot, target, write, parent, (there.exists() || there.isSymLink()) && !slot.shows(target));
    return writtenTo(slot, target, write);
  }
  const QString chosen = chooseElsewhereForGone(parent, gone);
  if (chosen.isEmpty()) {
    result.outcome = SaveOutcome::Declined;
    return result;
  }
  const WriteResult written = write(chosen);
  if (!written) return failed(written.error);
  slot.wrote(chosen);
  if (slot.hooks().follow) slot.hooks().follow(chosen);
  result.outcome = SaveOutcome::Elsewhere;
  result.path = chosen;
  return result;
}

// Whether `target` is the slot's file or lies beside it (a package made from it): a place the
// user chose elsewhere is not asked about.
bool inPlaceOfShown(const DocumentSlot& slot, const QString& target) {
  const QString shown = QDir::cleanPath(QFileInfo(slot.path()).absoluteFilePath());
  const QString written = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
  return written == shown || QFileInfo(written).absolutePath() == QFileInfo(shown).absolutePath();
}

QString changedElsewhereMessage(const QString& path);
QStatusBar* statusBarOf(QWidget* view);

}  // namespace

DocumentSave saveDocumentGuarded(DocumentSlot& slot, const QString& target, const DocumentWriter& write,
                                 QWidget* parent) {
  // A file that is gone is not as the view loaded it: it is not made again unasked.
  if (!slot.path().isEmpty() && slot.gone() && inPlaceOfShown(slot, target)) {
    DocumentSave saved = saveInPlaceOfGone(slot, target, write, parent);
    if (saved.outcome == SaveOutcome::Written) forgetRecovery(target, &slot);
    if (saved.ok()) EditJournal::covered(slot);
    return saved;
  }
  const bool wasChangedElsewhere = slot.changedElsewhere();
  DocumentSave saved = writeOrAsk(slot, target, write, parent);
  // Whichever version was kept, the other view's save is no longer pending in this one.
  if (saved.ok() && wasChangedElsewhere)
    if (QStatusBar* bar = statusBarOf(parent);
        bar && bar->currentMessage() == changedElsewhereMessage(target))
      bar->clearMessage();
  if (saved.outcome == SaveOutcome::Written) forgetRecovery(target, &slot);
  // The view's whole text is in a file now: its copy kept against a crash goes.
  if (saved.ok()) EditJournal::covered(slot);
  if (saved.ok() || !UnattendedSaves::active()) return saved;
  // No one is there to try again: the text goes where it can be found at the next start.
  const Recovery kept =
      keepInRecovery(target, write, QDateTime::currentDateTime(), RecoveryReason::FailedSave, {}, &slot);
  if (kept.ok) {
    saved.recovered = kept.path;
    EditJournal::covered(slot);
    showErrMessageToConsole(
        QStringLiteral("Pravella: \"%1\" could not be saved (%2); the edit was kept in %3\n")
            .arg(target, saved.error, kept.path)
            .toStdString());
  } else {
    showErrMessageToConsole(
        QStringLiteral("Pravella: the edit of \"%1\" is not saved: %2; nor in any recovery "
                       "folder: %3\n")
            .arg(target, saved.error, kept.error)
            .toStdString());
  }
  return saved;
}

void saveBeforeClosing(QWidget* drawer, QObject* owner, std::function<bool()> save) {
  if (drawer && save) new CloseSaver(drawer, owner, std::move(save));
}

namespace {

QString changedElsewhereMessage(const QString& path) {
  return QStringLiteral(
             "\"%1\" was saved in another view; your changes here are kept, and saving them asks which "
             "to keep.")
      .arg(shownName(path));
}

QStatusBar* statusBarOf(QWidget* view) {
  auto* window = view ? qobject_cast<QMainWindow*>(view->window()) : nullptr;
  return window ? window->statusBar() : nullptr;
}

}  // namespace

// The view whose edits the status line speaks of: another view of the same file that saves or
// moves on must not take the line back.
constexpr char kChangedElsewhereView[] = "changedElsewhereView";

void markChangedElsewhere(QWidget* view, const QString& path) {
  QStatusBar* bar = statusBarOf(view);
  if (!bar) return;
  bar->showMessage(changedElsewhereMessage(path));
  bar->setProperty(kChangedElsewhereView, QVariant::fromValue<QObject*>(view));
}

void clearChangedElsewhere(QWidget* view, const QString& path) {
  QStatusBar* bar = statusBarOf(view);
  if (!bar || path.isEmpty() || bar->property(kChangedElsewhereView).value<QObject*>() != view) return;
  if (bar->currentMessage() == changedElsewhereMessage(path)) bar->clearMessage();
}

}  // namespace pravella
