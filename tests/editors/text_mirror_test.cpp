// The mirror of a long document's characters follows every kind of change (typing anywhere,
// deleting across its pieces, a large insertion, undo and redo, a text replaced whole or
// emptied) and always gives exactly the document's raw text; a short document is read whole.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

#include "editors/text_mirror.h"

namespace {

using pravella::TextMirror;

QString joined(TextMirror& mirror) {
  QString all;
  for (const QString& piece : mirror.pieces()) all += piece;
  return all;
}

void expectMirrored(QTextDocument& doc, TextMirror& mirror, const char* step) {
  const QString mirrored = joined(mirror);
  const QString raw = doc.toRawText();
  ASSERT_EQ(mirrored.size(), raw.size()) << step;
  EXPECT_TRUE(mirrored == raw) << step;
}

constexpr int kLong = 1000;

QString longText() { return QStringLiteral("line of the memo\n").repeated(8000); }

struct Step {
  const char* name;
  std::function<void(QTextDocument&)> change;
};

const Step kSteps[] = {
    {"typed at the start", [](QTextDocument& d) { QTextCursor(&d).insertText("x"); }},
    {"typed at the end",
     [](QTextDocument& d) {
       QTextCursor c(&d);
       c.movePosition(QTextCursor::End);
       c.insertText("end\nmore");
     }},
    {"typed at a piece's edge",
     [](QTextDocument& d) {
       QTextCursor c(&d);
       for (int i = 0; i < 50; ++i) {
         c.setPosition(static_cast<int>(TextMirror::kPiece));
         c.insertText("k");
       }
     }},
    {"deleted across pieces",
     [](QTextDocument& d) {
       QTextCursor c(&d);
       c.setPosition(100);
       c.setPosition(100 + 3 * static_cast<int>(TextMirror::kPiece), QTextCursor::KeepAnchor);
       c.removeSelectedText();
     }},
    {"a large insertion in the middle",
     [](QTextDocument& d) {
       QTextCursor c(&d);
       c.setPosition(d.characterCount() / 2);
       c.insertText(QStringLiteral("pasted \u00e9\u65e5 line\n").repeated(20000));
     }},
    {"undone and redone",
     [](QTextDocument& d) {
       d.undo();
       d.undo();
       d.redo();
     }},
    {"random edits",
     [](QTextDocument& d) {
       QRandomGenerator random(7);
       for (int i = 0; i < 300; ++i) {
         QTextCursor c(&d);
         const int length = d.characterCount() - 1;
         c.setPosition(random.bounded(length + 1));
         if (random.bounded(2)) {
           c.insertText(random.bounded(3) ? QStringLiteral("ab") : QStringLiteral("\n"));
         } else {
           c.setPosition(std::min(length, c.position() + random.bounded(200)), QTextCursor::KeepAnchor);
           c.removeSelectedText();
         }
       }
     }},
    {"laid out anew",
     [](QTextDocument& d) {
       d.setDocumentLayout(nullptr);
       d.documentLayout();
     }},
    {"replaced whole", [](QTextDocument& d) { d.setPlainText(longText() + "new"); }},
    {"emptied and short", [](QTextDocument& d) { d.setPlainText("short"); }},
    {"long again", [](QTextDocument& d) { d.setPlainText(longText()); }},
    {"emptied", [](QTextDocument& d) { d.clear(); }},
};

// With a layout, as a view's document has, and without one (a document that tells only that it
// changed, not where: then the mirror reads it again).
class TextMirrorOf : public testing::TestWithParam<bool> {};

TEST_P(TextMirrorOf, GivesTheDocumentsTextAfterEveryKindOfChange) {
  QTextDocument doc;
  if (GetParam()) doc.documentLayout();
  TextMirror mirror(&doc, kLong);
  doc.setPlainText(longText());
  expectMirrored(doc, mirror, "read in");
  for (const Step& step : kSteps) {
    step.change(doc);
    expectMirrored(doc, mirror, step.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, TextMirrorOf, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithALayout" : "WithoutALayout");
                         });

// The pieces given are a snapshot: changes after it leave it as it was.
TEST(TextMirror, PiecesTakenStayAsTheyWere) {
  QTextDocument doc;
  doc.documentLayout();
  TextMirror mirror(&doc, kLong);
  doc.setPlainText(longText());
  const QString raw = doc.toRawText();
  const std::vector<QString> taken = mirror.pieces();
  QTextCursor(&doc).insertText("later");
  QString before;
  for (const QString& piece : taken) before += piece;
  EXPECT_TRUE(before == raw);
  expectMirrored(doc, mirror, "after");
}

}  // namespace
