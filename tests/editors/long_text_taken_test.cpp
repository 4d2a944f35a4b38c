// A long text taken for a write on another thread is written as the view's own document would
// be: taken as its characters when it is in one format throughout, cloned when it is not.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <functional>

#include "editors/long_text_taken.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"

namespace {

struct Case {
  const char* name;
  bool asCharacters;
  std::function<void(QTextDocument&)> make;
};

QString lines() { return QStringLiteral("first line\nsecond \u00e9t\u00e9 line\n\nlast\u2028break"); }

void fontOnText(QTextDocument& doc) {
  // As the RTF reader leaves it: the first paragraph's mark in the empty format.
  QTextCharFormat font;
  font.setFontFamilies({QStringLiteral("Courier")});
  font.setFontPointSize(15);
  QTextCursor(&doc).insertText(lines(), font);
}

class LongTextTakenTest : public testing::TestWithParam<Case> {};

TEST_P(LongTextTakenTest, WritesWhatTheDocumentWouldWrite) {
  QTextDocument doc;
  GetParam().make(doc);
  const pravella::LongTextTaken taken = pravella::LongTextTaken::of(doc);
  EXPECT_EQ(taken.asCharacters(), GetParam().asCharacters);
  QByteArray written;
  taken.writtenBy([&written](const QTextDocument& made) {
    written = pravella::rtf::write(made, pravella::rtf::AttachmentMode::Separate).rtf;
    return pravella::WriteResult{true, {}};
  });
  EXPECT_EQ(written.toStdString(),
            pravella::rtf::write(doc, pravella::rtf::AttachmentMode::Separate).rtf.toStdString());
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
                    Case{"ABoldWord", false,
                         [](QTextDocument& doc) {
                           fontOnText(doc);
                           QTextCharFormat bold;
                           bold.setFontWeight(QFont::Bold);
                           QTextCursor(doc.findBlockByNumber(1)).insertText(QStringLiteral("bold "), bold);
                         }},
                    Case{"OneParagraphIndented", false,
                         [](QTextDocument& doc) {
                           doc.setPlainText(lines());
                           QTextBlockFormat indented;
                           indented.setIndent(2);
                           QTextCursor(doc.findBlockByNumber(2)).setBlockFormat(indented);
                         }},
                    Case{"AList", false,
                         [](QTextDocument& doc) {
                           doc.setPlainText(lines());
                           QTextCursor(doc.findBlockByNumber(1)).createList(QTextListFormat::ListDisc);
                         }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
