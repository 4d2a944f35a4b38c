// A document shown in the memo, the memo sheet or the row memo view, which another program then
// moves away, deletes, or whose day folder it moves: the view's save never makes the document
// or its folder again unasked. Ctrl+S asks; Escape and Return keep the text unsaved in the
// view, and only the user's own answer writes it, there again or where they choose. With no one
// to ask (the automatic save, Quit) the edit goes to the recovery folder and the status line
// says so.

#include <QCheckBox>
#include <QMessageBox>
#include <QStatusBar>

#include "editors/recovered_edits.h"
#include "editors/ui/gone_document.h"
#include "shared_documents_fixture.h"
#include "support/folder_snapshot.h"
#include "support/wait_for.h"

namespace {

using namespace day_documents_test;
using pravella::test::becomesTrue;
using pravella::test::FolderSnapshot;

enum class View { Memo, MemoSheet, RowMemo };
enum class Away { Moved, Deleted, DayFolderMoved };
using Place = std::tuple<View, Away>;

class DocumentTakenAway : public SharedDocuments, public testing::WithParamInterface<Place> {
 protected:
  void SetUp() override {
    SharedDocuments::SetUp();
    writeRtfd(doc(), "first");
    writeRtfd(day() + "/Other.rtfd", "other");
    ASSERT_TRUE(QDir().mkpath(outside()));
    open();
    showInMemo("Doc A.rtfd");
    switch (view()) {
      case View::Memo:
        text = memo();
        break;
      case View::MemoSheet:
        pravella::NotificationCenter::defaultCenter().post("openDocumentOnMemo", doc());
        ASSERT_EQ(option->nowMemoPath(), doc());
        text = calendar->memoSheet()->toggleMemoField();
        break;
      case View::RowMemo:
        showInRowMemoView(doc());
        text = list->drawer()->subTextView();
        break;
    }
    ASSERT_TRUE(text->isVisible());
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(text, "edit ");
  }
  View view() const { return std::get<0>(GetParam()); }
  Away away() const { return std::get<1>(GetParam()); }
  QString doc() { return day() + "/Doc A.rtfd"; }
  QString outside() { return QDir::homePath() + "/Elsewhere"; }
  QString year() { return paths::diary() + "/2008"; }

  // Another program (a file manager, mv, rm) takes the document away while it is shown.
  void takeAway() {
    switch (away()) {
      case Away::Moved:
        ASSERT_TRUE(QFile::rename(doc(), outside() + "/Doc A.rtfd"));
        break;
      case Away::Deleted:
        ASSERT_TRUE(QDir(doc()).removeRecursively());
        break;
      case Away::DayFolderMoved:
        ASSERT_TRUE(QFile::rename(day(), outside() + "/28"));
        break;
    }
    // The day list follows the folder (it shows the document no more).
    ASSERT_TRUE(becomesTrue([this] { return !calendar->diaryFiles().contains("Doc A.rtfd"); }));
  }

  // The next question is answered by `key` pressed in it, as a user answers it; its title and
  // buttons are kept.
  void answerWith(Qt::Key key) {
    watchdog.answerDialog("QMessageBox", [this, key](QDialog* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      questions << box->windowTitle();
      buttons.clear();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, key);
      return true;
    });
  }
  // Ctrl+S, the window's Save, in the view.
  void saveByKey() {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
  }
  bool viewHoldsEdits() {
    switch (view()) {
      case View::Memo:
        return window->isWindowModified();
      case View::MemoSheet:
        return calendar->memoSheet()->toggleMemoField()->document()->isModified();
      case View::RowMemo:
        return list->drawer()->durtyButton()->isChecked();
    }
    return false;
  }

  QTextEdit* text = nullptr;
  QStringList questions, buttons;
};

TEST_P(DocumentTakenAway, CtrlSAsksAndWritesOnlyWhereTheUserSays) {
  takeAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside());
  // Escape and Return keep the text unsaved, in the view, written nowhere.
  int asked = 0;
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    answerWith(key);
    saveByKey();
    ASSERT_TRUE(becomesTrue([&] { return questions.size() == asked + 1; }));
    ++asked;
    EXPECT_EQ(s(questions.last()), "Document Moved or Removed");
    EXPECT_EQ(s(text->toPlainText()), "edit first");
    EXPECT_TRUE(viewHoldsEdits());
    EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
    EXPECT_TRUE(elsewhere.unchanged()) << s(elsewhere.changesSince().join(", "));
  }
  // Saving there again is offered only while the document's folder is there.
  EXPECT_EQ(buttons.contains(QString::fromUtf8(pravella::kSaveThereAgain)), away() != Away::DayFolderMoved)
      << s(buttons.join(", "));
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());

  // Elsewhere: the save panel opens on the nearest folder still there, with the document's
  // name; cancelled, it writes nothing.
  answerWith(Qt::Key_E);
  saveByKey();
  ASSERT_TRUE(becomesTrue([&] { return panels.size() == 1; }));
  EXPECT_EQ(questions.size(), asked + 1);
  EXPECT_TRUE(viewHoldsEdits());
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  answerWith(Qt::Key_E);
  panelAnswer = "Doc A kept";
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !viewHoldsEdits(); }));
  asked += 2;
  const QString folder = away() == Away::DayFolderMoved ? paths::diary() + "/2008/02" : day();
  const QString chosen = folder + "/Doc A kept.rtfd";
  EXPECT_EQ(panels, QStringList({"Diary New Document Save:Doc A", "Diary New Document Save:Doc A"}));
  EXPECT_EQ(textOf(chosen), "edit first");
  const QString relative = QDir(year()).relativeFilePath(chosen);
  EXPECT_TRUE(diary.changedOnly({relative})) << s(diary.changesSince({relative}).join(", "));
  EXPECT_TRUE(elsewhere.unchanged()) << s(elsewhere.changesSince().join(", "));
  // The view shows the new document from now on, and saves into it unasked.
  QTest::keyClicks(text, "more ");
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !viewHoldsEdits(); }));
  EXPECT_TRUE(text->toPlainText().contains("more ")) << s(text->toPlainText());
  EXPECT_EQ(s(textOf(chosen)), s(text->toPlainText()));
  EXPECT_EQ(questions.size(), asked);
  EXPECT_TRUE(diary.changedOnly({relative})) << s(diary.changesSince({relative}).join(", "));
  EXPECT_FALSE(QFileInfo::exists(doc()));
  EXPECT_TRUE(becomesTrue([] { return !QFileInfo::exists(paths::recovered()); }))
      << s(QDir(paths::recovered()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", "));
}

// Its day folder still there (saving there again is not offered without it).
class DocumentTakenFromItsFolder : public DocumentTakenAway {};

TEST_P(DocumentTakenFromItsFolder, SavedThereAgainOnlyWhenTheUserSaysSo) {
  takeAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside());
  answerWith(Qt::Key_T);
  saveByKey();
  ASSERT_TRUE(becomesTrue([this] { return !viewHoldsEdits(); }));
  EXPECT_EQ(questions, QStringList{"Document Moved or Removed"});
  EXPECT_EQ(textOf(doc()), "edit first");
  EXPECT_TRUE(diary.changedOnly({"02/28/Doc A.rtfd"}))
      << s(diary.changesSince({"02/28/Doc A.rtfd"}).join(", "));
  EXPECT_TRUE(elsewhere.unchanged()) << s(elsewhere.changesSince().join(", "));
  // Its copy against a crash went with the save, and no empty recovery folder stays behind.
  EXPECT_TRUE(becomesTrue([] { return !QFileInfo::exists(paths::recovered()); }))
      << s(QDir(paths::recovered()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", "));
}

TEST_P(DocumentTakenAway, WithNoOneToAskTheEditGoesToTheRecoveryFolder) {
  takeAway();
  const FolderSnapshot diary = FolderSnapshot::of(year());
  const FolderSnapshot elsewhere = FolderSnapshot::of(outside());
  if (view() == View::Memo) {
    // The automatic save: no question, a line on the status line.
    timer->fire();
    const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(s(kept[0].intended), s(doc()));
    EXPECT_EQ(textOf(kept[0].path), "edit first");
    EXPECT_EQ(s(window->statusBar()->currentMessage()),
              s("\"" + doc() +
                "\" was moved or removed by another program; your unsaved changes to it are kept in \"" +
                kept[0].path + "\" and were not saved there again."));
    EXPECT_TRUE(viewHoldsEdits());
  }
  // Quit: the end goes on, the edit kept in the recovery folder and offered at the next start.
  // The memo, still changed, asks whether to quit as it does for any changed memo.
  if (view() == View::Memo) alertAnswer = 0;
  window->quitAction()->trigger();
  EXPECT_EQ(alerts, view() == View::Memo ? QStringList{"Quit"} : QStringList{});
  EXPECT_TRUE(questions.isEmpty());
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  EXPECT_TRUE(elsewhere.unchanged()) << s(elsewhere.changesSince().join(", "));
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(s(kept[0].intended), s(doc()));
  EXPECT_EQ(kept[0].reason, pravella::RecoveryReason::FailedSave);
  EXPECT_EQ(textOf(kept[0].path), "edit first");
}

std::string placeName(const testing::TestParamInfo<Place>& info) {
  const char* views[] = {"Memo", "MemoSheet", "RowMemoView"};
  const char* ways[] = {"Moved", "Deleted", "DayFolderMoved"};
  return std::string(views[static_cast<int>(std::get<0>(info.param))]) +
         ways[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(ViewsAndWays, DocumentTakenAway,
                         testing::Combine(testing::Values(View::Memo, View::MemoSheet, View::RowMemo),
                                          testing::Values(Away::Moved, Away::Deleted, Away::DayFolderMoved)),
                         placeName);

INSTANTIATE_TEST_SUITE_P(ViewsAndWays, DocumentTakenFromItsFolder,
                         testing::Combine(testing::Values(View::Memo, View::MemoSheet, View::RowMemo),
                                          testing::Values(Away::Moved, Away::Deleted)),
                         placeName);

}  // namespace
