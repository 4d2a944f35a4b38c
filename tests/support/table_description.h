// A memo's first table told as text, so that tests compare what a paste, a save or a read made
// of it in one line: the cell covering each place with its spans, and the widths asked for.

#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>

#include <string>

namespace pravella::test {

inline QTextTable* firstTable(const QTextDocument& doc) {
  for (QTextFrame* f : doc.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(f)) return t;
  return nullptr;
}

// "rows x columns", then each place as "row,column rows x columns: text" of the cell covering
// it, a cell's paragraphs joined by '/'.
inline std::string tableShape(const QTextDocument& doc) {
  QTextTable* table = firstTable(doc);
  if (!table) return "no table";
  std::string out = std::to_string(table->rows()) + "x" + std::to_string(table->columns()) + "\n";
  for (int r = 0; r < table->rows(); ++r)
    for (int c = 0; c < table->columns(); ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      QTextCursor text = cell.firstCursorPosition();
      text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
      out += std::to_string(cell.row()) + "," + std::to_string(cell.column()) + " " +
             std::to_string(cell.rowSpan()) + "x" + std::to_string(cell.columnSpan()) + ": " +
             text.selectedText().replace(QChar::ParagraphSeparator, u'/').toStdString() + "\n";
    }
  return out;
}

inline std::string lengthText(const QTextLength& l) {
  switch (l.type()) {
    case QTextLength::VariableLength:
      return "auto";
    case QTextLength::PercentageLength:
      return QString::number(l.rawValue()).toStdString() + "%";
    case QTextLength::FixedLength:
      return QString::number(l.rawValue()).toStdString() + "pt";
  }
  return "?";
}

// The table's width and each column's, as "table 100% | 30% auto 72pt"; a column without a
// constraint is automatic, as Qt lays it out.
inline std::string tableWidths(const QTextDocument& doc) {
  QTextTable* table = firstTable(doc);
  if (!table) return "no table";
  const QTextTableFormat format = table->format();
  std::string out = "table " + lengthText(format.width()) + " |";
  const QList<QTextLength> columns = format.columnWidthConstraints();
  for (int c = 0; c < table->columns(); ++c) out += " " + lengthText(columns.value(c));
  return out;
}

}  // namespace pravella::test
