#pragma once
// The one way a memo view writes the document it shows. When the file changed on disk since
// the view read it (another view saved it, or another program), it is never simply written
// over: the user chooses to keep the disk's version, their own (the other goes to the Trash)
// or both (theirs saved beside it as "name (2)"), or cancels (nothing is written); a save no
// one is asked about keeps both.
// When the file is gone (another program moved or removed it, or its folder), it is never made
// again unasked (editors/ui/gone_document.h).
// After the write every other view of the file reads it again or is told it changed.

#include <QString>
#include <functional>

#include "editors/open_documents.h"
#include "platform/atomic_file.h"

class QObject;
class QWidget;

namespace pravella {

enum class SaveOutcome {
  Written,   // the view's text is in the file it shows
  KeptBoth,  // the file stays; the view's text went beside it (DocumentSave::path)
  KeptDisk,  // the file stays; the view's text went to the Trash and the view shows the file
  // The shown file was gone: the view's text went where the user chose (DocumentSave::path),
  // which the view shows from now on.
  Elsewhere,
  // The user kept the text unsaved (the file was gone, or changed and the question cancelled):
  // nothing was written, and no alert is due.
  Declined,
  Failed,  // nothing of the view's text was written (DocumentSave::error); it keeps its edits
};

struct DocumentSave {
  SaveOutcome outcome = SaveOutcome::Failed;
  QString path;   // where the view's text was written
  QString error;  // a sentence for the user when Failed
  // Failed unattended: where the view's text was kept instead (the recovery folder), or empty
  // when even that could not be written.
  QString recovered;
  // The file the view loaded was no longer there; with no one to ask, its text went to the
  // recovery folder (`recovered`) and the status line said so: no alert is due.
  bool gone = false;
  bool ok() const { return outcome != SaveOutcome::Failed && outcome != SaveOutcome::Declined; }
  // The view's text is in a file: where it belongs, or (its file gone, no one to ask) in the
  // recovery folder, which the next start offers. An end may go on.
  bool secured() const { return ok() || (gone && !recovered.isEmpty()); }
};

using DocumentWriter = std::function<WriteResult(const QString& path)>;

// Writes the view's text to `target` with `write`, asking first (a panel on `parent`) when the
// slot shows `target` and the file changed since. Afterwards the slot shows what the view now
// holds: the target, the "name (2)" copy when the view follows it (Hooks::follow), or the
// target read again. A save no one watches (UnattendedSaves) that fails keeps the text in the
// recovery folder (editors/recovered_edits.h) and says on the console where, or that it could
// not be kept at all.
DocumentSave saveDocumentGuarded(DocumentSlot& slot, const QString& target, const DocumentWriter& write,
                                 QWidget* parent);

// The answers of the question; the panel's buttons carry these texts.
inline constexpr const char* kKeepBoth = "Keep Both";
inline constexpr const char* kKeepMine = "Keep Mine";
inline constexpr const char* kKeepDisk = "Keep the Disk's Version";
inline constexpr const char* kCancel = "Cancel";

enum class ChangedAnswer { KeepBoth, KeepMine, KeepDisk, Cancel };
// The question asked before a view's text goes over `name` (as the user knows it), changed in
// another view or by another program since it was shown; `beside` names where Keep Both puts
// the text. Return and Escape lose nothing: Return keeps both; Escape (and closing the box) is
// Cancel, which writes nothing at all: the edit stays unsaved in its view.
ChangedAnswer askAboutChangedDocument(QWidget* parent, const QString& name, const QString& beside);

// A drawer's close button saves the text view it holds before the drawer goes, as closing it
// any other way does; when `save` fails the drawer stays open with the edits in it. Nothing is
// called once `owner` (the view's controller) has gone.
void saveBeforeClosing(QWidget* drawer, QObject* owner, std::function<bool()> save);

// Says on the status line of `view`'s window that its file was saved elsewhere while the view
// holds edits of its own (the view's next save asks which to keep).
void markChangedElsewhere(QWidget* view, const QString& path);
// Takes that back once it is over: the view saved the file (whichever version was kept) or
// shows another one.
void clearChangedElsewhere(QWidget* view, const QString& path);

}  // namespace pravella
