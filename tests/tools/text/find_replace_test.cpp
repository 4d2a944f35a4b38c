// Replace-all and the searches on documents, compared in place and ignoring case.

#include <gtest/gtest.h>

#include <algorithm>

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "tools/text/find_replace.h"

using namespace pravella::findtext;

TEST(FindReplace, ReplaceAllCases) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* result;
    int count;
  };
  const Case cases[] = {
      // A shorter replacement is tried again against its neighbourhood: runs collapse.
      {u"a\n\n\n\nb", u"\n\n", u"\n", u"a\nb", 3},
      {u"a\n\n\n\n\nb", u"\n\n\n", u"\n\n", u"a\n\nb", 3},
      {u"aaaa", u"aa", u"b", u"bb", 2},
      {u"Foo foo FOO", u"foo", u"bar", u"bar bar bar", 3},
      {u"a.b.c", u".", u"--", u"a--b--c", 2},
      {u"abc", u"ABC", u"x", u"x", 1},  // a text as long as the find text proceeds
      {u"trailing \nblanks \n", u" \n", u"\n", u"trailing\nblanks\n", 2},
      // Case mappings that change length do not shift positions.
      {u"\u0130x \u0130x", u"x", u"y", u"\u0130y \u0130y", 2},
      {u"Stra\u00DFe STRASSE", u"strasse", u"road", u"Stra\u00DFe road", 1},
      {u"nothing here", u"zzz", u"y", u"nothing here", 0},
      // A replacement holding the find text: each match replaced once, the search going on
      // after what went in.
      {u"aaa", u"a", u"A", u"AAA", 3},
      {u"ab ab", u"ab", u"xABy", u"xABy xABy", 2},
      {u"SSworldx1 Q2 SINT SHUP Sx typed", u"S", u"SS", u"SSSSworldx1 Q2 SSINT SSHUP SSx typed", 5},
      {u"SSworldx1 Q2 SINT SHUP Sx typed", u"S", u"xSx", u"xSxxSxworldx1 Q2 xSxINT xSxHUP xSxx typed", 5},
      // Refused: empty find text, a text shorter than it, a replacement that is the find text.
      {u"ab", u"abc", u"x", u"ab", -1},
      {u"abc", u"", u"x", u"abc", -1},
      {u"aAa", u"a", u"a", u"aAa", -1},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf16(c.text));
    const int count = replaceAll(doc, QString::fromUtf16(c.find), QString::fromUtf16(c.replacement));
    EXPECT_EQ(count, c.count) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(documentText(doc), QString::fromUtf16(c.result)) << QString::fromUtf16(c.text).toStdString();

    // The same edits applied one span at a time: the same text, counted as they go, each span a
    // step of Qt's undo (the editor takes them back together), all of them the text again.
    QTextDocument stepped;
    stepped.setPlainText(QString::fromUtf16(c.text));
    ReplaceAllEdits edits(stepped, QString::fromUtf16(c.find), QString::fromUtf16(c.replacement));
    EXPECT_EQ(edits.refused() ? -1 : edits.count(), c.count);
    int applied = 0;
    int spans = 0;
    while (!edits.refused() && !edits.done()) {
      ASSERT_TRUE(edits.apply(stepped, 0));
      EXPECT_GT(edits.applied(), applied);
      applied = edits.applied();
      ++spans;
    }
    EXPECT_EQ(applied, std::max(0, c.count));
    EXPECT_EQ(documentText(stepped), QString::fromUtf16(c.result));
    for (int i = 0; i < spans; ++i) {
      ASSERT_TRUE(stepped.isUndoAvailable());
      stepped.undo();
    }
    EXPECT_EQ(documentText(stepped), QString::fromUtf16(c.text));
    EXPECT_FALSE(stepped.isUndoAvailable());
  }
}

TEST(FindReplace, ReplaceAllStoppedPartwayKeepsTheReplacementsBeforeIt) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* afterOneSpan;
    int applied;
  };
  const Case cases[] = {
      {u"Foo foo FOO", u"foo", u"bar", u"bar foo FOO", 1},
      // A run collapsed is one edit of two replacements.
      {u"a\n\n\nb\n\nc", u"\n\n", u"\n", u"a\nb\n\nc", 2},
      {u"aaaa.aa", u"aa", u"b", u"bb.aa", 2},
      {u"x..y", u".", u"", u"xy", 2},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf16(c.text));
    ReplaceAllEdits edits(doc, QString::fromUtf16(c.find), QString::fromUtf16(c.replacement));
    ASSERT_TRUE(edits.apply(doc, 0));
    EXPECT_EQ(documentText(doc), QString::fromUtf16(c.afterOneSpan)) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(edits.applied(), c.applied) << QString::fromUtf16(c.text).toStdString();
  }

  // Edited meanwhile by anything else, the rest no longer fits: refused, nothing changed.
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("a-b-c"));
  ReplaceAllEdits edits(doc, QStringLiteral("-"), QStringLiteral("+"));
  ASSERT_TRUE(edits.apply(doc, 0));
  QTextCursor(&doc).insertText(QStringLiteral("zz"));
  EXPECT_FALSE(edits.apply(doc, 0));
  EXPECT_EQ(documentText(doc), QStringLiteral("zza+b-c"));
  EXPECT_EQ(edits.applied(), 1);
}

TEST(FindReplace, ReplaceAllKeepsFormatsAndIsOneUndoStep) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("one "));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  c.insertText(QStringLiteral("two"), bold);
  c.insertText(QStringLiteral(" one\n"), QTextCharFormat());
  c.insertImage(QStringLiteral("picture.png"));
  c.insertText(QStringLiteral(" one"));
  const QString before = documentText(doc);

  EXPECT_EQ(replaceAll(doc, QStringLiteral("ONE"), QStringLiteral("1")), 3);
  EXPECT_EQ(documentText(doc), QStringLiteral("1 two 1\n\uFFFC 1"));
  QTextCursor at(&doc);
  at.setPosition(4);  // inside "two"
  EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(doc.find(QStringLiteral("\uFFFC")).charFormat().isImageFormat());

  doc.undo();
  EXPECT_EQ(documentText(doc), before);
}

TEST(FindReplace, ReplaceAllOfManyMatchesStaysLinear) {
  // 20,000 matches in a large text: rebuilding the text per replacement would take minutes.
  QString text;
  for (int i = 0; i < 20000; ++i) text += QStringLiteral("line %1 item\n").arg(i);
  QTextDocument doc;
  doc.setPlainText(text);
  EXPECT_EQ(replaceAll(doc, QStringLiteral("item"), QStringLiteral("entry")), 20000);
  EXPECT_TRUE(documentText(doc).startsWith(QStringLiteral("line 0 entry\nline 1 entry\n")));
}

TEST(FindReplace, SearchBounds) {
  const QString text = QStringLiteral("abc ABC abc");
  EXPECT_EQ(findForward(text, u"abc", 1), 4);
  EXPECT_EQ(findForward(text, u"abc", 9), -1);   // past text length minus find length
  EXPECT_EQ(findForward(text, u"", 0), -1);
  EXPECT_EQ(findBackward(text, u"abc", 7), 4);   // a match starting at `from` counts
  EXPECT_EQ(findBackward(text, u"abc", 3), 0);
  EXPECT_EQ(findBackward(text, u"abc", 100), 8);
  EXPECT_EQ(findBackward(text, u"abc", -1), -1);
  EXPECT_EQ(findBackward(u"ab", u"abc", 5), -1);
}

TEST(FindReplace, ReplaceAllKeepsLineSeparatorsAndMakesParagraphs) {
  // Kept line separators stay separators within their paragraph, and the paragraphs come out
  // as the replacements make them; one undo brings the text back.
  const struct Case {
    const char16_t* raw;  // as the document holds it: U+2029 between paragraphs
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* result;
    int blocks;
  } cases[] = {
      {u"a b\u2028a b\u2029a b", u"b", u"c", u"a c\u2028a c\u2029a c", 2},
      {u"x1\u2029x2\u2029x3", u"x", u"\n", u"\u20291\u2029\u20292\u2029\u20293", 6},
      {u"p\u2029\u2029\u2029q r", u"\n\n", u"\n", u"p\u2029q r", 2},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    QTextCursor(&doc).insertText(QString::fromUtf16(c.raw));
    const QString before = doc.toRawText();
    EXPECT_GT(replaceAll(doc, QString::fromUtf16(c.find), QString::fromUtf16(c.replacement)), 1);
    EXPECT_EQ(doc.toRawText(), QString::fromUtf16(c.result)) << QString::fromUtf16(c.raw).toStdString();
    EXPECT_EQ(doc.blockCount(), c.blocks) << QString::fromUtf16(c.raw).toStdString();
    doc.undo();
    EXPECT_EQ(doc.toRawText(), before);
  }
}

TEST(FindReplace, FindAllInSpansFindsWhatOnePassFinds) {
  const QString text = QStringLiteral("abAB aba BABA ab");
  std::vector<int> whole;
  EXPECT_EQ(findAll(text, u"ab", 0, text.size(), whole), text.size());
  EXPECT_EQ(whole, (std::vector<int>{0, 2, 5, 10, 14}));
  for (qsizetype span : {1, 2, 3, 5}) {
    std::vector<int> hits;
    for (qsizetype at = 0; at < text.size();) at = findAll(text, u"ab", at, at + span, hits);
    EXPECT_EQ(hits, whole) << span;
  }
  std::vector<int> none;
  EXPECT_EQ(findAll(text, u"", 0, 4, none), text.size());
  EXPECT_TRUE(none.empty());
}

