/*
 * The FTP sheet's drawer, fields, monitor, status line and host list, and the machinery that runs
 * its work off the GUI thread. buildDrawer makes every widget once, and awakeFromNib then fills
 * the fields, reloads the host list and registers the notification observers. Each operation
 * copies the fields into a Connection and hands it to a worker started by startWorker; the worker
 * sends its results back through onGui, so only the GUI thread touches widgets. A listing lands in
 * applyListing, which rebuilds ftpList_ and ftpNameList_ together under theLock. Stop and the
 * destructor bump stopGeneration_, and that is what makes every stopAsk predicate handed out
 * earlier return true.
 */
#include "net/ftp/ui/cal_ftp.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "diary/diary_globals.h"
#include "editors/ui/guarded_text_edit.h"
#include "net/ftp/ftp_partial_gets.h"
#include "net/ftp/ui/ftp_file_table.h"
#include "platform/child_processes.h"
#include "platform/desktop_open.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/elided_label.h"

using pravella::Notification;
using pravella::NotificationCenter;
namespace ftp = pravella::ftp;

namespace {

// The saved hosts live in one file in the preferences folder; hostList_ reads it at construction.
QString hostListPath() { return pravella::paths::preferences() + QStringLiteral("/hostList.dat"); }

// The local folder starts as today's day folder, which may not exist yet (see makeLocalFolder).
QString todaysDiaryFolder() {
  const QDate today = QDate::currentDate();
  return pravella::paths::dayFolder(today.year(), today.month(), today.day());
}

}  // namespace

CalFTP::CalFTP(Host host, QObject* parent)
    : QObject(parent), host_(std::move(host)), hostList_(hostListPath()) {
  buildDrawer();
}

// Observers go first, so no notification reaches an object that is being torn down. Bumping the
// generation makes every running worker's stop predicate true, and ending the ftp children
// unblocks their runs, so the joins below can return.
CalFTP::~CalFTP() {
  NotificationCenter::defaultCenter().removeObservers(this);
  ftpRunning_ = false;
  ++stopGeneration_;
  pravella::terminateChildren(pravella::ChildKind::Ftp);
  for (std::thread& t : workers_) t.join();
  // What unfinished gets kept aside to resume is of no use once the application ends.
  ftp::dropPartials();
  // drawer_ is a QPointer: if the dock was already destroyed with its window, it is null and the
  // delete does nothing.
  delete drawer_;
}

QDockWidget* CalFTP::ftpDrawer() const { return drawer_; }

void CalFTP::buildDrawer() {
  drawer_ = new QDockWidget(tr("FTP"));
  drawer_->setObjectName(QStringLiteral("ftpDrawer"));
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("ftpView"));
  auto* layout = new QVBoxLayout(body);
  // Binds a member action that takes no arguments to a button, dropping the bool that clicked
  // carries.
  const auto button = [this](const QString& title, void (CalFTP::*action)()) {
    auto* b = new QPushButton(title);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
  };

  hostField_ = new QComboBox;
  hostField_->setObjectName(QStringLiteral("hostNameField"));
  hostField_->setEditable(true);
  // Typed hosts never become items; items come only from the host list through showHosts.
  hostField_->setInsertPolicy(QComboBox::NoInsert);
  connect(hostField_, &QComboBox::activated, this, [this](int index) { changeHostAction(index); });
  idField_ = new QLineEdit;
  idField_->setObjectName(QStringLiteral("idField"));
  pwField_ = new QLineEdit;
  pwField_->setObjectName(QStringLiteral("pwField"));
  pwField_->setEchoMode(QLineEdit::Password);
  directoryField_ = new QLineEdit;
  directoryField_->setObjectName(QStringLiteral("directoryField"));
  // Return in the directory field lists that directory, just as Connect does.
  connect(directoryField_, &QLineEdit::returnPressed, this, &CalFTP::listFTP);
  localField_ = new QLineEdit;
  localField_->setObjectName(QStringLiteral("downloadFolderField"));
  connect(localField_, &QLineEdit::editingFinished, this, &CalFTP::refreshLocalFiles);

  auto* form = new QFormLayout;
  auto* hostRow = new QHBoxLayout;
  hostRow->addWidget(hostField_, 1);
  hostRow->addWidget(button(tr("Delete Host"), &CalFTP::deleteHostAction));
  form->addRow(tr("Host"), hostRow);
  form->addRow(tr("User"), idField_);
  form->addRow(tr("Password"), pwField_);
  auto* remoteRow = new QHBoxLayout;
  remoteRow->addWidget(directoryField_, 1);
  remoteRow->addWidget(button(tr("Connect"), &CalFTP::connectAction));
  form->addRow(tr("Directory"), remoteRow);
  auto* localRow = new QHBoxLayout;
  localRow->addWidget(localField_, 1);
  localRow->addWidget(button(tr("Folder..."), &CalFTP::setDownloadFolderAction));
  form->addRow(tr("Local folder"), localRow);
  layout->addLayout(form);

  table_ = new ftpFileTable;
  localFiles_ = new QListWidget;
  localFiles_->setObjectName(QStringLiteral("localFilesView"));
  // The local list only shows the folder's contents; nothing in it can be selected.
  localFiles_->setSelectionMode(QAbstractItemView::NoSelection);
  monitor_ = new pravella::GuardedTextEdit;
  monitor_->setObjectName(QStringLiteral("monitorField"));
  monitor_->setReadOnly(true);
  // Server output is taken as plain text, never interpreted as markup.
  monitor_->setAcceptRichText(false);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(table_);
  split->addWidget(localFiles_);
  split->addWidget(monitor_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setStretchFactor(2, 2);
  layout->addWidget(split, 1);
  status_ = new pravella::ElidedLabel;
  status_->setObjectName(QStringLiteral("ftpStatusField"));
  status_->setTextFormat(Qt::PlainText);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The second line holds the path or name that setStatus moves off the first.
  status_->setLineCount(2);
  layout->addWidget(status_);

  auto* buttons = new QGridLayout;
  buttons->addWidget(button(tr("Get"), &CalFTP::getFileAction), 0, 0);
  buttons->addWidget(button(tr("Put..."), &CalFTP::putFileAction), 0, 1);
  buttons->addWidget(button(tr("Delete"), &CalFTP::deleteFileAction), 0, 2);
  buttons->addWidget(button(tr("Stop"), &CalFTP::disConnectAction), 1, 0);
  buttons->addWidget(button(tr("Terminal"), &CalFTP::openFTPAction), 1, 1);
  buttons->addWidget(button(tr("Close"), &CalFTP::closeFTPAction), 1, 2);
  layout->addLayout(buttons);

  drawer_->setWidget(body);
  // The drawer stays hidden until toggleFTPSheet or an open notification shows it.
  drawer_->hide();
}

void CalFTP::awakeFromNib() {
  localField_->setText(todaysDiaryFolder());
  {
    // Workers copy these lists under the same lock, so they are cleared under it too.
    const std::lock_guard lock(theLock);
    ftpList_.clear();
    ftpNameList_.clear();
  }
  reloadHostList();
  refreshLocalFiles();
  // What a download or get killed with an earlier run left (its staging folder, its partial
  // file, its script folder with the password) goes, off the GUI thread: a tree may be large.
  startWorker([this] {
    if (ftp::removeLeftovers() > 0) onGui([this] { refreshLocalFiles(); });
  });

  auto& center = NotificationCenter::defaultCenter();
  // Every observer is registered with this as its owner, so the destructor's removeObservers drops
  // them all at once.
  const auto on = [this, &center](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // Adapts an action that takes no arguments to an observer, ignoring the notification.
  const auto plain = [this](void (CalFTP::*action)()) {
    return [this, action](Notification&) { (this->*action)(); };
  };
  on("ftpChangeDirectory", plain(&CalFTP::ftpChangeDirectory));
  on("reloadHostList", plain(&CalFTP::reloadHostList));
  ftpRunning_ = false;
  // A program opens, closes and toggles the sheet itself; the terminal is the Terminal button's.
  on("cal_openFTPSheet", plain(&CalFTP::openFTPActionOpen));
  on("cal_closeFTPSheet", plain(&CalFTP::closeFTPAction));
  on("cal_toggleFTPSheet", plain(&CalFTP::toggleFTPSheet));
  on("cal_FTPConnect", plain(&CalFTP::connectAction));
  // These only fill fields; the fields are checked when an action reads them through connection().
  on("cal_setFTPHostURL", [this](Notification& n) { hostField_->setEditText(n.text); });
  on("cal_setFTPID", [this](Notification& n) { idField_->setText(n.text); });
  on("cal_setFTPPW", [this](Notification& n) { pwField_->setText(n.text); });
  on("cal_setFTPDir", [this](Notification& n) { directoryField_->setText(n.text); });
  if (host_.addSideView) host_.addSideView(drawer_);
}

void CalFTP::sound(const QString& name) const {
  // Sound names go to the host as Latin-1; an empty name or a missing playSound plays nothing.
  if (!name.isEmpty() && host_.playSound) host_.playSound(name.toLatin1().constData());
}

void CalFTP::insertMonitor(const QString& text) {
  if (text.isEmpty()) return;
  // New output goes after all earlier output, wherever the user clicked or what they selected.
  QTextCursor end(monitor_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(ftp::tailOf(text));
  // The monitor keeps the end of what was said: a flood of output neither holds the window
  // nor fills the memory.
  if (const int over = monitor_->document()->characterCount() - int(2 * ftp::kMonitorTail); over > 0) {
    QTextCursor head(monitor_->document());
    head.setPosition(over + int(ftp::kMonitorTail), QTextCursor::KeepAnchor);
    head.removeSelectedText();
  }
  QScrollBar* bar = monitor_->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void CalFTP::report(const ftp::Report& r) {
  insertMonitor(r.monitor);
  // The monitor text is always appended, but the status line changes only when the report carries
  // a status.
  if (!r.status.isEmpty()) setStatus(r.status, r.path, r.name);
  sound(r.sound);
}

void CalFTP::setStatus(const QString& line, const QString& path, const QString& name, const QString& reason) {
  // Where the line is too long, the folders of the path it names go first, then the path goes on
  // a second line, or, naming no path, what became of the named file does, the name losing its
  // middle where it must: what became of it stays whole, a server's reason at its end losing its
  // middle rather than its end. The whole line is the tooltip.
  QStringList names;
  if (!name.isEmpty()) names << name;
  if (!name.isEmpty() && !reason.isEmpty()) names << reason;  // the line breaks after the name
  status_->showText(line, path.isEmpty() ? QStringList() : QStringList{path}, names);
  status_->setToolTip(line);
}

void CalFTP::onGui(std::function<void()> fn) {
  // Queued, so fn runs later on the GUI thread, in the order the calls were posted.
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CalFTP::startWorker(std::function<void()> work) {
  // A std::list keeps each thread object in place while others are erased. After the work, the
  // worker posts a call that finds its own thread by id, joins it and erases it. Since queued
  // calls keep their order, every onGui the work posted runs before operationEnded.
  workers_.emplace_back([this, work = std::move(work)] {
    work();
    const std::thread::id self = std::this_thread::get_id();
    onGui([this, self] {
      for (auto it = workers_.begin(); it != workers_.end(); ++it) {
        if (it->get_id() != self) continue;
        it->join();
        workers_.erase(it);
        break;
      }
      emit operationEnded();
    });
  });
}

ftp::StopAsk CalFTP::stopAsk() const {
  // Snapshot of the generation: any later Stop makes the predicate true for good, while workers
  // started after that Stop take the new generation and are not stopped by it.
  const int generation = stopGeneration_;
  return [this, generation] { return stopGeneration_ != generation; };
}

// --- The sheet -----------------------------------------------------------------------------

void CalFTP::toggleFTPSheet() {
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  if (!SheetCanOpen) return;
  // A second toggle closes the sheet; opening it closes the other toggle views first.
  if (drawer_->isVisible()) return closeFTPAction();
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
  refreshLocalFiles();
}

void CalFTP::openFTPAction() {
  if (host_.selectCellSelectedDay) host_.selectCellSelectedDay();
  const QString folder = pravella::paths::vkData();
  // The work folder is created if it is missing, so the terminal can open in it.
  QDir().mkpath(folder);
  // Detached: the terminal outlives the sheet and is no transfer of ours to stop.
  QString why;
  // Success plays Tink; a failure's reason goes to the status line and the monitor.
  if (pravella::openTerminalAt(folder, &why)) return sound(QStringLiteral("Tink"));
  setStatus(why);
  insertMonitor(why + QLatin1Char('\n'));
  sound(QStringLiteral("Basso"));
}

void CalFTP::openFTPActionOpen() {
  if (!drawer_->isVisible()) toggleFTPSheet();
}

void CalFTP::closeFTPAction() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

// --- Fields --------------------------------------------------------------------------------

ftp::Connection CalFTP::connection() const {
  // The host is the combo box's current text, whether typed or chosen from the list.
  return {hostField_->currentText(), idField_->text(), pwField_->text(), directoryField_->text(),
          localField_->text()};
}

bool CalFTP::checkHostIdAndPasswd() {
  // An empty message means the fields passed; a nonempty one goes to the monitor.
  const QString check = ftp::checkFields(connection());
  insertMonitor(check);
  return check.isEmpty();
}

QStringList CalFTP::ftpList() const {
  // Returns a copy taken under the lock, so a worker rebuilding the list cannot tear it.
  const std::lock_guard lock(theLock);
  return ftpList_;
}

QStringList CalFTP::ftpNameList() const {
  const std::lock_guard lock(theLock);
  return ftpNameList_;
}

bool CalFTP::entryAt(int row, QString* line, QString* name) const {
  const std::lock_guard lock(theLock);
  // ftpNameList_ is always filled, cleared and rebuilt along with ftpList_, so a row that is valid
  // for one is valid for both.
  if (row < 0 || row >= ftpList_.size()) return false;
  *line = ftpList_[row];
  *name = ftpNameList_[row];
  return true;
}

// Said in the status line too: the line must not go on showing the last listing as if the
// click had been taken.
void CalFTP::invalidRow() { report(ftp::refusal(QStringLiteral("Invalid ROW !\n"))); }

void CalFTP::refreshLocalFiles() {
  // Cleared first, so an empty field or a missing folder shows an empty list.
  localFiles_->clear();
  const QDir folder(localField_->text());
  if (localField_->text().isEmpty() || !folder.exists()) return;
  // Folders come first, then files, each group by name, and folders carry a trailing slash.
  for (const QFileInfo& info :
       folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst))
    localFiles_->addItem(info.isDir() ? info.fileName() + QLatin1Char('/') : info.fileName());
}

bool CalFTP::makeLocalFolder() {
  const QString folder = localField_->text();
  // An empty field or an existing folder needs nothing made, and counts as success.
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return true;
  // Today's diary folder, the starting local folder, may not exist yet.
  if (!QDir().mkpath(folder)) return false;
  // A folder that was just created may be a day folder, so the day's file list is refreshed.
  if (host_.showDiaryFiles) host_.showDiaryFiles();
  return true;
}

// --- Listing -------------------------------------------------------------------------------

void CalFTP::connectAction() { listFTP(); }

void CalFTP::listFTP() {
  sound(QStringLiteral("Tink"));
  // The connection is copied by value: edits to the fields while the worker runs change neither
  // the listing nor what applyListing records.
  const ftp::Connection c = connection();
  if (const QString check = ftp::checkFields(c); !check.isEmpty()) {
    return report(ftp::fieldsRefused(check));
  }
  setStatus(tr("Listing %1 ...").arg(c.directory));
  startWorker([this, c, stop = stopAsk()] {
    const ftp::Listing listing = ftp::listDirectory(c, ftp::workRoot(), stop);
    onGui([this, listing, c] { applyListing(listing, c); });
  });
}

void CalFTP::clearListing() {
  {
    const std::lock_guard lock(theLock);
    ftpList_.clear();
    ftpNameList_.clear();
  }
  table_->showLines({});
}

void CalFTP::applyListing(const ftp::Listing& listing, const ftp::Connection& c, bool keepStatus) {
  // A failed listing empties the table: names left from another host or folder must not be
  // there to get or delete.
  if (!listing.report.ok || !listing.parsed) {
    clearListing();
    return report(listing.report);
  }
  insertMonitor(listing.report.monitor);
  // With keepStatus the status line keeps the outcome of the transfer that came before this
  // listing.
  if (!keepStatus) setStatus(listing.report.status, listing.report.path);
  // Hidden entries are dropped before the lists are built, so table row n and list row n name the
  // same entry.
  const QVector<ftp::Entry> shown = ftp::withoutHidden(listing.entries);
  QStringList lines;
  {
    const std::lock_guard lock(theLock);
    ftpList_.clear();
    ftpNameList_.clear();
    for (const ftp::Entry& e : shown) {
      ftpList_ << e.line;
      ftpNameList_ << e.name;
    }
    // The lines are copied under the lock and shown after it is released.
    lines = ftpList_;
  }
  // When the listing reports the directory it reached, the field takes it, and the host is
  // remembered with that directory.
  if (listing.directory) directoryField_->setText(*listing.directory);
  table_->showLines(lines);
  ftp::Connection listed = c;
  listed.directory = directoryField_->text();
  checkHost(listed);
  sound(listing.report.sound);
}

void CalFTP::ftpChangeDirectory() {
  QString line, name;
  if (!entryAt(table_->selectedRow(), &line, &name)) return invalidRow();
  // Only plain files are refused; folders, and entries of any other type, are entered.
  if (line.startsWith(QLatin1Char('-'))) {
    ftp::Report r = ftp::refusal(QStringLiteral("It is a Normal File !\n"));
    r.status = tr("It is a Normal File ! (%1)").arg(ftp::visibleName(name));
    return report(r);
  }
  // Entered, it would stand in the directory field, which refuses it without naming it.
  if (ftp::hasControlCharacter(name)) return report(ftp::refusal(ftp::nameRefusal(name)));
  // The new path is the current field joined with the name, and it is listed at once.
  directoryField_->setText(ftp::joinRemote(directoryField_->text(), name));
  listFTP();
}

// --- Host list -----------------------------------------------------------------------------

void CalFTP::reloadHostList() {
  hostList_.reload();
  showHosts();
}

void CalFTP::showHosts() {
  const QString typed = hostField_->currentText();
  // The combo box's signals are blocked while it is rebuilt, and the typed text is put back
  // afterwards.
  const QSignalBlocker quiet(hostField_);
  hostField_->clear();
  for (int i = 0; i < hostList_.records().size(); ++i) hostField_->addItem(hostList_.hostText(i));
  hostField_->setEditText(typed);
}

void CalFTP::checkHost(const ftp::Connection& c) {
  // remember returns true only when the list changed, so only then are the items rebuilt.
  if (hostList_.remember(c.host, c.user, c.password, c.directory)) showHosts();
}

void CalFTP::changeHostAction(int index) {
  // An index with no record leaves the fields untouched; the sound plays either way.
  if (const std::optional<ftp::Pick> pick = hostList_.pick(index)) {
    hostField_->setEditText(hostList_.hostText(index));
    idField_->setText(pick->user);
    pwField_->setText(pick->password);
    directoryField_->setText(pick->directory);
  }
  sound(QStringLiteral("Tink"));
}

void CalFTP::deleteHostAction() {
  const QString hostText = hostField_->currentText();
  const int answer = pravella::dialogs::alert(host_.dialogParent, tr("Do you want to delete the file ?"),
                                              hostText, tr("Cancel"), QString(), tr("Delete"));
  // Cancel, the default button, plays Basso; any answer other than Delete returns without a sound.
  if (answer == pravella::dialogs::kDefault) return sound(QStringLiteral("Basso"));
  if (answer != pravella::dialogs::kOther) return;
  // When nothing was removed, the fields keep their values.
  if (!hostList_.remove(hostText, idField_->text())) return;
  hostField_->setEditText(QString());
  idField_->clear();
  pwField_->clear();
  // The directory goes back to the home folder form, "~/".
  directoryField_->setText(QStringLiteral("~/"));
  sound(QStringLiteral("Purr"));
  showHosts();
}
