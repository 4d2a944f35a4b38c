// Merged table cells in memos: a cell spanning rows or columns is written with RTF's merge marks
// and read back as one cell, so that a pasted table with spans survives a save; the marks of
// other programs' files are read the same way.

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cctype>
#include <memory>
#include <string>

#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "support/table_description.h"
#include "support/test_home.h"

namespace pravella {
namespace {

using pravella::test::tableShape;

const QString kTests = QStringLiteral(PRAVELLA_TEST_DATA_DIR);

// What the stepped reader (large memos) builds of the same file.
std::string steppedShape(const QByteArray& rtf) {
  QTextDocument doc;
  const std::shared_ptr<rtf::SteppedRead> read = rtf::SteppedRead::parse(rtf);
  while (!read->buildInto(doc, 0)) {
  }
  return tableShape(doc);
}

struct SpanCase {
  const char* name;
  const char* html;   // a table as a browser paste gives it
  const char* marks;  // merge marks the written file holds, in order
};

TEST(RtfMergedCells, SpansSurviveASave) {
  const SpanCase cases[] = {
      {"columns only",
       "<table border=1><tr><td colspan=2>wide</td><td>c</td></tr>"
       "<tr><td>x1</td><td>x2</td><td>x3</td></tr></table><p>after</p>",
       "clmgf clmrg"},
      {"rows only",
       "<table border=1><tr><td rowspan=2>tall</td><td>b</td></tr><tr><td>d</td></tr>"
       "<tr><td>e</td><td>f</td></tr></table><p>after</p>",
       "clvmgf clvmrg"},
      {"the pasted table of the report",
       "<table border=1><tr><td colspan=2>HSPAN</td><td rowspan=2>VSPAN</td></tr>"
       "<tr><td>x1</td><td>x2</td></tr><tr><td>y1</td><td>y2</td><td>y3</td></tr></table>",
       "clmgf clmrg clvmgf clvmrg"},
      {"rows and columns in one cell",
       "<table border=1><tr><td colspan=2 rowspan=2>big</td><td>c</td></tr><tr><td>f</td></tr>"
       "<tr><td>g</td><td>h</td><td>i</td></tr></table><p>after</p>",
       "clmgf clvmgf clmrg clvmgf clmgf clvmrg clmrg clvmrg"},
      {"the last column and the last row, the table last in the memo",
       "<table border=1><tr><td>a</td><td>b</td><td>c</td></tr>"
       "<tr><td>d</td><td colspan=2 rowspan=2>corner</td></tr>"
       "<tr><td>g</td></tr></table>",
       "clmgf clvmgf clmrg clvmgf clmgf clvmrg clmrg clvmrg"},
      {"a whole row of two paragraphs",
       "<table border=1><tr><td colspan=3><p>one</p><p>two</p></td></tr>"
       "<tr><td>a</td><td>b</td><td>c</td></tr>"
       "</table><p>after</p>",
       "clmgf clmrg clmrg"},
      {"two spans side by side",
       "<table border=1><tr><td colspan=2>L</td><td colspan=2>R</td></tr>"
       "<tr><td>1</td><td>2</td><td>3</td><td>4</td></tr></table>",
       "clmgf clmrg clmgf clmrg"},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument original;
    original.setHtml(QString::fromUtf8(c.html));
    const std::string shape = tableShape(original);
    ASSERT_NE(shape, "no table");

    const QByteArray rtf = rtf::write(original, rtf::AttachmentMode::Separate).rtf;
    std::string marks;
    for (qsizetype at = rtf.indexOf("\\cl"); at >= 0; at = rtf.indexOf("\\cl", at + 1))
      for (const char* mark : {"clmgf", "clmrg", "clvmgf", "clvmrg"})
        if (rtf.mid(at + 1, qstrlen(mark)) == mark && !std::isalpha(rtf.at(at + 1 + qstrlen(mark))))
          marks += (marks.empty() ? "" : " ") + std::string(mark);
    EXPECT_EQ(marks, c.marks) << rtf.toStdString();

    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf, back).ok);
    EXPECT_EQ(tableShape(back), shape) << rtf.toStdString();
    EXPECT_EQ(plainTextOf(back), plainTextOf(original));
    EXPECT_EQ(rtf::readPlainText(rtf).text, plainTextOf(back));
    EXPECT_EQ(steppedShape(rtf), shape);
    // A second save writes the same file.
    EXPECT_EQ(rtf::write(back, rtf::AttachmentMode::Separate).rtf.toStdString(), rtf.toStdString());
  }
}

// Through an RTFD memo on disk, as the memo saves and opens it.
TEST(RtfMergedCells, SpansSurviveTheMemoFile) {
  QTextDocument original;
  original.setHtml(
      "<table border=1><tr><td colspan=2>HSPAN</td><td rowspan=2>VSPAN</td></tr>"
      "<tr><td>x1</td><td>x2</td></tr>"
      "<tr><td>y1</td><td>y2</td><td>y3</td></tr></table>");
  const QString path = test::home() + "/spans.rtfd";
  ASSERT_TRUE(writeRtfdFile(path, original).ok);
  QTextDocument fromDisk;
  ASSERT_TRUE(readRichTextFile(path, fromDisk));
  EXPECT_EQ(tableShape(fromDisk),
            "3x3\n"
            "0,0 1x2: HSPAN\n0,0 1x2: HSPAN\n0,2 2x1: VSPAN\n"
            "1,0 1x1: x1\n1,1 1x1: x2\n0,2 2x1: VSPAN\n"
            "2,0 1x1: y1\n2,1 1x1: y2\n2,2 1x1: y3\n");
}

// Another program's file: a merged cell's places written as cells of their own, marked. Text
// in a place taken in is kept as a paragraph of the merged cell; a merged mark with no first
// one before it leaves its cell alone.
TEST(RtfMergedCells, MarksOfAnotherProgramAreRead) {
  QFile file(kTests + QStringLiteral("/platform/fixtures/merged_cells.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rtf = file.readAll();
  QTextDocument doc;
  ASSERT_TRUE(rtf::read(rtf, doc).ok);
  const std::string expected =
      "5x3\n"
      "0,0 1x2: Both days\n0,0 1x2: Both days\n0,2 2x1: Night\n"
      "1,0 1x1: Mon\n1,1 1x1: Tue\n0,2 2x1: Night\n"
      "2,0 2x1: Ann/left over\n2,1 1x1: Bob\n2,2 1x1: Cy\n"
      "2,0 2x1: Ann/left over\n3,1 1x2: Dee and Eve\n3,1 1x2: Dee and Eve\n"
      "4,0 1x1: stray\n4,1 1x1: Fay\n4,2 1x1: Gus\n";
  EXPECT_EQ(tableShape(doc), expected);
  EXPECT_EQ(steppedShape(rtf), expected);
  EXPECT_EQ(rtf::readPlainText(rtf).text, plainTextOf(doc));
}

}  // namespace
}  // namespace pravella
