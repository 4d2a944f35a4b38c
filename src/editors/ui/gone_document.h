#pragma once
// The file a view loaded is no longer where it was: another program moved or removed it, or a
// folder it lay in. A save never makes it again there unasked, and never makes a folder it
// left: with someone to ask, the question offers to save it there again (only while its folder
// is still there), to save it elsewhere, or to keep it unsaved (Escape and Return); with no one
// to ask (the automatic save, the end), the edit goes to the recovery folder and the view's
// status line says so.

#include <QString>
#include <functional>

#include "editors/recovered_edits.h"
#include "platform/atomic_file.h"

class QWidget;

namespace pravella {

enum class GoneAnswer { SaveThere, SaveElsewhere, KeepUnsaved };

// The answers of the question; the panel's buttons carry these texts.
inline constexpr const char* kSaveThereAgain = "Save It &There Again";
inline constexpr const char* kSaveElsewhere = "Save &Elsewhere\u2026";
inline constexpr const char* kKeepUnsaved = "&Keep It Unsaved";

// Asks what to do with the view's text of `gone`; without its folder, saving there is not
// offered.
GoneAnswer askAboutGoneDocument(QWidget* parent, const QString& gone, bool folderThere);

// Where the text of `gone` is to go instead: a save panel opened on the nearest folder of it
// that is still there. Empty when the user cancelled.
QString chooseElsewhereForGone(QWidget* parent, const QString& gone);

// The main window's save panel, which asks before a taken name is replaced; without one, the
// plain save panel.
using ElsewherePanel = std::function<QString(QWidget* parent, const QString& folder, const QString& name)>;
void setElsewherePanel(ElsewherePanel panel);

// Keeps the view's text of `gone` in the recovery folder (written with `write`, of the kind
// `extension` when it is not `gone`'s own) and says so on the status line of `view`'s window
// and on the console. `owner` (the view's slot, say) keeps one view's copy from taking the
// place of another view's copy of the same document. The lines name `went` as what was moved or
// removed when that is not `gone` itself (a memo whose tables `gone` stayed).
Recovery keepEditOfGoneDocument(QWidget* view, const QString& gone,
                                const std::function<WriteResult(const QString&)>& write,
                                const QString& extension = {}, const void* owner = nullptr,
                                const QString& went = {});

}  // namespace pravella
