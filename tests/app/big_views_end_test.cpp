// The end asked for while a view reads a big file aside: a finder preview of a big text clicked
// in its list, the manual showing a big page as it opens, the picture drawer decoding a picture
// of many megapixels. The end does not wait for the read,
// ends with status 0 and writes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "child_app.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "support/folder_snapshot.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/finder/ui/finder_text_view.h"
#include "tools/finder/ui/fs_browser.h"

namespace {

using namespace app_test;

enum class View { FinderPreview, ManualPage, PictureDrawer };

QString bigFolder() { return pravella::test::home() + "/big"; }

[[noreturn]] void readBigThenEnd(View view) {
  takeParentsHome();
  ::alarm(600);  // an end that hangs fails the case
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  auto& center = pravella::NotificationCenter::defaultCenter();
  if (view == View::ManualPage) {
    // Opening shows the first page of the first category: the big one.
    center.post(QStringLiteral("cal_toggleManualSheet"));
    // Read aside: still being read.
    if (pravella::asideWorkGoing() == 0) std::_Exit(7);
  } else if (view == View::PictureDrawer) {
    center.post(QStringLiteral("pictFolderPathFromFinderSheet"), bigFolder() + "/pictures");
    if (pravella::asideWorkGoing() == 0) std::_Exit(8);
  } else {
    center.post(QStringLiteral("openFinderSheetWithPath"), bigFolder());
    auto* browser = application->window().findChild<FSBrowser*>();
    if (!browser) std::_Exit(4);
    const int column = browser->columnCount() - 1;
    QListView* list = browser->columnView(column);
    const QModelIndex row = list->model()->index(browser->columnModel(column)->rowOf("big.txt"), 0);
    if (!row.isValid()) std::_Exit(5);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    // Read aside: its answer is not shown yet.
    auto* preview = application->window().findChild<FinderTextView*>();
    if (!preview || preview->toPlainText() != QStringLiteral("Reading big.txt …")) {
      std::fprintf(stderr, "the preview shows: %s\n", qPrintable(preview ? preview->toPlainText().left(80) : QString()));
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
    case View::ManualPage:
      return "ManualPage";
    case View::PictureDrawer:
      return "PictureDrawer";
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
  QDir().mkpath(bigFolder() + "/pictures");
  QImage picture(6000, 4000, QImage::Format_RGB32);
  picture.fill(Qt::darkYellow);
  ASSERT_TRUE(picture.save(bigFolder() + "/pictures/wide.png", "PNG"));
  const QString pages = pravella::manual::categoryFolder(0);
  QDir().mkpath(pages);
  QTextDocument page;
  page.setPlainText(QString::fromLatin1(lines.left(int(pravella::manual::kReadHereBytes) * 3)));
  ASSERT_TRUE(pravella::manual::saveDocument(pages + "/big.rtf", page).ok);
  const auto big = pravella::test::FolderSnapshot::of(bigFolder());
  const auto manual = pravella::test::FolderSnapshot::of(pages);
  passHomeToChild();
  EXPECT_EXIT(readBigThenEnd(GetParam()), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(big.unchanged()) << big.changesSince().join(", ").toStdString();
  EXPECT_TRUE(manual.unchanged()) << manual.changesSince().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, BigViewsEnd,
                         testing::Values(View::FinderPreview, View::ManualPage, View::PictureDrawer),
                         [](const testing::TestParamInfo<View>& info) { return viewName(info.param); });

}  // namespace
