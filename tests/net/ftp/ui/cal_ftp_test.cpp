// The FTP sheet driven through its widgets against a loopback pyftpdlib server, with the real
// tnftp and wget.

#include "net/ftp/ui/cal_ftp.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <deque>
#include <memory>

#include "diary/ui/side_view_room.h"
#include "lang/builtins/startup.h"
#include "net/ftp/ftp_listing.h"
#include "net/ftp/ui/ftp_file_table.h"
#include "platform/child_processes.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "platform/ui/dialogs.h"
#include "support/command_program.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/loopback_ftp.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace dialogs = pravella::dialogs;

namespace {

using pravella::test::becomesEqual;

constexpr int kWait = 60000;  // a deadline for the transfers, never a measure

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FtpSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = pravella::test::home();
    root_ = home_ + "/server";
    local_ = home_ + "/local";
    QDir().mkpath(local_);
    writeFile(root_ + "/pub/a.txt", "hello\n");
    writeFile(root_ + "/pub/a b.txt", "blank\n");
    writeFile(root_ + "/pub/.hidden", "h\n");
    writeFile(root_ + "/pub/sub/deep/f.txt", "deep\n");
    writeFile(root_ + "/pub/sub/g.txt", "g\n");
    for (const char* name : {"big1.bin", "big2.bin", "big3.bin"})
      writeFile(root_ + "/slow/" + name, QByteArray(300000, 'b'));
    server_ = std::make_unique<pravella::test::LoopbackFtp>(root_, "ann", "s3cret", bytesPerSecond(), mode());
    ASSERT_FALSE(server_->port().isEmpty()) << server_->error().toStdString();
    answers_ = std::make_shared<dialogs::Scripted>();
    dialogs::setHandler(answers_);

    CalFTP::Host host;
    host.closeAllToggleView = [this] { ++closed_; };
    host.setToggleStatus = [this](int n) {
      toggle_ = n;
      return 0;
    };
    host.showDiaryFiles = [this] { ++relisted_; };
    host.playSound = [this](const char* name) { sounds_ << QString::fromLatin1(name); };
    sheet_ = std::make_unique<CalFTP>(host);
    sheet_->awakeFromNib();
  }
  virtual int bytesPerSecond() const { return 0; }
  virtual QString mode() const { return {}; }
  void TearDown() override {
    sheet_.reset();
    dialogs::setHandler(nullptr);
    server_.reset();
  }

  QString hostText() const { return "127.0.0.1:" + server_->port() + " office"; }
  void fill(const QString& dir = "/pub", const QString& password = "s3cret") {
    sheet_->hostNameField()->setEditText(hostText());
    sheet_->idField()->setText("ann");
    sheet_->pwField()->setText(password);
    sheet_->directoryField()->setText(dir);
    sheet_->downloadFolderField()->setText(local_);
  }
  void press(const QString& title) {
    for (QPushButton* b : sheet_->ftpDrawer()->findChildren<QPushButton*>())
      if (b->text() == title) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << title.toStdString();
  }
  // Presses the button and waits until every worker's results are in.
  void pressAndWait(const QString& title) {
    press(title);
    settle();
  }
  void settle() {
    EXPECT_TRUE(becomesEqual([this] { return sheet_->runningOperations(); }, 0, kWait));
  }
  int row(const QString& name) const { return int(sheet_->ftpNameList().indexOf(name)); }
  void select(const QStringList& names) {
    ftpFileTable* table = sheet_->filesTableView();
    table->clearSelection();
    for (const QString& n : names) {
      ASSERT_GE(row(n), 0) << n.toStdString();
      table->selectionModel()->select(table->model()->index(row(n), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
      table->setCurrentCell(row(n), 0, QItemSelectionModel::NoUpdate);
    }
  }
  void doubleClick(const QString& name) {
    ftpFileTable* table = sheet_->filesTableView();
    ASSERT_GE(row(name), 0) << name.toStdString();
    const QRect cell = table->visualRect(table->model()->index(row(name), 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // A real click on the row of `name`, as the user selects it.
  void clickRow(const QString& name) {
    ftpFileTable* table = sheet_->filesTableView();
    ASSERT_GE(row(name), 0) << name.toStdString();
    const QModelIndex index = table->model()->index(row(name), 0);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    ASSERT_EQ(table->selectedRowNumbers(), QList<int>{row(name)});
  }
  // The drawer on the screen, so that clicks and keys reach its widgets as the user's do.
  void showDrawer() {
    QDockWidget* drawer = sheet_->ftpDrawer();
    drawer->resize(700, 700);
    drawer->show();
    drawer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(drawer));
  }
  // The drawer shown at its default width, connected to /pub.
  QDockWidget* connectAtTheDefaultWidth() {
    showDrawer();
    QDockWidget* drawer = sheet_->ftpDrawer();
    drawer->resize(pravella::kSideViewDefaultWidth, drawer->height());
    QApplication::processEvents();
    fill();
    pressAndWait("Connect");
    return drawer;
  }
  QStringList temporaryFiles() const {
    return QDir(local_).entryList({".ftp-get-*"}, QDir::Files | QDir::Hidden);
  }
  QString monitor() const { return sheet_->monitorField()->toPlainText(); }
  QString status() const { return sheet_->statusField()->text(); }

  QString home_, root_, local_;
  std::unique_ptr<pravella::test::LoopbackFtp> server_;
  std::shared_ptr<dialogs::Scripted> answers_;
  std::unique_ptr<CalFTP> sheet_;
  QStringList sounds_;
  int closed_ = 0, toggle_ = 0, relisted_ = 0;
};

TEST_F(FtpSheet, ConnectListsEntersAndLeavesFolders) {
  fill();
  pressAndWait("Connect");
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"a b.txt", "a.txt", "sub"}));
  ASSERT_EQ(sheet_->filesTableView()->rowCount(), 3);
  EXPECT_TRUE(sheet_->filesTableView()->item(2, 0)->text().startsWith("d"));
  EXPECT_TRUE(sheet_->filesTableView()->item(2, 0)->text().endsWith(" sub"));
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub");
  EXPECT_EQ(sounds_, QStringList({"Tink", "Tink"}));
  EXPECT_FALSE(monitor().contains("s3cret"));

  doubleClick("sub");
  settle();
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub/sub");
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"deep", "g.txt"}));

  sounds_.clear();
  doubleClick("g.txt");
  EXPECT_TRUE(monitor().endsWith("It is a Normal File !\n"));
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  // The status line says what became of the double-click, not the listing before it.
  EXPECT_EQ(status(), "It is a Normal File ! (g.txt)");
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub/sub");

  sheet_->directoryField()->setText("/pub/sub/..");
  pressAndWait("Connect");
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub");
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"a b.txt", "a.txt", "sub"}));
}

// A listing that fails says why in the monitor and the status line, and empties the table, so
// that no name of an earlier listing is left to get or delete.
TEST_F(FtpSheet, AFailedListingSaysWhyAndEmptiesTheTable) {
  fill();
  pressAndWait("Connect");
  EXPECT_EQ(status(), "Listed /pub: 3 entries");
  QString deadPort;
  {
    pravella::test::LoopbackFtp gone(root_, "x", "y");
    deadPort = gone.port();
  }
  const struct {
    const char* host;  // "" for the running server
    const char* dir;
    const char* password;
    const char* why;
  } cases[] = {
      {"", "/pub", "wrong", "Listing failed: 530 "},
      {"", "/nowhere", "s3cret", "Listing failed: 550 "},
      {"dead", "/pub", "s3cret", "Listing failed: ftp: Can't connect"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    fill();
    pressAndWait("Connect");
    ASSERT_EQ(sheet_->filesTableView()->rowCount(), 3);
    select({"a.txt"});
    sounds_.clear();
    fill(k.dir, k.password);
    if (QString(k.host) == "dead") sheet_->hostNameField()->setEditText("127.0.0.1:" + deadPort);
    pressAndWait("Connect");
    EXPECT_EQ(sounds_, QStringList({"Tink", "Basso"}));
    EXPECT_TRUE(status().startsWith(k.why)) << status().toStdString();
    EXPECT_TRUE(monitor().endsWith(status() + "\n"));
    EXPECT_TRUE(sheet_->ftpList().isEmpty());
    EXPECT_TRUE(sheet_->ftpNameList().isEmpty());
    EXPECT_EQ(sheet_->filesTableView()->rowCount(), 0);
    // Get has no row left to act on.
    const QString before = monitor();
    pressAndWait("Get");
    EXPECT_EQ(monitor(), before);
    EXPECT_FALSE(QFileInfo::exists(local_ + "/a.txt"));
  }
  sounds_.clear();
  sheet_->pwField()->setText("a\nquit");
  pressAndWait("Connect");
  EXPECT_TRUE(monitor().endsWith("Invalid character in a field !\nFTP Site Error !\n"));
  EXPECT_EQ(status(), "Invalid character in a field !");
  EXPECT_EQ(sounds_, QStringList({"Tink", "Basso"}));
  EXPECT_EQ(sheet_->hostList().records().size(), 1);
}

class StockFtpSheet : public FtpSheet {
  QString mode() const override { return "stock"; }
};

// pyftpdlib as it comes refuses "nlist -al": Connect lists once more with "ls -la".
TEST_F(StockFtpSheet, ConnectListsWithLsWhenNlistIsRefused) {
  fill();
  pressAndWait("Connect");
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"a b.txt", "a.txt", "sub"}));
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 3);
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub");
  EXPECT_EQ(status(), "Listed /pub: 3 entries");
  EXPECT_EQ(sounds_, QStringList({"Tink", "Tink"}));
  select({"a.txt"});
  pressAndWait("Get");
  EXPECT_EQ(readFile(local_ + "/a.txt"), "hello\n");
}

class NoNamesFtpSheet : public FtpSheet {
  QString mode() const override { return "nonames"; }
};

// The listing came, but the run that learns the current folder failed: the listing counts as
// failed, without a sound as before, but with its reason shown and no table left.
TEST_F(NoNamesFtpSheet, AFailedNamesRunShowsWhyAndLeavesNoTable) {
  fill();
  pressAndWait("Connect");
  EXPECT_EQ(sounds_, QStringList{"Tink"});
  EXPECT_EQ(status(), "Listing failed: 550 Names are not available.");
  EXPECT_TRUE(monitor().endsWith(status() + "\n"));
  EXPECT_TRUE(sheet_->ftpList().isEmpty());
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 0);
}

TEST_F(FtpSheet, GetsResumesAndDownloadsAFolder) {
  fill();
  pressAndWait("Connect");
  select({"a.txt"});
  pressAndWait("Get");
  EXPECT_EQ(readFile(local_ + "/a.txt"), "hello\n");
  EXPECT_TRUE(monitor().contains("\nget\ta.txt\t./.ftp-get-"));
  EXPECT_TRUE(monitor().contains("user\tann\t********\n"));
  EXPECT_FALSE(monitor().contains("s3cret"));
  EXPECT_EQ(relisted_, 1);

  // A folder among several rows is passed over; two rows end with "Purr".
  sounds_.clear();
  select({"a b.txt", "sub"});
  pressAndWait("Get");
  EXPECT_EQ(readFile(local_ + "/a b.txt"), "blank\n");
  EXPECT_FALSE(QFileInfo::exists(local_ + "/pub"));
  EXPECT_EQ(sounds_, QStringList({"Tink", "Purr"}));

  // One folder alone offers the download; "Cancel" declines it.
  answers_->alertAnswers = {dialogs::kDefault, dialogs::kOther};
  sounds_.clear();
  select({"sub"});
  press("Get");
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  EXPECT_EQ(sheet_->runningOperations(), 0);
  pressAndWait("Get");
  EXPECT_EQ(answers_->asked, QStringList({"Do you want to download the directory ?: sub",
                                          "Do you want to download the directory ?: sub"}));
  EXPECT_EQ(readFile(local_ + "/pub/sub/g.txt"), "g\n");
  EXPECT_EQ(readFile(local_ + "/pub/sub/deep/f.txt"), "deep\n");
  EXPECT_EQ(sounds_, QStringList({"Basso", "Ping", "Purr"}));
  EXPECT_EQ(sheet_->localFilesView()->findItems("pub/", Qt::MatchExactly).size(), 1);
  EXPECT_TRUE(QDir(pravella::ftp::workRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(FtpSheet, PutsAndDeletesAfterConfirmation) {
  fill();
  pressAndWait("Connect");
  writeFile(home_ + "/out/up.txt", "up\n");
  answers_->paths = {home_ + "/out/up.txt", home_ + "/out", ""};
  pressAndWait("Put...");
  EXPECT_EQ(readFile(root_ + "/pub/up.txt"), "up\n");
  EXPECT_TRUE(sheet_->ftpNameList().contains("up.txt"));  // listed again
  press("Put...");
  EXPECT_TRUE(monitor().endsWith("It is a directory (Can not upload)!\n"));
  press("Put...");
  EXPECT_TRUE(monitor().endsWith("Canceled !\n"));
  EXPECT_EQ(answers_->asked.value(0), "Select Upload File: " + local_);

  select({"a.txt", "up.txt"});
  press("Delete");
  EXPECT_TRUE(monitor().endsWith("Many files are selected !!!\n"));

  answers_->alertAnswers = {dialogs::kDefault, dialogs::kAlternate, dialogs::kOther};
  sounds_.clear();
  select({"a.txt"});
  press("Delete");  // Cancel
  press("Delete");  // the empty button: nothing
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  EXPECT_TRUE(QFile::exists(root_ + "/pub/a.txt"));
  pressAndWait("Delete");
  EXPECT_FALSE(QFile::exists(root_ + "/pub/a.txt"));
  EXPECT_FALSE(sheet_->ftpNameList().contains("a.txt"));
  EXPECT_TRUE(monitor().contains("delete\ta.txt\n"));
  EXPECT_EQ(answers_->asked.mid(3), QStringList(3, "Do you want to delete the file ?: a.txt"));
}

// " lead.txt" and "lead.txt" are two files: the row's own file is fetched and deleted, and a
// local name with leading blanks is put under that name.
TEST_F(FtpSheet, ANameThatBeginsWithBlanksIsItsOwnFile) {
  writeFile(root_ + "/pub/ lead.txt", "LEAD\n");
  writeFile(root_ + "/pub/lead.txt", "OTHER FILE\n");
  showDrawer();
  fill();
  pressAndWait("Connect");
  ASSERT_TRUE(sheet_->ftpNameList().contains(" lead.txt"));
  ASSERT_TRUE(sheet_->ftpNameList().contains("lead.txt"));

  clickRow(" lead.txt");
  pressAndWait("Get");
  EXPECT_EQ(readFile(local_ + "/ lead.txt"), "LEAD\n");
  EXPECT_FALSE(QFileInfo::exists(local_ + "/lead.txt"));
  EXPECT_EQ(status(), "Got  lead.txt");

  answers_->alertAnswers = {dialogs::kOther};
  clickRow(" lead.txt");
  pressAndWait("Delete");
  EXPECT_EQ(answers_->asked, QStringList{"Do you want to delete the file ?: \" lead.txt\""});
  EXPECT_TRUE(monitor().contains("delete\t\\ lead.txt\n"));
  EXPECT_FALSE(QFileInfo::exists(root_ + "/pub/ lead.txt"));
  EXPECT_EQ(readFile(root_ + "/pub/lead.txt"), "OTHER FILE\n");
  EXPECT_FALSE(sheet_->ftpNameList().contains(" lead.txt"));

  writeFile(home_ + "/out/  two.txt", "TWO\n");
  answers_->paths = {home_ + "/out/  two.txt"};
  pressAndWait("Put...");
  EXPECT_EQ(readFile(root_ + "/pub/  two.txt"), "TWO\n");
  EXPECT_FALSE(QFileInfo::exists(root_ + "/pub/two.txt"));
  EXPECT_TRUE(sheet_->ftpNameList().contains("  two.txt"));
}

// A local file is replaced by the fetched one only once it came whole; a failed get leaves it
// as it was.
TEST_F(FtpSheet, GetOverALocalFileReplacesItWholeOrNotAtAll) {
  writeFile(root_ + "/pub/doc.txt", "VERSION TWO, longer text\n");
  writeFile(local_ + "/doc.txt", "version one\n");
  showDrawer();
  fill();
  pressAndWait("Connect");

  // The real alert: Escape keeps the local file and fetches nothing.
  dialogs::setHandler(nullptr);
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible() || !box->isAncestorOf(QApplication::focusWidget())) continue;
      shown = box->windowTitle() + " | " + box->text();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
  });
  poll.start(20);
  clickRow("doc.txt");
  sounds_.clear();
  pressAndWait("Get");
  poll.stop();
  dialogs::setHandler(answers_);
  EXPECT_TRUE(shown.endsWith("Do you want to replace it with the file from the server?"))
      << shown.toStdString();
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  EXPECT_EQ(readFile(local_ + "/doc.txt"), "version one\n");
  EXPECT_FALSE(monitor().contains("get\tdoc.txt"));

  answers_->alertAnswers = {dialogs::kOther};
  clickRow("doc.txt");
  sounds_.clear();
  pressAndWait("Get");
  EXPECT_EQ(answers_->asked, QStringList{"\u201c"
                                         "doc.txt\u201d already exists in the local folder.: "
                                         "Do you want to replace it with the file from the server?"});
  EXPECT_EQ(readFile(local_ + "/doc.txt"), "VERSION TWO, longer text\n");
  EXPECT_EQ(status(), "Got doc.txt");
  EXPECT_EQ(sounds_, QStringList{"Tink"});

  writeFile(local_ + "/doc.txt", "version one\n");
  QFile::remove(root_ + "/pub/doc.txt");  // the row is still listed
  answers_->alertAnswers = {dialogs::kOther};
  clickRow("doc.txt");
  sounds_.clear();
  pressAndWait("Get");
  EXPECT_TRUE(status().startsWith("Get of doc.txt failed: 550")) << status().toStdString();
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  EXPECT_EQ(readFile(local_ + "/doc.txt"), "version one\n");
  EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(' ').toStdString();
}

// The real alerts of a directory download, answered as the user does: a click on the button
// of that title, or Escape ("Escape") to the focused button. Each alert is recorded as
// "title | text | its buttons".
class RealAlerts {
 public:
  explicit RealAlerts(std::deque<QString> actions) : actions_(std::move(actions)) {
    dialogs::setHandler(nullptr);
    watchdog_.answerDialog("QMessageBox", [this](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      if (!box || actions_.empty()) return false;
      QStringList buttons;
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      buttons.sort();
      shown << box->windowTitle() + " | " + box->text() + " | " + buttons.join(",");
      const QString action = actions_.front();
      actions_.pop_front();
      if (action == "Escape") {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Escape);
        return true;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == action) QTest::mouseClick(b, Qt::LeftButton);
      return true;
    });
  }
  ~RealAlerts() { EXPECT_TRUE(actions_.empty()) << "alerts not shown: " << actions_.size(); }
  QStringList shown;

 private:
  std::deque<QString> actions_;
  pravella::test::DialogWatchdog watchdog_;
};

// A directory download puts nothing over a local file unasked: the files it would replace are
// listed first, and Escape (or Cancel) leaves the local folder as it was. Files already there
// with the same contents are not touched, so the same folder downloaded twice changes nothing.
TEST_F(FtpSheet, ADirectoryDownloadAsksBeforeItReplacesLocalFiles) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto download = [this](std::deque<QString> actions) {
    RealAlerts alerts(std::move(actions));
    clickRow("sub");
    sounds_.clear();
    pressAndWait("Get");
    dialogs::setHandler(answers_);
    return alerts.shown;
  };
  const QString staged = ".ftp-dir-*";
  const QString question = "Do you want to download the directory ? | sub | Cancel,Download";

  // The first time, everything is new.
  auto before = pravella::test::FolderSnapshot::of(local_);
  EXPECT_EQ(download({"Download"}), QStringList{question});
  EXPECT_TRUE(before.changedOnly({"pub"}));
  EXPECT_EQ(readFile(local_ + "/pub/sub/g.txt"), "g\n");
  EXPECT_EQ(status(), "Downloaded sub: 2 new");
  EXPECT_EQ(sounds_, QStringList({"Ping", "Purr"}));

  // Again: nothing differs, nothing is asked or touched.
  before = pravella::test::FolderSnapshot::of(local_);
  EXPECT_EQ(download({"Download"}), QStringList{question});
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(status(), "Downloaded sub: 0 new, 2 already there");

  // A partial folder gets what it lacks.
  QFile::remove(local_ + "/pub/sub/g.txt");
  before = pravella::test::FolderSnapshot::of(local_);
  download({"Download"});
  EXPECT_TRUE(before.changedOnly({"pub/sub/g.txt"}));
  EXPECT_EQ(status(), "Downloaded sub: 1 new, 1 already there");

  // The user's edit, and a file new on the server.
  writeFile(local_ + "/pub/sub/g.txt", "my edit\n");
  writeFile(root_ + "/pub/sub/new.txt", "new\n");
  before = pravella::test::FolderSnapshot::of(local_);
  QStringList shown = download({"Download", "Escape"});
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(
      shown[1],
      "The download would replace a local file. | pub/sub/g.txt\n\nReplace with the files from the server, "
      "or keep both and put the download into \u201cpub-2\u201d? | Cancel,Keep Both,Replace");
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(readFile(local_ + "/pub/sub/g.txt"), "my edit\n");
  EXPECT_EQ(status(), "Download of sub cancelled: the local folder was left as it was");
  EXPECT_EQ(sounds_, QStringList({"Ping", "Basso"}));

  // Keep Both: the whole download beside the local files, under a free name.
  download({"Download", "Keep Both"});
  EXPECT_TRUE(before.changedOnly({"pub-2"}));
  EXPECT_EQ(readFile(local_ + "/pub-2/sub/g.txt"), "g\n");
  EXPECT_EQ(readFile(local_ + "/pub-2/sub/new.txt"), "new\n");
  EXPECT_EQ(status(), "Downloaded sub into pub-2 beside the local files");

  // Replace: the listed file is replaced (keeping its permissions), the new one comes.
  QFile::setPermissions(local_ + "/pub/sub/g.txt", QFile::ReadOwner | QFile::WriteOwner);
  before = pravella::test::FolderSnapshot::of(local_);
  download({"Download", "Replace"});
  EXPECT_TRUE(before.changedOnly({"pub/sub/g.txt", "pub/sub/new.txt"}));
  EXPECT_EQ(readFile(local_ + "/pub/sub/g.txt"), "g\n");
  EXPECT_FALSE(QFileInfo(local_ + "/pub/sub/g.txt").permissions() & (QFile::ReadGroup | QFile::ReadOther));
  EXPECT_EQ(status(), "Downloaded sub: 1 new, 1 replaced, 1 already there");
  EXPECT_TRUE(monitor().contains("Replaced pub/sub/g.txt\n"));
  EXPECT_TRUE(QDir(local_).entryList({staged}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A file where the download has a folder is never replaced: the question offers Keep Both and
// Cancel only. A download that fails puts nothing into the local folder.
TEST_F(FtpSheet, ADirectoryDownloadNeverReplacesAnEntryOfAnotherKind) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  writeFile(local_ + "/pub", "a file named like the folder\n");
  auto before = pravella::test::FolderSnapshot::of(local_);
  for (const char* last : {"Escape", "Cancel"}) {
    RealAlerts alerts({"Download", last});
    clickRow("sub");
    pressAndWait("Get");
    dialogs::setHandler(answers_);
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[1],
              "Local entries of another kind are in the download's way. | pub\n\nKeep them and put the "
              "download into \u201cpub-2\u201d? | Cancel,Keep Both");
    EXPECT_TRUE(before.unchanged());
  }
  {
    RealAlerts alerts({"Download", "Keep Both"});
    clickRow("sub");
    pressAndWait("Get");
    dialogs::setHandler(answers_);
  }
  EXPECT_TRUE(before.changedOnly({"pub-2"}));
  EXPECT_EQ(readFile(local_ + "/pub"), "a file named like the folder\n");
  EXPECT_EQ(readFile(local_ + "/pub-2/sub/deep/f.txt"), "deep\n");

  // The folder went from the server after the listing: wget fails, and what it may have
  // fetched stays out of the local folder.
  QDir(root_ + "/pub/sub").removeRecursively();
  before = pravella::test::FolderSnapshot::of(local_);
  {
    RealAlerts alerts({"Download"});
    clickRow("sub");
    sounds_.clear();
    pressAndWait("Get");
    dialogs::setHandler(answers_);
  }
  EXPECT_TRUE(before.unchanged());
  EXPECT_TRUE(status().startsWith("Download of sub failed: wget ended with status "))
      << status().toStdString();
  EXPECT_TRUE(status().endsWith("; nothing was put in the local folder"));
  EXPECT_EQ(sounds_, QStringList({"Ping", "Basso"}));
}

// A server that refuses one file of the folder (550) and one that dies halfway through a large
// file: wget ends with status 0 after both, yet nothing is put in place, no question is asked
// about a tree that did not come whole, and the status line names the file and why.
class RefusingFtpSheet : public FtpSheet {
  QString mode() const override { return "refuse=pub/sub/deep/f.txt"; }
};

TEST_F(RefusingFtpSheet, AFolderWithARefusedFileIsNotPutInPlace) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  writeFile(local_ + "/pub/sub/g.txt", "my edit\n");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  {
    RealAlerts alerts({"Download"});
    clickRow("sub");
    sounds_.clear();
    pressAndWait("Get");
    dialogs::setHandler(answers_);
    EXPECT_EQ(alerts.shown.size(), 1);
  }
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(status(),
            "Download of sub failed: pub/sub/deep/f.txt: No such file; nothing was put in the local "
            "folder");
  EXPECT_EQ(sounds_, QStringList({"Ping", "Basso"}));
  EXPECT_TRUE(QDir(local_).entryList({".ftp-dir-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

class DyingFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    QByteArray huge(3000000, '\0');
    for (int i = 0; i < huge.size(); ++i) huge[i] = char(i * 7 % 251);
    writeFile(pravella::test::home() + "/server/big/huge.bin", huge);
    writeFile(pravella::test::home() + "/server/big/first.txt", "first\n");
    FtpSheet::SetUp();
  }
  QString mode() const override { return "die=big/huge.bin"; }
};

TEST_F(DyingFtpSheet, AFolderCutHalfwayIsNotPutInPlace) {
  showDrawer();
  fill("/");
  pressAndWait("Connect");
  writeFile(local_ + "/big/first.txt", "my edited first\n");
  writeFile(local_ + "/big/huge.bin", "mine\n");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  {
    RealAlerts alerts({"Download"});
    clickRow("big");
    sounds_.clear();
    pressAndWait("Get");
    dialogs::setHandler(answers_);
    EXPECT_EQ(alerts.shown.size(), 1);  // no question offers the cut tree
  }
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(readFile(local_ + "/big/first.txt"), "my edited first\n");
  EXPECT_TRUE(status().startsWith("Download of big failed: big/huge.bin: ")) << status().toStdString();
  EXPECT_TRUE(status().endsWith("; nothing was put in the local folder"));
  EXPECT_EQ(sounds_, QStringList({"Ping", "Basso"}));
  EXPECT_TRUE(QDir(local_).entryList({".ftp-dir-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// New output goes after all earlier output, wherever the user clicked in the monitor or what
// they selected there.
TEST_F(FtpSheet, TheMonitorAppendsWhateverTheCursor) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  QTextEdit* field = sheet_->monitorField();
  const QString first = monitor();
  ASSERT_GT(first.size(), 20);
  // A click on the top line the monitor shows: inside old output, far from its end.
  const QPoint topLine(field->viewport()->width() / 2, field->fontMetrics().height() / 2);
  QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, topLine);
  ASSERT_EQ(QApplication::focusWidget(), field);
  ASSERT_LT(field->textCursor().position(), first.size() - 10);

  pressAndWait("Connect");
  EXPECT_TRUE(monitor().startsWith(first));
  EXPECT_TRUE(monitor().mid(first.size()).contains("Remote directory: /pub"));

  const QString before = monitor();
  QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, topLine);
  ASSERT_EQ(QApplication::focusWidget(), field);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(field->textCursor().selectedText().size(), before.size());
  press("Delete");  // no row selected
  EXPECT_EQ(monitor(), before + "Invalid ROW !\n");
  EXPECT_EQ(status(), "Invalid ROW !");
}

// A delete the server refuses stays in the status line after the listing that follows it.
TEST_F(FtpSheet, AFailedDeleteStaysInTheStatusLine) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  answers_->alertAnswers = {dialogs::kOther};
  clickRow("sub");
  sounds_.clear();
  pressAndWait("Delete");
  EXPECT_TRUE(status().startsWith("Delete of sub failed: 550")) << status().toStdString();
  EXPECT_TRUE(sounds_.contains("Basso"));
  EXPECT_TRUE(monitor().contains("Delete of sub failed: 550"));
  EXPECT_TRUE(monitor().contains("Remote directory: /pub"));  // listed again
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"a b.txt", "a.txt", "sub"}));
}

TEST_F(FtpSheet, RemembersTheHostAfterAListingAndFillsTheFieldsWhenPicked) {
  fill();
  pressAndWait("Connect");
  const QStringList stored =
      pravella::plist::readStringArray(pravella::paths::preferences() + "/hostList.dat")
          .value_or(QStringList{});
  ASSERT_EQ(stored.size(), 1);
  EXPECT_TRUE(stored[0].startsWith(hostText() + "\tann\thex:"));
  EXPECT_FALSE(stored[0].contains("s3cret"));
  ASSERT_EQ(sheet_->hostNameField()->count(), 1);
  EXPECT_EQ(sheet_->hostNameField()->itemText(0), hostText());

  sheet_->idField()->clear();
  sheet_->pwField()->clear();
  sheet_->directoryField()->clear();
  sounds_.clear();
  emit sheet_->hostNameField()->activated(0);
  EXPECT_EQ(sheet_->idField()->text(), "ann");
  EXPECT_EQ(sheet_->pwField()->text(), "s3cret");
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub");
  EXPECT_EQ(sounds_, QStringList{"Tink"});

  // A restored host list is read again on "reloadHostList".
  ASSERT_TRUE(pravella::plist::writeStringArray(pravella::paths::preferences() + "/hostList.dat",
                                                {stored[0], "other.example\tbob"})
                  .ok);
  pravella::NotificationCenter::defaultCenter().post("reloadHostList");
  ASSERT_EQ(sheet_->hostNameField()->count(), 2);
  emit sheet_->hostNameField()->activated(1);
  EXPECT_EQ(sheet_->idField()->text(), "bob");
  EXPECT_EQ(sheet_->pwField()->text(), "");
  EXPECT_EQ(sheet_->directoryField()->text(), "~/");

  answers_->alertAnswers = {dialogs::kOther};
  sheet_->hostNameField()->setEditText("other.example");
  press("Delete Host");
  EXPECT_EQ(sheet_->hostList().records(), QStringList{stored[0]});
  EXPECT_EQ(sheet_->directoryField()->text(), "~/");
}

TEST_F(FtpSheet, AProgramFillsTheFieldsAndConnects) {
  vkStartUp();
  CommandProgram program;
  program.text(hostText().toStdString());
  EXPECT_EQ(program.call("cal_setFTPHostURL", 1), 1);
  program.text("ann");
  EXPECT_EQ(program.call("cal_setFTPID", 1), 1);
  program.text("s3cret");
  EXPECT_EQ(program.call("cal_setFTPPW", 1), 1);
  program.text("/pub/sub");
  EXPECT_EQ(program.call("cal_setFTPDir", 1), 1);
  EXPECT_EQ(sheet_->hostNameField()->currentText(), hostText());
  EXPECT_EQ(sheet_->idField()->text(), "ann");
  EXPECT_EQ(sheet_->pwField()->text(), "s3cret");
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub/sub");
  // The bridge posts no "cal_FTPConnect"; its observer stands ready for one who does.
  pravella::NotificationCenter::defaultCenter().post("cal_FTPConnect");
  settle();
  EXPECT_EQ(sheet_->ftpNameList(), QStringList({"deep", "g.txt"}));
}

TEST_F(FtpSheet, OpensAsSideViewSixteenAndStartsInTodaysDiaryFolder) {
  // The day the sheet was made on: today, or the day before when midnight passed since.
  const QString folder = sheet_->downloadFolderField()->text();
  const QDate today = QDate::currentDate();
  const QDate before = today.addDays(-1);
  EXPECT_TRUE(folder == pravella::paths::dayFolder(today.year(), today.month(), today.day()) ||
              folder == pravella::paths::dayFolder(before.year(), before.month(), before.day()))
      << folder.toStdString();
  sheet_->toggleFTPSheet();
  EXPECT_TRUE(sheet_->ftpDrawer()->isVisible());
  EXPECT_EQ(toggle_, CalFTP::kToggleNumber);
  sheet_->toggleFTPSheet();
  EXPECT_TRUE(sheet_->ftpDrawer()->isHidden());
  EXPECT_EQ(closed_, 2);
}

TEST_F(FtpSheet, TheLocalFolderIsChosenAndListed) {
  writeFile(home_ + "/chosen/x.txt", "x");
  answers_->paths = {home_ + "/chosen", ""};
  press("Folder...");
  EXPECT_EQ(sheet_->downloadFolderField()->text(), home_ + "/chosen");
  ASSERT_EQ(sheet_->localFilesView()->count(), 1);
  EXPECT_EQ(sheet_->localFilesView()->item(0)->text(), "x.txt");
  press("Folder...");  // cancelled
  EXPECT_EQ(sheet_->downloadFolderField()->text(), home_ + "/chosen");
  EXPECT_EQ(sounds_, QStringList({"Tink", "Basso"}));
  EXPECT_TRUE(answers_->asked.value(0).startsWith("Select Folder !: /"));
}

TEST_F(FtpSheet, ProgramsOpenToggleAndCloseTheSheetAndOnlyTheButtonStartsATerminal) {
  const QString bin = home_ + "/bin", log = home_ + "/terminal.log";
  writeFile(bin + "/x-terminal-emulator", ("#!/bin/sh\npwd >> '" + log + "'\n").toUtf8());
  QFile::setPermissions(bin + "/x-terminal-emulator", QFile::ReadOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toUtf8() + path);
  auto& center = pravella::NotificationCenter::defaultCenter();
  center.post("cal_openFTPSheet");
  EXPECT_TRUE(sheet_->ftpDrawer()->isVisible());
  center.post("cal_openFTPSheet");  // open: stays open
  EXPECT_TRUE(sheet_->ftpDrawer()->isVisible());
  center.post("cal_toggleFTPSheet");
  EXPECT_TRUE(sheet_->ftpDrawer()->isHidden());
  center.post("cal_toggleFTPSheet");
  EXPECT_TRUE(sheet_->ftpDrawer()->isVisible());
  press("Terminal");
  qputenv("PATH", path);
  center.post("cal_closeFTPSheet");
  EXPECT_TRUE(sheet_->ftpDrawer()->isHidden());
  EXPECT_EQ(sounds_, QStringList({"Tink"}));  // the terminal started
  ASSERT_TRUE(becomesEqual([&] { return readFile(log).count('\n'); }, 1, kWait));
  EXPECT_EQ(readFile(log), (pravella::paths::vkData() + "\n").toUtf8());
}

TEST_F(FtpSheet, TheDeleteHostAlertShowsTheHostTextLiterally) {
  dialogs::setHandler(nullptr);  // the real alert
  QString shown;
  Qt::TextFormat format = Qt::RichText;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      shown = box->text();
      format = box->textFormat();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "Cancel") b->click();
    }
  });
  poll.start(20);
  sheet_->hostNameField()->setEditText("<b>%s</b>");
  press("Delete Host");
  EXPECT_EQ(shown, "<b>%s</b>");
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(sounds_, QStringList{"Basso"});
}

// A server that sends half of data_short.bin and says 226, as for a whole file, and keeps only
// the first 50,000 bytes of every upload.
class ShortFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    for (int i = 0; i < whole.size(); ++i) whole[i] = char(i * 13 % 251);
    writeFile(pravella::test::home() + "/server/pub/data_short.bin", whole);
    FtpSheet::SetUp();
  }
  QString mode() const override { return "short=pub/data_short.bin storecap=50000"; }
  QFileInfoList partials(const QString& folder) const {
    return QDir(folder).entryInfoList({".ftp-get-*"}, QDir::Files | QDir::Hidden);
  }
  // Puts out/up.bin (the whole 100,000 bytes) through the sheet: the server keeps half, and
  // says so.
  void putKeptShort() {
    answers_->paths = {home_ + "/out/up.bin"};
    sounds_.clear();
    pressAndWait("Put...");
    EXPECT_EQ(status(), "Put of up.bin failed: the server holds 50000 of 100000 bytes");
    EXPECT_TRUE(sounds_.contains("Basso"));
    EXPECT_EQ(QFileInfo(root_ + "/pub/up.bin").size(), 50000);
  }
  QByteArray whole = QByteArray(100000, '\0');
};

// A Get that came short is reported with the bytes that came and put nowhere: not under the
// file's name, not over a local file of that name (the question answered Replace), not into a
// folder chosen for it. What came is kept aside, and the next Get of it resumes it.
TEST_F(ShortFtpSheet, AGetThatCameShortIsNeverPutInPlace) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const QString chosen = home_ + "/chosen";
  QDir().mkpath(chosen);
  const struct {
    const char* what;
    bool chooseFolder;
    QByteArray local;  // a file of that name there before
    bool resumes;
  } cases[] = {
      {"into the local folder", false, {}, false},
      {"over a local file of that name, after the question", false, "my own copy\n", true},
      {"into a folder chosen for it", true, {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.chooseFolder) {
      answers_->paths = {chosen};
      press("Folder...");
      ASSERT_EQ(sheet_->downloadFolderField()->text(), chosen);
    }
    const QString folder = sheet_->downloadFolderField()->text();
    if (!k.local.isEmpty()) writeFile(folder + "/data_short.bin", k.local);
    const auto before = pravella::test::FolderSnapshot::of(local_);
    const auto chosenBefore = pravella::test::FolderSnapshot::of(chosen);
    answers_->alertAnswers = {dialogs::kOther};  // Replace, where it asks
    answers_->asked.clear();
    const qsizetype shown = monitor().size();
    clickRow("data_short.bin");
    sounds_.clear();
    pressAndWait("Get");
    EXPECT_EQ(answers_->asked.size(), k.local.isEmpty() ? 0 : 1);
    EXPECT_EQ(
        status(),
        "Get of data_short.bin failed: 50000 of 100000 bytes came; nothing was put in the local folder, "
        "and Get again resumes it");
    EXPECT_EQ(sounds_, QStringList{"Basso"});
    EXPECT_EQ(monitor().mid(shown).contains("\nreget\tdata_short.bin\t"), k.resumes);
    EXPECT_EQ(readFile(folder + "/data_short.bin"), k.local.isEmpty() ? QByteArray("<missing>") : k.local);
    EXPECT_TRUE(before.changedOnly({".ftp-get-*"}));
    EXPECT_TRUE(chosenBefore.changedOnly({".ftp-get-*"}));
    const QFileInfoList kept = partials(folder);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(kept.value(0).absoluteFilePath()), whole.left(50000));
  }
  // A whole file still comes, into the chosen folder.
  clickRow("a.txt");
  pressAndWait("Get");
  EXPECT_EQ(status(), "Got a.txt");
  EXPECT_EQ(readFile(chosen + "/a.txt"), "hello\n");
  // What was kept aside goes with the sheet.
  sheet_.reset();
  EXPECT_TRUE(partials(local_).isEmpty());
  EXPECT_TRUE(partials(chosen).isEmpty());
}

// A put the server kept short says so (the server's size against the file's), and the local
// file is only read.
TEST_F(ShortFtpSheet, APutTheServerKeptShortIsReportedWithItsBytes) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  writeFile(home_ + "/out/small.txt", "small\n");
  writeFile(home_ + "/out/up.bin", whole);
  const auto out = pravella::test::FolderSnapshot::of(home_ + "/out");
  putKeptShort();

  answers_->paths = {home_ + "/out/small.txt"};
  pressAndWait("Put...");
  EXPECT_EQ(readFile(root_ + "/pub/small.txt"), "small\n");
  EXPECT_TRUE(monitor().contains("small.txt"));
  EXPECT_FALSE(status().contains("failed")) << status().toStdString();
  EXPECT_TRUE(out.unchanged());
}

// At the drawer's default width a long line keeps its size whole, and the name's ends: what
// the checks of a transfer compare can be read in the table.
TEST_F(FtpSheet, TheListingShowsEverySizeWholeAtTheDefaultWidth) {
  const QString longName = "a_rather_long_file_name_that_fills_the_listing_column_of_the_sheet.bin";
  writeFile(root_ + "/pub/" + longName, QByteArray(100000, 'x'));
  connectAtTheDefaultWidth();
  ftpFileTable* table = sheet_->filesTableView();
  ASSERT_EQ(table->rowCount(), 4);
  bool cut = false;
  for (int r = 0; r < table->rowCount(); ++r) {
    const QString line = table->item(r, 0)->text();
    const QString size = line.split(' ', Qt::SkipEmptyParts).value(4);
    const QString shown = table->shownText(r);
    SCOPED_TRACE(shown.toStdString());
    EXPECT_TRUE(shown.contains(" " + size + " "));
    EXPECT_LE(table->fontMetrics().horizontalAdvance(shown), table->columnWidth(0));
    cut = cut || shown != line;
    EXPECT_EQ(shown.left(10), line.left(10));  // the permissions: a folder or a file
    if (line.endsWith(longName)) {
      EXPECT_EQ(size, "100000");
      EXPECT_TRUE(shown.endsWith(".bin"));
    }
  }
  EXPECT_TRUE(cut);  // the long line did not fit: it was fitted, not shown whole
}

// A server that sends the first download of data_short.bin half and says 226, serves it whole
// after, and neither tells the size of a file nor keeps more than 50,000 bytes of an upload.
class OnceShortFtpSheet : public ShortFtpSheet {
 protected:
  QString mode() const override { return "shortonce=pub/data_short.bin storecap=50000 nosize"; }
};

// A Get after a short Get of a file that changed on the server since (same name and size, new
// contents and time) fetches it whole anew: the local file is the server's, never the old first
// half joined to the new rest.
TEST_F(OnceShortFtpSheet, AGetAfterAShortGetOfAChangedFileFetchesItWhole) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("data_short.bin");
  pressAndWait("Get");
  ASSERT_TRUE(status().startsWith("Get of data_short.bin failed: 50000 of 100000 bytes came"))
      << status().toStdString();
  ASSERT_EQ(partials(local_).size(), 1);

  QByteArray changed = whole;
  for (char& b : changed) b = char(~b);
  writeFile(root_ + "/pub/data_short.bin", changed);
  {
    QFile f(root_ + "/pub/data_short.bin");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
  }
  pressAndWait("Connect");
  clickRow("data_short.bin");
  pressAndWait("Get");
  EXPECT_EQ(status(), "Got data_short.bin");
  EXPECT_EQ(readFile(local_ + "/data_short.bin"), changed);
  EXPECT_TRUE(monitor().contains("the file on the server changed since; it is fetched whole"));
  EXPECT_TRUE(partials(local_).isEmpty());
  EXPECT_TRUE(before.changedOnly({"data_short.bin"}));
}

// A put the server kept short, on a server that does not tell a file's size, is told by the
// listing after it, and its line stays while the listing shows the folder.
TEST_F(OnceShortFtpSheet, APutKeptShortIsToldByTheListingWhereTheServerHasNoSize) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  writeFile(home_ + "/out/up.bin", whole);
  const auto out = pravella::test::FolderSnapshot::of(home_ + "/out");
  putKeptShort();
  EXPECT_GE(row("up.bin"), 0);  // the listing the check read is the one shown
  EXPECT_TRUE(out.unchanged());
}

// A single Get of a long-named file that came short, at the drawer's default width: the name
// ends the first line, its middle cut where the line is too short for it, and how many bytes
// came starts the second, never cut.
class LongShortFtpSheet : public ShortFtpSheet {
 protected:
  static QString longName() { return "measurement_series_of_2026.bin"; }
  static QString longerName() {
    return "measurement_series_of_the_second_half_of_2026_taken_at_the_northern_station_every_ten_minutes_"
           "and_checked_twice.bin";
  }
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/" + longName(), whole);
    writeFile(pravella::test::home() + "/server/pub/" + longerName(), whole);
    ShortFtpSheet::SetUp();
  }
  QString mode() const override { return "short=pub/" + longName() + " short=pub/" + longerName(); }
};

TEST_F(LongShortFtpSheet, AShortGetKeepsTheCountWholeAndCutsTheNameInItsMiddle) {
  connectAtTheDefaultWidth();
  pravella::ElidedLabel* line = sheet_->statusField();
  const QString reason = "failed: 50000 of 100000 bytes came";
  for (const QString& name : {longName(), longerName()}) {
    SCOPED_TRACE(name.toStdString());
    clickRow(name);
    pressAndWait("Get");
    EXPECT_TRUE(status().startsWith("Get of " + name + " " + reason)) << status().toStdString();
    QApplication::processEvents();
    const QStringList shown = line->shownText().split('\n');
    ASSERT_EQ(shown.size(), 2) << line->shownText().toStdString();
    for (const QString& l : shown)
      EXPECT_LE(line->fontMetrics().horizontalAdvance(l), line->contentsRect().width()) << l.toStdString();
    EXPECT_TRUE(shown[1].startsWith(reason)) << shown[1].toStdString();
    EXPECT_TRUE(shown[0].startsWith("Get of measurement_series_of_")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(".bin")) << shown[0].toStdString();
    // The short name stays whole; the long one loses its middle.
    EXPECT_EQ(shown[0] == "Get of " + name, name == longName()) << shown[0].toStdString();
    EXPECT_EQ(line->toolTip(), status());
  }
}

// Three files, one sent short and one refused: the status line says how many failed and names
// the first with its reason, not the last file that came.
class MixedFtpSheet : public ShortFtpSheet {
 protected:
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/a_short.bin", QByteArray(100000, 's'));
    writeFile(pravella::test::home() + "/server/pub/d_cut.bin", "refused\n");
    writeFile(pravella::test::home() + "/server/pub/g_good.txt", "good\n");
    ShortFtpSheet::SetUp();
  }
  QString mode() const override { return "short=pub/a_short.bin refuse=pub/d_cut.bin"; }
};

TEST_F(MixedFtpSheet, AGetOfSeveralFilesNamesTheFirstFailure) {
  connectAtTheDefaultWidth();
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("a_short.bin");
  ftpFileTable* table = sheet_->filesTableView();
  for (const char* name : {"d_cut.bin", "g_good.txt"}) {
    const QModelIndex index = table->model()->index(row(name), 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualRect(index).center());
  }
  ASSERT_EQ(table->selectedRowNumbers().size(), 3);
  pressAndWait("Get");
  const QString first =
      "Get of a_short.bin failed: 50000 of 100000 bytes came; nothing was put in the local folder, and Get "
      "again resumes it";
  EXPECT_EQ(status(), "2 of 3 files failed; " + first);
  EXPECT_TRUE(monitor().contains("Get of d_cut.bin failed: ")) << monitor().toStdString();
  EXPECT_TRUE(monitor().endsWith("2 of 3 files failed; " + first + "\n"));
  // The reason stays whole on the status line, the second line starting with it.
  QApplication::processEvents();
  const QString shown = sheet_->statusField()->shownText();
  EXPECT_TRUE(shown.contains("\nfailed: 50000 of 100000 bytes came")) << shown.toStdString();
  EXPECT_EQ(readFile(local_ + "/g_good.txt"), "good\n");
  EXPECT_TRUE(before.changedOnly({"g_good.txt", ".ftp-get-*"}));
}

// A server that lists b_more.bin at 100,000 bytes and sends 150,000 with 226 once, and serves it
// right after.
class LongOnceFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    for (int i = 0; i < served.size(); ++i) served[i] = char(i * 7 % 253);
    writeFile(pravella::test::home() + "/server/pub/b_more.bin", served);
    FtpSheet::SetUp();
  }
  QString mode() const override { return "longonce=pub/b_more.bin"; }
  QByteArray served = QByteArray(100000, '\0');
};

// More than the file came: nothing is kept to resume (the server refuses to resume past the
// file's end), the refusal promises no resume, and the next Get fetches the file whole.
TEST_F(LongOnceFtpSheet, APartLongerThanTheFileIsDroppedAndTheNextGetFetchesItWhole) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("b_more.bin");
  pressAndWait("Get");
  EXPECT_EQ(
      status(),
      "Get of b_more.bin failed: 150000 of 100000 bytes came; nothing was put in the local folder, and Get "
      "again fetches it whole");
  EXPECT_TRUE(temporaryFiles().isEmpty());
  EXPECT_TRUE(before.unchanged());
  const qsizetype shown = monitor().size();
  clickRow("b_more.bin");
  pressAndWait("Get");
  EXPECT_EQ(status(), "Got b_more.bin");
  EXPECT_FALSE(monitor().mid(shown).contains("reget"));
  EXPECT_EQ(readFile(local_ + "/b_more.bin"), served);
  EXPECT_TRUE(temporaryFiles().isEmpty());
  EXPECT_TRUE(before.changedOnly({"b_more.bin"}));
}

// A server that tells neither a file's size nor any listing: a Put says on the status line that
// its size could not be checked, and why the listing after it failed.
class BlindFtpSheet : public FtpSheet {
 protected:
  QString mode() const override { return "nosize nolist"; }
};

TEST_F(BlindFtpSheet, APutWhoseSizeCouldNotBeCheckedSaysSoAfterItsListingFailed) {
  showDrawer();
  fill();
  writeFile(home_ + "/out/up.txt", "upload\n");
  const auto out = pravella::test::FolderSnapshot::of(home_ + "/out");
  answers_->paths = {home_ + "/out/up.txt"};
  pressAndWait("Put...");
  EXPECT_EQ(readFile(root_ + "/pub/up.txt"), "upload\n");
  EXPECT_TRUE(monitor().contains(
      "Put up.txt: its size could not be checked: the server told neither its size nor a listing of it\n"))
      << monitor().toStdString();
  EXPECT_TRUE(status().startsWith("Put up.txt: its size could not be checked; the listing after it failed: "))
      << status().toStdString();
  EXPECT_TRUE(status().contains("550")) << status().toStdString();
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 0);
  EXPECT_TRUE(out.unchanged());
}

// At the default width the same Put reads on two lines: what became of the file starts the
// second, and why the listing failed stays on it, if shortened.
TEST_F(BlindFtpSheet, AtTheDefaultWidthAnUncheckedPutKeepsWhyTheListingFailed) {
  connectAtTheDefaultWidth();
  writeFile(home_ + "/out/up.txt", "upload\n");
  const auto out = pravella::test::FolderSnapshot::of(home_ + "/out");
  answers_->paths = {home_ + "/out/up.txt"};
  pressAndWait("Put...");
  EXPECT_EQ(readFile(root_ + "/pub/up.txt"), "upload\n");
  pravella::ElidedLabel* line = sheet_->statusField();
  QApplication::processEvents();
  const QStringList shown = line->shownText().split('\n');
  ASSERT_EQ(shown.size(), 2) << line->shownText().toStdString();
  EXPECT_EQ(shown[0], "Put up.txt:");
  EXPECT_TRUE(shown[1].startsWith("its size could not be checked; the listing after it failed: 550 "))
      << shown[1].toStdString();
  EXPECT_TRUE(shown[1].endsWith("e.")) << shown[1].toStdString();
  for (const QString& l : shown)
    EXPECT_LE(line->fontMetrics().horizontalAdvance(l), line->contentsRect().width()) << l.toStdString();
  EXPECT_EQ(line->toolTip(), status());
  EXPECT_TRUE(out.unchanged());
}

// A folder download that fails deep down names the failing file and why; where the status line
// is too short for the whole sentence, the folders of the path go first, never the file's name
// and the reason.
class DeepRefusingFtpSheet : public FtpSheet {
 protected:
  static QString deep() {
    QString path = "pub/deep";
    for (int i = 1; i <= 12; ++i) path += QStringLiteral("/folder-level-%1-of-the-tree").arg(i);
    return path + "/deep550b";
  }
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/" + deep() + "/failing.bin", "never sent\n");
    FtpSheet::SetUp();
  }
  QString mode() const override { return "refuse=" + deep() + "/failing.bin"; }
};

TEST_F(DeepRefusingFtpSheet, TheStatusLineShortensTheFoldersNotTheNameAndTheReason) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  {
    RealAlerts alerts({"Download"});
    clickRow("deep");
    pressAndWait("Get");
    dialogs::setHandler(answers_);
  }
  EXPECT_TRUE(before.unchanged());
  const QString point = "failing.bin: No such file";
  EXPECT_EQ(status(),
            "Download of deep failed: " + deep() + "/" + point + "; nothing was put in the local folder");
  pravella::ElidedLabel* line = sheet_->statusField();
  EXPECT_EQ(line->toolTip(), status());
  const QFontMetrics metrics = line->fontMetrics();
  // Room for all but the folders: one line, the folders cut. Less: the path goes on the second
  // line, and there too its folders go before the name and the reason.
  const int needed = metrics.horizontalAdvance("Download of deep failed: pub/\u2026/" + point +
                                               "; nothing was put in the local folder");
  const int least = metrics.horizontalAdvance("\u2026/" + point + "\u2026");
  for (const int width : {needed + 20, least + 20}) {
    SCOPED_TRACE(width);
    QDockWidget* drawer = sheet_->ftpDrawer();
    drawer->resize(drawer->width() - line->contentsRect().width() + width, drawer->height());
    QApplication::processEvents();
    ASSERT_GE(line->contentsRect().width(), width - 2);
    const QString shown = line->shownText();
    for (const QString& l : shown.split('\n'))
      EXPECT_LE(metrics.horizontalAdvance(l), line->contentsRect().width()) << l.toStdString();
    EXPECT_EQ(shown.contains('\n'), width < needed) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Download of deep failed:")) << shown.toStdString();
    // The cut lies in the folders, before the name.
    EXPECT_TRUE(shown.contains("/" + point)) << shown.toStdString();
    EXPECT_LT(shown.indexOf(QChar(0x2026)), shown.indexOf("/" + point)) << shown.toStdString();
    EXPECT_GE(shown.indexOf(QChar(0x2026)), 0) << shown.toStdString();
    if (width > needed) {
      EXPECT_TRUE(shown.endsWith("; nothing was put in the local folder")) << shown.toStdString();
    }
  }
}

// Long names at the drawer's default width: the failing file's name and the reason stay whole
// (the downloaded folder's name and the folders between are what is cut), the whole line is
// the tooltip, and the status line keeps its room, so that nothing under it moves.
class LongNamesRefusingFtpSheet : public FtpSheet {
 protected:
  static QString top() { return "deepfolder_with_a_long_name"; }
  static QString failing() {
    return "pub/" + top() +
           "/second_level_folder/third_level_folder_name/fourth/the_refused_file_with_a_rather_long_name.dat";
  }
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/" + failing(), "never sent\n");
    FtpSheet::SetUp();
  }
  QString mode() const override { return "refuse=" + failing(); }
};

TEST_F(LongNamesRefusingFtpSheet, AtTheDefaultWidthTheFileNameAndTheReasonStayWhole) {
  QDockWidget* drawer = connectAtTheDefaultWidth();
  pravella::ElidedLabel* line = sheet_->statusField();
  QList<QPushButton*> buttons = drawer->findChildren<QPushButton*>();
  QList<QRect> placed;
  for (QPushButton* b : buttons) placed << b->geometry();
  const auto before = pravella::test::FolderSnapshot::of(local_);
  {
    RealAlerts alerts({"Download"});
    clickRow(top());
    pressAndWait("Get");
    dialogs::setHandler(answers_);
  }
  EXPECT_TRUE(before.unchanged());
  const QString point = "the_refused_file_with_a_rather_long_name.dat: No such file";
  EXPECT_EQ(status(), "Download of " + top() + " failed: " + failing() + ": No such file" +
                          "; nothing was put in the local folder");
  QApplication::processEvents();
  const QString shown = line->shownText();
  EXPECT_TRUE(shown.contains("/" + point)) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("Download of ")) << shown.toStdString();
  for (const QString& l : shown.split('\n'))
    EXPECT_LE(line->fontMetrics().horizontalAdvance(l), line->contentsRect().width()) << l.toStdString();
  EXPECT_EQ(line->toolTip(), status());
  // The line had its room before the message came: no button moved.
  for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->geometry(), placed[i]) << i;
}

class SlowFtpSheet : public FtpSheet {
  int bytesPerSecond() const override { return 20000; }
};

TEST_F(SlowFtpSheet, StopEndsAMultiFileGetAndPassesOverTheRest) {
  fill("/slow");
  pressAndWait("Connect");
  select({"big1.bin", "big2.bin", "big3.bin"});
  press("Get");
  ASSERT_TRUE(becomesEqual([] { return pravella::runningChildren(pravella::ChildKind::Ftp); }, 1, kWait));
  EXPECT_TRUE(sheet_->ftpRunning());
  sounds_.clear();
  press("Stop");
  settle();
  EXPECT_FALSE(sheet_->ftpRunning());
  // What came of the stopped file is kept aside, never under its name.
  EXPECT_FALSE(QFileInfo::exists(local_ + "/big1.bin"));
  EXPECT_TRUE(status().startsWith("Get of big1.bin failed: stopped")) << status().toStdString();
  EXPECT_FALSE(QFileInfo::exists(local_ + "/big2.bin"));
  EXPECT_FALSE(QFileInfo::exists(local_ + "/big3.bin"));
  EXPECT_EQ(sounds_, QStringList({"Tink", "Basso", "Purr"}));
}

// A name with a tab in it, which the ftp program cannot take, beside a file that comes: the
// status line names the file that failed, not only why.
class TabNameFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/tab\tname.txt", "tab\n");
    FtpSheet::SetUp();
  }
};

TEST_F(TabNameFtpSheet, AGetOfSeveralFilesNamesTheFileRefusedForItsName) {
  connectAtTheDefaultWidth();
  ASSERT_GE(row("tab\tname.txt"), 0) << sheet_->ftpNameList().join('|').toStdString();
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("tab\tname.txt");
  ftpFileTable* table = sheet_->filesTableView();
  const QModelIndex index = table->model()->index(row("a.txt"), 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    table->visualRect(index).center());
  ASSERT_EQ(table->selectedRowNumbers().size(), 2);
  pressAndWait("Get");
  EXPECT_TRUE(status().startsWith("1 of 2 files failed; ")) << status().toStdString();
  EXPECT_TRUE(status().contains("name.txt")) << status().toStdString();
  EXPECT_EQ(status().toStdString(), std::string("1 of 2 files failed; The ftp program can not take the name \u201ctab\\tname.txt\u201d: it "
                      "holds a tab"));
  EXPECT_EQ(readFile(local_ + "/a.txt"), "hello\n");
  EXPECT_TRUE(before.changedOnly({"a.txt"}));
}

// Three files on a slow server, the first sent short: Stop during the second ends the Get, and
// the status line says it was stopped, not only that the files tried failed.
class SlowShortFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/slow/a_short.bin", QByteArray(40000, 's'));
    FtpSheet::SetUp();
  }
  int bytesPerSecond() const override { return 20000; }
  QString mode() const override { return "short=slow/a_short.bin"; }
};

TEST_F(SlowShortFtpSheet, StopAfterAFailureAmongSeveralFilesIsSaid) {
  showDrawer();
  fill("/slow");
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("a_short.bin");
  ftpFileTable* table = sheet_->filesTableView();
  for (const char* name : {"big1.bin", "big2.bin"}) {
    const QModelIndex index = table->model()->index(row(name), 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table->visualRect(index).center());
  }
  ASSERT_EQ(table->selectedRowNumbers().size(), 3);
  press("Get");
  ASSERT_TRUE(becomesEqual([this] { return monitor().contains("Get of a_short.bin failed"); }, true, kWait));
  ASSERT_TRUE(becomesEqual([] { return pravella::runningChildren(pravella::ChildKind::Ftp); }, 1, kWait));
  press("Stop");
  settle();
  EXPECT_FALSE(QFileInfo::exists(local_ + "/big1.bin"));
  EXPECT_FALSE(QFileInfo::exists(local_ + "/big2.bin"));
  EXPECT_TRUE(status().contains("stopped")) << status().toStdString();
  EXPECT_FALSE(status().contains(" of 2 files")) << status().toStdString();
  EXPECT_TRUE(status().startsWith("Get stopped: 0 of 3 files came, 1 failed, 1 stopped, 1 not tried; Get of "
                                   "a_short.bin failed: 20000 of 40000 bytes came"))
      << status().toStdString();
  EXPECT_TRUE(before.changedOnly({".ftp-get-*"}));
}

// A Japanese name too long for the line, sent short, alone and among several files: the name
// loses its middle, the second line starts with the reason.
class JapaneseShortFtpSheet : public ShortFtpSheet {
 protected:
  static QString japanese() {
    return QString::fromUtf8("\xE6\xB8\xAC\xE5\xAE\x9A\xE7\xB3\xBB\xE5\x88\x97").repeated(15) + ".bin";
  }
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/" + japanese(), whole);
    ShortFtpSheet::SetUp();
  }
  QString mode() const override { return "short=pub/" + japanese(); }
};

TEST_F(JapaneseShortFtpSheet, AShortGetOfALongJapaneseNameKeepsTheReason) {
  connectAtTheDefaultWidth();
  pravella::ElidedLabel* line = sheet_->statusField();
  const QString reason = "failed: 50000 of 100000 bytes came";
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several);
    clickRow(japanese());
    if (several) {
      ftpFileTable* table = sheet_->filesTableView();
      const QModelIndex index = table->model()->index(row("a.txt"), 0);
      QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        table->visualRect(index).center());
    }
    pressAndWait("Get");
    EXPECT_TRUE(status().contains("Get of " + japanese() + " " + reason)) << status().toStdString();
    QApplication::processEvents();
    const QStringList shown = line->shownText().split('\n');
    ASSERT_EQ(shown.size(), 2) << line->shownText().toStdString();
    for (const QString& l : shown)
      EXPECT_LE(line->fontMetrics().horizontalAdvance(l), line->contentsRect().width()) << l.toStdString();
    EXPECT_TRUE(shown[1].startsWith(reason)) << shown[1].toStdString();
    EXPECT_TRUE(shown[0].endsWith(".bin")) << shown[0].toStdString();
  }
}

}  // namespace

namespace {

class HugeFolderFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    QDir().mkpath(pravella::test::home() + "/server/big");
    FtpSheet::SetUp();
  }
  QString mode() const override { return "biglist=200000"; }
};

}  // namespace

// A folder of many entries: the table takes the first of them and says so, and the monitor
// keeps the end of what the programs printed, not all of it.
TEST_F(HugeFolderFtpSheet, TheTableStopsAtItsLimitAndTheMonitorKeepsATail) {
  showDrawer();
  fill("/big");
  pressAndWait("Connect");
  EXPECT_EQ(status(), QStringLiteral("Listed /big: 200000 entries; the first %1 are shown")
                          .arg(pravella::ftp::kEntriesShown));
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), pravella::ftp::kEntriesShown);
  EXPECT_EQ(sheet_->ftpNameList().value(0), "f0000000");
  EXPECT_LE(monitor().size(), 2 * pravella::ftp::kMonitorTail);
  EXPECT_TRUE(monitor().contains("characters of output before these not shown]\n"));
  EXPECT_TRUE(monitor().contains("Remote directory: /big"));
}

namespace {

class HugeFileFtpSheet : public FtpSheet {
  QString mode() const override { return "listsize=pub/a.txt=99999999999"; }
};

}  // namespace

// A file listed larger than one transfer may bring is not fetched: the Get says why and
// leaves the local folder as it was.
TEST_F(HugeFileFtpSheet, AGetOfAFileListedPastTheLimitIsRefusedWithItsReason) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("a.txt");
  sounds_.clear();
  pressAndWait("Get");
  EXPECT_EQ(status(), "Get of a.txt refused: the server lists it at 93.1 GB, past the limit of 1.0 GB for one "
                      "transfer; nothing was put in the local folder");
  EXPECT_EQ(sounds_.value(0), "Basso");
  EXPECT_TRUE(before.unchanged());
}

namespace {

class TabFolderFtpSheet : public TabNameFtpSheet {
 protected:
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/tab\tdir/x.txt", "x\n");
    TabNameFtpSheet::SetUp();
  }
};

}  // namespace

// A Get of a name with a tab alone, and a folder with a tab entered: the refusal names it, the
// tab written out, and nothing reaches the local folder.
TEST_F(TabFolderFtpSheet, ANameWithATabIsRefusedByName) {
  connectAtTheDefaultWidth();
  ASSERT_GE(row("tab\tname.txt"), 0);
  const auto before = pravella::test::FolderSnapshot::of(local_);
  const QString refusal = "The ftp program can not take the name \u201ctab\\tname.txt\u201d: it holds a tab";
  clickRow("tab\tname.txt");
  sounds_.clear();
  pressAndWait("Get");
  EXPECT_EQ(status().toStdString(), refusal.toStdString());
  EXPECT_TRUE(monitor().endsWith(refusal + "\n")) << monitor().right(200).toStdString();
  EXPECT_EQ(sounds_.value(0), "Basso");
  doubleClick("tab\tdir");
  EXPECT_EQ(status().toStdString(), std::string("The ftp program can not take the name \u201ctab\\tdir\u201d: it holds a tab"));
  EXPECT_EQ(sheet_->directoryField()->text(), "/pub");
  EXPECT_TRUE(before.unchanged());
}

namespace {

// Environment settings for the length of a test: a short silence limit, so that no test waits
// the real one.
class ShortSilence {
 public:
  explicit ShortSilence(const char* seconds) { qputenv("PRAVELLA_TRANSFER_TIMEOUT", seconds); }
  ~ShortSilence() { qunsetenv("PRAVELLA_TRANSFER_TIMEOUT"); }
};

class MuteFtpSheet : public FtpSheet {
  QString mode() const override { return "mute"; }
};

class StallingFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    writeFile(pravella::test::home() + "/server/pub/stall.bin", QByteArray(100000, 's'));
    FtpSheet::SetUp();
  }
  QString mode() const override { return "stall=pub/stall.bin"; }
};

}  // namespace

// A server that takes the connection and says nothing: the listing is given up after the
// silence limit, with that reason, and no ftp program is left waiting.
TEST_F(MuteFtpSheet, ASilentServerIsGivenUpWithItsReason) {
  const ShortSilence quick("1");
  showDrawer();
  fill();
  const auto before = pravella::test::FolderSnapshot::of(local_);
  pressAndWait("Connect");
  EXPECT_EQ(status(), "Listing failed: the server sent nothing for 1 s");
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 0);
  EXPECT_EQ(pravella::runningChildren(pravella::ChildKind::Ftp), 0);
  EXPECT_TRUE(before.unchanged());
}

// A Get that the server stops sending halfway and never ends: given up after the silence
// limit, with the bytes that came, and nothing put in the local folder.
TEST_F(StallingFtpSheet, AGetTheServerLeavesHangingIsGivenUpWithItsReason) {
  showDrawer();
  fill();
  pressAndWait("Connect");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  clickRow("stall.bin");
  // Long enough that a loaded machine's pauses before the stall do not count as one.
  const ShortSilence quick("3");
  pressAndWait("Get");
  EXPECT_TRUE(status().startsWith("Get of stall.bin failed: the server sent nothing for 3 s; 1000 bytes came; "
                                  "nothing was put in the local folder"))
      << status().toStdString();
  EXPECT_EQ(pravella::runningChildren(pravella::ChildKind::Ftp), 0);
  EXPECT_FALSE(QFileInfo::exists(local_ + "/stall.bin"));
  // What came is kept aside, hidden, for the next Get to resume.
  EXPECT_TRUE(before.changedOnly({".ftp-get-*"}));
}

namespace {

// A folder "endless" whose listing never ends.
class EndlessFtpSheet : public FtpSheet {
 protected:
  void SetUp() override {
    QDir().mkpath(pravella::test::home() + "/server/endless");
    FtpSheet::SetUp();
  }
  QString mode() const override { return "endless"; }
};

// A bound of entries for the length of a test, so that no test lists two million.
class FewEntries {
 public:
  explicit FewEntries(const char* entries) { qputenv("PRAVELLA_TRANSFER_ENTRIES", entries); }
  ~FewEntries() { qunsetenv("PRAVELLA_TRANSFER_ENTRIES"); }
};

}  // namespace

// A server whose listing never ends, sending all the while, so that the silence limit never
// comes: the listing is stopped at the bound of entries with that reason, the table is left
// empty, no ftp program goes on, and the next Connect lists as before.
TEST_F(EndlessFtpSheet, AListingWithoutEndIsStoppedAtItsBoundWithItsReason) {
  const FewEntries few("30000");
  showDrawer();
  fill("/endless");
  const auto before = pravella::test::FolderSnapshot::of(local_);
  sounds_.clear();
  pressAndWait("Connect");
  EXPECT_EQ(status(), "Listing failed: the ftp program was stopped as it printed more than 30000 lines");
  EXPECT_TRUE(monitor().endsWith(status() + "\n")) << monitor().right(200).toStdString();
  EXPECT_LE(monitor().size(), 2 * pravella::ftp::kMonitorTail);
  EXPECT_EQ(sounds_, QStringList({"Tink", "Basso"}));
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 0);
  EXPECT_EQ(pravella::runningChildren(pravella::ChildKind::Ftp), 0);
  fill();
  pressAndWait("Connect");
  EXPECT_EQ(status(), "Listed /pub: 3 entries");
  EXPECT_EQ(sheet_->filesTableView()->rowCount(), 3);
  EXPECT_TRUE(before.unchanged());
}
