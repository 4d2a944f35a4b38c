// The flat layout lays a document out as Qt's own layout does: each test drives a text editor
// given the flat layout and a twin given Qt's, the same document and width, with the same keys
// and clicks, and compares where the caret lands, the caret's rectangle and what is painted.
// An edit at the top of 300,000 paragraphs lays out its own paragraph, not those below it
// (counted by the layout, not timed).

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>
#include <memory>
#include <vector>

#include "editors/ui/flat_text_layout.h"

namespace {

using pravella::FlatTextLayout;

const QString kWords = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly and a "
    "wizard's job is to vex chumps quickly in fog. ");

void plainLines(QTextCursor& c) {
  for (int i = 0; i < 60; ++i) c.insertText(QStringLiteral("line %1 of a plain memo\n").arg(i));
  c.insertText(QStringLiteral("the last line"));
}

void wrapped(QTextCursor& c) {
  for (int i = 0; i < 12; ++i) {
    c.insertText(kWords.repeated(1 + i % 4));
    c.insertBlock();
    c.insertText(QStringLiteral("short %1").arg(i));
    c.insertBlock();
  }
}

void emptyParagraphs(QTextCursor& c) {
  for (int i = 0; i < 40; ++i) {
    if (i % 3 != 0) c.insertText(QStringLiteral("text between empty lines %1").arg(i));
    c.insertBlock();
  }
}

void picture(QTextCursor& c) {
  QImage image(48, 64, QImage::Format_RGB32);
  image.fill(QColor(30, 140, 60));
  c.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), image);
  for (int i = 0; i < 8; ++i) {
    c.insertText(kWords);
    c.insertImage(QStringLiteral("picture"));
    c.insertText(QStringLiteral(" after the picture ") + kWords);
    c.insertBlock();
    QTextImageFormat middle;
    middle.setName(QStringLiteral("picture"));
    middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    middle.setWidth(20);
    c.insertText(QStringLiteral("small "));
    c.insertImage(middle);
    c.insertText(QStringLiteral(" one in the middle"));
    c.insertBlock();
  }
}

void largerFonts(QTextCursor& c) {
  for (int i = 0; i < 16; ++i) {
    QTextCharFormat f;
    f.setFontPointSize(9 + 3 * (i % 6));
    if (i % 2) f.setFontWeight(QFont::Bold);
    if (i % 3 == 0) f.setFontItalic(true);
    f.setForeground(QColor(20 * i % 255, 90, 160));
    c.insertText(QStringLiteral("paragraph %1 in its size, ").arg(i), f);
    QTextCharFormat mixed = f;
    mixed.setFontPointSize(30 - i);
    c.insertText(QStringLiteral("a larger middle "), mixed);
    c.insertText(kWords.left(40 + 7 * i), f);
    c.insertBlock();
  }
}

void aFontPerParagraph(QTextCursor& c) {
  for (int i = 0; i < 16; ++i) {
    QTextCharFormat f;
    f.setFontPointSize(8 + 4 * (i % 5));
    if (i % 2) f.setFontWeight(QFont::Bold);
    c.insertText(kWords.left(30 + 9 * i), f);
    c.insertBlock();
  }
}

void rightToLeft(QTextCursor& c) {
  const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ");
  for (int i = 0; i < 14; ++i) {
    QTextBlockFormat b;
    b.setTextIndent(i % 3 * 10);
    b.setRightMargin(i % 2 * 12);
    if (i % 4 == 1) b.setAlignment(Qt::AlignLeft);
    if (i == 0)
      c.setBlockFormat(b);
    else
      c.insertBlock(b);
    c.insertText(i % 3 == 2 ? kWords.left(50) + hebrew.repeated(3) : hebrew.repeated(2 + i % 9));
  }
}

void marginsAndAlignment(QTextCursor& c) {
  c.document()->setDocumentMargin(11);
  const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
  for (int i = 0; i < 20; ++i) {
    QTextBlockFormat b;
    b.setAlignment(aligns[i % 4]);
    b.setTopMargin(i % 3 * 7);
    b.setBottomMargin(i % 4 * 5);
    b.setLeftMargin(i % 5 * 9);
    b.setRightMargin(i % 2 * 13);
    b.setIndent(i % 3);
    b.setTextIndent(i % 4 * 11);
    if (i % 5 == 1) b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    if (i % 5 == 2) b.setLineHeight(30, QTextBlockFormat::FixedHeight);
    if (i % 5 == 3) b.setLineHeight(25, QTextBlockFormat::MinimumHeight);
    if (i % 5 == 4) b.setLineHeight(6, QTextBlockFormat::LineDistanceHeight);
    if (i == 0)
      c.setBlockFormat(b);
    else
      c.insertBlock(b);
    c.insertText(i % 2 ? kWords.repeated(2) : QStringLiteral("paragraph %1").arg(i));
  }
}

// Items of `style` after a paragraph: some wrapped, two of them a nested list of `inner` (indented
// further), the last back in the outer list; one item with an indent of its own besides, one
// aligned to its leading side explicitly.
void aList(QTextCursor& c, QTextListFormat::Style style, QTextListFormat::Style inner, int items,
           const QTextBlockFormat& paragraph = {}) {
  c.insertBlock(paragraph);
  c.insertText(QStringLiteral("a paragraph before the list"));
  QTextListFormat outerFormat;
  outerFormat.setStyle(style);
  QTextList* outer = nullptr;
  QTextList* nested = nullptr;
  for (int i = 0; i < items; ++i) {
    QTextBlockFormat item = paragraph;
    if (i == 5) item.setIndent(1);
    if (i == 4) item.setAlignment(Qt::AlignLeft);
    c.insertBlock(item);
    c.insertText(i % 3 == 1 ? kWords.repeated(1 + i % 2) : QStringLiteral("item %1").arg(i));
    if (i == 2 || i == 3) {
      if (!nested) {
        QTextListFormat f;
        f.setStyle(inner);
        f.setIndent(2);
        nested = c.createList(f);
      } else {
        nested->add(c.block());
      }
    } else if (!outer) {
      outer = c.createList(outerFormat);
    } else {
      outer->add(c.block());
    }
  }
  c.insertBlock(paragraph);
  c.insertText(QStringLiteral("a paragraph after the list"));
}

void bulletedLists(QTextCursor& c) {
  c.insertText(QStringLiteral("bullets"));
  aList(c, QTextListFormat::ListDisc, QTextListFormat::ListCircle, 7);
  aList(c, QTextListFormat::ListCircle, QTextListFormat::ListSquare, 6);
  aList(c, QTextListFormat::ListSquare, QTextListFormat::ListDisc, 6);
}

void numberedLists(QTextCursor& c) {
  c.insertText(QStringLiteral("numbers"));
  aList(c, QTextListFormat::ListDecimal, QTextListFormat::ListLowerRoman, 13);
  aList(c, QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha, 8);
  aList(c, QTextListFormat::ListUpperRoman, QTextListFormat::ListDecimal, 9);
  // A prefix and a suffix of the list's own, and a larger font.
  c.insertBlock();
  QTextCharFormat large;
  large.setFontPointSize(17);
  c.setBlockCharFormat(large);
  c.insertText(QStringLiteral("a larger item"), large);
  QTextListFormat own;
  own.setStyle(QTextListFormat::ListDecimal);
  own.setNumberPrefix(QStringLiteral("("));
  own.setNumberSuffix(QStringLiteral(")"));
  QTextList* list = c.createList(own);
  c.insertBlock();
  c.insertText(QStringLiteral("and a second"));
  list->add(c.block());
  // Its text larger than the paragraph's own format; in a colour of the paragraph's.
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  c.insertText(QStringLiteral("larger text only"), large);
  list->add(c.block());
  QTextCharFormat red;
  red.setForeground(QColor(200, 30, 30));
  c.insertBlock(QTextBlockFormat(), red);
  c.insertText(QStringLiteral("in red"), red);
  list->add(c.block());
}

void rightToLeftLists(QTextCursor& c) {
  QTextBlockFormat rtl;
  rtl.setLayoutDirection(Qt::RightToLeft);
  c.setBlockFormat(rtl);
  c.insertText(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"));
  aList(c, QTextListFormat::ListDisc, QTextListFormat::ListSquare, 6, rtl);
  aList(c, QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha, 7, rtl);
}

struct DocumentCase {
  const char* what;
  std::function<void(QTextCursor&)> build;
};

const std::vector<DocumentCase>& documentCases() {
  static const std::vector<DocumentCase> cases = {
      {"plain lines", plainLines},
      {"wrapped paragraphs", wrapped},
      {"empty paragraphs", emptyParagraphs},
      {"a paragraph with a picture", picture},
      {"larger fonts", largerFonts},
      {"margins and alignment", marginsAndAlignment},
      {"a font per paragraph", aFontPerParagraph},
      {"right to left", rightToLeft},
      {"bulleted lists", bulletedLists},
      {"numbered lists", numberedLists},
      {"right-to-left lists", rightToLeftLists},
  };
  return cases;
}

// Two editors side by side in one window: `qt` with Qt's layout, `flat` with the flat one,
// each given its own copy of the same document.
class Twins : public testing::Test {
 protected:
  void SetUp() override {
    QApplication::setCursorFlashTime(0);  // the caret always shown, painted alike in both
    auto* row = new QHBoxLayout(&window_);
    qt_ = new QTextEdit;
    flat_ = new QTextEdit;
    for (QTextEdit* edit : {qt_, flat_}) {
      edit->setFixedSize(420, 300);
      row->addWidget(edit);
    }
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  void TearDown() override { QApplication::setCursorFlashTime(1000); }

  void give(const std::function<void(QTextCursor&)>& build) {
    for (QTextEdit* edit : {qt_, flat_}) {
      auto* doc = new QTextDocument(edit);
      doc->setDefaultFont(edit->font());
      QTextCursor c(doc);
      build(c);
      edit->setDocument(doc);
    }
    layout_ = new FlatTextLayout(flat_->document());
    flat_->document()->setDocumentLayout(layout_);
    ASSERT_TRUE(QTest::qWaitFor([this] { return layout_->laidOutWhole(); }));
    QApplication::processEvents();
    for (QTextEdit* edit : {qt_, flat_}) edit->moveCursor(QTextCursor::Start);
  }

  // Both editors showing the same part, the same caret: what differs is the layout's doing.
  void expectSame(const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(flat_->textCursor().position(), qt_->textCursor().position());
    EXPECT_EQ(flat_->textCursor().anchor(), qt_->textCursor().anchor());
    EXPECT_EQ(flat_->cursorRect(), qt_->cursorRect());
    EXPECT_EQ(flat_->verticalScrollBar()->value(), qt_->verticalScrollBar()->value());
    EXPECT_EQ(flat_->verticalScrollBar()->maximum(), qt_->verticalScrollBar()->maximum());
  }

  void keyToBoth(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (QTextEdit* edit : {qt_, flat_}) {
      edit->setFocus();
      QTest::keyClick(edit, key, modifiers);
    }
    QApplication::processEvents();
  }

  QImage paintedBy(QTextEdit* edit) {
    edit->setFocus();
    QApplication::processEvents();
    return edit->viewport()->grab().toImage();
  }

  // The document's size, each paragraph's rectangle and every `step`th caret place as Qt's
  // layout has them, up to the first that differs.
  void expectPlacedAsQtPlacesThem(int step) {
    QAbstractTextDocumentLayout* qtLayout = qt_->document()->documentLayout();
    EXPECT_EQ(layout_->documentSize(), qtLayout->documentSize());
    QTextBlock q = qt_->document()->begin();
    for (QTextBlock f = flat_->document()->begin(); f.isValid() && q.isValid(); f = f.next(), q = q.next())
      ASSERT_EQ(layout_->blockBoundingRect(f), qtLayout->blockBoundingRect(q)) << "paragraph " << f.blockNumber();
    const int length = qt_->document()->characterCount();
    for (int at = 0; at < length; at += step) {
      QTextCursor qc(qt_->document());
      qc.setPosition(at);
      QTextCursor fc(flat_->document());
      fc.setPosition(at);
      ASSERT_EQ(flat_->cursorRect(fc), qt_->cursorRect(qc)) << "position " << at;
    }
  }

  QWidget window_;
  QTextEdit* qt_ = nullptr;
  QTextEdit* flat_ = nullptr;
  FlatTextLayout* layout_ = nullptr;
};

TEST_F(Twins, EveryParagraphAndCaretPlaceIsWhereQtsLayoutPutsIt) {
  for (const DocumentCase& c : documentCases()) {
    SCOPED_TRACE(c.what);
    give(c.build);
    expectPlacedAsQtPlacesThem(3);
    if (HasFatalFailure()) return;
  }
}

// A long memo keeps its lines' width fixed in pixels (narrower or wider than the view) and wraps
// long words anywhere: laid out, and scrolled across, as Qt's layout does in those forms too.
TEST_F(Twins, LinesOfAFixedWidthAndWrappedAnywhereAreWhereQtsLayoutPutsThem) {
  struct Form {
    int width;
    QTextOption::WrapMode wrap;
  };
  for (const Form form : {Form{250, QTextOption::WrapAtWordBoundaryOrAnywhere},
                          Form{700, QTextOption::WrapAnywhere}, Form{300, QTextOption::WrapAnywhere}}) {
    for (const DocumentCase& c : documentCases()) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << form.width << " wrap " << int(form.wrap));
      give(c.build);
      for (QTextEdit* edit : {qt_, flat_}) {
        edit->setLineWrapColumnOrWidth(form.width);
        edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit->setWordWrapMode(form.wrap);
      }
      ASSERT_TRUE(QTest::qWaitFor([this] { return layout_->laidOutWhole(); }));
      QApplication::processEvents();
      expectPlacedAsQtPlacesThem(5);
      if (HasFatalFailure()) return;
      keyToBoth(Qt::Key_End, Qt::ControlModifier);
      expectSame("Ctrl+End");
      EXPECT_EQ(flat_->horizontalScrollBar()->maximum(), qt_->horizontalScrollBar()->maximum());
      EXPECT_EQ(flat_->horizontalScrollBar()->value(), qt_->horizontalScrollBar()->value());
    }
  }
}

// Paragraphs far from the view are measured without lines of their own: their heights are Qt's
// all the same.
TEST_F(Twins, ParagraphsFarFromTheViewAreMeasuredAsQtsLayoutMeasuresThem) {
  for (const DocumentCase& c : documentCases()) {
    SCOPED_TRACE(c.what);
    give([&c](QTextCursor& cursor) {
      for (int i = 0; i < 30; ++i) {
        c.build(cursor);
        cursor.insertBlock();
      }
    });
    EXPECT_EQ(layout_->documentSize(), qt_->document()->documentLayout()->documentSize());
    keyToBoth(Qt::Key_End, Qt::ControlModifier);
    expectSame("at the end");
    keyToBoth(Qt::Key_PageUp);
    expectSame("a page up from the end");
  }
}

TEST_F(Twins, MovingKeysLandTheCaretWhereQtsLayoutDoes) {
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int times;
  };
  const std::vector<Key> keys = {
      {Qt::Key_Down, {}, 5},
      {Qt::Key_End, {}, 1},
      {Qt::Key_Down, {}, 3},
      {Qt::Key_Up, {}, 2},
      {Qt::Key_PageDown, {}, 2},
      {Qt::Key_Right, {}, 7},
      {Qt::Key_Down, Qt::ShiftModifier, 4},
      {Qt::Key_PageUp, {}, 1},
      {Qt::Key_End, Qt::ControlModifier, 1},
      {Qt::Key_Up, {}, 6},
      {Qt::Key_PageUp, Qt::ShiftModifier, 1},
      {Qt::Key_Home, Qt::ControlModifier, 1},
      {Qt::Key_PageDown, {}, 1},
      {Qt::Key_Left, {}, 3},
  };
  for (const DocumentCase& c : documentCases()) {
    SCOPED_TRACE(c.what);
    give(c.build);
    for (const Key& k : keys)
      for (int i = 0; i < k.times; ++i) {
        keyToBoth(k.key, k.modifiers);
        expectSame(QTest::toString(QKeySequence(k.key | k.modifiers).toString()));
      }
  }
}

TEST_F(Twins, TypedTextGoesInAtTheCaretAndMovesWhatFollowsAsQtsLayoutDoes) {
  for (const DocumentCase& c : documentCases()) {
    SCOPED_TRACE(c.what);
    give(c.build);
    keyToBoth(Qt::Key_Down);
    keyToBoth(Qt::Key_Down);
    keyToBoth(Qt::Key_Right);
    for (const QChar ch : QStringLiteral("typed words wrap the line further")) {
      for (QTextEdit* edit : {qt_, flat_}) QTest::keyClicks(edit, QString(ch));
    }
    keyToBoth(Qt::Key_Return);
    keyToBoth(Qt::Key_Return);
    keyToBoth(Qt::Key_Backspace);
    expectSame("typing");
    EXPECT_EQ(flat_->toPlainText(), qt_->toPlainText());
    EXPECT_TRUE(flat_->toPlainText().contains(QStringLiteral("typed words wrap the line further")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layout_->laidOutWhole(); }));
    EXPECT_EQ(layout_->documentSize(), qt_->document()->documentLayout()->documentSize());
    for (int i = 0; i < 6; ++i) {
      keyToBoth(Qt::Key_Down);
      expectSame("down after typing");
    }
    keyToBoth(Qt::Key_End, Qt::ControlModifier);
    expectSame("to the end after typing");
  }
}

TEST_F(Twins, AClickPutsTheCaretWhereQtsLayoutWould) {
  for (const DocumentCase& c : documentCases()) {
    SCOPED_TRACE(c.what);
    give(c.build);
    keyToBoth(Qt::Key_PageDown);  // not at the very top: the scrolled view maps clicks too
    for (int y = 1; y < 300 - 6; y += 7) {
      for (const int x : {1, 9, 40, 133, 260, 330, 398}) {
        for (QTextEdit* edit : {qt_, flat_})
          QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        ASSERT_EQ(flat_->textCursor().position(), qt_->textCursor().position()) << "at " << x << "," << y;
      }
    }
    // Exact hits (what a link under the mouse is found by) answer alike too.
    for (int y = 0; y < 600; y += 5)
      for (const int x : {0, 5, 50, 200, 390}) {
        const QPointF at(x, y);
        ASSERT_EQ(layout_->hitTest(at, Qt::ExactHit),
                  qt_->document()->documentLayout()->hitTest(at, Qt::ExactHit))
            << "at " << x << "," << y;
        ASSERT_EQ(layout_->hitTest(at, Qt::FuzzyHit),
                  qt_->document()->documentLayout()->hitTest(at, Qt::FuzzyHit))
            << "at " << x << "," << y;
      }
  }
}

TEST_F(Twins, TheSelectionAndTheCaretArePaintedAsQtsLayoutPaintsThem) {
  give([](QTextCursor& c) {
    wrapped(c);
    c.movePosition(QTextCursor::Start);
    picture(c);
    c.movePosition(QTextCursor::Start);
    largerFonts(c);
  });
  keyToBoth(Qt::Key_Down);
  for (int i = 0; i < 4; ++i) keyToBoth(Qt::Key_Right, Qt::ControlModifier);
  for (int i = 0; i < 5; ++i) keyToBoth(Qt::Key_Down, Qt::ShiftModifier);
  keyToBoth(Qt::Key_End, Qt::ShiftModifier);
  ASSERT_TRUE(flat_->textCursor().hasSelection());
  EXPECT_EQ(paintedBy(flat_), paintedBy(qt_));
  keyToBoth(Qt::Key_PageDown);
  keyToBoth(Qt::Key_Left);  // the caret alone, in a picture's paragraph further down
  EXPECT_EQ(paintedBy(flat_), paintedBy(qt_));
}

// Markers of every style, nested, numbered past nine, with a prefix and a suffix, in a larger
// font and colour and right to left: painted pixel for pixel as Qt's layout paints them, with
// selections over some items and the caret in one, page by page and at the end.
TEST_F(Twins, ListMarkersArePaintedAsQtsLayoutPaintsThem) {
  for (const auto& build : {bulletedLists, numberedLists, rightToLeftLists}) {
    give(build);
    SCOPED_TRACE(flat_->document()->firstBlock().text().toStdString());
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(paintedBy(flat_), paintedBy(qt_));
      keyToBoth(Qt::Key_Down);
      keyToBoth(Qt::Key_Down, Qt::ShiftModifier);
      keyToBoth(Qt::Key_Down, Qt::ShiftModifier);
      EXPECT_EQ(paintedBy(flat_), paintedBy(qt_));
      keyToBoth(Qt::Key_Down);
      keyToBoth(Qt::Key_Home);
      keyToBoth(Qt::Key_Up, Qt::ShiftModifier);
      EXPECT_EQ(paintedBy(flat_), paintedBy(qt_));
      keyToBoth(Qt::Key_PageDown);
    }
    keyToBoth(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(paintedBy(flat_), paintedBy(qt_)) << "at the end";
    keyToBoth(Qt::Key_Up, Qt::ShiftModifier);
    keyToBoth(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(paintedBy(flat_), paintedBy(qt_)) << "at the end, selected";
  }
}

TEST(FlatTextLayout, DocumentsWithTablesRulesOrFramesAreNotFlatWithListsOrTablesGoneAgainTheyAre) {
  struct Case {
    const char* what;
    std::function<void(QTextCursor&)> add;
    bool flat;
  };
  const std::vector<Case> cases = {
      {"formats of any kind", largerFonts, true},
      {"margins, alignment, pictures", [](QTextCursor& c) { marginsAndAlignment(c), picture(c); }, true},
      {"a table", [](QTextCursor& c) { c.insertTable(2, 2); }, false},
      {"a list", [](QTextCursor& c) { c.insertList(QTextListFormat::ListDisc); }, true},
      {"lists of every style drawn", [](QTextCursor& c) { bulletedLists(c), numberedLists(c); }, true},
      {"a list of a style not drawn",
       [](QTextCursor& c) { c.insertList(QTextListFormat::ListStyleUndefined); }, false},
      {"a centred list item",
       [](QTextCursor& c) {
         QTextBlockFormat b;
         b.setAlignment(Qt::AlignHCenter);
         c.insertBlock(b);
         c.createList(QTextListFormat::ListDisc);
       },
       false},
      {"a justified list item",
       [](QTextCursor& c) {
         QTextBlockFormat b;
         b.setAlignment(Qt::AlignJustify);
         c.insertBlock(b);
         c.createList(QTextListFormat::ListDecimal);
       },
       false},
      {"a list item with a check box",
       [](QTextCursor& c) {
         QTextBlockFormat b;
         b.setMarker(QTextBlockFormat::MarkerType::Unchecked);
         c.insertBlock(b);
         c.createList(QTextListFormat::ListDisc);
       },
       false},
      {"a frame", [](QTextCursor& c) { c.insertFrame(QTextFrameFormat()); }, false},
      {"a floating picture",
       [](QTextCursor& c) {
         QTextImageFormat image;
         image.setName(QStringLiteral("picture"));
         c.insertImage(image, QTextFrameFormat::FloatLeft);
       },
       false},
      // Their formats stay in the document, but nothing of them is laid out.
      {"a table deleted",
       [](QTextCursor& c) {
         const int from = c.position();
         c.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
         c.movePosition(QTextCursor::End);
         c.setPosition(from, QTextCursor::KeepAnchor);
         c.removeSelectedText();
       },
       true},
      {"a table's paste undone",
       [](QTextCursor& c) {
         c.insertHtml(QStringLiteral("<table border=1><tr><td>a</td><td>b</td></tr></table>"));
         c.document()->undo();
       },
       true},
      {"a horizontal rule", [](QTextCursor& c) { c.insertHtml(QStringLiteral("a<hr>b")); }, false},
      {"a page break",
       [](QTextCursor& c) {
         QTextBlockFormat b;
         b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
         c.insertBlock(b);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before\n"));
    c.add(cursor);
    EXPECT_EQ(FlatTextLayout::isFlat(doc), c.flat);
  }
}

TEST(FlatTextLayout, AListMadeAndUndoneKeepsAFlatDocumentATableIsToldToTheOwner) {
  QTextEdit edit;
  edit.resize(300, 200);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(QStringLiteral("one\ntwo"));
  auto* layout = new FlatTextLayout(edit.document());
  edit.document()->setDocumentLayout(layout);
  QSignalSpy lost(layout, &FlatTextLayout::flatnessLost);
  QTest::keyClicks(&edit, QStringLiteral("more"));
  QApplication::processEvents();
  EXPECT_EQ(lost.count(), 0);
  // A list made, typed into, undone and its formats left over: still flat.
  edit.textCursor().createList(QTextListFormat::ListDecimal);
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClicks(&edit, QStringLiteral("item"));
  QApplication::processEvents();
  ASSERT_TRUE(edit.textCursor().block().textList());
  while (edit.document()->isUndoAvailable()) QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_FALSE(edit.document()->firstBlock().textList());
  EXPECT_EQ(lost.count(), 0);
  edit.textCursor().insertTable(2, 2);
  ASSERT_TRUE(lost.wait(5000));
}

// 300,000 paragraphs laid out whole: a key, a Return, a Backspace joining two paragraphs and a
// deletion over several, all at the top, lay out their own paragraphs and place those painted
// only, never those below.
TEST(FlatTextLayout, AnEditAtTheTopOfALongDocumentLeavesTheParagraphsBelowAlone) {
  constexpr int kParagraphs = 300000;
  QTextEdit edit;
  edit.resize(500, 400);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(QStringLiteral(" q\n").repeated(kParagraphs));
  auto* layout = new FlatTextLayout(edit.document());
  edit.document()->setDocumentLayout(layout);
  layout->layoutWhole();
  edit.moveCursor(QTextCursor::Start);
  edit.setFocus();
  QApplication::processEvents();
  const qreal lineHeight = layout->blockBoundingRect(edit.document()->begin()).height();
  const qreal height = layout->documentSize().height();
  layout->takeWork();

  struct Edit {
    const char* what;
    std::function<void()> make;
    int blocksAfter;
    qreal heightAfter;
  };
  const std::vector<Edit> edits = {
      {"a key", [&] { QTest::keyClick(&edit, Qt::Key_A); }, kParagraphs + 1, height},
      {"Return", [&] { QTest::keyClick(&edit, Qt::Key_Return); }, kParagraphs + 2, height + lineHeight},
      {"Backspace joining two", [&] { QTest::keyClick(&edit, Qt::Key_Backspace); }, kParagraphs + 1, height},
      {"a deletion over three",
       [&] {
         QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(&edit, Qt::Key_Delete);
       },
       kParagraphs - 2, height - 3 * lineHeight},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    e.make();
    QApplication::processEvents();
    EXPECT_EQ(edit.document()->blockCount(), e.blocksAfter);
    EXPECT_EQ(layout->documentSize().height(), e.heightAfter);
    EXPECT_TRUE(layout->laidOutWhole());
    const FlatTextLayout::Work work = layout->takeWork();
    EXPECT_LE(work.laidOut, 8);
    // Those shown move down or up a line: some tens are placed again, not 300,000.
    EXPECT_LE(work.placed, 200);
  }
  EXPECT_TRUE(edit.toPlainText().startsWith(QStringLiteral("aq\n q\n q\n")));
}

// A document just given the layout is shown at once: the paragraphs in view laid out, the rest
// with estimated heights, laid out in steps on the timer that leave the window answering.
TEST(FlatTextLayout, ALongDocumentIsLaidOutLazilyTheEndAtOnceWhenAskedFor) {
  constexpr int kParagraphs = 100000;
  QTextEdit edit;
  edit.resize(500, 400);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.setPlainText(
      QStringLiteral("a longer line of words that wraps only when narrow\n").repeated(kParagraphs));
  auto* layout = new FlatTextLayout(edit.document());
  edit.document()->setDocumentLayout(layout);
  EXPECT_FALSE(layout->laidOutWhole());
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(edit.textCursor().position(), edit.document()->characterCount() - 1);
  const FlatTextLayout::Work work = layout->takeWork();
  EXPECT_LT(work.laidOut, 1000);
  ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->laidOutWhole(); }, 60000));
  // Laid out whole, the caret is where Qt's layout of the same text puts it.
  QTextEdit twin;
  twin.resize(500, 400);
  twin.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&twin));
  twin.setPlainText(edit.toPlainText());
  twin.moveCursor(QTextCursor::End);
  QApplication::processEvents();
  EXPECT_EQ(layout->documentSize(), twin.document()->documentLayout()->documentSize());
  EXPECT_EQ(layout->blockBoundingRect(edit.document()->lastBlock()),
            twin.document()->documentLayout()->blockBoundingRect(twin.document()->lastBlock()));
}

}  // namespace

namespace {

// Paragraphs whose estimated heights are far off (wide letters, wrapped into several lines):
// once the end is shown, the paragraphs above it laid out later do not carry the view away.
TEST(FlatTextLayout, TheViewStaysOnTheEndWhileTheParagraphsAboveItAreLaidOut) {
  constexpr int kParagraphs = 200000;
  QTextEdit edit;
  edit.resize(500, 400);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QString text;
  for (int i = 0; i < kParagraphs; ++i)
    text += QStringLiteral("WMW ").repeated(i % 13) + QStringLiteral("end\n");
  edit.setPlainText(text + QStringLiteral("the last line"));
  auto* layout = new FlatTextLayout(edit.document());
  edit.document()->setDocumentLayout(layout);
  layout->keepSteady(&edit);
  edit.setFocus();
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_FALSE(layout->laidOutWhole());
  const QRect before = edit.cursorRect();
  ASSERT_TRUE(edit.viewport()->rect().contains(before));
  ASSERT_TRUE(QTest::qWaitFor([layout] { return layout->laidOutWhole(); }, 60000));
  QApplication::processEvents();
  EXPECT_EQ(edit.cursorRect(), before);
  QTest::keyClicks(&edit, QStringLiteral(" typed"));
  EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("the last line typed")));
  EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect()));
}

}  // namespace
