/*
 * Runs the diary backup panel: a folder field kept in a settings file, a Sync/Stop button, a
 * message line and a restore button. Sync runs two rsync passes on a worker thread, first diary to
 * backup and then the backup's diary back into documents. The worker touches widgets and sounds
 * only through onGui, and finishSynchronisation on this object's thread resets the state and asks
 * the rest of the program to reload. backupRunning_ is the stop flag for the transfer, and
 * countStatus_ tells the one-second timer which pass to count. The panel also keeps a dated copy
 * of the preferences and answers notifications posted by programs.
 */
#include "tools/system/ui/cal_pref_backup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include <cstdio>

#include "diary/program_settings.h"
#include "lang/builtins/command_bridge.h"
#include "platform/atomic_file.h"
#include "platform/child_processes.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/settings_files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/elided_label.h"
#include "tools/backup_settings.h"
#include "tools/system/diary_backup.h"

using pravella::NotificationCenter;

// The box is created without a parent and kept in controls_ for the caller to place.
CalPrefBackup::CalPrefBackup(const pravella::DeskToolHost& host, QObject* parent)
    : QObject(parent), host_(host) {
  auto* box = new QGroupBox(tr("Backup"));
  controls_ = box;
  folderField_ = new QLineEdit(box);
  folderField_->setObjectName(QStringLiteral("syncFolderNameField"));
  folderField_->setPlaceholderText(tr("Backup folder"));
  messageField_ = new pravella::ElidedLabel(box);
  messageField_->setObjectName(QStringLiteral("messageField"));
  messageField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  runButton_ = new QPushButton(tr("Sync"), box);
  runButton_->setObjectName(QStringLiteral("syncRunButton"));
  auto* choose = new QPushButton(tr("Folder..."), box);
  auto* restore = new QPushButton(tr("Restore..."), box);
  auto* grid = new QGridLayout(box);
  grid->addWidget(folderField_, 0, 0, 1, 3);
  grid->addWidget(messageField_, 1, 0, 1, 3);
  grid->addWidget(runButton_, 2, 0);
  grid->addWidget(choose, 2, 1);
  grid->addWidget(restore, 2, 2);
  connect(runButton_, &QPushButton::clicked, this, [this] { syncDiaryFolderAction(); });
  connect(choose, &QPushButton::clicked, this, [this] { setSyncFolderAction(); });
  // A folder typed into the field is kept as one chosen with the panel is.
  connect(folderField_, &QLineEdit::editingFinished, this, [this] { saveFolderField(); });
  connect(restore, &QPushButton::clicked, this, [this] { repairPreferences(); });
  // The timer is connected here but started only in awakeFromNib, so no counting happens before
  // that call.
  connect(&countTimer_, &QTimer::timeout, this, [this] { countingSecond(); });
}

// Clearing backupRunning_ and terminating rsync ends the running pass, and join waits for the
// worker, whose lambda holds this, before any member goes away.
CalPrefBackup::~CalPrefBackup() {
  NotificationCenter::defaultCenter().removeObservers(this);
  if (worker_.joinable()) {
    backupRunning_ = false;
    pravella::terminateChildren(pravella::ChildKind::Rsync);
    worker_.join();
  }
}

void CalPrefBackup::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

// Queued, so fn runs later on this object's thread even when called from that thread; the worker
// uses it for every widget and sound call.
void CalPrefBackup::onGui(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// savedFolder_ starts as the text that was read, so saveFolderField writes only when the user
// changes it.
void CalPrefBackup::awakeFromNib() {
  if (const std::optional<QString> saved = pravella::settings_files::readText(pravella::backup::backupFolderFile()))
    folderField_->setText(*saved);
  savedFolder_ = folderField_->text().trimmed();
  backupRunning_ = false;
  countStatus_ = 0;
  timerCount_ = 0;
  countShown_ = false;
  countTimer_.start(1000);
  runButtonName_ = runButton_->text();
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(QStringLiteral("backupDiaryPrefernce"), this,
                     [this](pravella::Notification&) { backupDiaryPrefernce(); });
  center.addObserver(QStringLiteral("cal_backupDiary"), this,
                     [this](pravella::Notification&) { syncDiaryFolderAction(); });
  center.addObserver(QStringLiteral("cal_killAllTask"), this,
                     [this](pravella::Notification&) { killRunningTask(); });
  center.addObserver(QStringLiteral("cal_killBackup"), this,
                     [this](pravella::Notification&) { killRsync(); });
  center.addObserver(QStringLiteral("cal_getBackupFolder"), this, [this](pravella::Notification&) {
    // If the answer cannot be handed back, pv_ErrorCheck is set to 1.
    if (!pravella::answerString(folderField_->text())) pv_ErrorCheck = 1;
  });
}

// The one button both starts and stops a sync: while one runs, a click stops it. A finished worker
// is joined before a new thread is assigned, because assigning to a joinable std::thread
// terminates the program. A worker that has not finished makes the click do nothing.
void CalPrefBackup::syncDiaryFolderAction() {
  if (backupRunning_) return killRsync();
  if (worker_.joinable() && finished_) worker_.join();
  if (worker_.joinable()) return;  // still ending
  messageField_->clear();
  // Saved before the check, so the folder that is checked is the same one that is kept.
  saveFolderField();
  const QString backup = folderField_->text().trimmed();
  if (const QString why = pravella::backup::refusalFor(pravella::paths::diary(), backup); !why.isEmpty()) {
    showErrMessageToConsole(("Backup: " + why + u'\n').toStdString());
    messageField_->showText(why, backup);
    sound("Basso");
    return;
  }
  backupRunning_ = true;
  finished_ = false;
  runButton_->setText(tr("Stop"));
  worker_ = std::thread([this, backup] { synchronise(backup); });
}

// Runs on the worker. failed keeps the first failure only: 127 when rsync could not start,
// otherwise its exit code when it ended non-zero without being stopped, and 255 for a negative
// code. For example, if the first pass exits with 23 and the second cannot start, failed stays 23.
void CalPrefBackup::synchronise(QString backup) {
  const QString diary = pravella::paths::diary();
  const QString backupDiary = backup + QStringLiteral("/diary");
  // Read once, so both passes use the same arguments.
  const int manual = manualBackupStatus.load();
  int failed = 0;
  auto run = [&](const QString& from, const QString& to, const QString& folder) {
    pravella::ChildRequest request;
    request.kind = pravella::ChildKind::Rsync;
    request.program = QStringLiteral("rsync");
    request.arguments = pravella::backup::rsyncArguments(from, to, manual);
    request.workingFolder = folder;
    // The stop condition turns true once backupRunning_ is cleared, which is how Stop, killRsync
    // and the destructor end a transfer.
    const pravella::ChildResult r = pravella::runChild(request, -1, [this] { return !backupRunning_; });
    // The first failure is the one reported: a pass that failed before it made the backup's
    // diary folder leaves the second nothing to start in.
    if (!r.started && failed == 0)
      failed = 127;
    else if (r.started && !r.stopped && r.exitCode != 0 && failed == 0)
      failed = r.exitCode < 0 ? 255 : r.exitCode;
    if (!r.errorOutput.isEmpty()) showErrMessageToConsole(r.errorOutput.toStdString());
    if (r.overLimit) showErrMessageToConsole(("rsync was stopped as it " + r.overLimitReason + u'\n').toStdString());
  };
  onGui([this] {
    // A field width of 4 shows the count right-aligned, as "   0".
    messageField_->setText(QStringLiteral("rsync is running (diary --> backup) : %1").arg(0, 4));
    timerCount_ = 0;
  });
  std::fputs("--------< Diary to Backup >--------\n", stdout);
  // Each timer second adds countStatus_ to timerCount_. It is +1 during the first pass and -1
  // during the second, so the count runs down from where the first pass ended. For example, a
  // 10-second first pass and a 3-second second pass leave 7 shown.
  countStatus_ = 1;
  onGui([this] { sound("Ping"); });
  run(diary, backup, diary);
  onGui([this] { sound("Tink"); });
  // The return pass runs only when the first pass was not stopped.
  if (backupRunning_) {
    std::fputs("--------< Backup to Diary >--------\n", stdout);
    countStatus_ = -1;
    onGui([this] { sound("Tink"); });
    // Its contents come back into the diary's own folder.
    run(backupDiary, pravella::paths::documents(), backupDiary);
  }
  const QString ending = pravella::backup::endingLine(!backupRunning_, failed);
  std::fputs(ending.toUtf8().constData(), stdout);
  std::fflush(stdout);
  // ending and failed are captured by value because the worker's locals are gone by the time this
  // runs.
  onGui([this, ending, failed] {
    finishSynchronisation(ending);
    if (failed) sound("Basso");
  });
}

// Runs on this object's thread, queued by the worker. A line containing "Finished" is not kept in
// the field, while a stopped or failed ending stays shown. The reload notifications follow because
// the return pass may have changed files under documents. finished_ is set last, which lets
// syncDiaryFolderAction and waitForSynchronisation join the worker.
void CalPrefBackup::finishSynchronisation(const QString& ending) {
  messageField_->clear();
  if (!ending.contains(QLatin1String("Finished"))) messageField_->setText(ending.trimmed());
  // The field holds the ending now: the next second must not clear it as if it held the count.
  countShown_ = false;
  runButton_->setText(runButtonName_);
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"loadLancherData", "loadBookMarkData", "reloadCalNetWorkData", "reloadHostList"})
    center.post(QString::fromLatin1(name));
  sound("Ping");
  if (host_.refreshCalendar) host_.refreshCalendar();
  if (host_.showDiaryFiles) host_.showDiaryFiles();
  if (host_.selectDiaryFileFromNameAction && host_.nowDisplayedDocument)
    host_.selectDiaryFileFromNameAction(QFileInfo(host_.nowDisplayedDocument()).fileName());
  backupRunning_ = false;
  countStatus_ = 0;
  finished_ = true;
  emit synchronisationEnded();
}

// Processes events in 20 ms slices so the worker's queued finishSynchronisation runs before this
// returns; a bare join would end the thread but leave that queued call unrun.
void CalPrefBackup::waitForSynchronisation() {
  while (worker_.joinable() && !finished_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (worker_.joinable()) worker_.join();
}

void CalPrefBackup::killRsync() {
  backupRunning_ = false;
  // Only the transfers this application started: never the user's own rsync.
  pravella::terminateChildren(pravella::ChildKind::Rsync);
}

// Going through killRsync also clears the sync's flag, so its second pass is not started; the
// other kinds of child transfer are terminated after it.
void CalPrefBackup::killRunningTask() {
  sound("Tink");
  killRsync();
  for (const auto kind : {pravella::ChildKind::Wget, pravella::ChildKind::Curl, pravella::ChildKind::Rsync,
                          pravella::ChildKind::Ftp})
    pravella::terminateChildren(kind);
  sound("Ping");
}

void CalPrefBackup::setSyncFolderAction() {
  const QString chosen = pravella::dialogs::chooseFolder(host_.mainWindow, tr("Set Preferences Folder"),
                                                         pravella::backup::removableMediaFolder());
  if (chosen.isEmpty()) return;
  folderField_->setText(chosen);
  saveFolderField();
}

// savedFolder_ moves forward only after a successful write, so a failed write is tried again the
// next time the field is saved. The preferences folder is created first in case it does not exist.
void CalPrefBackup::saveFolderField() {
  const QString folder = folderField_->text().trimmed();
  if (folder == savedFolder_) return;
  QDir().mkpath(pravella::paths::preferences());
  if (const pravella::WriteResult r =
          pravella::writeFileAtomically(pravella::backup::backupFolderFile(), folder.toUtf8());
      !r)
    showErrMessageToConsole(("Backup: " + r.error + u'\n').toStdString());
  else
    savedFolder_ = folder;
}

// Does nothing when prefBackupNeedStatua is 0 or when checkPrefBackupDate reports today as done.
// Any rotation result other than Done is reported on the console, in the message field and on the
// status line, with "Basso".
void CalPrefBackup::backupDiaryPrefernce() {
  if (prefBackupNeedStatua == 0) return;
  const QDate today = QDate::currentDate();
  if (pravella::backup::checkPrefBackupDate(today)) return;
  const pravella::backup::Rotation rotation = pravella::backup::backupPreferencesToPrefBackup(today);
  if (rotation == pravella::backup::Rotation::Done) return;
  QString why;
  switch (rotation) {
    case pravella::backup::Rotation::DateNotWritten:
      why = tr("Backup: %1 cannot be written, so no copy of the preferences was made and the older "
               "copies were kept; tried again at the next start.")
                .arg(pravella::backup::prefCheckFile());
      break;
    case pravella::backup::Rotation::Linked:
      why = tr("Backup: %1 is a link to another folder, so no copy of the preferences was made and "
               "nothing in it was moved or removed.")
                .arg(pravella::backup::rotationFolder());
      break;
    default:
      why = tr("Backup: the preferences could not be copied into PrefBackup; tried again at the next start.");
  }
  showErrMessageToConsole((why + u'\n').toStdString());
  messageField_->showText(why, pravella::backup::rotationFolder());
  if (host_.mainWindow) host_.mainWindow->statusBar()->showMessage(why);
  sound("Basso");
}

// After a successful restore, the same reload notifications as a sync are posted so the restored
// settings are read again.
void CalPrefBackup::repairPreferences() {
  const QString chosen = pravella::dialogs::chooseFolder(host_.mainWindow, tr("Set Preferences Folder"),
                                                         pravella::backup::rotationFolder());
  if (chosen.isEmpty()) return;
  QString why;
  if (!pravella::backup::restorePreferences(chosen, &why)) {
    // Said in the drawer the user clicked in, not only on the console.
    messageField_->showText(why, chosen);
    showErrMessageToConsole(("Backup: " + why + u'\n').toStdString());
    sound("Basso");
    return;
  }
  messageField_->showText(tr("The preferences were restored from %1.").arg(chosen), chosen);
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"loadLancherData", "loadBookMarkData", "reloadCalNetWorkData", "reloadHostList"})
    center.post(QString::fromLatin1(name));
  sound("Ping");
}

// Called every second. With status 1 and timerCount_ at 4, the field reads "rsync is running
// (diary --> backup) :    5". When status is 0, the field is cleared only once, and only if it
// held a count, so an ending or other message stays shown.
void CalPrefBackup::countingSecond() {
  const int status = countStatus_;
  timerCount_ += status;
  if (status != 0) {
    messageField_->setText(
        QStringLiteral("rsync is running (%1) : %2")
            .arg(status < 0 ? QStringLiteral("backup --> diary") : QStringLiteral("diary --> backup"))
            .arg(timerCount_, 4));
    countShown_ = true;
  } else if (countShown_) {
    countShown_ = false;
    messageField_->clear();
  }
}
