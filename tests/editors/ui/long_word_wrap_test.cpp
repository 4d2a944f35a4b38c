// A memo holding a word longer than a few thousand characters wraps anywhere, in the main memo
// and the memo sheet alike: Qt's wrap at word boundaries lays such a word out again and again
// for every key. Ordinary text keeps breaking at its words.

#include <QClipboard>
#include <QGuiApplication>

#include "diary/ui/day_documents_fixture.h"
#include "editors/ui/cal_option.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/long_word_wrap.h"
#include "support/folder_snapshot.h"

namespace {

using namespace day_documents_test;
using pravella::kLongestWordWrappedAtBoundaries;

class LongWordWrap : public DayDocuments {
 protected:
  QTextEdit* sheet() { return calendar->memoSheet()->toggleMemoField(); }
  void paste(QTextEdit* edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  }
  static bool anywhere(const QTextEdit* edit) { return edit->wordWrapMode() == QTextOption::WrapAnywhere; }
};

struct Pasted {
  const char* what;
  QString text;
  bool anywhere;
};

TEST_F(LongWordWrap, APastedWordLongerThanTheLimitWrapsAnywhereInMemoAndSheet) {
  const int limit = kLongestWordWrappedAtBoundaries;
  const std::vector<Pasted> cases = {
      {"a word at the limit", QString(limit, 'x'), false},
      {"a word one past it", QString(limit + 1, 'x'), true},
      {"Japanese without spaces", QString(limit + 1, QChar(0x3042)), true},
      {"a long line of short words", QString("ab ").repeated(3 * limit), false},
      {"a long word after short lines", "one two\nthree\n" + QString(limit + 1, '7') + " end", true},
      {"tabs between the parts", QString(limit, '1') + "\t" + QString(limit, '2'), false},
  };
  writeRtfd(day() + "/other.rtfd", "other");
  start();
  calendar->openDocumentOnMemo(day() + "/other.rtfd");
  for (QTextEdit* edit : {static_cast<QTextEdit*>(memo()), sheet()}) {
    for (const Pasted& c : cases) {
      SCOPED_TRACE(c.what);
      edit->selectAll();
      paste(edit, c.text);
      ASSERT_EQ(edit->toPlainText(), c.text);
      EXPECT_EQ(anywhere(edit), c.anywhere);
    }
  }
}

TEST_F(LongWordWrap, TypingThatJoinsTwoWordsIntoALongOneWrapsAnywhereAndEmptyingGoesBack) {
  const QString half(kLongestWordWrappedAtBoundaries / 2 + 1, 'q');
  start();
  paste(memo(), half + " " + half);
  EXPECT_FALSE(anywhere(memo()));
  QTextCursor space(memo()->document());
  space.setPosition(half.size());
  memo()->setTextCursor(space);
  QTest::keyClick(memo(), Qt::Key_Delete);  // the space between them
  ASSERT_EQ(memo()->toPlainText(), half + half);
  EXPECT_TRUE(anywhere(memo()));

  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);  // the space back: words again
  ASSERT_EQ(memo()->toPlainText(), half + " " + half);
  EXPECT_FALSE(anywhere(memo()));
  paste(memo(), QString(kLongestWordWrappedAtBoundaries + 1, 'z'));
  EXPECT_TRUE(anywhere(memo()));
  QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_Delete);
  EXPECT_TRUE(memo()->toPlainText().isEmpty());
  EXPECT_FALSE(anywhere(memo()));
}

TEST_F(LongWordWrap, ADocumentReadInWithALongWordWrapsAnywhereAndTheNextOneAtWords) {
  writeRtfd(day() + "/digits.rtfd", "digits:\n" + QString(3 * kLongestWordWrappedAtBoundaries, '9'));
  writeRtfd(day(27) + "/words.rtfd", QString("word ").repeated(5000));
  start();
  ASSERT_EQ(memo()->toPlainText().left(7), "digits:");
  EXPECT_TRUE(anywhere(memo()));

  calendar->openDocumentOnMemo(day() + "/digits.rtfd");
  ASSERT_TRUE(sheet()->toPlainText().startsWith("digits:"));
  EXPECT_TRUE(anywhere(sheet()));
  calendar->openDocumentOnMemo(day(27) + "/words.rtfd");
  ASSERT_TRUE(sheet()->toPlainText().startsWith("word word"));
  EXPECT_FALSE(anywhere(sheet()));
}

// A space typed into the middle of the only long word leaves no word over the limit: ordinary
// words break at their boundaries again.
TEST_F(LongWordWrap, ASpaceTypedIntoTheLongWordGoesBackToWrappingAtWords) {
  const QString half(kLongestWordWrappedAtBoundaries / 2 + 500, 'q');
  start();
  paste(memo(), "some ordinary words\n" + half + half);
  ASSERT_TRUE(anywhere(memo()));
  QTextCursor middle(memo()->document());
  middle.setPosition(int(QString("some ordinary words\n").size() + half.size()));
  memo()->setTextCursor(middle);
  QTest::keyClick(memo(), Qt::Key_Space);
  ASSERT_EQ(memo()->toPlainText(), "some ordinary words\n" + half + " " + half);
  EXPECT_FALSE(anywhere(memo()));
}

// A memo of long lines (digits, words, Japanese), typed into, pasted into, a space deleted and
// put back by undo: Ctrl+S writes the text shown, and nothing else in the day changes.
TEST_F(LongWordWrap, CtrlSOfAMemoOfLongLinesSavesWhatIsShown) {
  const QString digits(20000, '5');
  const QString words = QString("word ").repeated(4000);
  const QString japanese(12000, QChar(0x65E5));
  writeRtfd(day() + "/lines.rtfd", digits + "\n" + words + "\n" + japanese);
  start();
  ASSERT_TRUE(memo()->toPlainText().startsWith("55555"));
  const auto before = pravella::test::FolderSnapshot::of(day());
  QTextCursor at(memo()->document());
  at.setPosition(10000);
  memo()->setTextCursor(at);
  type("abc d");
  QTest::keyClick(memo(), Qt::Key_Backspace);
  QTest::keyClick(memo(), Qt::Key_Backspace);  // "abc" joined to the digits again
  paste(memo(), QString(6000, 'x'));
  at = memo()->textCursor();
  at.setPosition(int(digits.size() + 6003 + 1 + 9));  // after "word word" of the second line
  memo()->setTextCursor(at);
  QTest::keyClick(memo(), Qt::Key_Delete);  // the space: a longer word
  QTest::keyClick(memo(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_End);
  QKeyEvent kana(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xE3\x81\x82"));
  QApplication::sendEvent(memo(), &kana);  // a key of an input method's
  const QString shown = memo()->toPlainText();
  ASSERT_NE(shown, digits + "\n" + words + "\n" + japanese);
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(textOf(day() + "/lines.rtfd"), shown);
  EXPECT_TRUE(before.changedOnly({"lines.rtfd"}));
}

// A long memo changes its wrap in short steps from the top: the paste of a long word at its end
// and the keys typed right behind it all go in, in order, and the memo wraps anywhere.
TEST_F(LongWordWrap, ALongMemoTakesALongWordAndTheKeysBehindItInOrder) {
  const QString words = QString(QString("word ").repeated(20) + "\n").repeated(6500);  // 656,500 characters
  writeRtfd(day() + "/long.rtfd", words);
  start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return memo()->document()->characterCount() > 600000; }));
  ASSERT_GE(memo()->document()->characterCount(), pravella::LongMemoMoves::kWalkFromChars);
  pravella::LongMemoMoves* moves = pravella::LongMemoMoves::of(memo());
  ASSERT_NE(moves, nullptr);
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return memo()->textCursor().atEnd(); }, 120000));
  const QString digits(kLongestWordWrappedAtBoundaries + 1000, '8');
  paste(memo(), digits);
  // The memo is laid out anew in the other wrap from the top, walking down to the caret; what is
  // typed meanwhile waits for it and goes in where the caret is, in order.
  ASSERT_TRUE(QTest::qWaitFor([&] { return moves->walking() || anywhere(memo()); }, 120000));
  QTest::keyClicks(memo(), "xyz");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !moves->walking(); }, 120000));
  ASSERT_TRUE(QTest::qWaitFor([this] { return memo()->toPlainText().endsWith("xyz"); }, 120000));
  EXPECT_EQ(memo()->toPlainText(), words + digits + "xyz");
  EXPECT_TRUE(anywhere(memo()));
  EXPECT_TRUE(memo()->textCursor().atEnd());
}

TEST(LongestUnbrokenRun, CountsCharactersBetweenSpacesTabsAndLineBreaks) {
  using pravella::longestUnbrokenRun;
  EXPECT_EQ(longestUnbrokenRun(QString()), 0);
  EXPECT_EQ(longestUnbrokenRun(QString("   ")), 0);
  EXPECT_EQ(longestUnbrokenRun(QString("ab cde\tf")), 3);
  EXPECT_EQ(longestUnbrokenRun(QString("abcd") + QChar(QChar::ParagraphSeparator) + "xyz"), 4);
  EXPECT_EQ(longestUnbrokenRun(QString("ab") + QChar(QChar::LineSeparator) + "xyz"), 3);
  EXPECT_EQ(longestUnbrokenRun(QString::fromUtf8("あいう えお")), 3);
}

}  // namespace
