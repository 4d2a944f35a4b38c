// The side views of the main window (which one is open, closing them all after saving their
// memos), the memo menu buttons with their functions and scripts, and the memo commands the
// language sends to the memo sheet.

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/pravella.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/ui/cal_option.h"
#include "editors/ui/document_commands.h"
#include "editors/ui/long_word_wrap.h"
#include "editors/ui/main_text_view.h"
#include "editors/ui/menu_script.h"
#include "editors/ui/paste_guard.h"
#include "editors/ui/tall_document_view.h"
#include "editors/ui/temporary_highlights.h"
#include "editors/unsaved_work.h"
#include "lang/builtins/command_bridge.h"
#include "lang/report.h"
#include "lang/values.h"
#include "platform/integer_text.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "tools/bookmarks/document_moves.h"
#include "tools/pictures/memo_picture.h"

namespace {

// The functions of memo menu buttons 0-9 when no script is set.
const char* const kButtonFunctions[10] = {
    "cal_new",        "cal_saveDocument",    "cal_beforeMemo",   "cal_nextMemo",
    "cal_calculate",  "cal_openToDoWindow",  "cal_openURLSheet", "cal_noDurty",
    "cal_openFolder", "cal_toggleToolSheet",
};
// Titles for memo menu buttons 0-9 whose text is still empty when the side views are built; each
// index matches the same index in kButtonFunctions, so button 2 reads "Back" and posts
// "cal_beforeMemo".
const char* const kButtonTitles[10] = {"New",  "Save", "Back",  "Next",   "Calc",
                                       "ToDo", "URL",  "Clean", "Folder", "Tool"};

// A command's fields; nullopt unless there are at least `count`.
std::optional<QStringList> fields(const QString& payload, int count) {
  // Fields are separated by tabs: a payload "3\tdaily" gives "3" and "daily". An empty payload
  // still splits into one empty field, so it fails any count above one.
  const QStringList parts = payload.split(QLatin1Char('\t'));
  // Extra fields beyond `count` are kept and returned; callers read only the ones they need.
  if (parts.size() < count) return std::nullopt;
  return parts;
}

// A command's number field as an integer; 0 where it holds none (the bridge sends only
// integers; a field holding "nan" is never read as some other number).
int intValue(const QString& text) { return pravella::integerOfText(text).value_or(0); }

}  // namespace

// The two drawers are made first because later steps depend on them. The sheet's document is
// attached to its field, and buildMemoMenuItems connects to memoSheet_'s visibility. The memo menu
// buttons are set up last.
void Calcndar::buildSideViews() {
  memoSheet_ = new pravella::MemoSheetDrawer(window_);
  // The view owns the sheet's document: it still reads it while the window goes down.
  memoSheetDocument_->setParent(memoSheet_->toggleMemoField());
  // The document is reparented before it is set, so the field that shows it also owns it.
  memoSheet_->toggleMemoField()->setDocument(memoSheetDocument_);
  pravella::keepLongWordsWrapped(memoSheet_->toggleMemoField());
  window_->addSideView(memoSheet_);
  // Both drawers start hidden; openMemoViewOpen, openDocumentOnMemo, openBeforeSheet and
  // showPictureView show them later.
  memoSheet_->hide();
  pictureDrawer_ = new pravella::PictureDrawer(window_);
  window_->addSideView(pictureDrawer_);
  pictureDrawer_->hide();

  // The four document actions are added only when the window has a menu named "fileMenu"; without
  // one they are never created.
  if (QMenu* file = window_->findChild<QMenu*>(QStringLiteral("fileMenu"))) {
    // On an empty menu `first` is null, and Qt then appends the actions instead of inserting them
    // before an existing one.
    QAction* first = file->actions().value(0);
    auto* newDoc = new QAction(tr("&New Memo"), file);
    newDoc->setObjectName(QStringLiteral("newFileAction"));
    newDoc->setShortcut(QKeySequence::New);
    connect(newDoc, &QAction::triggered, this, [this] { newFileAction(); });
    auto* saveDoc = new QAction(tr("&Save"), file);
    saveDoc->setObjectName(QStringLiteral("saveDocAction"));
    saveDoc->setShortcut(QKeySequence::Save);
    connect(saveDoc, &QAction::triggered, this, [this] { saveDocAction(); });
    auto* deleteDoc = new QAction(tr("Move to Trash"), file);
    deleteDoc->setObjectName(QStringLiteral("deleteFileAction"));
    connect(deleteDoc, &QAction::triggered, this, [this] {
      // While the finder text has the focus, the finder is asked to trash its own item, and the
      // shown memo is left alone.
      if (!redirectToFinder("deletetOnFinderSheet")) deleteFileAction();
    });
    // The shown memo in the application the desktop gives its type; the finder's item while
    // the finder text has the focus.
    auto* openWith = new QAction(tr("Open With Application"), file);
    openWith->setObjectName(QStringLiteral("openWithAction"));
    connect(openWith, &QAction::triggered, this, [this] {
      // Nothing opens while the finder handles the request or while no document is shown, for
      // example a new memo that was never saved.
      if (redirectToFinder("openWithDocumentOfBrowser") || nowDisplayedDocument_.isEmpty()) return;
      const QFileInfo info(nowDisplayedDocument_);
      openWithDesktop(info.absolutePath(), info.fileName());
    });
    // The new actions go in ahead of the menu's former first entry. The separator inserted before
    // that entry then sits between them and the original items.
    file->insertActions(first, {newDoc, saveDoc, deleteDoc, openWith});
    file->insertSeparator(first);
  }
  // The memo's length and the selection's length.
  numOfTextSizeField_ = new QLabel(QStringLiteral("0"), window_);
  numOfTextSizeField_->setObjectName(QStringLiteral("numOfTextSizeField"));
  numOfSelectedTextSizeField_ = new QLabel(QStringLiteral("0"), window_);
  numOfSelectedTextSizeField_->setObjectName(QStringLiteral("numOfSelectedTextSizeField"));
  // Permanent widgets are added from left to right, so the selection count sits left of the memo
  // length.
  window_->statusBar()->addPermanentWidget(numOfSelectedTextSizeField_);
  window_->statusBar()->addPermanentWidget(numOfTextSizeField_);
  // Only the main memo's selection feeds the selection count; the memo sheet's does not.
  connect(window_->documentView(), &QTextEdit::selectionChanged, this,
          [this] { textViewDidChangeSelection(); });

  buildMemoMenuItems();

  // Only the first recent menu goes into the menu bar; recentMemoMenu2_ is parented to the window
  // but placed in no menu here.
  QMenu* recent = window_->menuBar()->addMenu(tr("&Recent Memo"));
  recent->setObjectName(QStringLiteral("recentMemoMenu"));
  recentMemoMenu_ = recent;
  recentMemoMenu2_ = new QMenu(window_);
  recentMemoMenu2_->setObjectName(QStringLiteral("recentMemoMenu2"));

  // Buttons at tag 10 and above get no default title and are not made visible here.
  // cal_setDocMenuButton can title and show them later.
  for (int tag = 0; tag < pravella::MainWindow::kMemoMenuButtons; ++tag) {
    QAbstractButton* b = window_->memoMenuButtons()->button(tag);
    if (!b) continue;
    if (tag >= 10) continue;
    // A title the window already gave a button is kept; only an empty one gets the default.
    if (b->text().isEmpty()) b->setText(QString::fromLatin1(kButtonTitles[tag]));
    b->setVisible(true);
  }
  // The button's group id is used as the tag, so button 0 runs kButtonFunctions[0] unless a script
  // was set for it.
  connect(window_->memoMenuButtons(), &QButtonGroup::idClicked, this,
          [this](int tag) { memoMenuButtonsAction(tag); });
}

void Calcndar::buildMemoMenuItems() {
  // The memo sheet, checked while it is open.
  if (QMenu* view = window_->findChild<QMenu*>(QStringLiteral("viewMenu"))) {
    auto* sheet = view->addAction(tr("Memo &Sheet"));
    sheet->setObjectName(QStringLiteral("toggleMemoSheetAction"));
    sheet->setCheckable(true);
    sheet->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    // The check mark is set from the sheet's real visibility after the toggle. If openMemoView
    // refuses because SheetCanOpen is 0, the mark stays off instead of following the click.
    connect(sheet, &QAction::triggered, this, [this, sheet] {
      openMemoView();
      sheet->setChecked(!memoSheet_->isHidden());
    });
    // Shows and hides through any other path, such as closeAllToggleView, also update the check
    // mark.
    connect(memoSheet_, &QDockWidget::visibilityChanged, sheet,
            [this, sheet] { sheet->setChecked(!memoSheet_->isHidden()); });
  }
  QMenu* edit = window_->editMenu();
  // Without an edit menu, the table and remembered-string actions are never added.
  if (!edit) return;
  auto* table = edit->addAction(tr("Open &Table at Caret"));
  table->setObjectName(QStringLiteral("checkSheetTableAction"));
  table->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
  connect(table, &QAction::triggered, this, [this] {
    // The message is shown only when checkSheetTable finds no `<name>` around the caret.
    if (!checkSheetTable()) refuse(tr("No table name between \"<\" and \">\" at the caret."));
  });
  edit->addSeparator();
  auto* insert = edit->addAction(tr("Insert Re&membered String"));
  insert->setObjectName(QStringLiteral("DoInsertRememberStringAction"));
  insert->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  connect(insert, &QAction::triggered, this, [this] { DoInsertRememberString(); });
  auto* search = edit->addAction(tr("Search Memos for Remembered String"));
  search->setObjectName(QStringLiteral("DoRememberAction"));
  connect(search, &QAction::triggered, this, [this] { DoRemember(); });
}

void Calcndar::refuse(const QString& why) {
  // The reason stays on the status line for 10000 ms, which is ten seconds.
  window_->statusBar()->showMessage(why, 10000);
  sound("Basso");
}

QTextEdit* Calcndar::memoSheetField() const { return memoSheet_ ? memoSheet_->toggleMemoField() : nullptr; }

// Only the main memo or the memo sheet field count. Focus anywhere else, including the finder,
// gives null.
QTextEdit* Calcndar::focusedTextView() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus == window_->documentView()) return window_->documentView();
  if (focus && focus == memoSheetField()) return memoSheetField();
  return nullptr;
}

// ---------------------------------------------------------------- which view is open

int Calcndar::setToggleStatus(int status) {
  // A return to the view that was open just before leaves beforeSheet_ alone. For example, with
  // the sheet open (1) and beforeSheet_ 1, opening the picture (5) keeps beforeSheet_ at 1.
  const int old = toggleStatus_;
  // An old status of 0 never takes this path, so closing everything still records 0 as the
  // previous view when the next one opens.
  if (beforeSheet_ == old && old != 0) {
    toggleStatus_ = status;
    return old;
  }
  // Setting the same status again does not overwrite beforeSheet_ with itself.
  if (old != status) beforeSheet_ = old;
  toggleStatus_ = status;
  return old;
}

// Each open tool view is asked, by notification, to save its own memo. The memo sheet, the row
// memo, the finder text and every registered unsaved view are then saved whatever is open.
bool Calcndar::saveSideViewTexts() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  if (toggleStatus_ == 14) center.post(QStringLiteral("saveLauncherMemo"));
  if (toggleStatus_ == 10) center.post(QStringLiteral("saveBookMarkMemo"));
  if (toggleStatus_ == 15) center.post(QStringLiteral("sheetTableSaveAction"));
  // The returned result reflects only the memo sheet's save; the other saves report nothing back
  // here.
  const bool sheetSaved = saveMemoSheetDocument();
  if (Pravella_X) Pravella_X->saveDocAction();  // the row memo view under the month list
  center.post(QStringLiteral("saveTextOnFinderSheet"));
  // The drawers' and tool windows' editors, from the one list of views holding unsaved work.
  pravella::UnsavedWork::saveAll(pravella::SaveMoment::ViewsClose);
  return sheetSaved;
}

void Calcndar::closeAllToggleView() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  // The open view's memo is saved before it closes.
  saveSideViewTexts();
  if (memoSheet_) memoSheet_->hide();
  if (pictureDrawer_) pictureDrawer_->hide();
  // Entries whose dock widget has since been deleted are null through QPointer and are skipped.
  for (const QPointer<QDockWidget>& view : toolSideViews_)
    if (view) view->hide();
  center.post(QStringLiteral("stopSlideShow"));
  // Highlights placed in the main memo while a view was open are cleared along with the views.
  pravella::clearTemporaryHighlights(window_->documentView());
}

// A null view is ignored. Each view added here starts hidden and is hidden again by every
// closeAllToggleView.
void Calcndar::addSideView(QDockWidget* view) {
  if (!view) return;
  window_->addSideView(view);
  view->hide();
  toolSideViews_.emplace_back(view);
}

// All views close first. When the recorded previous view is the one already marked open, the
// method stops there with everything closed.
void Calcndar::openBeforeSheet() {
  closeAllToggleView();
  if (beforeSheet_ == toggleStatus_) return;
  const int status = beforeSheet_;
  // Only status 1 (memo sheet) and status 5 (picture drawer) have a view to show here. Any other
  // previous status is only recorded.
  if (status == 1 && SheetCanOpen.load() != 0 && memoSheet_) memoSheet_->show();
  if (status == 5 && SheetCanOpen.load() != 0 && pictureDrawer_) pictureDrawer_->show();
  // For example, with the picture open (5) and beforeSheet_ 1, the sheet opens and
  // setToggleStatus(1) stores 5 as previous. The next call then goes back to the picture.
  setToggleStatus(status);
}

void Calcndar::openMemoView() {
  // SheetCanOpen equal to 0 blocks every side view from opening; this toggle then does nothing at
  // all.
  if (SheetCanOpen.load() == 0) return;
  // A visible sheet is closed together with everything else, and the status drops to 0, meaning no
  // view is open.
  if (memoSheet_->isVisible()) {
    closeAllToggleView();
    setToggleStatus(0);
    return;
  }
  openMemoViewOpen();
}

void Calcndar::openMemoViewOpen() {
  if (SheetCanOpen.load() == 0) return;
  // Other views are closed, and their memos saved, before the sheet takes their place.
  closeAllToggleView();
  // A document too tall for the sheet is shown over it, read-only: the sheet holds none of it
  // and takes no typing (typed, it would be saved over that document).
  QTextEdit* field = memoSheetField();
  // Only a direct child of the field named "tallDocumentView" counts as the view laid over the
  // sheet.
  const auto* over =
      field->findChild<pravella::TallDocumentView*>(QStringLiteral("tallDocumentView"), Qt::FindDirectChildrenOnly);
  // While that view is showing, the field keeps whatever read-only state it already has.
  if (!over || !over->showing()) field->setReadOnly(false);
  memoSheet_->show();
  setToggleStatus(1);
}

void Calcndar::openDocumentOnMemo(const QString& path) {
  // Without the options controller there is no way to load the file, so nothing changes, not even
  // the open views.
  if (SheetCanOpen.load() == 0 || !calendarOption_) return;
  closeAllToggleView();
  // A missing file is found only after the views were closed, so they stay closed and the status
  // is unchanged.
  if (!QFileInfo::exists(path)) return;
  // The options controller saves the sheet's text, records the file in its history and reads
  // it; when the sheet cannot be saved the sheet keeps its text and stays closed.
  if (!calendarOption_->openDocumentOnMemoSheet(path)) return;
  memoSheet_->show();
  setToggleStatus(1);
}

// The focus is checked against the main window's own focus widget. Only the finder text view
// triggers the redirect; every other widget returns false and lets the caller go on.
bool Calcndar::redirectToFinder(const char* name) {
  QWidget* focus = window_->focusWidget();
  if (!finderTextView_ || focus != finderTextView_) return false;
  pravella::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
  return true;
}

// The focused view decides the target, tried in order: finder text, main memo, memo sheet, row
// memo view, and then any view registered through addDateStampView.
void Calcndar::pasteDateAction() {
  if (redirectToFinder("pasteDateInFinderText")) return;
  QWidget* focus = window_->focusWidget();
  if (focus == window_->documentView())
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("pasteDateInMainDoc"));
  else if (calendarOption_ && focus && focus == memoSheetField())
    calendarOption_->pasteDateAction_X();
  else if (Pravella_X && focus && focus == Pravella_X->subTextView())
    Pravella_X->pasteDateAction();
  else
    for (const auto& [view, paste] : dateStampViews_)
      if (view && focus == view) paste(false);
}

// This routes exactly like pasteDateAction but posts different notification names and passes true
// to registered views, asking them for the time as well.
void Calcndar::pasteDateTimeAction() {
  if (redirectToFinder("pasteDateTimeInFinderText")) return;
  QWidget* focus = window_->focusWidget();
  if (focus == window_->documentView())
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("pasteDateTimeInMainDoct"));
  else if (calendarOption_ && focus && focus == memoSheetField())
    calendarOption_->pasteDateTimeAction_X();
  else if (Pravella_X && focus && focus == Pravella_X->subTextView())
    Pravella_X->pasteDateTimeAction();
  else
    for (const auto& [view, paste] : dateStampViews_)
      if (view && focus == view) paste(true);
}

// Views are only ever added, never removed; the QPointer-free check `view &&` in the paste loops
// only guards against a null pointer passed in.
void Calcndar::addDateStampView(QWidget* view, std::function<void(bool)> paste) {
  dateStampViews_.emplace_back(view, std::move(paste));
}

void Calcndar::autoIndent() {
  // The options controller's idea of the focused view is used here, not focusedTextView. A missing
  // controller or no focused view gives the "Basso" sound and no indent.
  QTextEdit* view = calendarOption_ ? calendarOption_->focusedTextView() : nullptr;
  if (!view) {
    sound("Basso");
    return;
  }
  calendarOption_->DoAutoIndent(view);
  sound("Tink");
}

// The picture drawer opens without closing other views first, and the status becomes 5, which
// openBeforeSheet later reopens.
void Calcndar::showPictureView(const QImage& image) {
  if (SheetCanOpen.load() == 0) return;
  pictureDrawer_->showImage(image);
  pictureDrawer_->show();
  setToggleStatus(5);
}

// ---------------------------------------------------------------- memo menu buttons

void Calcndar::memoMenuButtonsAction(int tag) {
  // Tags outside menuScriptFileName_ are ignored, so a button with no slot there does nothing.
  if (tag < 0 || tag >= static_cast<int>(menuScriptFileName_.size())) return;
  const QString script = menuScriptFileName_[tag];
  auto& center = pravella::NotificationCenter::defaultCenter();
  // A script shorter than two characters counts as unset. Buttons 0-9 then post their built-in
  // function, for example tag 7 posts "cal_noDurty", while tags from 10 upward do nothing.
  if (script.size() < 2) {
    if (tag < 10) center.post(QString::fromLatin1(kButtonFunctions[tag]));
    return;
  }
  // A button may carry a one-line program instead of a file name.
  pravella::runMenuScript(script, window_);
}

void Calcndar::executeCommandScript(const QString& name) {
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Names are looked up in the command scripts folder. When no file of that name exists, the name
  // itself is run as the program text.
  const QString path = pravella::paths::commandScripts() + QLatin1Char('/') + name;
  if (QFileInfo::exists(path)) {
    bool ok = false;
    const QString text = pravella::plainTextOfRichTextFile(path, &ok);
    // A file that cannot be read as rich text posts nothing, and the name is not run in its place
    // either.
    if (ok) center.post(QStringLiteral("calculationOnCommandScript"), text);
    return;
  }
  center.post(QStringLiteral("calculationOnCommandScript"), name);
}

// ---------------------------------------------------------------- small actions

int Calcndar::calcDocLines() const {
  // The count is the number of newline-separated pieces. Empty text gives 1, "a\nb" gives 2, and
  // "a\n" also gives 2.
  return static_cast<int>(window_->documentView()->toPlainText().split(QLatin1Char('\n')).size());
}

void Calcndar::showNumOfTextSize() {
  // characterCount includes the document's closing paragraph separator. Subtracting one gives the
  // visible length, so an empty memo shows 0.
  const int length = window_->documentView()->document()->characterCount() - 1;
  numOfTextSizeField_->setText(QString::number(length));
}

void Calcndar::textViewDidChangeSelection() {
  const QTextCursor c = window_->documentView()->textCursor();
  // Without a selection, start and end are equal, so the count shows 0.
  numOfSelectedTextSizeField_->setText(QString::number(c.selectionEnd() - c.selectionStart()));
}

void Calcndar::dispDocumentView() {
  // With no shown document, the date is computed from a path inside the selected day's folder
  // instead of from a document's path.
  setDocBackGroundColor(compSelectedDocumentDate(
      nowDisplayedDocument_.isEmpty() ? dayFolder() + QStringLiteral("/x") : nowDisplayedDocument_));
  // The viewport is repainted so the new background colour appears at once.
  window_->documentView()->viewport()->update();
}

// A worked example: in "see <tab1> x" with the caret at index 6, the scan back finds '<' at 4 and
// the scan forward finds '>' at 9. The method then posts "tab1", which is mid(5, 4).
bool Calcndar::checkSheetTable() {
  mainTextView* memo = window_->documentView();
  const QString text = memo->toPlainText();
  // The start of the selection: a double click has selected the name's word. A caret after the
  // text's last character looks at that character, so a name that ends the text is still found.
  const int length = static_cast<int>(text.size());
  // For empty text, length - 1 is -1: the scan back never runs, open stays -1, and the method
  // returns false.
  const int cursor = std::min(memo->textCursor().selectionStart(), length - 1);
  int open = -1;
  for (int i = cursor; i >= 0; --i) {
    const QChar c = text[i];
    if (c == QLatin1Char('<')) {
      open = i;
      break;
    }
    // A newline, space or tab before any '<' ends the scan back, so a name cannot span a word
    // break.
    if (c == QLatin1Char('\n') || c == QLatin1Char(' ') || c == QLatin1Char('\t')) break;
  }
  int close = -1;
  // The forward scan also stops at '\r' and starts no earlier than index 0, even when the cursor
  // was clamped to -1.
  for (int i = std::max(cursor, 0); i < length; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('>')) {
      close = i;
      break;
    }
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' ') || c == QLatin1Char('\t'))
      break;
  }
  if (open < 0 || close < 0 || close <= open) return false;
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("sheetTableOpenAction"),
                                                     text.mid(open + 1, close - open - 1));
  return true;
}

// ---------------------------------------------------------------- observers

void Calcndar::registerDocumentObservers() {
  using pravella::Notification;
  // Every observer is registered with this as owner; the destructor removes all of them in one
  // call through removeObservers(this).
  auto& center = pravella::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // Documents and history.
  on("cal_new", [this](Notification&) { newDocument(); });
  on("mainTextViewDidChange", [this](Notification&) { textDidChange(); });
  on("adjustSaveDurtyButton", [this](Notification&) { adjustSaveDurtyButton(); });
  on("cal_adjustSaveDurtyButton", [this](Notification&) { adjustSaveDurtyButton(); });
  on("cal_noDurty", [this](Notification&) { noDurtyAction(); });
  // A colour number that is not an integer arrives as 0, because intValue falls back to 0.
  on("cal_changeFileTableForeColor", [this](Notification& n) { changeTableFontForeColor(intValue(n.text)); });
  on("cal_toggleTableFontForeColor", [this](Notification&) { toggleTableFontForeColor(); });
  on("cal_clickNumberOnDiaryFileTable",
     [this](Notification& n) { clickNumberOnDiaryFileTable_ = intValue(n.text); });
  on("cal_clearHistory", [this](Notification&) { clearHistoryAction(); });
  on("cal_beforeMemo", [this](Notification&) { beforeDocumentAction(); });
  on("cal_nextMemo", [this](Notification&) { afterDocumentAction(); });
  on("cal_adjustRirekiButton", [this](Notification&) { adjustRirekiButton(); });
  on("showNumOfTextSize", [this](Notification&) { showNumOfTextSize(); });
  // Documents moved, renamed or trashed in another view (the finder): the day's list follows.
  // The history and the recent memos name it where it is now, or let it go.
  on(pravella::kDocumentMovedNotification, [this](Notification& n) {
    // The lists are updated only when the old and new paths are both present. The day's list is
    // refreshed in either case.
    if (n.strings.size() >= 2) followMovedInLists(n.strings.at(0), n.strings.at(1));
    refreshDiaryFilesAfterMove();
  });
  on(pravella::kDocumentTrashedNotification, [this](Notification& n) {
    dropTrashedFromLists(n.text);
    refreshDiaryFilesAfterMove();
  });
  // A picture window's resized picture goes into the main memo, over a selected picture.
  on("pasteImageToDocument", [this](Notification& n) {
    QTextCursor cursor = window_->documentView()->textCursor();
    // A failed paste leaves the memo's cursor, text and sound unchanged. On success the moved
    // cursor is set back on the view.
    if (!pravella::pastePictureFile(cursor, n.text)) return;
    window_->documentView()->setTextCursor(cursor);
    sound("Tink");
  });
  on("cal_openWithTextEdit", [this](Notification&) {
    if (nowDisplayedDocument_.isEmpty()) return;
    const QFileInfo info(nowDisplayedDocument_);
    openWithDesktop(info.absolutePath(), info.fileName());
  });
  on("cal_openFolder", [this](Notification&) {
    // A shown document that still exists opens its own folder. Otherwise the selected day's folder
    // is created if needed and opened.
    if (!nowDisplayedDocument_.isEmpty() && QFileInfo::exists(nowDisplayedDocument_)) {
      const QFileInfo info(nowDisplayedDocument_);
      openWithDesktop(info.absolutePath(), info.absolutePath());
      sound("Tink");
    } else {
      // Asked for by name, the day's folder is made when it has none yet.
      makeSelectedDayFolder(selectedDay_);
      openWithDesktop(dayFolder(), dayFolder());
    }
  });

  // Side views.
  on("cal_getOpenedSheet", [this](Notification&) { pravella::answerNumber(toggleStatus_); });
  // All three close notifications run the same full close, which also saves the open views' memos.
  for (const char* name : {"cal_closeMemoSheet", "cal_closeSheet", "cal_closeToolSheet"})
    on(name, [this](Notification&) { closeAllToggleView(); });
  on("cal_toggleMemoSheet", [this](Notification&) { openMemoView(); });
  on("cal_openMemoSheet", [this](Notification&) { openMemoViewOpen(); });
  on("openDocumentOnMemo", [this](Notification& n) { openDocumentOnMemo(n.text); });

  // Memo menu buttons.
  on("cal_setDocMenuSctipt", [this](Notification& n) {
    // The payload is "button\tscript" with buttons counted from 1, so "3\tdaily" stores "daily" at
    // index 2.
    const auto f = fields(n.text, 2);
    if (!f) return;
    const int k = intValue(f->at(0));
    // Numbers outside 1-10, including a field that is not an integer and so reads as 0, are
    // ignored.
    if (k >= 1 && k <= 10) menuScriptFileName_[k - 1] = f->at(1);
  });
  on("cal_setDocMenuTitle", [this](Notification& n) {
    const auto f = fields(n.text, 2);
    if (!f) return;
    // Only buttons 1-10 can be retitled this way. Setting a title also makes the button visible.
    const int k = intValue(f->at(0));
    if (k >= 1 && k <= 10)
      if (QAbstractButton* b = window_->memoMenuButtons()->button(k - 1)) {
        b->setText(f->at(1));
        b->setVisible(true);
      }
  });
  // The payload has three fields: button number, title and script. Numbers 1-20 are accepted here,
  // against 1-10 for the title-only and script-only commands.
  on("cal_setDocMenuButton", [this](Notification& n) {
    const auto f = fields(n.text, 3);
    if (!f) return;
    const int k = intValue(f->at(0));
    if (k < 1 || k > 20) return;
    if (QAbstractButton* b = window_->memoMenuButtons()->button(k - 1)) {
      b->setText(f->at(1));
      b->setVisible(true);
    }
    menuScriptFileName_[k - 1] = f->at(2);
  });
  // An out-of-range number or a missing button answers an empty title rather than failing.
  on("cal_getDocMenuTitle", [this](Notification& n) {
    const int k = intValue(n.text);
    QString title;
    if (k >= 1 && k <= 10)
      if (QAbstractButton* b = window_->memoMenuButtons()->button(k - 1)) title = b->text();
    pravella::answerString(title);
  });
  // Each stored number follows the awakeFromNib convention: n > 0 means memo menu button tag n -
  // 1, and a negative number means a separate button.
  on("cal_setSaveButtonNumber", [this](Notification& n) { saveButtonNumber_ = intValue(n.text); });
  on("cal_setNoDurtyButtonNumber", [this](Notification& n) { mihensyuButtonNumber_ = intValue(n.text); });
  on("cal_setBeforeyButtonNumber", [this](Notification& n) { beforeButtonNumber_ = intValue(n.text); });
  on("cal_setNextButtonNumber", [this](Notification& n) { afterButtonNumber_ = intValue(n.text); });
  on("cal_setAllMemoButtonEnable", [this](Notification&) {
    // Only tags 0-9 are re-enabled, which includes the save button that awakeFromNib disabled.
    for (int tag = 0; tag < 10; ++tag)
      if (QAbstractButton* b = window_->memoMenuButtons()->button(tag)) b->setEnabled(true);
  });
  on("cal_executeCommandScript", [this](Notification& n) { executeCommandScript(n.text); });

  // Memo commands: they act on the memo sheet, not on the main memo. Answers go onto the
  // running program's stack.
  namespace dc = pravella::doc_commands;
  // Each of these commands works on memoSheetField(), never on the main memo. A value answered
  // here comes from the sheet.
  on("cal_getAllMemo", [this](Notification&) { dc::answerAllText(memoSheetField()); });
  on("cal_getSelectedMemo", [this](Notification&) { dc::answerSelectedText(memoSheetField()); });
  on("cal_getMemoSelectedRange", [this](Notification&) { dc::answerSelectedRange(memoSheetField()); });
  on("cal_getMemoLength", [this](Notification&) { dc::answerLength(memoSheetField()); });
  on("cal_setMemoSelectedAll", [this](Notification&) { dc::selectAll(memoSheetField()); });
  on("cal_setMemoSelectedRange", [this](Notification& n) { dc::selectRange(memoSheetField(), n.text); });
  on("cal_memoCopy", [this](Notification&) { memoSheetField()->copy(); });
  on("cal_memoCut", [this](Notification&) { memoSheetField()->cut(); });
  // Pasting goes through pasteIntoView and not through QTextEdit::paste, so the same checks as a
  // user's paste apply.
  on("cal_memoPaste", [this](Notification&) { pravella::pasteIntoView(memoSheetField()); });
  on("cal_insertTextToMemo", [this](Notification& n) { dc::insertText(memoSheetField(), n.text); });
  on("cal_pasteToMemoFromDoc", [this](Notification&) {
    mainTextView* memo = window_->documentView();
    // The main memo's own cursor is kept and set back at the end, so its selection stays as it
    // was.
    const QTextCursor kept = memo->textCursor();
    QTextCursor source = kept;
    // With nothing selected, the whole main memo is copied.
    if (!source.hasSelection()) source.select(QTextCursor::Document);
    // Put in at once, as a paste is: too much of it is refused with its size, as a key's is.
    const qsizetype length = source.selectionEnd() - source.selectionStart();
    // An insertion the sheet refuses reports its size as an error and fails the running command,
    // and nothing is inserted.
    if (pravella::refusedProgramInsert(memoSheetField(), length)) {
      error_disp(pravella::tooLongToPasteMessage(length).toStdString());
      pravella::failCommand();
      return;
    }
    // The fragment keeps its formatting and goes in at the sheet's current cursor.
    memoSheetField()->textCursor().insertFragment(source.selection());
    memo->setTextCursor(kept);
  });
  on("cal_getDocumentPath", [this](Notification&) { pravella::answerString(nowDisplayedDocument_); });
  on("cal_dispDocumentView", [this](Notification&) { dispDocumentView(); });
  on("cal_buildAmModeObject", [this](Notification& n) {
    // Text shorter than 8 characters is not used. For example, "abc" is replaced by the main
    // memo's whole plain text.
    const QString text = n.text.size() < 8 ? window_->documentView()->toPlainText() : n.text;
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("buildAmModeObject"), text);
  });
}
