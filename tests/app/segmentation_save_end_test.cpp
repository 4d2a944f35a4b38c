// The end asked for (SIGTERM) while the segmentation drawer writes the copy the user saved:
// the end waits for the copy with the window answering, ends with status 0 and names nothing
// as not saved, and the copy is whole: the old-PET source byte for byte, in its own byte order,
// beside it, and nothing else in the folder changed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "child_app.h"
#include "imaging/ui/image_seg_view.h"
#include "platform/end_saves.h"
#include "platform/notification_center.h"
#include "support/folder_snapshot.h"

namespace {

using namespace app_test;

// In the home of the test's own process: the child's is the parent's once it took it.
QString studies() { return qEnvironmentVariable("HOME") + "/studies"; }

QByteArray oldPetStudy() {
  QByteArray bytes(1024 + 3 * 32768, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  return bytes;
}

[[noreturn]] void saveThenEnd() {
  takeParentsHome();
  ::alarm(300);  // an end that hangs fails the case
  // The copy is written only once the end's saves have come to it (all before it done, the row
  // memo view's after it): the signal comes while it is held, and an end that did not wait for
  // it would go on without it.
  const std::string waiting =
      "the row memo view, " + studies().toStdString() + "/copy.img (the segmentation drawer's save)";
  ImageSegView::setSaveHookForTests([waiting] {
    while (pravella::endSavesLeft() != waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  auto& center = pravella::NotificationCenter::defaultCenter();
  center.post(QStringLiteral("cal_openImageSegmentSheetWithPath"), studies());
  center.post(QStringLiteral("setImageFilePath"), studies() + "/scan.img");
  auto* seg =
      static_cast<ImageSegView*>(application->window().findChild<QWidget*>(QStringLiteral("ImageSegView")));
  if (!seg || !pravella::test::becomesTrue([seg] { return !seg->reading(); }, 60000)) std::_Exit(4);
  QTest::mouseClick(seg->controls().save, Qt::LeftButton);
  QFileDialog* sheet = seg->saveSheet();
  if (!sheet || !pravella::test::becomesTrue([sheet] { return sheet->isVisible(); }, 60000)) std::_Exit(5);
  auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* list = sheet->findChild<QListView*>(QStringLiteral("listView"));
  if (!name || !list) std::_Exit(6);
  // The source, chosen in the panel's list as it opens, let go by a click with Ctrl: else it
  // would be the file saved, after a question.
  if (!pravella::test::becomesTrue([list] { return list->selectionModel()->selectedRows().size() == 1; },
                                   60000))
    std::_Exit(8);
  const QModelIndex chosen = list->selectionModel()->selectedRows().value(0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(chosen).center());
  if (!list->selectionModel()->selectedRows().isEmpty()) std::_Exit(9);
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("copy.img"));
  QTest::keyClick(name, Qt::Key_Return);
  if (!seg->saving()) std::_Exit(7);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(SegmentationSaveEnd, TheEndWaitsForTheCopyBeingWrittenWhichIsWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QDir().mkpath(studies());
  const QByteArray study = oldPetStudy();
  QFile scan(studies() + "/scan.img");
  ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
  ASSERT_EQ(scan.write(study), study.size());
  scan.close();
  const auto before = pravella::test::FolderSnapshot::of(studies());
  passHomeToChild();
  EXPECT_EXIT(saveThenEnd(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("not saved")));
  forgetChildHome();
  EXPECT_TRUE(before.changedOnly({"copy.img"})) << before.changesSince().join(", ").toStdString();
  QFile copy(studies() + "/copy.img");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copy.readAll() == study);
}

}  // namespace
