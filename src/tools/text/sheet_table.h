#pragma once
// A named table of text cells kept beside a memo: <memo without extension>.tbld/<name>.col
// (the column titles in display order, the row-number column's first) and <name>.dat (the
// cells row by row in display order). Columns keep the number they were made with (1, 2, ...)
// while the user reorders them; a save stores the display order and the next load renumbers.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/atomic_file.h"
#include "platform/settings_files.h"

namespace pravella::sheet {

struct Column {
  int id = 0;  // 0: the row-number column; k: the k-th cell of each row in memory
  QString title;
  bool operator==(const Column&) const = default;
};

// The folder of a memo's tables; empty for no memo.
QString tableFolderFor(const QString& document);
// A name from a memo's "<...>": no "/" or NUL, not "." or "..".
bool validName(const QString& name);

class SheetTable {
 public:
  SheetTable() { clear(); }

  // 5 rows of 4 empty data columns titled "1" to "4".
  void clear();
  // What a load found: read, or not (the table as it was), and why not when its files are
  // there but cannot be used. Those go aside together as "name.col.damaged" and
  // "name.dat.damaged" (one that is no file stays where it is: settings_files.h), so that the
  // next save writes no empty table over the user's cells.
  struct Loaded {
    bool read = false;
    QString report;  // empty when read, or when the table is missing
    explicit operator bool() const { return read; }
  };
  // Both files must be there and the titles name at least one data column. A copy in the
  // recovery folder is read as it is (`LeaveAlone`): its keeper offers it, whole or not.
  Loaded load(const QString& folder, const QString& name,
              settings_files::WhenUnusable when = settings_files::WhenUnusable::SetAside);
  WriteResult save(const QString& folder, const QString& name) const;

  int rows() const { return maxrow_; }
  const QList<Column>& columns() const { return columns_; }  // display order
  QString cell(int row, int id) const;
  void setCell(int row, int id, const QString& text);

  // A row of "-----" before `selectedRow`, or at the end when it is -1.
  void addRow(int selectedRow);
  bool deleteRow(int row);
  // A new empty column, at display position `selectedColumn` when one is selected (>= 1).
  void addColumn(int selectedColumn);
  // The row-number column (position 0) is never deleted or retitled.
  bool deleteColumn(int position);
  bool retitle(int position, const QString& title);
  // The columns in a new display order (the ids in that order); the row-number column goes
  // back in front when it was moved.
  void reorder(const QList<int>& ids);

  bool operator==(const SheetTable&) const = default;

 private:
  int index(int row, int id) const { return id + row * maxcolumn_ - 1; }
  // The cells in blocks of this many, all full but the last. A copy of the table (what was
  // saved, what is being written aside) shares them; an edit copies its own block alone.
  static constexpr qsizetype kBlock = 4096;
  qsizetype cellCount() const { return size_; }
  const QString& at(qsizetype i) const { return blocks_.at(i / kBlock).at(i % kBlock); }
  void setCells(const QStringList& cells);
  QStringList allCells() const;

  int maxrow_ = 0;
  int maxcolumn_ = 0;
  qsizetype size_ = 0;
  QList<QStringList> blocks_;
  QList<Column> columns_;
};

}  // namespace pravella::sheet
