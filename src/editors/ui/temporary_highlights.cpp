#include "editors/ui/temporary_highlights.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace pravella {

namespace {

// Up to this many hits become selections at once; beyond it, only those near the shown part.
constexpr std::size_t kAllAtOnce = 2000;
// Hits drawn before the first and after the last shown position, so that a short scroll finds
// them drawn already.
constexpr std::ptrdiff_t kAround = 300;
// Never more selections than this for one set of hits, whatever shows.
constexpr std::ptrdiff_t kShownMost = 5000;
// Marks the selections that stand for kept hits, to tell them from the others.
constexpr int kHitProperty = QTextFormat::UserProperty + 0x4c48;

const char* const kHitsName = "temporaryHits";

// The hits of a view kept as positions, drawn near what shows.
class ShownHits : public QObject {
 public:
  explicit ShownHits(QTextEdit* view) : QObject(view), view_(view) {
    setObjectName(QString::fromLatin1(kHitsName));
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
    connect(view->document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
      // A change of formats alone (a highlighter's) keeps the revision and the hits.
      if (view_ && view_->document()->revision() != revision_) edited(at, removed, added);
      if (view_) revision_ = view_->document()->revision();
    });
    revision_ = view->document()->revision();
    document_ = view->document();
    view->viewport()->installEventFilter(this);
    redraw_.setSingleShot(true);
    redraw_.setInterval(0);
    connect(&redraw_, &QTimer::timeout, this, [this] { draw(); });
  }

  const QTextDocument* document() const { return document_; }

  void add(std::vector<int> starts, int length, const QColor& colour) {
    sets_.push_back({std::move(starts), length, colour});
    draw();
  }

  void draw() {
    if (!view_) return;
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection& s : view_->extraSelections())
      if (!s.format.hasProperty(kHitProperty)) selections.append(s);
    // The view shows another document now: the hits were of the one before.
    if (view_->document() != document_) {
      view_->setExtraSelections(selections);
      deleteLater();
      return;
    }
    // Taken below the document's top margin: there, while Qt still lays the text out, a blank
    // place is found in a paragraph not yet placed.
    const QRect shown = view_->viewport()->rect();
    const int margin = static_cast<int>(view_->document()->documentMargin()) + 1;
    const int top = view_->cursorForPosition(shown.topLeft() + QPoint(0, margin)).position();
    const int bottom = view_->cursorForPosition(shown.bottomRight()).position();
    const int first = std::min(top, bottom), last = std::max(top, bottom);
    QTextDocument* document = view_->document();
    for (const Set& set : sets_) {
      const auto begin = set.starts.begin(), end = set.starts.end();
      const auto from = std::lower_bound(begin, end, first - set.length) - begin;
      const auto to = std::upper_bound(begin, end, last) - begin;
      const auto lo = std::max<std::ptrdiff_t>(0, from - kAround);
      const auto hi = std::min<std::ptrdiff_t>({end - begin, to + kAround, lo + kShownMost});
      for (auto i = lo; i < hi; ++i) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document);
        s.cursor.setPosition(set.starts[static_cast<std::size_t>(i)]);
        s.cursor.setPosition(set.starts[static_cast<std::size_t>(i)] + set.length, QTextCursor::KeepAnchor);
        s.format.setBackground(set.colour);
        s.format.setProperty(kHitProperty, true);
        selections.append(s);
      }
    }
    view_->setExtraSelections(selections);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) schedule();
    return QObject::eventFilter(watched, event);
  }

 private:
  struct Set {
    std::vector<int> starts;
    int length;
    QColor colour;
  };

  void schedule() { redraw_.start(); }

  // The hits follow the text as a cursor would; one the edit runs into is gone.
  void edited(int at, int removed, int added) {
    for (Set& set : sets_) {
      std::vector<int> kept;
      kept.reserve(set.starts.size());
      for (int s : set.starts) {
        if (s >= at + removed) kept.push_back(s + added - removed);
        else if (s + set.length <= at) kept.push_back(s);
      }
      set.starts = std::move(kept);
    }
    schedule();
  }

  QPointer<QTextEdit> view_;
  QPointer<QTextDocument> document_;
  std::vector<Set> sets_;
  QTimer redraw_;
  int revision_ = 0;
};

ShownHits* shownHitsOf(const QTextEdit* view) {
  return view->findChild<ShownHits*>(QString::fromLatin1(kHitsName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void addTemporaryHighlights(QTextEdit* view, const QList<QTextCursor>& ranges, const QColor& colour) {
  if (!view) return;
  QList<QTextEdit::ExtraSelection> selections = view->extraSelections();
  for (const QTextCursor& range : ranges) {
    QTextEdit::ExtraSelection s;
    s.cursor = range;
    s.format.setBackground(colour);
    selections.append(s);
  }
  view->setExtraSelections(selections);
}

void addTemporaryHits(QTextEdit* view, std::vector<int> starts, int length, const QColor& colour) {
  if (!view || starts.empty()) return;
  if (starts.size() <= kAllAtOnce) {
    QList<QTextCursor> ranges;
    ranges.reserve(static_cast<qsizetype>(starts.size()));
    for (int at : starts) {
      QTextCursor hit(view->document());
      hit.setPosition(at);
      hit.setPosition(at + length, QTextCursor::KeepAnchor);
      ranges.append(hit);
    }
    return addTemporaryHighlights(view, ranges, colour);
  }
  ShownHits* hits = shownHitsOf(view);
  if (hits && hits->document() != view->document()) {
    delete hits;
    hits = nullptr;
  }
  if (!hits) hits = new ShownHits(view);
  hits->add(std::move(starts), length, colour);
}

void clearTemporaryHighlights(QTextEdit* view) {
  if (!view) return;
  delete shownHitsOf(view);
  if (!view->extraSelections().isEmpty()) view->setExtraSelections({});
}

bool hasTemporaryHighlights(const QTextEdit* view) {
  return view && (!view->extraSelections().isEmpty() || shownHitsOf(view));
}

}  // namespace pravella
