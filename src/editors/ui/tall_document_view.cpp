#include "editors/ui/tall_document_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <QVBoxLayout>

#include "editors/open_documents.h"
#include "editors/ui/find_round.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/long_memo_layout.h"
#include "platform/large_blocks.h"
#include "platform/rich_text_file.h"

namespace pravella {

TallDocumentView::TallDocumentView(QWidget* memo) : QWidget(memo), memo_(memo) {
  setObjectName(QStringLiteral("tallDocumentView"));
  setAutoFillBackground(true);
  pathLabel_ = new QLabel(this);
  pathLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pathLabel_->setTextFormat(Qt::PlainText);
  find_ = new QLineEdit(this);
  find_->setPlaceholderText(tr("Find"));
  find_->setClearButtonEnabled(true);
  find_->setMaximumWidth(240);
  text_ = new pravella::GuardedPlainTextEdit(this);
  text_->setReadOnly(true);
  // Read-only still takes the caret and selection keys: the text is walked and copied by keys.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFont(memo->font());
  auto* top = new QHBoxLayout;
  top->setContentsMargins(6, 4, 6, 2);
  top->addWidget(pathLabel_, 1);
  top->addWidget(find_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(top);
  column->addWidget(text_, 1);
  find_->installEventFilter(this);
  text_->installEventFilter(this);
  memo_->installEventFilter(this);
  DocumentSlot::Hooks hooks;
  hooks.moved = [this](const QString& path) {
    path_ = path;
    pathLabel_->setText(path);
    pathLabel_->setToolTip(path);
    if (followed_) followed_(path);
  };
  slot_ = std::make_unique<DocumentSlot>(std::move(hooks));
  hide();
}

TallDocumentView::~TallDocumentView() { holdBlocksMapped(false); }

void TallDocumentView::holdBlocksMapped(bool hold) {
  if (hold == blocksHeld_) return;
  blocksHeld_ = hold;
  if (hold)
    holdLargeBlocksMapped();
  else
    releaseLargeBlocksMapped();
}

QString TallDocumentView::shownMessage(const QString& path, int lines) {
  return tr("Too tall for a memo: %L1 lines of %2, shown read-only as plain text.").arg(lines).arg(path);
}

QString TallDocumentView::notFoundMessage(const QString& wanted) { return FindRound::noMatchMessage(wanted); }

QString TallDocumentView::nothingToFindMessage() { return tr("Nothing to find: type the text to find in the field above."); }

QString TallDocumentView::stillFillingMessage(const QString& wanted) {
  return tr("Found further on: %1 is selected once the view has filled that far.").arg(wanted);
}

void TallDocumentView::showDocument(const QString& path, const QString& text) {
  // The memo's own scroll bars (always on for some) would lie over this view's and its find
  // field: they are off while it is covered.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(memo_); area && !showing()) {
    memoBars_ = {area->verticalScrollBarPolicy(), area->horizontalScrollBarPolicy()};
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  path_ = path;
  slot_->shown(path);
  pathLabel_->setText(path);
  pathLabel_->setToolTip(path);
  text_->clear();
  text_->document()->setUndoRedoEnabled(false);
  pending_ = text;
  filled_ = 0;
  ++fill_;
  holdBlocksMapped(true);
  fillStep(fill_);
  setGeometry(memo_->rect());
  show();
  raise();
  // A view not in sight (a closed drawer's) takes no focus from the one the user is in.
  if (memo_->isVisible()) text_->setFocus();
  awaited_.reset();
  shown_ = shownMessage(path, static_cast<int>(text.count(QLatin1Char('\n')) + 1));
  say(shown_);
}

void TallDocumentView::fillStep(quint64 fill) {
  if (fill != fill_ || filled_ >= pending_.size()) return;
  QElapsedTimer clock;
  clock.start();
  QTextCursor at(text_->document());
  at.movePosition(QTextCursor::End);
  // The caret at the end of the text in (at the top, before the first piece) would move on
  // with each piece: a find would start below the first pieces.
  const QTextCursor caret = text_->textCursor();
  const int anchor = caret.anchor(), position = caret.position();
  // A piece at a time until the step has taken its moment.
  while (filled_ < pending_.size() && clock.elapsed() < kFillStepMs) {
    // Whole lines only, so that no line is split between two pieces; a piece of short lines
    // is cut by their number, each line being a paragraph of its own to make.
    qsizetype end = std::min(pending_.size(), filled_ + kFillPieceChars);
    if (end < pending_.size()) {
      const qsizetype lineEnd = pending_.lastIndexOf(QLatin1Char('\n'), end - 1);
      if (lineEnd >= filled_) end = lineEnd + 1;
    }
    qsizetype cut = filled_;
    for (int lines = 0; lines < kFillPieceLines && cut < end; ++lines) {
      const qsizetype lineEnd = pending_.indexOf(QLatin1Char('\n'), cut);
      if (lineEnd < 0 || lineEnd >= end) {
        cut = end;
        break;
      }
      cut = lineEnd + 1;
    }
    end = cut;
    at.insertText(QStringView(pending_).mid(filled_, end - filled_).toString());
    filled_ = end;
  }
  if (text_->textCursor().anchor() != anchor || text_->textCursor().position() != position) {
    QTextCursor back(text_->document());
    back.setPosition(anchor);
    back.setPosition(position, QTextCursor::KeepAnchor);
    text_->setTextCursor(back);
  }
  const bool done = filled_ >= pending_.size();
  // A find whose place was still to come: it is in now.
  if (awaited_ && (done || filled_ >= awaited_->at + awaited_->wanted.size())) {
    const Awaited found = *std::exchange(awaited_, std::nullopt);
    QTextCursor from(text_->document());
    from.setPosition(std::min<qsizetype>(found.at, text_->document()->characterCount() - 1));
    from.movePosition(QTextCursor::StartOfBlock);
    text_->setTextCursor(from);
    if (text_->find(found.wanted) || text_->find(found.wanted, QTextDocument::FindBackward)) foundSaid();
  }
  if (done) {
    pending_.clear();
    filled_ = 0;
    holdBlocksMapped(false);
    return;
  }
  QTimer::singleShot(0, this, [this, fill] { fillStep(fill); });
}

void TallDocumentView::leave() {
  if (!showing()) return;
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  path_.clear();
  slot_->clear();
  ++fill_;
  pending_.clear();
  filled_ = 0;
  holdBlocksMapped(false);
  awaited_.reset();
  pathLabel_->clear();
  find_->clear();
  text_->clear();
  hide();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(memo_)) {
    area->setVerticalScrollBarPolicy(memoBars_.first);
    area->setHorizontalScrollBarPolicy(memoBars_.second);
  }
  // What the status line said of it is over with it.
  if (auto* main = qobject_cast<QMainWindow*>(window()); main && main->statusBar()->currentMessage() == said_)
    main->statusBar()->clearMessage();
  if (hadFocus) memo_->setFocus();
}

bool TallDocumentView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::Resize && showing()) setGeometry(memo_->rect());
  // Find Next and Find Previous by their keys find here: the memo under the view is empty.
  if ((watched == find_ || watched == text_) &&
      (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
    const bool next = FindRound::nextKeys().contains(keys);
    if (next || FindRound::previousKeys().contains(keys)) {
      event->accept();
      if (event->type() == QEvent::KeyPress) findNext(!next);
      return true;
    }
  }
  if (watched == find_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      findNext(key->modifiers() & Qt::ShiftModifier);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      text_->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TallDocumentView::findNext(bool backwards) {
  const QString wanted = find_->text();
  if (wanted.isEmpty()) {
    find_->setFocus();
    return say(nothingToFindMessage());
  }
  awaited_.reset();
  QTextDocument* doc = text_->document();
  const QTextCursor was = text_->textCursor();
  const int start = was.selectionStart(), end = was.selectionEnd();
  // Its text only grows at the end while it fills: a find that stopped meanwhile still goes round.
  const int version = static_cast<int>(fill_);
  const bool round = round_.goesRound(doc, version, wanted, backwards, start, end);
  const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  // While the view fills, the text read is searched too: what is not in the view yet comes
  // after all that is, and is selected once it is in.
  const auto awaitInRead = [&](bool fromEnd) {
    if (!filling()) return false;
    const qsizetype at = fromEnd ? pending_.lastIndexOf(wanted, -1, Qt::CaseInsensitive)
                                 : pending_.indexOf(wanted, filled_, Qt::CaseInsensitive);
    if (at < filled_) return false;
    round_.clear();
    awaited_ = Awaited{wanted, at};
    say(stillFillingMessage(wanted));
    return true;
  };
  if (!round) {
    if (text_->find(wanted, flags)) {
      round_.clear();
      return foundSaid();
    }
    if (!backwards && awaitInRead(false)) return;
  } else {
    // The same find again at the end: on from the other end.
    if (backwards && awaitInRead(true)) return;
    QTextCursor from(doc);
    if (backwards) from.movePosition(QTextCursor::End);
    text_->setTextCursor(from);
    if (text_->find(wanted, flags)) {
      round_.clear();
      return say(FindRound::wentRoundMessage(backwards));
    }
    text_->setTextCursor(was);
    if (!backwards && awaitInRead(false)) return;
  }
  // No more this way: the selection stays.
  const bool inRead = filling() && pending_.indexOf(wanted, filled_, Qt::CaseInsensitive) >= 0;
  const QTextCursor first = doc->find(wanted, 0);
  if (first.isNull() && !inRead) return say(notFoundMessage(wanted));
  if (!inRead && first.selectionStart() == start && first.selectionEnd() == end &&
      doc->find(wanted, start + 1).isNull())
    return say(FindRound::onlyMatchMessage(wanted));
  round_.stopped(doc, version, wanted, backwards, start, end);
  say(FindRound::noMoreMessage(backwards));
}

void TallDocumentView::foundSaid() {
  // What an earlier find said (not found, not in yet) is over.
  if (said_.isEmpty() || said_ == shown_) return;
  say(shown_);
}

void TallDocumentView::say(const QString& message) {
  said_ = message;
  if (auto* main = qobject_cast<QMainWindow*>(window())) main->statusBar()->showMessage(message);
}

namespace {

TallDocumentView* viewOver(QTextEdit* edit) {
  for (QObject* child : edit->children())
    if (child->objectName() == QLatin1String("tallDocumentView")) return static_cast<TallDocumentView*>(child);
  return nullptr;
}

}  // namespace

TallDocumentView* showOverAsTall(QTextEdit* edit, const QString& path, const QString& text) {
  TallDocumentView* view = viewOver(edit);
  if (!view) view = new TallDocumentView(edit);
  view->showDocument(path, text);
  return view;
}

TallDocumentView* coverWhenTooTall(QTextEdit* edit, const QString& path) {
  TallDocumentView* view = viewOver(edit);
  if (!parkedForHeight(*edit->document())) {
    if (view) view->leave();
    return nullptr;
  }
  if (!view) view = new TallDocumentView(edit);
  view->showDocument(path, plainTextOf(*edit->document()));
  return view;
}

}  // namespace pravella
