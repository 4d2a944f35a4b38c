// The commands through which programs read and change the main document and set the fonts
// of the memo sheet, read Japanese text files, ask for a file or folder, list a folder and
// read or set classic type and creator codes.

#include <QFileDialog>
#include <QTextEdit>

#include <string>

#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/document_files.h"
#include "editors/ui/cal_option.h"
#include "editors/ui/document_commands.h"
#include "editors/ui/paste_guard.h"
#include "lang/builtins/command_bridge.h"
#include "lang/values.h"
#include "platform/console_log.h"
#include "platform/finder_info.h"
#include "platform/notification_center.h"
#include "platform/text_encoding.h"

namespace dc = pravella::doc_commands;

namespace {

// Answers the file's text decoded from `encoding`; when it cannot be read, the reason goes to the
// console with a line break added and the command fails instead of answering.
void loadText(const QString& name, const char* encoding) {
  const pravella::LoadedText loaded = pravella::loadEncodedTextFile(name, encoding);
  if (!loaded.ok) {
    showErrMessageToConsole((loaded.why + QLatin1Char('\n')).toStdString());
    pravella::failCommand();
    return;
  }
  pravella::answerString(loaded.text);
}

// Reads both classic codes of `path` and answers only the one asked for, type or creator,
// unquoted, as raw bytes of the code's length.
void answerCode(const QString& path, bool creator) {
  QByteArray type, maker;
  pravella::getFinderInfo(path, &type, &maker);
  const QByteArray code = pravella::unquotedFourCharCode(creator ? maker : type);
  pravella::answerString(std::string_view(code.constData(), static_cast<std::size_t>(code.size())));
}

// The payload is "path<TAB>code"; a payload that does not split into exactly two fields is dropped
// without an answer or a failure. The field not being set is passed as the literal `''` that the
// code names keep, so one command writes only one of the two codes.
void setCode(const QString& payload, bool creator) {
  const QStringList f = payload.split(QLatin1Char('\t'));
  if (f.size() != 2) return;
  const QByteArray quoted = pravella::quotedFourCharCode(f[1].toUtf8());
  const QByteArray keep("''");
  pravella::setFinderInfo(f[0], creator ? keep : quoted, creator ? quoted : keep);
}

}  // namespace

// Each command is a notification observed with this object as its owner; a program posts the name
// with its argument in the notification's text.
void CalOption::registerDocumentCommands() {
  using pravella::Notification;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Takes `center` by reference; it is used only while this method registers the observers.
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // A panel set by the test seam before this runs is kept; otherwise a non-native,
  // application-modal open panel is used. It answers the first selected path, or an empty string
  // when the user cancels or nothing is selected.
  if (!pathPanel_) {
    pathPanel_ = [this](const QString& title, const QString& folder, bool folders) {
      QFileDialog panel(window_, title, folder);
      panel.setOption(QFileDialog::DontUseNativeDialog);
      panel.setFileMode(folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
      if (folders) panel.setOption(QFileDialog::ShowDirsOnly);
      panel.setAcceptMode(QFileDialog::AcceptOpen);
      panel.setWindowModality(Qt::ApplicationModal);
      return panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty()
                 ? panel.selectedFiles().first()
                 : QString();
    };
  }

  // The notification's text is the name of the sound to play.
  on("cal_soundBeep", [this](Notification& n) { sound(n.text.toUtf8().constData()); });

  // The main document.
  on("cal_getSelectedDocument", [this](Notification&) { dc::answerSelectedText(documentField()); });
  // Each command looks up the main document's view when it arrives, not when it is registered.
  on("cal_getAllDocument", [this](Notification&) { dc::answerAllText(documentField()); });
  on("cal_docCopy", [this](Notification&) { documentField()->copy(); });
  on("cal_docCut", [this](Notification&) { documentField()->cut(); });
  on("cal_docPaste", [this](Notification&) { pravella::pasteIntoView(documentField()); });
  on("cal_getDocSelectedRange", [this](Notification&) { dc::answerSelectedRange(documentField()); });
  on("cal_getDocumentLength", [this](Notification&) { dc::answerLength(documentField()); });
  on("cal_setDocSelectedRange", [this](Notification& n) { dc::selectRange(documentField(), n.text); });
  on("cal_setDocSelectedAll", [this](Notification&) { dc::selectAll(documentField()); });
  on("cal_setDocFont", [this](Notification& n) { dc::setFontName(documentField(), n.text); });
  on("cal_setDocFontSize", [this](Notification& n) { dc::setFontSize(documentField(), n.text); });
  on("cal_setDocFontColor", [this](Notification& n) { dc::setFontColour(documentField(), n.text); });
  // The memo sheet.
  on("cal_setMemoFont", [this](Notification& n) { dc::setFontName(memoField(), n.text); });
  // Same setters as for the main document, applied to the memo sheet's view.
  on("cal_setMemoFontSize", [this](Notification& n) { dc::setFontSize(memoField(), n.text); });
  on("cal_setMemoFontColor", [this](Notification& n) { dc::setFontColour(memoField(), n.text); });

  // Files.
  on("cal_loadTextJIS", [](Notification& n) { loadText(n.text, pravella::encoding::kIso2022JP); });
  // The three loaders differ only in the encoding they decode with.
  on("cal_loadTextShiftJIS", [](Notification& n) { loadText(n.text, pravella::encoding::kShiftJIS); });
  on("cal_loadTextEUC", [](Notification& n) { loadText(n.text, pravella::encoding::kEucJP); });
  // The panel opens in the folder named by current_fullPath. The chosen path, empty on cancel, is
  // stored in NowLoadSaveName as well as answered.
  auto askPath = [this](const QString& title, bool folders) {
    const QString chosen = pathPanel_(title, QString::fromStdString(current_fullPath), folders);
    NowLoadSaveName = chosen.toStdString();
    pravella::answerString(chosen);
  };
  // Captures `askPath` by value, so the observer still holds it after this method returns.
  on("cal_getFilePath", [askPath](Notification&) { askPath(QStringLiteral("Get File Path"), false); });
  on("cal_getFolderPath", [askPath](Notification&) { askPath(QStringLiteral("Get Folder Path"), true); });
  // Answers the folder listing built by folderListText; when there is none, the command fails.
  on("cal_getFileList", [](Notification& n) {
    const std::optional<std::string> list = pravella::folderListText(n.text);
    if (!list) {
      pravella::failCommand();
      return;
    }
    pravella::answerString(*list);
  });
  // The same helper serves both codes; the flag selects creator over type.
  on("cal_getFileType", [](Notification& n) { answerCode(n.text, false); });
  on("cal_getFileCreator", [](Notification& n) { answerCode(n.text, true); });
  // Setting a code answers nothing; a malformed payload is ignored in setCode.
  on("cal_setFileType", [](Notification& n) { setCode(n.text, false); });
  on("cal_setFileCreator", [](Notification& n) { setCode(n.text, true); });
}
