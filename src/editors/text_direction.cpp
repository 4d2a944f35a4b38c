#include "editors/text_direction.h"

#include <QObject>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace pravella {

namespace {

const char kKeeperName[] = "settledTextDirection";

// Whether `text` holds a character that can make a paragraph run right to left.
bool mayRunRightToLeft(QStringView text) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  for (; p < end; ++p) {
    // Everything below Hebrew is left to right or neutral.
    if (*p < 0x0590) continue;
    char32_t c = *p;
    if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
      c = QChar::surrogateToUcs4(*p, p[1]);
      ++p;
    }
    switch (QChar::direction(c)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
      case QChar::DirFSI:
        return true;
      default:
        break;
    }
  }
  return false;
}

void setDirection(QTextDocument& doc, Qt::LayoutDirection direction) {
  QTextOption option = doc.defaultTextOption();
  if (option.textDirection() == direction) return;
  option.setTextDirection(direction);
  doc.setDefaultTextOption(option);
}

// Watches the document's changes while its direction is fixed.
class Keeper : public QObject {
 public:
  explicit Keeper(QTextDocument* doc) : QObject(doc), doc_(doc) {
    setObjectName(QLatin1String(kKeeperName));
    connect(doc, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
      if (!fixed || added <= 0) return;
      // Only what came in: a key costs a look at one character.
      QTextCursor range(doc_);
      range.setPosition(position);
      range.setPosition(std::min(position + added, doc_->characterCount() - 1), QTextCursor::KeepAnchor);
      if (!mayRunRightToLeft(range.selectedText())) return;
      fixed = false;
      setDirection(*doc_, Qt::LayoutDirectionAuto);
    });
  }
  bool fixed = false;

 private:
  QTextDocument* doc_;
};

Keeper* keeperOf(const QTextDocument& doc) {
  return doc.findChild<Keeper*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void settleTextDirection(QTextDocument& doc) {
  Keeper* keeper = keeperOf(doc);
  // Left to right only where we fixed it: a direction chosen otherwise is left alone.
  const bool ours = keeper && keeper->fixed;
  if (!ours && doc.defaultTextOption().textDirection() != Qt::LayoutDirectionAuto) return;
  const bool fix = doc.blockCount() >= kSettledDirectionFromBlocks && !mayRunRightToLeft(doc.toRawText());
  if (fix && !keeper) keeper = new Keeper(&doc);
  if (keeper) keeper->fixed = fix;
  setDirection(doc, fix ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
}

bool textDirectionSettled(const QTextDocument& doc) {
  const Keeper* keeper = keeperOf(doc);
  return keeper && keeper->fixed && doc.defaultTextOption().textDirection() == Qt::LeftToRight;
}

}  // namespace pravella
