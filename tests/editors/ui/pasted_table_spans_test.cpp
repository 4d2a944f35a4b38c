// A table with merged cells pasted into the memo keeps them through the memo's save and when
// the memo is opened again.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextTable>

#include "diary/ui/day_documents_fixture.h"
#include "support/table_description.h"

namespace {

using namespace day_documents_test;
using pravella::test::tableShape;

class PastedTableSpans : public DayDocuments {};

TEST_F(PastedTableSpans, MergedCellsSurviveCtrlSAndOpeningAgain) {
  writeRtfd(day() + "/table.rtfd", "before");
  writeRtfd(day() + "/other.rtfd", "other");
  start();
  // The lambda clicks the calendar row of the named file and reports whether the memo now shows
  // that file, so every later check on the memo is known to read the right document.
  const auto open = [this](const char* name) {
    clickRow(static_cast<int>(calendar->diaryFiles().indexOf(name)));
    return calendar->nowDisplayedDocument() == day() + "/" + name;
  };
  ASSERT_TRUE(open("table.rtfd"));
  ASSERT_EQ(memo()->toPlainText(), "before");

  auto* pasted = new QMimeData;
  pasted->setHtml(
      "<table border=1><tr><td colspan=2>HSPAN</td><td rowspan=2>VSPAN</td></tr>"
      "<tr><td>x1</td><td>x2</td></tr><tr><td>y1</td><td>y2</td><td>y3</td></tr></table>");
  pasted->setText("HSPAN VSPAN x1 x2 y1 y2 y3");
  QGuiApplication::clipboard()->setMimeData(pasted);
  memo()->setFocus();
  QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(memo(), Qt::Key_Return);
  QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
  // Each line after the size is one position of the 3 by 3 grid, in row order, giving the row and
  // column of the cell covering it, that cell's span as rows x columns, and its text; covered
  // positions repeat their cell, so position (0,1) reads "0,0 1x2" and position (1,2) reads "0,2
  // 2x1".
  const std::string expected =
      "3x3\n0,0 1x2: HSPAN\n0,0 1x2: HSPAN\n0,2 2x1: VSPAN\n"
      "1,0 1x1: x1\n1,1 1x1: x2\n0,2 2x1: VSPAN\n"
      "2,0 1x1: y1\n2,1 1x1: y2\n2,2 1x1: y3\n";
  ASSERT_EQ(tableShape(*memo()->document()), expected);

  QTest::keyClick(memo(), Qt::Key_S, Qt::ControlModifier);
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(day() + "/table.rtfd", saved));
  EXPECT_EQ(tableShape(saved), expected);

  // Switching to the other file and back makes the last check read the table as the memo opens it
  // again from disk.
  ASSERT_TRUE(open("other.rtfd"));
  ASSERT_EQ(memo()->toPlainText(), "other");
  ASSERT_TRUE(open("table.rtfd"));
  EXPECT_EQ(tableShape(*memo()->document()), expected);
}

}  // namespace
