// Every way of pasting into every text view of every window and drawer, given through the X
// server as a user gives it: the context menu's Paste chosen by its keys, Ctrl+V, Shift+Insert
// and the middle button; first with nothing on the clipboard, then after the program that
// copied has ended, having owned the clipboard and the selection when the menu opened (the
// menu's Paste then once ended the process). The application goes on, the views hold what they
// held, and nothing changes on disk.

#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "app/app_fixture.h"
#include "app/desk_tools.h"
#include "app/text_views.h"
#include "net/mail/mail_settings.h"
#include "net/web/ui/cal_edit_book_mark.h"
#include "net/web/ui/cal_web_view.h"
#include "platform/notification_center.h"
#include "support/folder_snapshot.h"
#include "support/x_clipboard_owner.h"
#include "support/x_server_input.h"

namespace {

using namespace app_test;
using pravella::test::becomesTrue;
using pravella::test::XClipboardOwner;
using pravella::test::XServerInput;
namespace keysym = pravella::test::keysym;

bool nothingOwned(QClipboard::Mode mode) {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData(mode);
  return !mime || mime->formats().isEmpty();
}

// The last key of a round, taken before any view sees it: once it has come, every key and click
// given before it has been handled.
class LastKey : public QObject {
 public:
  LastKey() { qApp->installEventFilter(this); }
  bool came = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_X) return false;
    if (type == QEvent::KeyPress) came = true;
    return true;
  }
};

// A way to a window or drawer holding text views, as the user takes it.
struct Opening {
  std::string name;
  std::function<void(class PasteAfterOwnerEnds&)> open;
};

void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class PasteAfterOwnerEnds : public App, public testing::WithParamInterface<Opening> {
 public:
  void SetUp() override {
    // The mail sheet opens once it has an account to send through.
    pravella::mail::MailSettings account;
    account.host = QStringLiteral("127.0.0.1");
    account.sender = QStringLiteral("me@example.org");
    ASSERT_TRUE(pravella::mail::writeMailSettings(account).ok);
    App::SetUp();
  }

  void openMenuEntry(const QStringList& titles) {
    QAction* entry = menuEntry(titles);
    ASSERT_NE(entry, nullptr) << s(titles.join(" > "));
    clickMenuItem(entry);
  }

  // The shown text views and line edits a user can reach with the mouse, each once.
  void sweep() {
    tickEditSwitches();
    for (QWidget* view : shownTextViews()) {
      if (!seen_.insert(view).second) continue;
      sweep(view);
      if (HasFatalFailure()) return;
    }
  }

  // Views shown before the way was taken (the main window's) are swept in a start of their own.
  void skipShownNow() {
    for (QWidget* view : shownTextViews()) seen_.insert(view);
  }

  // Keys typed into the memo.
  void typeIntoMemo(const QString& text) {
    memo()->setFocus();
    QTest::keyClicks(memo(), text);
  }

  // The internet sheet's Console button, clicked.
  void openInternetConsole() {
    openMenuEntry({"&Tools", "&Internet"});
    skipShownNow();  // the sheet's own views are swept by its menu entry
    QPushButton* console = nullptr;
    for (QPushButton* b : window().findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == QLatin1String("Console")) console = b;
    ASSERT_NE(console, nullptr);
    QTest::mouseClick(console, Qt::LeftButton);
  }

  // The search sites editor, as the web sheet's menu opens it (the sheet itself needs a
  // browser engine).
  void openSearchSitesEditor() {
    CalWebView* web = app->deskTools().web();
    ASSERT_NE(web, nullptr);
    web->editor()->openBookMarkEditor();
  }

  QStringList swept;
  QStringList menuPasted;  // the views whose menu's Paste was chosen after the owner ended
  QStringList unreachable;

 protected:
  static QString nameOf(const QWidget* view) {
    return QString::fromLatin1(view->metaObject()->className()) + QLatin1Char(' ') + view->objectName() +
           QLatin1String(" in ") + view->window()->objectName();
  }

  // Where the view's input shows on the screen, covered by no other widget or window.
  static std::optional<QRect> placeOf(QWidget* view) {
    QWidget* input = inputOf(view);
    QRect best;
    for (const QRect& r : input->visibleRegion())
      if (r.width() * r.height() > best.width() * best.height()) best = r;
    if (best.isEmpty()) return std::nullopt;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect global = QRect(input->mapToGlobal(best.topLeft()), best.size()).intersected(screen);
    if (global.width() < 24 || global.height() < 4) return std::nullopt;
    return global;
  }

  // The `n`th of three points across `place`: clicks of one button at one point in quick
  // succession would make a double click.
  static QPoint pointIn(const QRect& place, int n) {
    return {place.left() + place.width() * n / 4, place.center().y()};
  }

  // Waits until every key and click given so far has been handled.
  void settle() {
    LastKey last;
    input_.tap('x');
    ASSERT_TRUE(becomesTrue([&] { return last.came; }));
  }

  void pasteByKeysAndTheMiddleButton(QPoint at) {
    input_.tap('v', {keysym::kControl});
    input_.tap(keysym::kInsert, {keysym::kShift});
    input_.click(at, 2);
    settle();
  }

  // The right button's menu: with `owner`, its Paste, enabled while the owner holds its text,
  // chosen by the keys once the owner has ended; without, its Paste greyed and the menu left
  // with Escape. Driven by a timer, as some menus run a loop of their own until they close.
  void menuPaste(QWidget* view, QPoint at, XClipboardOwner* owner) {
    enum class Step { Opening, OwnerEnding, Seeking, Closing, Done } step = Step::Opening;
    QPointer<QMenu> menu;
    QPointer<QAction> paste, was;
    bool moving = false;
    int downs = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      switch (step) {
        case Step::Opening:
          menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (!menu || !menu->isVisible()) return;
          // The text editors name it; the line edits' menus name none of theirs.
          for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste") ||
                a->text().startsWith(QLatin1String("&Paste")))
              paste = a;
          if (!paste) ADD_FAILURE() << "no Paste in " << s(QStringList(menuTexts(menu)).join(", "));
          if (paste && owner) {
            EXPECT_TRUE(paste->isEnabled()) << "the other program's text was not seen";
            owner->end();
            step = Step::OwnerEnding;
            return;
          }
          if (paste) {
            EXPECT_FALSE(paste->isEnabled());
          }
          input_.tap(keysym::kEscape);
          step = Step::Closing;
          return;
        case Step::OwnerEnding:
          if (nothingOwned(QClipboard::Clipboard)) step = Step::Seeking;
          return;
        case Step::Seeking:
          if (!menu) return;
          if (menu->activeAction() == paste) {
            input_.tap(keysym::kReturn);
            menuPasted << nameOf(view);
            step = Step::Closing;
          } else if (moving) {
            moving = menu->activeAction() == was;
          } else if (downs++ <= menu->actions().size()) {
            was = menu->activeAction();
            input_.tap(keysym::kDown);
            moving = true;
          }
          return;
        case Step::Closing:
          if (!QApplication::activePopupWidget()) step = Step::Done;
          return;
        case Step::Done:
          return;
      }
    });
    driver.start(10);
    input_.click(at, 3);
    ASSERT_TRUE(becomesTrue([&] { return step == Step::Done; }, 20000)) << int(step);
  }

  static QStringList menuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) texts << a->text() + " (" + a->objectName() + ")";
    return texts;
  }

  void sweep(QWidget* view) {
    const QString name = nameOf(view);
    SCOPED_TRACE(s(name));
    swept << name;
    // A view that takes typing only once a row is chosen, or once its drawer's Edit is ticked,
    // is as it is then.
    const bool wasReadOnly = readOnly(view);
    if (isTextEditor(view)) setReadOnly(view, false);
    QWidget* top = view->window();
    top->raise();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    const std::optional<QRect> place = placeOf(view);
    if (!place) {
      unreachable << name;
      return;
    }
    input_.click(pointIn(*place, 2));
    ASSERT_TRUE(becomesTrue([view] { return view->hasFocus(); }));
    settle();
    const QString before = textOf(view);
    const auto files = pravella::test::FolderSnapshot::of(pravella::test::home());

    // No program owns the clipboard or the selection.
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    ASSERT_TRUE(becomesTrue([] { return nothingOwned(QClipboard::Clipboard); }));
    pasteByKeysAndTheMiddleButton(pointIn(*place, 1));
    menuPaste(view, pointIn(*place, 2), nullptr);
    if (HasFatalFailure()) return;

    // Another program copied, and ends while the menu is open.
    XClipboardOwner owner("theirs");
    ASSERT_EQ(s(owner.missing()), "");
    ASSERT_TRUE(becomesTrue([] { return QGuiApplication::clipboard()->text() == QLatin1String("theirs"); }));
    menuPaste(view, pointIn(*place, 3), &owner);
    if (HasFatalFailure()) return;
    owner.end();
    ASSERT_TRUE(becomesTrue([] { return nothingOwned(QClipboard::Selection); }));
    pasteByKeysAndTheMiddleButton(pointIn(*place, 1));

    EXPECT_EQ(s(textOf(view)), s(before));
    EXPECT_TRUE(files.changedOnly({}));
    if (isTextEditor(view)) setReadOnly(view, wasReadOnly);
  }

  XServerInput input_;
  std::set<QWidget*> seen_;
};

TEST_P(PasteAfterOwnerEnds, EveryViewTakesNothingAndTheApplicationGoesOn) {
  if (!input_.missing().isEmpty()) GTEST_SKIP() << input_.missing().toStdString();
  ASSERT_TRUE(input_.hasKeys({keysym::kControl, keysym::kShift, keysym::kInsert, keysym::kDown,
                              keysym::kReturn, keysym::kEscape, 'v', 'x'}));
  waitLaunched();
  ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
  if (GetParam().open) {
    skipShownNow();
    GetParam().open(*this);
    ASSERT_TRUE(pravella::test::queuedWorkDone());
  }
  sweep();
  EXPECT_FALSE(swept.isEmpty());
  EXPECT_TRUE(unreachable.isEmpty()) << s(unreachable.join(", "));
  // Every text view a user can type in had its menu's Paste chosen after the owner ended.
  for (const QString& view : swept) {
    EXPECT_TRUE(menuPasted.contains(view)) << s(view);
  }
}

std::vector<Opening> openings() {
  std::vector<Opening> all{{"TheMainWindow", nullptr}};
  for (const QStringList& titles : textViewOpeners()) {
    QString name = titles.last();
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    all.push_back({name.toStdString(), [titles](PasteAfterOwnerEnds& test) {
                     // The outline opens on a memo that holds something.
                     if (titles.last() == QLatin1String("&Outline"))
                       test.typeIntoMemo(QStringLiteral("notes"));
                     test.openMenuEntry(titles);
                   }});
  }
  all.push_back({"MovieTrackingWindow", [](PasteAfterOwnerEnds& test) {
                   test.openMenuEntry({"&File", "New Movie Tracking Window"});
                 }});
  // As a program's command opens it (a program run would leave the memo edited).
  all.push_back({"SegmentationDrawer", [](PasteAfterOwnerEnds&) {
                   pravella::NotificationCenter::defaultCenter().post(
                       QStringLiteral("cal_openImageSegmentSheetWithPath"), QStringLiteral("~"));
                 }});
  all.push_back({"SearchSitesEditor", [](PasteAfterOwnerEnds& test) { test.openSearchSitesEditor(); }});
  all.push_back({"InternetConsole", [](PasteAfterOwnerEnds& test) { test.openInternetConsole(); }});
  return all;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, PasteAfterOwnerEnds, testing::ValuesIn(openings()),
                         [](const testing::TestParamInfo<Opening>& info) { return info.param.name; });

}  // namespace
