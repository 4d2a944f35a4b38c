#include "editors/ui/flat_text_layout.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pravella {

namespace {

// Qt's layout keeps places in 1/64 pixel (QFixed); so does this one, rounding as it does.
std::int64_t fx(qreal r) { return qRound64(r * 64.0); }
qreal real(std::int64_t f) { return static_cast<qreal>(f) / 64.0; }

constexpr int kStepMs = 20;
// Lines are kept for the paragraphs within this many of those last painted; further ones let
// theirs go once this many more have been laid out.
constexpr int kKeptAround = 400;
constexpr int kLinesKept = 2000;
// An edit's own paragraphs are laid out at once for up to this long, the rest lazily.
constexpr int kChangeBudgetMs = 8;
// A place asked for gets this many pixels above it laid out with it.
constexpr qreal kScreenAbove = 1600;

bool sameOption(const QTextOption& a, const QTextOption& b) {
  return a.alignment() == b.alignment() && a.wrapMode() == b.wrapMode() && a.flags() == b.flags() &&
         a.tabStopDistance() == b.tabStopDistance() && a.textDirection() == b.textDirection() &&
         a.tabs() == b.tabs() && a.useDesignMetrics() == b.useDesignMetrics();
}

Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
  if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
    if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
    alignment |= Qt::AlignAbsolute;
  }
  return alignment;
}

bool plainBrush(const QBrush& brush) {
  return brush.style() < Qt::LinearGradientPattern || brush.style() > Qt::ConicalGradientPattern;
}

void fillBackground(QPainter* p, const QRectF& rect, const QBrush& brush, const QPointF& origin) {
  p->save();
  p->setBrushOrigin(origin);
  p->fillRect(rect, brush);
  p->restore();
}

// The list styles whose markers are drawn here (drawListMarker), as Qt's layout draws them.
bool drawnListStyle(int style) {
  return style <= QTextListFormat::ListDisc && style >= QTextListFormat::ListUpperRoman;
}

// A list item's marker is placed here beside text aligned to the paragraph's leading side;
// centred, justified or aligned to the other side, where Qt puts it was not worked out (a
// justified right-to-left item's marker was seen a fraction of a pixel off).
bool markerPlaced(const QTextFormat& format) {
  if (!format.hasProperty(QTextFormat::BlockAlignment)) return true;
  return (format.intProperty(QTextFormat::BlockAlignment) & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
}

bool flatBlock(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  const QTextList* list = block.textList();
  return (!list || (drawnListStyle(list->format().style()) && markerPlaced(format))) && block.isVisible() &&
         !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
         format.pageBreakPolicy() == QTextFormat::PageBreak_Auto && plainBrush(format.background()) &&
         format.marker() == QTextBlockFormat::MarkerType::NoMarker;
}

// Whether no format of the document's (used or left over from text since deleted) would be laid
// out otherwise by Qt: a floating picture, a rule, a page break, a check box, a gradient, a list
// of a style or an item of an alignment not drawn here. Tables and frames are not looked for
// here but among the root frame's children (flatFrame): their formats stay in the document
// after the table is deleted or its paste undone, and would keep it from this layout for good.
bool flatFormats(const QTextDocument& doc) {
  const QList<QTextFormat> formats = doc.allFormats();
  for (int i = 0; i < formats.size(); ++i) {
    const QTextFormat& format = formats.at(i);
    if (format.isListFormat() && !drawnListStyle(format.toListFormat().style())) return false;
    // A floating picture names the frame it floats in; an inline one names none.
    if (format.isImageFormat() && format.hasProperty(QTextFormat::ObjectIndex)) return false;
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) return false;
    if (format.hasProperty(QTextFormat::PageBreakPolicy) &&
        format.intProperty(QTextFormat::PageBreakPolicy) != QTextFormat::PageBreak_Auto)
      return false;
    if (format.hasProperty(QTextFormat::BlockMarker) &&
        format.intProperty(QTextFormat::BlockMarker) != int(QTextBlockFormat::MarkerType::NoMarker))
      return false;
    if (format.isBlockFormat() && !plainBrush(format.background())) return false;
    // A list item's (its format names its list).
    if (format.isBlockFormat() && format.hasProperty(QTextFormat::ObjectIndex) && !markerPlaced(format))
      return false;
  }
  return true;
}

bool flatFrame(const QTextDocument& doc) {
  const QTextFrame* root = doc.rootFrame();
  const QTextFrameFormat format = root->frameFormat();
  return root->childFrames().isEmpty() && format.border() == 0 && format.padding() == 0 &&
         doc.pageSize().height() <= 0 && plainBrush(format.background());
}

// The line heights of QTextDocumentLayout: the advance to the next line, where the line's bottom
// lies and how far it is drawn up (1/64 px).
struct LineHeights {
  std::int64_t height, bottom, adjustment;
};
LineHeights lineHeights(const QTextBlockFormat& format, const QTextLine& line, qreal scaling) {
  const qreal rawHeight = std::ceil(line.ascent() + line.descent() + line.leading());
  LineHeights h;
  h.height = fx(format.lineHeight(rawHeight, scaling));
  h.bottom = fx(format.lineHeight(line.height(), scaling));
  h.adjustment = 0;
  if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
    h.adjustment = fx(line.ascent() + std::max(line.leading(), qreal(0))) - (h.height * 4) / 5;
  else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
    h.adjustment = fx(line.height()) - h.height;
  return h;
}

// A list item's marker, beside its first line as Qt's layout draws it (worked out by comparing
// the pixels of the two): a bullet a third of the font's height across, centred half the font's
// height below the line's top, or the item's number ending a space before the line; a space
// after it in a right-to-left paragraph. Metrics are the block's font's, in whole pixels.
// Selected (`selection` not null: a selection holds the item's start and the paragraph's end
// above it), a bullet is drawn on the selection's background, a number in its colours too.
void drawListMarker(QPainter* painter, const QTextBlock& block, const QTextLayout* tl, QPaintDevice* device,
                    const QColor& textColor, const QTextCharFormat* selection) {
  const QTextList* list = block.textList();
  if (!list || tl->lineCount() == 0) return;
  const QTextLine line = tl->lineAt(0);
  const QTextCharFormat charFormat = block.charFormat();
  const QFont font = device ? QFont(charFormat.font(), device) : charFormat.font();
  const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
  const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
  const qreal top = tl->position().y() + line.y();
  const qreal left = tl->position().x() + line.x();
  // Right to left, the marker follows the text's natural width's fraction of a pixel.
  const qreal right = left + line.width() + line.naturalTextWidth() - qRound(line.naturalTextWidth());
  const int space = metrics.horizontalAdvance(QLatin1Char(' '));
  const QBrush foreground = charFormat.foreground();
  const QColor color = foreground.style() == Qt::NoBrush ? textColor : foreground.color();

  painter->save();
  const auto restore = qScopeGuard([painter] { painter->restore(); });
  painter->setRenderHint(QPainter::Antialiasing, true);
  const int style = list->format().style();
  if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
      style == QTextListFormat::ListSquare) {
    const int size = metrics.height() / 3;
    const QRectF r(rightToLeft ? right + space : left - space - size, top + metrics.height() / 2 - size / 2.0,
                   size, size);
    if (selection) painter->fillRect(r, selection->background());
    if (style == QTextListFormat::ListDisc) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(color);
      painter->drawEllipse(r);
    } else if (style == QTextListFormat::ListCircle) {
      painter->setPen(QPen(color, 0));
      painter->setBrush(Qt::NoBrush);
      painter->drawEllipse(r.translated(0.5, 0.5));
    } else {
      painter->fillRect(r, color);
    }
    return;
  }
  const QString text = list->itemText(block);
  if (text.isEmpty()) return;
  const int width = metrics.horizontalAdvance(text);
  const qreal x = rightToLeft ? right + space : left - space - width;
  QColor pen = color;
  if (selection) {
    painter->fillRect(QRectF(x, top, width, metrics.height()), selection->background());
    const QBrush selected = selection->foreground();
    if (selected.style() != Qt::NoBrush) pen = selected.color();
  }
  painter->setFont(font);
  painter->setPen(pen);
  // The text of a right-to-left item comes reversed ("1." as ".1"): laid out right to left.
  if (rightToLeft) painter->setLayoutDirection(Qt::RightToLeft);
  painter->drawText(QPointF(x, top + metrics.ascent()), text);
}

}  // namespace

bool FlatTextLayout::Settings::operator==(const Settings& other) const {
  return pageWidth == other.pageWidth && pageHeight == other.pageHeight && font == other.font &&
         sameOption(option, other.option) && indentWidth == other.indentWidth &&
         leftMargin == other.leftMargin && rightMargin == other.rightMargin && topMargin == other.topMargin &&
         bottomMargin == other.bottomMargin;
}

FlatTextLayout::FlatTextLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc), doc_(doc) {
  // Pictures are drawn by the handler Qt's own layout uses: a small document with Qt's layout
  // lends it (it takes the document it draws for as an argument).
  auto* donor = new QTextDocument(this);
  imageDonor_ = donor;
  if (QTextObjectInterface* images = donor->documentLayout()->handlerForObject(QTextFormat::ImageObject))
    if (auto* component = dynamic_cast<QObject*>(images))
      registerHandler(QTextFormat::ImageObject, component);
}

FlatTextLayout::~FlatTextLayout() = default;

bool FlatTextLayout::isFlat(const QTextDocument& doc) { return flatFrame(doc) && flatFormats(doc); }

FlatTextLayout::Settings FlatTextLayout::currentSettings() const {
  Settings s;
  s.pageWidth = doc_->pageSize().width();
  s.pageHeight = doc_->pageSize().height();
  s.font = doc_->defaultFont();
  s.option = doc_->defaultTextOption();
  s.indentWidth = doc_->indentWidth();
  const QTextFrameFormat frame = doc_->rootFrame()->frameFormat();
  s.leftMargin = frame.leftMargin();
  s.rightMargin = frame.rightMargin();
  s.topMargin = frame.topMargin();
  s.bottomMargin = frame.bottomMargin();
  return s;
}

// --- sums ------------------------------------------------------------------------------------

std::int64_t FlatTextLayout::sumBefore(int block) const {
  std::int64_t sum = 0;
  for (int i = block; i > 0; i -= i & -i) sum += tree_[static_cast<size_t>(i) - 1];
  return sum;
}

void FlatTextLayout::add(int block, std::int64_t delta) const {
  if (delta == 0) return;
  for (int i = block + 1; i <= count(); i += i & -i) tree_[static_cast<size_t>(i) - 1] += delta;
}

void FlatTextLayout::rebuildSums() const {
  const int n = count();
  tree_.assign(advance_.begin(), advance_.end());
  for (int i = 1; i <= n; ++i) {
    const int parent = i + (i & -i);
    if (parent <= n) tree_[static_cast<size_t>(parent) - 1] += tree_[static_cast<size_t>(i) - 1];
  }
}

int FlatTextLayout::blockAtY(std::int64_t y) const {
  // The largest prefix of blocks whose advances sum to at most y: the block after it holds y.
  const int n = count();
  int at = 0;
  int step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    if (at + step <= n && tree_[static_cast<size_t>(at + step) - 1] <= y) {
      at += step;
      y -= tree_[static_cast<size_t>(at) - 1];
    }
  }
  return std::min(at, std::max(0, n - 1));
}

// --- geometry --------------------------------------------------------------------------------

std::int64_t FlatTextLayout::xLeft() const { return fx(settings_.leftMargin); }

std::int64_t FlatTextLayout::contentsWidthForLines() const {
  const std::int64_t frameWidth = fx(std::max(qreal(0), settings_.pageWidth));
  return frameWidth - fx(settings_.leftMargin) - fx(settings_.rightMargin);
}

std::int64_t FlatTextLayout::gapBefore(const QTextBlock& block, const QTextBlockFormat& format) const {
  const QTextBlock previous = block.previous();
  if (!previous.isValid()) return 0;
  qreal margin = std::max(format.topMargin(), previous.blockFormat().bottomMargin());
  if (margin > 0 && paintDevice()) margin *= qreal(paintDevice()->logicalDpiY()) / 96.0;
  return fx(margin);
}

std::int64_t FlatTextLayout::blockTop(int number) const {
  return fx(settings_.topMargin) + sumBefore(number) +
         (advance_[static_cast<size_t>(number)] - height_[static_cast<size_t>(number)]);
}

void FlatTextLayout::estimateFrom(QTextBlock block, int blocks) const {
  // A line of the document's font, as many as the paragraph's characters take at its average
  // width; the gaps from the formats, as they will be.
  const QFontMetricsF metrics(settings_.font);
  const qreal lineHeight = std::ceil(metrics.height() + std::max(metrics.leading(), qreal(0)));
  const qreal charWidth = metrics.averageCharWidth();
  const qreal width = real(contentsWidthForLines());
  const bool wraps = width > 0 && settings_.option.wrapMode() != QTextOption::NoWrap;
  const std::int64_t oneLine = fx(lineHeight);
  qreal scale = 1;
  if (paintDevice()) scale = qreal(paintDevice()->logicalDpiY()) / 96.0;
  const QTextBlock previous = block.previous();
  qreal previousBottom = previous.isValid() ? previous.blockFormat().bottomMargin() : 0;
  bool first = !previous.isValid();
  // Most paragraphs share a few formats: their margins are read once for each.
  int formatIndex = -1;
  qreal topMargin = 0, bottomMargin = 0;
  size_t at = static_cast<size_t>(block.isValid() ? block.blockNumber() : 0);
  for (int i = 0; i < blocks && block.isValid(); ++i, block = block.next(), ++at) {
    if (block.blockFormatIndex() != formatIndex) {
      formatIndex = block.blockFormatIndex();
      const QTextBlockFormat format = block.blockFormat();
      topMargin = format.topMargin();
      bottomMargin = format.bottomMargin();
    }
    std::int64_t gap = 0;
    if (!first) {
      qreal margin = std::max(topMargin, previousBottom);
      if (margin > 0) margin *= scale;
      gap = fx(margin);
    }
    first = false;
    previousBottom = bottomMargin;
    std::int64_t h = 0;
    if (block.isVisible()) {
      h = oneLine;
      const int length = block.length() - 1;
      if (wraps && length * charWidth > width) h = fx(std::ceil(length * charWidth / width) * lineHeight);
    }
    height_[at] = h;
    advance_[at] = gap + h;
  }
}

// --- laying out --------------------------------------------------------------------------------

bool FlatTextLayout::layoutBlock(const QTextBlock& block, bool withLines) const {
  const int number = block.blockNumber();
  const size_t at = static_cast<size_t>(number);
  const QTextBlockFormat blockFormat = block.blockFormat();
  const std::int64_t gap = gapBefore(block, blockFormat);
  std::int64_t height = 0;
  std::int64_t contentsWidth = 0;
  ++work_.laidOut;

  if (block.isVisible()) {
    QTextLayout* tl = &scratch_;
    if (withLines) {
      tl = block.layout();
    } else {
      // Measured on a layout of its own: the paragraph's own QTextLayout is not made (some
      // 400 bytes each), nor are lines kept; its lines are made when it is shown.
      if (real_[at]) {
        QTextBlock(block).clearLayout();
        real_[at] = 0;
      }
      // Text in one format (see keepsLines) is measured in that format's font, as the paragraph's
      // own layout measures it; given as a format range over the block's font instead, a line
      // has been seen to break elsewhere.
      scratch_.setText(block.text());
      const QList<QTextLayout::FormatRange> formats = block.textFormats();
      scratch_.setFont(formats.isEmpty() ? block.charFormat().font() : formats.constFirst().format.font());
    }
    const Qt::LayoutDirection dir = block.textDirection();
    const QTextOption& defaults = settings_.option;
    std::int64_t extraMargin = 0;
    if (defaults.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
      extraMargin = fx(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    qreal indentScale = 1;
    if (paintDevice()) indentScale = qreal(paintDevice()->logicalDpiY()) / 96.0;
    // A list item is indented by its own indent and its list's (its marker drawn in that room).
    int indentLevel = blockFormat.indent();
    if (const QTextList* list = block.textList()) {
      indentLevel += list->format().indent();
      listsSeen_ = true;
    }
    const std::int64_t indent = indentLevel == 0 ? 0 : fx(indentLevel * indentScale * settings_.indentWidth);
    const std::int64_t totalLeftMargin =
        fx(blockFormat.leftMargin()) + (dir == Qt::RightToLeft ? extraMargin : indent);
    const std::int64_t totalRightMargin =
        fx(blockFormat.rightMargin()) + (dir == Qt::RightToLeft ? indent : extraMargin);

    QTextOption option = defaults;
    option.setTextDirection(dir);
    option.setTabs(blockFormat.tabPositions());
    Qt::Alignment align = defaults.alignment();
    if (blockFormat.hasProperty(QTextFormat::BlockAlignment)) align = blockFormat.alignment();
    option.setAlignment(visualAlignment(dir, align));
    if (blockFormat.nonBreakableLines() || settings_.pageWidth < 0)
      option.setWrapMode(QTextOption::ManualWrap);
    tl->setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const std::int64_t xl = xLeft();
    const std::int64_t xr = xl + contentsWidthForLines();
    const std::int64_t l = xl + totalLeftMargin;
    const std::int64_t r = xr - totalRightMargin;
    qreal scaling = 1;
    if (paintDevice() && paintDevice()->logicalDpiY() != 96)
      scaling = qreal(paintDevice()->logicalDpiY()) / 96.0;

    std::int64_t y = 0;
    std::int64_t bottom = 0;
    bool firstLine = true;
    tl->beginLayout();
    while (true) {
      QTextLine line = tl->createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      std::int64_t left = std::max(xl, l);
      std::int64_t right = std::min(xr, r);
      if (firstLine) {
        const std::int64_t textIndent = fx(blockFormat.textIndent());
        if (dir == Qt::LeftToRight)
          left += textIndent;
        else
          right -= textIndent;
        firstLine = false;
      }
      line.setLineWidth(real(right - left));
      if (fx(line.naturalTextWidth()) > right - left) {
        line.setLineWidth(real(right - left));
        if (fx(line.naturalTextWidth()) > right - left) {
          if (wordOrAnywhere) {
            option.setWrapMode(QTextOption::WrapAnywhere);
            tl->setTextOption(option);
          }
          line.setLineWidth(std::max<qreal>(line.naturalTextWidth(), real(right - left)));
          if (wordOrAnywhere) {
            option.setWrapMode(QTextOption::WordWrap);
            tl->setTextOption(option);
          }
        }
      }
      const LineHeights h = lineHeights(blockFormat, line, scaling);
      line.setPosition(QPointF(real(left - xl), real(y - h.adjustment)));
      bottom = y + h.bottom;
      y += h.height;
      contentsWidth = std::max(contentsWidth, fx(line.x() + line.naturalTextWidth()) + totalRightMargin);
    }
    y = std::max(y, bottom);
    tl->endLayout();
    height = y;
    if (withLines && !real_[at]) {
      real_[at] = 1;
      withLines_.push_back(number);
    }
  }

  const std::int64_t oldAdvance = advance_[at];
  height_[at] = height;
  advance_[at] = gap + height;
  add(number, advance_[at] - oldAdvance);
  if (dirty_[at]) {
    dirty_[at] = 0;
    --dirtyCount_;
  }
  const std::int32_t w = static_cast<std::int32_t>(std::min<std::int64_t>(contentsWidth, INT_MAX));
  if (width_[at] == widest_ && w < width_[at]) widestStale_ = true;
  width_[at] = w;
  widest_ = std::max<std::int64_t>(widest_, w);

  // The gap above the next block follows this one's bottom margin.
  const QTextBlock next = block.next();
  if (next.isValid()) {
    const size_t n = at + 1;
    const std::int64_t nextGap = gapBefore(next, next.blockFormat());
    const std::int64_t nextAdvance = nextGap + height_[n];
    add(number + 1, nextAdvance - advance_[n]);
    advance_[n] = nextAdvance;
  }
  return advance_[at] != oldAdvance;
}

void FlatTextLayout::place(const QTextBlock& block) const {
  QTextLayout* tl = block.layout();
  const QPointF position(real(xLeft()), real(blockTop(block.blockNumber())));
  if (tl->position() != position) {
    tl->setPosition(position);
    ++work_.placed;
  }
}

void FlatTextLayout::ensureLaidOut(const QTextBlock& block) const {
  const int number = block.blockNumber();
  if (number < 0 || number >= count()) return;
  const size_t at = static_cast<size_t>(number);
  if (dirty_[at] || !real_[at] || (block.isVisible() && block.layout()->lineCount() == 0)) {
    const bool moved = layoutBlock(block, true);
    if (!drawing_) layoutScreenAbove(block);
    if (moved) sizeMayHaveChanged();
  }
  place(block);
}

bool FlatTextLayout::keepsLines(const QTextBlock& block) const {
  const int number = block.blockNumber();
  if (number >= shownFirst_ - kKeptAround && number <= shownLast_ + kKeptAround) return true;
  // A picture is sized by the document's handler, which a layout of its own has not; text in
  // several formats is measured in the paragraph's own layout too.
  if (block.begin() != block.end() && !(++block.begin()).atEnd()) return true;
  return block.text().contains(QChar::ObjectReplacementCharacter);
}

void FlatTextLayout::markDirty(int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (!dirty_[static_cast<size_t>(i)]) {
      dirty_[static_cast<size_t>(i)] = 1;
      ++dirtyCount_;
    }
  }
  nextDirty_ = std::min(nextDirty_, first);
}

void FlatTextLayout::applySettings() {
  settings_ = currentSettings();
  const int n = doc_->blockCount();
  advance_.assign(static_cast<size_t>(n), 0);
  height_.assign(static_cast<size_t>(n), 0);
  width_.assign(static_cast<size_t>(n), 0);
  dirty_.assign(static_cast<size_t>(n), 1);
  // Lines laid out at another width or font are let go.
  for (const int number : withLines_) {
    QTextBlock block = doc_->findBlockByNumber(number);
    if (block.isValid()) block.clearLayout();
  }
  real_.assign(static_cast<size_t>(n), 0);
  dirtyCount_ = n;
  nextDirty_ = 0;
  widest_ = 0;
  widestStale_ = false;
  withLines_.clear();
  estimateFrom(doc_->begin(), n);
  rebuildSums();
}

void FlatTextLayout::documentChanged(int from, int oldLength, int length) {
  const int n = doc_->blockCount();
  const int docLength = doc_->characterCount();
  const bool sameSettings = currentSettings() == settings_;
  int first = 0;
  int lastNew = n - 1;
  bool heightsMoved = true;

  if (!sameSettings || count() == 0) {
    applySettings();
  } else if (from == 0 && oldLength == 0 && length == docLength && n == count()) {
    // The page size set again as it was (the editor resized with its lines' width kept): nothing
    // to lay out anew.
    heightsMoved = false;
  } else {
    QTextBlock firstBlock = doc_->findBlock(from);
    if (!firstBlock.isValid()) firstBlock = doc_->lastBlock();
    QTextBlock lastBlock = doc_->findBlock(from + length);
    if (!lastBlock.isValid()) lastBlock = doc_->lastBlock();
    first = firstBlock.blockNumber();
    lastNew = lastBlock.blockNumber();
    const int delta = n - count();
    const int lastOld = lastNew - delta;
    if (lastOld < first - 1 || lastOld >= count()) {
      applySettings();
      first = 0;
      lastNew = n - 1;
    } else {
      const auto firstAt = static_cast<std::ptrdiff_t>(first);
      const auto removed = static_cast<std::ptrdiff_t>(lastOld - first + 1);
      const auto inserted = static_cast<std::ptrdiff_t>(lastNew - first + 1);
      for (std::ptrdiff_t i = firstAt; i < firstAt + removed; ++i) {
        if (dirty_[static_cast<size_t>(i)]) --dirtyCount_;
        dirty_[static_cast<size_t>(i)] = 0;
        if (width_[static_cast<size_t>(i)] == widest_) widestStale_ = true;
      }
      if (delta == 0) {
        // Paragraphs edited in place: their sums are updated one by one as they are laid out.
        markDirty(first, lastNew);
      } else {
        auto splice = [&](auto& v, auto value) {
          v.erase(v.begin() + firstAt, v.begin() + firstAt + removed);
          v.insert(v.begin() + firstAt, static_cast<size_t>(inserted), value);
        };
        splice(advance_, std::int64_t{0});
        splice(height_, std::int64_t{0});
        splice(width_, std::int32_t{0});
        splice(dirty_, std::uint8_t{0});
        splice(real_, std::uint8_t{0});
        estimateFrom(firstBlock, lastNew - first + 1);
        markDirty(first, lastNew);
        rebuildSums();
        std::vector<int> kept;
        for (const int number : withLines_) {
          if (number < first) kept.push_back(number);
          if (number > lastOld) kept.push_back(number + delta);
        }
        withLines_.swap(kept);
      }
      // The edit's own paragraphs laid out now, as far as a short time goes; the rest lazily.
      QElapsedTimer clock;
      clock.start();
      heightsMoved = delta != 0;
      QTextBlock block = firstBlock;
      for (int i = first; i <= lastNew && block.isValid(); ++i, block = block.next()) {
        if (layoutBlock(block, keepsLines(block))) heightsMoved = true;
        if (clock.elapsed() >= kChangeBudgetMs) break;
      }
    }
  }

  checkFlatness(first, lastNew);
  if (dirtyCount_ > 0 && !stepTimer_.isActive()) stepTimer_.start(10, this);
  const QSizeF size = documentSize();
  if (size != reportedSize_) {
    reportedSize_ = size;
    Q_EMIT documentSizeChanged(size);
  }
  if (doc_->pageSize().isNull() || first >= count()) {
    Q_EMIT update(QRectF(0, 0, INT_MAX, INT_MAX));
    return;
  }
  const qreal top =
      real(blockTop(first) - (advance_[static_cast<size_t>(first)] - height_[static_cast<size_t>(first)]));
  qreal bottom = INT_MAX;
  // A list's items below an edit may be numbered anew: painted again down to the end.
  if (!heightsMoved && !listsSeen_) bottom = real(blockTop(lastNew) + height_[static_cast<size_t>(lastNew)]);
  Q_EMIT update(QRectF(0, top, INT_MAX, bottom - top));
}

void FlatTextLayout::checkFlatness(int firstBlock, int lastBlock) {
  if (!flat_) return;
  // Wrapped at a column, a view's lines are Qt's layout's alone (its editor tells it the column).
  bool flat =
      flatFrame(*doc_) && !(steadyView_ && steadyView_->lineWrapMode() == QTextEdit::FixedColumnWidth);
  if (flat && lastBlock - firstBlock > 1000) {
    flat = flatFormats(*doc_);
  } else if (flat) {
    QTextBlock block = doc_->findBlockByNumber(firstBlock);
    for (int i = firstBlock; i <= lastBlock && block.isValid(); ++i, block = block.next())
      if (!flatBlock(block)) {
        flat = false;
        break;
      }
  }
  if (flat) return;
  flat_ = false;
  QMetaObject::invokeMethod(this, &FlatTextLayout::flatnessLost, Qt::QueuedConnection);
}

void FlatTextLayout::layoutStep() {
  QElapsedTimer clock;
  clock.start();
  const std::int64_t shownTop = count() > 0 ? blockTop(std::min(shownFirst_, count() - 1)) : 0;
  const int shownFirst = shownFirst_;
  const std::int64_t aboveBefore = sumBefore(std::min(shownFirst, count()));
  std::int64_t movedFrom = -1;
  const bool fromTheTop = nextDirty_ == 0;
  QTextBlock block = doc_->findBlockByNumber(nextDirty_);
  while (block.isValid() && dirtyCount_ > 0) {
    const int number = block.blockNumber();
    if (dirty_[static_cast<size_t>(number)]) {
      if (layoutBlock(block, keepsLines(block)) && movedFrom < 0) movedFrom = blockTop(number);
      // A paragraph of 100,000 characters takes tens of milliseconds: the clock is read after each.
      if (clock.elapsed() >= kStepMs) {
        block = block.next();
        break;
      }
    }
    block = block.next();
  }
  // A walk from the top to the end lays out every block waiting: none is left then.
  if (!block.isValid() && fromTheTop) dirtyCount_ = 0;
  nextDirty_ = block.isValid() ? block.blockNumber() : 0;
  if (dirtyCount_ == 0) stepTimer_.stop();
  releaseFarLines(shownFirst_, shownLast_);
  const QSizeF size = documentSize();
  if (size != reportedSize_) {
    reportedSize_ = size;
    Q_EMIT documentSizeChanged(size);
  }
  if (movedFrom >= 0) {
    const qreal top = real(std::min(movedFrom, shownTop));
    Q_EMIT update(QRectF(0, top, INT_MAX, INT_MAX));
  }
  const std::int64_t aboveNow = sumBefore(std::min(shownFirst, count()));
  if (aboveNow != aboveBefore && shownFirst > 0) Q_EMIT grewAbove(real(aboveNow - aboveBefore));
}

void FlatTextLayout::layoutWhole() {
  for (QTextBlock block = doc_->begin(); block.isValid() && dirtyCount_ > 0; block = block.next())
    if (dirty_[static_cast<size_t>(block.blockNumber())]) layoutBlock(block, keepsLines(block));
  dirtyCount_ = 0;
  nextDirty_ = 0;
  releaseFarLines(shownFirst_, shownLast_);
  stepTimer_.stop();
  const QSizeF size = documentSize();
  if (size != reportedSize_) {
    reportedSize_ = size;
    Q_EMIT documentSizeChanged(size);
  }
  Q_EMIT update(QRectF(0, 0, INT_MAX, INT_MAX));
}

void FlatTextLayout::keepSteady(QTextEdit* edit) {
  if (steadyView_ == edit) return;
  if (steadyView_) disconnect(this, &FlatTextLayout::grewAbove, steadyView_, nullptr);
  steadyView_ = edit;
  QPointer<QTextEdit> view = edit;
  connect(this, &FlatTextLayout::grewAbove, edit, [view](qreal grown) {
    if (!view) return;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + qRound(grown));
  });
}

void FlatTextLayout::releaseFarLines(int firstShown, int lastShown) const {
  if (static_cast<int>(withLines_.size()) < kLinesKept) return;
  std::vector<int> kept;
  for (const int number : withLines_) {
    if (number >= count() || !real_[static_cast<size_t>(number)]) continue;
    if (number >= firstShown - kKeptAround && number <= lastShown + kKeptAround) {
      kept.push_back(number);
      continue;
    }
    QTextBlock block = doc_->findBlockByNumber(number);
    if (block.isValid()) block.clearLayout();
    real_[static_cast<size_t>(number)] = 0;
  }
  withLines_.swap(kept);
}

void FlatTextLayout::sizeMayHaveChanged() const {
  // Told at once, so that the editor's range is right for the place it asked for (the caret
  // put at the end and shown); while painting, on the next turn of the event loop.
  if (drawing_) {
    if (!sizeTimer_.isActive()) sizeTimer_.start(0, const_cast<FlatTextLayout*>(this));
    return;
  }
  const QSizeF size = documentSize();
  if (size == reportedSize_) return;
  reportedSize_ = size;
  Q_EMIT const_cast<FlatTextLayout*>(this)->documentSizeChanged(size);
}

void FlatTextLayout::layoutScreenAbove(const QTextBlock& block) const {
  // A place asked for is shown with a view's height of text above it: that is laid out too, so
  // that the place does not move as soon as the view is painted.
  std::int64_t room = fx(kScreenAbove);
  int laid = 0;
  for (QTextBlock above = block.previous(); above.isValid() && room > 0 && laid < 2000;
       above = above.previous()) {
    const size_t at = static_cast<size_t>(above.blockNumber());
    if (dirty_[at]) {
      layoutBlock(above, keepsLines(above));
      ++laid;
    }
    room -= advance_[at];
  }
}

void FlatTextLayout::timerEvent(QTimerEvent* event) {
  if (event->timerId() == stepTimer_.timerId()) {
    layoutStep();
  } else if (event->timerId() == sizeTimer_.timerId()) {
    sizeTimer_.stop();
    const QSizeF size = documentSize();
    if (size != reportedSize_) {
      reportedSize_ = size;
      Q_EMIT documentSizeChanged(size);
    }
  } else {
    QAbstractTextDocumentLayout::timerEvent(event);
  }
}

FlatTextLayout::Work FlatTextLayout::takeWork() const {
  const Work work = work_;
  work_ = {};
  return work;
}

// --- what the editor asks ------------------------------------------------------------------------

std::int64_t FlatTextLayout::contentsWidthFixed() const {
  if (widestStale_) {
    widest_ = 0;
    for (const std::int32_t w : width_) widest_ = std::max<std::int64_t>(widest_, w);
    widestStale_ = false;
  }
  return std::max(contentsWidthForLines(), widest_);
}

QSizeF FlatTextLayout::documentSize() const {
  if (count() == 0) return {};
  const std::int64_t height = fx(settings_.topMargin) + sumBefore(count()) + fx(settings_.bottomMargin);
  const std::int64_t width = contentsWidthFixed() + fx(settings_.leftMargin) + fx(settings_.rightMargin);
  return QSizeF(real(width), real(height));
}

int FlatTextLayout::pageCount() const { return 1; }

QRectF FlatTextLayout::frameBoundingRect(QTextFrame* frame) const {
  if (frame != doc_->rootFrame()) return {};
  return QRectF(QPointF(0, 0), documentSize());
}

QRectF FlatTextLayout::blockBoundingRect(const QTextBlock& block) const {
  if (doc_->pageSize().isNull() || !block.isValid() || !block.isVisible() || block.document() != doc_)
    return {};
  ensureLaidOut(block);
  const QTextLayout* layout = block.layout();
  QRectF rect = layout->boundingRect();
  rect.moveTopLeft(layout->position());
  return rect;
}

int FlatTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
  if (doc_->pageSize().isNull() || count() == 0) return accuracy == Qt::ExactHit ? -1 : 0;
  const qreal px = real(fx(point.x()));
  const qreal py = real(fx(point.y()));
  const std::int64_t y = fx(point.y()) - fx(settings_.topMargin);
  const int start = std::max(0, blockAtY(std::max<std::int64_t>(y, 0)) - 1);

  enum Hit { Before, After, Inside, Exact };
  QTextBlock block = doc_->findBlockByNumber(start);
  int position = block.position();
  Hit hit = Before;
  QTextLayout* hitLayout = nullptr;
  for (; block.isValid(); block = block.next()) {
    ensureLaidOut(block);
    QTextLayout* tl = block.layout();
    const QRectF textRect = tl->boundingRect().translated(tl->position());
    if (py < textRect.top()) {
      // Every paragraph below starts lower still: none comes before this one.
      break;
    }
    if (py > textRect.bottom()) {
      const int after = block.position() + block.length();
      if (after > position) {
        position = after;
        hit = After;
      }
      continue;
    }
    const QPointF at = QPointF(px, py) - tl->position();
    hit = Inside;
    hitLayout = tl;
    int off = 0;
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      const QRectF lr = line.naturalTextRect();
      if (lr.top() > at.y()) {
        off = std::min(off, line.textStart());
      } else if (lr.bottom() <= at.y()) {
        off = std::max(off, line.textStart() + line.textLength());
      } else {
        if (lr.left() <= at.x() && lr.right() >= at.x()) hit = Exact;
        off = line.xToCursor(at.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                              : QTextLine::CursorBetweenCharacters);
        break;
      }
    }
    position = block.position() + off;
    break;
  }
  if (accuracy == Qt::ExactHit && hit < Exact) return -1;
  int lastPosition = doc_->characterCount() - 1;
  if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
    lastPosition += hitLayout->preeditAreaText().length();
  return std::clamp(position, 0, lastPosition);
}

void FlatTextLayout::resizeInlineObject(QTextInlineObject item, int posInDocument,
                                        const QTextFormat& format) {
  const QTextCharFormat f = format.toCharFormat();
  QTextObjectInterface* handler = handlerForObject(f.objectType());
  if (!handler) return;
  const QSizeF size = handler->intrinsicSize(doc_, posInDocument, format);
  item.setWidth(size.width());
  if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) {
    const QFontMetrics metrics(f.font());
    const qreal halfX = metrics.xHeight() / 2.;
    item.setAscent((size.height() + halfX) / 2.);
    item.setDescent((size.height() - halfX) / 2.);
  } else {
    item.setDescent(0);
    item.setAscent(size.height());
  }
}

void FlatTextLayout::draw(QPainter* painter, const PaintContext& context) {
  if (doc_->pageSize().isNull() || count() == 0) return;
  drawing_ = true;
  const auto done = qScopeGuard([this] { drawing_ = false; });
  const QSizeF size = documentSize();
  const QRectF frameRect(QPointF(0, 0), size);
  const QRectF& clip = context.clip;
  if (clip.isValid() &&
      (clip.bottom() < 0 || size.height() < clip.top() || clip.right() < 0 || size.width() < clip.left()))
    return;
  const QBrush background = doc_->rootFrame()->frameFormat().background();
  if (background != Qt::NoBrush)
    fillBackground(painter, clip, background, QPointF(settings_.leftMargin, settings_.topMargin));
  const QRectF clipRect = frameRect.adjusted(settings_.leftMargin, 0, -settings_.rightMargin, 0);
  const QRectF lineClip = clip.isValid() ? (clip & clipRect) : clipRect;

  const int first = clip.isValid() ? std::max(0, blockAtY(fx(clip.top()) - fx(settings_.topMargin)) - 1) : 0;
  int last = first;
  for (QTextBlock block = doc_->findBlockByNumber(first); block.isValid(); block = block.next()) {
    if (!block.isVisible()) continue;
    ensureLaidOut(block);
    const QTextLayout* tl = block.layout();
    const QRectF r = tl->boundingRect().translated(tl->position());
    last = block.blockNumber();
    if (clip.isValid() && r.top() > clip.bottom()) break;
    if (clip.isValid() && r.bottom() < clip.y()) continue;

    const QTextBlockFormat blockFormat = block.blockFormat();
    const QBrush bg = blockFormat.background();
    if (bg != Qt::NoBrush) {
      QRectF rect = r;
      if (doc_->pageSize().width() <= 0) rect.setRight(size.width() - settings_.rightMargin);
      fillBackground(painter, rect, bg, r.topLeft());
    }

    QList<QTextLayout::FormatRange> selections;
    const int blpos = block.position();
    const int bllen = block.length();
    for (const Selection& range : context.selections) {
      const int selStart = range.cursor.selectionStart() - blpos;
      const int selEnd = range.cursor.selectionEnd() - blpos;
      if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
        QTextLayout::FormatRange o;
        o.start = selStart;
        o.length = selEnd - selStart;
        o.format = range.format;
        selections.append(o);
      } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                 block.contains(range.cursor.position())) {
        QTextLayout::FormatRange o;
        const QTextLine l = tl->lineForTextPosition(range.cursor.position() - blpos);
        o.start = l.textStart();
        o.length = l.textLength();
        if (o.start + o.length == bllen - 1) ++o.length;
        o.format = range.format;
        selections.append(o);
      }
    }

    const QPen oldPen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    if (block.textList()) {
      const QTextCharFormat* markerSelection = nullptr;
      for (const Selection& range : context.selections)
        if (range.cursor.selectionStart() < blpos && range.cursor.selectionEnd() > blpos)
          markerSelection = &range.format;
      drawListMarker(painter, block, tl, paintDevice(), context.palette.color(QPalette::Text),
                     markerSelection);
    }
    tl->draw(painter, QPointF(0, 0), selections, lineClip);
    if ((context.cursorPosition >= blpos && context.cursorPosition < blpos + bllen) ||
        (context.cursorPosition < -1 && !tl->preeditAreaText().isEmpty())) {
      int cpos = context.cursorPosition;
      if (cpos < -1)
        cpos = tl->preeditAreaPosition() - (cpos + 2);
      else
        cpos -= blpos;
      tl->drawCursor(painter, QPointF(0, 0), cpos, cursorWidth_);
    }
    painter->setPen(oldPen);
  }
  shownFirst_ = first;
  shownLast_ = last;
  // A view scrolled through the memo laid out whole keeps only the lines near it too.
  releaseFarLines(first, last);
}

}  // namespace pravella
