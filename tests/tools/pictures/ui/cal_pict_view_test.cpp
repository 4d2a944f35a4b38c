// The picture drawer on real widgets: listing and stepping with wrap-around, the slide show and
// its interval, the folder history, full screen, the Trash and the viewer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <string>
#include <vector>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/read_aside.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/recording_opener.h"
#include "support/test_files.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "tools/pictures/ui/cal_pict_view.h"
#include "tools/pictures/ui/full_screen_window.h"
#include "tools/pictures/ui/pict_image_view.h"

namespace {

using pravella::NotificationCenter;
using pravella::test::becomesEqual;
using pravella::test::becomesTrue;

// A valid interlaced (Adam7) PNG of one colour, 8-bit RGB: Qt writes none of its own.
QByteArray interlacedPng(int width, int height) {
  auto crc = [](const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes) {
      c ^= static_cast<quint8>(b);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](quint32 v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
  };
  auto chunk = [&](const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return be32(static_cast<quint32>(data.size())) + body + be32(crc(body));
  };
  QByteArray rows;
  const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  for (const auto& p : passes) {
    const int w = (width - p[0] + p[2] - 1) / p[2], h = (height - p[1] + p[3] - 1) / p[3];
    if (w <= 0 || h <= 0) continue;
    const QByteArray line = QByteArray(1, '\0') + QByteArray("\x20\x80\xC0").repeated(w);
    rows += line.repeated(h);
  }
  const QByteArray header = be32(static_cast<quint32>(width)) + be32(static_cast<quint32>(height)) +
                            QByteArray("\x08\x02\x00\x00\x01", 5);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(rows).mid(4)) +
         chunk("IEND", {});
}

class PictDrawer : public testing::Test {
 protected:
  void SetUp() override {
    pravella::DeskToolHost host;
    host.closeAllToggleView = [this] { ++closes; };
    host.setToggleStatus = [this](int s) { return std::exchange(toggle, s); };
    host.toggleStatus = [this] { return toggle; };
    host.nowDisplayedFileOnMemoSheet = [this] { return shown; };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    drawer = std::make_unique<CalPictView>(host);
    drawer->awakeFromNib();
  }
  void TearDown() override { SheetCanOpen = 1; }

  // A folder of pictures named `names` (each 4 x 3 + its index wide), plus the other files.
  QString folder(const QString& name, const QStringList& names) {
    const QString dir = pravella::test::home() + "/" + name;
    QDir().mkpath(dir);
    for (int i = 0; i < names.size(); ++i) {
      QImage image(4 + i, 3, QImage::Format_RGB32);
      image.fill(Qt::red);
      EXPECT_TRUE(image.save(dir + "/" + names[i], names[i].endsWith(".png") ? "PNG" : "JPEG"));
    }
    return dir;
  }
  int shownWidth() const { return drawer->pictView()->image().width(); }
  // A folder is listed aside: done once its list is in.
  bool listed() const {
    return becomesTrue([this] { return !drawer->listing(); }, 30000);
  }

  std::unique_ptr<CalPictView> drawer;
  int closes = 0;
  int toggle = 0;
  QString shown;
  std::vector<std::string> sounds;
};

TEST_F(PictDrawer, MakesThePictureFolderAndOpensOnIt) {
  EXPECT_TRUE(QFileInfo(pravella::test::home() + "/Documents/PravellaImage").isDir());
  EXPECT_NE(QDir::currentPath(), pravella::test::home() + "/Documents/PravellaImage");  // never entered
  NotificationCenter::defaultCenter().post("cal_openPictView");
  ASSERT_TRUE(listed());
  EXPECT_TRUE(drawer->pictDrawer()->isVisible());
  EXPECT_EQ(toggle, CalPictView::kToggleNumber);
  EXPECT_EQ(drawer->folderRireki(), QStringList{pravella::test::home() + "/Documents/PravellaImage"});
  NotificationCenter::defaultCenter().post("cal_togglePictView");
  EXPECT_FALSE(drawer->pictDrawer()->isVisible());
  // A .pictd document on the memo sheet is the folder shown.
  shown = folder("trip.pictd", {"a.jpg"});
  NotificationCenter::defaultCenter().post("openPictViewAction");
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), shown);
  EXPECT_EQ(drawer->pictListArray(), QStringList{shown + "/a.jpg"});
  SheetCanOpen = 0;
  drawer->closePictViewAction();
  NotificationCenter::defaultCenter().post("cal_openPictView");
  ASSERT_TRUE(listed());
  EXPECT_FALSE(drawer->pictDrawer()->isVisible());
}

TEST_F(PictDrawer, StepsWrapAroundAndAnEmptyListDoesNothing) {
  const QString dir = folder("pics", {"a.jpg", "b.png", "c.jpg"});
  NotificationCenter::defaultCenter().post("openPictImageFolder", dir);
  ASSERT_TRUE(listed());
  ASSERT_EQ(drawer->pictListArray().size(), 3);
  EXPECT_EQ(drawer->selectedRow(), 0);
  EXPECT_EQ(drawer->listField()->item(0, 0)->text(), QFileInfo(drawer->pictListArray()[0]).fileName());
  EXPECT_EQ(drawer->listField()->horizontalHeaderItem(0)->text(), "list");
  struct Step {
    const char* notification;
    int row;
  };
  const Step steps[] = {
      {"pictListUp", 2}, {"pictListDown", 0}, {"pictListDown", 1}, {"pictListDown", 2}, {"pictListDown", 0}};
  for (const Step& s : steps) {
    NotificationCenter::defaultCenter().post(s.notification);
    EXPECT_EQ(drawer->selectedRow(), s.row) << s.notification;
    EXPECT_EQ(drawer->pictSlider()->value(), s.row + 1);
    EXPECT_EQ(shownWidth(), QImage(drawer->pictListArray()[s.row]).width());
  }
  drawer->slideShowBack();
  EXPECT_EQ(drawer->selectedRow(), 2);
  drawer->slideShow();
  EXPECT_EQ(drawer->selectedRow(), 0);
  drawer->listField()->clearSelection();
  drawer->slideShow();  // no row: forward to the first
  EXPECT_EQ(drawer->selectedRow(), 0);

  const QString empty = folder("empty", {});
  drawer->openPictImageFolder(empty);
  ASSERT_TRUE(listed());
  EXPECT_TRUE(drawer->pictListArray().isEmpty());
  drawer->slideShow();
  drawer->slideShowBack();
  drawer->pictListDown();
  drawer->pictListUp();
  EXPECT_EQ(drawer->selectedRow(), -1);
  EXPECT_EQ(drawer->listField()->rowCount(), 0);
}

TEST_F(PictDrawer, AnUnreadablePictureShowsTheNoImagePicture) {
  const QString dir = folder("broken", {});
  QFile bad(dir + "/bad.jpg");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + QByteArray(40, '\x01'));
  bad.close();
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  ASSERT_EQ(drawer->pictListArray(), QStringList{dir + "/bad.jpg"});
  EXPECT_EQ(drawer->pictView()->image().size(), QImage(pravella::NoImageFilePath()).size());
}

// A picture that cannot be shown shows the picture for none, with why over it; one larger
// than the decoders' memory allows is shown decoded smaller where its decoder can.
TEST_F(PictDrawer, APictureThatCannotBeShownSaysWhy) {
  const QString dir = folder("big", {});
  QImage image(1600, 800, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(dir + "/a-wide.bmp", "BMP"));
  ASSERT_TRUE(image.save(dir + "/b-wide.png", "PNG"));
  QFile png(dir + "/b-wide.png");
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  QFile cut(dir + "/c-cut.png");
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(png.readAll().left(300));
  cut.close();
  // Grey: its decoder makes the whole picture before scaling it, at a byte a pixel.
  QImage grey(2400, 2000, QImage::Format_Grayscale8);
  grey.fill(128);
  ASSERT_TRUE(grey.save(dir + "/d-grey.png", "PNG"));
  // Interlaced: its decoder makes the whole picture too. Whole, it reads as it should.
  QFile interlaced(dir + "/e-interlaced.png");
  ASSERT_TRUE(interlaced.open(QIODevice::WriteOnly));
  interlaced.write(interlacedPng(1600, 800));
  interlaced.close();
  QImage whole(interlaced.fileName());
  ASSERT_EQ(whole.size(), QSize(1600, 800));
  EXPECT_EQ(whole.pixel(1599, 799), qRgb(0x20, 0x80, 0xC0));
  // A grey JPEG whose decoder fails after its header, for a second frame header before its
  // second scan: JPEG scales as it decodes at any depth, so this is not "too big".
  QBuffer jpeg;
  jpeg.open(QIODevice::WriteOnly);
  QImageWriter progressive(&jpeg, "jpeg");
  progressive.setProgressiveScanWrite(true);
  ASSERT_TRUE(progressive.write(grey));
  QByteArray damaged = jpeg.data();
  const qsizetype frame = damaged.indexOf("\xFF\xC2");
  const qsizetype secondScan = damaged.indexOf("\xFF\xDA", damaged.indexOf("\xFF\xDA") + 2);
  ASSERT_GT(frame, 0);
  ASSERT_GT(secondScan, frame);
  damaged.insert(secondScan,
                 damaged.mid(frame, 2 + (quint8(damaged[frame + 2]) << 8 | quint8(damaged[frame + 3]))));
  QFile greyJpeg(dir + "/f-grey-damaged.jpg");
  ASSERT_TRUE(greyJpeg.open(QIODevice::WriteOnly));
  greyJpeg.write(damaged);
  greyJpeg.close();
  // A progressive JPEG holds all its coefficients, however small it is shown: one whose frame
  // says 4000 x 3000 (24 MB of them, grey) is too big here, and is never decoded.
  QByteArray huge = jpeg.data();
  huge[frame + 5] = char(3000 >> 8);
  huge[frame + 6] = char(3000 & 255);
  huge[frame + 7] = char(4000 >> 8);
  huge[frame + 8] = char(4000 & 255);
  QFile hugeJpeg(dir + "/g-progressive.jpg");
  ASSERT_TRUE(hugeJpeg.open(QIODevice::WriteOnly));
  hugeJpeg.write(huge);
  hugeJpeg.close();
  struct Limit {
    int before = QImageReader::allocationLimit();
    ~Limit() { QImageReader::setAllocationLimit(before); }
  } restored;
  // Lowered so that these stand for pictures of many megapixels.
  QImageReader::setAllocationLimit(4);
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  ASSERT_EQ(drawer->pictListArray().size(), 7);
  const QSize none = QImage(pravella::NoImageFilePath()).size();
  const struct {
    const char* note;
    bool shown;  // the picture itself, not the one for none
  } cases[] = {{"a-wide.bmp: too big: 1600 x 800", false},
               {"", true},
               {"c-cut.png: cut short", false},
               {"d-grey.png: too big: 2400 x 2000", false},
               {"e-interlaced.png: too big: 1600 x 800", false},
               {"f-grey-damaged.jpg: cut short", false},
               {"g-progressive.jpg: too big: 4000 x 3000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // The grey one is of many megapixels: read aside.
    ASSERT_TRUE(becomesTrue([&] { return !drawer->pictView()->note().startsWith("Reading"); }, 30000));
    EXPECT_EQ(drawer->pictView()->note(), QString::fromUtf8(c.note));
    if (c.shown)
      EXPECT_EQ(drawer->pictView()->image().width() * 800, drawer->pictView()->image().height() * 1600);
    else
      EXPECT_EQ(drawer->pictView()->image().size(), none);
    QTest::keyClick(drawer->listField(), Qt::Key_Down);
  }
}

// A picture of many megapixels is decoded aside: the drawer says it is being read, the window
// takes the next key meanwhile, and a read that another picture overtook is never shown.
TEST_F(PictDrawer, AManyMegapixelPictureIsReadAsideAndAnOvertakenReadIsDropped) {
  const QString dir = folder("huge", {"a-small.png"});
  QImage image(2400, 2000, QImage::Format_RGB32);  // 19 MB decoded, a small file
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(dir + "/b-huge.png", "PNG"));
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  ASSERT_EQ(drawer->pictListArray().size(), 2);
  ASSERT_EQ(shownWidth(), 4);

  QTest::keyClick(drawer->listField(), Qt::Key_Down);
  EXPECT_EQ(drawer->selectedRow(), 1);
  EXPECT_EQ(drawer->pictView()->note(), "Reading b-huge.png …");
  EXPECT_TRUE(drawer->pictView()->image().isNull());
  ASSERT_TRUE(becomesTrue([&] { return shownWidth() == 2400; }, 30000));
  EXPECT_EQ(drawer->pictView()->note(), "");
  EXPECT_EQ(drawer->pictSlider()->value(), 2);

  // Back to the small one while the big one is read again: the small one stays.
  QTest::keyClick(drawer->listField(), Qt::Key_Up);
  ASSERT_EQ(shownWidth(), 4);
  QTest::keyClick(drawer->listField(), Qt::Key_Down);
  EXPECT_EQ(drawer->pictView()->note(), "Reading b-huge.png …");
  QTest::keyClick(drawer->listField(), Qt::Key_Up);
  EXPECT_EQ(drawer->selectedRow(), 0);
  EXPECT_EQ(shownWidth(), 4);
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, 30000));
  QCoreApplication::processEvents();
  EXPECT_EQ(shownWidth(), 4);
  EXPECT_EQ(drawer->pictView()->note(), "");
}

// A small picture inside a big file: a PNG whose private chunk (a hole in the file, made by
// seeking) or a JPEG whose APP segments come before the picture. The decoder reads through all
// of it, so such a file is read aside whatever its pixels: the key that chose it returns with
// the drawer saying it is being read, and the picture comes whole.
TEST_F(PictDrawer, ASmallPictureInABigFileIsReadAside) {
  const QString dir = folder("inside", {"a-small.png"});
  QImage picture(1000, 1000, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray png;
  {
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  }
  const qsizetype afterHeader = 8 + 8 + 13 + 4;  // the signature, then IHDR
  ASSERT_EQ(png.mid(12, 4), "IHDR");
  const quint32 chunkBytes = 16u << 20;
  {
    // The chunk's CRC: over its type and its bytes, all zero.
    quint32 table[256];
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : QByteArray("prIv")) crc = table[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    for (quint32 i = 0; i < chunkBytes; ++i) crc = table[crc & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    auto be32 = [](quint32 v) {
      QByteArray bytes(4, '\0');
      qToBigEndian(v, bytes.data());
      return bytes;
    };
    QFile file(dir + "/b-chunk.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png.left(afterHeader) + be32(chunkBytes) + "prIv");
    ASSERT_TRUE(file.seek(file.pos() + chunkBytes));  // a hole: no disk taken
    file.write(be32(crc) + png.mid(afterHeader));
  }
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.scaled(640, 480).save(&buffer, "JPEG"));
  }
  QByteArray segments;
  for (int i = 0; i < 48; ++i) segments += QByteArray("\xFF\xE5\xFF\xFF", 4) + QByteArray(0xFFFF - 2, '\0');
  pravella::test::writeFile(dir + "/c-segments.jpg", jpeg.left(2) + segments + jpeg.mid(2));

  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  ASSERT_EQ(drawer->pictListArray().size(), 3);
  ASSERT_EQ(shownWidth(), 4);
  const struct {
    const char* name;
    QSize size;
  } cases[] = {{"b-chunk.png", {1000, 1000}}, {"c-segments.jpg", {640, 480}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::keyClick(drawer->listField(), Qt::Key_Down);
    EXPECT_EQ(drawer->pictView()->note(), QStringLiteral("Reading %1 …").arg(c.name));
    EXPECT_TRUE(drawer->pictView()->image().isNull());
    ASSERT_TRUE(becomesTrue([&] { return !drawer->pictView()->image().isNull(); }, 30000));
    EXPECT_EQ(drawer->pictView()->note(), "");
    EXPECT_EQ(drawer->pictView()->image().size(), c.size);
  }
}

// A folder is listed aside: the drawer says so and holds no list meanwhile; once listed, a
// click on a row shows that picture, and a listing that another folder overtook is dropped.
TEST_F(PictDrawer, AFolderIsListedAsideAndAClickOnARowShowsItsPicture) {
  const QString first = folder("first", {"a.jpg"});
  const QString dir = folder("clicked", {"a.jpg", "b.png", "c.jpg"});
  drawer->pictDrawer()->resize(400, 500);
  drawer->pictDrawer()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(drawer->pictDrawer()));
  drawer->openPictImageFolder(first);
  drawer->openPictImageFolder(dir);
  EXPECT_EQ(drawer->pictView()->note(), "Listing clicked …");
  EXPECT_TRUE(drawer->pictView()->image().isNull());
  EXPECT_TRUE(drawer->pictListArray().isEmpty());
  EXPECT_EQ(drawer->listField()->rowCount(), 0);
  ASSERT_TRUE(listed());
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, 30000));
  QCoreApplication::processEvents();
  ASSERT_EQ(drawer->pictListArray().size(), 3);  // the first folder's answer never came in
  EXPECT_EQ(drawer->pictView()->note(), "");
  EXPECT_EQ(drawer->selectedRow(), 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"Tink"}));

  QTableWidget* list = drawer->listField();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualItemRect(list->item(2, 0)).center());
  EXPECT_EQ(drawer->selectedRow(), 2);
  EXPECT_EQ(drawer->pictSlider()->value(), 3);
  EXPECT_EQ(shownWidth(), QImage(dir + "/c.jpg").width());
}

TEST_F(PictDrawer, SlideShowRunsByKeysAndANewIntervalRestartsItForward) {
  const QString dir = folder("show", {"a.jpg", "b.jpg"});
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  QTest::keyClick(drawer->listField(), Qt::Key_Left);
  EXPECT_TRUE(drawer->slideShowRunning());
  EXPECT_FALSE(drawer->slideShowForward());
  drawer->timeSlider()->setValue(5);
  drawer->timeSliderAction();
  EXPECT_TRUE(drawer->slideShowRunning());
  EXPECT_TRUE(drawer->slideShowForward());
  EXPECT_EQ(drawer->slideShowInterval(), 5000);
  // A step by key or the calendar closing its side views stops the timer.
  QTest::keyClick(drawer->listField(), Qt::Key_Down);
  EXPECT_FALSE(drawer->slideShowRunning());
  EXPECT_EQ(drawer->selectedRow(), 1);
  QTest::keyClick(drawer->listField(), Qt::Key_Right);
  EXPECT_TRUE(drawer->slideShowForward());
  NotificationCenter::defaultCenter().post("stopSlideShow");
  EXPECT_FALSE(drawer->slideShowRunning());
}

TEST_F(PictDrawer, FullScreenLetterboxesAndEscapeEndsIt) {
  const QString dir = folder("full", {"a.jpg", "b.jpg"});
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  drawer->fullScreenSwitch()->setChecked(true);
  drawer->slideShowAction();
  drawer->slideShow();
  FullScreenWindow* window = drawer->fullScreenWindow();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  const auto widthOf = [&](int row) { return QImage(drawer->pictListArray()[row]).width(); };
  EXPECT_EQ(window->view()->image().width(), widthOf(1));
  EXPECT_TRUE(drawer->slideShowRunning());  // a tick keeps the show going
  QTest::keyClick(window, Qt::Key_Up);
  EXPECT_FALSE(drawer->slideShowRunning());  // stopped, still full screen
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(drawer->selectedRow(), 0);
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(drawer->fullScreenSwitch()->isChecked());
  EXPECT_EQ(shownWidth(), widthOf(0));
}

TEST_F(PictDrawer, HistoryHoldsEachFolderOnceAndCycles) {
  const QString a = folder("a", {"1.jpg"});
  const QString b = folder("b", {"1.jpg", "2.jpg"});
  const QString image = pravella::test::home() + "/Documents/PravellaImage";
  drawer->openPictImageFolder(a);
  ASSERT_TRUE(listed());
  drawer->openPictImageFolder(b);
  ASSERT_TRUE(listed());
  drawer->openPictImageFolder(a);
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->folderRireki(), (QStringList{a, b}));
  EXPECT_EQ(drawer->folderPathField()->count(), 2);
  drawer->nextAction();
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), b);
  EXPECT_EQ(drawer->pictListArray().size(), 2);
  drawer->nextAction();  // past the last: the first
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), a);
  drawer->beforeAction();  // before the first: the last
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), b);
  drawer->folderPathField()->setEditText(image);
  drawer->nextAction();  // not in the history: nothing
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), b);
  drawer->rirekiAction();  // typed folder is shown and joins the history
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->nowPictFilePath(), image);
  EXPECT_EQ(drawer->folderRireki(), (QStringList{a, b, image}));
  drawer->rirekiClearAction();
  ASSERT_TRUE(listed());
  EXPECT_EQ(drawer->folderRireki(), QStringList{QDir::homePath()});
}

TEST_F(PictDrawer, DeletedPicturesGoToTheTrashWithTheNextFreeNumber) {
  const QString dir = folder("trash", {"x.jpg", "y.jpg"});
  const QString files = pravella::paths::trash() + "/files";
  // The Trash already holds x.jpg and x.001.jpg.
  for (int i = 0; i < 2; ++i) {
    const QString older = folder("older" + QString::number(i), {"x.jpg"});
    ASSERT_TRUE(pravella::moveToTrash(older + "/x.jpg").ok);
  }
  ASSERT_TRUE(QFile::exists(files + "/x.001.jpg"));
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  const int row = static_cast<int>(drawer->pictListArray().indexOf(dir + "/x.jpg"));
  drawer->listField()->selectRow(row);
  drawer->deleteAction();
  EXPECT_FALSE(QFile::exists(dir + "/x.jpg"));
  EXPECT_TRUE(QFile::exists(files + "/x.002.jpg"));
  EXPECT_EQ(drawer->pictListArray(), QStringList{dir + "/y.jpg"});
  // Removing drops the entry only; the file stays.
  drawer->listField()->selectRow(0);
  drawer->removeAction();
  EXPECT_TRUE(drawer->pictListArray().isEmpty());
  EXPECT_TRUE(QFile::exists(dir + "/y.jpg"));
  // Delete All asks first, naming the pictures; Escape keeps them, only "Delete" moves them.
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  {
    pravella::test::DialogWatchdog watchdog;
    watchdog.escape();
    const auto before = pravella::test::FolderSnapshot::of(dir);
    drawer->deleteAllAction();
    EXPECT_EQ(watchdog.answeredTexts(), QStringList{"Do you want to delete All Picture Files?\ny.jpg"});
    EXPECT_TRUE(before.unchanged());
  }
  drawer->setDeleteAllQuestion([] { return false; });
  drawer->deleteAllAction();
  EXPECT_TRUE(QFile::exists(dir + "/y.jpg"));
  drawer->setDeleteAllQuestion([] { return true; });
  drawer->deleteAllAction();
  EXPECT_FALSE(QFile::exists(dir + "/y.jpg"));
  EXPECT_TRUE(QFile::exists(files + "/y.jpg"));
  EXPECT_TRUE(drawer->pictListArray().isEmpty());
}

TEST_F(PictDrawer, ReturnOpensTheSelectedPictureInTheViewer) {
  pravella::test::RecordingOpener opener;
  const QString dir = folder("view", {"a.jpg"});
  drawer->openPictImageFolder(dir);
  ASSERT_TRUE(listed());
  QTest::keyClick(drawer->listField(), Qt::Key_Return);
  EXPECT_TRUE(becomesEqual([&] { return opener.recorded(); }, QString("1\n" + dir + "/a.jpg\n"), 5000));
}

TEST_F(PictDrawer, FoldersDroppedOnThePictureAreListedInTurn) {
  const QString a = folder("da", {"1.jpg"});
  const QString b = folder("db", {"1.jpg", "2.jpg"});
  drawer->pictView()->takeDroppedPaths({a, b});
  ASSERT_TRUE(becomesEqual([&] { return drawer->nowPictFilePath(); }, b));
  EXPECT_EQ(drawer->folderRireki(), (QStringList{a, b}));
}

TEST(PictImageViewPan, DraggingPansOnlyAtActualSizeAndTheOffsetStaysUntilReset) {
  PictImageView view;
  view.resize(200, 100);
  view.setImage(QImage(800, 600, QImage::Format_RGB32));
  const auto drag = [&](QPoint from, QPoint to) {
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
  };
  drag({50, 50}, {80, 60});  // fit mode: nothing moves
  EXPECT_EQ(view.xPoint(), QPointF());
  view.setActualSize(true);
  drag({50, 50}, {80, 60});
  EXPECT_EQ(view.xPoint(), QPointF(-30, -10));
  view.setActualSize(false);
  view.setActualSize(true);
  EXPECT_EQ(view.xPoint(), QPointF(-30, -10));
  view.resetPositionInImageView();
  EXPECT_EQ(view.xPoint(), QPointF());
}

}  // namespace
