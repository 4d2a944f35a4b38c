// A long memo without right-to-left letters has its direction fixed left to right (Qt then skips
// looking each paragraph's direction up whenever it places the paragraphs below a key), and
// goes back to looking it up as soon as such a letter is there, read or typed.

#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "diary/ui/day_documents_fixture.h"
#include "editors/text_direction.h"
#include "editors/ui/long_memo_layout.h"
#include "platform/rtf.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesEqual;
using pravella::test::becomesTrue;

class LongMemoDirection : public DayDocuments {
 protected:
  QTextDocument* doc() { return memo()->document(); }
  void clickRowOf(const QString& name) {
    const qsizetype row = rows().indexOf(name);
    ASSERT_GE(row, 0) << s(rows().join(", "));
    clickRow(static_cast<int>(row));
  }
  // Read in and laid out by Qt again.
  bool shown(int blocks) {
    return doc()->blockCount() >= blocks && !memo()->isReadOnly() && !pravella::layoutParked(*doc());
  }
};

const QString kHebrew = QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD");

TEST_F(LongMemoDirection, SettledWithoutRightToLeftLettersAndLookedUpAgainOnceOneIsTyped) {
  const int lines = pravella::kSettledDirectionFromBlocks + 100;
  writeRtfd(day() + "/mixed.rtfd", QStringLiteral("line\n").repeated(lines) + kHebrew);
  writeRtfd(day() + "/long.rtfd", QStringLiteral("line\n").repeated(lines) + "end");
  start();

  clickRowOf("mixed");
  ASSERT_TRUE(becomesEqual([this] { return doc()->lastBlock().text(); }, kHebrew));
  ASSERT_TRUE(becomesTrue([&] { return shown(lines); }));
  EXPECT_FALSE(pravella::textDirectionSettled(*doc()));
  EXPECT_EQ(doc()->lastBlock().textDirection(), Qt::RightToLeft);

  clickRowOf("long");
  ASSERT_TRUE(becomesEqual([this] { return doc()->lastBlock().text(); }, QStringLiteral("end")));
  ASSERT_TRUE(becomesTrue([&] { return shown(lines); }));
  EXPECT_TRUE(pravella::textDirectionSettled(*doc()));
  // Nothing of it goes into the file.
  const std::unique_ptr<QTextDocument> looked(doc()->clone());
  QTextOption option = looked->defaultTextOption();
  option.setTextDirection(Qt::LayoutDirectionAuto);
  looked->setDefaultTextOption(option);
  EXPECT_EQ(pravella::rtf::write(*doc(), pravella::rtf::AttachmentMode::Separate).rtf,
            pravella::rtf::write(*looked, pravella::rtf::AttachmentMode::Separate).rtf);

  memo()->moveCursor(QTextCursor::Start);
  memo()->setFocus();
  // Keys of a Hebrew keyboard: their codes are their letters.
  for (const QChar letter : kHebrew + " ")
    QTest::sendKeyEvent(QTest::Click, memo(), static_cast<Qt::Key>(letter.unicode()), QString(letter), Qt::NoModifier);
  ASSERT_TRUE(doc()->firstBlock().text().startsWith(kHebrew));
  EXPECT_FALSE(pravella::textDirectionSettled(*doc()));
  EXPECT_EQ(doc()->firstBlock().textDirection(), Qt::RightToLeft);
  // As Qt lays it out again: the typed paragraph right to left, the others as they were.
  EXPECT_TRUE(becomesEqual([this] { return doc()->firstBlock().layout()->textOption().textDirection(); },
                           Qt::RightToLeft));
  EXPECT_EQ(doc()->findBlockByNumber(1).layout()->textOption().textDirection(), Qt::LeftToRight);
}

}  // namespace
