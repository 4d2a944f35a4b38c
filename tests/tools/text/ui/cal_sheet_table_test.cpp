// The table drawer on real widgets: opened for a memo by name, edited, saved and reverted.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editors/recovered_edits.h"
#include "editors/unsaved_work.h"
#include "platform/notification_center.h"
#include "platform/property_list.h"
#include "platform/read_aside.h"
#include "platform/save_steps.h"
#include "support/folder_snapshot.h"
#include "support/immutable_file.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/text/ui/cal_sheet_table.h"

namespace {

TEST(TableDrawer, OpensByNameKeepsEditsAcrossSaveAndRevertAndRefusesEscapes) {
  const QString memo = pravella::test::home() + "/day/memo.rtfd";
  QDir().mkpath(memo);
  std::vector<std::string> sounds;
  int toggle = 0;
  CalSheetTable::Host host;
  host.nowDisplayedDocument = [&] { return memo; };
  host.setToggleStatus = [&](int s) { return std::exchange(toggle, s); };
  host.playSound = [&](const char* name) { sounds.emplace_back(name); };
  CalSheetTable drawer(host);
  drawer.awakeFromNib();
  const QString before = QDir::currentPath();

  pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "budget");
  EXPECT_EQ(toggle, CalSheetTable::kToggleNumber);
  EXPECT_TRUE(QFileInfo(pravella::test::home() + "/day/memo.tbld").isDir());
  EXPECT_EQ(QDir::currentPath(), before);  // made, never entered
  QTableView* view = drawer.sheetTableView();
  EXPECT_EQ(view->model()->rowCount(), 5);
  EXPECT_EQ(view->model()->columnCount(), 5);
  EXPECT_EQ(view->model()->index(2, 0).data().toString(), "3");

  view->model()->setData(view->model()->index(0, 1), "rent");
  pravella::NotificationCenter::defaultCenter().post("sheetTableSaveAction");
  view->model()->setData(view->model()->index(0, 1), "changed");
  drawer.revertAction();
  EXPECT_EQ(view->model()->index(0, 1).data().toString(), "rent");

  // A new column at the selected column's place; titles through the field.
  view->selectColumn(2);
  drawer.addColumnAction();
  EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "5");
  view->selectColumn(2);
  drawer.columnNameField()->setText("Amount");
  drawer.changeColumnTitleAction();
  EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Amount");
  sounds.clear();
  view->selectColumn(0);
  drawer.deleteColumnAction();
  EXPECT_EQ(view->model()->columnCount(), 6);
  EXPECT_EQ(sounds, std::vector<std::string>{"Basso"});

  // Names that would leave the table folder open nothing.
  drawer.sheetCloseAction();
  toggle = 0;
  pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "../escape");
  EXPECT_EQ(toggle, 0);
  EXPECT_FALSE(QFileInfo::exists(pravella::test::home() + "/day/escape.col"));
}

// The drawer beside a memo's window, as in the application, its table "budget" open.
class TableDrawerBesideMemo : public testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(memo);
    window.setCentralWidget(new QWidget);
    host.nowDisplayedDocument = [this] { return memo; };
    host.addSideView = [this](QDockWidget* dock) { window.addDockWidget(Qt::RightDockWidgetArea, dock); };
    drawerOwned = std::make_unique<CalSheetTable>(host);
    drawerOwned->awakeFromNib();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "budget");
  }
  void TearDown() override { drawerOwned.reset(); }

  // Writes the memo's table "big" of `rows` rows ("item N", N) and opens it in the drawer.
  void openBigTable(int rows) {
    const QString tables = pravella::sheet::tableFolderFor(memo);
    ASSERT_TRUE(pravella::plist::writeStringArray(tables + "/big.col", {"No.", "item", "price"}));
    QStringList cells;
    for (int r = 1; r <= rows; ++r) cells << QStringLiteral("item %1").arg(r) << QString::number(r);
    ASSERT_TRUE(pravella::plist::writeStringArray(tables + "/big.dat", cells));
    QTableView* view = drawerOwned->sheetTableView();
    pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "big");
    ASSERT_TRUE(
        pravella::test::becomesTrue([view, rows] { return view->isEnabled() && view->model()->rowCount() == rows; }));
  }
  // The item cell of `row` in the file of "big", as a fresh read finds it.
  QString bigCellOnDisk(int row) const {
    pravella::sheet::SheetTable onDisk;
    return onDisk.load(pravella::sheet::tableFolderFor(memo), "big") ? onDisk.cell(row, onDisk.columns().at(1).id)
                                                                      : QString();
  }

  const QString memo = pravella::test::home() + "/day/memo.rtfd";
  QMainWindow window;
  CalSheetTable::Host host;
  std::unique_ptr<CalSheetTable> drawerOwned;
};

TEST_F(TableDrawerBesideMemo, TheDrawersCloseButtonSavesTheEdit) {
  CalSheetTable& drawer = *drawerOwned;
  ASSERT_TRUE(drawer.sheetTableDrawer()->isVisible());
  drawer.sheetTableView()->model()->setData(drawer.sheetTableView()->model()->index(1, 2), "rent");

  auto* close = drawer.sheetTableDrawer()->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->isVisible());
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(drawer.sheetTableDrawer()->isVisible());
  pravella::sheet::SheetTable onDisk;
  ASSERT_TRUE(onDisk.load(pravella::sheet::tableFolderFor(memo), "budget"));
  EXPECT_EQ(onDisk.cell(1, onDisk.columns().at(2).id), "rent");
}

TEST_F(TableDrawerBesideMemo, ACellStillBeingTypedIntoIsSaved) {
  // Its text is in the cell's editor alone until Return; Ctrl+S and the Save button take it.
  CalSheetTable& drawer = *drawerOwned;
  QTableView* view = drawer.sheetTableView();
  for (const char* word : {"typed", "again"}) {
    const QModelIndex cell = view->model()->index(1, 2);
    view->setCurrentIndex(cell);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(pravella::test::becomesTrue([&] {
      return QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == view->viewport();
    }));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClicks(editor, word);
    if (std::string(word) == "typed")
      pravella::NotificationCenter::defaultCenter().post("sheetTableSaveAction");
    else
      for (QAbstractButton* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
        if (b->text() == "Save") QTest::mouseClick(b, Qt::LeftButton);
    pravella::sheet::SheetTable onDisk;
    ASSERT_TRUE(onDisk.load(pravella::sheet::tableFolderFor(memo), "budget"));
    EXPECT_EQ(onDisk.cell(1, onDisk.columns().at(2).id), word);
  }
}

// Keys into a cell of the view: F2, the text, Return.
void typeIntoCell(QTableView* view, int row, int column, const QString& text) {
  // The editor of the cell before goes first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  view->setCurrentIndex(view->model()->index(row, column));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F2);
  ASSERT_TRUE(pravella::test::becomesTrue([view] {
    return QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == view->viewport() &&
           QApplication::focusWidget()->isVisible();
  }));
  QWidget* editor = QApplication::focusWidget();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate takes the text in once the key's event is done.
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return view->model()->index(row, column).data().toString() == text; }));
}

// Holds a save's steps on any thread but the GUI thread until let go.
std::atomic<bool> holdWorkerSaves{false};
void holdOffGuiThread() {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
  while (holdWorkerSaves.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(TableDrawerBesideMemo, TheSaveButtonWritesALargeTableAsideWhileTheDrawerTakesEdits) {
  // More cells than are written here: the Save button hands a copy of the table to a worker
  // and the drawer goes on, taking edits, which stay unsaved until the next Save.
  constexpr int kRows = int(CalSheetTable::kSaveHereCells / 2) + 1000;
  ASSERT_NO_FATAL_FAILURE(openBigTable(kRows));
  CalSheetTable& drawer = *drawerOwned;
  QTableView* view = drawer.sheetTableView();
  QAbstractButton* save = nullptr;
  for (QAbstractButton* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
    if (b->text() == "Save") save = b;
  ASSERT_NE(save, nullptr);
  const auto before = pravella::test::FolderSnapshot::of(pravella::test::home() + "/day");
  const auto cellOnDisk = [this](int row) { return bigCellOnDisk(row); };

  typeIntoCell(view, kRows - 1, 1, "first");
  holdWorkerSaves = true;
  pravella::save_steps::setHook(holdOffGuiThread);
  QTest::mouseClick(save, Qt::LeftButton);
  // The write is held on its worker: the drawer takes the next edit meanwhile.
  typeIntoCell(view, 0, 1, "second");
  EXPECT_EQ(cellOnDisk(kRows - 1), QString("item %1").arg(kRows));
  holdWorkerSaves = false;
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return cellOnDisk(kRows - 1) == "first"; }));
  pravella::save_steps::setHook(nullptr);
  // The copy written is the table as it was at the click.
  EXPECT_EQ(cellOnDisk(0), "item 1");

  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return cellOnDisk(0) == "second"; }));
  EXPECT_EQ(cellOnDisk(kRows - 1), "first");
  EXPECT_TRUE(before.changedOnly({"memo.tbld/big.dat", "memo.tbld/big.col"}));
}

// A large table's write as the drawer closes (its Close button, its own close button) and as
// the end saves it: on a worker, held there until the window has answered meanwhile.
enum class Leave { CloseButton, DrawersCloseButton, End };

std::atomic<bool> writtenAside{false};
void holdAndNoteWorkerSaves() {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
  writtenAside = true;
  holdOffGuiThread();
}

class LargeTableLeft : public TableDrawerBesideMemo, public testing::WithParamInterface<Leave> {};

TEST_P(LargeTableLeft, IsWrittenAsideWhileTheWindowAnswers) {
  constexpr int kRows = int(CalSheetTable::kSaveHereCells / 2) + 1000;
  ASSERT_NO_FATAL_FAILURE(openBigTable(kRows));
  CalSheetTable& drawer = *drawerOwned;
  QTableView* view = drawer.sheetTableView();
  const auto before = pravella::test::FolderSnapshot::of(pravella::test::home() + "/day");
  const auto cellOnDisk = [this](int row) { return bigCellOnDisk(row); };
  typeIntoCell(view, kRows - 1, 1, "typed");

  writtenAside = false;
  holdWorkerSaves = true;
  pravella::save_steps::setHook(holdAndNoteWorkerSaves);
  if (GetParam() == Leave::End) {
    // Its copy put aside, then its save: each write is let go by the window's own event, the
    // end waiting for it answering.
    for (const auto& step : std::vector<std::function<bool()>>{
             [] { return pravella::UnsavedWork::putAllAside(); },
             [] { return pravella::UnsavedWork::saveAll(pravella::SaveMoment::End); }}) {
      bool answered = false;
      holdWorkerSaves = true;
      QTimer::singleShot(0, &window, [&answered] {
        answered = true;
        holdWorkerSaves = false;
      });
      EXPECT_TRUE(step());
      EXPECT_TRUE(answered);
    }
    // Landed before the end goes on.
    EXPECT_EQ(cellOnDisk(kRows - 1), "typed");
  } else {
    QAbstractButton* close = nullptr;
    if (GetParam() == Leave::DrawersCloseButton)
      close = drawer.sheetTableDrawer()->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
    else
      for (QAbstractButton* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
        if (b->text() == "Close") close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closed at once, the write held on its worker.
    EXPECT_FALSE(drawer.sheetTableDrawer()->isVisible());
    EXPECT_EQ(cellOnDisk(kRows - 1), QString("item %1").arg(kRows));
    holdWorkerSaves = false;
    EXPECT_TRUE(pravella::test::becomesTrue([&] { return cellOnDisk(kRows - 1) == "typed"; }));
  }
  EXPECT_TRUE(pravella::test::becomesTrue([] { return pravella::asideWorkGoing() == 0; }));
  pravella::save_steps::setHook(nullptr);
  holdWorkerSaves = false;
  EXPECT_TRUE(writtenAside);
  EXPECT_EQ(cellOnDisk(0), "item 1");
  EXPECT_TRUE(before.changedOnly({"memo.tbld/big.dat", "memo.tbld/big.col"}))
      << before.changesSince().join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, LargeTableLeft, testing::Values(Leave::CloseButton, Leave::DrawersCloseButton, Leave::End),
                         [](const testing::TestParamInfo<Leave>& info) {
                           switch (info.param) {
                             case Leave::CloseButton: return "CloseButton";
                             case Leave::DrawersCloseButton: return "DrawersCloseButton";
                             case Leave::End: return "End";
                           }
                           return "Other";
                         });

// A large table's save that fails says so in the drawer and on the window's status line, with
// the reason, whichever way it was asked for; nothing of the day's files changes.
enum class SaveBy { SaveButton, CtrlS, CloseButton };

class LargeTableNotSaved : public TableDrawerBesideMemo, public testing::WithParamInterface<SaveBy> {};

TEST_P(LargeTableNotSaved, SaysSoInTheWindow) {
  constexpr int kRows = int(CalSheetTable::kSaveHereCells / 2) + 1000;
  ASSERT_NO_FATAL_FAILURE(openBigTable(kRows));
  CalSheetTable& drawer = *drawerOwned;
  typeIntoCell(drawer.sheetTableView(), kRows - 1, 1, "typed");
  // A folder where the titles' file goes: no save can write it, whoever runs it.
  const QString titles = pravella::sheet::tableFolderFor(memo) + "/big.col";
  ASSERT_TRUE(QFile::remove(titles));
  ASSERT_TRUE(QDir().mkdir(titles));
  const auto before = pravella::test::FolderSnapshot::of(pravella::test::home() + "/day");
  const auto button = [&](const char* text) {
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
      if (b->text() == text) found = b;
    return found;
  };
  auto* said = drawer.sheetTableDrawer()->findChild<QLabel*>("tableSaveFailure");
  ASSERT_NE(said, nullptr);
  const QString why = QStringLiteral("The table \"big\" was not saved: Cannot save \"%1\": a folder of that name is "
                                     "in the way.")
                          .arg(titles);

  if (GetParam() == SaveBy::CtrlS)
    pravella::NotificationCenter::defaultCenter().post("sheetTableSaveAction");
  else
    QTest::mouseClick(button(GetParam() == SaveBy::CloseButton ? "Close" : "Save"), Qt::LeftButton);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return window.statusBar()->currentMessage().startsWith(why); }))
      << window.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(pravella::test::becomesTrue([] { return pravella::asideWorkGoing() == 0; }));
  EXPECT_TRUE(before.unchanged()) << before.changesSince().join(", ").toStdString();

  if (GetParam() == SaveBy::CloseButton) {
    // The drawer is gone: the line says where the edits are kept.
    EXPECT_FALSE(drawer.sheetTableDrawer()->isVisible());
    const QString line = window.statusBar()->currentMessage();
    const QString kept = line.section(" kept in ", 1).section(" and offered", 0, 0);
    EXPECT_TRUE(QFileInfo(kept).isDir()) << line.toStdString();
    return;
  }
  EXPECT_TRUE(drawer.sheetTableDrawer()->isVisible());
  EXPECT_TRUE(said->isVisible());
  EXPECT_EQ(said->text(), window.statusBar()->currentMessage());
  // Once the way is clear, the next save writes and takes the word back.
  ASSERT_TRUE(QDir().rmdir(titles));
  QTest::mouseClick(button("Save"), Qt::LeftButton);
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return !said->isVisible(); }));
  EXPECT_EQ(bigCellOnDisk(kRows - 1), "typed");
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LargeTableNotSaved, testing::Values(SaveBy::SaveButton, SaveBy::CtrlS, SaveBy::CloseButton),
                         [](const testing::TestParamInfo<SaveBy>& info) {
                           switch (info.param) {
                             case SaveBy::SaveButton: return "SaveButton";
                             case SaveBy::CtrlS: return "CtrlS";
                             case SaveBy::CloseButton: return "CloseButton";
                           }
                           return "Other";
                         });

// A table's titles say how its cells fall into columns: with its cells' file not replaceable
// (immutable), +Col and Save say the table was not saved, and its titles' file is the old one
// too, so that the table opens again as it was, every cell in its column. Once the file can be
// replaced, Save writes both.
TEST_F(TableDrawerBesideMemo, TitlesAndCellsAreReplacedTogetherOrNotAtAll) {
  const QString tables = pravella::sheet::tableFolderFor(memo);
  ASSERT_TRUE(pravella::plist::writeStringArray(tables + "/tq.col", {"No.", "name", "price"}));
  ASSERT_TRUE(pravella::plist::writeStringArray(tables + "/tq.dat", {"tea", "3", "rice", "5", "salt", "1"}));
  pravella::test::ImmutableFile cells(tables + "/tq.dat");
  if (!cells.ok()) GTEST_SKIP() << cells.why().toStdString();
  const QString outside = pravella::test::home() + "/outside";
  QDir().mkpath(outside);
  ASSERT_TRUE(pravella::plist::writeStringArray(outside + "/tq.col", {"No.", "other"}));
  const auto day = pravella::test::FolderSnapshot::of(pravella::test::home() + "/day");
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside);
  CalSheetTable& drawer = *drawerOwned;
  QTableView* view = drawer.sheetTableView();
  pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "tq");
  ASSERT_TRUE(
      pravella::test::becomesTrue([view] { return view->isEnabled() && view->model()->rowCount() == 3; }));
  const auto button = [&](const char* text) {
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
      if (b->text() == text) found = b;
    return found;
  };
  QTest::mouseClick(button("+Col"), Qt::LeftButton);
  ASSERT_EQ(view->model()->columnCount(), 4);
  QTest::mouseClick(button("Save"), Qt::LeftButton);
  const QString why = QStringLiteral("The table \"tq\" was not saved: Cannot save \"%1/tq.dat\": %2")
                          .arg(tables, QString::fromLocal8Bit(std::strerror(EPERM)));
  ASSERT_TRUE(pravella::test::becomesTrue([&] {
    return window.statusBar()->currentMessage().startsWith(why);
  })) << window.statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(day.unchanged());
  EXPECT_TRUE(elsewhere.unchanged());
  pravella::sheet::SheetTable onDisk;
  ASSERT_TRUE(onDisk.load(tables, "tq"));
  EXPECT_EQ(onDisk.rows(), 3);
  ASSERT_EQ(onDisk.columns().size(), 3);
  EXPECT_EQ(onDisk.cell(2, onDisk.columns().at(1).id), "salt");
  EXPECT_EQ(onDisk.cell(2, onDisk.columns().at(2).id), "1");

  cells.lift();
  QTest::mouseClick(button("Save"), Qt::LeftButton);
  EXPECT_TRUE(pravella::test::becomesTrue([&] { return window.statusBar()->currentMessage().isEmpty(); }));
  ASSERT_TRUE(onDisk.load(tables, "tq"));
  EXPECT_EQ(onDisk.rows(), 3);
  ASSERT_EQ(onDisk.columns().size(), 4);
  EXPECT_EQ(onDisk.cell(1, onDisk.columns().at(1).id), "rice");
  EXPECT_EQ(onDisk.cell(1, onDisk.columns().at(2).id), "5");
  EXPECT_TRUE(day.changedOnly({"memo.tbld/tq.col", "memo.tbld/tq.dat"}));
  EXPECT_TRUE(elsewhere.unchanged());
}

// The drawer's tables are those of every document of its memo's name: it stays open while one
// of them stays, and writes nothing once none is left, however the memo went.
TEST(TableDrawer, WritesNothingOnceNoMemoOfItsNameIsLeft) {
  const QString day = pravella::test::home() + "/day";
  QDir().mkpath(day + "/plain.rtfd");
  QFile rtf(day + "/plain.rtf");
  ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
  rtf.close();
  QString shown = day + "/plain.rtfd";
  CalSheetTable::Host host;
  host.nowDisplayedDocument = [&] { return shown; };
  CalSheetTable drawer(host);
  drawer.awakeFromNib();
  QAbstractButton* save = nullptr;
  for (auto* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
    if (b->text() == "Save") save = b;
  ASSERT_NE(save, nullptr);
  pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "budget");
  ASSERT_TRUE(drawer.sheetTableDrawer()->isVisible());

  // The RTF file goes to the Trash; the package keeps the tables, and the drawer stays.
  ASSERT_TRUE(QFile::remove(day + "/plain.rtf"));
  pravella::tellDocumentTrashed(day + "/plain.rtf");
  EXPECT_TRUE(drawer.sheetTableDrawer()->isVisible());
  drawer.sheetTableView()->model()->setData(drawer.sheetTableView()->model()->index(0, 1), "rent");
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_TRUE(QFileInfo(day + "/plain.tbld/budget.dat").isFile());

  // The package removed by another program, unannounced: the Save button writes nothing.
  QDir(day + "/plain.rtfd").removeRecursively();
  QDir(day + "/plain.tbld").removeRecursively();
  const auto before = pravella::test::FolderSnapshot::of(day);
  QTest::mouseClick(save, Qt::LeftButton);
  pravella::NotificationCenter::defaultCenter().post("sheetTableSaveAction");
  EXPECT_TRUE(before.unchanged());
}

// The memo moved away by another program (its tables left behind), deleted with its tables, or
// its day folder moved: the drawer's Save makes neither the tables nor a folder again, and its
// edit goes to the recovery folder, as the status line says.
enum class MemoAway { MemoMoved, Deleted, DayFolderMoved };

class TableOfGoneMemo : public testing::TestWithParam<MemoAway> {};

TEST_P(TableOfGoneMemo, TheEditGoesToTheRecoveryFolderAndNothingIsMadeAgain) {
  const QString home = pravella::test::home();
  const QString day = home + "/diary/28";
  const QString memo = day + "/memo.rtfd";
  const QString outside = home + "/Elsewhere";
  QDir().mkpath(memo);
  QDir().mkpath(outside);
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  CalSheetTable::Host host;
  host.nowDisplayedDocument = [&] { return memo; };
  host.addSideView = [&](QDockWidget* dock) { window.addDockWidget(Qt::RightDockWidgetArea, dock); };
  CalSheetTable drawer(host);
  drawer.awakeFromNib();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  pravella::NotificationCenter::defaultCenter().post("sheetTableOpenAction", "budget");
  QAbstractButton* save = nullptr;
  for (auto* b : drawer.sheetTableDrawer()->findChildren<QAbstractButton*>())
    if (b->text() == "Save") save = b;
  ASSERT_NE(save, nullptr);
  // "rent" typed into a cell: a click on it, F2, the text, Return.
  QTableView* view = drawer.sheetTableView();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    view->visualRect(view->model()->index(0, 1)).center());
  QTest::keyClick(view, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "rent");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over after the key, from the event loop.
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return view->model()->index(0, 1).data().toString() == "rent"; }));

  switch (GetParam()) {
    case MemoAway::MemoMoved:
      ASSERT_TRUE(QFile::rename(memo, outside + "/memo.rtfd"));
      break;
    case MemoAway::Deleted:
      ASSERT_TRUE(QDir(memo).removeRecursively());
      ASSERT_TRUE(QDir(day + "/memo.tbld").removeRecursively());
      break;
    case MemoAway::DayFolderMoved:
      ASSERT_TRUE(QFile::rename(day, outside + "/28"));
      break;
  }
  const auto diary = pravella::test::FolderSnapshot::of(home + "/diary");
  const auto elsewhere = pravella::test::FolderSnapshot::of(outside);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_FALSE(drawer.sheetTableDrawer()->isVisible());
  EXPECT_TRUE(diary.unchanged()) << diary.changesSince().join(", ").toStdString();
  EXPECT_TRUE(elsewhere.unchanged()) << elsewhere.changesSince().join(", ").toStdString();
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].intended, day + "/memo.tbld");
  pravella::sheet::SheetTable table;
  ASSERT_TRUE(table.load(kept[0].path, "budget"));
  EXPECT_EQ(table.cell(0, table.columns().at(1).id), "rent");
  // It names what went: the memo alone when its tables stayed.
  const QString went = GetParam() == MemoAway::MemoMoved ? memo : day + "/memo.tbld";
  EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("\"" + went + "\" was moved or removed by another program"))
      << window.statusBar()->currentMessage().toStdString();
}

std::string memoAwayName(const testing::TestParamInfo<MemoAway>& info) {
  const char* names[] = {"MemoMoved", "Deleted", "DayFolderMoved"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, TableOfGoneMemo,
                         testing::Values(MemoAway::MemoMoved, MemoAway::Deleted, MemoAway::DayFolderMoved),
                         memoAwayName);

}  // namespace
