// The memo's document moved, renamed or sent to the Trash by another view (the finder, the
// day list, Delete Marked): the memo follows it to its new place, or, once it went to the Trash,
// keeps its text to be read and copied and writes it nowhere unasked.

#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>

#include "diary/day_documents.h"
#include "diary/day_folders.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/pravella.h"
#include "editors/edit_journal.h"
#include "editors/open_documents.h"
#include "editors/recovered_edits.h"
#include "editors/ui/document_save.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/trashed_document.h"
#include "platform/console_log.h"
#include "platform/rich_text_file.h"

namespace {

QString fileNameOf(const QString& path) { return path.section(QLatin1Char('/'), -1); }

}  // namespace

void Calcndar::followMovedDocument(const QString& path) {
  nowDisplayedDocument_ = path;
  // The field names what a save writes; the old name there would make the document again.
  window_->editingDiaryFileName()->setText(pravella::withoutExtension(fileNameOf(path)));
  refreshDiaryFilesAfterMove();
}

void Calcndar::letGoOfTrashedDocument() {
  const QString gone = nowDisplayedDocument_;
  const QString name = pravella::documentDisplayName(fileNameOf(gone));
  mainTextView* memo = window_->documentView();
  // Edits held until now belong to no file: the recovery folder keeps them, as every other
  // view's, and the memo holds nothing unsaved from here on.
  const bool edited = window_->isWindowModified();
  const pravella::TrashedDocumentEdits edits = pravella::keepEditsOfTrashedDocument(
      memo, gone, edited,
      [memo](const QString& path) { return pravella::writeRtfdFile(path, *memo->document()); },
      QStringLiteral("rtfd"));
  if (edited && edits.kept) {
    pravella::EditJournal::covered(*memoSlot_);
    window_->setWindowModified(false);
    if (autoSaveTimer_) autoSaveTimer_->stop();
  }
  nowDisplayedDocument_.clear();
  trashedDocument_ = gone;
  QLineEdit* field = window_->editingDiaryFileName();
  field->clear();
  field->setReadOnly(false);
  memo->setReadOnly(false);
  adjustSaveDurtyButton();
  refreshDiaryFilesAfterMove();
  const QString stays =
      QStringLiteral(" Its text stays here; what you type into it is saved only where you choose.");
  trashedNotice_ = (edited ? edits.message : QStringLiteral("\"%1\" went to the Trash.").arg(name)) + stays;
  window_->statusBar()->showMessage(trashedNotice_);
}

void Calcndar::clearTrashedNotice() {
  // Once the memo is saved or replaced, the line no longer holds, nor the rule of its text.
  if (!trashedNotice_.isEmpty() && window_->statusBar()->currentMessage() == trashedNotice_)
    window_->statusBar()->clearMessage();
  trashedNotice_.clear();
  trashedDocument_.clear();
}

bool Calcndar::saveTextOfTrashedDocument(bool withPanel) {
  // Written into the day unasked, it would bring the document back out of the Trash: the user
  // says where it goes. With no one to ask, the end keeps it in the recovery folder, and an
  // automatic save leaves it to the copy kept against a crash.
  if (endingUnattended_) {
    mainTextView* memo = window_->documentView();
    const pravella::Recovery kept = pravella::keepInRecovery(
        trashedDocument_,
        [memo](const QString& path) { return pravella::writeRtfdFile(path, *memo->document()); },
        QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed, QStringLiteral("rtfd"));
    if (kept.ok) pravella::EditJournal::covered(*memoSlot_);
    showErrMessageToConsole(
        (kept.ok ? QStringLiteral(
                       "Pravella: the text typed into \"%1\", which went to the Trash, was kept in %2\n")
                       .arg(trashedDocument_, kept.path)
                 : QStringLiteral(
                       "Pravella: the text typed into \"%1\", which went to the Trash, is not kept: %2\n")
                       .arg(trashedDocument_, kept.error))
            .toStdString());
    return kept.ok;
  }
  if (!withPanel || autoSaving_) return true;
  // The panel opens on the shown day, which needs its folder; made for the panel alone, it goes
  // again when nothing was saved into it.
  const pravella::ProvisionalDayFolder forPanel(selectedDay_.year(), selectedDay_.month(),
                                                selectedDay_.day());
  if (!forPanel.ok()) {
    alert(QStringLiteral("Can't create a diary folder !"), dayFolder(), {QStringLiteral("OK")});
    return false;
  }
  const QString chosen =
      chooseNewDocumentPath(dayFolder(), pravella::withoutExtension(fileNameOf(trashedDocument_)));
  if (chosen.isEmpty()) return false;
  if (!writeMemo(chosen).ok()) return false;
  nowDisplayedDocument_ = QFileInfo(chosen).absolutePath() + QLatin1Char('/') + fileNameOf(chosen);
  return finishSave(nowDisplayedDocument_, true);
}

void Calcndar::refreshDiaryFilesAfterMove() {
  // A day whose last memo went elsewhere loses its mark; a day whose folder went shows no rows
  // (the listing makes no folder).
  refreshCalendar();
  showDiaryFiles();
  selectShownDocumentRow();
}

void Calcndar::dayFolderChanged() {
  // The month list lets go of the day's documents another program took away, as this list does.
  if (Pravella_X) Pravella_X->forgetGoneDocuments(dayFolder());
  // Our own saves and renames list the day themselves: only what changed the names listed
  // (another view, another program, the folder moved away) takes the list again.
  if (pravella::listDiaryFiles(dayFolder()) == diaryFiles_) return;
  refreshDiaryFilesAfterMove();
}
