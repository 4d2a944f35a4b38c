// A long text taken for a write on another thread is written as the view's own document would
// be, and as its clone, to the byte (the .rtfd package's every file, the single .rtf file):
// taken as its characters and the runs of their formats, with its lists (nested too), pictures,
// tables and frames, in one format or in many; cloned when it holds what runs cannot carry.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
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
#include "support/test_files.h"

namespace {

struct Case {
  const char* name;
  bool asCharacters;
  std::function<void(QTextDocument&)> make;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each paragraph's format (its list's object aside: the list's format and the paragraph's
// marker instead), its mark's (the frame it begins or follows aside) and each character's,
// pieces of one format joined.
struct Paragraph {
  QTextBlockFormat format;
  QTextFormat list;
  QString marker;
  QTextCharFormat mark;
  std::vector<std::pair<QString, QTextCharFormat>> pieces;
  bool operator==(const Paragraph&) const = default;
};
std::vector<Paragraph> paragraphsOf(const QTextDocument& doc) {
  std::vector<Paragraph> all;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat format = b.blockFormat();
    format.setObjectIndex(-1);
    QTextCharFormat mark = b.charFormat();
    mark.setObjectIndex(-1);
    QTextList* list = b.textList();
    Paragraph p{format, list ? list->format() : QTextFormat(), list ? list->itemText(b) : QString(), mark, {}};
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

// A picture of `colour` under `name` among the document's resources (and the bytes of its file,
// as a picture read from a package keeps them), put in at `cursor`.
void insertPicture(QTextCursor& cursor, const QString& name, Qt::GlobalColor colour) {
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(colour);
  QTextDocument& doc = *cursor.document();
  doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  doc.addResource(pravella::rtf::kAttachmentDataResource, pravella::rtf::attachmentDataUrl(name), png);
  QTextImageFormat image;
  image.setName(name);
  image.setWidth(12);
  cursor.insertImage(image);
}

// Several formats, then a bulleted list with a numbered one nested in it (the bulleted one going
// on after it), a paragraph of no list and a list of letters; two pictures, one of them twice
// and one with its file's bytes only as a picture, in paragraphs of a list and of none.
void listsAndPictures(QTextDocument& doc) {
  severalFormats(doc);
  QTextCursor cursor(doc.findBlockByNumber(3));
  QTextList* bullets = cursor.createList(QTextListFormat::ListDisc);
  for (int i = 4; i < 12; ++i) bullets->add(doc.findBlockByNumber(i));
  QTextListFormat numbered;
  numbered.setStyle(QTextListFormat::ListDecimal);
  numbered.setIndent(2);
  numbered.setNumberSuffix(QStringLiteral(")"));
  QTextCursor inner(doc.findBlockByNumber(6));
  QTextList* nested = inner.createList(numbered);
  for (int i = 7; i < 10; ++i) nested->add(doc.findBlockByNumber(i));
  QTextListFormat letters;
  letters.setStyle(QTextListFormat::ListUpperAlpha);
  QTextCursor(doc.findBlockByNumber(14)).createList(letters)->add(doc.findBlockByNumber(15));
  QTextCursor at(doc.findBlockByNumber(8));
  at.movePosition(QTextCursor::EndOfBlock);
  insertPicture(at, QStringLiteral("blue.png"), Qt::blue);
  at.insertText(QStringLiteral(" after "));
  insertPicture(at, QStringLiteral("blue.png"), Qt::blue);
  QTextCursor plain(doc.findBlockByNumber(20));
  QImage red(3, 3, QImage::Format_ARGB32);
  red.fill(Qt::red);
  doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red.png")), red);
  QTextImageFormat image;
  image.setName(QStringLiteral("red.png"));
  plain.insertImage(image);
}

// All of it with a table of merged cells (a list in one), a frame and a picture in a cell.
void everything(QTextDocument& doc) {
  listsAndPictures(doc);
  QTextTableFormat tableFormat;
  tableFormat.setBorder(1);
  tableFormat.setCellPadding(3);
  QTextTable* table = QTextCursor(doc.findBlockByNumber(25)).insertTable(3, 3, tableFormat);
  table->mergeCells(0, 0, 1, 2);
  table->mergeCells(1, 2, 2, 1);
  table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("merged"));
  QTextCursor cell = table->cellAt(2, 0).firstCursorPosition();
  cell.insertText(QStringLiteral("item"));
  cell.createList(QTextListFormat::ListSquare);
  QTextCursor picture = table->cellAt(1, 1).firstCursorPosition();
  insertPicture(picture, QStringLiteral("green.png"), Qt::green);
  QTextFrameFormat frameFormat;
  frameFormat.setBorder(2);
  frameFormat.setPadding(4);
  QTextCursor(doc.findBlockByNumber(40)).insertFrame(frameFormat)->firstCursorPosition().insertText(
      QStringLiteral("framed"));
}

// Every file under `folder` (or the file itself), by its path there, with its bytes.
QMap<QString, QByteArray> filesOf(const QString& path) {
  QMap<QString, QByteArray> files;
  if (QFileInfo(path).isFile()) {
    files.insert(QString(), pravella::test::fileBytes(path));
    return files;
  }
  QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    files.insert(QDir(path).relativeFilePath(file), pravella::test::fileBytes(file));
  }
  return files;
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
  // The files written, as a package (the pictures beside the text) and as one file (the pictures
  // in it), are the clone's to the byte.
  const QTemporaryDir folder;
  for (const char* kind : {"package.rtfd", "file.rtf"}) {
    SCOPED_TRACE(kind);
    const auto writeTo = [kind](const QString& path, const QTextDocument& d) {
      return QString(kind).endsWith(".rtf") ? pravella::writeRtfFile(path, d) : pravella::writeRtfdFile(path, d);
    };
    const QString fromTaken = folder.filePath(QStringLiteral("taken ") + kind);
    const QString fromClone = folder.filePath(QStringLiteral("clone ") + kind);
    ASSERT_TRUE(taken.writtenBy([&](const QTextDocument& made) { return writeTo(fromTaken, made); }));
    ASSERT_TRUE(writeTo(fromClone, *clone));
    const QMap<QString, QByteArray> files = filesOf(fromTaken);
    EXPECT_FALSE(files.isEmpty());
    EXPECT_TRUE(files == filesOf(fromClone)) << files.keys().join(", ").toStdString() << " against "
                                             << filesOf(fromClone).keys().join(", ").toStdString();
  }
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
                    Case{"AList", true,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextCursor(doc.findBlockByNumber(1)).createList(QTextListFormat::ListDisc);
                         }},
                    Case{"APicture", true,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextCursor at(doc.findBlockByNumber(2));
                           insertPicture(at, QStringLiteral("blue.png"), Qt::blue);
                         }},
                    Case{"TheFirstParagraphInAList", true,
                         [](QTextDocument& doc) {
                           doc.setPlainText(lines());
                           QTextCursor(&doc).createList(QTextListFormat::ListDecimal);
                         }},
                    Case{"ListsAndPictures", true, listsAndPictures},
                    Case{"ATable", true,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextTable* table = QTextCursor(doc.findBlockByNumber(3)).insertTable(2, 2);
                           table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
                         }},
                    Case{"TablesFirstAndInARowAndLast", true,
                         [](QTextDocument& doc) {
                           doc.setPlainText(lines());
                           QTextCursor(&doc).insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(
                               QStringLiteral("first"));
                           QTextCursor end(&doc);
                           end.movePosition(QTextCursor::End);
                           end.insertTable(2, 1);
                           end.movePosition(QTextCursor::End);
                           end.insertFrame(QTextFrameFormat());
                         }},
                    Case{"AListAroundATable", true,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextList* list = QTextCursor(doc.findBlockByNumber(2)).createList(QTextListFormat::ListDecimal);
                           for (int i = 3; i < 8; ++i) list->add(doc.findBlockByNumber(i));
                           QTextTable* table = QTextCursor(doc.findBlockByNumber(5)).insertTable(2, 2);
                           QTextCursor inner = table->cellAt(0, 0).firstCursorPosition();
                           inner.insertFrame(QTextFrameFormat())->firstCursorPosition().insertTable(1, 1);
                           // The paragraph right after the table an item of the list too.
                           QTextCursor after(&doc);
                           after.setPosition(table->lastPosition() + 1);
                           list->add(after.block());
                         }},
                    Case{"Everything", true, everything},
                    // What runs cannot carry: cloned.
                    Case{"AnObjectOfAnotherKind", false,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextCharFormat object;
                           object.setObjectType(QTextFormat::UserObject + 1);
                           QTextCursor(doc.findBlockByNumber(2)).insertText(QString(QChar::ObjectReplacementCharacter), object);
                         }},
                    // One list with items in a table's cell and outside it: its copy would be
                    // two lists.
                    Case{"AListInAndOutOfATable", false,
                         [](QTextDocument& doc) {
                           severalFormats(doc);
                           QTextList* list = QTextCursor(doc.findBlockByNumber(2)).createList(QTextListFormat::ListDecimal);
                           list->add(doc.findBlockByNumber(3));
                           QTextTable* table = QTextCursor(doc.findBlockByNumber(6)).insertTable(2, 2);
                           QTextCursor cell = table->cellAt(1, 0).firstCursorPosition();
                           cell.insertText(QStringLiteral("item"));
                           list->add(cell.block());
                         }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The copy against a crash, made from the runs on the writer's thread, keeps a table's
// automatic and percentage widths: opened again, the table still follows the window.
TEST(LongTextTakenTables, CopiesKeepAutomaticAndPercentageWidths) {
  QTextDocument doc;
  severalFormats(doc);
  QTextTableFormat format;
  format.setBorder(1);
  format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30), QTextLength(),
                                    QTextLength(QTextLength::FixedLength, 72)});
  QTextTable* table = QTextCursor(doc.findBlockByNumber(3)).insertTable(2, 3, format);
  table->mergeCells(0, 0, 1, 2);
  const pravella::LongTextTaken taken = pravella::LongTextTaken::of(doc);
  ASSERT_TRUE(taken.asCharacters());
  const QTemporaryDir folder;
  for (const char* kind : {"package.rtfd", "file.rtf"}) {
    SCOPED_TRACE(kind);
    const QString path = folder.filePath(QString::fromUtf8(kind));
    ASSERT_TRUE(taken.writtenBy([&](const QTextDocument& made) {
      return path.endsWith(".rtf") ? pravella::writeRtfFile(path, made) : pravella::writeRtfdFile(path, made);
    }));
    QTextDocument back;
    ASSERT_TRUE(pravella::readRichTextFile(path, back));
    QTextTable* read = nullptr;
    for (QTextFrame* f : back.rootFrame()->childFrames())
      if ((read = qobject_cast<QTextTable*>(f))) break;
    ASSERT_NE(read, nullptr);
    const auto text = [](const QTextLength& l) {
      return std::to_string(l.type()) + ":" + QString::number(l.rawValue()).toStdString();
    };
    EXPECT_EQ(text(read->format().width()), "2:100");  // a percentage
    std::string widths;
    for (const QTextLength& l : read->format().columnWidthConstraints()) widths += text(l) + " ";
    EXPECT_EQ(widths, "2:30 0:0 1:72 ");  // a percentage, automatic, fixed
    EXPECT_EQ(read->cellAt(0, 1).columnSpan(), 2);
  }
}

}  // namespace
