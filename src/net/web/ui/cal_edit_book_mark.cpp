/*
 * Runs a small tool window for editing the search-site list: a text view and a Save button, tied
 * to the registry of open documents and to the list of unsaved work. readList loads the file with
 * loading_ raised, so textDidChange ignores the loader's own changes, then clears the edited flag.
 * Edits set bookMarkDidChange_ to 1. writeBookMmarkToFile acts only then, through the guarded
 * save, and clears the flag only after the save was secured. Both Save and closing the window
 * write, then call rebuildMenu_.
 */
#include "net/web/ui/cal_edit_book_mark.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "editors/open_documents.h"
#include "editors/ui/document_save.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/unread_document_notice.h"
#include "editors/unsaved_work.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/ui/window_placement.h"

CalEditBookMark::CalEditBookMark(QMainWindow* mainWindow, std::function<void()> rebuildMenu, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), rebuildMenu_(std::move(rebuildMenu)) {
  window_ = new QWidget(mainWindow, Qt::Tool);
  window_->setWindowTitle(tr("Search Sites"));
  auto* layout = new QVBoxLayout(window_);
  textView_ = new pravella::GuardedTextEdit(window_);
  layout->addWidget(textView_);
  auto* save = new QPushButton(tr("Save"), window_);
  layout->addWidget(save);
  connect(save, &QPushButton::clicked, this, &CalEditBookMark::SaveSearchBookMark);
  connect(textView_, &QTextEdit::textChanged, this, &CalEditBookMark::textDidChange);
  // The filter catches the window's Close event, so closing it from its title bar also writes the
  // list and rebuilds the menu.
  window_->installEventFilter(this);
  window_->resize(320, 400);
  // The list's file in the registry of open documents: a save asks before it goes over what
  // another program wrote since it was read.
  pravella::DocumentSlot::Hooks hooks;
  hooks.edited = [this] { return bookMarkDidChange_ == 1; };
  hooks.reload = [this] { readList(); };
  slot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  // On the list of views holding unsaved work: kept against a crash, saved at every end.
  text_ = std::make_unique<pravella::UnsavedText>(
      textView_->document(),
      pravella::UnsavedWork::View{QStringLiteral("the search sites"), [this] { return bookMarkDidChange_ == 1; },
                                  [this](pravella::SaveMoment) { return writeBookMmarkToFile(); }, {}},
      [] { return listPath(); });
}

CalEditBookMark::~CalEditBookMark() {
  // text_ goes first because it holds textView_'s document, which is destroyed with window_ on the
  // next line.
  text_.reset();
  delete window_;
}

QString CalEditBookMark::listPath() {
  return QDir(pravella::paths::preferences()).filePath(QStringLiteral("webSearchItemList.rtfd"));
}

void CalEditBookMark::readList() {
  // Reading sets the text and so fires textChanged; loading_ keeps that from marking the list as
  // edited.
  loading_ = true;
  if (QFileInfo::exists(listPath())) pravella::readDocumentIntoView(textView_, listPath());
  loading_ = false;
  window_->setWindowModified(false);
  bookMarkDidChange_ = 0;
  // Records in the registry that the file was shown now, which later guarded saves compare
  // against.
  slot_->shown(listPath());
}

void CalEditBookMark::openBookMarkEditor() {
  // Edits kept unsaved by an answer stay: the file is read only over a list not edited.
  if (bookMarkDidChange_ != 1) readList();
  pravella::placeBesideMainWindow(window_, mainWindow_);
  window_->show();
  window_->raise();
}

void CalEditBookMark::textDidChange() {
  if (loading_) return;
  window_->setWindowModified(true);
  bookMarkDidChange_ = 1;
}

bool CalEditBookMark::writeBookMmarkToFile() {
  // An unedited list writes nothing and counts as success, so callers still rebuild the menu.
  if (bookMarkDidChange_ != 1) return true;
  // The preferences folder may not exist yet; mkpath creates it and does nothing when it is
  // present.
  QDir().mkpath(pravella::paths::preferences());
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *slot_, listPath(),
      [this](const QString& path) { return pravella::writeRtfdFile(path, *textView_->document()); }, window_);
  // Kept unsaved by the user's answer: nothing written, the list stays edited.
  if (saved.outcome == pravella::SaveOutcome::Declined) return false;
  if (!saved.secured()) {
    showErrMessageToConsole(("webSearchItemList.rtfd: " + saved.error + "\n").toStdString());
    return false;
  }
  // KeptBoth still counts as saved: the text went to saved.path beside the other program's file,
  // so the edited state is cleared below.
  if (saved.outcome == pravella::SaveOutcome::KeptBoth)
    showErrMessageToConsole(("webSearchItemList.rtfd was changed by another program; the list typed here was "
                             "saved beside it as " +
                             saved.path + "\n")
                                .toStdString());
  window_->setWindowModified(false);
  bookMarkDidChange_ = 0;
  text_->saved();
  return true;
}

void CalEditBookMark::SaveSearchBookMark() {
  // The result is ignored: after a failed or declined write the window still hides, but the flag
  // stays set, so the next openBookMarkEditor keeps the edits instead of rereading the file.
  writeBookMmarkToFile();
  if (rebuildMenu_) rebuildMenu_();
  window_->hide();
}

bool CalEditBookMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close) {
    writeBookMmarkToFile();
    if (rebuildMenu_) rebuildMenu_();
  }
  // The event always passes on, so the window closes even when the write failed.
  return QObject::eventFilter(watched, event);
}
