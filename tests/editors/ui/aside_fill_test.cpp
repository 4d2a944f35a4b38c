// A document read aside is built into a memo in steps: each step is one change of the memo's
// document (its listeners hear of it once, not at every paragraph), the read never becomes an
// edit that undo takes back, and a build given up halfway leaves the memo editing as before.
// Whether the memo holds a right-to-left letter is told by the read: a memo without one is laid
// out left to right until one is typed, a right-to-left letter deep inside (or typed between
// the steps) reads right to left.

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "editors/ui/long_memo_layout.h"
#include "editors/ui/memo_edit.h"
#include "editors/ui/tall_document_read.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "support/wait_for.h"

namespace {

using namespace pravella;

constexpr int kParagraphs = 3000;
// Far more than one step builds.
constexpr int kManyParagraphs = 100000;

// `letter` (an RTF \uN escape), when given, begins paragraph `at`.
QByteArray paragraphsRtf(int paragraphs = kParagraphs, int at = -1, const QByteArray& letter = {}) {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fmodern Courier;}\\f0\\fs24\n";
  for (int i = 0; i < paragraphs; ++i)
    rtf += (i == at ? letter : QByteArray()) + "line " + QByteArray::number(i) + "\\par\n";
  return rtf + "}";
}

struct Filled {
  int steps = 0;
  bool done = false;
};

class AsideFill : public testing::Test {
 protected:
  void SetUp() override {
    memo_.resize(400, 300);
    memo_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo_));
    memo_.setPlainText(QStringLiteral("held before"));
    QObject::connect(memo_.document(), &QTextDocument::contentsChange, &memo_, [this] { ++changes_; });
  }

  // Fills the memo with the paragraphs, `stepsWanted` steps at most before it is given up
  // (0: never given up).
  const Filled& fill(int stepsWanted, int paragraphs = kParagraphs) {
    return fillWith(stepsWanted, paragraphsRtf(paragraphs));
  }
  const Filled& fillWith(int stepsWanted, const QByteArray& rtf) {
    fillAside(
        &memo_, rtf::SteppedRead::parse(rtf),
        [this, stepsWanted] { return stepsWanted == 0 || filled_.steps < stepsWanted; },
        [this](const std::function<void()>& step) {
          ++filled_.steps;
          step();
        },
        [this] { filled_.done = true; });
    return filled_;
  }

  void type(const QString& keys) {
    memo_.setFocus();
    QTest::keyClicks(&memo_, keys);
  }

  Qt::LayoutDirection direction(int block) { return memo_.document()->findBlockByNumber(block).textDirection(); }

  MemoEdit memo_;
  int changes_ = 0;
  Filled filled_;
};

TEST_F(AsideFill, EachStepIsOneChangeAndTheReadIsNoEditToUndo) {
  changes_ = 0;
  const Filled& filled = fill(0);
  ASSERT_TRUE(test::becomesTrue([&] { return filled.done; }, 60000));
  EXPECT_FALSE(layoutParked(*memo_.document()));
  EXPECT_EQ(memo_.document()->blockCount(), kParagraphs + 1);
  EXPECT_EQ(memo_.document()->findBlockByNumber(kParagraphs - 1).text(), QStringLiteral("line 2999"));
  // One change for each step however many paragraphs it builds, besides the emptying and the
  // layout parked and let go again (each told as a change of all of it).
  EXPECT_LE(changes_, filled.steps + 4) << filled.steps << " steps";
  EXPECT_FALSE(memo_.document()->isUndoAvailable());

  // Typing and its undo by key: only what was typed goes, never the read.
  type(QStringLiteral("ab"));
  EXPECT_TRUE(plainTextOf(*memo_.document()).startsWith(QStringLiteral("abline 0\n")));
  QTest::keyClick(&memo_, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&memo_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(plainTextOf(*memo_.document()).startsWith(QStringLiteral("line 0\nline 1\n")));
  EXPECT_EQ(memo_.document()->blockCount(), kParagraphs + 1);
}

TEST_F(AsideFill, ABuildGivenUpHalfwayLeavesTheMemoEditingAndUndoingAsBefore) {
  const Filled& filled = fill(1, kManyParagraphs);
  // The step that finds it given up lets the layout go.
  ASSERT_TRUE(test::becomesTrue([&] { return !layoutParked(*memo_.document()); }));
  ASSERT_FALSE(filled.done);
  const QString left = plainTextOf(*memo_.document());
  changes_ = 0;
  memo_.moveCursor(QTextCursor::End);
  type(QStringLiteral("xy"));
  // Each key is a change heard at once: no edit of the build was left open.
  EXPECT_EQ(changes_, 2);
  EXPECT_EQ(plainTextOf(*memo_.document()), left + QStringLiteral("xy"));
  QTest::keyClick(&memo_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(plainTextOf(*memo_.document()), left);
  EXPECT_TRUE(memo_.document()->isUndoRedoEnabled());
}

const QString kAleph = QString(QChar(0x05D0));

TEST_F(AsideFill, ARightToLeftLetterDeepInsideReadsRightToLeftThereAndOneTypedLaterToo) {
  // Hebrew and Arabic, in the last paragraphs of a build of many steps.
  for (const QByteArray& letter : {QByteArray("\\u1488?"), QByteArray("\\u1576?")}) {
    SCOPED_TRACE(letter.toStdString());
    filled_ = {};
    const int deep = kManyParagraphs - 10;
    const Filled& filled = fillWith(0, paragraphsRtf(kManyParagraphs, deep, letter));
    ASSERT_TRUE(test::becomesTrue([&] { return filled.done; }, 60000));
    ASSERT_GT(filled.steps, 2);
    EXPECT_FALSE(assumedLeftToRight(*memo_.document()));
    EXPECT_EQ(direction(0), Qt::LeftToRight);
    EXPECT_EQ(direction(deep), Qt::RightToLeft);
  }

  // Without one the memo is laid out left to right, until one is typed at its top.
  filled_ = {};
  const Filled& latin = fill(0, kManyParagraphs);
  ASSERT_TRUE(test::becomesTrue([&] { return latin.done; }, 60000));
  EXPECT_TRUE(assumedLeftToRight(*memo_.document()));
  EXPECT_EQ(direction(0), Qt::LeftToRight);
  memo_.setFocus();
  memo_.moveCursor(QTextCursor::Start);
  QTest::sendKeyEvent(QTest::Click, &memo_, static_cast<Qt::Key>(0x05D0), kAleph, Qt::NoModifier);
  EXPECT_TRUE(plainTextOf(*memo_.document()).startsWith(kAleph + QStringLiteral("line 0\n")));
  EXPECT_FALSE(assumedLeftToRight(*memo_.document()));
  EXPECT_EQ(direction(0), Qt::RightToLeft);
  EXPECT_EQ(direction(1), Qt::LeftToRight);
}

TEST_F(AsideFill, ARightToLeftLetterTypedBetweenTheStepsCountsThoughTheReadHeldNone) {
  const Filled& filled = fill(0, kManyParagraphs);
  // The first step has run; the next waits for the event loop.
  ASSERT_FALSE(filled.done);
  memo_.setFocus();
  memo_.moveCursor(QTextCursor::Start);
  QTest::sendKeyEvent(QTest::Click, &memo_, static_cast<Qt::Key>(0x05D0), kAleph, Qt::NoModifier);
  ASSERT_TRUE(plainTextOf(*memo_.document()).contains(kAleph));
  ASSERT_TRUE(test::becomesTrue([&] { return filled.done; }, 60000));
  EXPECT_FALSE(assumedLeftToRight(*memo_.document()));
  const int block = memo_.document()->find(kAleph).blockNumber();
  EXPECT_EQ(direction(block), Qt::RightToLeft);
}

}  // namespace
