#include "net/web/ui/cal_network.h"

#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "diary/diary_globals.h"
#include "diary/program_settings.h"
#include "diary/word_separation.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/unsaved_fields.h"
#include "editors/unsaved_work.h"
#include "editors/web_launch.h"
#include "imaging/picture_windows.h"
#include "net/transfer_limits.h"
#include "net/web/picture_downloads.h"
#include "net/web/table_downloads.h"
#include "net/web/ui/console_window.h"
#include "platform/child_processes.h"
#include "platform/console_log.h"
#include "platform/held_paths.h"
#include "platform/made_folders.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/steps_aside.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/selected_text.h"

using pravella::ChildKind;
using pravella::Notification;
using pravella::NotificationCenter;
namespace web = pravella::web;

namespace {


QLineEdit* lineEdit(const QString& placeholder) {
  auto* e = new QLineEdit;
  e->setPlaceholderText(placeholder);
  return e;
}

// A browser chosen as a desktop entry starts through the desktop's launcher; an executable by
// its name on PATH. The user's browser outlives this application.
void startBrowserApplication(const QString& name) {
  if (name.endsWith(QLatin1String(".desktop")))
    pravella::handOver(QStringLiteral("gtk-launch"), {name});
  else
    pravella::handOver(name.isEmpty() ? QStringLiteral("x-www-browser") : name, {});
}

// The download table's rows and the curl list's lines that always show.
constexpr int kTableRowsShown = 5;
constexpr int kCurlLinesShown = 4;
constexpr int kTransferRowsShown = 3;
// What the console is given of a program's standard output at most: its end.
constexpr qint64 kConsoleTail = 256 * 1024;

}  // namespace

CalNetwork::CalNetwork(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {
  askDelete = [this](const QString& name) {
    QMessageBox box(host_.dialogParent);
    box.setWindowTitle(name);
    box.setText(name);
    box.setInformativeText(tr("Do you want to delete?"));
    QPushButton* none = box.addButton(QStringLiteral("???"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QPushButton* del = box.addButton(tr("Delete"), QMessageBox::DestructiveRole);
    box.setDefaultButton(none);
    box.exec();
    if (box.clickedButton() == del) return 2;
    return box.clickedButton() == cancel ? 1 : 0;
  };
  chooseBrowser = [this] {
    return QFileDialog::getOpenFileName(host_.dialogParent, tr("Select Web Browser"), pravella::paths::home());
  };
  watch_ = new QTimer(this);
  watch_->setInterval(250);
  connect(watch_, &QTimer::timeout, this, &CalNetwork::watchTransfers);
  buildDrawer();
}

CalNetwork::~CalNetwork() {
  NotificationCenter::defaultCenter().removeObservers(this);
  // The transfers end before the views they report in: none of their ends reaches this sheet.
  pravella::abandonChildren(this);
  // Pictures being placed stop after the one under way; their staging folder goes with them.
  for (const auto& [id, t] : transfers_)
    if (t.placing) t.placing->stop();
  for (const auto& [id, t] : transfers_)
    if (t.placing) t.placing->waitOver();
  delete drawer_;
}

void CalNetwork::buildDrawer() {
  drawer_ = new QDockWidget(tr("Internet"));
  drawer_->setObjectName(QStringLiteral("internetSheet"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  const auto button = [this](const QString& title, void (CalNetwork::*action)()) {
    auto* b = new QPushButton(title);
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
  };

  openURL_ = lineEdit(tr("Address or words"));
  connect(openURL_, &QLineEdit::returnPressed, this, &CalNetwork::openURLAction);
  auto* browserRow = new QHBoxLayout;
  browserRow->addWidget(openURL_, 1);
  browserRow->addWidget(button(tr("Open"), &CalNetwork::openURLAction));
  browserRow->addWidget(button(tr("Browser..."), &CalNetwork::selectWebBrowserAction));
  layout->addLayout(browserRow);
  // Why an address was not opened; shown only then.
  status_ = new pravella::ElidedLabel;
  status_->setObjectName(QStringLiteral("internetStatusField"));
  // Its line is kept from the start, shown or not: a message never moves the controls under
  // the pointer.
  QSizePolicy keepRoom = status_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  status_->setSizePolicy(keepRoom);
  status_->hide();
  layout->addWidget(status_);

  table_ = new QTableWidget(0, 3);
  table_->setHorizontalHeaderLabels({tr("Name"), tr("Period"), tr("URL")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(table_, &QTableWidget::cellClicked, this, [this] { setRowFieldAction(); });
  // Room for several rows, however much the tools below take.
  table_->setMinimumHeight(table_->horizontalHeader()->sizeHint().height() +
                           kTableRowsShown * table_->verticalHeader()->defaultSectionSize() +
                           2 * table_->frameWidth());
  layout->addWidget(table_, 1);
  name_ = lineEdit(tr("Name"));
  period_ = lineEdit(tr("Period"));
  url_ = lineEdit(tr("URL"));
  auto* rowEditor = new QGridLayout;
  rowEditor->addWidget(name_, 0, 0);
  rowEditor->addWidget(period_, 0, 1);
  rowEditor->addWidget(url_, 1, 0, 1, 2);
  layout->addLayout(rowEditor);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addWidget(button(tr("Add"), &CalNetwork::urlAddAction));
  rowButtons->addWidget(button(tr("Set"), &CalNetwork::urlSetAction));
  rowButtons->addWidget(button(tr("Delete"), &CalNetwork::urlDeleteAction));
  rowButtons->addWidget(button(tr("Clear"), &CalNetwork::clearFields));
  rowButtons->addWidget(button(tr("Download"), &CalNetwork::downloadNowAction));
  rowButtons->addWidget(button(tr("Download All"), &CalNetwork::downloadAllAction));
  layout->addLayout(rowButtons);

  auto* wget = new QGroupBox(tr("wget"));
  auto* wgetForm = new QFormLayout(wget);
  wgetURL_ = lineEdit(QStringLiteral("URL"));
  wgetOption_ = lineEdit(tr("options, one blank apart"));
  wgetForm->addRow(tr("URL"), wgetURL_);
  wgetForm->addRow(tr("Options"), wgetOption_);
  wgetForm->addRow(button(tr("Run wget"), &CalNetwork::wgetAction));
  layout->addWidget(wget);

  auto* pictures = new QGroupBox(tr("Pictures"));
  auto* pictureForm = new QFormLayout(pictures);
  jpegURL_ = lineEdit(QStringLiteral("URL"));
  jpegFolder_ = lineEdit(tr("folder name"));
  pictureForm->addRow(tr("URL"), jpegURL_);
  pictureForm->addRow(tr("Folder"), jpegFolder_);
  pictureForm->addRow(button(tr("Get Pictures"), &CalNetwork::wgetJPEGAction));
  layout->addWidget(pictures);

  auto* curl = new QGroupBox(QStringLiteral("curl"));
  auto* curlForm = new QFormLayout(curl);
  curlText_ = new pravella::GuardedTextEdit;
  curlText_->setAcceptRichText(false);
  curlText_->setPlaceholderText(tr("one URL a line"));
  curlText_->setMaximumHeight(kCurlLinesShown * curlText_->fontMetrics().lineSpacing() +
                              2 * curlText_->frameWidth() + 8);
  curlOption_ = lineEdit(tr("options, one blank apart"));
  curlFolder_ = lineEdit(tr("folder name"));
  curlForm->addRow(tr("URLs"), curlText_);
  curlForm->addRow(tr("Options"), curlOption_);
  curlForm->addRow(tr("Folder"), curlFolder_);
  curlForm->addRow(button(tr("Run curl"), &CalNetwork::cURLAction));
  layout->addWidget(curl);

  // Every running fetch, with what it has brought so far and its Stop button. Room for a few
  // rows from the start: a fetch that starts or ends moves no control.
  transfersView_ = new QTableWidget(0, 3);
  transfersView_->setObjectName(QStringLiteral("transfersTable"));
  transfersView_->setHorizontalHeaderLabels({tr("Transfer"), tr("Fetched"), QString()});
  transfersView_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  transfersView_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  transfersView_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  transfersView_->verticalHeader()->hide();
  transfersView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  transfersView_->setSelectionMode(QAbstractItemView::NoSelection);
  transfersView_->setFixedHeight(transfersView_->horizontalHeader()->sizeHint().height() +
                                 kTransferRowsShown * transfersView_->verticalHeader()->defaultSectionSize() +
                                 2 * transfersView_->frameWidth());
  layout->addWidget(transfersView_);
  layout->addWidget(button(tr("Console"), &CalNetwork::openConsole));

  drawer_->setWidget(body);
  drawer_->hide();

  // What is typed into the sheet is kept against a kill and past the end, as a text view's
  // edits are, until the action it was typed for takes it.
  fields_ = std::make_unique<pravella::UnsavedFields>(QStringLiteral("the internet sheet's fields"),
                                                      QStringLiteral("Internet Fields"));
  const std::pair<QString, QLineEdit*> fields[] = {{tr("Address or words"), openURL_},
                                                   {tr("Name"), name_},
                                                   {tr("Period"), period_},
                                                   {tr("URL"), url_},
                                                   {tr("wget URL"), wgetURL_},
                                                   {tr("wget options"), wgetOption_},
                                                   {tr("Pictures URL"), jpegURL_},
                                                   {tr("Pictures folder"), jpegFolder_},
                                                   {tr("curl options"), curlOption_},
                                                   {tr("curl folder"), curlFolder_}};
  for (const auto& [label, field] : fields) fields_->add(label, field);
  QTextDocument* urls = curlText_->document();
  curlURLs_ = std::make_unique<pravella::UnsavedText>(
      urls,
      pravella::UnsavedWork::View{
          QStringLiteral("the internet sheet's curl URLs"),
          [urls = QPointer<QTextDocument>(urls)] { return urls && urls->isModified() && !urls->isEmpty(); },
          {},
          {}},
      QStringLiteral("curl URLs"));
}

void CalNetwork::awakeFromNib() {
  if (!QDir().mkpath(pravella::paths::documents()))
    showErrMessageToConsole("Can not Create Documents Folder folder(0)!\n");
  else if (!QDir().mkpath(pravella::paths::diary()))
    showErrMessageToConsole("Can not Create Diary Folder folder(0)!\n");
  else if (!QDir().mkpath(pravella::paths::preferences()))
    showErrMessageToConsole("Can not Create Documents folder(2)!\n");
  reloadCalNetWorkData();
  webBrowser_ = web::readWebBrowser();
  // Staging folders of table downloads that a killed run left go.
  pravella::sweepLeftovers(pravella::heldRecordsFolder(QStringLiteral("downloads")), {QStringLiteral(".download-")});

  auto& center = NotificationCenter::defaultCenter();
  const auto on = [this, &center](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  const auto text = [this](void (CalNetwork::*action)(const QString&)) {
    return [this, action](Notification& n) { (this->*action)(n.text); };
  };
  const auto plain = [this](void (CalNetwork::*action)()) {
    return [this, action](Notification&) { (this->*action)(); };
  };
  on("reloadCalNetWorkData", plain(&CalNetwork::reloadCalNetWorkData));
  on("internetSearchOnsearch", text(&CalNetwork::internetSearchOnsearch));
  on("cal_openURLSheet", plain(&CalNetwork::openURLSheetAction));
  on("cal_openInternetSheet", plain(&CalNetwork::openInternetSheet));
  on("cal_closeInternetSheet", plain(&CalNetwork::closeInternetSheet));
  on("cal_toggleInternetSheet", plain(&CalNetwork::toggleInternetSheet));
  on("cal_openURL", plain(&CalNetwork::openURLAction));
  on("cal_openURL_str", text(&CalNetwork::openURL_str));
  on("cal_wget", plain(&CalNetwork::wgetAction));
  on("cal_wgetJPEG", plain(&CalNetwork::wgetJPEGAction));
  on("cal_downloadAll", plain(&CalNetwork::downloadAllAction));
  on("cal_downloadNow", plain(&CalNetwork::downloadNowAction));
  on("cal_openConsole", plain(&CalNetwork::openConsole));
  on("cal_setURLString", [this](Notification& n) { openURL_->setText(n.text); });
  on("cal_setWgetURL", [this](Notification& n) { wgetURL_->setText(n.text); });
  on("cal_setWgetOption", [this](Notification& n) { wgetOption_->setText(n.text); });
  on("cal_setWgetJPEGURL", [this](Notification& n) { jpegURL_->setText(n.text); });
  on("cal_setWgetJPEGDirName", [this](Notification& n) { jpegFolder_->setText(n.text); });
  if (host_.addSideView) host_.addSideView(drawer_);
}

void CalNetwork::sound(const char* name) const {
  if (host_.playSound) host_.playSound(name);
}

void CalNetwork::reloadCalNetWorkData() {
  QString report;
  data_ = web::loadUrlTable(&report);
  redisplay();
  if (!report.isEmpty()) showStatus(report, pravella::paths::preferences());
}

void CalNetwork::redisplay() {
  table_->clearSelection();
  table_->setRowCount(data_.rows());
  for (int r = 0; r < data_.rows(); ++r) {
    const QString cells[3] = {data_.names.at(r), data_.periods.at(r), data_.urls.at(r)};
    for (int c = 0; c < 3; ++c) table_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

bool CalNetwork::saveData() {
  if (web::saveUrlTable(data_)) return true;
  const QString folder = pravella::paths::preferences();
  showStatus(tr("The download table could not be saved in %1.").arg(folder), folder);
  sound("Basso");
  return false;
}

void CalNetwork::emptyFields() {
  name_->clear();
  period_->clear();
  url_->clear();
}

// Words for a web search go to the web browser sheet; while no sheet takes them, to the user's
// browser, so that a search is never dropped.
void CalNetwork::searchInWebSheet(const QString& words) {
  auto& center = NotificationCenter::defaultCenter();
  const QString sheet = QStringLiteral("openWebSheetAndConnectURL_X");
  if (center.hasObservers(sheet))
    center.post(sheet, words);
  else
    launchBrowserText(words);
}

void CalNetwork::internetSearchOnsearch(const QString& words) {
  if (!words.isEmpty()) searchInWebSheet(words);
}

void CalNetwork::openInternetSheet() {
  if (!SheetCanOpen || drawer_->isVisible()) return;
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  openURL_->clear();
  drawer_->show();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleNumber);
}

void CalNetwork::closeInternetSheet() {
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->hide();
}

void CalNetwork::toggleInternetSheet() {
  if (!SheetCanOpen) return;
  if (drawer_->isVisible()) return closeInternetSheet();
  openInternetSheet();
}

void CalNetwork::openURLSheetAction() {
  if (!SheetCanOpen) return;
  const QString selection = pravella::selectedPlainText(host_.documentView);
  if (selection.isEmpty()) return toggleInternetSheet();
  if (internetWordSearchStatus() == 1) {
    const QString words = pravella::makeWordSeparetedString(selection);
    if (!words.isEmpty()) searchInWebSheet(words);
    return;
  }
  openURL_->setText(selection);
  openURLAction();
}

bool CalNetwork::launchBrowserText(const QString& text) {
  const std::string bytes = web::shiftJisCharactersOnly(text).toStdString();
  if (const std::string why = pravella::webLaunchRefusal(bytes); !why.empty()) {
    showStatus(QString::fromStdString(why));
    showErrMessageToConsole(why + "\n");
    sound("Basso");
    return false;
  }
  status_->clear();
  status_->hide();
  pravella::webLaunchURL(bytes);
  return true;
}

void CalNetwork::openURLAction() {
  const QString text = openURL_->text();
  if (text.isEmpty())
    startBrowserApplication(webBrowser_);
  else if (!launchBrowserText(text))
    return;
  fields_->usedNow({openURL_});
  sound("Tink");
}

void CalNetwork::openURL_str(const QString& text) {
  if (text.isEmpty()) return sound("Basso");
  if (launchBrowserText(text)) sound("Tink");
}

void CalendarNet::openURLonMemo(QTextEdit* toggleMemoView) {
  const QString selection = pravella::selectedPlainText(toggleMemoView);
  if (!selection.isEmpty()) pravella::webLaunchURL(web::shiftJisCharactersOnly(selection).toStdString());
}

void CalNetwork::selectWebBrowserAction() {
  const QString chosen = chooseBrowser ? chooseBrowser() : QString();
  if (chosen.isEmpty()) return;
  webBrowser_ = QFileInfo(chosen).fileName();
  web::writeWebBrowser(webBrowser_);
}

void CalNetwork::openConsole() { web::openConsole(host_.dialogParent); }

std::shared_ptr<pravella::MadeFolders> CalNetwork::makeFolder(const QString& folder) {
  auto made = std::make_shared<pravella::MadeFolders>(folder);
  if (!made->ok()) return nullptr;
  if (made->madeAny() && host_.showDiaryFiles) host_.showDiaryFiles();
  return made;
}

int CalNetwork::unmakeFolders(const std::shared_ptr<pravella::MadeFolders>& made) {
  const int removed = made ? made->removeEmpty() : 0;
  if (removed > 0 && host_.showDiaryFiles) host_.showDiaryFiles();
  return removed;
}

namespace {

// The bytes of the files under `folder`.
qint64 bytesUnder(const QString& folder) {
  if (folder.isEmpty()) return 0;
  qint64 n = 0;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    n += it.fileInfo().size();
  }
  return n;
}

// The size wget was told the body of a fetch of one file has ("Length: N"); -1 when it was
// told none, or fetched more files than one.
qint64 announcedLength(const pravella::ChildResult& result) {
  static const QByteArray kLength = "Length: ";
  qint64 length = -1;
  int told = 0;
  for (const QByteArray& line : result.errorOutput.split('\n'))
    if (line.startsWith(kLength)) {
      bool ok = false;
      const qint64 n = line.mid(kLength.size()).split(' ').value(0).toLongLong(&ok);
      if (ok) length = n;
      ++told;
    }
  return told == 1 ? length : -1;
}

}  // namespace

bool CalNetwork::run(int kind, const QString& program, const QStringList& arguments, const QString& folder,
                     const QString& address, const QString& watched, Done done, QString* refusal) {
  // A second click while the first fetch of an address runs starts no second one beside it.
  for (const auto& [id, t] : transfers_)
    if (t.kind == kind && t.program == program && t.address == address) {
      const QString why = tr("%1 is being fetched already: it is among the transfers below").arg(address);
      if (refusal)
        *refusal = why;
      else
        showStatus(why, address);
      return false;
    }
  pravella::ChildRequest request;
  request.kind = static_cast<ChildKind>(kind);
  request.program = program;
  request.arguments = arguments;
  request.workingFolder = folder;
  // Its messages are read for the reasons they give.
  request.environment = {QStringLiteral("LC_ALL=C")};
  const int id = ++nextTransfer_;
  // What it prints counts among what it fetched (curl without an option that saves), and only
  // its end is kept for the console.
  request.outputKept = kConsoleTail;
  request.printed = [this, id](qint64 printed) {
    const auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    it->second.printed = printed;
    boundTransfer(id);
  };
  QString error;
  qint64 pid = 0;
  const bool started = pravella::startChild(
      request, this,
      [this, id, program, done](const pravella::ChildResult& result) {
        QString stopped;
        if (const auto it = transfers_.find(id); it != transfers_.end()) {
          Transfer& t = it->second;
          // One that ended between two looks may have gone past the limit all the same.
          const qint64 limit = pravella::transferLimits().bytes;
          if (t.stopped.isEmpty() && (t.saved = std::max<qint64>(0, bytesUnder(t.watched) - t.baseline)) + t.printed > limit) {
            t.overLimit = true;
            t.stopped = tr("%1 came, past the limit of %2 for one transfer")
                            .arg(pravella::byteCount(t.fetched()), pravella::byteCount(limit));
          }
          stopped = it->second.stopped;
          // A body told smaller than what came past the limit was sent compressed and unpacked.
          if (const qint64 told = announcedLength(result); it->second.overLimit && told >= 0 && told < it->second.fetched())
            stopped += tr("; the server gave its size as %1, compressed: it unpacks to more").arg(pravella::byteCount(told));
          transfers_.erase(it);
        }
        showTransfers();
        web::appendToConsole(QString::fromUtf8(result.errorOutput));
        if (const qint64 before = result.outputBytes - result.output.size(); before > 0)
          web::appendToConsole(tr("[%1 printed before these not shown]").arg(pravella::byteCount(before)));
        web::appendToConsole(QString::fromUtf8(result.output));
        const bool ok = result.exitCode == 0 && stopped.isEmpty();
        endsLater_ = false;
        if (done) done(result, stopped);
        if (!std::exchange(endsLater_, false)) emit childFinished(program, ok);
      },
      &error, &pid);
  if (!started) {
    web::appendToConsole(program + QLatin1String(": ") + error);
    const QString why = tr("%1 of %2 did not start: %3").arg(QFileInfo(program).fileName(), address, error);
    if (refusal)
      *refusal = why;
    else
      showStatus(why, address);
    return false;
  }
  Transfer t;
  t.pid = pid;
  t.kind = kind;
  t.program = program;
  t.address = address;
  t.watched = watched;
  t.baseline = bytesUnder(watched);
  transfers_.emplace(id, t);
  showTransfers();
  watch_->start();
  return true;
}

void CalNetwork::watchTransfers() {
  if (transfers_.empty()) return watch_->stop();
  std::vector<int> ids;
  for (auto& [id, t] : transfers_) {
    if (!t.stopped.isEmpty() || t.placing) continue;
    t.saved = std::max<qint64>(0, bytesUnder(t.watched) - t.baseline);
    ids.push_back(id);
  }
  for (const int id : ids) boundTransfer(id);
  showTransfers();
}

void CalNetwork::boundTransfer(int id) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end() || !it->second.stopped.isEmpty()) return;
  const qint64 limit = pravella::transferLimits().bytes;
  if (const qint64 fetched = it->second.fetched(); fetched > limit) {
    it->second.overLimit = true;
    stopTransfer(id, tr("stopped at %1, past the limit of %2 for one transfer")
                         .arg(pravella::byteCount(fetched), pravella::byteCount(limit)));
  }
}

void CalNetwork::showTransfers() {
  transfersView_->setRowCount(static_cast<int>(transfers_.size()));
  int row = 0;
  for (const auto& [id, t] : transfers_) {
    const QString fetched = !t.stopped.isEmpty() ? tr("stopping")
                            : t.placing ? tr("placing the pictures: %1 of %2").arg(t.placing->done()).arg(t.placing->of())
                                        : pravella::byteCount(t.fetched());
    for (const auto& [column, text] : {std::pair{0, t.address}, std::pair{1, fetched}}) {
      QTableWidgetItem* item = transfersView_->item(row, column);
      if (!item) transfersView_->setItem(row, column, item = new QTableWidgetItem);
      item->setText(text);
    }
    auto* stop = qobject_cast<QPushButton*>(transfersView_->cellWidget(row, 2));
    if (!stop) {
      stop = new QPushButton(tr("Stop"));
      transfersView_->setCellWidget(row, 2, stop);
    }
    // The button of a row stops the transfer shown in it now.
    stop->disconnect(this);
    connect(stop, &QPushButton::clicked, this, [this, id = id] { stopTransfer(id, tr("stopped")); });
    stop->setEnabled(t.stopped.isEmpty());
    ++row;
  }
}

void CalNetwork::stopTransfer(int id, const QString& why) {
  const auto it = transfers_.find(id);
  if (it == transfers_.end() || !it->second.stopped.isEmpty()) return;
  it->second.stopped = why;
  if (it->second.placing)
    it->second.placing->stop();
  else
    pravella::stopChild(it->second.pid);
  showTransfers();
}

// Why a fetch failed, as far as the program's messages tell: "" when they tell nothing
// particular.
static QString failureReason(const pravella::ChildResult& result) {
  const QByteArray& said = result.errorOutput;
  if (said.contains("timed out")) {
    const pravella::TransferLimits limits = pravella::transferLimits();
    return CalNetwork::tr("the server sent nothing for %1 s, %2 tries").arg(limits.silentSeconds).arg(limits.tries);
  }
  // "2026-01-01 00:00:00 ERROR 404: File not found."
  static const QByteArray kError = " ERROR ";
  for (const QByteArray& line : said.split('\n'))
    if (const qsizetype at = line.indexOf(kError); at >= 0) {
      QByteArray answer = line.mid(at + kError.size()).trimmed();
      if (answer.endsWith('.')) answer.chop(1);
      return CalNetwork::tr("the server answered %1").arg(QString::fromUtf8(answer.replace(':', "")));
    }
  // wget's own words for a transfer that broke, the last of its tries: "Read error (...) in
  // headers.", "Connection closed at byte 50000." beside the "Length: 100000" told.
  static const QRegularExpression kHeaders(QStringLiteral(R"(Read error \(([^)]*)\) in headers)"));
  static const QRegularExpression kClosed(QStringLiteral(R"(Connection closed at byte (\d+))"));
  static const QRegularExpression kBroken(
      QStringLiteral(R"(Read error at byte (\d+)(?:/(\d+))? \(([^)]*)\))"));
  static const QRegularExpression kLength(QStringLiteral(R"(^Length: (\d+))"));
  const QString text = QString::fromUtf8(said);
  QString length;
  QString why;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (const auto m = kLength.match(line); m.hasMatch()) length = m.captured(1);
    if (const auto m = kHeaders.match(line); m.hasMatch())
      why = CalNetwork::tr("the server's headers could not be read (%1)").arg(m.captured(1));
    else if (const auto m2 = kClosed.match(line); m2.hasMatch())
      why = length.isEmpty()
                ? CalNetwork::tr("the server closed the connection at byte %1").arg(m2.captured(1))
                : CalNetwork::tr("the server closed the connection at byte %1 of %2")
                      .arg(m2.captured(1), length);
    else if (const auto m3 = kBroken.match(line); m3.hasMatch())
      why = CalNetwork::tr("the connection broke at byte %1%2 (%3)")
                .arg(m3.captured(1),
                     m3.captured(2).isEmpty() ? QString() : QStringLiteral(" of ") + m3.captured(2),
                     m3.captured(3));
    else if (line.contains(QLatin1String("No data received")))
      why = CalNetwork::tr("the server sent no data");
  }
  if (!why.isEmpty()) {
    const int tries = pravella::transferLimits().tries;
    return tries > 1 ? CalNetwork::tr("%1 (the last of %2 tries)").arg(why).arg(tries) : why;
  }
  // Else what wget's status tells.
  switch (result.exitCode) {
    case 4:
      return CalNetwork::tr("the network failed (wget's status 4)");
    case 5:
      return CalNetwork::tr("the secure connection could not be made (wget's status 5)");
    case 6:
      return CalNetwork::tr("the user name or password was refused (wget's status 6)");
    case 7:
      return CalNetwork::tr("the server broke the protocol (wget's status 7)");
    case 8:
      return CalNetwork::tr("the server answered with an error (wget's status 8)");
    default:
      return result.exitCode > 0 ? CalNetwork::tr("wget ended with status %1").arg(result.exitCode)
                                 : QString();
  }
}

// Why curl failed, by its status and its last message.
static QString curlFailure(const pravella::ChildResult& result) {
  const pravella::TransferLimits limits = pravella::transferLimits();
  // Status 28: nothing came for the time allowed, after every try.
  if (result.exitCode == 28)
    return CalNetwork::tr("the server sent nothing for %1 s, %2 tries").arg(limits.silentSeconds).arg(limits.tries);
  // Status 27: curl gives up on headers past its bound as if memory had run out.
  if (result.exitCode == 27) return CalNetwork::tr("the server's headers could not be read (too long)");
  if (result.exitCode == 63)
    return CalNetwork::tr("the server gives its size past the limit of %1 for one transfer")
        .arg(pravella::byteCount(limits.bytes));
  // "curl: (22) The requested URL returned error: 404"
  static const QByteArray kSaid = "curl: (";
  QString said;
  for (const QByteArray& line : result.errorOutput.split('\n'))
    if (const qsizetype close = line.indexOf(") "); line.startsWith(kSaid) && close > 0)
      said = QString::fromUtf8(line.mid(close + 2)).trimmed();
  if (!said.isEmpty()) return said;
  return result.exitCode >= 0 ? CalNetwork::tr("curl ended with status %1").arg(result.exitCode)
                              : CalNetwork::tr("curl did not end by itself");
}

// The pictures wget fetched and then deleted itself because shortening a name too long for the
// disk cut off its extension, so that its accept list no longer took it.
static QString namesCutShort(const pravella::ChildResult& result) {
  // wget says that it shortens the name of the next file it saves, then where it saves it,
  // and later that it removes that file when its accept list rejects it.
  static const QByteArray kTooLong = "The destination name is too long", kSaving = "Saving to: '",
                          kRemoving = "Removing ", kRejected = " since it should be rejected.";
  QSet<QByteArray> shortened;
  bool shortening = false;
  int lost = 0;
  for (const QByteArray& line : result.errorOutput.split('\n')) {
    if (line.startsWith(kTooLong)) shortening = true;
    if (shortening && line.startsWith(kSaving) && line.endsWith('\'')) {
      shortened.insert(line.mid(kSaving.size(), line.size() - kSaving.size() - 1));
      shortening = false;
    }
    if (line.startsWith(kRemoving) && line.endsWith(kRejected) &&
        shortened.contains(line.mid(kRemoving.size(), line.size() - kRemoving.size() - kRejected.size())))
      ++lost;
  }
  if (lost == 0) return QString();
  return lost == 1 ? CalNetwork::tr("1 picture was lost: its name was too long for the disk, and wget's shortened "
                                    "name lost the picture's extension")
                   : CalNetwork::tr("%1 pictures were lost: their names were too long for the disk, and wget's "
                                    "shortened names lost the pictures' extensions")
                         .arg(lost);
}

// Refuses an address that is no download address: it could only reach the program as an
// option or a guess.
static bool refusedAddress(const QString& url) {
  if (url.isEmpty()) return true;
  if (web::isDownloadAddress(url)) return false;
  web::appendToConsole(QStringLiteral("Not a download address (http, https, ftp or ftps): %1\n").arg(url));
  return true;
}

void CalNetwork::wgetAction() {
  const QString url = wgetURL_->text();
  if (refusedAddress(url)) return sound("Basso");
  const QString folder = web::todayFolder();
  // The day folder may not exist yet; wget cannot start in a missing folder. A run that fails
  // leaves it only with what it wrote there.
  const std::shared_ptr<pravella::MadeFolders> made = makeFolder(folder);
  if (!made) return sound("Basso");
  // The bounds come first: options the user typed take their place.
  if (!run(int(ChildKind::Wget), web::wgetProgram(),
           web::addressArguments(pravella::wgetBounds(pravella::transferLimits()) + web::optionWords(wgetOption_->text()),
                                 url),
           folder, url, folder,
           [this, made, url](const pravella::ChildResult& result, const QString& stopped) {
             if (result.exitCode == 0 && stopped.isEmpty()) return;
             unmakeFolders(made);
             QString why = !stopped.isEmpty() ? stopped : failureReason(result);
             if (why.isEmpty()) why = tr("wget ended with status %1").arg(result.exitCode);
             showStatus(tr("wget of %1 failed (%2)").arg(url, why), url);
             sound("Basso");
           })) {
    unmakeFolders(made);
    return sound("Basso");
  }
  fields_->usedNow({wgetURL_, wgetOption_});
  web::openConsole(host_.dialogParent);
  sound("Tink");
}

void CalNetwork::wgetJPEGAction() {
  const QString url = jpegURL_->text();
  const QString name = web::pictdFolderName(jpegFolder_->text());
  if (name.isEmpty() || refusedAddress(url)) return sound("Basso");
  const QString folder = web::todayFolder() + '/' + name;
  // A fetch that fails leaves nothing: the folders it made for itself go again while empty.
  const std::shared_ptr<pravella::MadeFolders> made = makeFolder(folder);
  if (!made) return sound("Basso");
  const auto unmake = [this, made] { return unmakeFolders(made); };
  // wget fetches into a staging folder; the pictures go into the folder afterwards, a taken
  // name never losing the new picture.
  auto staged = std::make_shared<web::PictureDownload>(folder);
  if (!staged->ok()) {
    staged.reset();
    unmake();
    showStatus(
        tr("The pictures of %1 were not fetched: no staging folder could be made in %2").arg(url, folder),
        url);
    return sound("Basso");
  }
  sound("Ping");
  const bool started =
      run(int(ChildKind::Wget), web::wgetProgram(), web::pictureFormArguments(url), staged->staging(), url,
          staged->staging(),
          [this, url, name, staged, unmake](const pravella::ChildResult& result, const QString& stopped) mutable {
            const int status = result.exitCode;
            std::shared_ptr<web::PictureDownload> download = std::exchange(staged, nullptr);
            // Status 8: the server refused some address of the page; what came of the others came
            // whole. Any other failure may have cut a picture short: nothing goes in.
            if (!stopped.isEmpty() || (status != 0 && status != 8)) {
              download.reset();  // the staging folder goes first
              unmake();
              QString why = !stopped.isEmpty() ? stopped : failureReason(result);
              if (why.isEmpty()) why = tr("wget ended with status %1").arg(status);
              showStatus(tr("The pictures of %1 were not fetched (%2); nothing was put in %3").arg(url, why, name),
                         url);
              return sound("Basso");
            }
            placePictures(std::move(download), result, url, name, unmake);
          });
  if (!started) {
    staged.reset();
    unmake();
    return sound("Basso");
  }
  fields_->usedNow({jpegURL_, jpegFolder_});
}

void CalNetwork::placePictures(std::shared_ptr<web::PictureDownload> download, const pravella::ChildResult& result,
                               const QString& url, const QString& name, std::function<int()> unmake) {
  const int status = result.exitCode;
  const QString lost = namesCutShort(result);
  const QString program = web::wgetProgram();
  const int id = ++nextTransfer_;
  // Hundreds of pictures take seconds to compare and move: the window answers meanwhile.
  const std::shared_ptr<pravella::AsideSteps> placing = pravella::runInSteps<web::PictureDownload::Outcome>(
      this,
      [download = std::move(download)](const pravella::AsideSteps& steps) mutable {
        const web::PictureDownload::Outcome placed =
            download->place([&steps](int done, int of) { return steps.next(done, of); });
        download.reset();  // the staging folder goes, with what was not placed
        return placed;
      },
      [this, id, status, lost, program, url, name, unmake](web::PictureDownload::Outcome placed) {
        transfers_.erase(id);
        showTransfers();
        const QString refused = status != 0 ? tr("the server refused some addresses of the page") : QString();
        // A folder made for pictures of which none came is no folder of the user's: it goes.
        if (placed.added.isEmpty() && placed.left == 0 && unmake() > 0) {
          showStatus(tr("No pictures came from %1%2; the empty %3 made for them was removed")
                         .arg(url, refused.isEmpty() ? QString() : QStringLiteral(": ") + refused, name),
                     url);
          sound("Basso");
        } else {
          if (placed.added.isEmpty()) unmake();
          QString line = placed.status(name);
          if (!refused.isEmpty()) line += QStringLiteral("; ") + refused;
          if (!lost.isEmpty()) line += QStringLiteral("; ") + lost;
          showStatus(line);
          sound(status == 0 && placed.error.isEmpty() && placed.left == 0 ? "Tink" : "Basso");
        }
        emit childFinished(program, status == 0 && placed.left == 0);
      });
  Transfer t;
  t.kind = int(ChildKind::Wget);
  t.program = program;
  t.address = url;
  t.placing = placing;
  transfers_.emplace(id, t);
  showTransfers();
  watch_->start();
  endsLater_ = true;
}

void CalNetwork::cURLAction() {
  bool started = false;
  for (const QString& url : web::curlLines(curlText_->toPlainText())) {
    const QString name = web::pictdFolderName(curlFolder_->text());
    if (url.isEmpty() || name.isEmpty()) {
      sound("Basso");
      continue;
    }
    const QString folder = web::todayFolder() + '/' + name;
    const std::shared_ptr<pravella::MadeFolders> made = makeFolder(folder);
    if (!made) {
      sound("Basso");
      continue;
    }
    // A fetch that fails leaves the folders it made only with what it wrote there, and says why.
    if (run(int(ChildKind::Curl), QString::fromLatin1(web::kCurlProgram),
            web::addressArguments(pravella::curlBounds(pravella::transferLimits()) + web::optionWords(curlOption_->text()),
                                  url),
            folder, url, folder,
            [this, made, url, name](const pravella::ChildResult& result, const QString& stopped) {
              if (result.exitCode == 0 && stopped.isEmpty()) return;
              const QString why = !stopped.isEmpty() ? stopped : curlFailure(result);
              QString line = tr("curl of %1 failed (%2)").arg(url, why);
              if (unmakeFolders(made) > 0) line += tr("; the empty %1 made for it was removed").arg(name);
              showStatus(line, url);
              sound("Basso");
            })) {
      started = true;
      sound("Ping");
    } else {
      unmakeFolders(made);
      sound("Basso");
    }
  }
  // The URLs and what they were fetched with are taken.
  if (!started) return;
  fields_->usedNow({curlOption_, curlFolder_});
  curlText_->document()->setModified(false);
  curlURLs_->saved();
}

void CalNetwork::showStatus(const QString& line, const QString& path) {
  // Too long for the sheet: the folders of the address or path it names go first.
  status_->showText(line, path);
  status_->setVisible(!line.isEmpty());
}

void CalNetwork::downloadInto(const QString& url, const QString& folder,
                              const std::shared_ptr<pravella::MadeFolders>& made, Said said) {
  if (!said) said = [this](bool, const QString& line, const QString& path) { showStatus(line, path); };
  if (refusedAddress(url)) {
    said(false, tr("%1 is no download address (http, https, ftp or ftps)").arg(url), url);
    return sound("Basso");
  }
  // curl writes into a staging folder; what it fetched is put in place only once whole, and
  // never over a file the user changed since it was downloaded.
  auto staged = std::make_shared<web::TableDownload>(folder, url);
  if (!staged->ok()) {
    staged.reset();
    unmakeFolders(made);
    said(false, tr("The download of %1 failed: no staging folder could be made in %2").arg(url, folder), url);
    return sound("Basso");
  }
  QString refusal;
  const bool started = run(
      int(ChildKind::Curl), QString::fromLatin1(web::kCurlProgram),
      web::tableDownloadArguments(url, staged->name(), staged->hasCopy()), staged->staging(), url,
      staged->staging(),
      [this, url, staged, made, said](const pravella::ChildResult& result, const QString& stopped) mutable {
        const bool ok = result.exitCode == 0 && stopped.isEmpty();
        // The staging folder goes before anyone hears of the end.
        std::shared_ptr<web::TableDownload> download = std::exchange(staged, nullptr);
        if (!ok) {
          download.reset();
          unmakeFolders(made);  // the folder made for it, unless another download holds it
          // What came of a body cut short or out of form is dropped with the staging folder.
          const QString why = !stopped.isEmpty() ? stopped : curlFailure(result);
          said(false, tr("The download of %1 failed (%2); nothing was changed").arg(url, why), url);
          return sound("Basso");
        }
        web::TableDownload::Outcome placed = download->place();
        said(placed.ok, placed.status, QString());
        if (!placed.ok) return sound("Basso");
        const QString file = placed.path;
        download.reset();
        showErrMessageToConsole((file + '\n').toStdString());
        sound("Tink");
        QImageReader reader(file);
        const QByteArray format = reader.format();
        if (file.isEmpty() || format.isEmpty()) return;
        QFile data(file);
        if (data.open(QIODevice::ReadOnly))
          pravella::picturewindows::openSubWindowWithImage(data.readAll(), QFileInfo(file).fileName());
      },
      &refusal);
  if (!started) {
    staged.reset();
    unmakeFolders(made);
    said(false, refusal, url);
    sound("Basso");
  }
}

void CalNetwork::downloadNowAction() {
  const QString url = url_->text();
  if (refusedAddress(url)) return sound("Basso");
  const QString folder = web::downloadFolder();
  const std::shared_ptr<pravella::MadeFolders> made = makeFolder(folder);
  if (!made) return sound("Basso");
  sound("Ping");
  downloadInto(url, folder, made);
  fields_->usedNow({url_});
}

void CalNetwork::downloadAllAction() {
  const QString folder = web::downloadFolder();
  // All share what was made for them: it goes when the last that fails finds it empty.
  const std::shared_ptr<pravella::MadeFolders> made = makeFolder(folder);
  if (!made) return sound("Basso");
  sound("Ping");
  // What the rows ended with, in the table's order: a failure stays on the status line, not
  // hidden by the quiet end of a download after it.
  struct Ends {
    int rows = 0, ended = 0, failed = 0;
    std::map<int, std::pair<QString, QString>> failures;  // row: line and the address it names
    QString last;                                          // the last other line said
  };
  auto ends = std::make_shared<Ends>();
  QList<int> rows;
  for (int r = 0; r < data_.urls.size(); ++r)
    if (!data_.urls.at(r).isEmpty()) rows << r;
  ends->rows = int(rows.size());
  for (const int row : rows)
    downloadInto(data_.urls.at(row), folder, made, [this, ends, row](bool ok, const QString& line, const QString& path) {
      ++ends->ended;
      if (!ok) {
        ++ends->failed;
        ends->failures.emplace(row, std::pair{line, path});
      } else if (!line.isEmpty()) {
        ends->last = line;
      }
      if (ends->ended < ends->rows) {
        if (!ok) showStatus(line, path);
        return;
      }
      if (ends->failed == 0) return showStatus(ends->last);
      const auto& [first, address] = ends->failures.begin()->second;
      if (ends->rows == 1) return showStatus(first, address);
      showStatus(tr("%1 of %2 downloads failed; %3").arg(ends->failed).arg(ends->rows).arg(first), address);
    });
}

void CalNetwork::setRowFieldAction() {
  const int row = table_->currentRow();
  const bool selected = row >= 0 && row < data_.rows() && table_->selectionModel()->hasSelection();
  name_->setText(selected ? data_.names.at(row) : QString());
  period_->setText(selected ? data_.periods.at(row) : QString());
  url_->setText(selected ? data_.urls.at(row) : QString());
  // Stored in the table: nothing of it is unsaved.
  fields_->usedNow({name_, period_, url_});
  sound("Tink");
}

void CalNetwork::clearFields() {
  emptyFields();
  sound("Tink");
  table_->clearSelection();
}

void CalNetwork::urlAddAction() {
  const QString name = name_->text(), period = period_->text(), url = url_->text();
  if ((name.isEmpty() && period.isEmpty() && url.isEmpty()) || data_.holds(name, period, url)) return sound("Basso");
  data_.names << name;
  data_.periods << period;
  data_.urls << url;
  redisplay();
  emptyFields();
  if (saveData()) sound("Tink");
}

void CalNetwork::urlSetAction() {
  const int row = table_->selectionModel()->hasSelection() ? table_->currentRow() : -1;
  const QString name = name_->text(), period = period_->text(), url = url_->text();
  if (row < 0 || row >= data_.rows() || (name.isEmpty() && period.isEmpty() && url.isEmpty()))
    return sound("Basso");
  data_.names[row] = name;
  data_.periods[row] = period;
  data_.urls[row] = url;
  redisplay();
  emptyFields();
  if (saveData()) sound("Tink");
}

void CalNetwork::urlDeleteAction() {
  const int row = table_->selectionModel()->hasSelection() ? table_->currentRow() : -1;
  if (row < 0 || row >= data_.rows()) return sound("Basso");
  const int answer = askDelete ? askDelete(data_.names.at(row)) : 0;
  if (answer == 1) return sound("Basso");
  if (answer != 2) return;
  data_.names.removeAt(row);
  data_.periods.removeAt(row);
  data_.urls.removeAt(row);
  redisplay();
  emptyFields();
  if (saveData()) sound("Bonk");
}
