// The outline drawer on a real memo view: builds, section selection and tint, drags through
// the table's model, duplicates, keys, colour modes and the programs' commands.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "diary/diary_globals.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "platform/notification_center.h"
#include "tools/text/find_replace.h"
#include "tools/text/ui/cal_index.h"
#include "support/wait_for.h"

namespace {

// The fixture ties a CalIndex to a plain QTextEdit through a Host whose callbacks only record what
// the index asks of its window: closes are counted, the toggle status is stored, and sound names
// are collected for the tests to check.
class OutlineDrawer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    CalIndex::Host host;
    host.closeAllToggleView = [this] { ++closes; };
    // std::exchange hands the index the previous status while `toggle` keeps the new one.
    host.setToggleStatus = [this](int s) { return std::exchange(toggle, s); };
    host.toggleStatus = [this] { return toggle; };
    host.playSound = [this](const char* name) { sounds.emplace_back(name); };
    index = std::make_unique<CalIndex>(&memo, host);
    index->awakeFromNib();
    // Lines starting with this character count as headings, matching every text the tests show.
    index->indexCharField()->setText(QStringLiteral("\u25A0"));
    // `sizePosts` counts "showNumOfTextSize" posts; the drag test expects exactly one after a drop
    // onto itself.
    pravella::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("showNumOfTextSize"), &memo, [this](pravella::Notification&) { ++sizePosts; });
  }
  void TearDown() override {
    // The observer's lambda captures `this`, so it must go with the fixture or a later post would
    // reach a destroyed object.
    pravella::NotificationCenter::defaultCenter().removeObservers(&memo);
    // The build test sets this global to 0; it is put back so later tests can open the drawer
    // again.
    SheetCanOpen = 1;
  }

  // Each entry of `indents` sets the left margin of the block at that index, and blocks past the
  // vector keep the default. For example, {0, 30, 60, 0} nests the second and third headings under
  // the first.
  void show(const QString& text, std::vector<double> indents = {}) {
    memo.setPlainText(text);
    for (int i = 0; i < static_cast<int>(indents.size()); ++i) {
      QTextBlockFormat f;
      f.setLeftMargin(indents[static_cast<std::size_t>(i)]);
      QTextCursor(memo.document()->findBlockByNumber(i)).setBlockFormat(f);
    }
    // setBlockFormat marks the document modified, so the flag is cleared last; tests can then tell
    // whether the index itself edited the memo.
    memo.document()->setModified(false);
  }
  QString text() const { return pravella::findtext::documentText(*memo.document()); }
  std::vector<int> selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : index->docIndexField()->selectionModel()->selectedRows()) rows.push_back(i.row());
    // The selection model does not return rows in row order, so they are sorted before comparing.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The caller owns the QMimeData that mimeData returns, hence the unique_ptr. The row is not
  // selected here; tests select it first. The return value is whether the model accepted the move.
  bool drop(int dragged, int onto) {
    QAbstractItemModel* model = index->docIndexField()->model();
    std::unique_ptr<QMimeData> data(model->mimeData({model->index(dragged, 0)}));
    return model->dropMimeData(data.get(), Qt::MoveAction, onto, 0, {});
  }

  // Declared before `index`, so it is destroyed after the CalIndex that holds its address.
  QTextEdit memo;
  std::unique_ptr<CalIndex> index;
  std::vector<std::string> sounds;
  int toggle = 0, closes = 0, sizePosts = 0;
};

TEST_F(OutlineDrawer, BuildingOpensTheDrawerAndChangesNothingInTheMemo) {
  show(QStringLiteral("\u25A0First\nbody\n\u25A0Next"));
  index->showIndexAction();
  EXPECT_EQ(text(), QStringLiteral("\u25A0First\nbody\n\u25A0Next"));
  EXPECT_FALSE(memo.document()->isModified());
  EXPECT_EQ(index->docIndexField()->model()->rowCount(), 2);
  EXPECT_EQ(index->docIndexField()->model()->index(1, 0).data().toString(), QStringLiteral("3"));
  EXPECT_EQ(toggle, CalIndex::kToggleNumber);
  // A build switches the toggle to the outline's number and asks the host to close the other views
  // once.
  EXPECT_EQ(closes, 1);
  // A section moved or copied takes its line end along: the last line gets one then.
  index->docIndexField()->selectRow(1);
  // The sections are "■First\nbody\n" and "■Next". The moved one gains a line end and lands first,
  // which gives "■Next\n■First\nbody\n".
  EXPECT_TRUE(drop(1, 0));
  EXPECT_EQ(text(), QStringLiteral("\u25A0Next\n\u25A0First\nbody\n"));
  EXPECT_TRUE(memo.document()->isModified());
  show(QStringLiteral("\u25A0First\n\u25A0Last"));
  index->showIndexAction();
  index->docIndexField()->selectRow(1);
  // Alt+D duplicates the selected section after itself; the unterminated "■Last" gets its line end
  // first.
  QTest::keyClick(index->docIndexField(), Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(text(), QStringLiteral("\u25A0First\n\u25A0Last\n\u25A0Last\n"));

  show(QStringLiteral("abc"));
  index->showIndexAction();
  EXPECT_EQ(text(), QStringLiteral("abc"));

  // In the list-only window layout nothing opens.
  index->docIndexDrawer()->hide();
  SheetCanOpen = 0;
  show(QStringLiteral("\u25A0First\n\u25A0Second\n"));
  index->showIndexAction();
  EXPECT_FALSE(index->docIndexDrawer()->isVisible());
  // The previous build, of "abc", found no headings, so 0 rows shows the two new headings were
  // never read.
  EXPECT_EQ(index->docIndexField()->model()->rowCount(), 0);  // the last build's rows stay
}

TEST_F(OutlineDrawer, SelectingAHeadingSelectsAndTintsItsSection) {
  // Margins 0, 30 and 60 nest a1 and a2 under A, and B at margin 0 ends A's section.
  show(QStringLiteral("\u25A0A\n\u25A0a1\n\u25A0a2\n\u25A0B\n"), {0, 30, 60, 0});
  index->emphasisSwitch()->setChecked(true);
  index->showIndexAction();
  index->docIndexField()->selectRow(0);
  EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(memo.extraSelections().size(), 1);
  EXPECT_EQ(memo.extraSelections()[0].cursor.selectionStart(), 0);
  // 11 is "■A\n" (3) plus "■a1\n" (4) plus "■a2\n" (4): the tint covers the whole section.
  EXPECT_EQ(memo.extraSelections()[0].cursor.selectionEnd(), 11);
  EXPECT_EQ(memo.textCursor().position(), 0);
  EXPECT_FALSE(memo.document()->isModified());
}

TEST_F(OutlineDrawer, DraggingARowMovesItsSection) {
  show(QStringLiteral("\u25A0A\nx\n\u25A0B\ny\n\u25A0C\nz\n"));
  index->showIndexAction();
  QAbstractItemModel* model = index->docIndexField()->model();
  std::unique_ptr<QMimeData> data(model->mimeData({model->index(0, 0)}));
  EXPECT_EQ(data->text(), QStringLiteral(" [\u25A0A] "));

  index->docIndexField()->selectRow(0);
  // A drop onto its own row is accepted and posts the text-size notice once.
  EXPECT_TRUE(drop(0, 0));  // onto itself
  EXPECT_EQ(sizePosts, 1);
  // Row 1 is the first position after A's own section, so the move is refused with a sound and the
  // text stays as it was.
  EXPECT_FALSE(drop(0, 1));  // right behind its own section
  EXPECT_EQ(sounds.back(), "Basso");
  EXPECT_EQ(text(), QStringLiteral("\u25A0A\nx\n\u25A0B\ny\n\u25A0C\nz\n"));
  // The target row counts in the list before the move, so dropping at 2 puts A after B, and the
  // selection follows A to row 1.
  EXPECT_TRUE(drop(0, 2));
  EXPECT_EQ(text(), QStringLiteral("\u25A0B\ny\n\u25A0A\nx\n\u25A0C\nz\n"));
  EXPECT_EQ(selectedRows(), (std::vector<int>{1}));
}

TEST_F(OutlineDrawer, KeysMoveWrapAndDuplicate) {
  show(QStringLiteral("\u25A0A\nx\n\u25A0B\n"));
  index->showIndexAction();
  QTableView* table = index->docIndexField();
  table->setCurrentIndex(table->model()->index(1, 0));
  // From the last row, Down wraps to row 0, and Up from row 0 wraps back to the last row.
  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(table->currentIndex().row(), 0);
  QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(table->currentIndex().row(), 1);
  table->selectRow(0);
  QTest::keyClick(table, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(text(), QStringLiteral("\u25A0A\nx\n\u25A0A\nx\n\u25A0B\n"));
  EXPECT_EQ(table->model()->rowCount(), 3);
}

TEST_F(OutlineDrawer, ALongMemosOutlineIsReadOffTheWindowsThread) {
  // 150,000 headings: read from a copy of the text on another thread while the window answers,
  // shown through the table's model; an edit's rebuild reads it again the same way.
  QString text;
  for (int i = 0; i < 150000; ++i) text += QStringLiteral("\u25A0h%1\nbody\n").arg(i);
  // The text must exceed this size for the build to take the threaded path.
  ASSERT_GT(text.size(), CalIndex::kReadOnThread);
  show(text);
  memo.resize(400, 300);
  memo.show();
  int ticksWhileReading = 0;
  QTimer tick;
  // A zero-interval timer fires on each pass of the event loop, so ticks counted while building
  // show the window kept answering during the read.
  QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileReading += index->building() ? 1 : 0; });
  tick.start(0);
  // Tools > Outline.
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("cal_openIndexSheet"));
  EXPECT_TRUE(index->building());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !index->building(); }, 60000));
  EXPECT_GT(ticksWhileReading, 0);
  ASSERT_EQ(index->docIndexField()->model()->rowCount(), 150000);
  // Its Rebuild button, clicked.
  QPushButton* rebuild = nullptr;
  for (QPushButton* b : index->docIndexDrawer()->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Rebuild")) rebuild = b;
  ASSERT_NE(rebuild, nullptr);
  // The drawer must be exposed before the click, or the click would hit a button that is not
  // shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(index->docIndexDrawer()));
  ticksWhileReading = 0;
  QTest::mouseClick(rebuild, Qt::LeftButton, {}, rebuild->rect().center());
  EXPECT_TRUE(index->building());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !index->building(); }, 60000));
  EXPECT_GT(ticksWhileReading, 0);
  QTableView* table = index->docIndexField();
  QAbstractItemModel* model = table->model();
  ASSERT_EQ(model->rowCount(), 150000);
  EXPECT_EQ(model->index(149999, 0).data().toString(), QStringLiteral("299999"));
  EXPECT_EQ(model->index(149999, 1).data().toString(), QStringLiteral("\u25A0h149999"));
  EXPECT_EQ(sounds.back(), "Tink");

  // A click on a row far down puts the caret at its heading.
  table->scrollTo(model->index(100000, 1));
  const QPoint at = table->visualRect(model->index(100000, 1)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(memo.textCursor().position(), index->rows()[100000].start);
  // `text` is the local copy, untouched by the memo; 8 characters are the mark, "h" and six
  // digits.
  EXPECT_EQ(text.mid(memo.textCursor().position(), 8), QStringLiteral("\u25A0h100000"));

  // A heading typed at the top: the calendar's rebuild a second after the typing.
  QTextCursor top(memo.document());
  memo.setTextCursor(top);
  // The whole string arrives as one key event. Return then splits the line, so every later heading
  // moves down one line.
  QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QStringLiteral("\u25A0new"), Qt::NoModifier);
  QTest::keyClick(&memo, Qt::Key_Return);
  ticksWhileReading = 0;
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("showIndexAction"));
  EXPECT_TRUE(index->building());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return !index->building(); }, 60000));
  EXPECT_GT(ticksWhileReading, 0);
  ASSERT_EQ(model->rowCount(), 150001);
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("\u25A0new"));
  EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("2"));
}

TEST_F(OutlineDrawer, ColourModesFromPrograms) {
  show(QStringLiteral("\u25A0A\n"));
  index->showIndexAction();
  const pravella::VkRunResult r = pravella::runVkProgram("cal_changeIndexTableForeColor(3);");
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(index->tableFontColorMode(), 3);
  pravella::runVkProgram("cal_toggleIndexTableColor(1);");
  EXPECT_EQ(index->tableFontColorMode(), 0);
  // After mode 2 is set, an out-of-range mode such as 7 or -1 gives 0 rather than leaving 2 in
  // place.
  for (long mode : {7L, -1L}) {
    index->changeTableFontForeColor(2);
    index->changeTableFontForeColor(mode);
    EXPECT_EQ(index->tableFontColorMode(), 0) << mode;
  }
  pravella::runVkProgram("cal_closeIndexSheet(1);");
  // The first close came from the build; the program's close makes the second.
  EXPECT_EQ(closes, 2);
}

}  // namespace
