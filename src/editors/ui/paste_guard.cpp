#include "editors/ui/paste_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTextEdit>

#include <memory>
#include <optional>

#include "editors/edit_journal.h"
#include "editors/ui/guarded_text_edit.h"
#include "platform/ui/sound_player.h"

namespace pravella {

namespace {

QPointer<QWidget> refusalWindow;

bool editable(const QWidget* w) {
  if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  return false;
}

// The editable text view an event to `watched` reaches: the view itself (keys) or its viewport
// (the mouse and drops).
QWidget* editableViewOf(QObject* watched) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return nullptr;
  if (editable(w)) return w;
  auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
  if (area && area->viewport() == w && editable(area)) return area;
  return nullptr;
}

// Only the text editors lay a paste out in one go; a line edit takes at most its maximum length.
bool laysOutPastes(const QWidget* view) {
  return qobject_cast<const QTextEdit*>(view) || qobject_cast<const QPlainTextEdit*>(view);
}

void tell(QWidget* view, const QString& message) {
  QWidget* window = view ? view->window() : nullptr;
  QStatusBar* bar = window ? window->findChild<QStatusBar*>() : nullptr;
  if (!bar && refusalWindow) bar = refusalWindow->findChild<QStatusBar*>();
  if (bar) bar->showMessage(message, 10000);
  playFeedbackSound(QStringLiteral("Basso"));
}

// Too much for a view at once is refused with its size; a while's worth has the edits secured
// first, as the layout of it can take long enough for a kill to come.
bool refusedBySize(QWidget* view, qsizetype length, bool drop) {
  if (length > kLargestPaste) {
    tell(view, tooLongToPasteMessage(length, drop));
    return true;
  }
  if (length > kSecureBeforePasteFrom) EditJournal::secureAll();
  return false;
}

// False when `mime` may go into `view`; true (and said, when too long) when it must not.
bool refused(QWidget* view, const QMimeData* mime, bool drop) {
  if (holdsNothing(mime)) return true;
  if (!laysOutPastes(view)) return false;
  return refusedBySize(view, pastedLength(view, *mime), drop);
}

// The clipboard's data as read now, once (an editor given nothing ends the process). Past the
// largest paste, the rest is not asked for: the paste is refused by its size.
QMimeData* snapshotOf(const QMimeData* mime) {
  auto* copy = new QMimeData;
  if (!mime) return copy;
  // Data made as it is first read (a text editor's own copy) names its other formats only then:
  // they are looked for once more.
  QStringList formats = mime->formats();
  for (int pass = 0; pass < 2; ++pass) {
    for (const QString& format : formats) {
      if (copy->hasFormat(format)) continue;
      const QByteArray bytes = mime->data(format);
      if (bytes.isEmpty()) continue;
      copy->setData(format, bytes);
      if (bytes.size() > 4 * kLargestPaste) return copy;
    }
    const QStringList named = mime->formats();
    if (named == formats) break;
    formats = named;
  }
  if (copy->formats().isEmpty() && mime->hasImage()) copy->setImageData(mime->imageData());
  return copy;
}

// Puts `mime` into the text editor `view` as its paste would, at `at` (in its viewport) where
// given. False for a view that is not one of the application's text editors.
bool pasteInto(QWidget* view, const QMimeData* mime, const std::optional<QPoint>& at) {
  if (auto* text = qobject_cast<GuardedTextEdit*>(view)) {
    if (at) text->setTextCursor(text->cursorForPosition(*at));
    text->insertPasted(mime);
    text->ensureCursorVisible();
    return true;
  }
  if (auto* plain = qobject_cast<GuardedPlainTextEdit*>(view)) {
    if (at) plain->setTextCursor(plain->cursorForPosition(*at));
    plain->insertPasted(mime);
    plain->ensureCursorVisible();
    return true;
  }
  return false;
}

// Whether `mime` is what another program's clipboard or selection hands over.
bool anotherProgramsClipboard(const QMimeData* mime) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->ownsClipboard() && clipboard->mimeData(QClipboard::Clipboard) == mime) return true;
  return clipboard->supportsSelection() && !clipboard->ownsSelection() &&
         clipboard->mimeData(QClipboard::Selection) == mime;
}

// A paste of the clipboard (or the selection) into `view`, at `at` for the middle button: true
// when it is taken here (refused, or put in from what was looked at), false when the view may
// paste as it does. What another program owns is read once: it may answer a request for its
// data only once, or end between this look and the editor's own read. The text editors are
// given that reading; the clipboard stays the other program's (taking it over would clear the
// selection shown there, and lose what was copied when this application ends). A line edit
// reads the clipboard's text itself, and takes nothing harmlessly.
bool tookPaste(QWidget* view, QClipboard::Mode mode, const std::optional<QPoint>& at = std::nullopt) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool ours = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
  if (ours) return refused(view, clipboard->mimeData(mode), false);
  const std::unique_ptr<QMimeData> copy(snapshotOf(clipboard->mimeData(mode)));
  if (refused(view, copy.get(), false)) return true;
  return pasteInto(view, copy.get(), at);
}

bool isPasteKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Paste) ||
         (key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier));
}

class PasteGuard : public QObject {
 public:
  explicit PasteGuard(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isPasteKey(key)) return false;
        QWidget* view = editableViewOf(watched);
        if (!view) return false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The editors paste the selection for Ctrl+Shift+Insert where there is one.
        const bool selection = clipboard->supportsSelection() && key->key() == Qt::Key_Insert &&
                               key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (!tookPaste(view, selection ? QClipboard::Selection : QClipboard::Clipboard)) return false;
        event->accept();
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton) return false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection()) return false;
        QWidget* view = editableViewOf(watched);
        if (!view) return false;
        // The editors paste the selection where the button is let go, in their viewport.
        QWidget* input = qobject_cast<QAbstractScrollArea*>(view) ? static_cast<QAbstractScrollArea*>(view)->viewport() : view;
        const std::optional<QPoint> at =
            watched == input ? std::optional<QPoint>(mouse->position().toPoint()) : std::nullopt;
        if (!tookPaste(view, QClipboard::Selection, at)) return false;
        event->accept();
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QWidget* view = editableViewOf(watched);
        if (!view) return false;
        // Measured once, when it is let go.
        const bool refuse = event->type() == QEvent::Drop ? refused(view, drop->mimeData(), true)
                                                          : holdsNothing(drop->mimeData());
        if (!refuse) return false;
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void guardPastesAndDrops(QWidget* mainWindow) {
  refusalWindow = mainWindow;
  new PasteGuard(mainWindow);
}

bool holdsNothing(const QMimeData* mime) {
  if (!mime) return true;
  const QStringList formats = mime->formats();
  for (const QString& format : formats)
    if (!mime->data(format).isEmpty()) return false;
  // Pictures given as an image only (our own copies) hold no bytes under a format.
  return !mime->hasImage();
}

qsizetype pastedLength(const QWidget* view, const QMimeData& mime) {
  const auto* text = qobject_cast<const QTextEdit*>(view);
  if (text && text->acceptRichText() && mime.hasHtml()) return mime.html().size();
  return mime.hasText() ? mime.text().size() : 0;
}

QString tooLongToPasteMessage(qsizetype length, bool drop) {
  const QString what = drop ? QApplication::translate("PasteGuard", "Nothing dropped")
                            : QApplication::translate("PasteGuard", "Nothing pasted");
  return QApplication::translate("PasteGuard",
                                 "%1: %2 characters are more than a text view takes at once (%3).")
      .arg(what)
      .arg(length)
      .arg(kLargestPaste);
}

bool refusedProgramInsert(QWidget* view, qsizetype length) { return refusedBySize(view, length, false); }

void insertIfUsable(QWidget* view, const QMimeData* source,
                    const std::function<bool(const QMimeData&)>& usable,
                    const std::function<void(const QMimeData&)>& insert) {
  std::unique_ptr<QMimeData> copy;
  if (source && anotherProgramsClipboard(source)) {
    copy.reset(snapshotOf(source));
    source = copy.get();
  }
  if (holdsNothing(source) || !usable(*source)) return;
  if (refusedBySize(view, pastedLength(view, *source), false)) return;
  insert(*source);
}

void pasteIntoView(QTextEdit* view) {
  if (!view || tookPaste(view, QClipboard::Clipboard)) return;
  view->paste();
}

}  // namespace pravella
