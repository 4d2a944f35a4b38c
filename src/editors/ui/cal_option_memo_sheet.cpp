// The memo sheet: which file it shows, its history, its title line and changed mark, and its
// saving. Nothing replaces the sheet's content before that content is saved where it belongs
// (the document it shows, or the scratch memo); when that save fails, nothing replaces it.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>

#include "diary/day_documents.h"
#include "diary/day_folders.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/attachment_name.h"
#include "editors/edit_journal.h"
#include "editors/long_text_taken.h"
#include "editors/memo_format.h"
#include "editors/open_documents.h"
#include "editors/plain_text_export.h"
#include "editors/recovered_edit_in_view.h"
#include "editors/recovered_edits.h"
#include "editors/ui/cal_option.h"
#include "editors/ui/document_save.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/tall_document_view.h"
#include "editors/ui/trashed_document.h"
#include "editors/ui/unread_document_notice.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/rtf.h"
#include "platform/write_aside.h"

namespace {

void logLine(const QString& text) { showErrMessageToConsole((text + QLatin1Char('\n')).toStdString()); }

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

// A plain text file, by its name, as the day list tells one (a link to one included).
bool isPlainTextFile(const QString& path) {
  const QString ext = pravella::fileExtension(QFileInfo(path).fileName()).toLower();
  if (ext != QLatin1String("txt") && ext != QLatin1String("text")) return false;
  return QFileInfo(pravella::resolveSymbolicLink(path).value_or(path)).isFile();
}

}  // namespace

QString CalOption::scratchMemoPath() {
  return pravella::paths::preferences() + QStringLiteral("/tempMemo.rtfd");
}

QString CalOption::memoSheetFile() const {
  const QString shown = nowMemoPath();
  return shown.isEmpty() ? scratchMemoPath() : shown;
}

void CalOption::loadScratchMemo() {
  // A recovered edit shown stays offered, with what was typed into it.
  leaveRecoveredEdit();
  QTextDocument* doc = memoField()->document();
  loading_ = true;
  doc->clear();
  const QString path = scratchMemoPath();
  ++sheetReads_;
  if (fileExists(path) && readIntoSheetAside(path, path, false)) {
    sheetSlot_->shown(path);
    rireki_.leave();
    titleLine_.clear();
    sheet_->currentFileName()->clear();
    setDurty(false);
    adjustRireki();
    return;
  }
  {
    const pravella::ParkedWhileLoading parked(memoField());
    // One that does not read is kept aside by its next save.
    if (fileExists(path)) {
      pravella::readDocumentIntoView(memoField(), path);
    } else if (const QString tpl = pravella::paths::resource(QStringLiteral("template.rtf"));
               fileExists(tpl)) {
      // A first memo sheet starts from the template (with its fonts), empty.
      pravella::readRichTextFile(tpl, *doc);
    }
  }
  doc->setModified(false);
  loading_ = false;
  memoField()->setReadOnly(false);
  pravella::coverWhenTooTall(memoField(), path);
  sheetSlot_->shown(path);
  rireki_.leave();
  titleLine_.clear();
  sheet_->currentFileName()->clear();
  setDurty(false);
  adjustRireki();
}

void CalOption::showsScratchText() { sheetSlot_->shown(scratchMemoPath()); }

void CalOption::letGoOfTrashedDocument() {
  const QString gone = nowMemoPath();
  if (gone.isEmpty()) return;
  // A recovered edit of it stays shown and offered (its read aside goes on): its Save asks
  // where it goes now.
  if (recovered_) return;
  ++sheetReads_;  // nothing of it is shown any more
  const pravella::TrashedDocumentEdits edits =
      pravella::keepEditsOfTrashedDocument(memoField(), gone, memoField()->document()->isModified(),
                                           [this](const QString& path) { return writeSheet(path); });
  rireki_.leave();
  adjustRireki();
  if (edits.kept) return loadScratchMemo();
  // Kept nowhere else: the text stays to be copied, but it belongs to no file and takes no
  // typing (typed, it would be saved over the scratch memo).
  setFileNameToTitle({});
  showsScratchText();
  memoField()->document()->setModified(false);
  memoField()->setReadOnly(true);
  setDurty(false);
}

void CalOption::setDurty(bool on) { sheet_->durtyButton()->setChecked(on); }

void CalOption::toggleDurtyButton() { setDurty(!sheet_->durtyButton()->isChecked()); }

void CalOption::textDidChange() {
  if (loading_) return;
  if (!titleLine_.isEmpty()) setDurty(true);
}

void CalOption::adjustRireki() {
  sheet_->beforeRirekiButton()->setEnabled(rireki_.canGoBack());
  sheet_->nextRirekiButton()->setEnabled(rireki_.canGoForward());
}

void CalOption::setFileNameToTitle(const QString& path) {
  titleLine_ = path.isEmpty() ? QString() : pravella::memoTitleLine(path);
  sheet_->currentFileName()->setText(titleLine_.trimmed());
}

bool CalOption::showsRecoveredEdit(const QString& copy) const {
  return recovered_ && recovered_->copy() == copy;
}

bool CalOption::openRecoveredEdit(const QString& copy) {
  if (showsRecoveredEdit(copy)) return true;
  // The sheet's own text goes where it belongs first; a recovered edit shown before stays offered.
  if (!saveDocAction()) return false;
  auto edit = std::make_unique<pravella::RecoveredEditInView>(copy);
  if (!loadIntoSheet(copy)) return false;
  recovered_ = std::move(edit);
  // A large copy is read aside (as loadIntoSheet tells one): until that ends the sheet holds
  // none of its text.
  recoveredText_ = pravella::documentTextBytes(pravella::resolveSymbolicLink(copy).value_or(copy)) >
                           pravella::kReadAsideFromBytes
                       ? RecoveredText::Reading
                       : RecoveredText::OnSheet;
  // Shown as an edit of its document: the title names the document, and a save of it asks
  // first when the document changed since the copy was kept.
  const QString document = recovered_->document();
  const bool scratch =
      !document.isEmpty() && pravella::documentKey(document) == pravella::documentKey(scratchMemoPath());
  if (document.isEmpty() || scratch) {
    rireki_.leave();
    setFileNameToTitle({});
  } else {
    rireki_.add(document);
    setFileNameToTitle(document);
  }
  if (document.isEmpty())
    sheetSlot_->clear();
  else
    sheetSlot_->shownAsOf(document, recovered_->kept());
  adjustRireki();
  // A copy kept as plain text in a hurry is still an edit of its rich document; only a plain
  // text document is shown read-only, as always. Nothing is typed before it is read.
  memoField()->setReadOnly(recoveredText_ != RecoveredText::OnSheet || recoveredEditReadOnly());
  memoField()->document()->setModified(true);
  setDurty(true);
  // What the copy holds is kept already; only what is typed from now on makes a newer copy.
  sheetJournal_->adopt(copy);
  return true;
}

bool CalOption::recoveredEditReadOnly() const {
  if (!recovered_) return false;
  const QString ext = pravella::fileExtension(QFileInfo(recovered_->document()).fileName()).toLower();
  return ext == QLatin1String("txt") || ext == QLatin1String("text");
}

void CalOption::recoveredEditRead(bool tall, bool readable) {
  QTextEdit* field = memoField();
  if (tall || !readable) {
    recoveredText_ = tall && readable ? RecoveredText::Tall : RecoveredText::Unread;
    field->setReadOnly(true);
  } else {
    recoveredText_ = RecoveredText::OnSheet;
    field->setReadOnly(recoveredEditReadOnly());
  }
  // Still the edit as it was kept, unsaved: reading it in was no edit of it.
  field->document()->setModified(true);
  setDurty(true);
  sheetJournal_->adopt(recovered_->copy());
}

bool CalOption::saveRecoveredEdit() {
  QTextDocument* doc = memoField()->document();
  // Its text is not on the sheet yet (or did not read): nothing is written in its place.
  if (recoveredText_ == RecoveredText::Reading || recoveredText_ == RecoveredText::Unread) {
    logLine(recoveredText_ == RecoveredText::Reading
                ? QStringLiteral("The recovered edit %1 is still being read; it was not saved.").arg(recovered_->copy())
                : QStringLiteral("The recovered edit %1 does not read; it was not saved.").arg(recovered_->copy()));
    sound("Basso");
    return false;
  }
  if (!doc->isModified() && recoveredText_ == RecoveredText::OnSheet) {
    setDurty(false);
    return true;
  }
  // Let go of while it is written: a save that reads the document back (the disk's version
  // kept) is no move on from it. Taken back when nothing was written.
  std::unique_ptr<pravella::RecoveredEditInView> edit = std::move(recovered_);
  QString target = edit->document();
  bool there = edit->documentThere();
  // A copy kept as a package for a plain .rtf document holds what plain RTF cannot (an attached
  // file that is no picture): written back into the .rtf it would lose it again. It becomes the
  // package of the document's name beside it, as the main memo's save makes it; when that name
  // is another document's (or too long), the user chooses the place.
  if (there && QFileInfo(edit->copy()).isDir() && !QFileInfo(target).isDir() &&
      pravella::fileExtension(QFileInfo(target).fileName()).toLower() == QLatin1String("rtf")) {
    const QFileInfo package(pravella::withoutExtension(target) + QStringLiteral(".rtfd"));
    if (!package.exists() && !package.isSymLink() && QFile::encodeName(package.fileName()).size() <= 255)
      target = package.filePath();
    else
      there = false;
  }
  // A day folder made for the panel stays only if the edit is written into it.
  std::shared_ptr<pravella::ProvisionalDayFolder> day;
  if (!there) {
    target = calendar_ ? calendar_->choosePlaceForRecoveredEdit(edit->document(), &day) : QString();
    if (target.isEmpty()) {
      recovered_ = std::move(edit);
      saveDeclined_ = true;
      return false;
    }
  }
  // Too tall for the sheet, its text is written from the copy.
  tallCopy_ = recoveredText_ == RecoveredText::Tall ? edit->copy() : QString();
  const bool saved = saveWithSymbolicLink(target);
  tallCopy_.clear();
  if (!saved) {
    recovered_ = std::move(edit);
    sound("Basso");
    return false;
  }
  recoveredText_ = RecoveredText::OnSheet;
  // Its text stands in a document now (the copy went with the journal's), or in the Trash by
  // the user's answer.
  const QString shown = sheetSlot_->path();
  if (pravella::documentKey(shown) != pravella::documentKey(scratchMemoPath()) && shown != nowMemoPath()) {
    rireki_.add(shown);
    setFileNameToTitle(shown);
    adjustRireki();
  }
  // What a program put into the sheet while the save was written aside is not saved yet.
  const bool changed = std::exchange(changedWhileWritten_, false);
  doc->setModified(changed);
  setDurty(changed);
  sound("Tink");
  return true;
}

bool CalOption::leaveRecoveredEdit() {
  if (!recovered_) return true;
  if (!sheetJournal_->leave()) {
    logLine(QStringLiteral("Pravella: the text typed into %1 could not be kept in the recovery folder; "
                           "it stays on the memo sheet.")
                .arg(recovered_->copy()));
    return false;
  }
  recovered_.reset();
  recoveredText_ = RecoveredText::OnSheet;
  return true;
}

bool CalOption::saveDocAction() {
  saveDeclined_ = false;
  // What waits for the sheet's long text (keys behind a walk, the rest of a long undo going in
  // turns) goes in before it is written, as for the main memo: never a text half taken back.
  if (pravella::LongMemoMoves* moves = pravella::LongMemoMoves::of(memoField())) moves->finishNow(false);
  QTextDocument* doc = memoField()->document();
  // A save of the sheet is being written aside, and this came in while it was waited for (the
  // end of the application, a program's request): that save writes what the sheet holds, so
  // it is waited for, never done again; once it is written the sheet's edit is covered.
  if (const std::shared_ptr<pravella::AsideWrite> job = writing_) {
    if (!job->outcome()) return false;
    pravella::EditJournal::covered(*sheetSlot_);
    return true;
  }
  // A recovered edit is written by the user's own Save alone: the end, the sheet moving on
  // and its closing leave it offered.
  // A save asked for while the sheet is closed is not one of it.
  if (recovered_)
    return pravella::RecoveredEditInView::mayWrite() && sheet_->isVisible() ? saveRecoveredEdit() : true;
  // The sheet's content is written when it holds changes, the scratch text included (it has
  // no title line, but it is the user's text all the same).
  if (!doc->isModified()) {
    setDurty(false);
    return true;
  }
  const QString path = memoSheetFile();
  if (nowMemoPath().isEmpty()) {
    if (!QDir().mkpath(pravella::paths::preferences())) {
      logLine(QStringLiteral("Can not save the memo sheet: %1 cannot be created.")
                  .arg(pravella::paths::preferences()));
      sound("Basso");
      return false;
    }
  }
  // Written into the plain file, an attached file that is no picture would be lost: the edit
  // goes to a package, as the main memo's save makes one.
  const QString package = packageForEdit(path);
  // The plain file as the sheet read it gives way to the package (editSavedAsPackage).
  const bool rtfAsShown = !package.isEmpty() && !sheetSlot_->gone() && !sheetSlot_->changedOnDisk();
  if (!saveWithSymbolicLink(package.isEmpty() ? path : package)) {
    sound("Basso");
    return false;
  }
  if (!package.isEmpty()) editSavedAsPackage(path, rtfAsShown);
  const bool changed = std::exchange(changedWhileWritten_, false);
  doc->setModified(changed);
  if (!nowMemoPath().isEmpty()) sound("Tink");
  setDurty(changed);
  return true;
}

QString CalOption::packageForEdit(const QString& path) const {
  if (nowMemoPath().isEmpty()) return {};
  return pravella::packageForEdit(path, *memoField()->document());
}

void CalOption::editSavedAsPackage(const QString& rtf, bool rtfAsShown) {
  const QString package = sheetSlot_->path();
  // Kept as the disk had it, by the user's answer: the sheet shows the plain file again.
  if (package == rtf) return;
  rireki_.add(package);
  setFileNameToTitle(package);
  adjustRireki();
  if (calendar_)
    calendar_->plainRtfEditSavedAs(rtf, package, rtfAsShown);
  else
    window_->statusBar()->showMessage(pravella::savedAsPackageOfPlainRtf(package, rtf));
}

bool CalOption::saveWithSymbolicLink(const QString& path) {
  const pravella::DocumentSave saved = pravella::saveDocumentGuarded(
      *sheetSlot_, path, [this](const QString& target) { return writeSheet(target); }, window_);
  // Kept unsaved by the user's answer: the text stays on the sheet, with no alert.
  if (saved.outcome == pravella::SaveOutcome::Declined) saveDeclined_ = true;
  return saved.secured();
}

pravella::WriteResult CalOption::writeSheet(const QString& path) {
  changedWhileWritten_ = false;
  QString target = path;
  if (QFileInfo(path).isSymLink()) {
    const std::optional<QString> resolved = pravella::resolveSymbolicLink(path);
    if (!resolved) {
      const QString error = QStringLiteral("%1 is a chain of links that does not end.").arg(path);
      logLine(QStringLiteral("Can not save the memo sheet: ") + error);
      return {false, error};
    }
    target = *resolved;
  }
  // A plain text file was shown read-only; should a program have changed it, it stays plain
  // text, never a package in its place. A plain .rtf document stays a single file.
  const SheetFormat format =
      isPlainTextFile(target) ? SheetFormat::Plain
      : target.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) && !QFileInfo(target).isDir()
          ? SheetFormat::RtfFile
          : SheetFormat::Rtfd;
  QTextDocument* text = memoField()->document();
  pravella::WriteResult written;
  if (tallCopy_.isEmpty() && text->characterCount() <= kWriteAsideFromCharacters) {
    written = writeSheetText(target, format, *text);
  } else {
    // A recovered edit too tall for the sheet (its text is the copy's, read for the write), or
    // a long text (taken as it stands): written on a thread of its own while the window
    // answers, so that the end of the application is taken up meanwhile. Should the end come,
    // it waits for this write instead of saving the sheet again (saveDocAction).
    std::optional<pravella::LongTextTaken> taken;
    if (tallCopy_.isEmpty()) taken = pravella::LongTextTaken::of(*text);
    const QString copy = tallCopy_;
    const std::shared_ptr<pravella::AsideWrite> job =
        pravella::AsideWrite::start([target, format, taken = std::move(taken), copy]() -> pravella::WriteResult {
          const auto write = [&target, format](const QTextDocument& doc) { return writeSheetText(target, format, doc); };
          if (taken) return taken->writtenBy(write);
          QTextDocument fromCopy;
          const std::optional<QString> plain =
              isPlainTextFile(copy) ? pravella::readTextFileForImport(copy) : std::nullopt;
          if (plain)
            fromCopy.setPlainText(*plain);
          else if (!pravella::readRichTextFile(copy, fromCopy))
            return {false, QStringLiteral("%1 does not read as rich text.").arg(copy)};
          return write(fromCopy);
        });
    writing_ = job;
    const int revision = text->revision();
    written = job->outcome();
    if (writing_ == job) writing_.reset();
    // A program's request answered meanwhile may have changed the sheet after its clone.
    changedWhileWritten_ = text->revision() != revision;
  }
  if (!written) logLine(QStringLiteral("Can not save the memo sheet: %1").arg(written.error));
  return written;
}

pravella::WriteResult CalOption::writeSheetText(const QString& target, SheetFormat format,
                                                const QTextDocument& text) {
  switch (format) {
    case SheetFormat::Plain:
      return pravella::writeFileAtomically(target, text.toPlainText().toUtf8());
    case SheetFormat::RtfFile:
      return pravella::writeWholeRtfFile(target, text);
    case SheetFormat::Rtfd:
      break;
  }
  return pravella::writeRtfdFile(target, text);
}

bool CalOption::readsAsRichText(const QString& path) const {
  const QString file = pravella::resolveSymbolicLink(path).value_or(path);
  // A large document is not read on the GUI thread to be asked: its first bytes tell.
  if (pravella::documentTextBytes(file) > pravella::kReadAsideFromBytes) {
    QFile text(QFileInfo(file).isDir() ? file + QLatin1Char('/') + QLatin1String(pravella::kRtfdTextName) : file);
    return text.open(QIODevice::ReadOnly) && text.read(5) == "{\\rtf";
  }
  QTextDocument probe;
  return pravella::readRichTextFile(file, probe);
}

bool CalOption::readIntoSheetAside(const QString& path, const QString& file, bool plain) {
  if (pravella::documentTextBytes(file) <= pravella::kReadAsideFromBytes) return false;
  QTextEdit* field = memoField();
  QTextDocument* doc = field->document();
  const quint64 number = sheetReads_;
  // Nothing of it is on the sheet until it is read: nothing is typed, and nothing is written.
  loading_ = true;
  {
    const pravella::ParkedWhileLoading parked(field);
    doc->clear();
  }
  doc->setModified(false);
  loading_ = false;
  field->setReadOnly(true);
  pravella::coverWhenTooTall(field, QString());
  pravella::readAside(
      file, !plain, pravella::measureOf(*doc), this,
      [this, path, plain, number](pravella::AsideRead read) {
        // The sheet moved on meanwhile.
        if (number != sheetReads_) return;
        QTextEdit* field = memoField();
        QTextDocument* doc = field->document();
        if (!read.readable)
          pravella::tellUnreadDocument(field, {pravella::RichTextRead::Outcome::NotRichText, {}}, path);
        if (read.tooTall) {
          // Shown read-only as plain text; the sheet keeps nothing of it, so saves nothing, and
          // takes no typing (the start may have made it editable meanwhile).
          field->setReadOnly(true);
          pravella::showOverAsTall(field, path, read.text);
          if (recovered_) recoveredEditRead(true, read.readable);
          return;
        }
        // A document read as rich text takes typing; a text file is shown as it is.
        const bool editable = !plain && read.document;
        const auto shown = [this, path, editable, readable = read.readable] {
          QTextEdit* field = memoField();
          pravella::coverWhenTooTall(field, path);
          field->setReadOnly(!editable);
          field->setTextCursor(QTextCursor(field->document()));
          field->ensureCursorVisible();
          // A recovered edit read in is still the edit as it was kept, unsaved.
          if (recovered_) recoveredEditRead(false, readable);
        };
        if (read.document) {
          // Built in short steps, the sheet taking nothing meanwhile.
          pravella::fillAside(
              field, std::move(read.document), [this, number] { return number == sheetReads_; },
              [this](const std::function<void()>& step) {
                memoField()->setReadOnly(true);  // whatever made it editable meanwhile
                loading_ = true;
                step();
                loading_ = false;
              },
              shown);
          return;
        }
        loading_ = true;
        {
          const pravella::ParkedWhileLoading parked(field);
          if (plain)
            doc->setPlainText(read.text);
          else
            doc->clear();  // it did not read as rich text
        }
        doc->setModified(false);
        loading_ = false;
        shown();
      });
  return true;
}

bool CalOption::showsInSheet(const QString& path) const {
  return fileExists(path) && (isPlainTextFile(path) || readsAsRichText(path));
}

bool CalOption::loadIntoSheet(const QString& path) {
  if (!fileExists(path)) return false;
  const QString file = pravella::resolveSymbolicLink(path).value_or(path);
  // Plain text comes in any of the encodings the main memo reads.
  std::optional<QString> plain;
  if (isPlainTextFile(path)) {
    // A large one is read aside, whole, below.
    plain = pravella::documentTextBytes(file) > pravella::kReadAsideFromBytes
                ? std::optional<QString>(QString())
                : pravella::readTextFileForImport(file);
    if (!plain) return false;
  } else if (!readsAsRichText(path)) {
    return false;
  }
  // A recovered edit shown stays offered, with what was typed into it.
  if (!leaveRecoveredEdit()) return false;
  ++sheetReads_;
  if (readIntoSheetAside(path, file, plain.has_value())) {
    sheetSlot_->shown(path);
    return true;
  }
  QTextDocument* doc = memoField()->document();
  loading_ = true;
  {
    const pravella::ParkedWhileLoading parked(memoField());
    if (plain)
      doc->setPlainText(*plain);
    else
      pravella::readDocumentIntoView(memoField(), path, file);
  }
  doc->setModified(false);
  loading_ = false;
  pravella::coverWhenTooTall(memoField(), path);
  sheetSlot_->shown(path);
  memoField()->setReadOnly(plain.has_value());
  memoField()->setTextCursor(QTextCursor(doc));
  memoField()->ensureCursorVisible();
  return true;
}

void CalOption::addRireki(const QString& path) {
  saveDocAction();
  setFileNameToTitle(path);
  rireki_.add(path);
  setDurty(false);
  adjustRireki();
}

bool CalOption::openDocumentOnMemoSheet(const QString& path) {
  if (!showsInSheet(path)) {
    // The sheet shows only what it can save again; what it refuses is said.
    if (fileExists(path) && !isPlainTextFile(path))
      pravella::tellDocumentRefused(memoField(), path, pravella::resolveSymbolicLink(path).value_or(path));
    return false;
  }
  // A copy from the recovery folder is shown as an edit of its document, never as a file.
  if (pravella::isRecoveredEdit(path)) {
    if (!openRecoveredEdit(path)) return false;
    sound("Tink");
    return true;
  }
  // The sheet's own text goes where it belongs first; if it cannot, it stays on the sheet.
  if (!saveDocAction()) return false;
  addRireki(path);
  if (!loadIntoSheet(path)) return false;
  sound("Tink");
  return true;
}

void CalOption::nextRireki() {
  if (!saveDocAction()) return;
  // An entry that no longer reads is dropped like a vanished one: the sheet must never save
  // its other text over it.
  const QString path = rireki_.next([this](const QString& p) { return showsInSheet(p); });
  showSteppedEntry(path);
  setDurty(false);
  adjustRireki();
}

void CalOption::beforeRireki() {
  if (!saveDocAction()) return;
  // An entry that no longer reads is dropped like a vanished one: the sheet must never save
  // its other text over it.
  const QString path = rireki_.before([this](const QString& p) { return showsInSheet(p); });
  showSteppedEntry(path);
  setDurty(false);
  adjustRireki();
}

void CalOption::showSteppedEntry(const QString& path) {
  if (!path.isEmpty() && loadIntoSheet(path)) {
    setFileNameToTitle(path);
    sound("Tink");
  } else if (path.isEmpty()) {
    if (!leaveRecoveredEdit()) return;
    // A read aside of the entry left is dropped: the sheet's text is scratch text now.
    ++sheetReads_;
    // Nothing left to show: the text on the sheet is scratch text from now on, to be typed in.
    setFileNameToTitle({});
    showsScratchText();
    memoField()->setReadOnly(false);
  }
}

void CalOption::memoAllClearAction() {
  if (!saveDocAction() || !leaveRecoveredEdit()) return;
  ++sheetReads_;
  const bool wasScratch = nowMemoPath().isEmpty();
  QTextDocument* doc = memoField()->document();
  loading_ = true;
  {
    // A document kept without a layout for its height is laid out again once cleared.
    const pravella::ParkedWhileLoading parked(memoField());
    doc->clear();
    if (const QString tpl = pravella::paths::resource(QStringLiteral("template.rtf")); fileExists(tpl))
      pravella::readRichTextFile(tpl, *doc);
  }
  loading_ = false;
  memoField()->setReadOnly(false);
  pravella::coverWhenTooTall(memoField(), QString());
  // From now on the sheet holds scratch text: its next save goes to the scratch memo. Clearing
  // the scratch text is a change of it; clearing a document leaves the scratch memo on disk
  // alone until something is typed.
  doc->setModified(wasScratch);
  setFileNameToTitle({});
  showsScratchText();
  rireki_.leave();
  setDurty(false);
  adjustRireki();
}

void CalOption::clearMemoSheet() {
  if (!saveDocAction() || !leaveRecoveredEdit()) return;
  ++sheetReads_;
  const bool wasScratch = nowMemoPath().isEmpty();
  setDurty(false);
  setFileNameToTitle({});
  showsScratchText();
  // An emptied sheet holds scratch text: what is typed next must not go over the document.
  rireki_.leave();
  adjustRireki();
  QTextDocument* doc = memoField()->document();
  memoField()->setReadOnly(false);
  memoField()->setFocus();
  loading_ = true;
  doc->clear();
  loading_ = false;
  doc->setModified(wasScratch);
  memoField()->setTextCursor(QTextCursor(doc));
  sound("Tink");
}

bool CalOption::openAttachmentAt(int position) {
  const QString folder = nowMemoPath();
  if (folder.isEmpty()) return false;
  const QString name = pravella::attachmentFileNameAt(*memoField()->document(), position);
  if (name.isEmpty()) return false;
  const QString path = folder + QLatin1Char('/') + name;
  return fileExists(path) && opener_ && opener_(path);
}

void CalOption::closeMemoSheet() { calendar_->closeAllToggleView(); }
