/*
 * Handles a view whose file is no longer where it was loaded from. It asks the user what to do
 * through a message box, or picks a new place through a replaceable save panel. When no one can be
 * asked, it keeps the edit in the recovery folder. The panel lives in one function-local static:
 * `setElsewherePanel` writes it and `chooseElsewhereForGone` reads it, so a panel set before the
 * choice is the one used.
 */
#include "editors/ui/gone_document.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "diary/day_documents.h"
#include "platform/console_log.h"
#include "platform/ui/dialogs.h"

namespace pravella {

namespace {

// Made on first use and replaced by `setElsewherePanel`; while it holds no function,
// `chooseElsewhereForGone` falls back to the plain save panel.
ElsewherePanel& elsewherePanel() {
  static ElsewherePanel panel;
  return panel;
}

QString shownName(const QString& path) { return documentDisplayName(QFileInfo(path).fileName()); }

// The folder of `path` nearest to it that is still there.
QString nearestFolder(const QString& path) {
  // Walks up from the file's folder to the first one that exists. Example: for "/a/b/c.txt" with
  // "/a/b" gone and "/a" present, it tests "/a/b", moves to "/a" and returns it. The walk stops at
  // the root, or where a path is its own parent, so it ends even when nothing on the way exists.
  QString folder = QFileInfo(path).absolutePath();
  while (!QFileInfo(folder).isDir() && folder != QDir::rootPath()) {
    const QString up = QFileInfo(folder).absolutePath();
    if (up == folder) break;
    folder = up;
  }
  return folder;
}

}  // namespace

GoneAnswer askAboutGoneDocument(QWidget* parent, const QString& gone, bool folderThere) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Document Moved or Removed"),
                  QStringLiteral("\"%1\" is no longer where it was shown from: another program moved or "
                                 "removed it, or its folder.")
                      .arg(shownName(gone)),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("documentGonePanel"));
  box.setTextFormat(Qt::PlainText);
  const QString folder = QFileInfo(gone).absolutePath();
  box.setInformativeText(folderThere
                             ? QStringLiteral("Your text stays here until you choose: save it in %1 again, "
                                              "save it elsewhere, or keep it unsaved.")
                                   .arg(folder)
                             : QStringLiteral("Its folder %1 is gone too and is not made again. Your text "
                                              "stays here until you choose: save it elsewhere, or keep it "
                                              "unsaved.")
                                   .arg(folder));
  // With the folder gone there is no "there" button, so `there` stays null and the test in the
  // first return below never matches it.
  QPushButton* there =
      folderThere ? box.addButton(QString::fromUtf8(kSaveThereAgain), QMessageBox::AcceptRole) : nullptr;
  QPushButton* elsewhere = box.addButton(QString::fromUtf8(kSaveElsewhere), QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(QString::fromUtf8(kKeepUnsaved), QMessageBox::RejectRole);
  // Return and Escape write nothing: the document is split in two only when the user says so.
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  // Escape counts as a click on the keep button because it is the escape button, so Escape ends in
  // `KeepUnsaved` as well.
  box.exec();
  if (there && box.clickedButton() == there) return GoneAnswer::SaveThere;
  if (box.clickedButton() == elsewhere) return GoneAnswer::SaveElsewhere;
  return GoneAnswer::KeepUnsaved;
}

void setElsewherePanel(ElsewherePanel panel) { elsewherePanel() = std::move(panel); }

QString chooseElsewhereForGone(QWidget* parent, const QString& gone) {
  const QString folder = nearestFolder(gone);
  const QString name = withoutExtension(QFileInfo(gone).fileName());
  if (elsewherePanel()) return elsewherePanel()(parent, folder, name);
  return dialogs::chooseSaveFile(parent, QStringLiteral("Save Elsewhere"), folder, name);
}

Recovery keepEditOfGoneDocument(QWidget* view, const QString& gone,
                                const std::function<WriteResult(const QString&)>& write,
                                const QString& extension, const void* owner, const QString& went) {
  // The copy is kept as a failed save, stamped with the current time; `owner` goes along so that
  // each view keeps its own copy.
  const Recovery kept =
      keepInRecovery(gone, write, QDateTime::currentDateTime(), RecoveryReason::FailedSave, extension, owner);
  // An empty `went` means `gone` itself is what moved.
  const QString named = went.isEmpty() ? gone : went;
  QString line;
  if (kept.ok) {
    line = QStringLiteral(
               "\"%1\" was moved or removed by another program; your unsaved changes to it are "
               "kept in \"%2\" and were not saved there again.")
               .arg(named, kept.path);
    showErrMessageToConsole(
        QStringLiteral("Pravella: \"%1\" was moved or removed by another program; the edit shown of it was "
                       "kept in %2\n")
            .arg(named, kept.path)
            .toStdString());
  } else {
    line = QStringLiteral(
               "\"%1\" was moved or removed by another program; your unsaved changes to it stay "
               "shown here but could not be kept: %2")
               .arg(named, kept.error);
    showErrMessageToConsole(
        QStringLiteral(
            "Pravella: the edit of \"%1\", which another program moved or removed, is not kept: %2\n")
            .arg(named, kept.error)
            .toStdString());
  }
  // The console line is always written; the status line is shown only when the view's top-level
  // window is a `QMainWindow`.
  auto* window = view ? qobject_cast<QMainWindow*>(view->window()) : nullptr;
  if (window && window->statusBar()) window->statusBar()->showMessage(line);
  return kept;
}

}  // namespace pravella
