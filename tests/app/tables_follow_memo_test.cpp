// A table left open in the table drawer belongs to its memo: renamed by the name field or by its
// row, the memo is shown anew and the drawer closes, saving the table under the new name only;
// deleted from the day list, the memo closes the drawer, its unsaved edit kept in the recovery
// folder. Later saves write nothing for the old names, so the next memo of such a name takes up
// no tables.

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "app_fixture.h"
#include "memo_table_keys.h"
#include "editors/recovered_edits.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "tools/text/sheet_table.h"

namespace {

using namespace app_test;

class TablesFollowTheirMemo : public App {
 protected:
  QDockWidget* drawer() { return window().findChild<QDockWidget*>("sheetTableDrawer"); }
  QTableView* sheet() { return drawer()->findChild<QTableView*>("sheetTableView"); }
  QString day() { return QFileInfo(calendar().nowDisplayedDocument()).path(); }
  QLineEdit* nameField() { return window().editingDiaryFileName(); }

  void typeName(const QString& name) { typeMemoName(window(), name); }
  // The table the memo names ("see <prices>"), opened by its shortcut with the caret in the name.
  void openTable() { openTableOfMemo(memo()); }
  // A cell of the open table edited as the user does: a click on it, F2, the text, Return.
  void typeCell(int row, int column, const QString& text) { typeTableCell(sheet(), row, column, text); }
  void saveByKey() {
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
  }
  // The cell (row, first data column) of the table stored for the memo `name`.
  QString storedCell(const QString& name, int row) {
    pravella::sheet::SheetTable table;
    if (!table.load(day() + "/" + name + ".tbld", "prices")) return "<no table>";
    return table.cell(row, table.columns().at(1).id);
  }
  int rowOf(const QString& name) { return static_cast<int>(calendar().diaryFiles().indexOf(name)); }
  // The drawer's Close button.
  void sheetClose() {
    QPushButton* close = nullptr;
    for (QPushButton* b : drawer()->findChildren<QPushButton*>())
      if (b->text() == "Close") close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(pravella::test::becomesTrue([this] { return !shown(drawer()); }));
  }
};

TEST_F(TablesFollowTheirMemo, RenamedAndDeletedByTheirEvents) {
  // A new memo named by its field, with its table open and edited.
  QTest::keyClicks(memo(), "see <prices>");
  typeName("Tables");
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Tables.rtfd"));
  openTable();
  ASSERT_TRUE(shown(drawer())) << s(window().statusBar()->currentMessage());
  typeCell(0, 1, "12");

  // Renamed by the name field: the memo shown anew closes the drawer, which saves the edit
  // under the new name; the old name is not made again, then or at the next save.
  auto before = pravella::test::FolderSnapshot::of(day());
  typeName("Tables2");
  EXPECT_TRUE(calendar().nowDisplayedDocument().endsWith("/Tables2.rtfd"));
  EXPECT_FALSE(shown(drawer()));
  EXPECT_EQ(storedCell("Tables2", 0), "12");
  saveByKey();
  EXPECT_TRUE(before.changedOnly({"Tables.rtfd", "Tables.tbld", "Tables2.rtfd", "Tables2.tbld"}));
  EXPECT_FALSE(QFileInfo::exists(day() + "/Tables.tbld"));

  // The same table opened again from the renamed memo, edited, and the memo renamed once more
  // by its row in the day list.
  openTable();
  ASSERT_TRUE(shown(drawer()));
  EXPECT_EQ(sheet()->model()->index(0, 1).data().toString(), "12");
  typeCell(1, 1, "34");
  before = pravella::test::FolderSnapshot::of(day());
  QTableWidget* list = window().diaryFileField();
  list->setFocus();
  list->setCurrentCell(rowOf("Tables2.rtfd"), 1);
  QTest::keyClick(list, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "Tables3");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Tables3.rtfd"));
  saveByKey();
  EXPECT_TRUE(before.changedOnly({"Tables2.rtfd", "Tables2.tbld", "Tables3.rtfd", "Tables3.tbld"}));
  EXPECT_FALSE(QFileInfo::exists(day() + "/Tables2.tbld"));
  EXPECT_EQ(storedCell("Tables3", 0), "12");
  EXPECT_EQ(storedCell("Tables3", 1), "34");

  // Open, with an edit not saved, when the memo is deleted from the day list: the drawer
  // closes with its memo; the edit is kept in the recovery folder, and the status line says so.
  openTable();
  ASSERT_TRUE(shown(drawer()));
  typeCell(2, 1, "unsaved");
  const QString folder = day();
  calendar().setAlertPanel([this](const QString& title, const QString&, const QStringList&) {
    alerts << title;
    return 2;  // "Delete"
  });
  before = pravella::test::FolderSnapshot::of(folder);
  list->selectRow(rowOf("Tables3.rtfd"));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(alerts, QStringList{"Delete : Tables3.rtfd"});
  EXPECT_FALSE(shown(drawer()));
  EXPECT_TRUE(before.changedOnly({"Tables3.rtfd", "Tables3.tbld"}));
  const QString trashed = pravella::paths::trash() + "/files/Tables3.tbld";
  ASSERT_TRUE(QFileInfo(trashed).isDir());
  const auto trash = pravella::test::FolderSnapshot::of(trashed);
  const QString recovered = pravella::paths::recovered();
  const QStringList kept = QDir(recovered).entryList({"Tables3 (recovered *).tbld"}, QDir::Dirs);
  ASSERT_EQ(kept.size(), 1) << s(QDir(recovered).entryList().join(", "));
  pravella::sheet::SheetTable unsaved;
  ASSERT_TRUE(unsaved.load(recovered + "/" + kept[0], "prices"));
  EXPECT_EQ(unsaved.cell(2, unsaved.columns().at(1).id), "unsaved");
  const QString said = window().statusBar()->currentMessage();
  EXPECT_TRUE(said.contains("unsaved changes") && said.contains(kept[0])) << s(said);

  // Another memo saved afterwards writes nothing for the memo that went: the next memo of its
  // name finds no tables.
  ASSERT_TRUE(calendar().nowDisplayedDocument().isEmpty());
  memo()->setFocus();
  QTest::keyClicks(memo(), "other");
  before = pravella::test::FolderSnapshot::of(folder);
  saveByKey();
  EXPECT_TRUE(before.changedOnly({"other.rtfd"}));
  EXPECT_TRUE(QFileInfo(folder + "/other.rtfd").isDir());
  EXPECT_TRUE(trash.unchanged());
  EXPECT_FALSE(QFileInfo::exists(folder + "/Tables3.tbld"));
}

// A table edit kept when its memo went to the Trash is offered at the next start; Open shows it
// in the table drawer as an unsaved edit of its memo's table. Closed, it writes nothing in the
// diary and stays offered, with what was typed into it since in the copy that takes its place.
TEST_F(TablesFollowTheirMemo, ARecoveredTableOpensAsAnEditOfItsMemoAndClosedStaysOffered) {
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  kept.setCell(2, 1, "unsaved");
  // As the drawer keeps it when its memo goes: the copy of the memo's tables folder.
  const pravella::Recovery copy = pravella::keepInRecovery(
      folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  const QString name = QFileInfo(copy.path).fileName();
  const auto diary = pravella::test::FolderSnapshot::of(folder);

  // The start's question in its own message box, answered by its Open button.
  calendar().setAlertPanel({});
  watchdog->answer("Open");
  calendar().offerRecoveredEdits();
  ASSERT_TRUE(
      pravella::test::becomesTrue([this] { return watchdog->answered().contains("Recovered Edit"); }));
  const QString asked = watchdog->answeredTexts().value(0);
  EXPECT_TRUE(asked.contains("The table \"prices\" of \"Tables\"") && asked.contains("went to the Trash"))
      << s(asked);
  EXPECT_TRUE(asked.contains("Open it in the table drawer")) << s(asked);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
  EXPECT_EQ(sheet()->model()->index(0, 1).data().toString(), "12");
  EXPECT_EQ(sheet()->model()->index(2, 1).data().toString(), "unsaved");
  // Titled with its memo, never with the copy.
  const QString title = drawer()->findChild<QLabel*>("tableName")->text();
  EXPECT_TRUE(title.contains("prices") && title.contains("Tables")) << s(title);
  EXPECT_FALSE(title.contains(name)) << s(title);
  // Opened and nothing done yet: a kill now would leave it offered.
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);

  // The question's box took the window's activation; the user comes back to it.
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  typeCell(1, 1, "more");
  // The editor gives its text to the cell once its Return is handled.
  EXPECT_TRUE(pravella::test::becomesEqual([this] { return sheet()->model()->index(1, 1).data().toString(); }, QString("more")));
  QPushButton* close = nullptr;
  for (QPushButton* b : drawer()->findChildren<QPushButton*>())
    if (b->text() == "Close") close = b;
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !shown(drawer()); }));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(s(offered[0].intended), s(folder + "/Tables.tbld"));
  EXPECT_EQ(offered[0].reason, pravella::RecoveryReason::Trashed);
  EXPECT_TRUE(offered[0].older.isEmpty());
  pravella::sheet::SheetTable saved;
  ASSERT_TRUE(saved.load(offered[0].path, "prices"));
  EXPECT_EQ(saved.cell(1, saved.columns().at(1).id), "more");
  EXPECT_EQ(saved.cell(2, saved.columns().at(1).id), "unsaved");
}

// The user's Save of a recovered table, by either way: Ctrl+S or the drawer's Save button.
struct SaveWay {
  const char* name;
  bool button;
};

class RecoveredTableSaved : public TablesFollowTheirMemo, public ::testing::WithParamInterface<SaveWay> {
 protected:
  void save() {
    if (!GetParam().button) {
      sheet()->setFocus();
      QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
      return;
    }
    QPushButton* button = nullptr;
    for (QPushButton* b : drawer()->findChildren<QPushButton*>())
      if (b->text() == "Save") button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

// Its memo there, the user's Save writes the recovered table into the memo's tables, and it is
// not offered again. Nothing else in the day changes.
TEST_P(RecoveredTableSaved, GoesIntoItsMemosTables) {
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(folder);
  {
    QTextDocument doc;
    doc.setPlainText("see <prices>");
    ASSERT_TRUE(pravella::writeRtfdFile(folder + "/Tables.rtfd", doc).ok);
  }
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  const pravella::Recovery copy = pravella::keepInRecovery(
      folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  const auto diary = pravella::test::FolderSnapshot::of(folder);
  calendar().setAlertPanel({});
  watchdog->answer("Open");
  calendar().offerRecoveredEdits();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  typeCell(1, 1, "more");
  EXPECT_TRUE(pravella::test::becomesEqual([this] { return sheet()->model()->index(1, 1).data().toString(); }, QString("more")));
  save();
  pravella::sheet::SheetTable saved;
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return bool(saved.load(folder + "/Tables.tbld", "prices")); }));
  EXPECT_EQ(saved.cell(0, saved.columns().at(1).id), "12");
  EXPECT_EQ(saved.cell(1, saved.columns().at(1).id), "more");
  EXPECT_TRUE(diary.changedOnly({"Tables.tbld"})) << s(diary.changesSince().join(", "));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
  EXPECT_EQ(drawer()->findChild<QLabel*>("tableName")->text(), "prices");
}

// Its memo gone (in the Trash), the user's Save opens the save panel on the table's day, as the
// memo's own recovered edit does: the name chosen there becomes a memo that names the table,
// which holds it, and it is offered no more; a panel cancelled writes nothing in the day, and
// the table stays offered with what was typed into it.
TEST_P(RecoveredTableSaved, OfATrashedMemoGoesWhereTheUserChoosesOnItsDay) {
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(folder);
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  const pravella::Recovery copy = pravella::keepInRecovery(
      folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  for (const char* chosen : {"", "Groceries"}) {
    SCOPED_TRACE(chosen);
    QStringList panels;
    calendar().setSavePanel([&panels, chosen](const QString& title, const QString& in, const QString& name) {
      panels << title + ":" + in + ":" + name;
      return *chosen ? in + "/" + chosen : QString();
    });
    calendar().setAlertPanel({});
    watchdog->answer("Open");
    calendar().offerRecoveredEdits();
    ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    typeCell(1, 1, "more");
    EXPECT_TRUE(pravella::test::becomesEqual([this] { return sheet()->model()->index(1, 1).data().toString(); }, QString("more")));
    const auto diary = pravella::test::FolderSnapshot::of(folder);
    save();
    ASSERT_TRUE(pravella::test::becomesTrue([&panels] { return !panels.isEmpty(); }));
    EXPECT_EQ(panels, QStringList{"Diary New Document Save:" + folder + ":Tables"});
    if (!*chosen) {
      EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
      const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
      ASSERT_EQ(offered.size(), 1);
      pravella::sheet::SheetTable there;
      ASSERT_TRUE(there.load(offered[0].path, "prices"));
      EXPECT_EQ(there.cell(1, there.columns().at(1).id), "more");
      EXPECT_TRUE(shown(drawer()));
      // Closed, it stays offered for the next round.
      sheetClose();
      continue;
    }
    EXPECT_TRUE(diary.changedOnly({"Groceries.rtfd", "Groceries.tbld"})) << s(diary.changesSince().join(", "));
    EXPECT_EQ(pravella::plainTextOfRichTextFile(folder + "/Groceries.rtfd"), "<prices>");
    pravella::sheet::SheetTable saved;
    ASSERT_TRUE(saved.load(folder + "/Groceries.tbld", "prices"));
    EXPECT_EQ(saved.cell(0, saved.columns().at(1).id), "12");
    EXPECT_EQ(saved.cell(1, saved.columns().at(1).id), "more");
    EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
    EXPECT_EQ(drawer()->findChild<QLabel*>("tableName")->text(), "prices");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, RecoveredTableSaved,
                         ::testing::Values(SaveWay{"Key", false}, SaveWay{"Button", true}),
                         [](const ::testing::TestParamInfo<SaveWay>& info) { return std::string(info.param.name); });

// The memo's table was saved again after the copy was kept: the recovered table's Save asks
// before it writes over the newer one (Escape there writes nothing).
TEST_F(TablesFollowTheirMemo, ARecoveredTableSavedOverATableChangedSinceTheCopyAsksFirst) {
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(folder);
  {
    QTextDocument doc;
    doc.setPlainText("see <prices>");
    ASSERT_TRUE(pravella::writeRtfdFile(folder + "/Tables.rtfd", doc).ok);
  }
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  const pravella::Recovery copy = pravella::keepInRecovery(
      folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime().addSecs(-60), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  pravella::sheet::SheetTable newer;
  newer.setCell(0, 1, "99");
  ASSERT_TRUE(newer.save(folder + "/Tables.tbld", "prices"));
  calendar().setAlertPanel({});
  watchdog->answer("Open");
  watchdog->escape();
  calendar().offerRecoveredEdits();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  const auto diary = pravella::test::FolderSnapshot::of(folder);
  sheet()->setFocus();
  QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(watchdog->answered().size(), 2) << s(watchdog->answered().join(", "));
  pravella::sheet::SheetTable there;
  ASSERT_TRUE(there.load(folder + "/Tables.tbld", "prices"));
  EXPECT_EQ(there.cell(0, there.columns().at(1).id), "99");
  EXPECT_TRUE(diary.unchanged());
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);
}

// Each other answer to that question keeps both versions somewhere the user finds them.
struct ChangedTableAnswer {
  const char* button;
  const char* there;    // the memo's "prices" afterwards
  const char* beside;   // "prices (2)" afterwards, or "<no table>"
  bool oldInTrash;      // the disk's table went to the Trash
  bool copyInTrash;     // the recovered copy went to the Trash
};

void PrintTo(const ChangedTableAnswer& c, std::ostream* os) { *os << c.button; }

class RecoveredTableOverAChangedTable : public TablesFollowTheirMemo,
                                        public ::testing::WithParamInterface<ChangedTableAnswer> {};

TEST_P(RecoveredTableOverAChangedTable, LosesNeither) {
  const ChangedTableAnswer& c = GetParam();
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  QDir().mkpath(folder);
  {
    QTextDocument doc;
    doc.setPlainText("see <prices>");
    ASSERT_TRUE(pravella::writeRtfdFile(folder + "/Tables.rtfd", doc).ok);
  }
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  ASSERT_TRUE(pravella::keepInRecovery(
                  folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
                  QDateTime::currentDateTime().addSecs(-60), pravella::RecoveryReason::Trashed)
                  .ok);
  pravella::sheet::SheetTable newer;
  newer.setCell(0, 1, "99");
  ASSERT_TRUE(newer.save(folder + "/Tables.tbld", "prices"));
  calendar().setAlertPanel({});
  watchdog->answer("Open");
  watchdog->answer(c.button);
  calendar().offerRecoveredEdits();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  const auto diary = pravella::test::FolderSnapshot::of(folder);
  sheet()->setFocus();
  QTest::keyClick(sheet(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(watchdog->answered().size(), 2) << s(watchdog->answered().join(", "));
  const auto cellOf = [&](const QString& name) -> QString {
    pravella::sheet::SheetTable table;
    if (!table.load(folder + "/Tables.tbld", name)) return "<no table>";
    return table.cell(0, table.columns().at(1).id);
  };
  EXPECT_EQ(cellOf("prices"), c.there);
  EXPECT_EQ(cellOf("prices (2)"), c.beside);
  const QStringList trashed = QDir(pravella::paths::trash() + "/files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  // The disk's table went as one item named after it and its memo, never as loose files.
  EXPECT_FALSE(trashed.contains("prices.dat") || trashed.contains("prices.col")) << s(trashed.join(", "));
  EXPECT_EQ(trashed.contains("prices of Tables.tbld"), c.oldInTrash) << s(trashed.join(", "));
  if (c.oldInTrash) {
    pravella::sheet::SheetTable old;
    ASSERT_TRUE(old.load(pravella::paths::trash() + "/files/prices of Tables.tbld", "prices"));
    EXPECT_EQ(old.cell(0, old.columns().at(1).id), "99");
    EXPECT_EQ(QDir(pravella::paths::trash() + "/files/prices of Tables.tbld")
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList({"prices.col", "prices.dat"}));
  }
  EXPECT_EQ(trashed.filter(".tbld").size() == 1 && !c.oldInTrash, c.copyInTrash) << s(trashed.join(", "));
  EXPECT_TRUE(c.copyInTrash ? diary.unchanged() : diary.changedOnly({"Tables.tbld"}));
  // Its text stands in the memo's tables, or the user gave it up: no longer offered.
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, RecoveredTableOverAChangedTable,
                         ::testing::Values(ChangedTableAnswer{"Keep Both", "99", "12", false, false},
                                           ChangedTableAnswer{"Keep Mine", "12", "<no table>", true, false},
                                           ChangedTableAnswer{"Keep the Disk's Version", "99", "<no table>",
                                                              false, true}),
                         [](const ::testing::TestParamInfo<ChangedTableAnswer>& info) {
                           QString name = info.param.button;
                           name.remove(QRegularExpression("[^A-Za-z]"));
                           return name.toStdString();
                         });

// A recovered table open in the drawer whose copy another program then moves away (with its
// note, as the start's Move does): closing the drawer never makes the copy again under a note
// that no longer says where it belongs; its edits go to a new copy whose note is whole, offered
// at the next start.
TEST_F(TablesFollowTheirMemo, ARecoveredTableWhoseCopyWentAwayIsKeptInANewWholeCopy) {
  const QDate today = app_test::testDay();
  const QString folder = pravella::paths::dayFolder(today.year(), today.month(), today.day());
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  const pravella::Recovery copy = pravella::keepInRecovery(
      folder + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  const QString name = QFileInfo(copy.path).fileName();
  const QString note = pravella::paths::recovered() + "/." + name + ".from";
  calendar().setAlertPanel({});
  watchdog->answer("Open");
  calendar().offerRecoveredEdits();
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return shown(drawer()); }));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  typeCell(1, 1, "more");
  EXPECT_TRUE(pravella::test::becomesEqual([this] { return sheet()->model()->index(1, 1).data().toString(); }, QString("more")));

  // Another program takes it away.
  const QString away = pravella::test::home() + "/Tables kept.tbld";
  ASSERT_TRUE(QFile::rename(copy.path, away));
  ASSERT_TRUE(QFile::remove(note));
  const auto recovery = pravella::test::FolderSnapshot::of(pravella::paths::recovered());
  const auto diary = pravella::test::FolderSnapshot::of(folder);
  QPushButton* close = nullptr;
  for (QPushButton* b : drawer()->findChildren<QPushButton*>())
    if (b->text() == "Close") close = b;
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(pravella::test::becomesTrue([this] { return !shown(drawer()); }));
  EXPECT_TRUE(diary.unchanged()) << s(diary.changesSince().join(", "));
  const QList<pravella::RecoveredEdit> edits = pravella::recoveredEdits();
  ASSERT_EQ(edits.size(), 1);
  const QString made = QFileInfo(edits[0].path).fileName();
  EXPECT_TRUE(recovery.changedOnly({made, "." + made + ".from"})) << s(recovery.changesSince().join(", "));
  EXPECT_EQ(s(edits[0].intended), s(folder + "/Tables.tbld"));
  EXPECT_TRUE(edits[0].kept.isValid());
  EXPECT_EQ(edits[0].reason, pravella::RecoveryReason::Trashed);
  EXPECT_FALSE(edits[0].taken);
  pravella::sheet::SheetTable saved;
  ASSERT_TRUE(saved.load(edits[0].path, "prices"));
  EXPECT_EQ(saved.cell(1, saved.columns().at(1).id), "more");
  // What the other program took stays as it took it.
  pravella::sheet::SheetTable there;
  ASSERT_TRUE(there.load(away, "prices"));
  EXPECT_EQ(there.cell(1, there.columns().at(1).id), "");
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 1);
}

// The table shortcut opens the table named around the caret, wherever in the name the caret is:
// also right before the ">" or after it at the memo's end, and with the name starting the memo.
struct CaretCase {
  const char* text;
  int caret;  // characters from the memo's start
  const char* table;
};

void PrintTo(const CaretCase& c, std::ostream* out) { *out << '"' << c.text << "\" caret " << c.caret; }

class TableAtTheCaret : public TablesFollowTheirMemo, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(TableAtTheCaret, OpensTheNamedTable) {
  const CaretCase c = GetParam();
  QTest::keyClicks(memo(), c.text);
  typeName("Tables");
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Tables.rtfd"));
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < c.caret; ++i) QTest::keyClick(memo(), Qt::Key_Right);
  ASSERT_EQ(memo()->textCursor().position(), c.caret);
  QTest::keyClick(memo(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(shown(drawer())) << s(window().statusBar()->currentMessage());
  EXPECT_EQ(s(drawer()->findChild<QLabel*>("tableName")->text()), c.table);
}

INSTANTIATE_TEST_SUITE_P(Carets, TableAtTheCaret,
                         testing::Values(CaretCase{"see <t>", 7, "t"},            // at the memo's end
                                         CaretCase{"see <t>", 6, "t"},            // before the ">"
                                         CaretCase{"see <t>", 5, "t"},            // after the "<"
                                         CaretCase{"see <prices>", 8, "prices"},  // inside the name
                                         CaretCase{"<t>", 1, "t"},                // the name starts the memo
                                         CaretCase{"<prices> and more", 0, "prices"}));

}  // namespace
