// Documents too tall for the memo: read off the GUI thread when large, and shown as plain text
// in place of the memo, read-only, when a memo could not lay them out (see memo_height.h). The
// window, the end of the application and the copies of what was typed elsewhere never wait
// for such a read: the memo holds no text of its own meanwhile, and nothing of it is written.

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextCursor>

#include "diary/day_documents.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/edit_journal.h"
#include "editors/open_documents.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/tall_document_view.h"
#include "platform/console_log.h"
#include "platform/rich_text_file.h"

namespace {

// The memo's content is being replaced, not edited, while one lives.
class LoadingFlag {
 public:
  explicit LoadingFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~LoadingFlag() { flag_ = old_; }
  LoadingFlag(const LoadingFlag&) = delete;
  LoadingFlag& operator=(const LoadingFlag&) = delete;

 private:
  bool& flag_;
  bool old_;
};

QString readingMessage(const QString& path) {
  return QCoreApplication::translate("Calcndar", "Reading %1 ...").arg(path);
}

}  // namespace

bool Calcndar::readDocumentAside(const QString& path, const QString& readPath, bool rich) {
  if (pravella::documentTextBytes(readPath) <= pravella::kReadAsideFromBytes) return false;
  mainTextView* memo = window_->documentView();
  const quint64 number = ++asideReads_;
  readingAside_ = true;
  // Shown, never written, until it is read: the memo takes nothing meanwhile.
  nowDisplayedDocument_ = path;
  memoSlot_->clear();
  QLineEdit* field = window_->editingDiaryFileName();
  const QString name = QFileInfo(path).fileName();
  field->setText(rich ? pravella::withoutExtension(name) : name);
  field->setReadOnly(true);
  memo->setReadOnly(true);
  window_->statusBar()->showMessage(readingMessage(path));
  pravella::readAside(
      readPath, rich, pravella::measureOf(*memo->document()), this,
      [this, rich, number](pravella::AsideRead read) { asideReadDone(std::move(read), rich, number); });
  return true;
}

void Calcndar::refuseTypingWhileReading() {
  // The memo is blank and read-only until the document is in: a key must not vanish unheard.
  window_->statusBar()->showMessage(readingMessage(nowDisplayedDocument_) + QLatin1Char(' ') +
                                    tr("The memo takes typing once it is read."));
  sound("Basso");
}

bool Calcndar::asideReadWanted(quint64 number) const {
  // Another document was chosen meanwhile, or the application is ending.
  return number == asideReads_ && readingAside_ && !terminating_ && !endingUnattended_;
}

void Calcndar::asideReadDone(pravella::AsideRead read, bool rich, quint64 number) {
  if (!asideReadWanted(number)) return;
  const QString path = nowDisplayedDocument_;
  if (read.document) {
    // Built into the memo in short steps, still "Reading" and taking nothing meanwhile; what
    // every view holds unsaved is secured first all the same.
    pravella::EditJournal::secureAll();
    pravella::fillAside(
        window_->documentView(), std::move(read.document), [this, number] { return asideReadWanted(number); },
        [this](const std::function<void()>& step) {
          LoadingFlag loading(loadingMemo_);
          step();
        },
        [this, path] { asideReadOver([this, path] { richTextDocumentShown(path); }); });
    return;
  }
  asideReadOver([&] {
    if (!read.readable && rich)
      showErrMessageToConsole(("The document " + path + " does not read as rich text.\n").toStdString());
    if (read.tooTall) {
      // Filling the plain text view takes the GUI thread a while too: what was typed elsewhere is
      // secured first, as before a long read into the memo.
      pravella::EditJournal::secureAll();
      showTallDocument(path, read.text);
    } else if (rich) {
      showRichTextDocument(path, read.path);
    } else {
      showPlainTextDocument(path, read.text);
    }
  });
}

void Calcndar::asideReadOver(const std::function<void()>& show) {
  readingAside_ = false;
  if (window_->statusBar()->currentMessage().startsWith(readingMessage(nowDisplayedDocument_)))
    window_->statusBar()->clearMessage();
  show();
  mainTextView* memo = window_->documentView();
  if (!tallView_ || !tallView_->showing()) {
    memo->setTextCursor(QTextCursor(memo->document()));
    memo->ensureCursorVisible();
  }
  adjustSaveDurtyButton();
  showNumOfTextSize();
}

void Calcndar::secureEditsBeforeALongRead(const QString& readPath) {
  if (pravella::documentTextBytes(readPath) > pravella::kReadAsideFromBytes)
    pravella::EditJournal::secureAll();
}

void Calcndar::showTooTallMemoAsText() {
  mainTextView* memo = window_->documentView();
  if (!pravella::parkedForHeight(*memo->document())) return;
  showTallDocument(nowDisplayedDocument_, pravella::plainTextOf(*memo->document()));
}

void Calcndar::showTallDocument(const QString& path, const QString& text) {
  mainTextView* memo = window_->documentView();
  // The memo keeps none of it: its text would only be held twice and could never be shown.
  emptyMemoQuietly();
  nowDisplayedDocument_ = path;
  memoSlot_->clear();
  memo->setReadOnly(true);
  window_->editingDiaryFileName()->setReadOnly(true);
  window_->setWindowModified(false);
  if (!tallView_) {
    tallView_ = new pravella::TallDocumentView(memo);
    // The memo holds none of it and so shows no file: the view follows a move for it.
    tallView_->whenMoved([this](const QString& moved) { followMovedDocument(moved); });
  }
  tallView_->showDocument(path, text);
}

void Calcndar::leaveTallDocument() {
  ++asideReads_;
  // A read dropped is no longer announced.
  if (readingAside_ &&
      window_->statusBar()->currentMessage().startsWith(readingMessage(nowDisplayedDocument_)))
    window_->statusBar()->clearMessage();
  readingAside_ = false;
  if (tallView_) tallView_->leave();
}
