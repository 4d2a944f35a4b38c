#pragma once
// Every paste and drop into an editable text view of the application passes one filter on the
// application, whichever window or drawer the view lives in:
//
// - Nothing to paste does nothing. Where no program owns the clipboard (after a restart of the
//   desktop, or once the program that copied has ended) it hands over data with no formats, and
//   Qt's text editors (QTextEdit, QPlainTextEdit) end the process on such data. Ctrl+V and
//   Shift+Insert, Ctrl+Shift+Insert and the middle button's selection paste, and a drop of
//   data that holds nothing are taken here and go no further. The context menu's Paste, greyed
//   by the editors for such data, can still find the program that copied gone once chosen:
//   the editors' own insert (editors/ui/guarded_text_edit.h) refuses it through
//   `insertIfUsable`. Pastes that programs and buttons ask for go through `pasteIntoView`.
// - A paste or drop of more text than a view lays out in a moment is refused with its size on
//   the status line: laid out in one go it would hold the window (and the end) for minutes.
// - Before a paste that takes a while, what was typed is secured (the edit copies).

#include <QtGlobal>

#include <functional>

class QMimeData;
class QTextEdit;
class QString;
class QWidget;

namespace pravella {

// Pastes and drops of text longer than this are refused.
inline constexpr qsizetype kLargestPaste = qsizetype{1} << 20;
// Before a paste longer than this, the edits are secured first.
inline constexpr qsizetype kSecureBeforePasteFrom = qsizetype{64} << 10;

// Installs the filter on the application for as long as `mainWindow` lives. A refusal is told
// on the status line of the view's window, or of `mainWindow` when that has none.
void guardPastesAndDrops(QWidget* mainWindow);

// True when `mime` holds nothing: no data, no formats, or only formats without bytes (an empty
// list of addresses).
bool holdsNothing(const QMimeData* mime);

// The text `view` would take from `mime` (its rich text where it takes rich text).
qsizetype pastedLength(const QWidget* view, const QMimeData& mime);

// The message for a refused paste (or drop) of `length` characters.
QString tooLongToPasteMessage(qsizetype length, bool drop = false);

// The insert of pasted or dropped data into the text editor `view`: another program's clipboard
// or selection is read once, and what holds nothing, nothing `usable` takes, or more than a view
// takes at once (refused as a key's paste is) goes nowhere; the rest goes in by `insert`.
void insertIfUsable(QWidget* view, const QMimeData* source,
                    const std::function<bool(const QMimeData&)>& usable,
                    const std::function<void(const QMimeData&)>& insert);

// The view's paste of the clipboard, for the commands of programs and buttons: nothing on the
// clipboard does nothing, too much is refused as a key's paste is.
void pasteIntoView(QTextEdit* view);

// For text a program puts into a text view other than through a paste of the clipboard (one
// view's text pasted into another, an insert): false when `length` characters may go in, the
// edits secured first where it takes a while; true when it is refused as a key's paste of that
// size is, said on the status line of the view's window.
bool refusedProgramInsert(QWidget* view, qsizetype length);

}  // namespace pravella
