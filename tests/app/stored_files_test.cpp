// Files the application keeps, damaged or replaced, met through the views that read them: a
// memo's table opened by its key, the internet sheet's download table opened from the Tools
// menu. What cannot be used goes aside whole as "name.damaged" (or, a pipe or a device, stays
// where it is), the view says so, and what the user then saves writes nothing over it.

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>

#include "app_fixture.h"
#include "memo_table_keys.h"
#include "net/web/url_lists.h"
#include "platform/bounded_read.h"
#include "platform/property_list.h"
#include "support/folder_snapshot.h"
#include "support/non_regular_files.h"
#include "tools/text/sheet_table.h"

namespace {

using namespace app_test;
using pravella::test::FolderSnapshot;

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// How a table's file is damaged before its memo's table is opened.
enum class Damage { ColumnsCut, CellsGarbage, CellsPipe, CellsZero };

std::string damageName(const testing::TestParamInfo<Damage>& info) {
  switch (info.param) {
    case Damage::ColumnsCut: return "ColumnsCutInHalf";
    case Damage::CellsGarbage: return "CellsGarbage";
    case Damage::CellsPipe: return "CellsAPipe";
    case Damage::CellsZero: return "CellsALinkToDevZero";
  }
  return "?";
}

class DamagedTable : public App, public testing::WithParamInterface<Damage> {
 protected:
  QDockWidget* drawer() { return window().findChild<QDockWidget*>("sheetTableDrawer"); }
  QTableView* sheet() { return drawer()->findChild<QTableView*>("sheetTableView"); }
  QLabel* drawerLine() { return drawer()->findChild<QLabel*>("tableSaveFailure"); }
  QString day() { return QFileInfo(calendar().nowDisplayedDocument()).path(); }

  void typeName(const QString& name) { typeMemoName(window(), name); }
  void openTable() { openTableOfMemo(memo()); }
  void typeCell(int row, int column, const QString& text) { typeTableCell(sheet(), row, column, text); }
};

// As the user met it before: a table of 100 rows whose .col is cut in half (or whose .dat is
// garbage, a pipe, a link to /dev/zero) opened by Ctrl+Shift+T showed a blank table without a
// word, and one cell typed and Ctrl+S wrote it over the 400 cells. Now the drawer says what
// became of the files, and the save writes beside what was kept.
TEST_P(DamagedTable, OpenedByItsKeyItIsSaidAndKept) {
  QTest::keyClicks(memo(), "see <prices>");
  typeName("Prices");
  ASSERT_TRUE(calendar().nowDisplayedDocument().endsWith("/Prices.rtfd"));
  const QString tables = day() + "/Prices.tbld";
  ASSERT_TRUE(QDir().mkpath(tables));
  const QString col = tables + "/prices.col", dat = tables + "/prices.dat";
  QStringList cells;
  for (int i = 0; i < 400; ++i) cells << QString::number(i);
  ASSERT_TRUE(pravella::plist::writeStringArray(col, {"No.", "a", "b", "c", "d"}));
  ASSERT_TRUE(pravella::plist::writeStringArray(dat, cells));
  const QByteArray titles = bytesOf(col), data = bytesOf(dat);
  QString damaged = dat, kept = col, said;
  switch (GetParam()) {
    case Damage::ColumnsCut:
      writeBytes(col, titles.left(titles.size() / 2));
      std::swap(damaged, kept);
      said = "\"" + col + "\" cannot be used (";
      break;
    case Damage::CellsGarbage:
      writeBytes(dat, "\x00\xFFgarbage\n");
      said = "\"" + dat + "\" cannot be used (";
      break;
    case Damage::CellsPipe:
      ASSERT_TRUE(QFile::remove(dat));
      ASSERT_TRUE(pravella::test::makeFifo(dat));
      said = "\"" + dat + "\" cannot be used (it is a named pipe); it is left as it is.";
      break;
    case Damage::CellsZero:
      ASSERT_TRUE(QFile::remove(dat));
      ASSERT_TRUE(pravella::test::makeLink("/dev/zero", dat));
      said = "\"" + dat + "\" cannot be used (it is a character device); it is left as it is.";
      break;
  }
  const bool special = GetParam() == Damage::CellsPipe || GetParam() == Damage::CellsZero;
  const QByteArray damagedBytes = special ? QByteArray() : bytesOf(damaged);
  const auto folder = FolderSnapshot::of(day());
  pravella::test::HangGuard guard({dat});

  openTable();
  ASSERT_TRUE(shown(drawer())) << s(window().statusBar()->currentMessage());
  // Blank, and said in the drawer and on the status line.
  EXPECT_EQ(sheet()->model()->rowCount(), 5);
  ASSERT_TRUE(shown(drawerLine()));
  EXPECT_TRUE(drawerLine()->text().contains(said)) << s(drawerLine()->text());
  EXPECT_TRUE(drawerLine()->text().contains("\"" + kept + ".damaged\"")) << s(drawerLine()->text());
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return window().statusBar()->currentMessage().contains(said); }))
      << s(window().statusBar()->currentMessage());
  // Whole beside the table: the intact file of the pair went aside with the damaged one.
  EXPECT_EQ(bytesOf(kept + ".damaged"), kept == col ? titles : data);
  if (!special) {
    EXPECT_EQ(bytesOf(damaged + ".damaged"), damagedBytes);
  }

  typeCell(0, 1, "12");
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(bytesOf(kept + ".damaged"), kept == col ? titles : data);
  if (special) {
    // The entry is still what it was; the save could not replace it and said so.
    EXPECT_EQ(pravella::specialFileKind(dat), GetParam() == Damage::CellsPipe ? "named pipe" : "character device");
    EXPECT_TRUE(drawerLine()->text().contains("was not saved")) << s(drawerLine()->text());
  } else {
    EXPECT_EQ(bytesOf(damaged + ".damaged"), damagedBytes);
    pravella::sheet::SheetTable saved;
    ASSERT_TRUE(saved.load(tables, "prices"));
    EXPECT_EQ(saved.cell(0, saved.columns().at(1).id), "12");
  }
  EXPECT_TRUE(folder.changedOnly({"Prices.rtfd", "Prices.tbld/prices.*"}));
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedTable,
                         testing::Values(Damage::ColumnsCut, Damage::CellsGarbage, Damage::CellsPipe,
                                         Damage::CellsZero),
                         damageName);

// A row added as the user adds one: its three fields and the Add button.
void addARow(QDockWidget* sheet, const QString& url) {
  // The row's fields come one after another: Name, Period, URL.
  const QList<QLineEdit*> edits = sheet->findChildren<QLineEdit*>();
  QList<QLineEdit*> fields;
  for (qsizetype i = 0; i + 2 < edits.size() && fields.isEmpty(); ++i)
    if (edits[i]->placeholderText() == "Name" && edits[i + 1]->placeholderText() == "Period" &&
        edits[i + 2]->placeholderText() == "URL")
      fields = edits.mid(i, 3);
  ASSERT_EQ(fields.size(), 3);
  for (QLineEdit* e : fields) {
    e->setFocus();
    QTest::keyClicks(e, e->placeholderText() == "URL" ? url : QStringLiteral("new"));
  }
  QPushButton* add = nullptr;
  for (QPushButton* b : sheet->findChildren<QPushButton*>())
    if (b->text() == "Add") add = b;
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
}

// Tools > Internet chosen from the menu: the sheet, its table and what its status line says.
class WithInternetSheet : public App {
 protected:
  void openInternetSheet() {
    clickMenuItem(menuEntry({"&Tools", "&Internet"}));
    sheet = window().findChild<QDockWidget*>("internetSheet");
    ASSERT_TRUE(pravella::test::becomesTrue([&] { return shown(sheet); }));
    auto* status = sheet->findChild<QLabel*>("internetStatusField");
    ASSERT_TRUE(shown(status));
    said = status->text();
    table = sheet->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
  }
  QDockWidget* sheet = nullptr;
  QTableWidget* table = nullptr;
  QString said;
};

// The download table's three lists with url3.dat cut short: before, the sheet showed its rows
// with empty addresses, and one Add rewrote the three lists without the addresses. Now the three
// go aside together, the sheet says so and shows the shipped rows, and an Add writes new lists.
class DamagedDownloadTable : public WithInternetSheet {
 protected:
  void SetUp() override {
    const QString prefs = pravella::paths::preferences();
    ASSERT_TRUE(QDir().mkpath(prefs));
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url1.dat", {"one", "two", "three"}));
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url2.dat", {"daily", "weekly", "daily"}));
    ASSERT_TRUE(pravella::plist::writeStringArray(prefs + "/url3.dat",
                                                  {"http://a.example/1", "http://a.example/2", "http://a.example/3"}));
    for (int i = 1; i <= 3; ++i) lists_ << bytesOf(prefs + QStringLiteral("/url%1.dat").arg(i));
    writeBytes(prefs + "/url3.dat", lists_[2].left(lists_[2].size() * 2 / 3));
    cut_ = bytesOf(prefs + "/url3.dat");
    App::SetUp();
  }
  QList<QByteArray> lists_;
  QByteArray cut_;
};

TEST_F(DamagedDownloadTable, TheSheetSaysSoAndAnAddWritesNothingOverIt) {
  const QString prefs = pravella::paths::preferences();
  const auto before = FolderSnapshot::of(prefs);
  ASSERT_NO_FATAL_FAILURE(openInternetSheet());
  EXPECT_TRUE(said.contains("\"" + prefs + "/url3.dat\" cannot be used (")) << s(said);
  EXPECT_TRUE(said.contains("\"" + prefs + "/url1.dat.damaged\"")) << s(said);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(bytesOf(prefs + QStringLiteral("/url%1.dat.damaged").arg(i)), i == 3 ? cut_ : lists_[i - 1]);
  const int shipped = table->rowCount();
  for (int r = 0; r < shipped; ++r) EXPECT_FALSE(table->item(r, 2)->text().isEmpty()) << r;

  addARow(sheet, "http://b.example/new");
  EXPECT_EQ(table->rowCount(), shipped + 1);
  const pravella::web::UrlTable now = pravella::web::readUrlTable(prefs);
  EXPECT_EQ(now.rows(), shipped + 1);
  EXPECT_EQ(now.urls.value(shipped), "http://b.example/new");
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(bytesOf(prefs + QStringLiteral("/url%1.dat.damaged").arg(i)), i == 3 ? cut_ : lists_[i - 1]);
  EXPECT_TRUE(before.changedOnly({"url?.dat", "url?.dat.damaged"}));
}

// url3.dat alone, and garbage: before, it was never read while url1.dat and url2.dat were
// missing, and one Add wrote over it without a word. Now it goes aside as the others would.
class DamagedDownloadListAlone : public WithInternetSheet {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(pravella::paths::preferences()));
    writeBytes(pravella::paths::preferences() + "/url3.dat", garbage_);
    App::SetUp();
  }
  const QByteArray garbage_{"\x01\x02 not a list of addresses \xff\n"};
};

TEST_F(DamagedDownloadListAlone, GoesAsideAndIsSaidBeforeAnAdd) {
  const QString prefs = pravella::paths::preferences();
  const auto before = FolderSnapshot::of(prefs);
  ASSERT_NO_FATAL_FAILURE(openInternetSheet());
  EXPECT_TRUE(said.contains("\"" + prefs + "/url3.dat\" cannot be used (")) << s(said);
  EXPECT_EQ(bytesOf(prefs + "/url3.dat.damaged"), garbage_);
  const int shipped = table->rowCount();
  addARow(sheet, "http://c.example/new");
  EXPECT_EQ(pravella::web::readUrlTable(prefs).urls.value(shipped), "http://c.example/new");
  EXPECT_EQ(bytesOf(prefs + "/url3.dat.damaged"), garbage_);
  EXPECT_TRUE(before.changedOnly({"url?.dat", "url3.dat.damaged"}));
}

}  // namespace
