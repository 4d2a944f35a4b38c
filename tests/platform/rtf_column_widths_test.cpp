// A table's column widths in memos: automatic and percentage widths are written as RTF's own
// (\clftsWidth, \trftsWidth) beside every cell's \cellx, and read back as the same kinds, so that
// a table that followed the window's width still follows it after a save; fixed widths stay
// fixed, and a file that gives only \cellx is read with fixed widths as before.

#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <memory>
#include <string>

#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "support/table_description.h"
#include "support/test_home.h"

namespace pravella {
namespace {

using test::firstTable;
using test::tableWidths;

std::string steppedWidths(const QByteArray& rtf) {
  QTextDocument doc;
  const std::shared_ptr<rtf::SteppedRead> read = rtf::SteppedRead::parse(rtf);
  while (!read->buildInto(doc, 0)) {
  }
  return tableWidths(doc);
}

// The lines of row properties (\trowd ... \cellx) of written RTF.
std::string rowsOf(const QByteArray& rtf) {
  std::string out;
  for (const QByteArray& line : rtf.split('\n'))
    if (line.startsWith("\\trowd")) out += line.toStdString() + "\n";
  return out;
}

struct WidthCase {
  const char* name;
  const char* html;    // a table as a paste gives it
  const char* widths;  // what the document holds, before the save and after it
};

const WidthCase kCases[] = {
    {"fixed", "<table border=1><tr><td width=120>a</td><td width=80>b</td></tr></table>",
     "table auto | 120pt 80pt"},
    {"automatic", "<table border=1><tr><td>a</td><td>b</td><td>c</td></tr></table><p>after</p>",
     "table auto | auto auto auto"},
    {"percentages of a table as wide as the window",
     "<table border=1 width=100%><tr><td width=30%>a</td><td width=70%>b</td></tr>"
     "<tr><td>c</td><td>d</td></tr></table>",
     "table 100% | 30% 70%"},
    {"a share between fiftieths",
     "<table border=1 width=80%><tr><td width=33.5%>a</td><td>b</td></tr></table>", "table 80% | 33.5% auto"},
    {"mixed", "<table border=1><tr><td width=100>a</td><td width=25%>b</td><td>c</td></tr></table>",
     "table auto | 100pt 25% auto"},
    {"automatic columns of a fixed table", "<table border=1 width=300><tr><td>a</td><td>b</td></tr></table>",
     "table 300pt | auto auto"},
    {"merged cells",
     "<table border=1 width=100%><tr><td colspan=2>wide</td><td rowspan=2>tall</td></tr>"
     "<tr><td width=20%>x</td><td width=50>y</td></tr><tr><td>1</td><td>2</td><td>3</td></tr></table>",
     "table 100% | 20% 50pt auto"},
};

TEST(RtfColumnWidths, KindsOfWidthSurviveASave) {
  for (const WidthCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QTextDocument original;
    original.setHtml(QString::fromUtf8(c.html));
    ASSERT_EQ(tableWidths(original), c.widths);

    const QByteArray rtf = rtf::write(original, rtf::AttachmentMode::Separate).rtf;
    // Every cell of every row still has its \cellx, the edges rising, for readers that know
    // nothing else.
    QTextTable* table = firstTable(original);
    int cellx = 0;
    for (qsizetype at = rtf.indexOf("\\cellx"); at >= 0; at = rtf.indexOf("\\cellx", at + 1)) ++cellx;
    EXPECT_EQ(cellx, table->rows() * table->columns()) << rtf.toStdString();

    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf, back).ok);
    EXPECT_EQ(tableWidths(back), c.widths) << rtf.toStdString();
    EXPECT_EQ(steppedWidths(rtf), c.widths);
    EXPECT_EQ(plainTextOf(back), plainTextOf(original));
    // A second save writes the same rows.
    EXPECT_EQ(rowsOf(rtf::write(back, rtf::AttachmentMode::Separate).rtf), rowsOf(rtf));
  }
}

// Through the files a memo is saved as: the package and the single file.
TEST(RtfColumnWidths, KindsOfWidthSurviveTheMemoFiles) {
  for (const WidthCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QTextDocument original;
    original.setHtml(QString::fromUtf8(c.html));
    for (const char* name : {"/widths.rtfd", "/widths.rtf"}) {
      SCOPED_TRACE(name);
      const QString path = test::home() + QString::fromUtf8(name);
      ASSERT_TRUE((path.endsWith(".rtf") ? writeRtfFile(path, original) : writeRtfdFile(path, original)).ok);
      QTextDocument fromDisk;
      ASSERT_TRUE(readRichTextFile(path, fromDisk));
      EXPECT_EQ(tableWidths(fromDisk), c.widths);
    }
  }
}

// Other programs' tables: one that gives only \cellx has fixed widths; the widths asked for
// in twips are the \cellx ones; automatic and percentage widths are read as such, a share of
// nothing as automatic.
TEST(RtfColumnWidths, WidthsOfOtherProgramsAreRead) {
  const struct {
    const char* name;
    const char* row;
    const char* widths;
  } cases[] = {
      {"edges only", "\\trowd\\cellx1440\\cellx4320", "table auto | 72pt 144pt"},
      {"twips",
       "\\trowd\\trftsWidth3\\trwWidth4320\\clftsWidth3\\clwWidth1440\\cellx1440"
       "\\clftsWidth3\\clwWidth2880\\cellx4320",
       "table 216pt | 72pt 144pt"},
      {"shares and automatic",
       "\\trowd\\trftsWidth2\\trwWidth5000\\clftsWidth2\\clwWidth1250\\cellx2000"
       "\\clftsWidth1\\clwWidth0\\cellx4000",
       "table 100% | 25% auto"},
      {"a share of nothing, a unit unknown",
       "\\trowd\\clftsWidth2\\clwWidth0\\cellx2000\\clftsWidth9\\cellx4000", "table auto | auto 100pt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray rtf =
        QByteArray("{\\rtf1\\ansi ") + c.row + "\\pard\\intbl a\\cell b\\cell\\row\\pard after}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf, doc).ok);
    EXPECT_EQ(tableWidths(doc), c.widths);
    EXPECT_EQ(steppedWidths(rtf), c.widths);
    // Row properties at the end of the row are taken as well.
    const QByteArray atTheEnd =
        QByteArray("{\\rtf1\\ansi \\pard\\intbl a\\cell b\\cell ") + c.row + "\\row\\pard after}";
    QTextDocument late;
    ASSERT_TRUE(rtf::read(atTheEnd, late).ok);
    EXPECT_EQ(tableWidths(late), c.widths);
  }
}

}  // namespace
}  // namespace pravella
