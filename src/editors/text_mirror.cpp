#include "editors/text_mirror.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace pravella {

TextMirror::TextMirror(QTextDocument* document, int longerThan, QObject* parent)
    : QObject(parent), document_(document), longerThan_(longerThan) {
  connect(document_, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
    told_ = true;
    change(position, removed, added);
  });
  // A document without a layout tells that it changed, not where: the mirror is read again.
  connect(document_, &QTextDocument::contentsChanged, this, [this] {
    if (!told_) valid_ = false;
    told_ = false;
  });
  if (documentLength() > longerThan_) readWhole();
  connect(document_, &QObject::destroyed, this, [this] {
    document_ = nullptr;
    valid_ = false;
    pieces_.clear();
  });
}

qsizetype TextMirror::documentLength() const {
  // The document's last paragraph separator is no character of its text.
  return std::max(0, document_->characterCount() - 1);
}

std::vector<QString> TextMirror::pieces() {
  if (!document_) return {};
  if (!valid_ || length_ != documentLength()) readWhole();
  return pieces_;
}

void TextMirror::readWhole() {
  pieces_.clear();
  const QString text = document_->toRawText();
  for (qsizetype at = 0; at < text.size(); at += kPiece) pieces_.push_back(text.mid(at, kPiece));
  length_ = text.size();
  valid_ = true;
}

void TextMirror::change(int position, int removed, int added) {
  const qsizetype now = documentLength();
  if (now <= longerThan_) {
    // Short: its text is taken as a whole when it is needed.
    if (valid_) {
      valid_ = false;
      pieces_.clear();
    }
    return;
  }
  if (!valid_) {
    readWhole();
    return;
  }
  // A new layout tells of the whole text anew, which did not change: a real insertion of all
  // of it would have found the document empty.
  if (position == 0 && removed == 0 && added >= now && length_ == now) return;
  // The counts may take in the document's last separator, which the text does not hold.
  if (position < 0 || position > length_) {
    valid_ = false;
    return;
  }
  const qsizetype gone = std::min<qsizetype>(removed, length_ - position);
  const qsizetype came = std::min<qsizetype>(added, now - position);
  remove(position, gone);
  if (came > 0) {
    QTextCursor range(document_);
    range.setPosition(position);
    range.setPosition(static_cast<int>(position + came), QTextCursor::KeepAnchor);
    insert(position, range.selectedText());
  }
  // Lost track (a change told otherwise than it was): read whole at the next look.
  if (length_ != now) valid_ = false;
  // Many small pieces after much deleting: joined again.
  if (valid_ && pieces_.size() > 8 && static_cast<qsizetype>(pieces_.size()) > 4 * (length_ / kPiece + 1)) {
    QString all;
    all.reserve(length_);
    for (const QString& piece : pieces_) all += piece;
    pieces_.clear();
    for (qsizetype at = 0; at < all.size(); at += kPiece) pieces_.push_back(all.mid(at, kPiece));
  }
}

std::pair<std::size_t, qsizetype> TextMirror::locate(qsizetype position) const {
  std::size_t i = 0;
  while (i < pieces_.size() && position > pieces_[i].size()) {
    position -= pieces_[i].size();
    ++i;
  }
  if (i == pieces_.size()) return {i, 0};
  return {i, position};
}

void TextMirror::remove(qsizetype position, qsizetype count) {
  if (count <= 0) return;
  auto [i, offset] = locate(position);
  length_ -= count;
  while (count > 0 && i < pieces_.size()) {
    QString& piece = pieces_[i];
    const qsizetype take = std::min(count, piece.size() - offset);
    piece.remove(offset, take);
    count -= take;
    if (piece.isEmpty()) {
      pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
    offset = 0;
  }
}

void TextMirror::insert(qsizetype position, const QString& text) {
  if (text.isEmpty()) return;
  auto [i, offset] = locate(position);
  length_ += text.size();
  if (i == pieces_.size()) {
    if (!pieces_.empty() && pieces_.back().size() + text.size() <= kPiece) {
      pieces_.back() += text;
      return;
    }
    i = pieces_.size();
    offset = 0;
    pieces_.emplace_back();
  }
  QString& piece = pieces_[i];
  if (piece.size() + text.size() <= kPiece) {
    piece.insert(offset, text);
    return;
  }
  // Too long for one piece: the piece with the text in it is cut into new ones, half full, so
  // that typing goes on in them.
  const QString joined = piece.left(offset) + text + piece.mid(offset);
  std::vector<QString> cut;
  for (qsizetype at = 0; at < joined.size(); at += kPiece / 2) cut.push_back(joined.mid(at, kPiece / 2));
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(i));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i), cut.begin(), cut.end());
}

}  // namespace pravella
