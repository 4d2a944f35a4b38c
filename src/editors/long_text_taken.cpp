#include "editors/long_text_taken.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

namespace pravella {

namespace {

// `document` is in one format as a cursor inserting its text makes it: every paragraph in the
// first one's format, all its text and every paragraph mark after the first in one character
// format (the first paragraph's mark may have another). A walk over its paragraphs and their
// pieces, which costs no layout. No list, table or frame.
bool inOneFormat(const QTextDocument& document) {
  int frames = 0;
  for (const QTextFormat& format : document.allFormats()) {
    if (format.isListFormat() || format.isTableFormat() || format.isTableCellFormat()) return false;
    if (format.isFrameFormat()) ++frames;
  }
  if (frames > 1) return false;
  const QTextBlock first = document.begin();
  const int block = first.blockFormatIndex();
  int chars = -1;
  const auto same = [&chars](int format) {
    if (chars < 0) chars = format;
    return format == chars;
  };
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    if (b.blockFormatIndex() != block) return false;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
      if (!same(it.fragment().charFormatIndex())) return false;
    if (b != first && !same(b.charFormatIndex())) return false;
  }
  return true;
}

// The format of the text: of its first piece, or of the second paragraph's mark.
QTextCharFormat textFormat(const QTextDocument& document) {
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    if (QTextBlock::iterator it = b.begin(); !it.atEnd()) return it.fragment().charFormat();
    if (b != document.begin()) return b.charFormat();
  }
  return document.begin().charFormat();
}

}  // namespace

LongTextTaken LongTextTaken::of(const QTextDocument& document) {
  if (std::optional<LongTextTaken> taken = asCharactersOf(document)) return std::move(*taken);
  // The clone has no thread: the writer's thread uses it, and the last holder deletes it.
  LongTextTaken taken;
  taken.clone_.reset(document.clone());
  taken.clone_->moveToThread(nullptr);
  return taken;
}

std::optional<LongTextTaken> LongTextTaken::asCharactersOf(const QTextDocument& document) {
  if (!inOneFormat(document) || textFormat(document).isImageFormat()) return std::nullopt;
  LongTextTaken taken;
  const QTextBlock first = document.begin();
  taken.raw_ = document.toRawText();
  taken.chars_ = textFormat(document);
  taken.blockChars_ = first.charFormat();
  taken.block_ = first.blockFormat();
  taken.font_ = document.defaultFont();
  taken.option_ = document.defaultTextOption();
  taken.margin_ = document.documentMargin();
  taken.indent_ = document.indentWidth();
  return taken;
}

WriteResult LongTextTaken::writtenBy(const std::function<WriteResult(const QTextDocument&)>& write) const {
  if (clone_) return write(*clone_);
  QTextDocument doc;
  doc.setUndoRedoEnabled(false);
  doc.setDefaultFont(font_);
  doc.setDefaultTextOption(option_);
  doc.setDocumentMargin(margin_);
  doc.setIndentWidth(indent_);
  QTextCursor cursor(&doc);
  cursor.setBlockFormat(block_);
  cursor.setBlockCharFormat(blockChars_);
  cursor.insertText(raw_, chars_);
  return write(doc);
}

}  // namespace pravella
