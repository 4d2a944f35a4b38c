// An empty paragraph has no characters to carry a format, yet what is typed into it takes its
// block's character format: that format goes through a save and a read as a line of text's does.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <string>
#include <vector>

#include "platform/rtf.h"

namespace {

using namespace pravella;

// The family, size and colour of a format, as one line that a failure shows.
std::string described(const QTextCharFormat& f) {
  const QString color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "auto";
  return QStringLiteral("%1 %2pt %3")
      .arg(f.fontFamilies().toStringList().value(0))
      .arg(f.fontPointSize())
      .arg(color)
      .toStdString();
}

struct Line {
  const char* text;  // "" for an empty paragraph
  const char* family;
  qreal size;
  const char* color;  // nullptr: automatic
};

QTextCharFormat formatOf(const Line& line) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{QString::fromLatin1(line.family)});
  f.setFontPointSize(line.size);
  if (line.color) f.setForeground(QColor(QString::fromLatin1(line.color)));
  return f;
}

std::string described(const Line& line) { return described(formatOf(line)); }

// What is typed into a line: an empty line's block format, else the format of its first letter.
QTextCharFormat typedWith(const QTextBlock& block) {
  if (block.length() == 1) return block.charFormat();
  QTextCursor at(block);
  at.setPosition(block.position() + 1);
  return at.charFormat();
}

void expectLines(const QTextDocument& doc, const std::vector<Line>& lines, const std::string& how) {
  ASSERT_EQ(doc.blockCount(), static_cast<int>(lines.size())) << how;
  QTextBlock block = doc.begin();
  for (const Line& line : lines) {
    EXPECT_EQ(block.text().toStdString(), line.text) << how;
    EXPECT_EQ(described(typedWith(block)), described(line)) << how << ", line " << block.blockNumber();
    block = block.next();
  }
}

// Read at once and a piece at a time (each step one piece), as the memo reads a long file.
void expectReadBack(const QByteArray& rtf, const std::vector<Line>& lines) {
  QTextDocument whole;
  ASSERT_TRUE(rtf::read(rtf, whole).ok);
  expectLines(whole, lines, "read\n" + rtf.toStdString());
  QTextDocument stepped;
  const std::shared_ptr<rtf::SteppedRead> read = rtf::SteppedRead::parse(rtf);
  while (!read->buildInto(stepped, 0)) {
  }
  expectLines(stepped, lines, "read in steps\n" + rtf.toStdString());
}

TEST(RtfEmptyParagraphs, KeepTheirFontSizeAndColourThroughASave) {
  const struct {
    const char* name;
    std::vector<Line> lines;
  } cases[] = {
      {"empty first, middle and last",
       {{"", "DejaVu Serif", 24, "#c80000"},
        {"text", "Courier", 10, nullptr},
        {"", "Palatino", 16, "#0000c8"},
        {"more", "Courier", 10, nullptr},
        {"", "Times", 30, "#008000"}}},
      {"only empty lines", {{"", "Palatino", 18, "#0000c8"}, {"", "DejaVu Serif", 24, "#c80000"}}},
      {"one empty line", {{"", "DejaVu Serif", 24, "#c80000"}}},
      // Back to the text's font after an empty line in another.
      {"between lines of one font",
       {{"a", "Courier", 10, "#c80000"}, {"", "Times", 30, nullptr}, {"b", "Courier", 10, "#c80000"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const QTextCharFormat f = formatOf(c.lines[i]);
      if (i == 0)
        cursor.setBlockCharFormat(f);
      else
        cursor.insertBlock(QTextBlockFormat(), f);
      cursor.insertText(QString::fromLatin1(c.lines[i].text), f);
    }
    expectLines(doc, c.lines, "as made");
    expectReadBack(rtf::write(doc, rtf::AttachmentMode::Embed).rtf, c.lines);
  }
}

// Empty lines in fonts of their own as another writer may give them: the format in force at the
// paragraph mark, and for the last line (which has none) at the end.
TEST(RtfEmptyParagraphs, ReadTheFormatInForceAtTheirParagraphMark) {
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
      "{\\fonttbl\\f0\\fnil\\fcharset0 Monaco;\\f1\\froman\\fcharset0 DejaVu Serif;}\n"
      "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\n"
      "\\pard\\f1\\fs48\\cf2 \\par\n"
      "\\f0\\fs20\\cf0 Line after empty\\par\n"
      "\\f1\\fs30 \\par\n"
      "\\fs40 }\n";
  expectReadBack(rtf, {{"", "DejaVu Serif", 24, "#c80000"},
                       {"Line after empty", "Monaco", 10, nullptr},
                       {"", "DejaVu Serif", 15, nullptr},
                       {"", "DejaVu Serif", 20, nullptr}});
}

TEST(RtfEmptyParagraphs, AnEmptyTableCellKeepsItsFormat) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextTable* table = cursor.insertTable(1, 2);
  const Line empty{"", "DejaVu Serif", 24, "#c80000"};
  QTextCursor first = table->cellAt(0, 0).firstCursorPosition();
  first.setBlockCharFormat(formatOf(empty));
  table->cellAt(0, 1).firstCursorPosition().insertText("x", formatOf({"x", "Courier", 10, nullptr}));
  QTextDocument back;
  ASSERT_TRUE(rtf::read(rtf::write(doc, rtf::AttachmentMode::Embed).rtf, back).ok);
  QTextTable* read = QTextCursor(&back).currentTable();
  for (QTextBlock b = back.begin(); !read && b.isValid(); b = b.next())
    read = QTextCursor(b).currentTable();
  ASSERT_NE(read, nullptr);
  const QTextBlock cell = read->cellAt(0, 0).firstCursorPosition().block();
  EXPECT_EQ(cell.length(), 1);
  EXPECT_EQ(described(cell.charFormat()), described(empty));
}

// A document without empty lines is written as before: nothing more is said of its paragraphs.
TEST(RtfEmptyParagraphs, LinesWithTextAreWrittenAsBefore) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  cursor.insertText("big", formatOf({"big", "DejaVu Serif", 24, "#c80000"}));
  cursor.insertBlock(QTextBlockFormat(), formatOf({"", "Times", 30, nullptr}));
  cursor.insertText("small", formatOf({"small", "Courier", 10, nullptr}));
  const QByteArray rtf = rtf::write(doc, rtf::AttachmentMode::Embed).rtf;
  const QByteArray body = rtf.mid(rtf.indexOf("\\pard"));
  EXPECT_EQ(body.toStdString(), "\\pard \\f1\\fs48\\cf1 big\\par\n\\f2\\fs20\\cf0 small}\n");
}

}  // namespace
