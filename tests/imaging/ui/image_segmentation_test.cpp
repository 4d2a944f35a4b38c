// The segmentation drawer driven as the user drives it: files from the browser, the seed and
// thresholds by mouse, the result line, the edits by the region, saving a copy, and the
// script buttons that programs set.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../med_fixtures.h"
#include "diary/diary_globals.h"
#include "diary/ui/side_view_room.h"
#include "imaging/med_image_files.h"
#include "imaging/region_growing.h"
#include "imaging/ui/cal_browser.h"
#include "imaging/ui/image_seg_view.h"
#include "imaging/ui/image_segmentation.h"
#include "platform/available_memory.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"
#include "platform/ui/sound_player.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/read_gates.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace {

using Pixel = std::function<std::int16_t(int x, int y, int z)>;

std::string volume(const std::string& name, int width, int height, int slices, const Pixel& pixel) {
  // The volume file keeps its rows before its columns.
  medfix::Bytes b = medfix::volumeFile(static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width),
                                       static_cast<std::uint32_t>(slices), 0);
  for (int z = 0; z < slices; ++z)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.u16(static_cast<std::uint16_t>(pixel(x, y, z)));
  return medfix::write(name, b.data);
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// A block of 4 rows by 251 columns of 100 on 7: the filter takes its 4 corners, 1,000 remain.
std::int16_t block(int x, int y, int) { return x >= 2 && x <= 252 && y >= 2 && y <= 5 ? 100 : 7; }

class Segmentation : public testing::Test {
 protected:
  void SetUp() override {
    SheetCanOpen.store(1);
    pravella::setSoundRecorder([this](const QString& s) { sounds << s; });
    window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new QWidget(window.get()));
    host.mainWindow = window.get();
    host.closeAllToggleView = [this] {
      for (QDockWidget* d : docks) d->hide();
    };
    host.setToggleStatus = [this](int s) {
      const int old = toggle;
      toggle = s;
      return old;
    };
    host.addSideView = [this](QDockWidget* d) {
      window->addDockWidget(Qt::RightDockWidgetArea, d);
      d->hide();
      docks << d;
    };
    seg = std::make_unique<ImageSegmentation>(host);
    seg->awakeFromNib();
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    post("cal_openImageSegmentSheetWithPath", pravella::test::home());
    view = seg->imageView();
  }
  void TearDown() override {
    pravella::setSoundRecorder({});
    ImageSegView::setReadHookForTests({});
    ImageSegView::setSaveHookForTests({});
    pravella::setAvailableMemoryForTests(-1);
    seg.reset();
    window.reset();
  }

  const ImageSegControls& c() { return view->controls(); }
  void post(const char* name, const QString& text = {}) {
    pravella::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), text);
  }
  // Opens and waits until the volume, read aside, is shown (or refused).
  void open(const std::string& path) {
    startOpen(path);
    ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->reading(); }));
  }
  void startOpen(const std::string& path) { post("setImageFilePath", q(path)); }
  // Clicks image pixel (x, y) at zoom 1 without pan.
  void clickPixel(int x, int y) {
    const double ox = (dataWidth - view->width()) * 0.5, oy = (dataHeight - view->height()) * 0.5;
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPoint(static_cast<int>(std::floor(x - ox)), static_cast<int>(std::floor(y - oy))));
  }
  std::int16_t imageAt(int x, int y, int z = 0) {
    return imageSGData[static_cast<std::size_t>(z) * dataWidth * dataHeight +
                       static_cast<std::size_t>(y) * dataWidth + x];
  }
  std::int16_t markAt(int x, int y, int z = 0) {
    return imageSGBUData[static_cast<std::size_t>(z) * dataWidth * dataHeight +
                         static_cast<std::size_t>(y) * dataWidth + x];
  }
  void segmentOn() {
    if (!c().segmentationSwitch->isChecked()) c().segmentationSwitch->click();
  }
  // Save clicked, `name` typed into its panel and Return, the sounds heard before cleared.
  // The panel lists the folder with the source chosen (when `sourceListed`); a click with Ctrl
  // lets go of it (the offscreen panel takes no focus, which would let it go as the name is
  // typed), so that the name typed is the one saved.
  void saveAs(const QString& name, bool sourceListed) {
    QTest::mouseClick(c().save, Qt::LeftButton);
    QFileDialog* sheet = view->saveSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pravella::test::becomesTrue([sheet] { return sheet->isVisible(); }));
    auto* field = sheet->findChild<QLineEdit*>("fileNameEdit");
    auto* list = sheet->findChild<QListView*>("listView");
    ASSERT_TRUE(field && list);
    if (sourceListed) {
      ASSERT_TRUE(
          pravella::test::becomesTrue([list] { return list->selectionModel()->selectedRows().size() == 1; }));
      const QModelIndex chosen = list->selectionModel()->selectedRows().value(0);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        list->visualRect(chosen).center());
      ASSERT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    }
    field->selectAll();
    QTest::keyClicks(field, name);
    sounds.clear();
    QTest::keyClick(field, Qt::Key_Return);
  }

  pravella::test::DialogWatchdog watchdog{{"QFileDialog"}};
  pravella::DeskToolHost host;
  std::unique_ptr<QMainWindow> window;
  std::unique_ptr<ImageSegmentation> seg;
  ImageSegView* view = nullptr;
  QList<QDockWidget*> docks;
  QStringList sounds;
  int toggle = 0;
};

TEST_F(Segmentation, OpeningSetsTheStepAndAClickTheThresholds) {
  EXPECT_TRUE(seg->drawer()->isVisible());
  EXPECT_EQ(toggle, 22);
  struct Case {
    int low, high, step;
  } cases[] = {{-1000, 3000, 7}, {0, 300, 1}};
  for (const Case& k : cases) {
    open(volume("r.vol", 16, 16, 3, [&](int x, int, int z) {
      return z == 0 && x == 0 ? k.low : z == 2 && x == 1 ? k.high : 50;
    }));
    EXPECT_EQ(deltaTHNumber, k.step) << k.low;
    EXPECT_EQ(c().minSlider->minimum(), k.low);
    EXPECT_EQ(c().maxSlider->value(), k.high);
    EXPECT_EQ(c().sliceSlider->value(), 2);
    EXPECT_EQ(c().minTHSteper->singleStep(), k.step);
    clickPixel(5, 5);
    EXPECT_EQ(c().minTHSlider->value(), 50 - 5 * k.step);
    EXPECT_EQ(c().maxTHSlider->value(), 50 + 5 * k.step);
    EXPECT_EQ(c().maxTHValueTField->text(), QString::number(50 + 5 * k.step));
    EXPECT_EQ(setPointX, 5);
    EXPECT_EQ(setPointY, 5);
    EXPECT_EQ(setPointZ, 1);
  }
  // A file the readers refuse leaves an empty view.
  open(medfix::write("no.txt", "nothing medical"));
  EXPECT_TRUE(imageSGData.empty());
  EXPECT_EQ(c().sliceNumber->text(), "???");
}

using pravella::test::ReadGates;

TEST_F(Segmentation, AVolumeIsReadAsideTheWindowAnsweringAndALaterOpenOvertakesAnEarlierOne) {
  open(volume("shown.vol", 8, 8, 1, [](int x, int, int) { return x * 100; }));
  const std::string first = volume("first.vol", 8, 8, 5, [](int, int, int z) { return z * 10; });
  const std::string second = volume("second.vol", 6, 4, 3, [](int x, int, int) { return x; });
  auto gates = std::make_shared<ReadGates>();
  ImageSegView::setReadHookForTests([gates] { gates->hold(); });

  startOpen(first);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return gates->arrived.load() == 1; }));
  EXPECT_TRUE(view->reading());
  EXPECT_EQ(view->note(), "Reading first.vol … 0%");
  // The window answers while the read is held: the volume shown before still takes a click.
  clickPixel(1, 1);
  EXPECT_EQ(c().minTHSlider->value(), 95);
  EXPECT_EQ(c().maxTHSlider->value(), 105);
  EXPECT_TRUE(view->nowOpendImageFile().endsWith("shown.vol"));
  QTest::keyClicks(c().sizeXField, "7");
  EXPECT_TRUE(c().sizeXField->text().endsWith('7'));

  // A second open overtakes the first: it is shown, and the first, let go later, is dropped.
  startOpen(second);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return gates->arrived.load() == 2; }));
  gates->open[1] = true;
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->reading(); }));
  EXPECT_EQ(view->nowOpendImageFile(), q(second));
  gates->open[0] = true;
  ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideWorkGoing() == 0; }));
  QCoreApplication::processEvents();  // the first read's answer, queued before it ended
  EXPECT_EQ(view->nowOpendImageFile(), q(second));
  EXPECT_EQ(dataWidth, 6);
  EXPECT_EQ(c().sliceSlider->maximum(), 3);
  EXPECT_EQ(c().maxSlider->value(), 5);
  EXPECT_EQ(view->shownImage().size(), QSize(6, 4));
  EXPECT_EQ(imageSGBUData.size(), imageSGData.size());
  EXPECT_TRUE(view->note().isEmpty());
}

TEST_F(Segmentation, AVolumeTheFileOrTheMemoryCannotHoldIsRefusedWithItsSizes) {
  struct Case {
    std::string file;
    long long memory;
    QString note;
  } cases[] = {
      // A header declaring more slices than follow it.
      {medfix::write("cut.vol", medfix::volumeFile(8, 8, 500, 8 * 8 * 5).data), -1,
       "8 x 8 x 500 slices need 64000 bytes behind the header; the file holds 640 bytes."},
      // The image and its mask take twice the block.
      {volume("big.vol", 8, 8, 5, [](int, int, int) { return 2; }), 1000,
       "8 x 8 x 5 slices need 1280 bytes; the system has 1000 bytes available."},
  };
  for (const Case& k : cases) {
    open(volume("small.vol", 4, 4, 1, [](int, int, int) { return 1; }));
    ASSERT_EQ(c().sliceSlider->maximum(), 1);
    pravella::setAvailableMemoryForTests(k.memory);
    open(k.file);
    EXPECT_EQ(view->note(), k.note);
    EXPECT_TRUE(imageSGData.empty());
    EXPECT_EQ(c().sliceNumber->text(), "???");
    pravella::setAvailableMemoryForTests(-1);
  }
}

TEST_F(Segmentation, ResultLineOutlineAndSliceChange) {
  open(volume("b.vol", 260, 8, 3, block));
  c().sizeXField->setText("0.5");
  c().sizeYField->setText("0.5");
  c().sizeZField->setText("2");
  clickPixel(100, 3);
  EXPECT_EQ(c().minTHSlider->value(), 95);
  segmentOn();
  EXPECT_EQ(c().textView->toPlainText(), "   1000pixels\t   0.50ml\n");
  EXPECT_EQ(view->shownImage().pixelColor(100, 3), QColor(255, 0, 0));
  EXPECT_NE(view->shownImage().pixelColor(2, 2), QColor(255, 0, 0));  // a corner the filter took

  // With the outline only the pixels beside unmarked ones are red.
  c().boundarySwitch->click();
  EXPECT_EQ(view->shownImage().pixelColor(100, 2), QColor(255, 0, 0));
  EXPECT_NE(view->shownImage().pixelColor(100, 3), QColor(255, 0, 0));
  EXPECT_NE(view->shownImage().pixelColor(100, 4), QColor(255, 0, 0));

  // Another slice clears the seed: the next count is 0.
  c().nextSlice->click();
  EXPECT_EQ(setPointX, -1);
  c().textView->clear();
  view->segmentationAction();
  EXPECT_EQ(c().textView->toPlainText(), "      0pixels\t   0.00ml\n");
}

TEST_F(Segmentation, EditsByTheRegionAndSavingACopy) {
  const std::string path = volume("e.vol", 260, 8, 3, block);
  open(path);
  clickPixel(100, 3);
  segmentOn();
  c().keepArea->click();  // this slice only: outside the region becomes 0
  EXPECT_EQ(imageAt(0, 0, 1), 0);
  EXPECT_EQ(imageAt(2, 2, 1), 0);
  EXPECT_EQ(imageAt(100, 3, 1), 100);
  EXPECT_EQ(imageAt(0, 0, 0), 7);
  c().areaInvers->click();
  EXPECT_EQ(markAt(100, 3, 1), 0);
  EXPECT_EQ(markAt(0, 0, 0), 1);
  c().deleteArea->click();  // the marked pixels of this slice
  EXPECT_EQ(imageAt(100, 3, 1), 100);
  EXPECT_EQ(markAt(0, 0, 1), 0);
  EXPECT_EQ(markAt(0, 0, 0), 1);  // another slice
  // Smoothing: the mean of 3 x 3, truncated, from the unsmoothed values; edges stay. With the
  // volume switch off only the current slice (the second) changes.
  const std::vector<std::int16_t> before(imageSGData.begin(),
                                         imageSGData.begin() + 3 * dataWidth * dataHeight);
  auto was = [&](int x, int y, int z) {
    return before[static_cast<std::size_t>(z) * dataWidth * dataHeight +
                  static_cast<std::size_t>(y) * dataWidth + x];
  };
  c().smooth->click();
  EXPECT_EQ(sounds.last(), "Tink");
  for (int z : {0, 2})
    for (int y = 0; y < dataHeight; ++y)
      for (int x = 0; x < dataWidth; ++x)
        ASSERT_EQ(imageAt(x, y, z), was(x, y, z)) << x << " " << y << " " << z;
  for (int y = 0; y < dataHeight; ++y)
    for (int x = 0; x < dataWidth; ++x) {
      int expected = was(x, y, 1);
      if (x > 0 && y > 0 && x < dataWidth - 1 && y < dataHeight - 1) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) sum += was(x + dx, y + dy, 1);
        expected = sum / 9;
      }
      ASSERT_EQ(imageAt(x, y, 1), expected) << x << " " << y;
    }
  // With it on, every slice.
  c().volumeSwitch->click();
  c().smooth->click();
  c().volumeSwitch->click();
  EXPECT_EQ(imageAt(2, 2, 0), (7 * 5 + 100 * 4) / 9);
  EXPECT_EQ(imageAt(2, 2, 2), (7 * 5 + 100 * 4) / 9);
  EXPECT_EQ(imageAt(0, 0, 0), 7);
  const std::int16_t smoothed = imageAt(2, 3, 1);

  // Save over a copy, then reopen: edited values, the source's header byte for byte.
  c().save->click();
  QFileDialog* sheet = view->saveSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowTitle(), "SaveImageData");
  EXPECT_EQ(sheet->directory().absolutePath(), pravella::test::home());
  QStringList reloaded;
  const auto id = pravella::NotificationCenter::defaultCenter().addObserver(
      "reloadImageSegmentBrowserData", nullptr, [&](pravella::Notification& n) { reloaded << n.text; },
      pravella::Delivery::PostingThread);
  const QString copy = pravella::test::home() + "/copy.vol";
  sheet->selectFile(copy);
  static_cast<QDialog*>(sheet)->accept();
  // Written aside: the browser hears of the copy once it is whole.
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->saving(); }));
  pravella::NotificationCenter::defaultCenter().removeObserver(id);
  EXPECT_EQ(reloaded, QStringList{pravella::test::home()});
  const std::string source = medfix::read(path), saved = medfix::read(copy.toStdString());
  ASSERT_EQ(saved.size(), source.size());
  EXPECT_EQ(saved.substr(0, static_cast<std::size_t>(DataPos)),
            source.substr(0, static_cast<std::size_t>(DataPos)));
  open(copy.toStdString());
  EXPECT_EQ(imageAt(2, 3, 1), smoothed);
  EXPECT_EQ(imageAt(0, 0, 1), 0);

  // A save that cannot be written says so, and nothing is reloaded as if it had been.
  c().save->click();
  sheet = view->saveSheet();
  ASSERT_NE(sheet, nullptr);
  sounds.clear();
  const auto failed = pravella::NotificationCenter::defaultCenter().addObserver(
      "reloadImageSegmentBrowserData", nullptr, [&](pravella::Notification& n) { reloaded << n.text; },
      pravella::Delivery::PostingThread);
  reloaded.clear();
  sheet->selectFile(pravella::test::home() + "/no such folder/copy.vol");
  static_cast<QDialog*>(sheet)->accept();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->saving(); }));
  pravella::NotificationCenter::defaultCenter().removeObserver(failed);
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_TRUE(reloaded.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(pravella::test::home() + "/no such folder"));

  // Restore reads the slice back from the file, aside.
  imageSGData[static_cast<std::size_t>(dataWidth) * dataHeight] = 999;
  c().restoreArea->click();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->restoring(); }));
  EXPECT_EQ(imageAt(0, 0, 1), 0);
}

// The save of an old-PET volume, which is stored in the other byte order from the others: the
// Save button and the name typed into its panel with Return. The copy is written aside, with
// its progress on the view; meanwhile the window answers, an edit is refused with the reason,
// and a volume opened is shown once it is written. The copy is the source byte for byte but
// for the voxels edited, which hold what the view showed, in the file's byte order.
TEST_F(Segmentation, ASaveWritesTheSourceButForTheEditsAsideInItsByteOrder) {
  std::string bytes(1024 + 2 * 32768, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  const QString folder = pravella::test::home() + "/studies";
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string path = medfix::write("studies/scan.img", bytes);
  open(path);
  ASSERT_EQ(dataWidth, 128);
  ASSERT_EQ(dataSlice, 2);
  // As shown: each pixel's bytes turned, the old PET way.
  const auto fileValue = [&](std::size_t k) {
    return static_cast<std::int16_t>((static_cast<unsigned char>(bytes[1024 + 2 * k]) << 8) |
                                     static_cast<unsigned char>(bytes[1024 + 2 * k + 1]));
  };
  ASSERT_EQ(imageAt(5, 7, 1), fileValue(128 * 128 + 7 * 128 + 5));
  c().smooth->click();  // the slice shown, 2: its inner pixels become means
  const std::vector<std::int16_t> edited = imageSGData;
  ASSERT_NE(edited[128 * 128 + 129], fileValue(128 * 128 + 129));
  const std::string other = volume("studies/other.vol", 6, 4, 3, [](int x, int, int) { return x; });
  const auto before = pravella::test::FolderSnapshot::of(folder);
  auto gates = std::make_shared<ReadGates>();
  ImageSegView::setSaveHookForTests([gates] { gates->hold(); });

  saveAs("copy.img", true);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return gates->arrived.load() == 1; }));
  EXPECT_TRUE(view->saving());
  EXPECT_EQ(view->note(), "Saving copy.img … 0%");
  // The window answers; an edit of the volume being written is refused and says why.
  QTest::keyClicks(c().sizeXField, "7");
  EXPECT_TRUE(c().sizeXField->text().endsWith('7'));
  c().volumeSwitch->click();
  c().smooth->click();
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(view->note(), "Saving copy.img … The image takes edits once it is written.");
  EXPECT_EQ(imageSGData, edited);
  // Another volume opened meanwhile waits for the write.
  startOpen(other);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return pravella::asideWorkGoing() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(dataWidth, 128);
  EXPECT_TRUE(view->reading());

  gates->open[0] = true;
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->saving(); }));
  EXPECT_EQ(sounds, (QStringList{"Basso", "Tink"}));
  std::string expected = bytes;
  for (std::size_t k = 0; k < edited.size(); ++k) {
    const auto v = static_cast<std::uint16_t>(edited[k]);
    expected[1024 + 2 * k] = static_cast<char>(v >> 8);
    expected[1024 + 2 * k + 1] = static_cast<char>(v & 0xFF);
  }
  EXPECT_TRUE(medfix::read(medfix::pathInHome("studies/copy.img")) == expected);
  EXPECT_TRUE(before.changedOnly({"copy.img"})) << before.changesSince().join(", ").toStdString();
  // Then the volume opened meanwhile is shown.
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->reading(); }));
  EXPECT_EQ(view->nowOpendImageFile(), q(other));
  EXPECT_EQ(dataWidth, 6);
  EXPECT_TRUE(view->note().isEmpty());
}

// A save that cannot be written says why over the image and on the console, and the volume
// takes edits again.
TEST_F(Segmentation, ASaveThatFailsSaysWhyAndTheVolumeTakesEditsAgain) {
  ASSERT_TRUE(QDir().mkpath(pravella::test::home() + "/studies"));
  const std::string path = volume("studies/v.vol", 8, 8, 2, [](int x, int y, int) { return x + y; });
  open(path);
  // The source went meanwhile: there is nothing to copy its header and tail from.
  ASSERT_TRUE(QFile::remove(q(path)));
  const auto before = pravella::test::FolderSnapshot::of(pravella::test::home() + "/studies");
  saveAs("copy.vol", false);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->saving() && !sounds.isEmpty(); }));
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_EQ(view->note(),
            "copy.vol was not saved: " + q(path) + " cannot be read: No such file or directory");
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();
  sounds.clear();
  c().smooth->click();
  EXPECT_EQ(sounds, QStringList{"Tink"});
}

// Restore reads its slice aside: the window answers meanwhile, and a slice read for a volume
// that another open replaced is dropped.
TEST_F(Segmentation, RestoreReadsItsSliceAsideAndDropsItForAVolumeOpenedSince) {
  const std::string first = volume("first.vol", 8, 8, 3, [](int x, int, int z) { return x + z * 10; });
  const std::string second = volume("second.vol", 8, 8, 3, [](int, int, int) { return 5; });
  open(first);
  const int slice = c().sliceSlider->value();
  const std::size_t plane = static_cast<std::size_t>(dataWidth) * dataHeight;
  auto gates = std::make_shared<ReadGates>();
  ImageSegView::setReadHookForTests([gates] { gates->hold(); });

  imageSGData[plane * (slice - 1) + 3] = 999;
  c().restoreArea->click();
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return gates->arrived.load() == 1; }));
  EXPECT_EQ(view->note(), "Reading slice 2 of first.vol …");
  QTest::keyClicks(c().sizeXField, "7");
  EXPECT_TRUE(c().sizeXField->text().endsWith('7'));
  gates->open[0] = true;
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->restoring(); }));
  EXPECT_EQ(imageAt(3, 0, slice - 1), 3 + (slice - 1) * 10);
  EXPECT_TRUE(view->note().isEmpty());

  // A second restore held while another volume is opened and shown: it is dropped.
  gates->arrived = 0;
  gates->open[0] = false;
  gates->open[1] = true;
  c().restoreArea->click();
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return gates->arrived.load() == 1; }));
  startOpen(second);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->reading(); }));
  EXPECT_EQ(view->nowOpendImageFile(), q(second));
  gates->open[0] = true;
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !view->restoring(); }));
  for (std::size_t i = 0; i < imageSGData.size(); ++i) ASSERT_EQ(imageSGData[i], 5) << i;
}

// The content (its browser reads the file system) waits for the drawer's first opening; what
// programs set before holds then.
TEST_F(Segmentation, ContentIsBuiltWhenTheDrawerFirstOpensWithWhatProgramsSetBefore) {
  docks.clear();
  seg = std::make_unique<ImageSegmentation>(host);
  seg->awakeFromNib();
  EXPECT_FALSE(seg->drawer()->isVisible());
  EXPECT_EQ(seg->imageView(), nullptr);
  EXPECT_EQ(seg->browser(), nullptr);
  QDir().mkpath(pravella::paths::documents());
  post("cal_setImageSegmentSheetButton", "2\tTwo\tx = 2;");
  post("reloadImageSegmentBrowserData", pravella::paths::documents());
  EXPECT_EQ(seg->imageView(), nullptr);

  seg->toggleISSheet();
  EXPECT_TRUE(seg->drawer()->isVisible());
  ASSERT_NE(seg->imageView(), nullptr);
  EXPECT_EQ(seg->jumpButtons()->button(1)->text(), "Two");
  EXPECT_EQ(seg->jumpButtons()->button(0)->text(), "Script 1");
  EXPECT_EQ(seg->browser()->path(), pravella::paths::documents());
}

TEST_F(Segmentation, ScriptButtonsAndTheBrowser) {
  QStringList memoMenu, code;
  auto& center = pravella::NotificationCenter::defaultCenter();
  const auto a = center.addObserver(
      "calculationOnMemoMenu", nullptr, [&](pravella::Notification& n) { memoMenu << n.text; },
      pravella::Delivery::PostingThread);
  const auto b = center.addObserver(
      "calculationOnEditModule", nullptr, [&](pravella::Notification& n) { code << n.text; },
      pravella::Delivery::PostingThread);
  post("cal_setImageSegmentSheetButton", "3\tThree\tx = 1;");
  EXPECT_EQ(seg->jumpButtons()->button(2)->text(), "Three");
  for (const char* bad : {"0\tZero\ta", "6\tSix\tb"}) post("cal_setImageSegmentSheetButton", bad);
  for (QAbstractButton* button : seg->jumpButtons()->buttons()) {
    EXPECT_NE(button->text(), "Zero");
    EXPECT_NE(button->text(), "Six");
  }
  seg->jumpButtons()->button(2)->click();
  EXPECT_EQ(code, QStringList{"x = 1;"});
  post("cal_setImageSegmentSheetButton", "1\tOne\tx");
  seg->jumpButtons()->button(0)->click();  // one character: never run
  EXPECT_EQ(code.size(), 1);
  QDir().mkpath(pravella::paths::commandScripts());
  QTextDocument doc;
  doc.setPlainText("y = 2;");
  ASSERT_TRUE(pravella::writeRtfFile(pravella::paths::commandScripts() + "/seg.rtf", doc).ok);
  post("cal_setImageSegmentSheetButton", "5\tFile\tseg.rtf");
  seg->jumpButtons()->button(4)->click();
  EXPECT_EQ(memoMenu, QStringList{"y = 2;"});
  // A plain-text command file runs too (it ran nothing before), whatever its encoding; one that
  // cannot be read runs nothing, says why on the console and plays "Basso".
  QFile plain(pravella::paths::commandScripts() + "/plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("z = \x93\xfa\x96\x7b;");  // Shift JIS
  plain.close();
  post("cal_setImageSegmentSheetButton", "4\tPlain\tplain.txt");
  QTest::mouseClick(seg->jumpButtons()->button(3), Qt::LeftButton);
  EXPECT_EQ(memoMenu, (QStringList{"y = 2;", QString::fromUtf8("z = 日本;")}));
  QDir().mkpath(pravella::paths::commandScripts() + "/broken.rtfd");
  post("cal_setImageSegmentSheetButton", "4\tBroken\tbroken.rtfd");
  sounds.clear();
  QTest::mouseClick(seg->jumpButtons()->button(3), Qt::LeftButton);
  EXPECT_EQ(memoMenu.size(), 2);
  EXPECT_EQ(code.size(), 1);
  EXPECT_EQ(sounds, QStringList{"Basso"});
  center.removeObserver(a);
  center.removeObserver(b);

  // "~/Documents" is the home's Documents folder.
  QDir().mkpath(pravella::paths::documents());
  post("cal_openImageSegmentSheetWithPath", "~/Documents");
  EXPECT_EQ(seg->browser()->path(), pravella::paths::documents());

  // A dropped pair of files shows the first.
  const std::string first = volume("first.vol", 8, 8, 1, [](int, int, int) { return 1; });
  const std::string second = volume("second.vol", 8, 8, 1, [](int, int, int) { return 2; });
  EXPECT_TRUE(seg->browser()->dropFiles({QUrl::fromLocalFile(q(first)), QUrl::fromLocalFile(q(second))}));
  EXPECT_EQ(seg->browser()->path(), q(first));
  // A click in the browser opens the selected file in the view.
  seg->browserSingleClick();
  EXPECT_TRUE(pravella::test::becomesEqual([this] { return view->nowOpendImageFile(); }, q(first)));
  EXPECT_EQ(seg->browser()->fileSystem()->filter() & QDir::Hidden, 0);

  // A double click opens it with the desktop's application, the path as the one argument.
  const QString bin = pravella::test::home() + "/bin", record = pravella::test::home() + "/xdg-open.log";
  QDir().mkpath(bin);
  QFile script(bin + "/xdg-open");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record + "'\n").toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toUtf8() + oldPath);
  seg->browserDoubleClick();
  qputenv("PATH", oldPath);
  EXPECT_EQ(QString::fromStdString(medfix::read(record.toStdString())), q(first) + "\n");
}

// A program that writes the chosen volume again (removing it first) takes its row away for a
// moment: the browser's choice stays on it, never on the neighbour the selection fell to.
TEST_F(Segmentation, TheBrowsersChoiceOutlivesItsRowBeingTakenAwayAndBack) {
  seg->openISSheet();
  const QString folder = pravella::test::home() + "/volumes";
  QDir().mkpath(folder);
  std::vector<QString> files;
  for (const char* name : {"a.vol", "b.vol", "c.vol"}) {
    files.push_back(folder + "/" + name);
    QFile f(files.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  CalBrowser* browser = seg->browser();
  const auto selected = [browser] { return browser->fileSystem()->filePath(browser->currentIndex()); };
  ASSERT_TRUE(browser->dropFiles({QUrl::fromLocalFile(files[1])}));
  // Wait until the model has read the folder itself, so the removal below is the last change.
  ASSERT_TRUE(pravella::test::becomesTrue([&] {
    const QModelIndex parent = browser->fileSystem()->index(folder);
    return browser->fileSystem()->rowCount(parent) == 3 && selected() == files[1];
  }));

  ASSERT_TRUE(QFile::remove(files[1]));
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return selected() != files[1]; }));
  EXPECT_NE(browser->path(), files[1]);  // gone: the path is what is selected now

  QFile again(files[1]);
  ASSERT_TRUE(again.open(QIODevice::WriteOnly));
  again.write("y");
  again.close();
  EXPECT_TRUE(pravella::test::becomesEqual(selected, files[1]));
  EXPECT_EQ(browser->path(), files[1]);
  // The user's own move is kept.
  browser->setPath(files[2]);
  EXPECT_EQ(browser->path(), files[2]);
}

}  // namespace

namespace {

// A bar three wide whose row y (from 6) holds y - 5, so each step of the upper threshold adds
// three pixels, above a wide block of 11 that adds far more at once; 1,000 around them.
std::int16_t bar(int x, int y, int) {
  if (y >= 1 && y <= 15 && x >= 10 && x <= 12) return static_cast<std::int16_t>(std::max(0, y - 5));
  if (y >= 16 && y <= 25 && x >= 2 && x <= 20) return 11;
  return 1000;
}

TEST_F(Segmentation, SteppingPanAndTheVolumeSwitch) {
  open(volume("bar.vol", 24, 28, 1, bar));
  EXPECT_EQ(deltaTHNumber, 1);
  clickPixel(11, 3);
  c().minTHSlider->setValue(0);
  c().maxTHSlider->setValue(0);
  c().detectValueSlider->setValue(10);
  EXPECT_EQ(c().detectValueField->text(), "10");
  segmentOn();
  c().textView->clear();
  // One step up from the stepper runs the threshold up until the region jumps.
  c().maxTHSteper->setValue(1);
  EXPECT_EQ(c().maxTHSlider->value(), 11);
  EXPECT_EQ(c().maxTHSteper->value(), 11);
  EXPECT_EQ(c().maxTHValueTField->text(), "11");
  EXPECT_TRUE(c().textView->toPlainText().endsWith("ml\n"));
  // A stepper value outside its range is held at the range and moves nothing else.
  c().minTHSteper->setValue(12);
  EXPECT_EQ(c().minTHSteper->value(), 11);
  EXPECT_EQ(c().minTHSlider->value(), 11);

  // Dragging pans by the mouse's way over the zoom.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(view, QPoint(60, 44));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 44));
  EXPECT_EQ(view->panOffset(), QPointF(-10, 6));
  c().magSlider->setValue(20);
  EXPECT_EQ(c().magNumber->text(), "2");
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseMove(view, QPoint(40, 50));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 50));
  EXPECT_EQ(view->panOffset(), QPointF(-5, 6));

  // With the volume switch on the thresholds act on release.
  EXPECT_TRUE(c().maxTHSlider->hasTracking());
  c().volumeSwitch->click();
  EXPECT_FALSE(c().maxTHSlider->hasTracking());
  EXPECT_FALSE(c().minTHSteper->keyboardTracking());
}

}  // namespace

namespace {

TEST_F(Segmentation, EqualDisplayBoundsAndTheOutlineOnTheLastRow) {
  open(volume("ramp.vol", 16, 16, 2, [](int x, int y, int) { return x * 16 + y; }));
  // Equal display bounds: above the bound full level, the rest black.
  c().minSlider->setValue(100);
  c().maxSlider->setValue(100);
  EXPECT_EQ(view->shownImage().pixelColor(7, 0), QColor(255, 255, 255));  // 112
  EXPECT_EQ(view->shownImage().pixelColor(6, 0), QColor(0, 0, 0));        // 96
  // The whole last slice marked: with the outline, its last row borders the end of the mask.
  c().nextSlice->click();
  segmentOn();
  std::fill(imageSGBUData.begin() + 256, imageSGBUData.end(), std::int16_t{1});
  c().boundarySwitch->click();
  EXPECT_EQ(view->shownImage().pixelColor(5, 15), QColor(255, 0, 0));
  EXPECT_NE(view->shownImage().pixelColor(5, 8), QColor(255, 0, 0));
}

}  // namespace

namespace {

// The width a field's text is drawn in: inside its frame and text margins, less the blank the
// field keeps on each side, and no wider than what of the field is seen.
int visibleTextWidth(const QLineEdit* field) {
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->rect();
  option.lineWidth =
      field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  const QRect contents = field->style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                             .marginsRemoved(field->textMargins());
  return contents.intersected(field->visibleRegion().boundingRect()).width() - 2 * 2;
}

TEST_F(Segmentation, EachVoxelSizeShowsWholeInItsField) {
  // An ACR-NEMA scan of two 3 x 2 slices whose pixels are half a unit apart, the slices two.
  medfix::Bytes scan;
  scan.element16(0x0028, 0x0010, 2).element16(0x0028, 0x0011, 3).element(0x0028, 0x0030, "0.5\\0.5");
  scan.element32(0x0029, 0x0030, 2).element(0x0029, 0x0100, "2.0");
  scan.u16(0x7FE0).u16(0x0010).u32(24).ramp(12);
  open(medfix::write("sized.acr", scan.data));
  const std::pair<QLineEdit*, QString> fields[] = {
      {c().sizeXField, "0.5000"}, {c().sizeYField, "0.5000"}, {c().sizeZField, "2.0000"}};
  // The drawer as wide as the application opens a side view, or as narrow as it may be.
  QDockWidget* drawer = seg->drawer();
  window->resizeDocks({drawer}, {pravella::kSideViewDefaultWidth}, Qt::Horizontal);
  ASSERT_TRUE(pravella::test::becomesTrue([&] {
    return drawer->width() <= std::max(pravella::kSideViewDefaultWidth, drawer->minimumSizeHint().width());
  }));
  for (const auto& [field, shown] : fields) {
    EXPECT_EQ(field->text(), shown);
    const int needed = field->fontMetrics().horizontalAdvance(field->text());
    EXPECT_TRUE(pravella::test::becomesTrue([&] { return visibleTextWidth(field) >= needed; }))
        << field->objectName().toStdString() << ": " << visibleTextWidth(field) << " pixels for " << needed;
  }
  // Side by side, none over another.
  EXPECT_LT(c().sizeXField->geometry().right(), c().sizeYField->geometry().left());
  EXPECT_LT(c().sizeYField->geometry().right(), c().sizeZField->geometry().left());
}

}  // namespace
