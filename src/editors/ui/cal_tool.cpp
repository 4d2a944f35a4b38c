/*
 * Builds the tool drawer as a dock widget holding ten numbered script buttons, a text view whose
 * unsaved text is tracked for recovery, and a group box panel made from a tagged definition that
 * ammode::readDefinition parses. Each panel control becomes an Entry in buttons_ with its name,
 * program and drop program. Using a control posts its program as a "calculationOnEditModule"
 * notification after recording the window in mainWindowRef. An InitProg waits in pendingProgram_
 * under pendingMutex_ until an observer posts it, and each pending program is posted at most once.
 * Alt-editing finds the control's block in the main memo and rewrites its frame line from the
 * control's current geometry.
 */
#include "editors/ui/cal_tool.h"

#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "diary/diary_globals.h"
#include "editors/am_mode_definition.h"
#include "editors/ui/am_mode_controls.h"
#include "editors/ui/guarded_text_edit.h"
#include "editors/ui/menu_script.h"
#include "editors/unsaved_work.h"
#include "lang/builtins/command_bridge.h"
#include "lang/values.h"
#include "platform/bounded_read.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

using pravella::AmModeButton;
using pravella::AmModeImageView;
using pravella::AmModeSlider;
using pravella::AmModeTextField;
namespace ammode = pravella::ammode;

namespace {

// The window goes into mainWindowRef before the post, the same order postPendingProgram keeps.
void postProgram(const QString& program, const QWidget* window) {
  mainWindowRef = window;
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("calculationOnEditModule"), program);
}

// The size is passed explicitly, so bytes after an embedded NUL are kept.
QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// An absent string stays absent, so a control with no program stays distinct from one with an
// empty program.
std::optional<QString> fromUtf8(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return fromUtf8(*s);
}

// Natural becomes AlignLeading, which follows the layout direction; Centre, and any value that
// leaves the switch, becomes AlignHCenter.
Qt::Alignment textAlignment(const std::string& word) {
  switch (ammode::textAlign(word)) {
    case ammode::TextAlign::Left: return Qt::AlignLeft;
    case ammode::TextAlign::Right: return Qt::AlignRight;
    case ammode::TextAlign::Justified: return Qt::AlignJustify;
    case ammode::TextAlign::Natural: return Qt::AlignLeading;
    case ammode::TextAlign::Centre: break;
  }
  return Qt::AlignHCenter;
}

}  // namespace

// The menu buttons sit in two rows of five, labelled with tag+1. For example, tag 7 is labelled
// "8" and placed at x = 8 + 2*46 = 100, y = 8 + 1*28 = 36, size 44x24. The lambda captures the
// tag, so each button calls toolMenuButtonsAction with its own index 0..9.
CalTool::CalTool(const pravella::DeskToolHost& host, QObject* parent) : QObject(parent), host_(host) {
  drawer_ = new QDockWidget(tr("Tools"), host_.mainWindow);
  drawer_->setObjectName(QStringLiteral("toolDrawer"));
  toolView_ = new QWidget(drawer_);
  toolView_->setObjectName(QStringLiteral("toolView"));
  toolView_->setMinimumSize(240, 320);
  drawer_->setWidget(toolView_);
  for (int tag = 0; tag < 10; ++tag) {
    auto* b = new QPushButton(QString::number(tag + 1), toolView_);
    b->setObjectName(QStringLiteral("toolMenuButton%1").arg(tag));
    b->setGeometry(8 + (tag % 5) * 46, 8 + (tag / 5) * 28, 44, 24);
    connect(b, &QPushButton::clicked, this, [this, tag] { toolMenuButtonsAction(tag); });
    menuButtons_[static_cast<std::size_t>(tag)] = b;
  }
  textView_ = new pravella::GuardedTextEdit(toolView_);
  textView_->setObjectName(QStringLiteral("AmModeTextView"));
  // The view has no file: its copy in the recovery folder keeps what was typed against a
  // crash and past the end, and the next start offers it (saved, it becomes a document of the
  // day). A document loaded into it by a program is no unsaved work.
  QTextDocument* text = textView_->document();
  // The predicate holds a QPointer, so once the document is destroyed it reports no unsaved work.
  // Only a modified, non-empty document counts.
  text_ = std::make_unique<pravella::UnsavedText>(
      text,
      pravella::UnsavedWork::View{
          QStringLiteral("the tool drawer's text"),
          [text = QPointer<QTextDocument>(text)] { return text && text->isModified() && !text->isEmpty(); },
          {},
          {}},
      QStringLiteral("Tool Text"));
  // The filter makes layoutToolView run on every resize of toolView_.
  toolView_->installEventFilter(this);
  // Without addSideView the drawer starts hidden. openAmModeSheet can still show it later.
  if (host_.addSideView) {
    host_.addSideView(drawer_);
  } else {
    drawer_->hide();
  }
  layoutToolView();
}

// Dropping every observer here keeps a later notification from reaching a destroyed object.
CalTool::~CalTool() { pravella::NotificationCenter::defaultCenter().removeObservers(this); }

void CalTool::awakeFromNib() { registerObservers(); }

// The filter only watches: the base result is returned, so the resize still reaches toolView_.
bool CalTool::eventFilter(QObject* watched, QEvent* event) {
  if (watched == toolView_ && event->type() == QEvent::Resize) layoutToolView();
  return QObject::eventFilter(watched, event);
}

// The box keeps its place below the script buttons; the text view takes the rest below it.
void CalTool::addSystemControls(QWidget* strip) {
  systemStrip_ = strip;
  strip->setParent(toolView_);
  strip->show();
  // The 320-pixel minimum for the buttons, panel and text view is kept above the strip. A later
  // makeBox sets the minimum size again.
  toolView_->setMinimumHeight(320 + strip->sizeHint().height());
  layoutToolView();
}

// The strip is pinned to the bottom with a 4-pixel gap. The text view starts below the box, or at
// kOrgYPosition when there is none. Its width is the box width when that is at least 40, else the
// view width less 16. For example, with a 300x600 view, a 50-high strip and a 200x100 box: the
// strip goes at y 546, the height becomes 546, top = 70+100+10 = 180, and the text view gets
// 8,180,200,358.
void CalTool::layoutToolView() {
  int height = toolView_->height();
  if (systemStrip_) {
    const int stripHeight = systemStrip_->sizeHint().height();
    systemStrip_->setGeometry(8, std::max(0, height - stripHeight - 4), std::max(0, toolView_->width() - 16), stripHeight);
    height -= stripHeight + 4;
  }
  const int top = static_cast<int>(kOrgYPosition) + (box_ ? qRound(boxHeight_) + 10 : 0);
  const int width = boxWidth_ >= 40 ? qRound(boxWidth_) : toolView_->width() - 16;
  textView_->setGeometry(8, top, std::max(0, width), std::max(0, height - top - 8));
  if (box_) box_->move(static_cast<int>(kOrgXPosition), static_cast<int>(kOrgYPosition));
}

void CalTool::registerObservers() {
  using pravella::Notification;
  auto& center = pravella::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // This yields null when the notification's object is not a widget. entryOf then returns null and
  // the handlers do nothing.
  auto controlOf = [](const Notification& n) { return qobject_cast<QWidget*>(n.object); };
  // A panel is built on the GUI thread; its InitProg is posted from the thread of the program
  // that asked for the panel (whose command is still in progress), so that it runs inside that
  // program. Built for no program, the InitProg is posted at once.
  on("buildAmModeObject", [this](Notification& n) {
    // This handler posts the InitProg itself only when pv_calc is false. Otherwise the InitProg
    // stays in pendingProgram_ for a later postPendingProgram.
    buildPanel(n.text);
    if (!pv_calc) postPendingProgram();
  });
  on("buildAmModeObjectWithPath", [this](Notification& n) { buildAmModeObjectWithPath(n.text); });
  // These observers run on the posting thread and post whatever program the GUI-thread work left
  // pending.
  for (const char* name : {"buildAmModeObjectWithPath", "cal_buildAmModeObject"}) {
    center.addObserver(QString::fromLatin1(name), this, [this](Notification&) { postPendingProgram(); },
                       pravella::Delivery::PostingThread);
  }
  on("AmModeButtonProgAction", [this, controlOf](Notification& n) { buttonProgAction(controlOf(n)); });
  on("executeDropProg", [this, controlOf](Notification& n) { executeDropProg(controlOf(n)); });
  on("findButtonPositionInSource",
     [this, controlOf](Notification& n) { findButtonPositionInSource(controlOf(n)); });
  on("findAndMoveButtonInSource", [this, controlOf](Notification& n) { findAndMoveButtonInSource(controlOf(n)); });
  on("cal_openAmModeSheet", [this](Notification&) { openAmModeSheet(); });
  on("cal_closeAmModeSheet", [this](Notification&) { closeAmModeSheet(); });
  on("cal_toggleAmModeSheet", [this](Notification&) { toggleAmModeSheet(); });
  // The command observers are registered only when awakeFromNib runs, not in the constructor.
  registerControlCommands();
  registerDocumentCommands();
}

// ---- the drawer

bool CalTool::isOpen() const { return drawer_ && !drawer_->isHidden(); }

// Nothing opens while SheetCanOpen is 0. The other side views are closed first, then the toggle
// status is set to 19.
void CalTool::openAmModeSheet() {
  if (SheetCanOpen.load() == 0 || !drawer_) return;
  if (host_.closeAllToggleView) host_.closeAllToggleView();
  drawer_->show();
  drawer_->raise();
  if (host_.setToggleStatus) host_.setToggleStatus(kToggleStatus);
}

// When the host provides closeAllToggleView, closing is left to it; only without it is the drawer
// hidden here.
void CalTool::closeAmModeSheet() {
  if (host_.closeAllToggleView) {
    host_.closeAllToggleView();
  } else if (drawer_) {
    drawer_->hide();
  }
}

// The choice depends only on whether the drawer is hidden.
void CalTool::toggleAmModeSheet() {
  if (isOpen()) {
    closeAmModeSheet();
  } else {
    openAmModeSheet();
  }
}

// ---- building

void CalTool::clearButtons() { buttons_.clear(); }

// The old box is hidden at once and deleted later, which takes its child controls with it.
// clearButtons has already dropped their entries.
void CalTool::makeBox(const QString& title, double width, double height) {
  if (box_) {
    box_->hide();
    box_->deleteLater();
  }
  boxWidth_ = width;
  boxHeight_ = height;
  box_ = new QGroupBox(toolView_);
  box_->setObjectName(QStringLiteral("AmModeBoxNew"));
  if (!title.isEmpty()) box_->setTitle(title);
  box_->setGeometry(static_cast<int>(kOrgXPosition), static_cast<int>(kOrgYPosition), qRound(width),
                    qRound(height));
  // The minimum is the box plus margins, but never below 240x320. For example, a 300x250 box gives
  // 316x400.
  toolView_->setMinimumSize(std::max(240, qRound(width) + 16), std::max(320, qRound(height) + 150));
}

// This needs box_ from makeBox, because every control is made as its child. Entries are appended
// in definition order. With duplicate names, every lookup finds the first entry.
void CalTool::addControl(const ammode::ControlDescription& d) {
  Entry entry;
  entry.name = fromUtf8(d.name);
  entry.prog = fromUtf8(d.prog);
  entry.drop = fromUtf8(d.drop);
  QWidget* control = nullptr;
  switch (d.type) {
    case ammode::ControlType::PushButton:
    case ammode::ControlType::Switch:
    case ammode::ControlType::Radio: {
      const auto kind = d.type == ammode::ControlType::Switch  ? AmModeButton::Kind::Switch
                        : d.type == ammode::ControlType::Radio ? AmModeButton::Kind::Radio
                                                               : AmModeButton::Kind::Push;
      auto* b = new AmModeButton(kind, box_);
      b->setText(fromUtf8(d.title));
      if (kind == AmModeButton::Kind::Push) {
        b->setTextAlignment(textAlignment(d.align));
        b->setRounded(d.style == "Rounded");
        b->setBordered(d.border != "No");
      } else {
        b->setBordered(false);
      }
      // Tag 1 marks a button that has a drop program.
      b->setTag(entry.drop ? 1 : 0);
      connect(b, &QAbstractButton::clicked, this, [this, b] { buttonProgAction(b); });
      control = b;
      break;
    }
    case ammode::ControlType::TextField: {
      auto* f = new AmModeTextField(box_);
      f->setText(fromUtf8(d.title));
      f->setAlignment(textAlignment(d.align) | Qt::AlignVCenter);
      f->setReadOnly(d.style == "NoEditable");
      if (d.border == "No") {
        f->setFrame(false);
        f->setStyleSheet(QStringLiteral("background: transparent;"));
      }
      connect(f, &QLineEdit::returnPressed, this, [this, f] { buttonProgAction(f); });
      control = f;
      break;
    }
    case ammode::ControlType::ImageView: {
      auto* v = new AmModeImageView(box_);
      v->setImageAlignment(ammode::imageAlign(d.align));
      v->setFrameStyleCode(ammode::imageFrameStyle(d.style));
      v->setScaling(ammode::imageScaling(d.scaling));
      control = v;
      break;
    }
    case ammode::ControlType::Slider: {
      auto* s = new AmModeSlider(box_);
      // frame holds x, y, width, height, so a frame taller than it is wide makes a vertical
      // slider.
      if (d.frame[3] > d.frame[2]) s->setOrientation(Qt::Vertical);
      // value holds minimum, current and maximum, in that order.
      s->setMinimumValue(d.value[0]);
      s->setMaximumValue(d.value[2]);
      s->setDoubleValue(d.value[1]);
      connect(s, &AmModeSlider::released, this, [this, s] { buttonProgAction(s); });
      control = s;
      break;
    }
  }
  // The entry's name becomes the object name, which is what the lookups by name compare against.
  control->setObjectName(entry.name);
  control->setGeometry(qRound(d.frame[0]), qRound(d.frame[1]), qRound(d.frame[2]), qRound(d.frame[3]));
  control->show();
  entry.control = control;
  buttons_.push_back(std::move(entry));
}

// The lock is needed because this is read and cleared by an observer on the posting thread.
void CalTool::setPendingProgram(const std::optional<QString>& program, const QWidget* window) {
  std::lock_guard lock(pendingMutex_);
  pendingProgram_ = program;
  pendingWindow_ = window;
}

// The swap empties pendingProgram_, so when two observers call this for one build, only the first
// posts. The window is copied under the same lock, so it matches the program.
void CalTool::postPendingProgram() {
  std::optional<QString> program;
  const void* window = nullptr;
  {
    std::lock_guard lock(pendingMutex_);
    program.swap(pendingProgram_);
    window = pendingWindow_;
  }
  // The post happens after the lock is released, so an observer that sets a new pending program
  // during the post does not block on this non-recursive std::mutex.
  if (!program) return;
  mainWindowRef = window;
  pravella::NotificationCenter::defaultCenter().post(QStringLiteral("calculationOnEditModule"), *program);
}

// This builds and posts at once, with no wait for a posting-thread observer.
void CalTool::buildAmModeObject(const QString& text) {
  buildPanel(text);
  postPendingProgram();
}

// The pending program is cleared first, so a text that fails to parse leaves no earlier InitProg
// to post.
bool CalTool::buildPanel(const QString& text) {
  setPendingProgram(std::nullopt, nullptr);
  const QByteArray bytes = text.toUtf8();
  const std::optional<ammode::Definition> d =
      ammode::readDefinition(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!d) return false;
  clearButtons();
  openAmModeSheet();
  makeBox(fromUtf8(d->boxTitle), d->boxWidth, d->boxHeight);
  for (const ammode::ControlDescription& c : d->controls) addControl(c);
  box_->show();
  layoutToolView();
  toolView_->update();
  // The InitProg is queued with the drawer's top-level window, which postPendingProgram puts into
  // mainWindowRef.
  if (d->initProg) setPendingProgram(fromUtf8(*d->initProg), toolView_->window());
  return true;
}

// The name is appended to the Command folder path as given.
void CalTool::buildAmModeObjectWithPath(const QString& name) {
  const QString path = pravella::paths::commandScripts() + QLatin1Char('/') + name;
  // A definition that is not there, or cannot be read, builds nothing: the program is told so
  // rather than going on as if the panel stood.
  const pravella::BoundedRead head = pravella::readRegularFileHead(path, 1);
  if (!head) {
    fail(head.error.toUtf8().constData());
    return;
  }
  bool ok = false;
  const QString text = pravella::plainTextOfRichTextFile(path, &ok);
  if (!ok) {
    fail(("Cannot read \"" + path + "\" as a panel definition").toUtf8().constData());
    return;
  }
  // A file read whole that holds no definition (or one without its closing tag) builds nothing
  // either: the program that asked for the panel must not go on as if it stood.
  if (!buildPanel(text)) fail(("\"" + path + "\" holds no panel definition").toUtf8().constData());
}

// ---- the table

const CalTool::Entry* CalTool::entryNamed(const QString& name) const {
  // This is a linear scan that returns the first entry with a matching name.
  for (const Entry& e : buttons_)
    if (e.name == name) return &e;
  return nullptr;
}

const CalTool::Entry* CalTool::entryOf(const QWidget* control) const {
  if (!control) return nullptr;
  for (const Entry& e : buttons_)
    if (e.control == control) return &e;
  return nullptr;
}

// The const_cast is sound because this overload is only reachable through a non-const this.
CalTool::Entry* CalTool::entryFor(const QWidget* control) { return const_cast<Entry*>(entryOf(control)); }

// The QPointer yields null once the control has been deleted.
QWidget* CalTool::control(const QString& name) const {
  const Entry* e = entryNamed(name);
  return e ? e->control.data() : nullptr;
}

// ---- programs

void CalTool::buttonProgAction(QWidget* control) {
  // A control with no entry, or an entry without a program, does nothing.
  const Entry* e = entryOf(control);
  if (!e || !e->prog) return;
  // The window passed is the control's own top-level window.
  postProgram(*e->prog, control->window());
}

void CalTool::executeDropProg(QWidget* control) {
  const Entry* e = entryOf(control);
  if (!e || !e->drop) return;
  postProgram(*e->drop, control->window());
}

// A script shorter than two characters counts as unset, which covers the empty default of
// menuScripts_.
void CalTool::toolMenuButtonsAction(int tag) {
  if (tag < 0 || tag >= 10) return;
  const QString& script = menuScripts_[static_cast<std::size_t>(tag)];
  if (script.size() < 2) return;
  pravella::runMenuScript(script, toolView_->window());
}

// ---- editing the definition in the main memo

void CalTool::findButtonPositionInSource(QWidget* control) {
  const Entry* e = entryOf(control);
  QTextEdit* doc = host_.documentView;
  if (!e || !doc) return;
  // The block is searched for by the entry's name in the plain text of the host's document view.
  const auto block = ammode::findControlBlock(doc->toPlainText(), e->name);
  if (!block) return;
  QTextCursor c(doc->document());
  c.setPosition(block->buttonStart);
  doc->setTextCursor(c);
  doc->ensureCursorVisible();
}

// The replacement frame line comes from the control's current geometry, relative to the box.
void CalTool::findAndMoveButtonInSource(QWidget* control) {
  const Entry* e = entryOf(control);
  QTextEdit* doc = host_.documentView;
  if (!e || !doc || !control) return;
  const QString text = doc->toPlainText();
  const auto block = ammode::findControlBlock(text, e->name);
  if (!block) return;
  const QRect g = control->geometry();
  const ammode::FrameEdit edit = ammode::frameLineEdit(text, *block, g.x(), g.y(), g.width(), g.height());
  QTextCursor c(doc->document());
  // The edit block makes the rewrite a single undo step.
  c.beginEditBlock();
  c.setPosition(edit.start);
  c.setPosition(edit.start + edit.length, QTextCursor::KeepAnchor);
  c.insertText(edit.replacement);
  c.endEditBlock();
  // After the edit, the cursor returns to the start of the rewritten line.
  c.setPosition(edit.start);
  doc->setTextCursor(c);
  doc->ensureCursorVisible();
  // The main window is marked modified because the memo text changed through a cursor rather than
  // by typing.
  if (host_.mainWindow) host_.mainWindow->setWindowModified(true);
}
