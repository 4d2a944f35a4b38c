// A document another program took away while more than one view holds edits of it, while a
// view then moves on, while the automatic save runs, or while the question about it is up: each
// view's text ends in a document or in the recovery folder, nothing is made again where the
// document was, and nothing that stands there is written over unasked.

#include <QMessageBox>
#include <QStatusBar>
#include <csignal>

#include "editors/recovered_edits.h"
#include "platform/end_signals.h"
#include "shared_documents_fixture.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesTrue;
using pravella::test::FolderSnapshot;

class DocumentTakenFromViews : public SharedDocuments {
 protected:
  void SetUp() override {
    SharedDocuments::SetUp();
    writeRtfd(doc(), "first");
    writeRtfd(day() + "/Other.rtfd", "other");
    ASSERT_TRUE(QDir().mkpath(outside()));
    open();
    showInMemo("Doc A.rtfd");
  }
  QString doc() { return day() + "/Doc A.rtfd"; }
  QString outside() { return QDir::homePath() + "/Elsewhere"; }
  QString year() { return paths::diary() + "/2008"; }
  void typeInto(QTextEdit* text, const QString& words) {
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(text, words);
  }
  // mv from outside; the day list follows.
  void moveAway() {
    ASSERT_TRUE(QFile::rename(doc(), outside() + "/Doc A.rtfd"));
    ASSERT_TRUE(becomesTrue([this] { return !calendar->diaryFiles().contains("Doc A.rtfd"); }));
  }
  // Every text kept in the recovery folder, and whether `words` stands in one of them.
  bool kept(const QString& words) {
    for (const pravella::RecoveredEdit& e : pravella::recoveredEdits())
      if (textOf(e.path).contains(words)) return true;
    return false;
  }
  bool offered(const QString& words) {
    for (const pravella::RecoveredEdit& e : pravella::recoveredEditsToOffer())
      if (textOf(e.path).contains(words)) return true;
    return false;
  }
  QString keptList() {
    QStringList all;
    for (const pravella::RecoveredEdit& e : pravella::recoveredEdits()) all << e.path + "=" + textOf(e.path);
    return all.join(" | ");
  }
};

// Two views hold their own edit of the document when it is moved away; Quit keeps both edits,
// and the next start offers both.
enum class View { Memo, MemoSheet, RowMemo };
using TwoViews = std::tuple<View, View, bool>;  // the second: by SIGTERM

class DocumentTakenFromTwoViews : public DocumentTakenFromViews,
                                  public testing::WithParamInterface<TwoViews> {
 protected:
  QTextEdit* show(View view) {
    switch (view) {
      case View::Memo:
        return memo();
      case View::MemoSheet:
        pravella::NotificationCenter::defaultCenter().post("openDocumentOnMemo", doc());
        EXPECT_EQ(option->nowMemoPath(), doc());
        return calendar->memoSheet()->toggleMemoField();
      case View::RowMemo:
        showInRowMemoView(doc());
        return list->drawer()->subTextView();
    }
    return nullptr;
  }
};

// Quit, or SIGTERM raised for real, with each view holding its own edit.
TEST_P(DocumentTakenFromTwoViews, TheEndKeepsTheEditOfEach) {
  const bool bySignal = std::get<2>(GetParam());
  bool ended = false;
  std::unique_ptr<pravella::EndSignals> endSignals;
  if (bySignal) {
    calendar->setTerminator([&] { ended = true; });
    endSignals = std::make_unique<pravella::EndSignals>([this](int) { calendar->terminateUnattended(); });
  }
  QTextEdit* first = show(std::get<0>(GetParam()));
  ASSERT_TRUE(first->isVisible());
  typeInto(first, "first view ");
  QTextEdit* second = show(std::get<1>(GetParam()));
  ASSERT_TRUE(second->isVisible());
  typeInto(second, "second view ");
  ASSERT_TRUE(first->toPlainText().contains("first view")) << s(first->toPlainText());
  moveAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  if (bySignal) {
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(becomesTrue([&] { return ended; }, 20000));
  } else {
    alertAnswer = 0;
    window->quitAction()->trigger();
  }
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  EXPECT_TRUE(kept("first view")) << s(keptList());
  EXPECT_TRUE(kept("second view")) << s(keptList());
  EXPECT_TRUE(offered("first view")) << s(keptList());
  EXPECT_TRUE(offered("second view")) << s(keptList());
}

std::string pairName(const testing::TestParamInfo<TwoViews>& info) {
  const char* views[] = {"Memo", "MemoSheet", "RowMemoView"};
  return std::string(views[static_cast<int>(std::get<0>(info.param))]) + "And" +
         views[static_cast<int>(std::get<1>(info.param))] + (std::get<2>(info.param) ? "Sigterm" : "Quit");
}

INSTANTIATE_TEST_SUITE_P(Pairs, DocumentTakenFromTwoViews,
                         testing::Values(TwoViews{View::Memo, View::MemoSheet, false},
                                         TwoViews{View::Memo, View::RowMemo, false},
                                         TwoViews{View::MemoSheet, View::RowMemo, false},
                                         TwoViews{View::Memo, View::MemoSheet, true},
                                         TwoViews{View::Memo, View::RowMemo, true},
                                         TwoViews{View::MemoSheet, View::RowMemo, true}),
                         pairName);

// The memo sheet's edit of a document moved away, then the sheet moves on (another document
// opened on it) or is closed by its close button, Escape to every question; Quit then keeps it.
class MemoSheetMovesOn : public DocumentTakenFromViews, public testing::WithParamInterface<bool> {};

TEST_P(MemoSheetMovesOn, QuitThenKeepsTheEdit) {
  pravella::NotificationCenter::defaultCenter().post("openDocumentOnMemo", doc());
  ASSERT_EQ(option->nowMemoPath(), doc());
  QTextEdit* sheet = calendar->memoSheet()->toggleMemoField();
  typeInto(sheet, "sheet words ");
  moveAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  for (int i = 0; i < 3; ++i) watchdog.escape();
  alertAnswer = 0;
  if (GetParam())
    clickCloseButton(calendar->memoSheet());
  else
    pravella::NotificationCenter::defaultCenter().post("openDocumentOnMemo", day() + "/Other.rtfd");
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(doc()));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  // Whether the sheet still shows it or not, Quit keeps it where the next start offers it.
  window->quitAction()->trigger();
  EXPECT_TRUE(offered("sheet words")) << s(keptList()) << " / " << s(watchdog.answered().join(", "));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
}

INSTANTIATE_TEST_SUITE_P(OtherOrClosed, MemoSheetMovesOn, testing::Bool());

// The automatic save of a document moved away, again after more typing: one copy, the latest
// text, offered; the status line says so.
TEST_F(DocumentTakenFromViews, AutomaticSavesKeepTheLatestEditOnce) {
  typeInto(memo(), "one ");
  moveAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  timer->fire();
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(memo(), " two");
  timer->fire();
  EXPECT_TRUE(window->statusBar()->currentMessage().contains("moved or removed by another program"))
      << s(window->statusBar()->currentMessage());
  const QList<pravella::RecoveredEdit> all = pravella::recoveredEdits();
  ASSERT_EQ(all.size(), 1) << s(keptList());
  EXPECT_EQ(s(textOf(all[0].path)), "one first two");
  alertAnswer = 0;
  window->quitAction()->trigger();
  EXPECT_TRUE(offered("one first two")) << s(keptList());
  EXPECT_EQ(pravella::recoveredEdits().size(), 1) << s(keptList());
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
}

// While the question is up, another program puts a document of that name back (a sync tool
// restores it); "Save It There Again" then must not write over it unasked.
TEST_F(DocumentTakenFromViews, SavedThereAgainNeverWritesOverWhatCameMeanwhile) {
  typeInto(memo(), "memo words ");
  moveAway();
  QStringList asked;
  watchdog.answerDialog("QMessageBox", [&](QDialog* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    asked << box->windowTitle();
    if (asked.size() == 1) {
      writeRtfd(doc(), "came meanwhile");
      QTest::keyClick(box, Qt::Key_T);
    } else {
      QTest::keyClick(box, Qt::Key_Escape);
    }
    return true;
  });
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(becomesTrue([&] { return !asked.isEmpty(); }));
  QCoreApplication::processEvents();
  // The document that came meanwhile is still somewhere: in place, beside it, or in the Trash.
  bool found = textOf(doc()) == "came meanwhile";
  for (const QString& name : QDir(day()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    found = found || textOf(day() + "/" + name) == "came meanwhile";
  for (const QString& name : QDir(paths::trash() + "/files").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    found = found || textOf(paths::trash() + "/files/" + name) == "came meanwhile";
  EXPECT_TRUE(found) << s(asked.join(", ")) << " / " << s(textOf(doc()));
  EXPECT_TRUE(kept("memo words") || textOf(doc()).contains("memo words") ||
              memo()->toPlainText().contains("memo words"));
}

// The memo's edit of a document moved away, then the memo moves on (New, a day, a month, a row): whatever the
// user answers (Escape to every question), the edit is still shown or kept.
class MemoMovesOn : public DocumentTakenFromViews, public testing::WithParamInterface<int> {};

TEST_P(MemoMovesOn, TheEditIsShownOrKept) {
  typeInto(memo(), "memo words ");
  moveAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  for (int i = 0; i < 3; ++i) watchdog.escape();
  alertAnswer = 0;
  switch (GetParam()) {
    case 0:
      QTest::mouseClick(memoButton(0), Qt::LeftButton);  // "New"
      break;
    case 1:
      QTest::mouseClick(window->dayCell(27 + calendar->startOffset() - 1), Qt::LeftButton);
      break;
    case 2:
      QTest::mouseClick(window->incMonthButton(), Qt::LeftButton);
      break;
    case 3:
      clickRow(static_cast<int>(calendar->diaryFiles().indexOf("Other.rtfd")));
      break;
  }
  QCoreApplication::processEvents();
  const bool shown = memo()->toPlainText().contains("memo words");
  EXPECT_TRUE(shown || kept("memo words")) << s(memo()->toPlainText()) << " / " << s(keptList());
  EXPECT_FALSE(QFileInfo::exists(doc()));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
}

INSTANTIATE_TEST_SUITE_P(NewDayMonthRow, MemoMovesOn, testing::Values(0, 1, 2, 3));

}  // namespace
