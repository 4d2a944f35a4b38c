// The end asked for while a view reads a big file aside: a finder preview of a big text clicked
// in its list (its first part, or a shorter one whole), the manual showing a big page as it
// opens or filtering its pages by Return in its filter field, the picture drawer decoding a
// picture of many megapixels, the medical image and the segmentation drawers reading a volume
// (held on their workers for good). The end does not wait for the read, ends with status 0 and
// writes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "app/desk_tools.h"
#include "child_app.h"
#include "imaging/med_fixtures.h"
#include "imaging/ui/cal_med_image.h"
#include "imaging/ui/image_seg_view.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "support/folder_snapshot.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/dictionaries/ui/cal_manual.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"
#include "tools/pictures/ui/pict_image_view.h"

namespace {

using namespace app_test;

enum class View {
  FinderPreview,
  FinderWholeText,
  ManualPage,
  ManualFilter,
  PictureDrawer,
  MedDrawer,
  SegDrawer
};

QString bigFolder() { return pravella::test::home() + "/big"; }

[[noreturn]] void readBigThenEnd(View view) {
  takeParentsHome();
  ::alarm(600);  // an end that hangs fails the case
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  auto& center = pravella::NotificationCenter::defaultCenter();
  if (view == View::ManualPage || view == View::ManualFilter) {
    // Opening shows the first page of the first category: the big one.
    center.post(QStringLiteral("cal_toggleManualSheet"));
    // Read aside: still being read.
    if (pravella::asideWorkGoing() == 0) std::_Exit(7);
    if (view == View::ManualFilter) {
      CalManual* manual = application->deskTools().manual();
      QLineEdit* filter = manual ? manual->findStringField() : nullptr;
      if (!filter) std::_Exit(9);
      filter->setFocus();
      QTest::keyClicks(filter, "line 9");
      QTest::keyClick(filter, Qt::Key_Return);
      // Its pages are being searched: no list has come back.
      if (!manual->reading()) std::_Exit(10);
    }
  } else if (view == View::MedDrawer) {
    // The read never ends by itself: the end must not wait for it.
    CalMedImage::setReadHookForTests([] {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    center.post(QStringLiteral("openMedImageWithPath"), bigFolder() + "/scan.vol");
    if (pravella::asideWorkGoing() == 0) std::_Exit(11);
  } else if (view == View::SegDrawer) {
    ImageSegView::setReadHookForTests([] {
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    center.post(QStringLiteral("cal_openImageSegmentSheetWithPath"), bigFolder());
    center.post(QStringLiteral("setImageFilePath"), bigFolder() + "/scan.vol");
    // The view has no meta-object of its own: it is found by its name.
    auto* seg =
        static_cast<ImageSegView*>(application->window().findChild<QWidget*>(QStringLiteral("ImageSegView")));
    if (!seg || !seg->reading() || pravella::asideWorkGoing() == 0) std::_Exit(12);
  } else if (view == View::PictureDrawer) {
    center.post(QStringLiteral("pictFolderPathFromFinderSheet"), bigFolder() + "/pictures");
    // Listed aside, then its picture decoded aside: the end comes during the decoding.
    auto* view = application->window().findChild<PictImageView*>();
    if (!view) std::_Exit(8);
    if (!QTest::qWaitFor([view] { return view->note() == QStringLiteral("Reading wide.png …"); }, 60000)) {
      std::fprintf(stderr, "the picture drawer says: %s\n", qPrintable(view->note()));
      std::_Exit(8);
    }
    if (pravella::asideWorkGoing() == 0) std::_Exit(8);
  } else {
    center.post(QStringLiteral("openFinderSheetWithPath"), bigFolder());
    auto* browser = application->window().findChild<FSBrowser*>();
    if (!browser) std::_Exit(4);
    const int column = browser->columnCount() - 1;
    QListView* list = browser->columnView(column);
    const QString name = view == View::FinderWholeText ? "mid.txt" : "big.txt";
    const QModelIndex row = list->model()->index(browser->columnModel(column)->rowOf(name), 0);
    if (!row.isValid()) std::_Exit(5);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    // Read aside: its answer is not shown yet.
    auto* preview = application->window().findChild<FinderTextView*>();
    if (!preview || preview->toPlainText() != QStringLiteral("Reading %1 …").arg(name)) {
      std::fprintf(stderr, "the preview shows: %s\n",
                   qPrintable(preview ? preview->toPlainText().left(80) : QString()));
      std::_Exit(6);
    }
  }
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

std::string viewName(View view) {
  switch (view) {
    case View::FinderPreview:
      return "FinderPreview";
    case View::FinderWholeText:
      return "FinderWholeText";
    case View::ManualFilter:
      return "ManualFilter";
    case View::ManualPage:
      return "ManualPage";
    case View::PictureDrawer:
      return "PictureDrawer";
    case View::MedDrawer:
      return "MedDrawer";
    case View::SegDrawer:
      return "SegDrawer";
  }
  return {};
}

class BigViewsEnd : public testing::TestWithParam<View> {};

TEST_P(BigViewsEnd, TheEndDuringTheReadEndsWellAndWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(bigFolder());
  QByteArray lines;
  for (int i = 1; lines.size() < (4 << 20); ++i) lines += "line " + QByteArray::number(i) + '\n';
  QFile text(bigFolder() + "/big.txt");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(lines);
  text.close();
  QFile mid(bigFolder() + "/mid.txt");
  ASSERT_TRUE(mid.open(QIODevice::WriteOnly));
  mid.write(lines.left(400 << 10));
  mid.close();
  QDir().mkpath(bigFolder() + "/pictures");
  QImage picture(6000, 4000, QImage::Format_RGB32);
  picture.fill(Qt::darkYellow);
  ASSERT_TRUE(picture.save(bigFolder() + "/pictures/wide.png", "PNG"));
  QFile scan(bigFolder() + "/scan.vol");
  ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
  scan.write(QByteArray::fromStdString(medfix::volumeFile(64, 64, 16, 64 * 64 * 16).data));
  scan.close();
  const QString pages = pravella::manual::categoryFolder(0);
  QDir().mkpath(pages);
  QTextDocument page;
  page.setPlainText(QString::fromLatin1(lines.left(int(pravella::manual::kReadHereBytes) * 3)));
  ASSERT_TRUE(pravella::manual::saveDocument(pages + "/big.rtf", page).ok);
  const auto big = pravella::test::FolderSnapshot::of(bigFolder());
  const auto manual = pravella::test::FolderSnapshot::of(pages);
  passHomeToChild();
  EXPECT_EXIT(readBigThenEnd(GetParam()), testing::ExitedWithCode(0),
              testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(big.unchanged()) << big.changesSince().join(", ").toStdString();
  EXPECT_TRUE(manual.unchanged()) << manual.changesSince().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, BigViewsEnd,
                         testing::Values(View::FinderPreview, View::FinderWholeText, View::ManualPage,
                                         View::ManualFilter, View::PictureDrawer, View::MedDrawer,
                                         View::SegDrawer),
                         [](const testing::TestParamInfo<View>& info) { return viewName(info.param); });

}  // namespace
