#include "editors/ui/unread_document_notice.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

#include "platform/console_log.h"

namespace pravella {
namespace {

// The placeholder the view had of its own, given back once a document reads again.
constexpr const char* kOwnPlaceholder = "pravellaOwnPlaceholder";
// What this view last said on the status line, taken back with it.
constexpr const char* kSaid = "pravellaUnreadSaid";

QStatusBar* statusLineOf(QWidget* view) {
  for (QWidget* w = view; w; w = w->parentWidget())
    if (auto* window = qobject_cast<QMainWindow*>(w)) return window->statusBar();
  return nullptr;
}

}  // namespace

QString unreadDocumentSentence(const RichTextRead& read, const QString& shown) {
  const QString name = QFileInfo(shown).fileName();
  switch (read.outcome) {
    case RichTextRead::Outcome::NotRichText:
      return QStringLiteral("\"%1\" does not read as rich text: it is shown empty, and a save keeps the file "
                            "first as \"%1.unreadable\".")
          .arg(name);
    case RichTextRead::Outcome::Partial:
      return QStringLiteral("\"%1\" ends early or breaks off: what came before is shown, and a save keeps the "
                            "file first as \"%1.unreadable\".")
          .arg(name);
    case RichTextRead::Outcome::CannotRead:
      return QStringLiteral("\"%1\" cannot be opened: %2").arg(name, read.reason);
    case RichTextRead::Outcome::Whole:
    case RichTextRead::Outcome::Missing:
      break;
  }
  return {};
}

void tellUnreadDocument(QTextEdit* view, const RichTextRead& read, const QString& shown) {
  const QString sentence = unreadDocumentSentence(read, shown);
  if (!view) return;
  const QVariant own = view->property(kOwnPlaceholder);
  QStatusBar* line = statusLineOf(view);
  if (const QString said = view->property(kSaid).toString(); !said.isEmpty() && line && line->currentMessage() == said)
    line->clearMessage();
  view->setProperty(kSaid, sentence);
  if (sentence.isEmpty()) {
    // What was said of the document before is over with it.
    if (own.isValid()) {
      view->setPlaceholderText(own.toString());
      view->setProperty(kOwnPlaceholder, QVariant());
    }
    return;
  }
  showErrMessageToConsole((QStringLiteral("%1 (%2)\n").arg(sentence, shown)).toStdString());
  if (line) return line->showMessage(sentence);
  // A window of its own with no status line (the To Do list) says it in the empty view.
  if (!own.isValid()) view->setProperty(kOwnPlaceholder, view->placeholderText());
  view->setPlaceholderText(sentence);
}

void tellDocumentRefused(QWidget* view, const QString& shown, const QString& file) {
  QTextDocument probe;
  const RichTextRead read = readRichTextDocument(file, probe);
  const QString name = QFileInfo(shown).fileName();
  const QString sentence =
      read.outcome == RichTextRead::Outcome::CannotRead
          ? unreadDocumentSentence(read, shown)
          : QStringLiteral("\"%1\" does not read as rich text: it is not shown here.").arg(name);
  showErrMessageToConsole((QStringLiteral("%1 (%2)\n").arg(sentence, shown)).toStdString());
  if (QStatusBar* line = statusLineOf(view)) line->showMessage(sentence);
}

RichTextRead readDocumentIntoView(QTextEdit* view, const QString& shown, const QString& file) {
  const RichTextRead read = readRichTextDocument(file.isEmpty() ? shown : file, *view->document());
  tellUnreadDocument(view, read, shown);
  return read;
}

}  // namespace pravella
