// The memo options controller: construction, the observers of its notifications and
// commands, and the Format and User menus.

#include "editors/ui/cal_option.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/edit_journal.h"
#include "editors/memo_format.h"
#include "editors/open_documents.h"
#include "editors/paragraph_indent.h"
#include "editors/recovered_edit_in_view.h"
#include "editors/ui/clicked_link.h"
#include "editors/ui/document_save.h"
#include "editors/ui/format_panels.h"
#include "editors/ui/long_memo_layout.h"
#include "editors/ui/main_text_view.h"
#include "platform/desktop_open.h"
#include "platform/notification_center.h"
#include "platform/ui/sound_player.h"

// The order matters: sheet_ must be set before the first memoField() call, since memoField
// dereferences it.
CalOption::CalOption(pravella::MainWindow* window, Calcndar* calendar, QObject* parent)
    : QObject(parent), window_(window), calendar_(calendar) {
  setObjectName(QStringLiteral("calendarOption"));
  sheet_ = calendar_->memoSheet();
  autoIndentString_ = pravella::indent::defaultAutoIndentString();
  // Sound, the clock and desktop opening go through these function members, which are set to the
  // platform defaults here.
  playSound_ = [](const char* name) { pravella::playFeedbackSound(QString::fromLatin1(name)); };
  clock_ = [] { return QDateTime::currentDateTime(); };
  opener_ = [](const QString& path) { return pravella::openWithDesktop(path); };
  // The calendar and the main document view keep a pointer back to this controller; the destructor
  // unhooks the calendar.
  calendar_->setCalendarOption(this);
  window_->documentView()->setCalendarOption(this);
  pravella::DocumentSlot::Hooks hooks;
  // The slot learns of unsaved edits from the memo document's modified flag alone.
  hooks.edited = [this] { return memoField()->document()->isModified(); };
  hooks.reload = [this] { loadIntoSheet(memoSheetFile()); };
  hooks.changedElsewhere = [this] { pravella::markChangedElsewhere(memoField(), memoSheetFile()); };
  // A followed path joins the sheet history and becomes the title, and the history controls are
  // brought in line.
  hooks.follow = [this](const QString& path) {
    rireki_.add(path);
    setFileNameToTitle(path);
    adjustRireki();
  };
  hooks.trashed = [this] { letGoOfTrashedDocument(); };
  // The slot is made before the journal because the journal is handed a reference to it.
  sheetSlot_ = std::make_unique<pravella::DocumentSlot>(std::move(hooks));
  sheetJournal_ = std::make_unique<pravella::EditJournal>(memoField()->document(), *sheetSlot_, nullptr,
                                                          [this] { return memoSheetFile(); });
  // The sheet's close button saves it as every other way of closing it does.
  pravella::saveBeforeClosing(sheet_, this, [this] { return saveDocAction(); });

  connect(sheet_->beforeRirekiButton(), &QPushButton::clicked, this, [this] { beforeRireki(); });
  connect(sheet_->nextRirekiButton(), &QPushButton::clicked, this, [this] { nextRireki(); });
  // clicked passes the new checked state, so ticking the box does nothing here.
  connect(sheet_->durtyButton(), &QCheckBox::clicked, this, [this](bool on) {
    // Unticking the mark by hand says the sheet holds nothing worth saving.
    if (!on) memoField()->document()->setModified(false);
  });
  connect(memoField(), &QTextEdit::textChanged, this, [this] { textDidChange(); });
  // Mouse events of a QTextEdit reach its viewport, not the widget, so the double-click filter
  // sits there.
  memoField()->viewport()->installEventFilter(this);
  // A long memo opened on the sheet is read and walked down as the main memo's is.
  new pravella::LongMemoMoves(memoField());
  // Both views get the key filter; registerTextView ignores a view it already holds.
  registerTextView(documentField());
  registerTextView(memoField());
  // The shared indent width is reset to the default on each construction.
  indentNumber = pravella::indent::kDefaultIndentWidth;
  adjustRireki();
  setDurty(false);
}

CalOption::~CalOption() {
  // Observers are removed first so that no notification reaches a controller being destroyed;
  // QPointer skips views already deleted.
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  for (const QPointer<QTextEdit>& view : textViews_)
    if (view) view->removeEventFilter(this);
  if (sheet_) memoField()->viewport()->removeEventFilter(this);
  if (calendar_) calendar_->setCalendarOption(nullptr);
}

void CalOption::awakeFromNib() {
  // awake_ makes this run once; a second run would add the menus and observers again.
  if (awake_) return;
  awake_ = true;
  buildFormatMenu();
  registerObservers();
  registerDocumentCommands();
  // A click on a link of the memo sheet is followed as in the main memo.
  if (sheet_ && memoField())
    pravella::followLinksOnClick(memoField(), [this](const QString& value) {
      // calendar_ is checked at click time, not when the handler is installed.
      if (calendar_) calendar_->textViewClickedOnLink(value);
    });
}

QTextEdit* CalOption::documentField() const { return window_->documentView(); }
QTextEdit* CalOption::memoField() const { return sheet_->toggleMemoField(); }

void CalOption::sound(const char* name) {
  if (playSound_) playSound_(name);
}

void CalOption::registerTextView(QTextEdit* view) {
  // Null views are ignored, and the QPointer comparison keeps a view from getting the filter
  // twice.
  if (!view) return;
  for (const QPointer<QTextEdit>& known : textViews_)
    if (known == view) return;
  textViews_.emplace_back(view);
  view->installEventFilter(this);
}

QTextEdit* CalOption::focusedTextView() const {
  // A match is the registered view itself or any widget inside it, such as its viewport; with the
  // focus elsewhere the result is null and the focused-view commands do nothing.
  QWidget* focus = window_->focusWidget();
  for (const QPointer<QTextEdit>& view : textViews_)
    if (view && (focus == view || (focus && view->isAncestorOf(focus)))) return view;
  return nullptr;
}

bool CalOption::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == memoField()->viewport()) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Returning true consumes the double-click, so the view does not also select a word when an
    // attachment was opened.
    if (openAttachmentAt(memoField()->cursorForPosition(mouse->position().toPoint()).position())) return true;
  }
  // Ctrl+Alt+Left and Right step the indent of the memo views (Command and Option of old).
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only these four modifiers are compared, so a keypad flag on an arrow key does not stop the
    // match.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (mods == (Qt::ControlModifier | Qt::AltModifier) &&
        (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
      // The main memo steps its own indent, with its changed-mark message.
      if (auto* view = qobject_cast<QTextEdit*>(watched); view && view != documentField()) {
        // Returning true keeps the view from also moving the caret by word.
        stepIndent(view, key->key() == Qt::Key_Right);
        return true;
      }
    }
    // Ctrl+Up at the very start of the memo sheet and Ctrl+Down at its very end step through
    // its history.
    // Elsewhere they take the caret to the start or the end, so that a second press steps.
    if (watched == memoField() && mods == Qt::ControlModifier) {
      QTextCursor c = memoField()->textCursor();
      if (key->key() == Qt::Key_Up) {
        // A selection that starts at 0 counts as being at the start, whatever its end.
        if (c.selectionStart() == 0) {
          beforeRireki();
        } else {
          c.movePosition(QTextCursor::Start);
          memoField()->setTextCursor(c);
        }
        return true;
      }
      if (key->key() == Qt::Key_Down) {
        // The last paragraph separator is counted by characterCount but cannot hold the caret: for
        // "abc" the count is 4 and the end position is 3.
        if (c.selectionStart() == memoField()->document()->characterCount() - 1) {
          nextRireki();
        } else {
          c.movePosition(QTextCursor::End);
          memoField()->setTextCursor(c);
        }
        return true;
      }
    }
  }
  // All other events go on to the watched object unchanged.
  return QObject::eventFilter(watched, event);
}

void CalOption::buildFormatMenu() {
  QMenuBar* bar = window_->menuBar();
  formatMenu_ = bar->addMenu(tr("F&ormat"));
  formatMenu_->setObjectName(QStringLiteral("formatMenu"));
  // Each action gets an object name and a shortcut only when `keys` is given; the returned action
  // is unused here.
  auto add = [this](const QString& title, const char* name, std::function<void()> fn,
                    const QKeySequence& keys = {}) {
    auto* action = formatMenu_->addAction(title);
    action->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
    return action;
  };
  add(tr("Monaco"), "monacoAction", [this] { monacoAction(); });
  add(tr("Monaco 12 Point"), "monaco12PointAction", [this] { monaco12PointAction(); });
  add(tr("Hiragino"), "hiraginoAction", [this] { hiraginoAction(); });
  add(tr("Hiragino 12 Point"), "hiragino12PointAction", [this] { hiragino12PointAction(); });
  add(tr("Standard Document"), "stdDocumentAction", [this] { stdDocumentAction(); });
  formatMenu_->addSeparator();
  // Turns a style function into a command on the focused registered view, which does nothing
  // without one.
  auto style = [this](void (*apply)(QTextEdit*)) {
    return [this, apply] {
      if (QTextEdit* view = focusedTextView()) apply(view);
    };
  };
  add(tr("Bold"), "boldAction", style([](QTextEdit* v) {
        // Any weight at or above Bold, Black included, goes back to Normal; anything lighter
        // becomes Bold.
        v->setFontWeight(v->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
      }),
      QKeySequence::Bold);
  add(tr("Italic"), "italicAction", style([](QTextEdit* v) { v->setFontItalic(!v->fontItalic()); }),
      QKeySequence::Italic);
  add(tr("Underline"), "underlineAction",
      style([](QTextEdit* v) { v->setFontUnderline(!v->fontUnderline()); }), QKeySequence::Underline);
  add(tr("Change Colour"), "changeColorAction", [this] { changeColorAction(); });
  add(tr("Show Fonts"), "useFontPanel", [this] {
    if (QTextEdit* view = focusedTextView()) pravella::showFontPanel(view);
  });
  add(tr("Show Colours"), "useColorPanel", [this] {
    if (QTextEdit* view = focusedTextView()) pravella::showColorPanel(view);
  });
  formatMenu_->addSeparator();
  add(tr("Paste Date"), "pasteDateAction", [this] { calendar_->pasteDateAction(); });
  add(tr("Paste Date and Time"), "pasteDateTimeAction", [this] { calendar_->pasteDateTimeAction(); });
  formatMenu_->addSeparator();
  // Unlike the Ctrl+Alt keys, the menu commands step the indent of the main memo too.
  add(tr("Indent Right"), "incIndentAction", [this] {
    if (QTextEdit* view = focusedTextView()) stepIndent(view, true);
  });
  add(tr("Indent Left"), "decIndentAction", [this] {
    if (QTextEdit* view = focusedTextView()) stepIndent(view, false);
  });
  add(tr("Auto Indent"), "autoIndentAction", [this] { calendar_->autoIndent(); });

  // The User menu starts empty and is filled by the cal_addUserMenuItem notifications.
  userMenu_ = bar->addMenu(tr("&User"));
  userMenu_->setObjectName(QStringLiteral("userMenu"));
}

void CalOption::registerObservers() {
  using pravella::Notification;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // `center` is captured by reference, which holds because `on` is used only within this function.
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // The notification's text carries the path to add to the sheet history.
  on("addMemoSheetRireki", [this](Notification& n) { addRireki(n.text); });
  on("pasteDateTimeInMainDoct", [this](Notification&) { pasteDateTimeAction(); });
  on("pasteDateInMainDoc", [this](Notification&) { pasteDateAction(); });
  // The calendar controller's stamp, into whichever memo has the focus.
  on("cal_pasteDateTime", [this](Notification&) { calendar_->pasteDateTimeAction(); });
  on("cal_pasteDate", [this](Notification&) { calendar_->pasteDateAction(); });
  on("cal_stdDocument", [this](Notification&) { stdDocumentAction(); });
  on("cal_hiragino12Point", [this](Notification&) { hiragino12PointAction(); });
  on("cal_monaco12Point", [this](Notification&) { monaco12PointAction(); });
  on("cal_hiragino", [this](Notification&) { hiraginoAction(); });
  on("cal_monaco", [this](Notification&) { monacoAction(); });
  on("cal_memoAllClear", [this](Notification&) { memoAllClearAction(); });
  on("cal_addUserMenuItem", [this](Notification& n) { addUserMenuItem(n.text); });
  on("cal_addUserMenuItem2", [this](Notification& n) { addUserMenuItem2(n.text); });
  on("cal_clearUserMenu", [this](Notification&) { clearUserMenu(); });
  on("cal_changeDocFontSize", [this](Notification& n) {
    bool ok = false;
    // The text is trimmed first, so " 14 " gives 14; "0", "abc" and 20000 leave the size as it
    // was.
    const int size = n.text.trimmed().toInt(&ok);
    // Sizes below 1 would make every font command fail; they are not taken.
    if (ok && size >= 1 && size <= 10000) stdDocFontSize_ = size;
  });
  on("cal_indentWidth",
     [](Notification& n) { indentNumber = pravella::indent::indentWidthFromPayload(n.text, indentNumber); });
}
