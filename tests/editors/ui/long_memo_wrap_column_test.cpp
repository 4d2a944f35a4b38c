// A long memo whose editor wraps its lines at a number of characters is laid out by Qt's layout,
// which alone is told that number: read in so, or switched to it while laid out by paragraph,
// its lines end at the column, not at the view's width.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "editors/ui/long_memo_layout.h"

namespace {

constexpr int kColumn = 30;

// 6,000 paragraphs of 99 characters: over the length from which a memo is laid out by
// paragraph.
QString longText() {
  return (QStringLiteral("word ").repeated(19) + QStringLiteral("last\n")).repeated(6000);
}

// The first paragraph's lines, laid out as shown: each no longer than the column, and as many
// as the column makes of it.
void expectWrappedAtTheColumn(QTextEdit& edit) {
  const QTextBlock first = edit.document()->firstBlock();
  (void)edit.document()->documentLayout()->blockBoundingRect(first);
  const QTextLayout* layout = first.layout();
  ASSERT_TRUE(layout);
  ASSERT_GE(layout->lineCount(), first.length() / kColumn);
  for (int i = 0; i < layout->lineCount(); ++i)
    EXPECT_LE(layout->lineAt(i).textLength(), kColumn) << "line " << i;
}

void readIn(QTextEdit& edit) {
  pravella::ParkedWhileLoading parked(&edit);
  edit.setPlainText(longText());
}

class WrapColumn : public testing::Test {
 protected:
  void SetUp() override {
    edit_.resize(900, 400);
    edit_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
  }
  QTextEdit edit_;
};

TEST_F(WrapColumn, ALongMemoReadInWrappedAtAColumnKeepsQtsLayout) {
  edit_.setLineWrapColumnOrWidth(kColumn);
  edit_.setLineWrapMode(QTextEdit::FixedColumnWidth);
  readIn(edit_);
  EXPECT_FALSE(pravella::laidOutByParagraph(*edit_.document()));
  expectWrappedAtTheColumn(edit_);
}

TEST_F(WrapColumn, ALongMemoLaidOutByParagraphGetsQtsLayoutWhenWrappedAtAColumn) {
  readIn(edit_);
  ASSERT_TRUE(pravella::laidOutByParagraph(*edit_.document()));
  edit_.setLineWrapColumnOrWidth(kColumn);
  edit_.setLineWrapMode(QTextEdit::FixedColumnWidth);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !pravella::laidOutByParagraph(*edit_.document()); }));
  expectWrappedAtTheColumn(edit_);
  // Typed into, it stays so.
  edit_.setFocus();
  QTest::keyClicks(&edit_, QStringLiteral("typed"));
  QApplication::processEvents();  // where a change of layout would be made
  QApplication::processEvents();
  EXPECT_FALSE(pravella::laidOutByParagraph(*edit_.document()));
  EXPECT_TRUE(edit_.document()->firstBlock().text().startsWith(QStringLiteral("typed")));
  expectWrappedAtTheColumn(edit_);
}

}  // namespace
