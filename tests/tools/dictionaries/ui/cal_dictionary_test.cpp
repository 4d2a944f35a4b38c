// The text-dictionary drawer: a typed word lists its hits and shows the entry; the hit history,
// the keys of the hit table and the hand-offs to the web sheet.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include "diary/diary_globals.h"
#include "platform/notification_center.h"
#include "platform/text_encoding.h"
#include "support/wait_for.h"
#include "tools/dictionaries/ui/cal_dictionary.h"

using namespace pravella;

namespace {

// Writes text as Shift JIS, the encoding the dictionary tests use for their files, making the
// folders first; the ASSERT_TRUE leaves only this helper, not the calling test.
void writeSjis(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(encoding::encode(text, encoding::kShiftJIS));
}

QString dic(const QString& rel) { return textdic::dictionaryFolder() + u'/' + rel; }

// Builds a CalDictionary whose host callbacks record instead of acting. toggle holds the side-view
// number the tool sets, sounds the sounds it names, and launched the bytes given to launchURL.
// webSheet collects the text of each hand-off to the web sheet.
struct Fixture {
  int toggle = 0;
  QStringList sounds;
  QStringList webSheet;
  QByteArray launched;
  std::unique_ptr<CalDictionary> tool;

  // The optional text views stand for the bookmark and month-sheet memos whose selections the tool
  // can search. setToggleStatus hands back the previous number, as the host contract expects.
  explicit Fixture(QTextEdit* bookMarkMemo = nullptr, QTextEdit* monthSheetMemo = nullptr) {
    CalDictionary::Host host;
    host.bookMarkTextView = bookMarkMemo;
    host.monthSheetTextView = monthSheetMemo;
    host.closeAllToggleView = [] {};
    host.setToggleStatus = [this](int n) { return std::exchange(toggle, n); };
    host.toggleStatus = [this] { return toggle; };
    host.playSound = [this](const char* s) { sounds << s; };
    host.launchURL = [this](const QByteArray& b) { launched = b; };
    tool = std::make_unique<CalDictionary>(host);
    tool->awakeFromNib();
    // Registered with the tool as observer object, this catches every openWebSheetAndConnectURL_X
    // post while the tool runs.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("openWebSheetAndConnectURL_X"), tool.get(),
                                                    [this](Notification& n) { webSheet << n.text; });
  }
  // Searches and entries are read aside: the drawer shows their answers a moment later.
  void settle() const {
    // Fails the test unless reading() turns false within the 30000 limit. Every check of hits or
    // entry text must come after it, because reads finish later.
    ASSERT_TRUE(pravella::test::becomesTrue([this] { return !tool->reading(); }, 30000));
  }
  // Sets the combo's edit text, then runs the same action the search button runs.
  void search(const QString& word) {
    tool->wordField()->setEditText(word);
    tool->goSearchAction();
    settle();
  }
};

void writeFixtureDictionary() {
  QString body;
  for (int i = 1; i <= 11; ++i) body += QStringLiteral("line %1\n").arg(i);
  body += QString::fromUtf16(u"ＡＢＣ entry\n more one\n more two\nnext\n");
  writeSjis(dic("eng/body.txt"), body);
  writeSjis(dic("eng/words.TAG"), QString::fromUtf16(u"#\nbody.txt(12)#ＡＢＣ\nbody.txt(1)#ａｂｃｄ\n"
                                                      u"../outside.txt(1)#ａｂｃ\nbody.txt(900)#ａｂｃｅ\n"));
}

}  // namespace

TEST(CalDictionary, TypedWordListsHitsAndShowsTheEntry) {
  writeFixtureDictionary();
  Fixture f;
  ASSERT_EQ(f.tool->dicFileArray().size(), 1);
  f.search("abc");
  // The word field is rewritten to the full-width form the search used.
  EXPECT_EQ(f.tool->wordField()->currentText(), QString::fromUtf16(u"ａｂｃ"));
  ASSERT_EQ(f.tool->hits().size(), 3);  // the ".." line is skipped
  // Columns 0 to 2 hold group, dictionary and word. The first hit's entry is shown at once, with
  // its history line in filePathAndLocation.
  EXPECT_EQ(f.tool->findTable()->item(0, 0)->text(), "words");
  EXPECT_EQ(f.tool->findTable()->item(0, 1)->text(), "body");
  EXPECT_EQ(f.tool->findTable()->item(0, 2)->text(), QString::fromUtf16(u"ＡＢＣ"));
  EXPECT_EQ(f.tool->hitCountField()->text(), "3");
  EXPECT_EQ(f.tool->honbunTextView()->toPlainText(), QString::fromUtf16(u"ＡＢＣ entry more one more two"));
  EXPECT_EQ(f.tool->filePathAndLocation()->text(), "   12\t" + dic("eng/body.txt"));
  // historyArray keeps searched words; shown hits go to rireki instead.
  EXPECT_EQ(f.tool->historyArray(), QStringList({QString::fromUtf16(u"ａｂｃ")}));
  EXPECT_TRUE(f.webSheet.isEmpty());

  // A line number past the end of the body: an empty body.
  f.tool->findTable()->selectRow(2);
  f.tool->selectItemAction();
  f.settle();
  EXPECT_EQ(f.tool->honbunTextView()->toPlainText(), "");

  // Showing the first hit again leaves one entry for it, moved to the end.
  f.tool->findTable()->selectRow(0);
  f.tool->selectItemAction();
  f.settle();
  EXPECT_EQ(f.tool->rireki().entries().size(), 2);
  EXPECT_EQ(f.tool->rireki().entries().last(), "   12\t" + dic("eng/body.txt"));
  EXPECT_TRUE(f.tool->prevButton()->isEnabled());
  EXPECT_FALSE(f.tool->nextButton()->isEnabled());
  f.tool->prevItemAction();
  f.settle();
  EXPECT_EQ(f.tool->filePathAndLocation()->text(), "  900\t" + dic("eng/body.txt"));
  EXPECT_FALSE(f.tool->prevButton()->isEnabled());
  EXPECT_TRUE(f.tool->nextButton()->isEnabled());
}

TEST(CalDictionary, TableKeysStepThroughTheHits) {
  writeFixtureDictionary();
  Fixture f;
  f.search("abc");
  const struct {
    Qt::Key key;
    int row;
  } keys[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0},
              {Qt::Key_Up, 0}};
  for (const auto& k : keys) {
    QTest::keyClick(f.tool->findTable(), k.key);
    EXPECT_EQ(f.tool->findTable()->currentRow(), k.row);
  }
  f.tool->findTable()->setCurrentCell(1, 0);
  QTest::keyClick(f.tool->findTable(), Qt::Key_Return);
  f.settle();
  EXPECT_EQ(f.tool->filePathAndLocation()->text(), "    1\t" + dic("eng/body.txt"));
}

// 520 matching lines: the search stops one past the 500-hit limit, shows 501, puts a warning in
// place of the entry, and records no word in historyArray.
TEST(CalDictionary, TooManyHits) {
  QString index = QStringLiteral("#\n");
  for (int i = 1; i <= 520; ++i) index += QString::fromUtf16(u"b.txt(%1)#ｘ\n").arg(i);
  writeSjis(dic("big/g.TAG"), index);
  Fixture f;
  f.search("x");
  EXPECT_EQ(f.tool->hits().size(), 501);
  EXPECT_EQ(f.tool->hitCountField()->text(), "501");
  EXPECT_EQ(f.tool->honbunTextView()->toPlainText(), "There are too many Items!");
  EXPECT_TRUE(f.tool->historyArray().isEmpty());
}

// With no hits, the word as typed, not its full-width form, goes to the web sheet only while
// useInternet is checked.
TEST(CalDictionary, NoHitsSendsTheTypedWordToTheWebSheet) {
  writeFixtureDictionary();
  Fixture f;
  f.search("zz9");
  EXPECT_TRUE(f.webSheet.isEmpty());  // the switch is off
  f.tool->useInternet()->setChecked(true);
  f.search("zz9");
  EXPECT_EQ(f.webSheet, QStringList({"zz9"}));
  EXPECT_EQ(f.tool->hitCountField()->text(), "0");

  // This notification gives launchURL the word's Shift JIS bytes and plays "Ping".
  NotificationCenter::defaultCenter().post(QStringLiteral("internetSearchOnDic"), QString::fromUtf16(u"辞書"));
  EXPECT_EQ(f.launched, encoding::encode(QString::fromUtf16(u"辞書"), encoding::kShiftJIS));
  EXPECT_TRUE(f.sounds.contains("Ping"));
}

// Each cal_toggleDicSheet post flips the drawer; opening sets the toggle to kToggleNumber.
TEST(CalDictionary, ToggleOpensAsSideView20) {
  Fixture f;
  NotificationCenter::defaultCenter().post(QStringLiteral("cal_toggleDicSheet"));
  EXPECT_EQ(f.toggle, CalDictionary::kToggleNumber);
  EXPECT_FALSE(f.tool->dicDrawer()->isHidden());
  NotificationCenter::defaultCenter().post(QStringLiteral("cal_toggleDicSheet"));
  EXPECT_TRUE(f.tool->dicDrawer()->isHidden());
}

TEST(CalDictionary, SelectionsGoToTheWebSheetAndTheMemoDatabase) {
  writeFixtureDictionary();
  Fixture f;
  f.search("abc");
  QStringList memoSearches;
  NotificationCenter::defaultCenter().addObserver(QStringLiteral("findAllMemoDatabase"), f.tool.get(),
                                                  [&](Notification& n) { memoSearches << n.text; });
  // Sends the body view's selection; with none selected nothing is posted.
  f.tool->internetSearchAction();  // nothing selected
  EXPECT_TRUE(f.webSheet.isEmpty());
  QTextCursor c(f.tool->honbunTextView()->document());
  c.setPosition(0);
  // Positions 0..9 of the entry select "ＡＢＣ entry".
  c.setPosition(9, QTextCursor::KeepAnchor);
  f.tool->honbunTextView()->setTextCursor(c);
  f.tool->internetSearchAction();
  EXPECT_EQ(f.webSheet, QStringList({QString::fromUtf16(u"ＡＢＣ entry")}));

  // An empty word posts nothing to findAllMemoDatabase.
  f.tool->searchAllMemoDataBaseAction(QString());
  f.tool->searchAllMemoDataBaseAction(QStringLiteral("memo word"));
  EXPECT_EQ(memoSearches, QStringList({"memo word"}));

  // The body's selection searched again: "ＡＢＣ" and the full-width forms of its letters.
  c.setPosition(0);
  c.setPosition(3, QTextCursor::KeepAnchor);
  f.tool->honbunTextView()->setTextCursor(c);
  // Searches the body's selection as a new word and finds the same three hits.
  f.tool->searchSelectedItemAction();
  f.settle();
  EXPECT_EQ(f.tool->wordField()->currentText(), QString::fromUtf16(u"ＡＢＣ"));
  EXPECT_EQ(f.tool->hits().size(), 3);
}

TEST(CalDictionary, OpensOnlyWhileSideViewsCanOpen) {
  writeFixtureDictionary();
  Fixture f;
  // SheetCanOpen is a global, so it is set back to 1 right after the calls. Every way in leaves
  // the drawer hidden, the toggle at 0 and no hits: the toggle post, the open action,
  // dictionarySearch, and a search of the selection.
  SheetCanOpen = 0;
  NotificationCenter::defaultCenter().post(QStringLiteral("cal_toggleDicSheet"));
  f.tool->openDicSheetAction();
  f.tool->dictionarySearch(QStringLiteral("abc"));
  f.settle();
  f.tool->searchSelectedItemAction();
  f.settle();
  SheetCanOpen = 1;
  EXPECT_TRUE(f.tool->dicDrawer()->isHidden());
  EXPECT_EQ(f.toggle, 0);
  EXPECT_TRUE(f.tool->hits().isEmpty());

  // A word of one character opens the drawer without a search; two or more are searched.
  f.tool->dictionarySearch(QStringLiteral("a"));
  f.settle();
  EXPECT_FALSE(f.tool->dicDrawer()->isHidden());
  EXPECT_EQ(f.toggle, CalDictionary::kToggleNumber);
  EXPECT_TRUE(f.tool->hits().isEmpty());
  EXPECT_TRUE(f.tool->historyArray().isEmpty());
  // Two or more characters open the drawer and search, showing the first hit's entry.
  f.tool->dictionarySearch(QStringLiteral("abc"));
  f.settle();
  EXPECT_EQ(f.tool->hits().size(), 3);
  EXPECT_EQ(f.tool->filePathAndLocation()->text(), "   12\t" + dic("eng/body.txt"));
}

// Selections in the host's bookmark and month-sheet views are posted to findAllMemoDatabase as
// they stand, a line break included. An empty selection posts nothing.
TEST(CalDictionary, BookmarkAndMonthSheetSelectionsGoToTheMemoDatabase) {
  QTextEdit bookMarkMemo, monthSheetMemo;
  Fixture f(&bookMarkMemo, &monthSheetMemo);
  QStringList memoSearches;
  NotificationCenter::defaultCenter().addObserver(QStringLiteral("findAllMemoDatabase"), f.tool.get(),
                                                  [&](Notification& n) { memoSearches << n.text; });
  const auto select = [](QTextEdit& view, const QString& text, int from, int to) {
    view.setPlainText(text);
    QTextCursor c(view.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    view.setTextCursor(c);
  };
  // Positions 2..8 of "a marked memo" give "marked", and 4..11 of the month text span the line
  // break.
  select(bookMarkMemo, QStringLiteral("a marked memo"), 2, 8);
  select(monthSheetMemo, QStringLiteral("row one\nrow two"), 4, 11);
  f.tool->searchAllMemoDataBaseActionOnBookMarkSheet();
  f.tool->searchAllMemoDataBaseActionOnMonthSheet();
  EXPECT_EQ(memoSearches, QStringList({"marked", "one\nrow"}));

  // Nothing is selected: nothing is searched.
  select(bookMarkMemo, QStringLiteral("a marked memo"), 3, 3);
  select(monthSheetMemo, QStringLiteral("row"), 0, 0);
  f.tool->searchAllMemoDataBaseActionOnBookMarkSheet();
  f.tool->searchAllMemoDataBaseActionOnMonthSheet();
  EXPECT_EQ(memoSearches.size(), 2);
}

// A body of some megabytes: Return in the word field and a click on a hit come back at once;
// the hits, then the entry, follow from the reads aside.
TEST(CalDictionary, ABigBodyIsSearchedAndReadAsideThroughReturnAndAClick) {
  QString body;
  for (int i = 1; i <= 200000; ++i) body += QStringLiteral("entry %1 of the body\n").arg(i);
  body += QString::fromUtf16(u"ＸＹ last entry\n its more\n");
  writeSjis(dic("big/body.txt"), body);
  writeSjis(dic("big/words.TAG"),
            QString::fromUtf16(u"#\nbody.txt(7)#ｘｙｚ\nbody.txt(199999)#ｘｙ\nbody.txt(200001)#ＸＹ\n"));
  Fixture f;
  f.tool->dicDrawer()->resize(500, 600);
  f.tool->dicDrawer()->show();
  QLineEdit* word = f.tool->wordField()->lineEdit();
  word->setFocus();
  // The search starts from Return in the line edit, not from goSearchAction, and reading() is
  // already true when keyClick returns.
  QTest::keyClicks(word, "xy");
  QTest::keyClick(word, Qt::Key_Return);
  EXPECT_TRUE(f.tool->reading());
  f.settle();
  ASSERT_EQ(f.tool->hits().size(), 3);
  EXPECT_EQ(f.tool->honbunTextView()->toPlainText(), "entry 7 of the body");

  dicTableView* table = f.tool->findTable();
  const struct {
    int row;
    const char* entry;
  } cases[] = {{2, "ＸＹ last entry its more"}, {1, "entry 199999 of the body"}};
  for (const auto& c : cases) {
    // A click at the centre of a row's first cell selects it and starts that entry's read; rows 2
    // then 1 are visited.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualItemRect(table->item(c.row, 0)).center());
    EXPECT_TRUE(f.tool->reading());
    f.settle();
    EXPECT_EQ(f.tool->honbunTextView()->toPlainText(), QString::fromUtf8(c.entry));
  }
}
