/*
 * Builds outline rows from a document's text and rewrites the document by whole sections. The
 * text-only build splits the text at line feeds and can run off the window's thread. The document
 * build then adds paragraph indents, which `level` turns into a nesting depth used both for
 * display and by `sectionEnd`. The row starts from a build must still match the document when
 * `moveSection` or `duplicateSection` runs, because both take every position from the rows. Each
 * of them wraps its changes, including a line end added to an unterminated last line, in a single
 * edit block.
 */
#include "tools/text/outline_index.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "editors/paragraph_indent.h"
#include "tools/text/find_replace.h"

namespace pravella::outline {

// Rounds to the nearest level: indent 18 with width 12 gives 1.5 + 0.5, so level 2. A width of 0
// or less puts every row at level 0.
int Row::level(double indentWidth) const {
  return indentWidth > 0 ? static_cast<int>(indent / indentWidth + 0.5) : 0;
}

std::vector<Row> build(const QString& text, const QString& indexChars, bool allLines, const std::atomic<bool>* stop) {
  std::vector<Row> rows;
  int n = 0;
  // Looping while start <= size also yields the empty line after a final line feed. `n` counts
  // every line, including lines that get no row, so row numbers match the document's lines.
  for (qsizetype start = 0; start <= text.size(); ++n) {
    // The stop flag is read only once every 4,096 lines, starting with the first.
    if (stop && (n & 0xfff) == 0 && stop->load(std::memory_order_relaxed)) return {};
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    const QStringView line = QStringView(text).mid(start, end - start);
    const auto row = [&] {
      // The end is one past the line feed, so for the last line it is one past the text's length.
      rows.push_back({n + 1, line.toString(), 0, static_cast<int>(start), static_cast<int>(end) + 1});
    };
    if (allLines) {
      if (!line.isEmpty()) row();
    } else {
      // A line gets a row for each index character it begins with.
      for (QChar mark : indexChars)
        if (line.startsWith(mark)) row();
    }
    start = end + 1;
  }
  return rows;
}

bool hasIndentedParagraphs(const QTextDocument& document) {
  // Only the formats the document holds are looked at, so a document with no indented paragraph
  // skips the per-row block lookup of fillIndents.
  for (const QTextFormat& f : document.allFormats())
    if (f.isBlockFormat() && indent::firstLineHeadIndent(f.toBlockFormat()) != 0) return true;
  return false;
}

void fillIndents(const QTextDocument& document, std::vector<Row>& rows) {
  // Each row's paragraph is found by the row's start position, so the rows must come from this
  // document's current text.
  for (Row& row : rows) row.indent = indent::firstLineHeadIndent(document.findBlock(row.start));
}

std::vector<Row> build(const QTextDocument& document, const QString& indexChars, bool allLines) {
  std::vector<Row> rows = build(findtext::documentText(document), indexChars, allLines);
  if (hasIndentedParagraphs(document)) fillIndents(document, rows);
  return rows;
}

QString displayText(const Row& row, double indentWidth) {
  qsizetype blanks = 0;
  while (blanks < row.text.size() && (row.text[blanks] == u' ' || row.text[blanks] == QChar(0x3000))) ++blanks;
  QString shown = blanks == row.text.size() ? row.text : row.text.mid(blanks);
  if (shown.isEmpty()) shown = QStringLiteral("|");
  return QString(row.level(indentWidth) * 3, u' ') + shown;
}

// Example: with levels 0, 1, 2, 1, 0 and last 0, it answers 4, past the three deeper rows. A row
// with no deeper row after it gives last + 1.
int sectionEnd(const std::vector<Row>& rows, int last, double indentWidth) {
  const int level = rows[static_cast<std::size_t>(last)].level(indentWidth);
  int end = last + 1;
  while (end < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(end)].level(indentWidth) > level) ++end;
  return end;
}

int sectionEndPosition(const std::vector<Row>& rows, int last, int textLength) {
  return last + 1 < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(last) + 1].start : textLength;
}

namespace {

QTextDocumentFragment cut(QTextDocument& document, int start, int end, bool remove) {
  QTextCursor c(&document);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  const QTextDocumentFragment fragment = c.selection();
  if (remove) c.removeSelectedText();
  return fragment;
}

void insertAt(QTextDocument& document, int at, const QTextDocumentFragment& fragment) {
  QTextCursor c(&document);
  c.setPosition(at);
  c.insertFragment(fragment);
}

// characterCount includes the document's final paragraph separator, which is not part of the text
// positions reach.
int textLength(const QTextDocument& document) { return document.characterCount() - 1; }

// A section goes before another only with its line end: a last line without one gets it when a
// section moves or is copied, never when the outline is only looked at.
bool lacksLastLineEnd(const QTextDocument& document) {
  const QString text = findtext::documentText(document);
  return !text.isEmpty() && !text.endsWith(u'\n');
}

void endLastLine(QTextDocument& document) {
  QTextCursor end(&document);
  end.movePosition(QTextCursor::End);
  end.insertText(QStringLiteral("\n"));
}

}  // namespace

bool moveSection(QTextDocument& document, const std::vector<Row>& rows, int first, int last, int to) {
  const int count = static_cast<int>(rows.size());
  if (first < 0 || last < first || last >= count || to < 0 || to > count) return false;
  if (to == first) return true;
  // The line end a last line gets comes after every row's start: the positions hold.
  const bool lineEnd = lacksLastLineEnd(document);
  const int length = textLength(document) + (lineEnd ? 1 : 0);
  const int start = rows[static_cast<std::size_t>(first)].start;
  // The end is the start of the row after `last`, or the text length, and it is clamped to that
  // length.
  const int end = std::min(sectionEndPosition(rows, last, length), length);
  const int target = to < count ? rows[static_cast<std::size_t>(to)].start : length;
  // Into its own section or right behind it: that would be no move at all.
  if (first < to && target >= start && target <= end + 1) return false;
  QTextCursor block(&document);
  block.beginEditBlock();
  if (lineEnd) endLastLine(document);
  if (first < to) {
    // The copy goes in first; the section before it keeps its positions.
    insertAt(document, target, cut(document, start, end, false));
    cut(document, start, end, true);
  } else {
    // Moving up, the removal comes first. The target row starts before start, so removing text
    // after it leaves its position unchanged.
    const QTextDocumentFragment section = cut(document, start, end, true);
    insertAt(document, rows[static_cast<std::size_t>(to)].start, section);
  }
  block.endEditBlock();
  return true;
}

std::optional<int> duplicateSection(QTextDocument& document, const std::vector<Row>& rows, int k) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return std::nullopt;
  const int start = rows[static_cast<std::size_t>(k)].start;
  const bool lineEnd = lacksLastLineEnd(document);
  // Only row k's own text is copied: up to the next row whatever that row's level, not the deeper
  // rows of its section.
  const int end = sectionEndPosition(rows, k, textLength(document) + (lineEnd ? 1 : 0));
  QTextCursor block(&document);
  block.beginEditBlock();
  if (lineEnd) endLastLine(document);
  insertAt(document, end, cut(document, start, end, false));
  block.endEditBlock();
  // The copy of start..end lands at end, so it ends at end + (end - start). Example: start 10 and
  // end 25 give 40.
  return end + (end - start);
}

}  // namespace pravella::outline
