#pragma once
// ftpFileTable: the remote listing of the FTP sheet, one column "file" holding each listing
// line as the server printed it, whole in its tooltip. A double click posts "ftpChangeDirectory",
// which the FTP controller observes to enter the entry.
//
// Where a line is wider than the column, the size stays whole, since the checks of what came
// rely on it: the links, owner and group lose their end first, then the name its middle (see
// fitListingLine).

#include <QStringList>
#include <QTableWidget>

class QFontMetrics;

// A long-listing line fitted into `width`: whole when it fits; else the links, owner and group
// are cut at their end, then the name in its middle, so that the permissions, the size and the
// date stay; a line of another form is cut in its middle.
QString fitListingLine(const QString& line, const QFontMetrics& metrics, int width);

class ftpFileTable : public QTableWidget {
  Q_OBJECT
 public:
  explicit ftpFileTable(QWidget* parent = nullptr);

  // Shows the lines: nothing selected, row 0 scrolled into view.
  void showLines(const QStringList& lines);
  // The selected rows in ascending order.
  QList<int> selectedRowNumbers() const;
  // The row the actions act on: the current row when selected, else the first selected, else -1.
  int selectedRow() const;
  // The line of `row` as the column shows it in its present width.
  QString shownText(int row) const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};
