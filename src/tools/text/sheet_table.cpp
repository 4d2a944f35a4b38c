/*
 * Holds a small table of text cells with its column titles and their display order, and reads and
 * writes it as a pair of .col and .dat files. Cells are kept row by row, maxcolumn_ to a row,
 * split into blocks of kBlock; row and column additions rebuild the flat list and split it again.
 * columns_ lists the shown columns in order: id 0 is the row-number column, and any other id picks
 * a data column, so deleting, retitling and reordering columns change only that list. save writes
 * just the listed data columns in display order, which is the order a later load numbers them 1
 * and up.
 */
#include "tools/text/sheet_table.h"

#include <QDir>
#include <QFileInfo>

#include "platform/property_list.h"

namespace pravella::sheet {

QString tableFolderFor(const QString& document) {
  if (document.isEmpty()) return {};
  const QFileInfo info(document);
  // The table folder sits beside the document: /a/memo.v2.txt gives /a/memo.v2.tbld.
  return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".tbld");
}

bool validName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

void SheetTable::setCells(const QStringList& cells) {
  size_ = cells.size();
  blocks_.clear();
  blocks_.reserve((size_ + kBlock - 1) / kBlock);
  // Each block holds kBlock cells; the last block may hold fewer.
  for (qsizetype from = 0; from < size_; from += kBlock) blocks_.append(cells.mid(from, kBlock));
}

QStringList SheetTable::allCells() const {
  QStringList cells;
  cells.reserve(size_);
  for (const QStringList& block : blocks_) cells.append(block);
  return cells;
}

void SheetTable::clear() {
  maxrow_ = 5;
  maxcolumn_ = 4;
  // An empty table: 5 rows of 4 columns, so 20 cells.
  setCells(QStringList(20, QString()));
  columns_ = {{0, QStringLiteral("No.")}};
  for (int k = 1; k <= 4; ++k) columns_.append({k, QString::number(k)});
}

SheetTable::Loaded SheetTable::load(const QString& folder, const QString& name, settings_files::WhenUnusable when) {
  // On a failed read the table stays as it was and `read` stays false.
  Loaded loaded;
  const QString base = folder + u'/' + name;
  const auto lists = settings_files::readListsOfOneTable(
      {base + QStringLiteral(".col"), base + QStringLiteral(".dat")}, &loaded.report, when);
  const std::optional<QStringList>& titles = lists[0];
  const std::optional<QStringList>& cells = lists[1];
  // Fewer than two titles name no data column: such a table counts as missing.
  if (!titles || !cells || titles->size() < 2) return loaded;
  // The first title belongs to the row-number column, not to a data column.
  maxcolumn_ = static_cast<int>(titles->size()) - 1;
  maxrow_ = static_cast<int>(cells->size()) / maxcolumn_;
  // Cells past the last whole row are dropped: 3 titles and 7 cells give 2 columns and 3 rows, and
  // 6 cells are kept.
  setCells(cells->mid(0, qsizetype(maxrow_) * maxcolumn_));
  // The row-number column keeps its current title; the file's first title is not used for it.
  columns_ = {{0, columns_.isEmpty() ? QStringLiteral("No.") : columns_.first().title}};
  for (int k = 1; k <= maxcolumn_; ++k) columns_.append({k, titles->at(k)});
  loaded.read = true;
  return loaded;
}

WriteResult SheetTable::save(const QString& folder, const QString& name) const {
  QStringList titles;
  QList<int> ids;  // the data columns in display order
  for (const Column& c : columns_) {
    titles << c.title;
    if (c.id != 0) ids << c.id;
  }
  QDir().mkpath(folder);
  // The cells straight from memory, row by row: no list of them is made for the file.
  const qsizetype perRow = ids.size();
  static const QString kNone;
  const auto cellAt = [this, &ids, perRow](qsizetype k) {
    // Cell k of the file is row k / perRow in data column ids[k % perRow]. An index outside the
    // cells is written as empty.
    const qsizetype i = index(int(k / perRow), ids.at(k % perRow));
    return QStringView(i >= 0 && i < cellCount() ? at(i) : kNone);
  };
  // The titles say how the cells fall into columns: one file without the other scrambles the
  // table, so they are replaced together or not at all.
  return replaceFilesTogether(
      {{folder + u'/' + name + QStringLiteral(".col"),
        plist::stringArrayPieces(titles.size(), [&titles](qsizetype k) { return QStringView(titles.at(k)); }),
        {}},
       {folder + u'/' + name + QStringLiteral(".dat"),
        plist::stringArrayPieces(qsizetype(maxrow_) * perRow, cellAt),
        {}}});
}

QString SheetTable::cell(int row, int id) const {
  const int i = index(row, id);
  return id >= 1 && id <= maxcolumn_ && i >= 0 && i < cellCount() ? at(i) : QString();
}

void SheetTable::setCell(int row, int id, const QString& text) {
  const int i = index(row, id);
  if (id >= 1 && id <= maxcolumn_ && i >= 0 && i < cellCount()) {
    QStringList& block = blocks_[i / kBlock];
    // Only a changed cell is written into its block.
    if (block.at(i % kBlock) != text) block[i % kBlock] = text;
  }
}

void SheetTable::addRow(int selectedRow) {
  QStringList cells = allCells();
  // A valid selection inserts the new row before it; otherwise the row goes last. Every new cell
  // reads "-----".
  const qsizetype at = selectedRow >= 0 && selectedRow < maxrow_ ? qsizetype(selectedRow) * maxcolumn_ : cells.size();
  cells.insert(at, maxcolumn_, QStringLiteral("-----"));
  setCells(cells);
  ++maxrow_;
}

bool SheetTable::deleteRow(int row) {
  if (row < 0 || row >= maxrow_) return false;
  QStringList cells = allCells();
  cells.remove(qsizetype(row) * maxcolumn_, maxcolumn_);
  setCells(cells);
  --maxrow_;
  return true;
}

void SheetTable::addColumn(int selectedColumn) {
  const QStringList cells = allCells();
  QStringList grown;
  grown.reserve(cells.size() + maxrow_);
  for (int r = 0; r < maxrow_; ++r) {
    // Each row gains one empty cell at its end, so the new column's id is maxcolumn_ + 1 whatever
    // its display position.
    grown += cells.mid(qsizetype(r) * maxcolumn_, maxcolumn_);
    grown << QString();
  }
  setCells(grown);
  ++maxcolumn_;
  const Column added{maxcolumn_, QString::number(maxcolumn_)};
  // Position 0 is the row-number column, so the new column can go no further forward than position
  // 1.
  if (selectedColumn >= 1 && selectedColumn < columns_.size()) columns_.insert(selectedColumn, added);
  else columns_.append(added);
}

bool SheetTable::deleteColumn(int position) {
  // Position 0, the row-number column, cannot be deleted.
  if (position < 1 || position >= columns_.size()) return false;
  columns_.removeAt(position);  // its cells stay in memory until the next save and load
  return true;
}

bool SheetTable::retitle(int position, const QString& title) {
  // It also answers false when the title would not change.
  if (position < 1 || position >= columns_.size() || title.isEmpty() || columns_.at(position).title == title)
    return false;
  columns_[position].title = title;
  return true;
}

void SheetTable::reorder(const QList<int>& ids) {
  QList<Column> ordered;
  for (int id : ids)
    for (const Column& c : columns_)
      if (c.id == id) ordered.append(c);
  // A list that finds a different number of columns than are shown leaves the order as it was.
  if (ordered.size() != columns_.size()) return;
  // The row-number column is moved to the front wherever the ids put it.
  for (int i = 0; i < ordered.size(); ++i)
    if (ordered.at(i).id == 0 && i != 0) ordered.move(i, 0);
  columns_ = ordered;
}

}  // namespace pravella::sheet
