// A document too tall for a memo is shown as plain text over the memo: what the user reaches
// with the mouse there must be that text's own controls, not the empty memo's beneath it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include "app_fixture.h"
#include "diary/ui/calcndar.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/tall_document_view.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

// The user's own line on top, then `lines` of " q".
QString tallText(int lines) {
  QString text = QStringLiteral("my own line\n");
  for (int i = 0; i < lines; ++i) text += QStringLiteral(" q\n");
  return text;
}

struct HeightLimit {
  explicit HeightLimit(double pixels) {
    qputenv(pravella::kMemoHeightLimitVariable, QByteArray::number(static_cast<qint64>(pixels)));
  }
  ~HeightLimit() { qunsetenv(pravella::kMemoHeightLimitVariable); }
};

class TallDocumentReach : public App {
 protected:
  void SetUp() override {}
  void start() { App::SetUp(); }
  // A click where the user sees `widget`'s point `at`: the window routes it to whatever is there.
  void clickSeen(QWidget* widget, QPoint at) {
    const QPoint inWindow = widget->mapTo(&window(), at);
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
  }
};

// The scroll bar beside the tall text is the one that scrolls it: a click low in its groove
// pages the text down, and the find field beside the path is the one the click reaches.
TEST_F(TallDocumentReach, ItsScrollBarAndFindFieldAreTheOnesClicked) {
  const int limitLines = 1000;
  QDir().mkpath(today());
  QTextDocument doc;
  doc.setPlainText(tallText(3 * limitLines));
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Tall.rtfd", doc));
  const auto before = pravella::test::FolderSnapshot::of(today());
  const HeightLimit limit(limitLines * 40.0);  // some 1,000 lines of any usual font, or fewer
  start();
  ASSERT_TRUE(pravella::test::becomesTrue(
      [this] { return calendar().tallDocumentView() && calendar().tallDocumentView()->isVisible(); }, 60000));
  pravella::TallDocumentView* tall = calendar().tallDocumentView();
  QScrollBar* bar = tall->textView()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);

  // What lies under the groove's lower part and the find field's middle, as the user sees them.
  const QPoint groove(bar->width() / 2, bar->height() - bar->height() / 8);
  EXPECT_EQ(window().childAt(bar->mapTo(&window(), groove)), bar)
      << (window().childAt(bar->mapTo(&window(), groove)) == memo()->verticalScrollBar()
              ? "the empty memo's scroll bar lies over the tall text's"
              : "something else lies over the tall text's scroll bar");
  clickSeen(bar, groove);
  EXPECT_GT(bar->value(), 0) << "a click in the visible scroll bar's groove did not scroll the text";

  QLineEdit* find = tall->findField();
  const QPoint findEnd(find->width() - 4, find->height() / 2);
  EXPECT_EQ(window().childAt(find->mapTo(&window(), findEnd)), find);
  EXPECT_TRUE(before.unchanged());
}

// Another row clicked while a large document is still being read: once that read is over and
// let go, the status line no longer says it is reading the document left.
TEST_F(TallDocumentReach, AReadLeftBehindIsNotStillAnnounced) {
  QDir().mkpath(today());
  {
    QFile large(today() + "/Large.txt");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(tallText(400000).toUtf8());  // over a megabyte: read aside
    QFile small(today() + "/Aa.txt");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(" q\n");
  }
  const auto before = pravella::test::FolderSnapshot::of(today());
  start();
  QTableWidget* table = window().diaryFileField();
  auto click = [&](const QString& name) {
    const int row = static_cast<int>(calendar().diaryFiles().indexOf(name));
    ASSERT_GE(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(row, 1)).center());
  };
  click(QStringLiteral("Large.txt"));
  ASSERT_GT(pravella::asideReadsGoing(), 0);
  click(QStringLiteral("Aa.txt"));
  ASSERT_TRUE(pravella::test::becomesTrue([] { return pravella::asideReadsGoing() == 0; }, 60000));
  ASSERT_TRUE(pravella::test::queuedWorkDone());
  EXPECT_EQ(calendar().nowDisplayedDocument(), today() + "/Aa.txt");
  EXPECT_FALSE(window().statusBar()->currentMessage().startsWith(QStringLiteral("Reading ")))
      << qPrintable(window().statusBar()->currentMessage());
  EXPECT_TRUE(before.unchanged());
}

// A tall document replaced by another program while it is shown (its text file renamed over
// by a short one): a click on its row shows what the file now holds, as the memo does for a
// document changed elsewhere; the old text is not left standing under the document's path.
TEST_F(TallDocumentReach, ReplacedWhileShownIsShownAsItNowIs) {
  const int limitLines = 1000;
  QDir().mkpath(today());
  QTextDocument doc;
  doc.setPlainText(tallText(3 * limitLines));
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Tall.rtfd", doc));
  const HeightLimit limit(limitLines * 40.0);
  start();
  ASSERT_TRUE(pravella::test::becomesTrue(
      [this] { return calendar().tallDocumentView() && calendar().tallDocumentView()->isVisible(); }, 60000));
  // Another program writes the new text beside and renames it over the old.
  QTextDocument shorter;
  shorter.setPlainText(QStringLiteral("replaced text"));
  ASSERT_TRUE(pravella::writeRtfdFile(today() + "/New.rtfd", shorter));
  ASSERT_TRUE(QFile::remove(today() + "/Tall.rtfd/TXT.rtf"));
  ASSERT_TRUE(QFile::rename(today() + "/New.rtfd/TXT.rtf", today() + "/Tall.rtfd/TXT.rtf"));
  ASSERT_TRUE(QDir(today() + "/New.rtfd").removeRecursively());
  const auto before = pravella::test::FolderSnapshot::of(today());
  QTableWidget* table = window().diaryFileField();
  const int row = static_cast<int>(calendar().diaryFiles().indexOf(QStringLiteral("Tall.rtfd")));
  ASSERT_GE(row, 0);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualItemRect(table->item(row, 1)).center());
  auto showsOldText = [this] {
    pravella::TallDocumentView* tall = calendar().tallDocumentView();
    return tall->isVisible() && tall->textView()->blockCount() > 3 * 1000;
  };
  // The memo's own watch on a document changed elsewhere is given its time too.
  (void)pravella::test::becomesTrue([&] { return !showsOldText(); }, 20000);
  EXPECT_FALSE(showsOldText()) << "the replaced document's old text is still shown under its path";
  EXPECT_TRUE(memo()->toPlainText().startsWith(QStringLiteral("replaced text")))
      << "the memo holds \"" << qPrintable(memo()->toPlainText().left(40)) << "\", the tall view is "
      << (calendar().tallDocumentView()->isVisible() ? "shown" : "hidden") << ", the status line says \""
      << qPrintable(window().statusBar()->currentMessage()) << "\"";
  EXPECT_TRUE(before.unchanged());
}

}  // namespace
