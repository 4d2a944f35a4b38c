#include "net/web/ui/cal_network.h"
#include "net/web/ui/console_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <memory>

#include "diary/program_settings.h"
#include "editors/ui/search_window_cont.h"
#include "imaging/ui/imaging_window_manager.h"
#include "imaging/ui/sub_window.h"
#include "imaging/ui/sub_window_list.h"
#include "lang/builtins/startup.h"
#include "net/transfer_limits.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "support/command_program.h"
#include "support/folder_snapshot.h"
#include "support/loopback_http.h"
#include "support/processes_naming.h"
#include "support/programs_on_path.h"
#include "support/recording_opener.h"
#include "support/test_files.h"
#include "support/test_home.h"
#include "support/wait_for.h"

using pravella::Notification;
using pravella::NotificationCenter;
namespace web = pravella::web;

namespace {

using pravella::test::becomesEqual;

class InternetSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    served_ = pravella::test::home() + "/served";
    http_ = std::make_unique<pravella::test::LoopbackHttp>(served_);
    ASSERT_GT(http_->port(), 0);
  }
  void TearDown() override {
    sheet_.reset();
    http_.reset();
  }

  void serve(const QString& name, const QByteArray& bytes) {
    QFile f(served_ + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void servePicture(const QString& name) {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(served_ + '/' + name));
  }
  void writeTable(const QStringList& names, const QStringList& periods, const QStringList& urls) {
    const QString prefs = pravella::paths::preferences();
    QDir().mkpath(prefs);
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url1.dat", names).ok);
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url2.dat", periods).ok);
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url3.dat", urls).ok);
  }
  // The sheet shown, with today's folder made: a snapshot of it sees only what a fetch did.
  QDockWidget* shownSheet() {
    QDockWidget* view = sheet().urlSheetView();
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    QDir().mkpath(web::todayFolder());
    return view;
  }
  CalNetwork& sheet() {
    if (!sheet_) {
      CalNetwork::Host host;
      host.closeAllToggleView = [] {};
      host.setToggleStatus = [this](int n) { toggle_ = n; return 0; };
      host.showDiaryFiles = [this] { ++relisted_; };
      host.playSound = [this](const char* name) { sounds_ << QString::fromLatin1(name); };
      host.documentView = &memo_;
      sheet_ = std::make_unique<CalNetwork>(host);
      QObject::connect(sheet_.get(), &CalNetwork::childFinished, [this](const QString&, bool ok) {
        ++finished_;
        if (ok) ++succeeded_;
      });
      sheet_->awakeFromNib();
    }
    return *sheet_;
  }

  QString served_;
  std::unique_ptr<pravella::test::LoopbackHttp> http_;
  std::unique_ptr<CalNetwork> sheet_;
  QTextEdit memo_;
  QStringList sounds_;
  int toggle_ = 0, relisted_ = 0, finished_ = 0, succeeded_ = 0;
};

TEST_F(InternetSheet, DownloadAllFetchesEveryRowIntoTodaysFolderAndShowsThePicture) {
  serve("a.txt", "alpha\n");
  serve("b.txt", "beta\n");
  servePicture("c.png");
  writeTable({"A", "B", "C"}, {"daily", "", "weekly"},
             {http_->url("a.txt"), http_->url("b.txt"), http_->url("c.png")});
  QStringList shown;
  QObject context;
  NotificationCenter::defaultCenter().addObserver(
      "openSubWindowWithImage", &context, [&](Notification& n) {
        shown << n.text;
        n.reply = true;
      });

  sheet().downloadAllAction();
  EXPECT_EQ(sheet().runningChildren(), 3);  // all at once
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 3, 30000));
  EXPECT_EQ(succeeded_, 3);
  const QString folder = web::downloadFolder();
  QFile a(folder + "/a.txt");
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), "alpha\n");
  EXPECT_TRUE(QFileInfo::exists(folder + "/b.txt"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/c.png"));
  EXPECT_EQ(shown, QStringList{"c.png"});
  EXPECT_EQ(relisted_, 1);
  EXPECT_EQ(sounds_, (QStringList{"Ping", "Tink", "Tink", "Tink"}));
}

// A row of the table clicked, then Download: a picture it fetches, in any format the picture
// loaders read, opens in a picture window of its own size under its file name.
TEST_F(InternetSheet, ADownloadedPictureOpensInAPictureWindowOfItsSize) {
  servePicture("c.png");
  QImage photo(12, 9, QImage::Format_RGB32);
  photo.fill(Qt::blue);
  ASSERT_TRUE(photo.save(served_ + "/d.jpg", "JPEG"));
  writeTable({"PNG", "JPEG"}, {"", ""}, {http_->url("c.png"), http_->url("d.jpg")});
  pravella::imaging::ImagingWindowManager windows(nullptr);
  sheet().urlSheetView()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet().urlSheetView()));
  QTableWidget* table = sheet().autoDownloadTableField();
  QAbstractButton* download = nullptr;
  for (QPushButton* b : sheet().urlSheetView()->findChildren<QPushButton*>())
    if (b->text() == "Download") download = b;
  ASSERT_NE(download, nullptr);
  const struct {
    int row;
    QString title;
    QSize size;
    QColor colour;
  } cases[] = {{0, "c.png", {8, 6}, Qt::red}, {1, "d.jpg", {12, 9}, Qt::blue}};
  for (const auto& c : cases) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(c.row, 0)).center());
    ASSERT_EQ(sheet().autoDownloadURLField()->text(), http_->url(c.title));
    const int before = finished_;
    QTest::mouseClick(download, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > before; }, 30000)) << c.title.toStdString();
    pravella::imaging::SubWindow* shown = pravella::imaging::findWindowFromSubWindowList(c.title);
    ASSERT_NE(shown, nullptr) << c.title.toStdString();
    const QImage image = shown->imageView()->image();
    EXPECT_EQ(image.size(), c.size) << c.title.toStdString();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_LT(std::abs(centre.red() - c.colour.red()) + std::abs(centre.blue() - c.colour.blue()), 40)
        << c.title.toStdString();
  }
  pravella::imaging::closeAllPictWindow();
}

// The table's Download (wget -N) from a server that gives no time: the file as it was
// downloaded is replaced by the new one; a file the user changed since is kept, the download
// takes a free name beside it, and the status line says so; a failed download changes nothing.
TEST_F(InternetSheet, TableDownloadKeepsAFileTheUserChanged) {
  pravella::test::LoopbackHttp timeless(served_, "notime");
  ASSERT_GT(timeless.port(), 0);
  serve("note.txt", "version 1\n");
  writeTable({"Note", "Gone"}, {"", ""}, {timeless.url("note.txt"), timeless.url("gone.txt")});
  sheet().urlSheetView()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet().urlSheetView()));
  QTableWidget* table = sheet().autoDownloadTableField();
  QAbstractButton* download = nullptr;
  for (QPushButton* b : sheet().urlSheetView()->findChildren<QPushButton*>())
    if (b->text() == "Download") download = b;
  ASSERT_NE(download, nullptr);
  const QString folder = web::downloadFolder();
  const auto fetchRow = [&](int row) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(row, 0)).center());
    const int before = finished_;
    QTest::mouseClick(download, Qt::LeftButton);
    return QTest::qWaitFor([&] { return finished_ > before; }, 30000);
  };
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  QLabel* line = sheet().statusField();

  ASSERT_TRUE(fetchRow(0));
  EXPECT_EQ(read(folder + "/note.txt"), "version 1\n");

  // As it was downloaded: the new one replaces it.
  serve("note.txt", "version 2\n");
  auto before = pravella::test::FolderSnapshot::of(folder);
  ASSERT_TRUE(fetchRow(0));
  EXPECT_TRUE(before.changedOnly({"note.txt"}));
  EXPECT_EQ(read(folder + "/note.txt"), "version 2\n");
  EXPECT_TRUE(line->isHidden());

  // Changed by the user since: kept, and the download takes a free name.
  QFile mine(folder + "/note.txt");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("my own notes\n");
  mine.close();
  serve("note.txt", "version 3\n");
  before = pravella::test::FolderSnapshot::of(folder);
  sounds_.clear();
  ASSERT_TRUE(fetchRow(0));
  EXPECT_TRUE(before.changedOnly({"note-2.txt"}));
  EXPECT_EQ(read(folder + "/note.txt"), "my own notes\n");
  EXPECT_EQ(read(folder + "/note-2.txt"), "version 3\n");
  EXPECT_EQ(line->text(), "note.txt was changed since it was downloaded: kept; the download is note-2.txt");
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(sounds_, (QStringList{"Tink", "Ping", "Tink"}));

  // A download that fails changes nothing and says so.
  before = pravella::test::FolderSnapshot::of(folder);
  sounds_.clear();
  ASSERT_TRUE(fetchRow(1));
  EXPECT_TRUE(before.unchanged());
  EXPECT_EQ(line->text(), "The download of " + timeless.url("gone.txt") +
                              " failed (The requested URL returned error: 404); nothing was changed");
  EXPECT_EQ(sounds_, (QStringList{"Tink", "Ping", "Basso"}));
  EXPECT_EQ(timeless.requests("note.txt"), 3);
}

// The picture form fetches a page's pictures into today's NAME.pictd without losing one to a
// taken name: wget would save the new one as "a.jpg.1" and its accept list then delete it. A
// picture whose name is taken comes under a free name, two of one name from two places both
// come, one that is there already with the same contents is not fetched twice, and nothing
// else changes: not the user's files, not the page and what the accept list rejects.
TEST_F(InternetSheet, ThePictureFormPutsEveryNewPictureUnderAFreeName) {
  serve("index.html",
        "<html><body><img src=\"a.jpg\"><img src=\"sub/a.jpg\"><img src=\"b.gif\"><img src=\"c.png\">"
        "</body></html>");
  serve("a.jpg", "the top picture a");
  QDir().mkpath(served_ + "/sub");
  serve("sub/a.jpg", "the sub folder's picture a");
  serve("b.gif", "picture b");
  serve("c.png", "not on the accept list");
  const QString day = web::todayFolder(), folder = day + "/pics.pictd";
  QDir().mkpath(folder);
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  write(folder + "/a.jpg", "the user's own a");
  write(folder + "/b.gif", "picture b");

  sheet().urlSheetView()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet().urlSheetView()));
  QPushButton* get = nullptr;
  for (QPushButton* b : sheet().urlSheetView()->findChildren<QPushButton*>())
    if (b->text() == "Get Pictures") get = b;
  ASSERT_NE(get, nullptr);
  const auto typeInto = [](QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  };
  typeInto(sheet().wgetJPEGURLfield(), http_->url("index.html"));
  typeInto(sheet().wgetJPEGFolderField(), "pics");
  const auto fetch = [&] {
    const int before = finished_;
    QTest::mouseClick(get, Qt::LeftButton);
    return QTest::qWaitFor([&] { return finished_ > before; }, 30000);
  };

  auto inDay = pravella::test::FolderSnapshot::of(day);
  sounds_.clear();
  ASSERT_TRUE(fetch());
  EXPECT_TRUE(inDay.changedOnly({"pics.pictd/a-2.jpg", "pics.pictd/a-3.jpg"}));
  EXPECT_EQ(read(folder + "/a.jpg"), "the user's own a");
  EXPECT_EQ(read(folder + "/a-2.jpg"), "the top picture a");
  EXPECT_EQ(read(folder + "/a-3.jpg"), "the sub folder's picture a");
  EXPECT_EQ(read(folder + "/b.gif"), "picture b");
  EXPECT_EQ(
      sheet().statusField()->text(),
      "2 new pictures in pics.pictd; under free names: a-2.jpg (a.jpg was taken), a-3.jpg (a.jpg was taken); "
      "1 already there");
  EXPECT_EQ(sounds_, (QStringList{"Ping", "Tink"}));

  // The same page again brings nothing new.
  inDay = pravella::test::FolderSnapshot::of(day);
  ASSERT_TRUE(fetch());
  EXPECT_TRUE(inDay.unchanged());
  EXPECT_EQ(sheet().statusField()->text(), "0 new pictures in pics.pictd; 3 already there");
}

// A picture fetch that fails leaves nothing: not the NAME.pictd folder it made, not the day
// folder it made for it; a folder that was there stays with what it holds. The status line
// that says so takes the room it had from the start: no control moves under the pointer.
TEST_F(InternetSheet, AFailedPictureFetchLeavesNothingAndMovesNoControl) {
  const QString day = web::todayFolder();
  const QString documents = QDir::homePath() + "/Documents";
  QDir().mkpath(documents);
  QWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QPushButton* get = nullptr;
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == "Get Pictures") get = b;
  ASSERT_NE(get, nullptr);
  // Nobody listens on port 1: wget ends with status 4 at once.
  const QString dead = "http://127.0.0.1:1/index.html";
  const struct {
    const char* what;
    const char* folder;
    bool there;  // the folder and a picture of the user's are there before
  } cases[] = {
      {"a new folder in a new day folder", "cut", false},
      {"a folder of the user's", "mine", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.there) {
      QDir().mkpath(day + "/mine.pictd");
      QFile f(day + "/mine.pictd/own.jpg");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the user's picture");
    }
    sheet().wgetJPEGURLfield()->setText(dead);
    sheet().wgetJPEGFolderField()->setText(k.folder);
    QList<QWidget*> controls;
    QList<QRect> placed;
    for (QWidget* w : view->findChildren<QWidget*>()) {
      if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QLineEdit*>(w)) continue;
      controls << w;
      placed << QRect(w->mapTo(view, QPoint(0, 0)), w->size());
    }
    const auto before = pravella::test::FolderSnapshot::of(documents);
    sounds_.clear();
    const int started = finished_;
    QTest::mouseClick(get, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > started; }, 30000));
    QApplication::processEvents();
    EXPECT_TRUE(before.unchanged());
    EXPECT_TRUE(sheet().statusField()->isVisible());
    EXPECT_TRUE(sheet().statusField()->text().startsWith("The pictures of " + dead + " were not fetched"))
        << sheet().statusField()->text().toStdString();
    EXPECT_EQ(sounds_, (QStringList{"Ping", "Basso"}));
    for (int i = 0; i < controls.size(); ++i)
      EXPECT_EQ(QRect(controls[i]->mapTo(view, QPoint(0, 0)), controls[i]->size()), placed[i])
          << controls[i]->objectName().toStdString() << " " << i;
  }
}

// A page that answers 404 brings no picture: the NAME.pictd made for them goes again, and the
// status line says so; a folder that was there before stays, and is said to have got none.
TEST_F(InternetSheet, APictureFetchThatBringsNoneRemovesTheFolderItMade) {
  const QString day = web::todayFolder();
  const QString documents = QDir::homePath() + "/Documents";
  QDir().mkpath(documents);
  QWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QPushButton* get = nullptr;
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == "Get Pictures") get = b;
  ASSERT_NE(get, nullptr);
  const QString missing = http_->url("pics404/");
  const struct {
    const char* what;
    bool there;  // gone.pictd is there before
    QString status;
  } cases[] = {
      {"a folder made for the fetch", false,
       "No pictures came from " + missing +
           ": the server refused some addresses of the page; the empty gone.pictd made for them was removed"},
      {"a folder of the user's", true,
       "0 new pictures in gone.pictd; the server refused some addresses of the page"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.there) {
      ASSERT_TRUE(QDir().mkpath(day + "/gone.pictd"));
    }
    for (const auto& [field, text] : {std::pair{sheet().wgetJPEGURLfield(), missing},
                                      std::pair{sheet().wgetJPEGFolderField(), QString("gone")}}) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
    }
    const auto before = pravella::test::FolderSnapshot::of(documents);
    sounds_.clear();
    const int started = finished_;
    QTest::mouseClick(get, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > started; }, 30000));
    EXPECT_EQ(sheet().statusField()->text(), k.status);
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(QFileInfo(day + "/gone.pictd").isDir(), k.there);
    EXPECT_EQ(sounds_, (QStringList{"Ping", "Basso"}));
  }
}

// Pages that bring no picture into a folder made for them: one whose pictures all answer 404,
// one with no picture at all. The folder goes again; a folder of the user's with files stays
// as it was.
TEST_F(InternetSheet, PagesThatBringNoPictureLeaveNoFolderMadeForThem) {
  const QString day = web::todayFolder();
  const QString documents = QDir::homePath() + "/Documents";
  QDir().mkpath(documents);
  serve("dead.html", "<html><body><img src=\"gone1.jpg\"><img src=\"sub/gone2.jpg\"></body></html>");
  serve("bare.html", "<html><body>no pictures here</body></html>");
  QWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QPushButton* get = nullptr;
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == "Get Pictures") get = b;
  ASSERT_NE(get, nullptr);
  const struct {
    const char* what;
    QString page;
    QString folder;
    bool usersOwn;  // NAME.pictd is there before, with a file of the user's
  } cases[] = {
      {"pictures that all answer 404", http_->url("dead.html"), "dead", false},
      {"a page without pictures", http_->url("bare.html"), "bare", false},
      {"404 pictures into a folder of the user's", http_->url("dead.html"), "mine", true},
      {"a 404 page into a folder of the user's", http_->url("pics404/"), "mine", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.usersOwn) {
      ASSERT_TRUE(QDir().mkpath(day + "/" + k.folder + ".pictd"));
      QFile own(day + "/" + k.folder + ".pictd/own.jpg");
      ASSERT_TRUE(own.open(QIODevice::WriteOnly));
      own.write("the user's own");
    }
    for (const auto& [field, text] : {std::pair{sheet().wgetJPEGURLfield(), k.page},
                                      std::pair{sheet().wgetJPEGFolderField(), k.folder}}) {
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, text);
    }
    const auto before = pravella::test::FolderSnapshot::of(documents);
    const int started = finished_;
    QTest::mouseClick(get, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > started; }, 30000));
    EXPECT_TRUE(before.unchanged()) << sheet().statusField()->text().toStdString();
    EXPECT_EQ(QFileInfo(day + "/" + k.folder + ".pictd").isDir(), k.usersOwn);
    EXPECT_EQ(sheet().statusField()->text().startsWith("No pictures came from " + k.page), !k.usersOwn)
        << sheet().statusField()->text().toStdString();
  }
}

// The same for the other forms: a fetch that fails leaves no folder it made for itself (the
// day folder of the wget form, the NAME.pictd of curl and of the download table).
TEST_F(InternetSheet, EveryFormsFailedFetchLeavesNoFolderItMade) {
  const QString documents = QDir::homePath() + "/Documents";
  QWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  const auto button = [view](const QString& title) -> QPushButton* {
    for (QPushButton* b : view->findChildren<QPushButton*>())
      if (b->text() == title) return b;
    return nullptr;
  };
  const QString dead = "http://127.0.0.1:1/page.txt";
  const struct {
    const char* button;
    std::function<void()> fill;
  } cases[] = {
      {"Run wget", [&] { sheet().wgetURLField()->setText(dead); }},
      {"Run curl",
       [&] {
         sheet().cURLField()->setPlainText(dead);
         sheet().cURLOptionField()->setText("-s -O");
         sheet().cURLFolderField()->setText("news");
       }},
      {"Download", [&] { sheet().autoDownloadURLField()->setText(dead); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    k.fill();
    QPushButton* b = button(k.button);
    ASSERT_NE(b, nullptr);
    const auto before = pravella::test::FolderSnapshot::of(documents);
    const int started = finished_;
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > started; }, 30000));
    EXPECT_EQ(succeeded_, 0);
    EXPECT_TRUE(before.unchanged());
  }
}

TEST_F(InternetSheet, FailedDownloadAndEmptyInputsPlayBasso) {
  sheet().autoDownloadURLField()->setText(http_->url("missing.txt"));
  sheet().downloadNowAction();
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 30000));
  EXPECT_EQ(succeeded_, 0);
  EXPECT_EQ(sounds_, (QStringList{"Ping", "Basso"}));
  sounds_.clear();
  sheet().autoDownloadURLField()->clear();
  sheet().downloadNowAction();
  sheet().wgetAction();
  sheet().openURL_str("");
  sheet().wgetJPEGFolderField()->setText("pics");
  sheet().wgetJPEGAction();
  EXPECT_EQ(sounds_, (QStringList{"Basso", "Basso", "Basso", "Basso"}));
  EXPECT_EQ(sheet().runningChildren(), 0);
}

TEST_F(InternetSheet, CurlFetchesSchemeLinesIntoTheNamedPictdFolder) {
  serve("one.txt", "1\n");
  serve("two.txt", "2\n");
  sheet().cURLField()->setPlainText(http_->url("one.txt") + "\n" +
                                    QStringLiteral("127.0.0.1:%1/two.txt\n").arg(http_->port()));
  sheet().cURLOptionField()->setText("-s -O");
  sheet().cURLFolderField()->setText("news.txt");
  sheet().cURLAction();
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 30000));
  const QString folder = web::todayFolder() + "/news.pictd";
  EXPECT_TRUE(QFileInfo::exists(folder + "/one.txt"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/two.txt"));
  EXPECT_EQ(sounds_, QStringList{"Ping"});

  sounds_.clear();
  sheet().cURLFolderField()->setText("../escape");
  sheet().cURLAction();
  EXPECT_EQ(sounds_, QStringList{"Basso"});
  EXPECT_EQ(sheet().runningChildren(), 0);
}

TEST_F(InternetSheet, GeneralWgetFormRunsInTodaysFolderWithItsOptions) {
  serve("page.txt", "page\n");
  sheet().wgetURLField()->setText(http_->url("page.txt"));
  sheet().wgetOptionField()->setText("-q");
  sheet().wgetAction();
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 30000));
  EXPECT_EQ(succeeded_, 1);
  EXPECT_TRUE(QFileInfo::exists(web::todayFolder() + "/page.txt"));
  EXPECT_EQ(sounds_, QStringList{"Tink"});
}

// A program on PATH in place of wget or curl that writes each argument it was given on a line
// of its log, and "." after the last.
class RecordingProgram {
 public:
  explicit RecordingProgram(const QString& name) : log_(pravella::test::home() + "/" + name + ".log") {
    programs_.add(name, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log_ + "'\n" +
                            "echo . >> '" + log_ + "'\n");
  }
  // The argument lists of every run so far.
  QList<QStringList> runs() const {
    QFile f(log_);
    QList<QStringList> runs{{}};
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
      if (line == ".")
        runs.append(QStringList());
      else
        runs.last() << line;
    }
    runs.removeLast();
    return runs;
  }

 private:
  QString log_;
  pravella::test::ProgramsOnPath programs_;
};

// What a program or the fields hold reaches wget and curl only as an address behind "--", and
// only an address with a download scheme; an empty options field adds no argument.
TEST_F(InternetSheet, UserTextNeverBecomesAnOptionOfWgetOrCurl) {
  RecordingProgram wget("wget");
  RecordingProgram curl("curl");
  vkStartUp();
  sheet();
  CommandProgram program;
  const auto set = [&](const char* command, const QString& text) {
    program.text(text.toStdString());
    EXPECT_EQ(program.call(command, 1), 1) << command;
  };
  for (const char* url : {"--version", "-O/tmp/evil", "example.org/x"}) {
    set("cal_setWgetURL", url);
    EXPECT_EQ(program.trigger("cal_wget"), 1);
    set("cal_setWgetJPEGURL", url);
    set("cal_setWgetJPEGDirName", "pics");
    EXPECT_EQ(program.trigger("cal_wgetJPEG"), 1);
    sheet().autoDownloadURLField()->setText(url);
    EXPECT_EQ(program.trigger("cal_downloadNow"), 1);
  }
  EXPECT_EQ(sounds_, QStringList(9, "Basso"));
  EXPECT_EQ(sheet().runningChildren(), 0);

  sounds_.clear();
  const QString address = QStringLiteral("http://127.0.0.1:%1/page.txt").arg(http_->port());
  // One run at a time, so that the log keeps each run's arguments together.
  const auto ended = [this](int n) { EXPECT_TRUE(becomesEqual([this] { return finished_; }, n, 30000)); };
  set("cal_setWgetURL", address);
  set("cal_setWgetOption", "");
  program.trigger("cal_wget");
  ended(1);
  set("cal_setWgetOption", "-q  -N ");
  program.trigger("cal_wget");
  ended(2);
  set("cal_setWgetJPEGURL", address);
  program.trigger("cal_wgetJPEG");
  ended(3);
  sheet().cURLField()->setPlainText(address + "\n--version\n-o/tmp/evil");
  sheet().cURLOptionField()->setText("");
  sheet().cURLFolderField()->setText("news");
  sheet().cURLAction();
  ended(4);
  // The transfer bounds come first, so that options typed after them take their place.
  const QStringList bounds = pravella::wgetBounds(pravella::transferLimits());
  const QString quota = QStringLiteral("--quota=%1").arg(pravella::transferLimits().bytes);
  EXPECT_EQ(wget.runs(), (QList<QStringList>{bounds + QStringList{"--", address},
                                             bounds + QStringList{"-q", "-N", "--", address},
                                             QStringList{"-r", "-A", ".gif,.JPG,.jpg"} + bounds +
                                                 QStringList{quota, "--", address}}));
  EXPECT_EQ(curl.runs(), (QList<QStringList>{pravella::curlBounds(pravella::transferLimits()) +
                                             QStringList{"--", address}}));
}

TEST_F(InternetSheet, TableEditingRefusesDuplicatesAndWritesTheFiles) {
  writeTable({}, {}, {});
  CalNetwork& s = sheet();
  const auto add = [&](const char* name, const char* period, const char* url) {
    s.URLNameField()->setText(name);
    s.periodField()->setText(period);
    s.autoDownloadURLField()->setText(url);
    s.urlAddAction();
  };
  add("A", "daily", "http://h/a");
  add("A", "daily", "http://h/a");
  add("A", "weekly", "http://h/a");
  add("", "", "");
  EXPECT_EQ(sounds_, (QStringList{"Tink", "Basso", "Tink", "Basso"}));
  EXPECT_EQ(s.autoDownloadTableField()->rowCount(), 2);
  EXPECT_EQ(web::readUrlTable(pravella::paths::preferences()).periods, (QStringList{"daily", "weekly"}));

  s.autoDownloadTableField()->selectRow(1);
  s.setRowFieldAction();
  EXPECT_EQ(s.periodField()->text(), "weekly");
  s.periodField()->setText("monthly");
  s.urlSetAction();
  EXPECT_EQ(web::readUrlTable(pravella::paths::preferences()).periods, (QStringList{"daily", "monthly"}));
}

TEST_F(InternetSheet, DeleteAnswersDecideTheRow) {
  writeTable({"A", "B"}, {"", ""}, {"http://h/a", "http://h/b"});
  CalNetwork& s = sheet();
  const struct {
    int answer;
    QStringList sounds;
    int rows;
  } cases[] = {{0, {}, 2}, {1, {"Basso"}, 2}, {2, {"Bonk"}, 1}};
  for (const auto& c : cases) {
    sounds_.clear();
    QString asked;
    s.askDelete = [&](const QString& name) {
      asked = name;
      return c.answer;
    };
    s.autoDownloadTableField()->selectRow(0);
    s.urlDeleteAction();
    EXPECT_EQ(asked, "A");
    EXPECT_EQ(sounds_, c.sounds) << c.answer;
    EXPECT_EQ(s.table().rows(), c.rows) << c.answer;
  }
  EXPECT_EQ(web::readUrlTable(pravella::paths::preferences()).names, QStringList{"B"});
  sounds_.clear();
  s.autoDownloadTableField()->clearSelection();
  s.urlDeleteAction();
  EXPECT_EQ(sounds_, QStringList{"Basso"});
}

TEST_F(InternetSheet, ProgramOpensTheUrlFieldInTheBrowser) {
  pravella::test::RecordingOpener opener;
  vkStartUp();
  sheet();
  CommandProgram program;
  program.text("https://example.org/日本\U0001F600");
  program.call("cal_setURLString", 1);
  EXPECT_EQ(sheet().openURLField()->text(), QString::fromUtf8("https://example.org/日本\U0001F600"));
  program.number(1);
  program.call("cal_openURL", 1);
  EXPECT_EQ(opener.recorded(), QString::fromUtf8("1\nhttps://example.org/日本\n"));
  EXPECT_EQ(sounds_, QStringList{"Tink"});

  sounds_.clear();
  program.text("");
  program.call("cal_openURL", 1);
  program.text("kyoto");
  program.call("cal_openURL", 1);
  EXPECT_EQ(sounds_, (QStringList{"Basso", "Tink"}));
  EXPECT_TRUE(opener.recorded().endsWith("/search?q=kyoto\n"));
}

TEST_F(InternetSheet, SheetTogglesAndMemoSelectionGoesToTheBrowserOrTheWebSheet) {
  pravella::test::RecordingOpener opener;
  CalNetwork& s = sheet();
  s.openURLSheetAction();
  EXPECT_TRUE(s.urlSheetView()->isVisibleTo(nullptr) || !s.urlSheetView()->isHidden());
  EXPECT_EQ(toggle_, CalNetwork::kToggleNumber);
  s.openURLSheetAction();
  EXPECT_TRUE(s.urlSheetView()->isHidden());

  memo_.setPlainText("http://example.org/x");
  memo_.selectAll();
  s.openURLSheetAction();
  EXPECT_EQ(opener.recorded(), "1\nhttp://example.org/x\n");

  QStringList searched;
  QObject context;
  NotificationCenter::defaultCenter().addObserver("openWebSheetAndConnectURL_X", &context,
                                                  [&](Notification& n) { searched << n.text; });
  setInternetWordSearchStatus(1);
  memo_.setPlainText(QString::fromUtf8("東京に行きました"));
  memo_.selectAll();
  s.openURLSheetAction();
  setInternetWordSearchStatus(0);
  EXPECT_EQ(searched, QStringList{QString::fromUtf8("東京 行 ")});
  NotificationCenter::defaultCenter().post("internetSearchOnsearch", "kyoto");
  NotificationCenter::defaultCenter().post("internetSearchOnsearch", "");
  EXPECT_EQ(searched.size(), 2);
  EXPECT_EQ(searched.last(), "kyoto");
}

TEST_F(InternetSheet, ChosenBrowserIsRemembered) {
  CalNetwork& s = sheet();
  s.chooseBrowser = [] { return QStringLiteral("/usr/share/applications/firefox.desktop"); };
  s.selectWebBrowserAction();
  EXPECT_EQ(s.webBrowser(), "firefox.desktop");
  EXPECT_EQ(web::readWebBrowser(), "firefox.desktop");
}

}  // namespace


namespace {

// The search window's internet tag reaches the internet sheet, which hands the words to the web
// sheet; the other tags reach their tools.
TEST_F(InternetSheet, SearchWindowTagsReachTheirTools) {
  sheet();
  QStringList reached;
  QObject context;
  for (const char* name : {"openWebSheetAndConnectURL_X", "findAllMemoDatabase", "goSearchWithString", "dictionarySearch"})
    NotificationCenter::defaultCenter().addObserver(name, &context, [&reached, name](Notification& n) {
      reached << QString::fromLatin1(name) + ':' + n.text;
    });
  SearchWindowCont search(nullptr);
  search.awakeFromNib();
  search.setFindByDocSelectedString([&](const QString& text) { reached << "find:" + text; });
  const QStringList expected{"openWebSheetAndConnectURL_X:w0", "findAllMemoDatabase:w1", "goSearchWithString:w2",
                             "dictionarySearch:w3", "find:w4"};
  for (int tag = 0; tag < 5; ++tag) {
    search.searchType()->button(tag)->setChecked(true);
    search.textField()->setText(QStringLiteral("w%1").arg(tag));
    search.goSearchAction();
    ASSERT_EQ(reached.size(), tag + 1);
    EXPECT_EQ(reached.last(), expected.at(tag));
  }
}

}  // namespace

namespace {

// The Console button opens the console where it hides nothing of the main window: a main
// window too wide for it on either side, with room below, gets it below.
TEST_F(InternetSheet, TheConsoleOpensWhereItHidesNothingOfTheMainWindow) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect available = screen->availableGeometry();
  QWidget* console = web::consoleWindow();
  console->hide();
  const QSize consoleSize = console->size();
  QWidget main;
  main.resize(available.width() - consoleSize.width() / 2, available.height() - consoleSize.height() - 80);
  main.move(available.topLeft() + QPoint(consoleSize.width() / 4, 0));
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  const QRect mainFrame = main.frameGeometry();
  ASSERT_GT(mainFrame.height(), 100) << "the screen is too small for this test";

  CalNetwork::Host host;
  host.closeAllToggleView = [] {};
  host.setToggleStatus = [](int) { return 0; };
  host.playSound = [](const char*) {};
  host.dialogParent = &main;
  CalNetwork placed(host);
  placed.awakeFromNib();
  QPushButton* button = nullptr;
  for (QPushButton* b : placed.urlSheetView()->findChildren<QPushButton*>())
    if (b->text() == "Console") button = b;
  ASSERT_TRUE(button);
  placed.urlSheetView()->show();
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(console));
  const QRect frame = console->frameGeometry();
  EXPECT_TRUE(available.contains(frame));
  EXPECT_FALSE(frame.intersects(mainFrame)) << frame.x() << "," << frame.y();
  EXPECT_GT(frame.top(), mainFrame.bottom());
  console->hide();
}

}  // namespace

namespace {

// Environment settings for the length of a test: the transfer bounds, so that no test waits
// the real time-out or fetches a gigabyte.
class Settings {
 public:
  explicit Settings(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      qputenv(name, value);
      names_ << name;
    }
  }
  ~Settings() {
    for (const QByteArray& name : names_) qunsetenv(name.constData());
  }

 private:
  QList<QByteArray> names_;
};

QPushButton* buttonIn(QWidget* view, const QString& title) {
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
}

}  // namespace

// What a server sends is bounded: a body without end is stopped at the size of one transfer,
// a server that never answers is given up after its tries; each says why, and nothing of it
// stays in the day's folder.
TEST_F(InternetSheet, AServerThatSendsWithoutEndOrNothingIsGivenUpWithItsReason) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  const Settings bounds{{"PRAVELLA_TRANSFER_BYTES", "300000"},
                        {"PRAVELLA_TRANSFER_TIMEOUT", "1"},
                        {"PRAVELLA_TRANSFER_TRIES", "2"}};
  const struct {
    const char* path;
    const char* reason;
    int requests;
  } cases[] = {
      {"endless/big.bin", "past the limit of 293.0 KB for one transfer", 1},
      {"silent/quiet.bin", "(the server sent nothing for 1 s, 2 tries)", 2},
      // Each of these said only "failed; nothing was changed".
      // curl tries an address again only where no answer came in time.
      {"bigheader/a.txt", "(the server's headers could not be read (too long)", 1},
      {"cut/half.bin", "(transfer closed with 50000 bytes remaining to read)", 1},
      {"headless/a.txt", "(Received HTTP/0.9 when not allowed)", 1},
  };
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  const QString day = web::todayFolder();
  QDir().mkpath(day);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto before = pravella::test::FolderSnapshot::of(day);
    const int ended = finished_;
    typeInto(sheet().autoDownloadURLField(), bad.url(c.path));
    QTest::mouseClick(buttonIn(view, "Download"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > ended; }, 60000));
    const QString line = sheet().statusField()->text();
    EXPECT_TRUE(line.startsWith("The download of " + bad.url(c.path) + " failed (")) << line.toStdString();
    EXPECT_TRUE(line.contains(c.reason)) << line.toStdString();
    EXPECT_TRUE(line.endsWith("; nothing was changed")) << line.toStdString();
    EXPECT_EQ(bad.requests(c.path), c.requests);
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(sheet().transfersField()->rowCount(), 0);
    EXPECT_EQ(pravella::test::processesNaming(bad.url(c.path)), QStringList());
  }
}

// A chunked body out of form, or cut off before its last chunk, is no download: the table's
// Download says it failed and why, and places nothing of it; a whole one comes as sent.
TEST_F(InternetSheet, AChunkedBodyOutOfFormFailsAndPlacesNothing) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  QDockWidget* view = shownSheet();
  const QString day = web::todayFolder();
  QPushButton* download = buttonIn(view, "Download");
  const auto fetch = [&](const QString& url) {
    sheet().autoDownloadURLField()->clear();
    typeInto(sheet().autoDownloadURLField(), url);
    const int before = finished_;
    QTest::mouseClick(download, Qt::LeftButton);
    return becomesEqual([&] { return finished_; }, before + 1, 60000);
  };
  const struct {
    const char* path;
    const char* why;
  } broken[] = {
      {"chunked-bad/page.txt", "Illegal or missing hexadecimal sequence in chunked-encoding"},
      {"chunked-cut/page.txt", "transfer closed with outstanding read data remaining"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.path);
    const auto before = pravella::test::FolderSnapshot::of(day);
    sounds_.clear();
    ASSERT_TRUE(fetch(bad.url(c.path)));
    EXPECT_EQ(sheet().statusField()->text(),
              "The download of " + bad.url(c.path) + " failed (" + c.why + "); nothing was changed");
    EXPECT_EQ(sounds_, (QStringList{"Ping", "Basso"}));
    EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
  }
  ASSERT_TRUE(fetch(bad.url("chunked/page.txt")));
  QFile page(web::downloadFolder() + "/page.txt");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), "hello world");
}

// A running download is shown with what it has fetched; a second click for the same address
// starts nothing beside it; its Stop button ends it, and nothing of it is kept.
// Hundreds of pictures from one page are placed aside: the window takes its turns while the
// sheet shows them being placed among the transfers, and then every one is in the folder, byte
// for byte, and nothing else in the day.
TEST_F(InternetSheet, ManyPicturesArePlacedWhileTheWindowAnswers) {
  constexpr int kPictures = 700;
  QByteArray index = "<html><body>";
  QStringList names;
  for (int n = 1; n <= kPictures; ++n) {
    serve(QStringLiteral("p%1.jpg").arg(n), "picture " + QByteArray::number(n));
    index += "<img src=\"p" + QByteArray::number(n) + ".jpg\">";
    names << QStringLiteral("many.pictd/p%1.jpg").arg(n);
  }
  serve("index.html", index + "</body></html>");
  QDockWidget* view = shownSheet();
  const QString day = web::todayFolder();
  const auto before = pravella::test::FolderSnapshot::of(day);
  QStringList shownWhilePlacing;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    QTableWidget* transfers = sheet().transfersField();
    if (transfers->rowCount() == 1 && transfers->item(0, 1)->text().startsWith("placing the pictures"))
      shownWhilePlacing << transfers->item(0, 1)->text();
  });
  tick.start(0);
  typeInto(sheet().wgetJPEGURLfield(), http_->url("index.html"));
  typeInto(sheet().wgetJPEGFolderField(), "many");
  QTest::mouseClick(buttonIn(view, "Get Pictures"), Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 120000));
  tick.stop();
  EXPECT_FALSE(shownWhilePlacing.isEmpty());
  EXPECT_EQ(sheet().transfersField()->rowCount(), 0);
  EXPECT_EQ(sheet().statusField()->text(), QStringLiteral("%1 new pictures in many.pictd").arg(kPictures));
  names << "many.pictd";
  EXPECT_TRUE(before.changedOnly(names)) << before.changesSince().join(", ").toStdString();
  for (const int n : {1, kPictures / 2, kPictures}) {
    QFile picture(day + QStringLiteral("/many.pictd/p%1.jpg").arg(n));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), "picture " + QByteArray::number(n));
  }
  EXPECT_EQ(sounds_.last(), "Tink");
}

TEST_F(InternetSheet, ARunningDownloadIsShownOnceAndItsStopButtonEndsIt) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  QDockWidget* view = shownSheet();
  const QString day = web::todayFolder();
  const auto before = pravella::test::FolderSnapshot::of(day);
  const QString url = bad.url("slow/trickle.bin");
  typeInto(sheet().autoDownloadURLField(), url);
  QPushButton* download = buttonIn(view, "Download");
  QTest::mouseClick(download, Qt::LeftButton);
  QTableWidget* transfers = sheet().transfersField();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return transfers->rowCount() == 1 && transfers->item(0, 1)->text().endsWith(" bytes") &&
                   transfers->item(0, 1)->text() != "0 bytes"; },
      60000));
  EXPECT_EQ(transfers->item(0, 0)->text(), url);

  QTest::mouseClick(download, Qt::LeftButton);
  EXPECT_EQ(sheet().statusField()->text(), url + " is being fetched already: it is among the transfers below");
  EXPECT_EQ(transfers->rowCount(), 1);
  EXPECT_EQ(bad.requests("slow/trickle.bin"), 1);

  auto* stop = qobject_cast<QPushButton*>(transfers->cellWidget(0, 2));
  ASSERT_NE(stop, nullptr);
  QTest::mouseClick(stop, Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 60000));
  EXPECT_EQ(sheet().statusField()->text(), "The download of " + url + " failed (stopped); nothing was changed");
  EXPECT_EQ(transfers->rowCount(), 0);
  EXPECT_TRUE(becomesEqual([&] { return bad.gone("slow/trickle.bin"); }, 1, 60000));
  EXPECT_EQ(pravella::test::processesNaming(url), QStringList());
  EXPECT_TRUE(before.unchanged());
}

// The sheet taken apart while it downloads (as the application's end does): its download ends
// with it, and the end reports into nothing that is gone.
TEST_F(InternetSheet, ASheetTakenApartEndsItsDownloads) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  typeInto(sheet().autoDownloadURLField(), bad.url("slow/left.bin"));
  QTest::mouseClick(buttonIn(view, "Download"), Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([&] { return bad.requests("slow/left.bin"); }, 1, 60000));
  sheet_.reset();
  EXPECT_EQ(finished_, 0);
  EXPECT_TRUE(becomesEqual([&] { return bad.gone("slow/left.bin"); }, 1, 60000));
  EXPECT_EQ(pravella::test::processesNaming(bad.url("slow/left.bin")), QStringList());
}

// A picture whose name is too long for the disk: wget shortens the name, losing its extension,
// and its accept list then deletes it. The count says so, beside the picture that came.
TEST_F(InternetSheet, APictureLostToAShortenedNameIsNamed) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  const QString longName = QString(260, 'n') + ".jpg";
  serve("index.html", "<html><body><img src=\"picture/short.jpg\"><img src=\"picture/" + longName.toUtf8() +
                          "\"></body></html>");
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  typeInto(sheet().wgetJPEGURLfield(), bad.url("index.html"));
  typeInto(sheet().wgetJPEGFolderField(), "long");
  QTest::mouseClick(buttonIn(view, "Get Pictures"), Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 60000));
  EXPECT_EQ(sheet().statusField()->text(),
            "1 new picture in long.pictd; 1 picture was lost: its name was too long for the disk, and wget's "
            "shortened name lost the picture's extension");
  EXPECT_EQ(QDir(web::todayFolder() + "/long.pictd").entryList(QDir::Files), QStringList{"short.jpg"});
}

namespace {

// The day's folder and a folder outside the diary, each to be left as it was.
struct Untouched {
  pravella::test::FolderSnapshot day, outside;
  static Untouched now() {
    const QString outside = pravella::test::home() + "/outside";
    if (!QFileInfo::exists(outside + "/kept.txt")) pravella::test::writeFile(outside + "/kept.txt", "kept\n");
    QDir().mkpath(web::todayFolder());
    return {pravella::test::FolderSnapshot::of(web::todayFolder()), pravella::test::FolderSnapshot::of(outside)};
  }
  bool holds() const { return day.unchanged() && outside.unchanged(); }
};

}  // namespace

// The curl form, with no options or with its own: a server's refusal, a body without end
// (printed or saved) and a server that says nothing each end with their reason, and leave no
// folder made for them.
TEST_F(InternetSheet, TheCurlFormSaysWhyAFetchFailedAndLeavesNoFolder) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  const Settings bounds{{"PRAVELLA_TRANSFER_BYTES", "300000"}, {"PRAVELLA_TRANSFER_TRIES", "2"}};
  const struct {
    const char* path;
    const char* options;
    const char* silence;  // the seconds a server may say nothing: short only for the silent one
    const char* reason;
    bool savedSome;  // what curl saved itself before it was stopped stays
  } cases[] = {
      {"missing.html", "", "60", "The requested URL returned error: 404", false},
      {"missing.html", "-s -O", "60", "The requested URL returned error: 404", false},
      {"endless/big.bin", "", "60", "past the limit of 293.0 KB for one transfer", false},
      {"endless/big.bin", "-s -O", "60", "past the limit of 293.0 KB for one transfer", true},
      {"silent/quiet.bin", "", "1", "the server sent nothing for 1 s, 2 tries", false},
  };
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " with \"" + c.options + "\"");
    const Settings silence{{"PRAVELLA_TRANSFER_TIMEOUT", c.silence}};
    const Untouched before = Untouched::now();
    const int ended = finished_;
    sheet().cURLField()->setFocus();
    sheet().cURLField()->selectAll();
    QTest::keyClicks(sheet().cURLField(), bad.url(c.path));
    QLineEdit* options = sheet().cURLOptionField();
    options->setFocus();
    options->selectAll();
    QTest::keyClick(options, Qt::Key_Delete);
    QTest::keyClicks(options, c.options);
    typeInto(sheet().cURLFolderField(), "news");
    QTest::mouseClick(buttonIn(view, "Run curl"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished_ > ended; }, 60000));
    const QString line = sheet().statusField()->text();
    EXPECT_TRUE(line.startsWith("curl of " + bad.url(c.path) + " failed (")) << line.toStdString();
    EXPECT_TRUE(line.contains(c.reason)) << line.toStdString();
    EXPECT_EQ(line.endsWith("; the empty news.pictd made for it was removed"), !c.savedSome) << line.toStdString();
    EXPECT_EQ(sounds_.value(sounds_.size() - 1), "Basso");
    if (c.savedSome) {
      EXPECT_TRUE(before.day.changedOnly({"news.pictd"}));
      EXPECT_TRUE(QFileInfo(web::todayFolder() + "/news.pictd/big.bin").size() > 300000);
      QDir(web::todayFolder() + "/news.pictd").removeRecursively();
    }
    EXPECT_TRUE(before.holds());
    EXPECT_EQ(sheet().transfersField()->rowCount(), 0);
    EXPECT_EQ(pravella::test::processesNaming(bad.url(c.path)), QStringList());
  }
}

// Download All with a row that fails among rows that come: the status line names how many
// failed and the first of them, whichever ends last.
TEST_F(InternetSheet, DownloadAllNamesHowManyFailedAndTheFirst) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  serve("a.txt", "alpha\n");
  serve("c.txt", "gamma\n");
  // The second row ends at once, the last ones after it.
  writeTable({"A", "Gone", "Also gone", "C"}, {"", "", "", ""},
             {bad.url("picture/a.jpg"), bad.url("missing.txt"), "example.org/no-scheme", http_->url("c.txt")});
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  QDir().mkpath(web::todayFolder());
  const Untouched before = Untouched::now();
  QTest::mouseClick(buttonIn(view, "Download All"), Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 3, 60000));
  EXPECT_EQ(sheet().statusField()->text(),
            "2 of 4 downloads failed; The download of " + bad.url("missing.txt") +
                " failed (The requested URL returned error: 404); nothing was changed");
  EXPECT_TRUE(before.day.changedOnly({"download.pictd"}));
  EXPECT_EQ(QDir(web::downloadFolder()).entryList(QDir::Files), (QStringList{"a.jpg", "c.txt"}));
  EXPECT_TRUE(before.outside.unchanged());
}

// A body that unpacks a thousand times over is stopped at the limit, and the status line says
// that it came compressed.
TEST_F(InternetSheet, APageThatInflatesIsStoppedAndSaysWhy) {
  pravella::test::LoopbackHttp bad(served_, "misbehave");
  ASSERT_GT(bad.port(), 0);
  const Settings bounds{{"PRAVELLA_TRANSFER_BYTES", "300000"}};
  QDockWidget* view = sheet().urlSheetView();
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  const Untouched before = Untouched::now();
  const QString url = bad.url("inflating/page.html");
  typeInto(sheet().wgetURLField(), url);
  typeInto(sheet().wgetOptionField(), "--compression=auto");
  QTest::mouseClick(buttonIn(view, "Run wget"), Qt::LeftButton);
  ASSERT_TRUE(becomesEqual([this] { return finished_; }, 1, 60000));
  const QString line = sheet().statusField()->text();
  EXPECT_TRUE(line.startsWith("wget of " + url + " failed (stopped at ")) << line.toStdString();
  EXPECT_TRUE(line.endsWith(", past the limit of 293.0 KB for one transfer; the server gave its size as 244.1 KB, "
                            "compressed: it unpacks to more)"))
      << line.toStdString();
  EXPECT_TRUE(becomesEqual([&] { return bad.gone("inflating/page.html"); }, 1, 60000));
  EXPECT_TRUE(before.outside.unchanged());
  // wget itself writes into the day folder: what it wrote stays there, all of it past the limit.
  EXPECT_TRUE(before.day.changedOnly({"page.html"}));
}
