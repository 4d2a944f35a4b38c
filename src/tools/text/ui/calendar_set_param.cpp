/*
 * Turns diary text into files for a Palm handheld and reports each result with a host sound and an
 * alert. awakeFromNib subscribes six named notifications on the default center, and each one calls
 * one action. The MeDoc actions collect text from three sources: the shown document, every .rtfd
 * entry of the selected day's folder, or the files listed in two data files. They pass it through
 * saveMeDocFileString or saveMeDocFileString_2 to writeMeDoc, which writes a PalmDOC .pdb into the
 * install folder named by a preferences file. The schedule and memo actions go through
 * writeNumbered instead, which writes Shift-JIS text under a numbered name in a folder beside that
 * install folder.
 */
#include "tools/text/ui/calendar_set_param.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/settings_files.h"
#include "platform/rich_text_file.h"
#include "platform/text_encoding.h"
#include "platform/ui/dialogs.h"
#include "tools/text/palm_doc.h"
#include "platform/ui/selected_text.h"

namespace palm = pravella::palm;

// Any Host member may be null or empty, and every use below checks it before calling.
CalendarSetParam::CalendarSetParam(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

// Each handler registered in awakeFromNib captures this, so they must be removed before the object
// goes away.
CalendarSetParam::~CalendarSetParam() { pravella::NotificationCenter::defaultCenter().removeObservers(this); }

// setPalmHotSyncFolderAction writes the chosen folder path as text into this file, and
// installFolder reads it back.
QString CalendarSetParam::installFolderFile() {
  return pravella::paths::preferences() + QStringLiteral("/palmInstallFolder.string");
}

void CalendarSetParam::awakeFromNib() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  // The helper captures center by reference, which is fine because it is only called inside
  // awakeFromNib.
  auto on = [&](const char* name, std::function<void(pravella::Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("cal_saveMeDocFile", [this](pravella::Notification&) { saveMeDocFileAction(); });
  on("cal_saveAllDocToPalm", [this](pravella::Notification&) { saveAllDocToPalmAction(); });
  // This is the only handler that uses the notification's text; it becomes the search text in the
  // "find_" file name.
  on("toPalmBelowAction_A", [this](pravella::Notification& n) { toPalmBelowAction_A(n.text); });
  on("cal_setPalmHotSyncFolder", [this](pravella::Notification&) { setPalmHotSyncFolderAction(); });
  on("cal_addSchedule", [this](pravella::Notification&) { addScheduleAction(); });
  on("cal_addMemo", [this](pravella::Notification&) { addMemoAction(); });
}

void CalendarSetParam::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

void CalendarSetParam::showAlert(const QString& title, const QString& message) {
  pravella::dialogs::alert(host_.window, title, message, QStringLiteral("OK"));
}

// Only a missing stored value is refused, with an alert. Whitespace around the stored path is
// trimmed before it is used.
bool CalendarSetParam::installFolder(QString* folder) {
  const std::optional<QString> stored = pravella::settings_files::readText(installFolderFile());
  if (!stored) {
    sound("Sosumi");
    showAlert(QStringLiteral("Installation Folder is not Exist!"), QStringLiteral("You have to set a location of its Folder."));
    return false;
  }
  *folder = stored->trimmed();
  return true;
}

void CalendarSetParam::saveMeDocFileAction() {
  // Without a title callback the title is empty, so only the selection can supply the name.
  if (!host_.documentField) return;
  saveMeDocFileString(host_.documentField->toPlainText(), host_.title ? host_.title() : QString());
}

namespace {

// The plain text of the rich-text documents named, each followed by a line end; documents that
// do not read are passed over.
QString plainTextsOf(const QStringList& paths) {
  QString text;
  for (const QString& path : paths) {
    // Entries whose suffix is not "rtfd" are skipped. For example "a.rtfd" is read and "a.txt" is
    // not.
    if (QFileInfo(path).suffix() != QLatin1String("rtfd")) continue;
    bool ok = false;
    const QString plain = pravella::plainTextOfRichTextFile(path, &ok);
    if (ok) text += plain + u'\n';
  }
  return text;
}

}  // namespace

void CalendarSetParam::saveAllDocToPalmAction() {
  // Falls back to today when the host gives no selected day.
  const QDate day = host_.selectedDay ? host_.selectedDay() : QDate::currentDate();
  const QString folder = pravella::paths::dayFolder(day.year(), day.month(), day.day());
  QStringList paths;
  // The entries are listed in name order, so the texts are joined alphabetically.
  for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
    paths << folder + u'/' + name;
  // The name is the year padded to 4 digits, then the month and day each padded to 2, so month 3
  // becomes "03".
  saveMeDocFileString_2(plainTextsOf(paths),
                        QStringLiteral("%1%2%3").arg(day.year(), 4, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0')).arg(day.day(), 2, 10, QChar(u'0')));
}

void CalendarSetParam::toPalmBelowAction_A(const QString& searchText) {
  const QString work = pravella::paths::vkData();
  // fa01.dat holds "y/m/d" day strings and fa02.dat holds file names, paired by index. A file that
  // cannot be read counts as an empty list.
  const QStringList days = pravella::settings_files::readStringArray(work + QStringLiteral("/fa01.dat")).value_or(QStringList());
  const QStringList names = pravella::settings_files::readStringArray(work + QStringLiteral("/fa02.dat")).value_or(QStringList());
  QStringList paths;
  // Only the shorter list's length is walked, so unmatched trailing entries are dropped.
  for (int i = 0; i < std::min(days.size(), names.size()); ++i) {
    const QStringList ymd = days.at(i).split(u'/');
    // Entries with fewer than three slash-separated parts are skipped. A part that is not a number
    // reads as 0.
    if (ymd.size() < 3) continue;
    paths << pravella::paths::dayFolder(ymd.at(0).toInt(), ymd.at(1).toInt(), ymd.at(2).toInt()) + u'/' + names.at(i);
  }
  saveMeDocFileString_2(plainTextsOf(paths), QStringLiteral("find_") + searchText);
}

void CalendarSetParam::setPalmHotSyncFolderAction() {
  const QString chosen =
      pravella::dialogs::chooseFolder(host_.window, QStringLiteral("Set Palm Install Folder"), pravella::paths::home());
  // A cancelled chooser returns an empty string and leaves the stored folder as it was.
  if (chosen.isEmpty()) return;
  // The preferences folder is created first so the write has a directory to go into.
  QDir().mkpath(pravella::paths::preferences());
  pravella::writeFileAtomically(installFolderFile(), chosen.toUtf8());
}

void CalendarSetParam::saveMeDocFileString(const QString& text, const QString& title) {
  QString folder;
  if (!installFolder(&folder)) return;
  QString name;
  const QString selection = pravella::selectedPlainText(host_.documentField);
  // A name is usable when its Shift-JIS bytes are non-empty and at most 31 long, and safeFileName
  // keeps something of it. A 20-character title whose characters take two bytes each comes to 40
  // bytes and is refused.
  const auto usable = [](const QString& candidate) {
    const QByteArray bytes = palm::shiftJisName(candidate);
    return !bytes.isEmpty() && bytes.size() <= 31 && !palm::safeFileName(candidate).isEmpty();
  };
  // A usable selection wins over the title.
  if (usable(selection)) name = selection;
  else if (const QString bare = QFileInfo(title).completeBaseName(); usable(bare)) name = bare;
  if (name.isEmpty()) {
    sound("Sosumi");
    showAlert(QStringLiteral("Title is too long or None!"), QStringLiteral("needs valid Title !"));
    return;
  }
  writeMeDoc(folder, text, name);
}

void CalendarSetParam::saveMeDocFileString_2(const QString& text, const QString& name) {
  QString folder;
  // Date and search names skip the usability test above. writeMeDoc's file-name check is the only
  // one they meet.
  if (installFolder(&folder)) writeMeDoc(folder, text, name);
}

namespace {

// The alert's message: the name, then what else the user should know (characters written as
// "?", the system's reason of a failure), a line each.
QString alertMessage(const QString& name, const QString& more) {
  return more.isEmpty() ? name : name + u'\n' + more;
}

}  // namespace

void CalendarSetParam::writeMeDoc(const QString& folder, const QString& text, const QString& name) {
  // A name from user text never leads out of the install folder.
  const QString fileName = palm::safeFileName(name);
  if (fileName.isEmpty()) {
    sound("Sosumi");
    showAlert(QStringLiteral("Title is too long or None!"), QStringLiteral("needs valid Title !"));
    return;
  }
  // textBytes counts the characters it could not encode. replacedCharacters turns that count into
  // alert text, and when that text is empty the alert shows the name alone.
  int replaced = 0;
  const QByteArray file =
      palm::palmDocFile(palm::shiftJisName(name), palm::textBytes(palm::indexedText(text), &replaced));
  const pravella::WriteResult written =
      pravella::writeFileAtomically(folder + u'/' + fileName + QStringLiteral(".pdb"), file);
  // A WriteResult tests as a bool, and on failure its error field carries the reason shown in the
  // alert.
  if (written) {
    sound("Ping");
    showAlert(QStringLiteral("Success! Convert To MeDoc and Save to the Install Folder"),
              alertMessage(name, palm::replacedCharacters(replaced)));
  } else {
    sound("Pong2003");
    showAlert(QStringLiteral("UnSuccess! Convert To MeDoc and Save to the Install Folder"),
              alertMessage(name, written.error));
  }
}

void CalendarSetParam::writeNumbered(const QString& text, const QString& folderName, const QString& prefix,
                                     const char* kind) {
  QString install;
  if (!installFolder(&install)) return;
  // absolutePath gives the install path's parent, so "/x/Install" becomes "/x/AddMemo folder".
  const QString folder = QFileInfo(install).absolutePath() + u'/' + folderName;
  if (!QFileInfo(folder).isDir()) {
    sound("Sosumi");
    showAlert(QStringLiteral("%1 is not Exist!").arg(folderName), QStringLiteral("You have to create an %1.").arg(folderName));
    return;
  }
  const QString name = palm::firstFreeNumberedName(folder, prefix);
  // An empty name from firstFreeNumberedName means no numbered name is free.
  if (name.isEmpty()) {
    sound("Pong2003");
    showAlert(QStringLiteral("Too many install files are exist in the %1!").arg(folderName), prefix + QStringLiteral("999.txt"));
    return;
  }
  int replaced = 0;
  // encodeLossy also counts the unencodable characters, and the success alert reports them.
  const QByteArray bytes = pravella::encoding::encodeLossy(text, pravella::encoding::kShiftJIS, &replaced);
  // Written only where nothing stands: a text of the software's never goes.
  const QString path = folder + u'/' + name;
  const pravella::WriteResult written =
      pravella::writeNewFileAtomicallyThrough(path, [&bytes, &path](const QString& temp) {
        QFile f(temp);
        // A failed open, a short write or a failed flush each report the final path together with
        // the file's error string.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
          return pravella::WriteResult{false,
                                       QStringLiteral("Cannot save \"%1\": %2").arg(path, f.errorString())};
        return pravella::WriteResult{true};
      });
  const QString what = QString::fromLatin1(kind);
  // "Memo" has its own success title; every other kind is formatted from kind and folderName.
  const QString success = what == QLatin1String("Memo")
                              ? QStringLiteral("Success! Convert To Memo and Save to the AddMemo folderr")
                              : QStringLiteral("Success! Convert To %1 and Save to the %2").arg(what, folderName);
  if (written) {
    sound("Ping");
    showAlert(success, alertMessage(name, palm::replacedCharacters(replaced)));
  } else {
    sound("Pong2003");
    showAlert(QStringLiteral("UnSuccess! Convert To %1 and Save to the %2").arg(what, folderName),
              alertMessage(name, written.error));
  }
}

void CalendarSetParam::addScheduleAction() {
  if (!host_.documentField) return;
  const QString text = host_.documentField->toPlainText();
  // The limit counts QString code units, so 2049 of them are refused.
  if (text.size() > 2048) {
    sound("Sosumi");
    showAlert(QStringLiteral("Comment is too big!"), QStringLiteral("less than the number of 2048-letters"));
    return;
  }
  const QDate day = host_.selectedDay ? host_.selectedDay() : QDate::currentDate();
  writeNumbered(palm::scheduleText(text, day), QStringLiteral("AddSchedule folder"),
                QStringLiteral("addSchedule"), "Schedule");
}

void CalendarSetParam::addMemoAction() {
  if (!host_.documentField) return;
  const QString text = host_.documentField->toPlainText();
  // This limit counts encoded bytes, not characters: 2100 two-byte characters make 4200 bytes and
  // are refused.
  if (pravella::encoding::encodeLossy(text, pravella::encoding::kShiftJIS).size() > 4096) {
    sound("Sosumi");
    showAlert(QStringLiteral("Document is too big!"), QStringLiteral("less than the number of 4096-letters"));
    return;
  }
  writeNumbered(text, QStringLiteral("AddMemo folder"), QStringLiteral("addMemo"), "Memo");
}
