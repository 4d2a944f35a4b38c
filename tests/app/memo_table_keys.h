#pragma once
// What the user types to name a memo and to work in its table, for the tests of the whole
// application: the name field and its Return, the table's key with the caret in the name the
// memo gives it, a cell edited by a click, F2, its text and Return.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"

namespace app_test {

inline void typeMemoName(pravella::MainWindow& window, const QString& name) {
  QLineEdit* field = window.editingDiaryFileName();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, name);
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
}

// The table a memo beginning "see <prices>" names, opened by its shortcut.
inline void openTableOfMemo(mainTextView* memo) {
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 6; ++i) QTest::keyClick(memo, Qt::Key_Right);
  QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
}

inline void typeTableCell(QTableView* sheet, int row, int column, const QString& text) {
  const QRect cell = sheet->visualRect(sheet->model()->index(row, column));
  QTest::mouseClick(sheet->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::keyClick(sheet, Qt::Key_F2);
  // The editor that took the focus (one closed before may not be gone yet).
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
}

}  // namespace app_test
