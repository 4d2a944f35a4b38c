/*
 * Runs the calendar window's Find and Replace panel: it builds the fields and buttons, answers
 * named notifications and menu items, and runs finds, replaces, line-end cleanups and Highlight
 * All on the view that targetView picks. Next and Previous go through findFromSelection, where
 * round_ lets a search that just stopped at an end go round on the next try. Replace All runs at
 * once in replaceAllFrom, except on a long memo: there replaceAllClicked finds the matches on a
 * thread, replaceStep puts them in over several timer turns, and endReplace ends the run. While
 * replaceRun_ is set, the other buttons and menu items do nothing. numOfReplacedField_ keeps a
 * running count that resets to 0 on Next, on opening the sheet and on a new find or replace text.
 */
#include "tools/text/ui/cal_doc_search.h"

#include <QApplication>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "diary/diary_globals.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/parked_edit_step.h"
#include "editors/ui/temporary_highlights.h"
#include "lang/builtins/command_bridge.h"
#include "platform/notification_center.h"
#include "platform/ui/selected_text.h"
#include "tools/text/find_replace.h"

using pravella::findtext::documentText;

// A highlight-all under way: the text as it was searched, and the hits so far.
struct CalDocSearch::HighlightRun {
  // Goes null if the view is destroyed; highlightStep then searches no further and adds no marks.
  QPointer<QTextEdit> view;
  // A copy of the document's text taken when the run starts, so the hits are positions in that
  // copy.
  QString text, find;
  int number = 0;  // which highlight-all it is: a step left over from an earlier one is dropped
  // Where the next span's search starts; findAll returns the position after the span it searched.
  qsizetype next = 0;
  // Start positions of the matches, each find.size() characters long.
  std::vector<int> hits;
  // Disconnected in stopHighlighting, so a finished run's watcher cannot stop a later run.
  QMetaObject::Connection edited;
};

namespace {
// The characters searched in one turn of the event loop (some milliseconds).
constexpr qsizetype kHighlightSpan = 1 << 20;
}  // namespace

// Only builds the panel; the notifications are hooked up later, in awakeFromNib.
CalDocSearch::CalDocSearch(QTextEdit* documentField, QWidget* calendarWindow, Host host, QObject* parent)
    : QObject(parent), documentField_(documentField), host_(std::move(host)) {
  // The default is the application's focus widget, so targetView always has a way to ask for the
  // focus.
  if (!host_.focusWidget) host_.focusWidget = [] { return QApplication::focusWidget(); };
  buildPanel(calendarWindow);
}

// The state of a Replace All that goes in steps, owned by replaceRun_.
struct CalDocSearch::ReplaceRun {
  // Setting stop lets the finder thread's search return early, and the join waits for it;
  // destroying a std::thread that is still joinable calls std::terminate.
  ~ReplaceRun() {
    stop = true;
    if (finder.joinable()) finder.join();
  }
  // replaceStep compares these two to notice that the view now shows another document.
  QPointer<QTextEdit> view;
  QPointer<QTextDocument> document;
  int number = 0;
  int revision = 0;  // the document's when its matches were looked for
  // The count shown in numOfReplacedField_ at the start; endReplace adds the number applied to it.
  int before = 0;
  // Set by Stop, by a changed memo or by a failed apply; the end message then says the run
  // stopped.
  bool stopped = false;
  // Set once all edits are in, so that the next timer turn ends the run instead of applying more.
  bool finishing = false;  // all in
  // The matches are looked for on a copy of the text, on a thread of their own.
  std::thread finder;
  // Written on the main thread and read by the finder thread.
  std::atomic<bool> stop = false;
  std::unique_ptr<pravella::findtext::ReplaceAllEdits> edits;
  // Engaged on the first step and reset in endReplace, which gives the layout back.
  std::optional<pravella::ParkedEditStep> parked;
  // Started with interval 0 once the edits arrive; each timeout runs replaceStep in its own event
  // loop turn.
  QTimer timer;
};

// A run is stopped first, because endReplace still uses the panel's widgets. Observers are removed
// so that no notification reaches a destroyed object. The dock owns panel_ as a child, so deleting
// the dock deletes both.
CalDocSearch::~CalDocSearch() {
  stopReplace();
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  if (sheet_)
    delete sheet_;
  else
    delete panel_;
}

void CalDocSearch::buildPanel(QWidget* parent) {
  // The search sheet of the main window; without side views, a tool window over the calendar
  // window. Either keeps the texts while hidden.
  if (host_.addSideView) {
    sheet_ = new QDockWidget(tr("Find and Replace"), parent);
    sheet_->setObjectName(QStringLiteral("searchToggleView"));
    panel_ = new QWidget(sheet_);
    sheet_->setWidget(panel_);
  } else {
    // Qt::Tool makes a floating tool window over the calendar window.
    panel_ = new QWidget(parent, Qt::Tool);
    panel_->setWindowTitle(tr("Find"));
  }
  panel_->setObjectName(QStringLiteral("findPanel"));
  findStringField_ = new QLineEdit(panel_);
  findStringField_->setObjectName(QStringLiteral("findStringField"));
  replaceStringField_ = new QLineEdit(panel_);
  replaceStringField_->setObjectName(QStringLiteral("replaceStringField"));
  // The count is kept as text; replaceAllFrom and replaceAllClicked read it back with toInt and
  // add to it.
  numOfReplacedField_ = new QLineEdit(QStringLiteral("0"), panel_);
  numOfReplacedField_->setObjectName(QStringLiteral("numOfReplacedField"));
  numOfReplacedField_->setReadOnly(true);
  progressBar_ = new QProgressBar(panel_);
  progressBar_->setObjectName(QStringLiteral("findProgressBar"));
  progressBar_->setTextVisible(false);
  numOfReplacedField_->setToolTip(
      tr("Replacements since the sheet was opened, Next was used, or the find or replace text changed"));
  replaceNoteField_ = new QLabel(panel_);
  replaceNoteField_->setObjectName(QStringLiteral("replaceNoteField"));
  replaceNoteField_->setWordWrap(true);
  // The open sheet closes the memo sheet; its menu items reach that one.
  auto* where = new QLabel(
      tr("Works on the main memo. For the memo sheet, click in it and choose Tools > Replace All "
         "(Ctrl+Shift+H), Find Next or Find Previous: they use the texts here."),
      panel_);
  where->setObjectName(QStringLiteral("findTargetNote"));
  where->setWordWrap(true);

  auto* fields = new QFormLayout;
  fields->addRow(tr("Find:"), findStringField_);
  fields->addRow(tr("Replace:"), replaceStringField_);
  fields->addRow(tr("Replaced so far:"), numOfReplacedField_);
  auto* buttons = new QGridLayout;
  // Button titles paired with member-function pointers. The order sets the grid: entry i goes to
  // row i/2, column i%2, so "Replace All" (i = 3) sits at row 1, column 1.
  const struct {
    const char* title;
    void (CalDocSearch::*action)();
  } actions[] = {
      {"Next", &CalDocSearch::goSearchAction},
      {"Previous", &CalDocSearch::backSearchAction},
      {"Replace && Next", &CalDocSearch::replaceAndNextAction},
      {"Replace All", &CalDocSearch::replaceAllAction},
      {"Highlight All", &CalDocSearch::findOnByDocSelectedString},
      {"Use Selection for Find", &CalDocSearch::findStringFromDocAction},
      {"Use Selection for Replace", &CalDocSearch::replaceStringFromDocAction},
      {"CRLF to LF", &CalDocSearch::changeCRLFtoLFAction},
      {"Line Ends to LF", &CalDocSearch::changeReturnAction},
      {"No Empty Lines", &CalDocSearch::deleteDoubleReturnAction},
      {"One Empty Line at Most", &CalDocSearch::deleteTripleReturnAction},
  };
  int i = 0;
  for (const auto& a : actions) {
    auto* b = new QPushButton(tr(a.title), panel_);
    // Replace All goes to replaceAllClicked, which also acts as Stop during a run, so it must not
    // wait on replacing().
    if (a.action == &CalDocSearch::replaceAllAction) {
      replaceAllButton_ = b;
      connect(b, &QPushButton::clicked, this, &CalDocSearch::replaceAllClicked);
    } else {
      // While a Replace All goes on in steps, the other buttons wait.
      connect(b, &QPushButton::clicked, this, [this, action = a.action] {
        if (!replacing()) (this->*action)();
      });
    }
    buttons->addWidget(b, i / 2, i % 2);
    ++i;
  }
  auto* layout = new QVBoxLayout(panel_);
  layout->addWidget(where);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->addWidget(progressBar_);
  layout->addWidget(replaceNoteField_);
  // Return in the find field acts as Next.
  connect(findStringField_, &QLineEdit::returnPressed, this, &CalDocSearch::goSearchAction);
  // A new text typed starts the count again, as a program's setting of it does.
  for (QLineEdit* field : {findStringField_, replaceStringField_})
    connect(field, &QLineEdit::textEdited, this, [this] { numOfReplacedField_->setText(QStringLiteral("0")); });
}

// Hooks each named notification to its action. The side view is added here, not in the
// constructor.
void CalDocSearch::awakeFromNib() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  using pravella::Notification;
  // Captures center by reference, so it is used only inside this function.
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  on("cal_findFoward", [this](Notification&) { goSearchAction(); });
  on("cal_findBackward", [this](Notification&) { backSearchAction(); });
  on("cal_replaceAndNext", [this](Notification&) { replaceAndNextAction(); });
  on("cal_replaceString", [this](Notification&) { replaceAllAction(); });
  on("cal_changeCRLFtoLF", [this](Notification&) { changeCRLFtoLFAction(); });
  on("cal_changeReturn", [this](Notification&) { changeReturnAction(); });
  on("cal_deleteDoubleReturn", [this](Notification&) { deleteDoubleReturnAction(); });
  on("cal_deleteTripleReturn", [this](Notification&) { deleteTripleReturnAction(); });
  // The notification's text becomes the field's text, and the count restarts.
  on("cal_setFindString", [this](Notification& n) { setFindStringForControl(n.text); });
  on("cal_setReplaceString", [this](Notification& n) { setReplaceStringForControl(n.text); });
  // The get requests are answered through answerString.
  on("cal_getFindString", [this](Notification&) { pravella::answerString(findStringField_->text()); });
  on("cal_getReplaceString", [this](Notification&) { pravella::answerString(replaceStringField_->text()); });
  // With true, an open sheet is closed; with false, the sheet is always opened.
  on("cal_toggleToolSheet", [this](Notification&) { openSearchSheetAction(true); });
  on("cal_openToolSheet", [this](Notification&) { openSearchSheetAction(false); });
  if (sheet_) host_.addSideView(sheet_);
}

// Find Next and Find Previous wait during a run, as the buttons do. The Replace All item, whose
// shortcut is Ctrl+Shift+H, goes to replaceAllClicked, so the same keys stop a run.
void CalDocSearch::addMenuItems(QMenu* menu) {
  QAction* next = menu->addAction(tr("Find Next"));
  next->setObjectName(QStringLiteral("goSearchAction"));
  next->setShortcuts(pravella::FindRound::nextKeys());
  connect(next, &QAction::triggered, this, [this] {
    if (!replacing()) goSearchAction();
  });
  QAction* previous = menu->addAction(tr("Find Previous"));
  previous->setObjectName(QStringLiteral("backSearchAction"));
  previous->setShortcuts(pravella::FindRound::previousKeys());
  connect(previous, &QAction::triggered, this, [this] {
    if (!replacing()) backSearchAction();
  });
  replaceAllItem_ = menu->addAction(tr("&Replace All"));
  replaceAllItem_->setObjectName(QStringLiteral("replaceAllAction"));
  replaceAllItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
  connect(replaceAllItem_, &QAction::triggered, this, &CalDocSearch::replaceAllClicked);
}

// The dock opens through openSearchSheetAction so that other toggle views close and the status is
// set.
void CalDocSearch::showPanel() {
  if (sheet_) return openSearchSheetAction(false);
  panel_->show();
  panel_->raise();
  findStringField_->setFocus();
}

// The dock counts as open unless it was hidden; the tool window counts as open only while visible.
bool CalDocSearch::isSheetOpen() const { return sheet_ ? !sheet_->isHidden() : panel_->isVisible(); }

// The selection is read before anything is shown, and later becomes the find text if it is not
// empty. When SheetCanOpen holds 0, nothing happens, not even the count reset.
void CalDocSearch::openSearchSheetAction(bool toggle) {
  const QString selected = pravella::selectedPlainText(documentField_);
  if (SheetCanOpen.load() == 0) return;
  numOfReplacedField_->setText(QStringLiteral("0"));
  // A toggle on an open sheet closes it. The tool window is not a toggle view, so it is hidden
  // here.
  if (toggle && isSheetOpen()) {
    if (host_.closeAllToggleView) host_.closeAllToggleView();
    if (!sheet_) panel_->hide();
    return;
  }
  // Other toggle views are closed before this one shows.
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  QWidget* shown = sheet_ ? static_cast<QWidget*>(sheet_) : panel_;
  shown->show();
  shown->raise();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleStatus);
  if (!selected.isEmpty()) findStringField_->setText(selected);
  findStringField_->setFocus();
}

// The memo sheet or the finder view is chosen only while it has the focus; otherwise the main
// memo, which may be null.
QTextEdit* CalDocSearch::targetView() const {
  QWidget* focus = host_.focusWidget ? host_.focusWidget() : nullptr;
  if (focus && memoTextView_ && focus == memoTextView_) return memoTextView_;
  if (focus && finderTextView_ && focus == finderTextView_) return finderTextView_;
  return documentField_;
}

// While the month drawer is open and gives a search text, Next and Previous look for that text.
// Replacing always uses the field.
QString CalDocSearch::findText() const {
  if (host_.monthDrawerOpen && host_.monthDrawerOpen() && host_.monthSearchText)
    return host_.monthSearchText();
  return findStringField_->text();
}

// Plays nothing when the host gives no playSound.
void CalDocSearch::sound(const char* name) {
  if (host_.playSound) host_.playSound(name);
}

// Every view marks an edit; only the main memo also posts the notification for its save button.
void CalDocSearch::edited(QTextEdit* view) {
  if (host_.markEdited) host_.markEdited();
  // Only the main memo has the calendar's save button.
  if (view == documentField_)
    pravella::NotificationCenter::defaultCenter().post(QStringLiteral("adjustSaveDurtyButton"));
}

// Positions are cast to int for QTextCursor. The selection is set only once the layout has reached
// at + length.
void CalDocSearch::selectAndShow(QTextEdit* view, qsizetype at, qsizetype length) {
  // A match far down a long memo is shown once the memo is laid out down to it, in short steps.
  pravella::LongMemoMoves::walkThen(view, static_cast<int>(at + length), [view, at, length] {
    QTextCursor c(view->document());
    c.setPosition(static_cast<int>(at));
    c.setPosition(static_cast<int>(at + length), QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    view->ensureCursorVisible();
  });
}

// A selection of length 0 places the caret.
void CalDocSearch::caretTo(QTextEdit* view, qsizetype at) { selectAndShow(view, at, 0); }

// Using Next restarts the count. A find text longer than the whole text cannot match, so it
// reports no match without searching.
void CalDocSearch::goSearchAction() {
  QTextEdit* view = targetView();
  if (!view) return;
  numOfReplacedField_->setText(QStringLiteral("0"));
  const QString find = findText();
  const QString text = documentText(*view->document());
  if (find.isEmpty()) return nothingToFind(view);
  if (find.size() > text.size()) {
    sound("Pong2003");
    return sayFound(view, pravella::FindRound::noMatchMessage(find));
  }
  findFromSelection(view, find, text, false);
}

void CalDocSearch::backSearchAction() {
  QTextEdit* view = targetView();
  if (!view) return;
  const QString find = findText();
  if (find.isEmpty()) return nothingToFind(view);
  findFromSelection(view, find, documentText(*view->document()), true);
}

// Searching forward starts at the end of the selection; backward, at start - find.size(). When
// goesRound says this repeats a search that just stopped, it starts from the far end instead.
// Example: text "abcabc", find "abc", selection 3..6, backward: from = 0, a match at 0. With
// selection 0..3, from = -3 and there is no search. Going round backward, from = 6 - 3 = 3.
void CalDocSearch::findFromSelection(QTextEdit* view, const QString& find, const QString& text, bool backwards) {
  using pravella::FindRound;
  const QTextCursor selection = view->textCursor();
  const int start = selection.selectionStart(), end = selection.selectionEnd();
  const bool round = round_.goesRound(view->document(), view->document()->revision(), find, backwards, start, end);
  qsizetype at = -1;
  if (backwards) {
    // A match must end at or before the start of the selection.
    const qsizetype from = round ? text.size() - find.size() : start - find.size();
    if (from >= 0) at = pravella::findtext::findBackward(text, find, from);
  } else {
    at = pravella::findtext::findForward(text, find, round ? 0 : end);
  }
  // A match clears round_, so the next miss starts a new round.
  if (at >= 0) {
    round_.clear();
    selectAndShow(view, at, find.size());
    return sayFound(view, round ? FindRound::wentRoundMessage(backwards) : QString());
  }
  // On a miss it tells three cases apart: no match anywhere, the only match already selected, and
  // no more in this direction.
  sound("Basso");
  const qsizetype first = pravella::findtext::findForward(text, find, 0);
  if (first < 0) return sayFound(view, FindRound::noMatchMessage(find));
  // Example: text "xaby", find "ab", selection 1..3: first = 1 = start, the length is 2 and
  // nothing matches from 2, so "only match".
  if (first == start && end - start == find.size() && pravella::findtext::findForward(text, find, first + 1) < 0)
    return sayFound(view, FindRound::onlyMatchMessage(find));
  // Records the miss, so that the same search repeated at once on the unchanged document goes
  // round.
  round_.stopped(view->document(), view->document()->revision(), find, backwards, start, end);
  sayFound(view, FindRound::noMoreMessage(backwards));
}

// A message is kept in findSaid_ and shown. An empty message clears the note and status bar only
// while they still show that message, so a later note from something else stays.
void CalDocSearch::sayFound(QTextEdit* view, const QString& message) {
  if (!message.isEmpty()) {
    findSaid_ = message;
    return say(view, message);
  }
  if (findSaid_.isEmpty()) return;
  // What the last find said is over: found now.
  if (replaceNoteField_->text() == findSaid_) replaceNoteField_->clear();
  auto* window = qobject_cast<QMainWindow*>(view->window());
  if (window && window->statusBar() && window->statusBar()->currentMessage() == findSaid_)
    window->statusBar()->clearMessage();
  findSaid_.clear();
}

// The current selection, whatever it holds, is replaced with the replace text; the next match is
// then searched from the caret. It uses the field's find text, not findText.
void CalDocSearch::replaceAndNextAction() {
  QTextEdit* view = targetView();
  if (!view) return;
  // Steps still pending on the view go in before the cursor is used.
  pravella::finishStepsNow(view);
  const QString find = findStringField_->text();
  // An empty find text, or one longer than the memo, only gives a sound.
  if (find.isEmpty() || find.size() > documentText(*view->document()).size()) return sound("Pong2003");
  QTextCursor c = view->textCursor();
  c.insertText(replaceStringField_->text());
  view->setTextCursor(c);
  edited(view);
  findFromSelection(view, find, documentText(*view->document()), false);
}

// Replaces every match at once and returns false when there is no view or the replace is refused.
// Each replacement adds to the running count.
bool CalDocSearch::replaceAllFrom(const QString& find, const QString& replacement, QTextEdit* view) {
  if (!view) return false;
  pravella::finishStepsNow(view);
  const int before = numOfReplacedField_->text().toInt();
  const qsizetype length = documentText(*view->document()).size();
  if (pravella::findtext::replaceAllRefused(documentText(*view->document()), find, replacement)) {
    refused(view, find, replacement);
    return false;
  }
  replaceNoteField_->clear();  // it told of an earlier one in steps
  // The first range is the text length minus the find length minus 1, at least 0: 10 characters
  // and "abc" give 0..6. The progress callback may then reset the maximum.
  progressBar_->setRange(0, static_cast<int>(std::max<qsizetype>(0, length - find.size() - 1)));
  // A long memo takes the matches with its layout parked, laid out again lazily after them.
  std::optional<pravella::ParkedEditStep> parked;
  // A negative count adds nothing to the total, and only a count of 1 or more marks the memo
  // edited.
  const int count = pravella::findtext::replaceAll(
      *view->document(), find, replacement,
      [this](qsizetype maximum, qsizetype value) {
        progressBar_->setMaximum(static_cast<int>(maximum));
        progressBar_->setValue(static_cast<int>(value));
        progressBar_->repaint();
      },
      [&parked, view] { parked.emplace(view); });
  // The layout is given back before the caret is placed at the top.
  parked.reset();
  progressBar_->setValue(0);
  sound("Purr");
  caretTo(view, 0);
  numOfReplacedField_->setText(QString::number(before + std::max(0, count)));
  if (count >= 1) edited(view);
  return true;
}

void CalDocSearch::replaceAllAction() {
  replaceAllFrom(findStringField_->text(), replaceStringField_->text(), targetView());
}

// A negative total means the matches are still being looked for. Otherwise, for example, done 3
// and all 10 give "3 of 10".
QString CalDocSearch::replacingMessage(int done, int all) {
  if (all < 0)
    return tr("Replacing\u2026 looking for the matches: Stop (here, in Find and Replace, Ctrl+Shift+H or Escape) "
              "ends it; what you type goes in after it.");
  return tr("Replacing\u2026 %1 of %2: Stop (here, in Find and Replace, Ctrl+Shift+H or Escape) ends it, what "
            "is replaced kept; what you type goes in after it.")
      .arg(done)
      .arg(all);
}

// Not stopped: the number done. Stopped before the matches were known: nothing replaced.
// Otherwise: done of all.
QString CalDocSearch::replacedMessage(int done, int all, bool stopped) {
  if (!stopped) return tr("Replace All replaced %1.").arg(done);
  if (all < 0) return tr("Replace All stopped while looking for the matches: nothing replaced.");
  return tr("Replace All stopped: %1 of %2 replaced, the rest left as it was.").arg(done).arg(all);
}

// The status bar shows the message for 10000 ms; the note field keeps it until it is cleared.
void CalDocSearch::say(QTextEdit* view, const QString& message) {
  replaceNoteField_->setText(message);
  auto* window = view ? qobject_cast<QMainWindow*>(view->window()) : nullptr;
  if (window && window->statusBar()) window->statusBar()->showMessage(message, 10000);
}

void CalDocSearch::nothingToFind(QTextEdit* view) {
  sound("Pong2003");
  say(view, tr("Nothing to find: type the text to find in the find sheet (Ctrl+F)."));
}

// An empty find text goes to nothingToFind, and the same find and replace texts get a note. Any
// other refusal gives only the sound.
void CalDocSearch::refused(QTextEdit* view, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return nothingToFind(view);
  sound("Pong2003");
  if (pravella::findtext::sameTexts(find, replacement))
    say(view, tr("Nothing to replace: the find and replace texts are the same."));
}

// A second click during a run stops it. Otherwise a long memo gets a stepped run: the matches are
// found on a thread working on a copy of the text, the result is queued back to this thread, and
// the memo's input is held until the run releases it.
void CalDocSearch::replaceAllClicked() {
  if (replaceRun_) return stopReplace();
  QTextEdit* view = targetView();
  // An undo of an earlier one still going in turns is all in first.
  if (view) pravella::finishStepsNow(view);
  pravella::LongMemoMoves* moves = view ? pravella::LongMemoMoves::of(view) : nullptr;
  // A short memo is done at once; one whose input cannot wait meanwhile too.
  if (!moves || moves->walking() || view->document()->characterCount() < pravella::ParkedEditStep::kFromChars)
    return replaceAllAction();
  QString text = documentText(*view->document());
  const QString find = findStringField_->text();
  const QString replacement = replaceStringField_->text();
  if (pravella::findtext::replaceAllRefused(text, find, replacement)) return refused(view, find, replacement);
  auto run = std::make_unique<ReplaceRun>();
  run->view = view;
  run->document = view->document();
  // The revision taken here lets replaceStep stop if the memo changed while the matches were being
  // found.
  run->revision = view->document()->revision();
  run->before = numOfReplacedField_->text().toInt();
  // Numbers the run, so a result from an earlier run that was stopped is dropped when it arrives.
  run->number = ++replaceNumber_;
  connect(&run->timer, &QTimer::timeout, this, &CalDocSearch::replaceStep);
  // The thread gets only the flag. The run that owns the flag joins the thread before it is
  // destroyed, so the pointer stays valid.
  std::atomic<bool>* stop = &run->stop;
  run->finder = std::thread([this, stop, number = run->number, text = std::move(text), find, replacement] {
    auto edits = std::make_shared<pravella::findtext::ReplaceAllEdits>(text, find, replacement, stop);
    // When Stop came during the search, nothing is posted back.
    if (*stop) return;
    QMetaObject::invokeMethod(
        this,
        [this, number, edits = std::move(edits)] {
          // Runs on the main thread; the run may have ended or been replaced since.
          if (!replaceRun_ || replaceRun_->number != number) return;
          replaceRun_->edits = std::make_unique<pravella::findtext::ReplaceAllEdits>(std::move(*edits));
          // Each step then runs in its own turn of the event loop.
          replaceRun_->timer.start(0);
        },
        Qt::QueuedConnection);
  });
  // The posted result can run only after this function returns, so replaceRun_ is set by then.
  replaceRun_ = std::move(run);
  replaceNoteField_->clear();
  // The memo's input waits until release. endReplace is called back with whether the application
  // is ending, and the stop hook ends the run.
  moves->holdWhile([this](bool atEnd) { endReplace(atEnd); }, replacingMessage(0, -1), [this] { stopReplace(); });
  replaceAllButton_->setText(tr("Stop"));
  if (replaceAllItem_) replaceAllItem_->setText(tr("Stop &Replace All"));
  // A range of 0..0 shows a busy bar until the count is known.
  progressBar_->setRange(0, 0);
}

// release may itself call endReplace through the holdWhile callback; the call after it then finds
// no run and returns.
void CalDocSearch::stopReplace() {
  if (!replaceRun_) return;
  // What is replaced stays, one undo step; the rest is left as it is.
  replaceRun_->stopped = true;
  if (pravella::LongMemoMoves* moves = replaceRun_->view ? pravella::LongMemoMoves::of(replaceRun_->view) : nullptr)
    moves->release();
  endReplace();
}

// The first step only parks the layout. Later steps each apply edits for up to
// LongMemoMoves::kStepMs. The revision is checked only before parking, because the run's own edits
// change it.
void CalDocSearch::replaceStep() {
  ReplaceRun& run = *replaceRun_;
  pravella::findtext::ReplaceAllEdits& edits = *run.edits;
  // Another document in the view, or this one edited by anything else: it stops where it is.
  const bool first = !run.parked;
  if (!run.view || run.view->document() != run.document || (first && run.document->revision() != run.revision)) {
    run.stopped = true;
  } else if (!edits.done()) {
    // The matches go in with the memo's layout parked, laid out again lazily after them. Parking
    // lets go of every laid out line: a turn of its own.
    if (first) {
      run.parked.emplace(run.view);
      progressBar_->setRange(0, edits.count());
      return;
    }
    // A failed apply ends the run with what is in so far.
    if (!edits.apply(*run.document, pravella::LongMemoMoves::kStepMs)) run.stopped = true;
  }
  progressBar_->setValue(edits.applied());
  pravella::LongMemoMoves* moves = run.view ? pravella::LongMemoMoves::of(run.view) : nullptr;
  // Example: turn 1 parks, turns 2 to n apply, and the turn that finishes sets finishing; the
  // following turn applies nothing and releases.
  if (!run.stopped && !run.finishing) {
    // The last span is followed by a turn of its own for the memo's layout to go back to Qt.
    run.finishing = edits.done();
    if (moves) moves->setHoldStatus(replacingMessage(edits.applied(), edits.count()));
    return;
  }
  // What waited for it goes in after it, in order.
  if (moves)
    moves->release();
  else
    endReplace();
}

// replaceRun_ is moved out first, so a call from inside this function returns at once. The run is
// destroyed on return, which joins its thread.
void CalDocSearch::endReplace(bool atEnd) {
  if (!replaceRun_) return;
  // The end of the application (or of this panel) stops it where it is, as Stop does.
  const std::unique_ptr<ReplaceRun> run = std::move(replaceRun_);
  run->timer.stop();
  // The memo's layout goes back to Qt, laid out lazily from the top, the caret there; at the
  // application's end it stays parked, so that the keys still waiting cost nothing.
  const bool wasParked = run->parked && run->parked->parked();
  run->parked.reset();
  if (atEnd && wasParked && run->view) pravella::parkLayout(*run->view->document());
  // Without edits, the finder never delivered: 0 applied and a total of -1, "stopped while looking
  // for the matches".
  const int applied = run->edits ? run->edits->applied() : 0;
  const int all = run->edits ? run->edits->count() : -1;
  if (replaceAllButton_) replaceAllButton_->setText(tr("Replace All"));
  if (replaceAllItem_) replaceAllItem_->setText(tr("&Replace All"));
  progressBar_->setRange(0, 1);
  progressBar_->setValue(0);
  sound("Purr");
  numOfReplacedField_->setText(QString::number(run->before + applied));
  // Stopped before all went in (by Stop, the end, or the memo changed), it says so.
  say(run->view, replacedMessage(applied, all, run->stopped || applied < all));
  if (!run->view) return;
  caretTo(run->view, 0);
  if (applied >= 1) edited(run->view);
}

// The count restarts once, then every pass runs in order on the same view, so the passes' counts
// add up.
void CalDocSearch::lineEndPasses(std::initializer_list<std::pair<const char*, const char*>> passes) {
  numOfReplacedField_->setText(QStringLiteral("0"));
  QTextEdit* view = targetView();
  for (const auto& [find, replacement] : passes)
    replaceAllFrom(QString::fromLatin1(find), QString::fromLatin1(replacement), view);
}

// CRLF becomes LF first, then a space before a line end is dropped.
void CalDocSearch::changeCRLFtoLFAction() { lineEndPasses({{"\r\n", "\n"}, {" \n", "\n"}}); }
void CalDocSearch::changeReturnAction() { lineEndPasses({{"\r\n", "\n"}, {"\r", "\n"}, {" \n", "\n"}}); }
// Lone CRs become LFs first, so a CRLF turns into two LFs: "a\r\nb" becomes "a\n\nb", and then
// "a\nb".
void CalDocSearch::deleteDoubleReturnAction() {
  lineEndPasses({{"\r", "\n"}, {"\n\n", "\n"}, {" \n", "\n"}});
}
// "a\n\n\nb" becomes "a\n\nb", one empty line.
void CalDocSearch::deleteTripleReturnAction() {
  lineEndPasses({{"\r", "\n"}, {"\n\n\n", "\n\n"}, {" \n", "\n"}});
}

void CalDocSearch::setFindStringForControl(const QString& text) {
  findStringField_->setText(text);
  numOfReplacedField_->setText(QStringLiteral("0"));
}

void CalDocSearch::setReplaceStringForControl(const QString& text) {
  replaceStringField_->setText(text);
  numOfReplacedField_->setText(QStringLiteral("0"));
}

// setText does not emit textEdited, so the count stays here; replaceStringFromDocAction resets it
// through setReplaceStringForControl.
void CalDocSearch::findStringFromDocAction() {
  if (QTextEdit* view = targetView()) findStringField_->setText(pravella::selectedPlainText(view));
}

void CalDocSearch::replaceStringFromDocAction() {
  if (QTextEdit* view = targetView()) setReplaceStringForControl(pravella::selectedPlainText(view));
}

void CalDocSearch::findOnByDocSelectedString() {
  if (QTextEdit* view = targetView()) findByDocSelectedString(pravella::selectedPlainText(view));
}

// Any earlier run and its marks are cleared first; an empty find text only gives a sound.
void CalDocSearch::findByDocSelectedString(const QString& find) {
  QTextEdit* view = targetView();
  if (!view) return;
  stopHighlighting();
  pravella::clearTemporaryHighlights(view);
  if (find.isEmpty()) return sound("Tink");
  highlightRun_ = std::make_unique<HighlightRun>();
  highlightRun_->number = ++highlightNumber_;
  highlightRun_->view = view;
  highlightRun_->text = documentText(*view->document());
  highlightRun_->find = find;
  // Positions found in a text that has changed since would mark the wrong characters.
  // (A change of formats alone keeps the revision.)
  QTextDocument* document = view->document();
  // The revision is captured now; contentsChange also fires for format changes, which keep it, so
  // those do not stop the run.
  highlightRun_->edited = connect(document, &QTextDocument::contentsChange, this,
                                  [this, document, revision = document->revision()] {
                                    if (document->revision() != revision) stopHighlighting();
                                  });
  highlightStep();
}

// Each turn searches kHighlightSpan (1 << 20 = 1048576) more characters and appends to hits;
// 3,000,000 characters take three turns. The next turn is queued with the run's number, so it is
// dropped once the run has ended or been replaced.
void CalDocSearch::highlightStep() {
  HighlightRun& run = *highlightRun_;
  run.next = pravella::findtext::findAll(run.text, run.find, run.next, run.next + kHighlightSpan, run.hits);
  if (run.next < run.text.size() && run.view) {
    QTimer::singleShot(0, this, [this, number = run.number] {
      if (highlightRun_ && highlightRun_->number == number) highlightStep();
    });
    return;
  }
  // Copied out first, because stopHighlighting destroys the run.
  QPointer<QTextEdit> view = run.view;
  std::vector<int> hits = std::move(run.hits);
  const int length = static_cast<int>(run.find.size());
  stopHighlighting();
  if (!view) return;
  // Marks all hits at once, in yellow, with the find text's length.
  pravella::addTemporaryHits(view, std::move(hits), length, QColor::fromRgbF(1.0f, 0.95f, 0.0f));
  sound("Tink");
}

void CalDocSearch::stopHighlighting() {
  if (!highlightRun_) return;
  disconnect(highlightRun_->edited);
  highlightRun_.reset();
}
