#include "editors/long_text_taken.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/rtf.h"

namespace pravella {

namespace {

// A character format runs can carry: of no object, or a picture's (an image character's data
// is the document's resource, taken beside the runs); any other object's data is the
// document's alone.
bool carriedCharacters(const QTextFormat& format) {
  return format.isCharFormat() && format.objectIndex() == -1 &&
         (format.objectType() == QTextFormat::NoObject || format.isImageFormat());
}

// The names of the pictures in `doc`.
void picturesIn(const QTextDocument& doc, QSet<QString>& names) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
      if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat())
        names.insert(format.toImageFormat().name());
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
  LongTextTaken taken;
  // Only the formats' indexes are noted in the walk (a paragraph and a piece cost no copy);
  // the formats themselves are the document's, shared.
  const auto add = [&taken](qsizetype length, int format) {
    if (!taken.chars_.empty() && taken.chars_.back().format == format)
      taken.chars_.back().length += length;
    else
      taken.chars_.push_back({length, format});
  };
  QSet<QString> pictures;
  // A table or other frame among the paragraphs (a few of them, small beside the paragraphs)
  // is copied whole, from its first mark to its last, and put in again there. The paragraph
  // after it follows its last mark; its format is noted all the same (its list may be one
  // begun above the frame).
  const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
  // The lists of the paragraphs in each frame: one list both in a frame and outside it (or in
  // two frames) would become two lists in the copies.
  std::unordered_map<int, const QTextFrame*> framesLists;
  qsizetype nextFrame = 0;
  bool afterFrame = false;
  qsizetype at = 0;
  int marks = 0;
  const QTextBlock first = document.begin();
  taken.firstChars_ = first.charFormatIndex();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    if (nextFrame < frames.size() && b.position() == frames.at(nextFrame)->firstPosition()) {
      const QTextFrame* frame = frames.at(nextFrame++);
      const int end = frame->lastPosition() + 1;
      if (at != frame->firstPosition() - 1) return std::nullopt;
      QTextCursor whole(const_cast<QTextDocument*>(&document));
      whole.setPosition(static_cast<int>(at));
      whole.setPosition(end, QTextCursor::KeepAnchor);
      // It has no thread: the writer's thread uses it, and the last holder deletes it.
      auto part = std::make_shared<QTextDocument>();
      part->setUndoRedoEnabled(false);
      QTextCursor(part.get()).insertFragment(QTextDocumentFragment(whole));
      part->moveToThread(nullptr);
      picturesIn(*part, pictures);
      for (QTextBlock inner = b; inner.isValid() && inner.position() < end; inner = inner.next())
        if (inner.textList() && framesLists.emplace(inner.blockFormat().objectIndex(), frame).first->second != frame)
          return std::nullopt;
      taken.chars_.push_back({end - at, kFrame});
      taken.frames_.push_back(std::move(part));
      at = end;
      afterFrame = true;
      b = document.findBlock(end);
      if (!b.isValid() || b.position() != end) return std::nullopt;
    }
    if (b != first && !afterFrame) {
      // Its mark, in the character format of the paragraph it begins.
      add(1, b.charFormatIndex());
      ++at;
      ++marks;
    }
    if (afterFrame || taken.blocks_.empty() || taken.blocks_.back().format != b.blockFormatIndex())
      taken.blocks_.push_back({at, b.blockFormatIndex()});
    afterFrame = false;
    // An empty paragraph has no pieces (and looking for them costs as much as the rest).
    if (b.length() == 1) continue;
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment piece = it.fragment();
      add(piece.length(), piece.charFormatIndex());
      at += piece.length();
    }
  }
  if (nextFrame != frames.size()) return std::nullopt;
  taken.raw_ = document.toRawText();
  if (at != taken.raw_.size()) return std::nullopt;
  // Outside the frames, the paragraph marks are the paragraphs' and no character would end a
  // paragraph or a frame when it is inserted again.
  {
    qsizetype runAt = 0;
    int found = 0;
    for (const Run& run : taken.chars_) {
      if (run.format != kFrame) {
        for (qsizetype i = runAt; i < runAt + run.length; ++i) {
          switch (taken.raw_.at(i).unicode()) {
            case QChar::ParagraphSeparator:
              ++found;
              break;
            case u'\n':
            case u'\r':
            case 0xfdd0:  // QTextBeginningOfFrame
            case 0xfdd1:  // QTextEndOfFrame
              return std::nullopt;
            default:
              break;
          }
        }
      }
      runAt += run.length;
    }
    if (found != marks) return std::nullopt;
  }
  taken.formats_ = document.allFormats();
  // Each format used, looked at once; a paragraph's list by its format's object, a picture by
  // its name.
  std::vector<bool> seen(static_cast<std::size_t>(taken.formats_.size()), false);
  std::unordered_set<int> lists;
  const auto fits = [&](int index, bool block) {
    if (index < 0 || index >= taken.formats_.size()) return false;
    if (seen[static_cast<std::size_t>(index)]) return true;
    seen[static_cast<std::size_t>(index)] = true;
    const QTextFormat& format = taken.formats_.at(index);
    if (!block) {
      if (!carriedCharacters(format)) return false;
      if (format.isImageFormat()) pictures.insert(format.toImageFormat().name());
      return true;
    }
    if (!format.isBlockFormat() || format.objectType() != QTextFormat::NoObject) return false;
    const int object = format.objectIndex();
    if (object == -1 || lists.contains(object)) return true;
    if (framesLists.contains(object)) return false;
    const auto* list = qobject_cast<const QTextList*>(document.object(object));
    if (!list) return false;
    lists.insert(object);
    taken.lists_.push_back({object, list->format()});
    return true;
  };
  if (!fits(taken.firstChars_, false)) return std::nullopt;
  for (const Run& run : taken.chars_)
    if (run.format != kFrame && !fits(run.format, false)) return std::nullopt;
  for (const Paragraphs& run : taken.blocks_)
    if (!fits(run.format, true)) return std::nullopt;
  // What the writer asks of each picture, as the document answers it now.
  for (const QString& name : std::as_const(pictures))
    for (const auto& [type, url] : {std::pair{int(QTextDocument::ImageResource), QUrl(name)},
                                    std::pair{rtf::kAttachmentDataResource, rtf::attachmentDataUrl(name)}})
      if (QVariant data = document.resource(type, url); data.isValid())
        taken.resources_.push_back({type, url, std::move(data)});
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
  for (const Resource& resource : resources_) doc.addResource(resource.type, resource.name, resource.data);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  // A paragraph in the document's format `index`, after `mark` (the first: the one there); its
  // list is made at the list's first paragraph, and the paragraphs after it join it.
  std::unordered_map<int, int> made;  // each list's object here, by the document's
  const auto paragraph = [&](int index, const QTextCharFormat* mark) {
    QTextBlockFormat format = formats_.at(index).toBlockFormat();
    const int object = format.objectIndex();
    const auto list = made.find(object);
    if (object != -1) format.setObjectIndex(list == made.end() ? -1 : list->second);
    if (mark)
      cursor.insertBlock(format, *mark);
    else
      cursor.setBlockFormat(format);
    if (object == -1 || list != made.end()) return;
    const auto taken = std::find_if(lists_.begin(), lists_.end(), [object](const List& l) { return l.object == object; });
    made.emplace(object, cursor.createList(taken->format.toListFormat())->objectIndex());
  };
  paragraph(blocks_.front().format, nullptr);
  cursor.setBlockCharFormat(formats_.at(firstChars_).toCharFormat());
  // A piece of text between paragraph marks in one run goes in at once (its marks make the
  // paragraphs in the format of the one they follow); a mark that begins a paragraph of
  // another format goes in as a paragraph of that format.
  std::size_t next = 1;
  std::size_t frame = 0;
  qsizetype at = 0;
  for (const Run& run : chars_) {
    if (run.format == kFrame) {
      cursor.insertFragment(QTextDocumentFragment(frames_[frame++].get()));
      at += run.length;
      // The paragraph after it, in its own format.
      paragraph(blocks_[next++].format, nullptr);
      continue;
    }
    const QTextCharFormat format = formats_.at(run.format).toCharFormat();
    const qsizetype end = at + run.length;
    for (; next < blocks_.size() && blocks_[next].at - 1 < end; ++next) {
      const qsizetype mark = blocks_[next].at - 1;
      if (mark > at) cursor.insertText(raw_.mid(at, mark - at), format);
      paragraph(blocks_[next].format, &format);
      at = mark + 1;
    }
    if (end > at) cursor.insertText(raw_.mid(at, end - at), format);
    at = end;
  }
  cursor.endEditBlock();
  return write(doc);
}

}  // namespace pravella
