// A document shown in a view leaves its place by any way the user has: the finder's Move
// Marked, a rename by the finder's name field, the day list's row or the memo's name field, a
// delete from the finder, Delete Marked or the day list. Every view that may show it (the memo,
// the memo sheet, the row memo view, the table drawer) follows a move: it shows the document at
// its new place, and what is typed there afterwards is saved there by Ctrl+S, never at the old
// place. Sent to the Trash, the document is written back by nothing: an edit held at that moment
// ends where the way takes it (saved before a side view made way for the finder, kept in the
// recovery folder, or let go with the document the user deleted from the memo's own list), and
// Quit writes nothing into the diary.

#include <QCheckBox>
#include <QDockWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>

#include "diary/ui/month_diary_drawer.h"
#include "editors/recovered_edits.h"
#include "shared_documents_fixture.h"
#include "support/folder_panel.h"
#include "support/folder_snapshot.h"
#include "tools/text/sheet_table.h"
#include "tools/text/ui/cal_sheet_table.h"

namespace {

using namespace day_documents_test;
using pravella::test::FolderSnapshot;

// What Quit writes besides the views' saves: the list of recent memos.
const QString kRecentMemos = "diary/Preferences/recentMemo.dat";

enum class View { Memo, MemoSheet, RowMemo, TableDrawer };
enum class Way {
  FinderMoveMarked,
  FinderMoveMarkedAway,  // out of the diary
  FinderRename,
  DayListRename,
  NameFieldRename,
  FinderDelete,
  FinderDeleteMarked,
  DayListDelete
};

// Where the edit held when the document went to the Trash ends.
enum class Edit { InTrash, InRecovery, LetGo };

const char* nameOf(View v) {
  switch (v) {
    case View::Memo:
      return "Memo";
    case View::MemoSheet:
      return "MemoSheet";
    case View::RowMemo:
      return "RowMemo";
    case View::TableDrawer:
      return "TableDrawer";
  }
  return "";
}

const char* nameOf(Way w) {
  switch (w) {
    case Way::FinderMoveMarked:
      return "FinderMoveMarked";
    case Way::FinderMoveMarkedAway:
      return "FinderMoveMarkedAway";
    case Way::FinderRename:
      return "FinderRename";
    case Way::DayListRename:
      return "DayListRename";
    case Way::NameFieldRename:
      return "NameFieldRename";
    case Way::FinderDelete:
      return "FinderDelete";
    case Way::FinderDeleteMarked:
      return "FinderDeleteMarked";
    case Way::DayListDelete:
      return "DayListDelete";
  }
  return "";
}

bool trashes(Way w) {
  return w == Way::FinderDelete || w == Way::FinderDeleteMarked || w == Way::DayListDelete;
}
bool usesFinder(Way w) {
  return w == Way::FinderMoveMarked || w == Way::FinderMoveMarkedAway || w == Way::FinderRename ||
         w == Way::FinderDelete || w == Way::FinderDeleteMarked;
}

class DocumentLeavesItsPlace : public SharedDocuments,
                               public testing::WithParamInterface<std::tuple<View, Way>> {
 protected:
  void TearDown() override {
    tables.reset();
    SharedDocuments::TearDown();
  }

  View view() const { return std::get<0>(GetParam()); }
  Way way() const { return std::get<1>(GetParam()); }
  QString doc() { return day() + "/A.rtf"; }
  // The diary's folder and, beside it, a folder of the user's outside the diary.
  QString documents() { return QFileInfo(pravella::paths::diary()).absolutePath(); }
  QString elsewhere() { return documents() + "/Elsewhere"; }

  // A.rtf ("first <prices>", a plain RTF file) with its table "prices", and Other.rtfd; the
  // main window with the month list, the finder and the table drawer, as the application wires
  // them.
  void makeDocumentsAndOpen() {
    QDir().mkpath(day());
    QTextDocument text;
    text.setPlainText("first <prices>");
    ASSERT_TRUE(pravella::writeRtfFile(doc(), text).ok);
    pravella::sheet::SheetTable table;
    table.setCell(0, 1, "12");
    ASSERT_TRUE(table.save(day() + "/A.tbld", "prices").ok);
    writeRtfd(day() + "/Other.rtfd", "other");
    QDir().mkpath(day(29));
    QDir().mkpath(elsewhere());
    open();
    CalSheetTable::Host host;
    Calcndar* c = calendar.get();
    host.closeAllToggleView = [c] { c->closeAllToggleView(); };
    host.setToggleStatus = [c](int status) { return c->setToggleStatus(status); };
    host.addSideView = [c](QDockWidget* dock) { c->addSideView(dock); };
    host.nowDisplayedDocument = [c] { return c->nowDisplayedDocument(); };
    tables = std::make_unique<CalSheetTable>(host);
    tables->awakeFromNib();
    alertAnswer = 2;  // the day list's "Delete"
  }

  // The view of the parameter shows A.rtf, opened by the user's clicks and keys; the memo shows
  // it too where the view or the way needs it, else Other.
  void showInTheView() {
    const bool memoShowsIt =
        view() == View::Memo || view() == View::TableDrawer || way() == Way::NameFieldRename;
    showInMemo(memoShowsIt ? "A.rtf" : "Other.rtfd");
    switch (view()) {
      case View::Memo:
        break;
      case View::MemoSheet: {
        // A click on the row's number opens the document on the memo sheet.
        calendar->setClickNumberOnDiaryFileTable(1);
        const int row = static_cast<int>(calendar->diaryFiles().indexOf("A.rtf"));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table()->visualItemRect(table()->item(row, 0)).center());
        ASSERT_EQ(option->nowMemoPath(), doc());
        break;
      }
      case View::RowMemo:
        showInRowMemoView(doc());
        break;
      case View::TableDrawer:
        openTableAtCaret();
        break;
    }
    ASSERT_EQ(shownText(), view() == View::TableDrawer ? "12" : "first <prices>");
  }

  void openTableAtCaret() {
    backInTheWindow();
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 8; ++i) QTest::keyClick(memo(), Qt::Key_Right);
    QTest::keyClick(memo(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(tables->sheetTableDrawer()->isVisible());
  }
  // Shown again by the user where the finder made the side view make way.
  void showTheViewAgain() {
    switch (view()) {
      case View::Memo:
        break;
      case View::MemoSheet:
        if (!calendar->memoSheet()->isVisible()) {
          backInTheWindow();
          memo()->setFocus();
          QTest::keyClick(memo(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        }
        ASSERT_TRUE(calendar->memoSheet()->isVisible());
        break;
      case View::RowMemo:
        if (!list->drawer()->isVisible()) {
          backInTheWindow();
          table()->setFocus();  // no text view to search from: the drawer opens as it was
          QTest::keyClick(table(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        }
        ASSERT_TRUE(list->drawer()->isVisible());
        break;
      case View::TableDrawer:
        if (!tables->sheetTableDrawer()->isVisible()) openTableAtCaret();
        break;
    }
  }
  QTextEdit* textView() {
    switch (view()) {
      case View::MemoSheet:
        return calendar->memoSheet()->toggleMemoField();
      case View::RowMemo:
        return list->drawer()->subTextView();
      default:
        return memo();
    }
  }
  QString shownText() {
    if (view() == View::TableDrawer) return tables->sheetTableView()->model()->index(cellRow_, 1).data().toString();
    return textView()->toPlainText();
  }
  // The path the view shows (the table drawer's: its memo's).
  QString shownPath() {
    switch (view()) {
      case View::MemoSheet:
        return option->nowMemoPath();
      case View::RowMemo:
        return list->nowDisplayedDocPath();
      default:
        return calendar->nowDisplayedDocument();
    }
  }
  // Typed into the view: at the start of the text, or into the next cell of the table.
  void typeIntoTheView(const QString& text) {
    if (view() == View::TableDrawer) {
      QTableView* sheet = tables->sheetTableView();
      const QRect cell = sheet->visualRect(sheet->model()->index(++cellRow_, 1));
      QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
      QTest::keyClick(sheet, Qt::Key_F2);
      auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(editor, nullptr);
      QTest::keyClicks(editor, text);
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();  // the editor commits once it closed
      return;
    }
    QTextEdit* edit = textView();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  // Back in the main window after a finder panel, as a click on it brings it back.
  void backInTheWindow() {
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
  }
  void clickMonthListRow() {
    backInTheWindow();
    auto* rows = list->drawer()->monthDiaryField();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rows->visualItemRect(rows->item(0, 1)).center());
  }
  void pressSave() {
    backInTheWindow();
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  }

  void markInFinder() {
    QTest::mouseClick(finder->markSwitch(), Qt::LeftButton);
    ASSERT_TRUE(finder->markSwitch()->isChecked());
  }
  void typeNewName(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "B");
    QTest::keyClick(field, Qt::Key_Return);
  }

  // The way of the parameter, through the widgets the user uses; the path the document has
  // afterwards (empty when it went to the Trash).
  QString leaveByTheWay() {
    if (usesFinder(way())) clickInFinder(day(), "A.rtf");
    switch (way()) {
      case Way::FinderMoveMarked:
      case Way::FinderMoveMarkedAway: {
        const QString target = way() == Way::FinderMoveMarked ? day(29) : elsewhere();
        markInFinder();
        pravella::test::chooseFolderInPanels(watchdog, target);
        QTest::mouseClick(finderButton("Move Marked"), Qt::LeftButton);
        return target + "/A.rtf";
      }
      case Way::FinderRename:
        typeNewName(finder->fileNameField());
        return day() + "/B.rtf";
      case Way::DayListRename: {
        backInTheWindow();
        table()->setFocus();
        table()->setCurrentCell(static_cast<int>(calendar->diaryFiles().indexOf("A.rtf")), 1);
        QTest::keyClick(table(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
          ADD_FAILURE() << "no editor on the row";
          return {};
        }
        editor->selectAll();
        QTest::keyClicks(editor, "B.rtf");
        QTest::keyClick(editor, Qt::Key_Return);
        return day() + "/B.rtf";
      }
      case Way::NameFieldRename:
        backInTheWindow();
        typeNewName(nameField());
        return day() + "/B.rtf";
      case Way::FinderDelete:
        watchdog.answer(QStringLiteral("Delete"));
        QTest::mouseClick(finderButton("Delete"), Qt::LeftButton);
        return {};
      case Way::FinderDeleteMarked:
        markInFinder();
        watchdog.answer(QStringLiteral("Delete"));
        QTest::mouseClick(finderButton("Delete Marked"), Qt::LeftButton);
        return {};
      case Way::DayListDelete:
        backInTheWindow();
        table()->selectRow(static_cast<int>(calendar->diaryFiles().indexOf("A.rtf")));
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_Delete);
        return {};
    }
    return {};
  }

  // What the view's edit became when the document went to the Trash: a side view the finder
  // closed saved it first; a view still open keeps it in the recovery folder; the memo's own
  // list deleting the memo's document lets it go, as asked.
  Edit editAfterTrash() const {
    if (view() != View::Memo && usesFinder(way())) return Edit::InTrash;
    if (view() == View::Memo && way() == Way::DayListDelete) return Edit::LetGo;
    return Edit::InRecovery;
  }

  // The text held in the view's kind of store at `path` (a document, or the table "prices" of
  // the tables folder `path`).
  QString storedText(const QString& path) {
    if (view() != View::TableDrawer) return textOf(path);
    pravella::sheet::SheetTable t;
    if (!t.load(path, "prices")) return "<no table>";
    QStringList cells;
    for (int r = 0; r < 3; ++r) cells << t.cell(r, 1);
    return cells.join(",");
  }

  // An edit held when the document leaves. Not in the memo renamed by its own list or field:
  // those save the edit first, as a package beside the plain RTF file, and rename that.
  bool editBefore() const {
    return !(view() == View::Memo && (way() == Way::DayListRename || way() == Way::NameFieldRename));
  }
  QString one() const { return editBefore() ? "one " : ""; }

  std::unique_ptr<CalSheetTable> tables;
  int cellRow_ = 0;
};

TEST_P(DocumentLeavesItsPlace, TheViewFollowsAMoveAndNothingWritesATrashedDocumentBack) {
  makeDocumentsAndOpen();
  showInTheView();
  if (editBefore()) typeIntoTheView("one ");
  const QString moved = leaveByTheWay();
  EXPECT_EQ(watchdog.pending(), 0u);
  EXPECT_TRUE(alerts.isEmpty() || alerts == QStringList{"Delete : A.rtf"}) << s(alerts.join(", "));
  ASSERT_FALSE(QFileInfo::exists(doc()));

  if (!trashes(way())) {
    ASSERT_TRUE(QFileInfo(moved).isFile());
    const QString folder = QFileInfo(moved).absolutePath();
    const QString stem = QFileInfo(moved).completeBaseName();
    EXPECT_TRUE(QFileInfo(folder + "/" + stem + ".tbld").isDir());  // the tables went along
    showTheViewAgain();
    // The view shows the document at its new place, as it was.
    if (view() != View::TableDrawer) {
      EXPECT_EQ(shownPath(), moved);
    }
    EXPECT_EQ(shownText(), view() == View::TableDrawer ? "one " : one() + "first <prices>");

    // Typed there and saved with Ctrl+S: only the document's new place changes; a plain RTF
    // file shown in the memo is saved as a package beside it, as ever.
    const FolderSnapshot before = FolderSnapshot::of(documents());
    typeIntoTheView("two ");
    pressSave();
    const QString relative = QDir(documents()).relativeFilePath(folder) + "/" + stem;
    QString written;
    switch (view()) {
      case View::Memo:
        written = ".rtfd";
        break;
      case View::MemoSheet:
      case View::RowMemo:
        written = ".rtf";
        break;
      case View::TableDrawer:
        written = ".tbld";
        break;
    }
    EXPECT_TRUE(before.changedOnly({relative + written}));
    EXPECT_EQ(storedText(folder + "/" + stem + written),
              view() == View::TableDrawer ? "12,one ,two " : "two " + one() + "first <prices>");
    EXPECT_FALSE(QFileInfo::exists(day() + "/A.rtfd"));
    EXPECT_FALSE(QFileInfo::exists(day() + "/A.tbld"));

    // The row under the month list names the document where it is now: clicked again, it shows
    // it there, and what is typed is saved there.
    if (view() == View::RowMemo) {
      const FolderSnapshot again = FolderSnapshot::of(documents());
      clickMonthListRow();
      EXPECT_EQ(list->nowDisplayedDocPath(), moved);
      EXPECT_EQ(shownText(), "two " + one() + "first <prices>");
      typeIntoTheView("three ");
      pressSave();
      EXPECT_TRUE(again.changedOnly({relative + written}));
      EXPECT_EQ(storedText(folder + "/" + stem + written), "three two " + one() + "first <prices>");
    }

    // Quit writes nothing more into the diary.
    const FolderSnapshot saved = FolderSnapshot::of(documents());
    window->quitAction()->trigger();
    EXPECT_TRUE(saved.changedOnly({kRecentMemos}));
    EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
    return;
  }

  ASSERT_TRUE(QFileInfo(trashed("A.rtf")).isFile());
  ASSERT_TRUE(QFileInfo(trashed("A.tbld")).isDir());
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  switch (editAfterTrash()) {
    case Edit::InTrash:
      EXPECT_EQ(storedText(trashed(view() == View::TableDrawer ? "A.tbld" : "A.rtf")),
                view() == View::TableDrawer ? "12,one ," : "one first <prices>");
      EXPECT_TRUE(kept.isEmpty());
      break;
    case Edit::InRecovery:
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(storedText(kept.first().path),
                view() == View::TableDrawer ? "12,one ," : "one first <prices>");
      EXPECT_TRUE(window->statusBar()->currentMessage().contains(kept.first().path))
          << s(window->statusBar()->currentMessage());
      break;
    case Edit::LetGo:
      EXPECT_TRUE(kept.isEmpty());
      EXPECT_TRUE(calendar->nowDisplayedDocument().isEmpty());
      break;
  }
  // Nothing under the old name, nothing the end writes back into the diary; the row under the
  // month list, clicked again, opens no empty document there.
  const FolderSnapshot before = FolderSnapshot::of(documents());
  if (view() == View::RowMemo) {
    showTheViewAgain();
    clickMonthListRow();
    EXPECT_NE(list->nowDisplayedDocPath(), doc());
    typeIntoTheView("two ");
    pressSave();
  }
  window->quitAction()->trigger();
  EXPECT_TRUE(before.changedOnly({kRecentMemos}));
  EXPECT_FALSE(QFileInfo::exists(doc()));
  EXPECT_FALSE(QFileInfo::exists(day() + "/A.rtfd"));
  EXPECT_FALSE(QFileInfo::exists(day() + "/A.tbld"));
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndViews, DocumentLeavesItsPlace,
    testing::Combine(testing::Values(View::Memo, View::MemoSheet, View::RowMemo, View::TableDrawer),
                     testing::Values(Way::FinderMoveMarked, Way::FinderMoveMarkedAway, Way::FinderRename,
                                     Way::DayListRename, Way::NameFieldRename, Way::FinderDelete,
                                     Way::FinderDeleteMarked, Way::DayListDelete)),
    [](const testing::TestParamInfo<std::tuple<View, Way>>& info) {
      return std::string(nameOf(std::get<1>(info.param))) + "_" + nameOf(std::get<0>(info.param));
    });

}  // namespace
