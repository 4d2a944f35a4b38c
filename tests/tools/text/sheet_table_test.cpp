// Tables of text cells beside a memo: the empty table, rows and columns added and deleted,
// titles, reordering with the row numbers kept in front, and the two files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

#include "platform/property_list.h"
#include "support/test_home.h"
#include "tools/text/sheet_table.h"

namespace {

using pravella::sheet::SheetTable;

QStringList titles(const SheetTable& t) {
  QStringList out;
  for (const auto& c : t.columns()) out << c.title;
  return out;
}

TEST(SheetTable, ANewTableSavesFiveTitlesAndTwentyCells) {
  const QString folder = pravella::test::home() + "/memo.tbld";
  SheetTable table;
  EXPECT_EQ(table.rows(), 5);
  EXPECT_EQ(titles(table), (QStringList{"No.", "1", "2", "3", "4"}));
  table.setCell(1, 2, "x");
  ASSERT_TRUE(table.save(folder, "T"));
  EXPECT_EQ(pravella::plist::readStringArray(folder + "/T.col")->size(), 5);
  const QStringList cells = *pravella::plist::readStringArray(folder + "/T.dat");
  ASSERT_EQ(cells.size(), 20);
  EXPECT_EQ(cells.at(5), "x");
  SheetTable back;
  ASSERT_TRUE(back.load(folder, "T"));
  EXPECT_EQ(back.cell(1, 2), "x");
}

// What a cell or a title holds comes back as it was typed: the characters the file's own
// syntax uses, blanks and tabs at either end, line ends of every kind, characters beyond the
// first plane and an empty text.
TEST(SheetTable, EveryCellAndTitleReadsBackAsItWasSaved) {
  const QString folder = pravella::test::home() + "/memo.tbld";
  const QStringList texts = {
      "<b>&amp;</b> \"quoted\" 'single' ]]>", "  leading and trailing  ", "\ttab\tinside\t",
      "line\nfeed", "carriage\rreturn", "both\r\nends\n\n", QString::fromUtf8("\xF0\x9F\x93\x85 diary \xE6\x97\xA5\xE8\xA8\x98"),
      "", " ", "-----", "No."};
  SheetTable table;
  while (table.columns().size() - 1 < texts.size()) table.addColumn(-1);
  for (qsizetype k = 0; k < texts.size(); ++k) {
    const int id = table.columns().at(k + 1).id;
    for (int r = 0; r < table.rows(); ++r) table.setCell(r, id, texts.at((k + r) % texts.size()));
    if (!texts.at(k).isEmpty()) ASSERT_TRUE(table.retitle(int(k) + 1, texts.at(k)));
  }
  ASSERT_TRUE(table.save(folder, "T"));
  SheetTable back;
  ASSERT_TRUE(back.load(folder, "T"));
  ASSERT_EQ(titles(back), titles(table));
  ASSERT_EQ(back.rows(), table.rows());
  for (qsizetype k = 1; k < table.columns().size(); ++k)
    for (int r = 0; r < table.rows(); ++r)
      EXPECT_EQ(back.cell(r, back.columns().at(k).id), table.cell(r, table.columns().at(k).id))
          << "row " << r << ", column " << k;
}

TEST(SheetTable, RowsAndColumnsChangeAndSaveInDisplayOrder) {
  const QString folder = pravella::test::home() + "/memo.tbld";
  SheetTable table;
  for (int r = 0; r < 5; ++r) table.setCell(r, 1, QString::number(r));
  table.addRow(1);  // before row 2 (0-based row 1)
  EXPECT_EQ(table.rows(), 6);
  EXPECT_EQ(table.cell(1, 1), "-----");
  EXPECT_EQ(table.cell(2, 1), "1");
  table.addColumn(2);  // shown at position 2
  EXPECT_EQ(titles(table), (QStringList{"No.", "1", "5", "2", "3", "4"}));
  EXPECT_EQ(table.cell(0, 5), "");
  EXPECT_TRUE(table.retitle(2, "new"));
  EXPECT_FALSE(table.retitle(0, "rows"));
  EXPECT_FALSE(table.deleteColumn(0));
  EXPECT_TRUE(table.deleteColumn(4));  // "3"
  ASSERT_TRUE(table.save(folder, "T"));
  EXPECT_EQ(*pravella::plist::readStringArray(folder + "/T.col"), (QStringList{"No.", "1", "new", "2", "4"}));
  SheetTable back;
  ASSERT_TRUE(back.load(folder, "T"));
  EXPECT_EQ(back.rows(), 6);
  EXPECT_EQ(titles(back), (QStringList{"No.", "1", "new", "2", "4"}));
  EXPECT_EQ(back.cell(2, 1), "1");
  EXPECT_TRUE(back.deleteRow(0));
  EXPECT_FALSE(back.deleteRow(9));

  // The row-number column dragged elsewhere comes back in front.
  back.reorder({2, 0, 1, 3, 4});
  EXPECT_EQ(back.columns().first().id, 0);
  EXPECT_EQ(titles(back), (QStringList{"No.", "new", "1", "2", "4"}));
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A table of many thousand cells (more than one block of them): a copy taken before an edit
// (as a write aside takes one) keeps the cells it was taken with, whatever the table does
// afterwards; edits, rows and columns at either end and in the middle give the same cells as a
// plain list does; and the files hold exactly the bytes the list's own writer gives.
TEST(SheetTable, CopiesKeepTheirCellsAndBigTablesSaveAsAPlainListDoes) {
  const QString folder = pravella::test::home() + "/big.tbld";
  constexpr int kRows = 9000;  // 18,000 cells
  QStringList expected;
  for (int r = 1; r <= kRows; ++r) expected << QStringLiteral("item %1").arg(r) << QString::number(r);
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/T.col", {"No.", "item", "price"}).ok);
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/T.dat", expected).ok);
  const QByteArray original = bytesOf(folder + "/T.dat");
  SheetTable table;
  ASSERT_TRUE(table.load(folder, "T"));
  const SheetTable taken = table;
  EXPECT_TRUE(table == taken);

  struct Edit {
    const char* what;
    std::function<void(SheetTable&)> onTable;
    std::function<void(QStringList&)> onList;  // two cells a row
  };
  const std::vector<Edit> edits{
      {"a cell in the first block", [](SheetTable& t) { t.setCell(0, 1, "first"); },
       [](QStringList& l) { l[0] = "first"; }},
      {"a cell across the first block's end", [](SheetTable& t) { t.setCell(2048, 1, "edge"); },
       [](QStringList& l) { l[4096] = "edge"; }},
      {"the last cell", [](SheetTable& t) { t.setCell(t.rows() - 1, 2, "last"); },
       [](QStringList& l) { l.last() = "last"; }},
      {"a row in the middle", [](SheetTable& t) { t.addRow(3000); },
       [](QStringList& l) { l.insert(6000, 2, "-----"); }},
      {"a row at the end", [](SheetTable& t) { t.addRow(-1); }, [](QStringList& l) { l << "-----" << "-----"; }},
      {"a row deleted", [](SheetTable& t) { t.deleteRow(10); }, [](QStringList& l) { l.remove(20, 2); }},
  };
  QStringList list = expected;
  for (const Edit& e : edits) {
    e.onTable(table);
    e.onList(list);
    ASSERT_EQ(table.rows(), list.size() / 2) << e.what;
    for (int row : {0, 10, 2047, 2048, 2049, 3000, table.rows() - 1})
      for (int id : {1, 2}) ASSERT_EQ(table.cell(row, id), list.at(row * 2 + id - 1)) << e.what << " row " << row;
    EXPECT_FALSE(table == taken) << e.what;
  }
  ASSERT_TRUE(table.save(folder, "T"));
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/expected.dat", list).ok);
  EXPECT_EQ(bytesOf(folder + "/T.dat"), bytesOf(folder + "/expected.dat"));

  // The copy still holds the table as loaded, and writes the very bytes it was read from.
  EXPECT_EQ(taken.cell(0, 1), "item 1");
  EXPECT_EQ(taken.cell(kRows - 1, 2), QString::number(kRows));
  ASSERT_TRUE(taken.save(folder, "U"));
  EXPECT_EQ(bytesOf(folder + "/U.dat"), original);

  // A column added splits every row; the copy again keeps its own.
  table.addColumn(-1);
  ASSERT_TRUE(table.save(folder, "T"));
  QStringList grown;
  for (qsizetype k = 0; k < list.size(); k += 2) grown << list.at(k) << list.at(k + 1) << QString();
  ASSERT_TRUE(pravella::plist::writeStringArray(folder + "/expected.dat", grown).ok);
  EXPECT_EQ(bytesOf(folder + "/T.dat"), bytesOf(folder + "/expected.dat"));
  EXPECT_EQ(taken.columns().size(), 3);
}

TEST(SheetTable, MalformedFilesAndNamesAreRefused) {
  const QString folder = pravella::test::home() + "/m.tbld";
  QDir().mkpath(folder);
  pravella::plist::writeStringArray(folder + "/T.col", {"No."});
  pravella::plist::writeStringArray(folder + "/T.dat", {"a", "b"});
  SheetTable table;
  EXPECT_FALSE(table.load(folder, "T"));
  EXPECT_EQ(table.rows(), 5);
  for (const char* bad : {"", ".", "..", "../x", "a/b"}) EXPECT_FALSE(pravella::sheet::validName(bad)) << bad;
  EXPECT_TRUE(pravella::sheet::validName("budget"));
  EXPECT_EQ(pravella::sheet::tableFolderFor("/d/2026/12/09/memo.rtfd"), "/d/2026/12/09/memo.tbld");
}

}  // namespace
