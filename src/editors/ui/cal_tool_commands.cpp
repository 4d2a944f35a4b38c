// The commands through which programs read and set the controls of the user control panel and
// the drawer's own text view.

#include <QDockWidget>
#include <QFont>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <array>
#include <cmath>

#include "editors/am_mode_definition.h"
#include "editors/ui/am_mode_controls.h"
#include "editors/ui/cal_tool.h"
#include "editors/ui/document_commands.h"
#include "editors/ui/paste_guard.h"
#include "graphics/picture.h"
#include "graphics/picture_clipboard.h"
#include "lang/builtins/command_bridge.h"
#include "lang/report.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"

using pravella::AmModeButton;
using pravella::AmModeImageView;
using pravella::AmModeSlider;
using pravella::AmModeTextField;
using pravella::Notification;
namespace dc = pravella::doc_commands;
namespace ammode = pravella::ammode;

namespace {

// Field i of a payload as a number held within the panel's limits; 0 when missing.
double number(const QStringList& f, int i) {
  // A field past the end gives 0, and so does a field that is not a number after trimming; " 12 "
  // reads as 12, "abc" reads as 0.
  if (i >= f.size()) return 0.0;
  bool ok = false;
  const double v = f[i].trimmed().toDouble(&ok);
  return ok ? ammode::clampNumber(v) : 0.0;
}

// A missing field gives an empty string.
QString field(const QStringList& f, int i) { return i < f.size() ? f[i] : QString(); }

}  // namespace

// The message is shown before the running command is failed.
void CalTool::fail(const char* message) {
  error_disp(message);
  pravella::failCommand();
}

// Callers return as soon as this gives null, because the failure has already been issued.
QWidget* CalTool::controlOrFail(const QString& name, const char* notFound) const {
  QWidget* c = control(name);
  if (!c) fail(notFound);
  return c;
}

void CalTool::registerControlCommands() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  using pravella::payloadFields;

  // Field 0 is the title, fields 1 and 2 are width and height, and negative sizes become 0. With
  // no box, the command is ignored without failing.
  on("cal_setAmModeBox", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    if (!box_) return;
    box_->setTitle(field(f, 0));
    boxWidth_ = std::max(0.0, number(f, 1));
    boxHeight_ = std::max(0.0, number(f, 2));
    box_->resize(qRound(boxWidth_), qRound(boxHeight_));
    layoutToolView();
    toolView_->update();
  });
  // Field 0 is a button number from 1 to 10, so "3" sets menuButtons_[2]. A number out of range,
  // or not a number, is ignored. The stored script runs later through toolMenuButtonsAction.
  on("cal_setAmModeSheetMenuButton", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    bool ok = false;
    const int k = field(f, 0).toInt(&ok);
    if (!ok || k < 1 || k > 10) return;
    menuButtons_[static_cast<std::size_t>(k - 1)]->setText(field(f, 1));
    menuScripts_[static_cast<std::size_t>(k - 1)] = field(f, 2);
  });
  // Highlighted while its program runs; the program is posted from the thread of the program
  // that asked, so that it runs inside that program.
  on("cal_runAmModeButton", [this](Notification& n) {
    // Clearing first means an unknown name leaves no program from an earlier notification to post.
    setPendingProgram(std::nullopt, nullptr);
    QWidget* c = control(n.text);
    if (!c) return;
    if (auto* b = qobject_cast<AmModeButton*>(c)) {
      b->setDown(true);
      // repaint rather than update, so the pressed state is drawn at once.
      b->repaint();
      runHighlight_ = b;
    }
    const Entry* e = entryOf(c);
    if (e && e->prog) setPendingProgram(*e->prog, c->window());
  });
  center.addObserver(QStringLiteral("cal_runAmModeButton"), this, [this](Notification&) { postPendingProgram(); },
                     pravella::Delivery::PostingThread);
  on("cal_runAmModeButton", [this](Notification&) {
    // runHighlight_ is a QPointer, so a deleted button casts to null and is skipped.
    if (auto* b = qobject_cast<AmModeButton*>(runHighlight_.data())) {
      b->setDown(false);
      b->repaint();
    }
    runHighlight_.clear();
  });

  // Titles, frames and states.
  on("cal_setAmModeButtonTitle", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    // Every setter here first fails on an unknown name, then fails with a type message when the
    // control is of the wrong kind.
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    auto* b = qobject_cast<AmModeButton*>(c);
    if (!b) return fail("No AmMode Button");
    b->setText(field(f, 1));
  });
  // The fields are: name, title, font family, alignment code, point size, then red, green and
  // blue. Alignment 0 is left, 1 is centre, and any other value is right (2 and -1 alike). A size
  // of 0 or less keeps the font's default size. Each colour part is clamped to 0..1, and alpha is
  // always 1.
  on("cal_setAmModeButtonTitle_X", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    auto* b = qobject_cast<AmModeButton*>(c);
    if (!b) return fail("No AmMode Button");
    b->setText(field(f, 1));
    QFont font(field(f, 2));
    const double size = number(f, 4);
    if (size > 0) font.setPointSizeF(size);
    b->setTitleFont(font);
    const int align = static_cast<int>(number(f, 3));
    b->setTextAlignment(align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    b->setTitleColour(QColor::fromRgbF(static_cast<float>(unit(number(f, 5))), static_cast<float>(unit(number(f, 6))),
                                       static_cast<float>(unit(number(f, 7))), 1.0f));
  });
  // Buttons and text fields answer their text. Any other kind of control answers an empty string
  // instead of failing.
  on("cal_getAmModeButtonTitle", [this](Notification& n) {
    QWidget* c = controlOrFail(n.text, "Can not find Button");
    if (!c) return;
    if (auto* b = qobject_cast<AmModeButton*>(c)) return void(pravella::answerString(b->text()));
    if (auto* t = qobject_cast<AmModeTextField*>(c)) return void(pravella::answerString(t->text()));
    pravella::answerString(QString());
  });
  on("cal_setAmModeButtonFrame", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    // Only width and height are held at 0 or more; x and y pass through as clamped numbers.
    c->setGeometry(qRound(number(f, 1)), qRound(number(f, 2)), qRound(std::max(0.0, number(f, 3))),
                   qRound(std::max(0.0, number(f, 4))));
    if (box_) box_->update();
  });
  on("cal_getAmModeButtonFrame", [this](Notification& n) {
    QWidget* c = controlOrFail(n.text, "Can not find Button");
    if (!c) return;
    // The frame is answered as x, y, width, height relative to the box.
    const QRect g = c->geometry();
    const std::array<double, 4> row{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
    pravella::answerNumbers(row);
  });
  on("cal_getAmModeButtonStatus", [this](Notification& n) {
    QWidget* c = controlOrFail(n.text, "Can not find Button");
    if (!c) return;
    auto* b = qobject_cast<AmModeButton*>(c);
    if (!b) return fail("No Switch Button");
    // A button that cannot be checked is never checked, so it answers 0.
    pravella::answerNumber(b->isChecked() ? 1.0 : 0.0);
  });
  on("cal_setAmModeButtonStatus", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    auto* b = qobject_cast<AmModeButton*>(c);
    if (!b) return fail("No Switch Button");
    // The value is cut to a whole number first, so 0.5 unchecks. A button that cannot be checked
    // is ignored without failing.
    if (b->isCheckable()) b->setChecked(static_cast<long>(number(f, 1)) != 0);
  });
  on("cal_getStringOfAmModeTextField", [this](Notification& n) {
    QWidget* c = controlOrFail(n.text, "Can not find Button");
    if (!c) return;
    auto* t = qobject_cast<AmModeTextField*>(c);
    if (!t) return fail("No TextField Button");
    pravella::answerString(t->text());
  });
  on("cal_setStringOfAmModeTextField", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    auto* t = qobject_cast<AmModeTextField*>(c);
    if (!t) return fail("No TextField Button");
    t->setText(field(f, 1));
  });

  // Sliders: a name of no slider changes nothing; what a command changes redraws the ticks.
  auto onSlider = [this, &on](const char* name, std::function<void(AmModeSlider*, const QStringList&)> change) {
    on(name, [this, change = std::move(change)](Notification& n) {
      const QStringList f = payloadFields(n.text);
      if (auto* s = qobject_cast<AmModeSlider*>(control(field(f, 0)))) change(s, f);
    });
  };
  // Only the current value changes, so the ticks are not redrawn.
  onSlider("cal_setNowValueToSliderButton", [](AmModeSlider* s, const QStringList& f) { s->setDoubleValue(number(f, 1)); });
  onSlider("cal_setMaxValueToSliderButton", [](AmModeSlider* s, const QStringList& f) {
    s->setMaximumValue(number(f, 1));
    s->updateTickMarks();
  });
  onSlider("cal_setMinValueToSliderButton", [](AmModeSlider* s, const QStringList& f) {
    s->setMinimumValue(number(f, 1));
    s->updateTickMarks();
  });
  onSlider("cal_setMinMaxValueToSliderButton", [](AmModeSlider* s, const QStringList& f) {
    s->setMinimumValue(number(f, 1));
    s->setMaximumValue(number(f, 2));
    s->updateTickMarks();
  });
  // Fields 1, 2 and 3 are minimum, current and maximum. The current value is set after both
  // limits.
  onSlider("cal_setMinNowMaxValueToSliderButton", [](AmModeSlider* s, const QStringList& f) {
    s->setMinimumValue(number(f, 1));
    s->setMaximumValue(number(f, 3));
    s->setDoubleValue(number(f, 2));
    s->updateTickMarks();
  });
  on("cal_getSliderValueOfAmMode", [this](Notification& n) {
    QWidget* c = controlOrFail(n.text, "Can not find Button");
    if (!c) return;
    auto* s = qobject_cast<AmModeSlider*>(c);
    if (!s) return fail("No Slider Button");
    // The answer is minimum, current, maximum, in the order the definition gives them.
    const std::array<double, 3> row{s->minimumValue(), s->doubleValue(), s->maximumValue()};
    pravella::answerNumbers(row);
  });

  // Image views.
  auto imageView = [this](const QString& name) { return qobject_cast<AmModeImageView*>(control(name)); };
  on("cal_setImageToAmModeButton", [imageView](Notification& n) {
    AmModeImageView* v = imageView(n.text);
    if (!v) return fail("Can not find ImageView Button");
    // The position is reset before the clipboard is read. An empty clipboard, or a picture that
    // does not convert, then leaves the old image in place without failing.
    v->resetPositionInImageView();
    const QByteArray picture = pravella::pictureFromClipboard();
    if (picture.isEmpty()) return;
    const QImage image = pravella::Picture(picture).toImage();
    if (!image.isNull()) v->setImage(image);
  });
  on("cal_getImageFromAmModeButton", [imageView](Notification& n) {
    AmModeImageView* v = imageView(n.text);
    if (!v) return fail("Can not find ImageView Button");
    // A view without an image fails rather than leave an older picture for the program.
    if (v->image().isNull() || DoCopyPictureToScrap(pravella::Picture::fromImage(v->image()).bytes()) != 1)
      pravella::failCommand();
  });
  on("cal_setAmModeImageViewMagFactor", [this](Notification& n) {
    const QStringList f = payloadFields(n.text);
    QWidget* c = controlOrFail(field(f, 0), "Can not find Button");
    if (!c) return;
    auto* v = qobject_cast<AmModeImageView*>(c);
    if (!v) return fail("No ImageView Button");
    Entry* e = entryFor(v);
    // Unlike the other numbers, this one skips number(): it is not clamped, and a missing or
    // unreadable field gives 0. The entry keeps the same value that the view gets.
    const double m = f.size() > 1 ? f[1].toDouble() : 0.0;
    if (e) e->magnification = m;
    v->setMagnification(m);
  });
  on("cal_setAmModeImageViewScaling", [imageView](Notification& n) {
    const QStringList f = payloadFields(n.text);
    AmModeImageView* v = imageView(field(f, 0));
    if (!v) return fail("Can not find ImageView Button");
    v->setScaling(ammode::imageScaling(field(f, 1).toStdString()));
  });
  on("cal_setAmModeImageViewAlignment", [imageView](Notification& n) {
    const QStringList f = payloadFields(n.text);
    AmModeImageView* v = imageView(field(f, 0));
    if (!v) return fail("Can not find ImageView Button");
    v->setImageAlignment(ammode::imageAlign(field(f, 1).toStdString()));
  });
  on("cal_setAmModeImageViewFrameStyle", [imageView](Notification& n) {
    const QStringList f = payloadFields(n.text);
    AmModeImageView* v = imageView(field(f, 0));
    if (!v) return fail("Can not find ImageView Button");
    v->setFrameStyleCode(ammode::imageFrameStyle(field(f, 1).toStdString()));
  });
}

void CalTool::registerDocumentCommands() {
  auto& center = pravella::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(Notification&)> fn) {
    center.addObserver(QString::fromLatin1(name), this, std::move(fn));
  };
  // The raw text view pointer is captured when the observer is registered. Each command passes it
  // to the shared doc_commands helpers.
  QTextEdit* v = textView_;
  on("cal_setAmModeDocFont", [v](Notification& n) { dc::setFontName(v, n.text); });
  on("cal_setAmModeDocFontSize", [v](Notification& n) { dc::setFontSize(v, n.text); });
  on("cal_setAmModeDocFontColor", [v](Notification& n) { dc::setFontColour(v, n.text); });
  on("cal_getSelectedAmModeDoc", [v](Notification&) { dc::answerSelectedText(v); });
  on("cal_getAllAmModeDoc", [v](Notification&) { dc::answerAllText(v); });
  on("cal_AmModeDocCopy", [v](Notification&) { v->copy(); });
  on("cal_AmModeDocCut", [v](Notification&) { v->cut(); });
  on("cal_AmModeDocPaste", [v](Notification&) { pravella::pasteIntoView(v); });
  on("cal_getAmModeDocSelectedRange", [v](Notification&) { dc::answerSelectedRange(v); });
  on("cal_getAmModeDocLength", [v](Notification&) { dc::answerLength(v); });
  on("cal_setAmModeDocSelectedRange", [v](Notification& n) { dc::selectRange(v, n.text); });
  on("cal_setAmModeDocSelectedAll", [v](Notification&) { dc::selectAll(v); });
  on("cal_insertTextToAmModeDoc", [v](Notification& n) { dc::insertText(v, n.text); });
  on("cal_loadDocToAmModeTextView", [v](Notification& n) {
    // The name is taken relative to the Command folder.
    const QString path = pravella::paths::commandScripts() + QLatin1Char('/') + n.text;
    QTextDocument probe;
    // The file is first read into a scratch document, so a file that cannot be read leaves the
    // view untouched; the file is then read a second time into the view.
    if (!pravella::readRichTextFile(path, probe)) return;
    pravella::readRichTextFile(path, *v->document());
    // Clearing the modified flag keeps the constructor's predicate from counting the loaded text
    // as unsaved.
    v->document()->setModified(false);
    QTextCursor end(v->document());
    end.movePosition(QTextCursor::End);
    // The cursor goes to the end of the text while the scroll position goes to the top.
    v->setTextCursor(end);
    v->verticalScrollBar()->setValue(0);
  });
}
