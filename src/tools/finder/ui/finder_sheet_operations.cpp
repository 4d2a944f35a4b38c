/*
 * Carries out the finder sheet's commands on the browsed or shown item: back and forward through
 * history, marking, Delete and Move Marked, and delete, duplicate and new folder. history_ keeps
 * the visited paths and marks_ the marked ones, while a_ supplies the window, the buttons, the
 * mark switch, the progress bar and the callbacks that reload, move and preview the browser. After
 * each change to the disk, the browser is reloaded and set to a path, and checkMark(shown())
 * brings the switch back in line with the marks. Protected folders are refused before any question
 * is asked, and the user must pick the Delete or Duplicate button before anything goes.
 */
#include "tools/finder/ui/finder_sheet_operations.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

#include "diary/day_documents.h"
#include "diary/document_companions.h"
#include "platform/console_log.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound_player.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/finder/finder_file_operations.h"
#include "tools/finder/finder_files.h"

namespace pravella {

namespace {

// QFileInfo::path() is the directory part, so "/a/b/c.txt" gives "/a/b".
QString parentOf(const QString& path) { return QFileInfo(path).path(); }

// One console line for each error, each ending in its own newline.
void reportToConsole(const QStringList& errors) {
  for (const QString& e : errors) showErrMessageToConsole((e + QLatin1Char('\n')).toStdString());
}

}  // namespace

// A directory with the extension rtfd fails this test, so every check here treats it as a
// document.
bool isFinderFolder(const QString& path) {
  return QFileInfo(path).isDir() && fileExtension(path) != QLatin1String("rtfd");
}

// ---------------------------------------------------------------------------------------
// History

void FinderSheetOperations::addRireki(const QString& path) {
  // While the browser stands on a folder, nothing is recorded.
  if (isFinderFolder(browsed())) return;
  history_.add(path);
  adjustRireki();
}

void FinderSheetOperations::adjustRireki() {
  // The buttons' states come from history_, which is told whether the browser is on a folder; a
  // missing button is skipped.
  const FinderHistory::Buttons b = history_.buttons(isFinderFolder(browsed()));
  if (a_.backButton) a_.backButton->setEnabled(b.back);
  if (a_.forwardButton) a_.forwardButton->setEnabled(b.forward);
}

void FinderSheetOperations::deleteRirekiFile(const QString& path) { history_.remove(path); }

// isFinderFolder is passed as the test for which entry to drop.
void FinderSheetOperations::checkRirekiFile() { history_.removeFirstFolder(isFinderFolder); }

void FinderSheetOperations::rirekiNextAction() {
  // The open document is saved before the browser leaves it, and folder entries are pruned before
  // the step.
  call(a_.saveDocument);
  checkRirekiFile();
  showHistoryEntry(history_.next());
}

void FinderSheetOperations::rirekiBeforeAction() {
  call(a_.saveDocument);
  checkRirekiFile();
  showHistoryEntry(history_.before());
}

void FinderSheetOperations::showHistoryEntry(const std::optional<QString>& entry) {
  // With no entry that way, nothing changes, not even the buttons.
  if (!entry) return;
  if (a_.setBrowserPath) a_.setBrowserPath(*entry);
  // The preview is cleared and redrawn for the new path, and the buttons are adjusted last, once
  // the browser has moved.
  call(a_.clearPreview);
  call(a_.previewBrowsed);
  adjustRireki();
}

// ---------------------------------------------------------------------------------------
// Marks

void FinderSheetOperations::setMark(bool on) {
  // Only the switch moves; marks_ is left as it is.
  if (a_.markSwitch) a_.markSwitch->setChecked(on);
}

void FinderSheetOperations::addMarkWithPath(const QString& path) {
  marks_.add(path);
  setMark(true);
}

void FinderSheetOperations::deleteMarkWithPath(const QString& path) {
  // The switch goes off only when the path really was marked.
  if (!marks_.remove(path)) return;
  setMark(false);
}

bool FinderSheetOperations::checkMark(const QString& path) {
  const bool marked = marks_.contains(path);
  setMark(marked);
  return marked;
}

void FinderSheetOperations::MarkSwitchAction() {
  const QString path = shown();
  const QFileInfo info(path);
  if (path.isEmpty() || !(info.exists() || info.isSymLink())) {
    // Nothing shown, or a new document not written yet: nothing to mark, and never the folder
    // the browser was left on, which a Delete Marked would then take whole.
    setMark(false);
    playFeedbackSound(QStringLiteral("Basso"));
    return;
  }
  // The switch has already been flipped by the user: its new state decides whether the item is
  // added or removed.
  if (a_.markSwitch && a_.markSwitch->isChecked())
    addMarkWithPath(path);
  else
    deleteMarkWithPath(path);
}

void FinderSheetOperations::itemTrashed(const QString& path) {
  // Called when an item goes elsewhere: its mark is dropped, and the switch follows the shown
  // item.
  marks_.forget(path);
  checkMark(shown());
}

void FinderSheetOperations::itemMoved(const QString& oldPath, const QString& newPath) {
  // A moved item keeps its mark under its new path.
  marks_.follow(oldPath, newPath);
  checkMark(shown());
}

void FinderSheetOperations::deleteMarkAction() {
  marks_.clear();
  setMark(false);
}

namespace {

// The names of `items`, one a line, at most 15 of them and then how many more.
QString itemList(const QStringList& items) {
  // 20 items give 15 names and then "... and 5 more".
  constexpr int kShown = 15;
  QStringList lines;
  for (int i = 0; i < items.size() && i < kShown; ++i) lines << items[i];
  if (items.size() > kShown) lines << QStringLiteral("... and %1 more").arg(items.size() - kShown);
  return lines.join(u'\n');
}

// The entries in a folder.
qsizetype itemsIn(const QString& folder) {
  // Hidden and system entries are counted; . and .. are not.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
}

QString countOf(qsizetype items) {
  // Only exactly one is singular: 0 gives "0 items".
  return items == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items);
}

// What the Trash takes with `item`: a folder's content, counted, and a memo's tables and pages
// (unless another document of its name stays outside `going`).
QString goingAlong(const QString& item, const QStringList& going) {
  // A folder with 3 entries gives ", a folder with 3 items in it".
  if (!isFinderFolder(item)) return companionsGoingNote(item, going);
  const qsizetype inside = itemsIn(item);
  return inside == 0 ? QStringLiteral(", an empty folder")
                     : QStringLiteral(", a folder with %1 in it").arg(countOf(inside));
}

// The items a Delete Marked takes, each with what goes along.
QStringList deletionLines(const QStringList& items) {
  QStringList lines;
  // Each item is weighed against the whole list, so a companion that is marked too counts as
  // going.
  for (const QString& item : items) lines << item + goingAlong(item, items);
  return lines;
}

}  // namespace

// Any protected item stops the whole action, the unprotected ones included; a single alert lists
// every refused item, and true is returned.
bool FinderSheetOperations::refusedProtected(const QString& title, const QStringList& items) {
  QStringList refused;
  for (const QString& item : items)
    if (finder::isProtectedFolder(item)) refused << item;
  if (refused.isEmpty()) return false;
  playFeedbackSound(QStringLiteral("Basso"));
  dialogs::alert(a_.window, title,
                 QStringLiteral("The diary or the desktop needs these folders; nothing was done:\n") +
                     itemList(refused));
  return true;
}

void FinderSheetOperations::deleteMarkedFiles() {
  if (marks_.isEmpty()) return;
  // Checked before the question, so a protected folder never reaches the confirmation.
  if (refusedProtected(QStringLiteral("Delete"), marks_.entries())) return;
  // Only kOther, the Delete button, goes on; any other answer stops.
  if (dialogs::alert(a_.window, QStringLiteral("Delete"),
                     QStringLiteral("Do you want to delete All Marked Files?\n") +
                         itemList(deletionLines(marks_.entries())),
                     QStringLiteral("Cancel"), QString(), QStringLiteral("Delete")) != dialogs::kOther)
    return;
  // The folder to come back to is taken before trashing, since the browsed item itself may go.
  const QString folder = parentOf(browsed());
  const MarkedItemsOutcome outcome = trashMarkedItems(marks_);
  afterMarkedItems(folder, outcome.errors);
  // The window speaks only when items were left behind; errors alone go to the console through
  // afterMarkedItems.
  if (!outcome.failed.isEmpty()) {
    // Stopped halfway: what stayed, why, and what went.
    QString message = outcome.errors.join(u'\n');
    message += outcome.moved.isEmpty() ? QStringLiteral("\nNothing went to the Trash.")
                                       : QStringLiteral("\nMoved to the Trash:\n") + itemList(outcome.moved);
    dialogs::alert(a_.window, QStringLiteral("Delete Marked"), message);
  }
}

void FinderSheetOperations::moveMarkedFiles() {
  if (marks_.isEmpty()) return;
  if (refusedProtected(QStringLiteral("Move"), marks_.entries())) return;
  const QString start = parentOf(browsed());
  const QString target = dialogs::chooseFolder(a_.window, QStringLiteral("Select Folder !"), start);
  if (target.isEmpty()) return;
  // The bar runs from 0 to the number marked, and the callback's count becomes its value.
  const int count = static_cast<int>(marks_.size());
  if (a_.progress) a_.progress->setRange(0, count);
  const MarkedItemsOutcome outcome = moveMarkedItems(marks_, target, [this](int waiting) {
    if (!a_.progress) return;
    a_.progress->setValue(waiting);
    // repaint draws at once rather than waiting for the event loop, so the bar moves while the
    // items are moved.
    a_.progress->repaint();
  });
  if (a_.progress) a_.progress->setValue(0);
  afterMarkedItems(start, outcome.errors);
  // What stayed marked, and why (a memo's tables that could not follow it), where it is seen,
  // and what did move: the action stopped halfway.
  if (!outcome.errors.isEmpty()) {
    QString message = outcome.errors.join(u'\n');
    message += outcome.moved.isEmpty() ? QStringLiteral("\nNothing was moved.")
                                       : QStringLiteral("\nMoved:\n") + itemList(outcome.moved);
    dialogs::alert(a_.window, QStringLiteral("Move Marked"), message);
  }
}

// Shared ending for both marked actions: reload, then set the path so it is looked up in fresh
// columns, re-sync the switch, and report with Tink for success or Basso for errors.
void FinderSheetOperations::afterMarkedItems(const QString& folder, const QStringList& errors) {
  call(a_.reloadBrowser);
  if (a_.setBrowserPath) a_.setBrowserPath(folder);
  call(a_.setFinderTextScrollView);
  checkMark(shown());
  reportToConsole(errors);
  playFeedbackSound(errors.isEmpty() ? QStringLiteral("Tink") : QStringLiteral("Basso"));
}

// ---------------------------------------------------------------------------------------
// Files

void FinderSheetOperations::deleteFileAction() {
  // Acts on the browsed path, not the shown one.
  const QString path = browsed();
  if (path.isEmpty()) return;
  const QString name = QFileInfo(path).fileName();
  if (refusedProtected(QStringLiteral("Delete : ") + name, {path})) return;
  // The question names what goes: a title bar is easily not read.
  QString question =
      QStringLiteral("Do you want to delete this document, \"%1\"%2?").arg(name, goingAlong(path, {}));
  if (isFinderFolder(path)) {
    const qsizetype inside = itemsIn(path);
    question = inside == 0 ? QStringLiteral("Do you want to delete this empty folder, \"%1\"?").arg(name)
                           : QStringLiteral("Do you want to delete this folder, \"%1\", with the %2 in it?")
                                 .arg(name, countOf(inside));
  }
  if (dialogs::alert(a_.window, QStringLiteral("Delete : ") + name, question, QStringLiteral("Cancel"),
                     QString(), QStringLiteral("Delete")) != dialogs::kOther)
    return;
  // A memo's tables and pages go with it.
  const DocumentTrash trashed = trashDocumentWithCompanions(path);
  // Sounded whatever the outcome.
  playFeedbackSound(QStringLiteral("Basso"));
  if (!trashed.document.ok) {
    // The item is still there: say so instead of showing it gone.
    reportToConsole({trashed.document.error});
    dialogs::alert(a_.window, QStringLiteral("Delete : ") + name, trashed.document.error);
    return;
  }
  reportToConsole(trashed.errors);
  // What is gone is marked no more (a later Move Marked would miss it).
  marks_.forget(path);
  // Others are told only when a Trash path came back.
  if (!trashed.document.trashedPath.isEmpty()) tellDocumentTrashed(path);
  deleteRirekiFile(path);
  adjustRireki();
  call(a_.reloadBrowser);
  // The item is gone, so the browser goes to its parent.
  if (a_.setBrowserPath) a_.setBrowserPath(parentOf(path));
  call(a_.clearPreview);
  // Nothing is shown now: the switch is off, whatever the folder's mark.
  checkMark(shown());
}

void FinderSheetOperations::dupulicateAction() {
  const QString path = browsed();
  if (path.isEmpty()) return;
  // Only folders ask first; a document is duplicated at once.
  if (isFinderFolder(path) &&
      dialogs::alert(a_.window, QStringLiteral("Duplicate folder : ") + QFileInfo(path).fileName(),
                     QStringLiteral("Do you want to duplicate this folder ?"), QStringLiteral("Cancel"),
                     QString(), QStringLiteral("Duplicate")) != dialogs::kOther)
    return;
  // Saving first puts unsaved edits into the file that is copied.
  call(a_.saveDocument);
  dupulicatFileAndFolder(path);
}

void FinderSheetOperations::dupulicatFileAndFolder(const QString& path) {
  QString copy, why;
  const bool copied = duplicateItem(path, &copy, &why);
  playFeedbackSound(copied ? QStringLiteral("Ping") : QStringLiteral("Basso"));
  if (!copied) {
    // Nothing of the copy stays; the window says why, as the console does.
    reportToConsole({why});
    dialogs::alert(a_.window, QStringLiteral("Duplicate : ") + QFileInfo(path).fileName(), why);
  }
  // Whether or not the copy was made, the browser is reloaded and stays on the original, not on
  // the copy.
  call(a_.reloadBrowser);
  if (a_.setBrowserPath) a_.setBrowserPath(path);
}

void FinderSheetOperations::makeNewFolder() {
  call(a_.saveDocument);
  const QString path = browsed();
  if (path.isEmpty()) return;
  // A folder receives the new folder; a document's parent does otherwise.
  const QString parent = isFinderFolder(path) ? path : parentOf(path);
  QString folder;
  switch (makeNewFolderIn(parent, &folder)) {
    // A folder already there is left silently.
    case NewFolderOutcome::Exists:
      return;
    case NewFolderOutcome::Failed:
      // folder holds the path that makeNewFolderIn tried.
      reportToConsole({QStringLiteral("The folder %1 cannot be created.").arg(folder)});
      playFeedbackSound(QStringLiteral("Basso"));
      return;
    case NewFolderOutcome::Created:
      break;
  }
  playFeedbackSound(QStringLiteral("Pop"));
  call(a_.reloadBrowser);
  // The new folder is chosen and previewed.
  if (a_.setBrowserPath) a_.setBrowserPath(folder);
  call(a_.previewBrowsed);
}

}  // namespace pravella
