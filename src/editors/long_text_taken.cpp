#include "editors/long_text_taken.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace pravella {

namespace {

// A format runs can carry: of its own kind, of no list, table or frame, no picture or other
// object (whose data the document holds apart).
bool carried(const QTextFormat& format, bool block) {
  return (block ? format.isBlockFormat() : format.isCharFormat()) && format.objectIndex() == -1 &&
         format.objectType() == QTextFormat::NoObject;
}

// `raw` is what the walk found: its paragraph marks are the paragraphs' (`marks` of them), and
// no character in it would end a paragraph or a frame when it is inserted again.
bool insertedAsItIs(const QString& raw, int marks) {
  int found = 0;
  for (const QChar c : raw) {
    switch (c.unicode()) {
      case QChar::ParagraphSeparator:
        ++found;
        break;
      case u'\n':
      case u'\r':
      case 0xfdd0:  // QTextBeginningOfFrame
      case 0xfdd1:  // QTextEndOfFrame
        return false;
      default:
        break;
    }
  }
  return found == marks;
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
  // A table or any other frame: its structure is not in the runs.
  if (!document.rootFrame()->childFrames().isEmpty()) return std::nullopt;
  LongTextTaken taken;
  // Only the formats' indexes are noted in the walk (a paragraph and a piece cost no copy);
  // the formats themselves are the document's, shared.
  const auto add = [&taken](qsizetype length, int format) {
    if (!taken.chars_.empty() && taken.chars_.back().format == format)
      taken.chars_.back().length += length;
    else
      taken.chars_.push_back({length, format});
  };
  qsizetype at = 0;
  int marks = 0;
  const QTextBlock first = document.begin();
  taken.firstChars_ = first.charFormatIndex();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    if (b != first) {
      // Its mark, in the character format of the paragraph it begins.
      add(1, b.charFormatIndex());
      ++at;
      ++marks;
    }
    if (taken.blocks_.empty() || taken.blocks_.back().format != b.blockFormatIndex())
      taken.blocks_.push_back({at, b.blockFormatIndex()});
    // An empty paragraph has no pieces (and looking for them costs as much as the rest).
    if (b.length() == 1) continue;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment piece = it.fragment();
      add(piece.length(), piece.charFormatIndex());
      at += piece.length();
    }
  }
  taken.raw_ = document.toRawText();
  if (at != taken.raw_.size() || !insertedAsItIs(taken.raw_, marks)) return std::nullopt;
  taken.formats_ = document.allFormats();
  // Each format used, looked at once.
  std::vector<bool> seen(static_cast<std::size_t>(taken.formats_.size()), false);
  const auto fits = [&taken, &seen](int index, bool block) {
    if (index < 0 || index >= taken.formats_.size()) return false;
    if (seen[static_cast<std::size_t>(index)]) return true;
    seen[static_cast<std::size_t>(index)] = true;
    return carried(taken.formats_.at(index), block);
  };
  if (!fits(taken.firstChars_, false)) return std::nullopt;
  for (const Run& run : taken.chars_)
    if (!fits(run.format, false)) return std::nullopt;
  for (const Paragraphs& run : taken.blocks_)
    if (!fits(run.format, true)) return std::nullopt;
  taken.root_ = document.rootFrame()->frameFormat();
  taken.font_ = document.defaultFont();
  taken.option_ = document.defaultTextOption();
  taken.margin_ = document.documentMargin();
  taken.indent_ = document.indentWidth();
  taken.pageSize_ = document.pageSize();
  taken.styleSheet_ = document.defaultStyleSheet();
  taken.title_ = document.metaInformation(QTextDocument::DocumentTitle);
  taken.url_ = document.metaInformation(QTextDocument::DocumentUrl);
  return taken;
}

WriteResult LongTextTaken::writtenBy(const std::function<WriteResult(const QTextDocument&)>& write) const {
  if (clone_) return write(*clone_);
  QTextDocument doc;
  doc.setUndoRedoEnabled(false);
  doc.setDefaultFont(font_);
  doc.setDefaultTextOption(option_);
  doc.setIndentWidth(indent_);
  doc.setPageSize(pageSize_);
  doc.setDefaultStyleSheet(styleSheet_);
  doc.setMetaInformation(QTextDocument::DocumentTitle, title_);
  doc.setMetaInformation(QTextDocument::DocumentUrl, url_);
  doc.setDocumentMargin(margin_);
  doc.rootFrame()->setFrameFormat(root_.toFrameFormat());
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  cursor.setBlockFormat(formats_.at(blocks_.front().format).toBlockFormat());
  cursor.setBlockCharFormat(formats_.at(firstChars_).toCharFormat());
  // A piece of text between paragraph marks in one run goes in at once (its marks make the
  // paragraphs in the format of the one they follow); a mark that begins a paragraph of
  // another format goes in as a paragraph of that format.
  std::size_t next = 1;
  qsizetype at = 0;
  for (const Run& run : chars_) {
    const QTextCharFormat format = formats_.at(run.format).toCharFormat();
    const qsizetype end = at + run.length;
    for (; next < blocks_.size() && blocks_[next].at - 1 < end; ++next) {
      const qsizetype mark = blocks_[next].at - 1;
      if (mark > at) cursor.insertText(raw_.mid(at, mark - at), format);
      cursor.insertBlock(formats_.at(blocks_[next].format).toBlockFormat(), format);
      at = mark + 1;
    }
    if (end > at) cursor.insertText(raw_.mid(at, end - at), format);
    at = end;
  }
  cursor.endEditBlock();
  return write(doc);
}

}  // namespace pravella
