// A long text taken for a write on another thread is written as the view's own document would
// be, and as its clone: taken as its characters and the runs of their formats when it holds
// paragraphs and characters only, in one format or in many, cloned when it holds a list, a
// table or a picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "editors/long_text_taken.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"

namespace {

struct Case {
  const char* name;
  bool asCharacters;
  std::function<void(QTextDocument&)> make;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each paragraph's format, its mark's and each character's, pieces of one format joined.
struct Paragraph {
  QTextBlockFormat format;
  QTextCharFormat mark;
  std::vector<std::pair<QString, QTextCharFormat>> pieces;
  bool operator==(const Paragraph&) const = default;
};
std::vector<Paragraph> paragraphsOf(const QTextDocument& doc) {
  std::vector<Paragraph> all;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    Paragraph p{b.blockFormat(), b.charFormat(), {}};
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment piece = it.fragment();
      if (!p.pieces.empty() && p.pieces.back().second == piece.charFormat())
        p.pieces.back().first += piece.text();
      else
        p.pieces.emplace_back(piece.text(), piece.charFormat());
    }
    all.push_back(std::move(p));
  }
  return all;
}

QString lines() { return QStringLiteral("first line\nsecond \u00e9t\u00e9 line\n\nlast\u2028break"); }

void fontOnText(QTextDocument& doc) {
  // As the RTF reader leaves it: the first paragraph's mark in the empty format.
  QTextCharFormat font;
  font.setFontFamilies({QStringLiteral("Courier")});
  font.setFontPointSize(15);
  QTextCursor(&doc).insertText(lines(), font);
}

// Fonts, sizes, colours, bold, italic, underline and a link; paragraphs centred, right,
// justified, indented and spaced, with tabs; empty paragraphs each in a character format of its
// own (the first paragraph too: its own block and character format), a line break in one.
void severalFormats(QTextDocument& doc) {
  doc.setDefaultFont(QFont(QStringLiteral("Helvetica"), 13));
  QTextCharFormat courier, bold, italicRed, big, linked, empty, firstMark;
  courier.setFontFamilies({QStringLiteral("Courier")});
  courier.setFontPointSize(9);
  bold.setFontWeight(QFont::Bold);
  italicRed.setFontItalic(true);
  italicRed.setForeground(QColor(200, 10, 10));
  big.setFontPointSize(24);
  big.setFontUnderline(true);
  big.setBackground(QColor(250, 250, 120));
  linked.setAnchor(true);
  linked.setAnchorHref(QStringLiteral("https://example.org/a"));
  empty.setFontPointSize(30);
  empty.setFontFamilies({QStringLiteral("Times")});
  firstMark.setFontItalic(true);
  QTextBlockFormat centred, right, justified, indented, spaced;
  centred.setAlignment(Qt::AlignHCenter);
  right.setAlignment(Qt::AlignRight);
  justified.setAlignment(Qt::AlignJustify);
  indented.setLeftMargin(36);
  indented.setTextIndent(-12);
  indented.setIndent(1);
  spaced.setTopMargin(6);
  spaced.setBottomMargin(8);
  spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  spaced.setTabPositions({QTextOption::Tab(72, QTextOption::RightTab)});
  QTextCursor cursor(&doc);
  cursor.setBlockFormat(centred);
  cursor.setBlockCharFormat(firstMark);
  cursor.insertText(QStringLiteral("Title "), big);
  cursor.insertText(QStringLiteral("in bold"), bold);
  const QList<QTextBlockFormat> paragraphs{right, justified, indented, spaced, QTextBlockFormat(), centred};
  for (int i = 0; i < 60; ++i) {
    const QTextBlockFormat& format = paragraphs.at(i % paragraphs.size());
    if (i % 9 == 4) {
      cursor.insertBlock(format, empty);  // an empty paragraph, its mark in a format of its own
      continue;
    }
    cursor.insertBlock(format, i % 2 ? courier : QTextCharFormat());
    cursor.insertText(QStringLiteral("line %1 ").arg(i), i % 3 ? courier : QTextCharFormat());
    if (i % 4 == 0) cursor.insertText(QStringLiteral("italic red\u2028broken"), italicRed);
    if (i % 5 == 0) cursor.insertText(QStringLiteral("\tlink"), linked);
    if (i % 7 == 0) cursor.insertText(QStringLiteral(" \u00e9t\u00e9 bold"), bold);
  }
  cursor.insertBlock(QTextBlockFormat(), empty);  // the last paragraph empty
}

// Many paragraphs of one format, then a different one, then the first again: runs of
// paragraph formats that begin and end inside a run of characters.
void paragraphRuns(QTextDocument& doc) {
  doc.setPlainText(QStringLiteral("a\n").repeated(30) + QStringLiteral("end"));
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  QTextCursor cursor(doc.findBlockByNumber(10));
  cursor.setPosition(doc.findBlockByNumber(19).position(), QTextCursor::KeepAnchor);
  cursor.setBlockFormat(centred);
}

class LongTextTakenTest : public testing::TestWithParam<Case> {};

TEST_P(LongTextTakenTest, WritesWhatTheDocumentAndItsCloneWouldWrite) {
  QTextDocument doc;
  GetParam().make(doc);
  const pravella::LongTextTaken taken = pravella::LongTextTaken::of(doc);
  EXPECT_EQ(taken.asCharacters(), GetParam().asCharacters);
  const auto rtfOf = [](const QTextDocument& d) {
    return pravella::rtf::write(d, pravella::rtf::AttachmentMode::Separate).rtf.toStdString();
  };
  std::string written;
  bool same = false;
  taken.writtenBy([&](const QTextDocument& made) {
    written = rtfOf(made);
    same = paragraphsOf(made) == paragraphsOf(doc) && made.defaultFont() == doc.defaultFont();
    return pravella::WriteResult{true, {}};
  });
  EXPECT_EQ(written, rtfOf(doc));
  const std::unique_ptr<QTextDocument> clone(doc.clone());
  EXPECT_EQ(written, rtfOf(*clone));
  // Made again with every paragraph, character and format it had, those RTF does not write too.
  EXPECT_TRUE(same);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LongTextTakenTest,
    testing::Values(Case{"Plain", true, [](QTextDocument& doc) { doc.setPlainText(lines()); }},
                    Case{"FontOnTheText", true, fontOnText},
                    Case{"TypedAtTheEnd", true,
                         [](QTextDocument& doc) {
                           fontOnText(doc);
                           QTextCursor end(&doc);
                           end.movePosition(QTextCursor::End);
                           end.insertText(QStringLiteral(" typed"));
                         }},
                    Case{"CentredParagraphs", true,
                         [](QTextDocument& doc) {
                           QTextBlockFormat centred;
                           centred.setAlignment(Qt::AlignHCenter);
                           QTextCursor cursor(&doc);
                           cursor.setBlockFormat(centred);
                           cursor.insertText(lines());
                         }},
                    Case{"ABoldWord", true,
                         [](QTextDocument& doc) {
                           fontOnText(doc);
                           QTextCharFormat bold;
                           bold.setFontWeight(QFont::Bold);
                           QTextCursor(doc.findBlockByNumber(1)).insertText(QStringLiteral("bold "), bold);
                         }},
                    Case{"OneParagraphIndented", true,
                         [](QTextDocument& doc) {
                           doc.setPlainText(lines());
                           QTextBlockFormat indented;
                           indented.setIndent(2);
                           QTextCursor(doc.findBlockByNumber(2)).setBlockFormat(indented);
                         }},
                    Case{"SeveralFormats", true, severalFormats},
                    Case{"RunsOfParagraphFormats", true, paragraphRuns},
                    Case{"Empty", true, [](QTextDocument&) {}},
                    Case{"EmptyInFormats", true,
                         [](QTextDocument& doc) {
                           QTextBlockFormat right;
                           right.setAlignment(Qt::AlignRight);
                           QTextCharFormat big;
                           big.setFontPointSize(30);
                           QTextCursor cursor(&doc);
                           cursor.setBlockFormat(right);
                           cursor.setBlockCharFormat(big);
                         }},
                    // What runs cannot carry: cloned.
                    Case{"AList", false,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextCursor(doc.findBlockByNumber(1)).createList(QTextListFormat::ListDisc);
                         }},
                    Case{"ATable", false,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextTable* table = QTextCursor(doc.findBlockByNumber(3)).insertTable(2, 2);
                           table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
                         }},
                    Case{"APicture", false,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QImage picture(4, 4, QImage::Format_RGB32);
                           picture.fill(Qt::blue);
                           doc.addResource(QTextDocument::ImageResource, QUrl("blue.png"), picture);
                           QTextImageFormat image;
                           image.setName(QStringLiteral("blue.png"));
                           QTextCursor(doc.findBlockByNumber(2)).insertImage(image);
                         }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
