// A long memo without right-to-left letters is laid out left to right without Qt reading each
// paragraph for its direction; its paragraphs go the way they went before, and a right-to-left
// letter typed or read in later reads right to left as ever.

#include <QTextBlock>
#include <QTextDocument>

#include "app_fixture.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/tall_document_read.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

class LongMemoDirection : public App {
 protected:
  void SetUp() override {}
  // `text` as the day's only document, read aside at start until the memo takes typing.
  void startWith(const QString& text) {
    QDir().mkpath(today());
    QTextDocument doc;
    doc.setPlainText(text);
    ASSERT_TRUE(pravella::writeRtfdFile(today() + "/Large.rtfd", doc));
    ASSERT_GT(pravella::documentTextBytes(today() + "/Large.rtfd"), pravella::kReadAsideFromBytes);
    App::SetUp();
    waitLaunched();
    ASSERT_TRUE(pravella::test::becomesTrue(
        [this] { return memo()->document()->blockCount() > 60000 && !memo()->isReadOnly(); }, 60000));
  }
  Qt::LayoutDirection direction(int block) { return memo()->document()->findBlockByNumber(block).textDirection(); }
};

const QString kLatin = QStringLiteral("line of the large memo\n").repeated(60000);
const QString kAleph = QString(QChar(0x05D0));

TEST_F(LongMemoDirection, WithoutRightToLeftLettersItIsLeftToRightUntilOneIsTyped) {
  startWith(QStringLiteral("12 34\n") + kLatin);
  EXPECT_TRUE(pravella::assumedLeftToRight(*memo()->document()));
  EXPECT_EQ(direction(0), Qt::LeftToRight);
  EXPECT_EQ(direction(1), Qt::LeftToRight);

  memo()->setFocus();
  memo()->moveCursor(QTextCursor::Start);
  QTest::sendKeyEvent(QTest::Click, memo(), static_cast<Qt::Key>(0x05D0), kAleph, Qt::NoModifier);
  EXPECT_TRUE(memo()->toPlainText().startsWith(kAleph + QStringLiteral("12 34\n")));
  EXPECT_FALSE(pravella::assumedLeftToRight(*memo()->document()));
  EXPECT_EQ(direction(0), Qt::RightToLeft);
  EXPECT_EQ(direction(1), Qt::LeftToRight);
}

TEST_F(LongMemoDirection, WithARightToLeftLineReadInThatLineReadsRightToLeft) {
  startWith(kLatin + kAleph + QStringLiteral(" 12\n"));
  EXPECT_FALSE(pravella::assumedLeftToRight(*memo()->document()));
  EXPECT_EQ(direction(0), Qt::LeftToRight);
  EXPECT_EQ(direction(60000), Qt::RightToLeft);
}

}  // namespace
