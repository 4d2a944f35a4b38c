// The manual with pages too big to read at a click: a big page is read aside (the click
// returns at once) and then shown and edited as any; a huge one is refused with its size and
// never written; a filter reads every page aside.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

#include "diary/diary_globals.h"
#include "platform/notification_center.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/dictionaries/ui/cal_manual.h"

using namespace pravella;
using pravella::test::becomesTrue;

namespace {

void writePage(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(manual::saveDocument(path, doc).ok);
}

struct ManualDrawer {
  int toggle = 0;
  std::unique_ptr<CalManual> tool;
  ManualDrawer() {
    SheetCanOpen = 1;
    CalManual::Host host;
    host.closeAllToggleView = [] {};
    host.setToggleStatus = [this](int n) { return std::exchange(toggle, n); };
    host.toggleStatus = [this] { return toggle; };
    tool = std::make_unique<CalManual>(host);
    tool->awakeFromNib();
    tool->manualDrawer()->resize(400, 700);
    NotificationCenter::defaultCenter().post(QStringLiteral("cal_toggleManualSheet"));
    tool->manualDrawer()->show();
  }
  // A real click on the row of `title` in the list.
  void clickOn(const QString& title) {
    QTableWidget* list = tool->manualFileListField();
    const QList<QTableWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << title.toStdString();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.first()).center());
  }
  QString shown() const { return tool->manualDocField()->toPlainText(); }
};

// Paragraphs "entry 1" ... of about `bytes` characters.
QString entries(int bytes) {
  QString text;
  for (int i = 1; text.size() < bytes; ++i) text += QStringLiteral("entry %1\n").arg(i);
  return text;
}

// Three small pages in the second category, two of them about angles; returns its folder.
QString writeThreePages() {
  const QString folder = manual::categoryFolder(2);
  writePage(folder + "/cos.rtf", "Cosine of an angle");
  writePage(folder + "/sign.rtf", "The sign of a number");
  writePage(folder + "/tan.rtf", "Tangent of an ANGLE");
  return folder;
}

// Shows the second category and types `text` into the filter field, then Return.
QLineEdit* filterWith(ManualDrawer& d, const char* text) {
  d.tool->selectCategory(2);
  d.tool->selectCategoryAction();
  QLineEdit* filter = d.tool->findStringField();
  filter->setFocus();
  QTest::keyClicks(filter, text);
  QTest::keyClick(filter, Qt::Key_Return);
  return filter;
}

}  // namespace

TEST(ManualBigPages, ABigPageIsReadAsideAndAHugeOneIsRefusedWithItsSize) {
  const QString folder = manual::categoryFolder(2);
  writePage(folder + "/atan.rtf", "Arc tangent");
  writePage(folder + "/big.rtf", entries(int(manual::kReadHereBytes) * 2));
  // Never read, so a file of zeros of that size will do.
  writePage(folder + "/huge.rtf", "huge");
  {
    QFile huge(folder + "/huge.rtf");
    ASSERT_TRUE(huge.resize(manual::kLargestPage + (qint64{1} << 20)));
  }
  ManualDrawer d;
  d.tool->selectCategory(2);
  d.tool->selectCategoryAction();
  ASSERT_EQ(d.tool->manualList().size(), 3);
  const auto before = test::FolderSnapshot::of(folder);

  d.clickOn("big");
  EXPECT_EQ(d.shown(), "Reading big …");
  EXPECT_TRUE(d.tool->manualDocField()->isReadOnly());
  ASSERT_TRUE(becomesTrue([&] { return !d.tool->reading(); }, 20000));
  EXPECT_TRUE(d.shown().startsWith("entry 1\nentry 2\n"));
  EXPECT_EQ(d.tool->nowDisplayedDocPath(), folder + "/big.rtf");
  // Laid out in short steps, by itself, down to its last line.
  QTextDocument* page = d.tool->manualDocField()->document();
  ASSERT_TRUE(becomesTrue([page] { return page->lastBlock().layout()->lineCount() > 0; }, 20000));

  // Refused without reading; Edit on and a key typed write nothing.
  d.clickOn("huge");
  EXPECT_EQ(d.shown(), "This page is too big to show here (5.0 MB). Return in the list opens it elsewhere.");
  QTest::mouseClick(d.tool->editSwitch(), Qt::LeftButton);
  d.tool->manualDocField()->setFocus();
  QTest::keyClicks(d.tool->manualDocField(), "typed");
  d.clickOn("atan");
  EXPECT_EQ(d.shown(), "Arc tangent");
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();

  // A page asked for while another is read shows, not the one read before it.
  d.clickOn("big");
  d.clickOn("atan");
  // The read of the first is done and its answer delivered: dropped.
  ASSERT_TRUE(becomesTrue([] { return pravella::asideWorkGoing() == 0; }, 20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(d.shown(), "Arc tangent");
}

TEST(ManualBigPages, TheFilterReadsThePagesAside) {
  const QString folder = writeThreePages();
  ManualDrawer d;
  filterWith(d, "angle");
  // Return came back before the pages were read.
  EXPECT_TRUE(d.tool->reading());
  ASSERT_TRUE(becomesTrue([&] { return !d.tool->reading(); }, 30000));
  EXPECT_EQ(d.tool->manualList(), QStringList({"cos.rtf", "tan.rtf"}));
  EXPECT_EQ(d.tool->manualFileListField()->rowCount(), 2);
  EXPECT_EQ(d.tool->nowDisplayedDocPath(), folder + "/cos.rtf");
}

// A filter typed again before the first one's pages are read: only the last one's list is
// shown, the first one's answer is dropped when it comes.
TEST(ManualBigPages, AFilterChangedAgainDropsTheOlderResult) {
  const QString folder = writeThreePages();
  ManualDrawer d;
  QLineEdit* filter = filterWith(d, "angle");
  EXPECT_TRUE(d.tool->reading());
  QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(filter, "sign");
  QTest::keyClick(filter, Qt::Key_Return);
  ASSERT_TRUE(becomesTrue([&] { return !d.tool->reading() && pravella::asideWorkGoing() == 0; }, 30000));
  // Every answer is delivered by now.
  QCoreApplication::processEvents();
  EXPECT_EQ(d.tool->manualList(), QStringList({"sign.rtf"}));
  EXPECT_EQ(d.tool->manualFileListField()->rowCount(), 1);
  EXPECT_EQ(d.tool->nowDisplayedDocPath(), folder + "/sign.rtf");
}
