#pragma once
// A Replace All in steps on a long memo of the whole window, made by the search panel's button:
// the start of the tests of its undo and redo by every way the user has.

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "app/app_fixture.h"
#include "app/desk_tools.h"
#include "editors/ui/long_memo_layout.h"
#include "tools/text/ui/cal_doc_search.h"

namespace app_test {

class LongReplaceAll : public App {
 protected:
  // 9,100 lines of "alpha beta" in the memo, each "beta" made "gamma" by a click at Replace All;
  // `before` and `after` are the memo's texts.
  void replaceAllInALongMemo(QString& before, QString& after) {
    CalDocSearch* search = app->deskTools().docSearch();
    before.clear();
    for (int i = 0; i < 9100; ++i) before += QStringLiteral("alpha beta\n");
    memo()->setFocus();
    setMemo(before, 0, 0);
    typeShortcut(action("openSearchSheetAction")->shortcut());
    QTest::keyClicks(search->findStringField(), "beta");
    QTest::keyClicks(search->replaceStringField(), "gamma");
    QPushButton* replaceAll = nullptr;
    for (QPushButton* b : search->panel()->findChildren<QPushButton*>())
      if (b->text() == "Replace All") replaceAll = b;
    ASSERT_NE(replaceAll, nullptr);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    // Long enough to go in steps.
    ASSERT_TRUE(search->replacing());
    ASSERT_TRUE(waitFor([search] { return !search->replacing(); }, 60000));
    after = before;
    after.replace("beta", "gamma");
    ASSERT_EQ(memo()->toPlainText(), after);
    EXPECT_EQ(window().statusBar()->currentMessage(), CalDocSearch::replacedMessage(9100, 9100, false));
    EXPECT_EQ(memo()->textCursor().position(), 0);
  }
  // The undo or redo of a Replace All made in spans goes in turns, the memo's input held.
  void untilUnheld() {
    ASSERT_TRUE(waitFor([this] { return !pravella::LongMemoMoves::of(memo())->walking(); }, 60000));
  }
};

}  // namespace app_test
