// The tool editors that write a file of their own (the manual editor, the module drawer, the To
// Do and the search sites) save through the guarded save. When another program changed the
// file since the editor read it, the close button and Ctrl+S (the search sites' Save) ask
// "Document Changed": Escape writes nothing anywhere and the edit stays in the editor; Keep
// Both keeps the other program's file and puts the edit beside it.

#include <QCheckBox>
#include <QDockWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>

#include "app/desk_tools.h"
#include "app_fixture.h"
#include "child_app.h"
#include "editors/ui/document_save.h"
#include "net/web/ui/cal_edit_book_mark.h"
#include "net/web/ui/cal_web_view.h"
#include "platform/notification_center.h"
#include "support/folder_snapshot.h"
#include "tools/bookmarks/ui/cal_todo.h"
#include "tools/dictionaries/manual_library.h"

namespace {

using namespace app_test;

QString textOf(const QString& path) {
  QTextDocument doc;
  return pravella::readRichTextFile(path, doc) ? doc.toPlainText() : QStringLiteral("(unreadable)");
}

// As another program writes it: a plain RTF file, or a package.
void writeText(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QTextDocument doc;
  doc.setPlainText(text);
  const pravella::WriteResult written =
      path.endsWith(".rtf") ? pravella::writeRtfFile(path, doc) : pravella::writeRtfdFile(path, doc);
  ASSERT_TRUE(written.ok) << s(path);
}

QWidget* named(const char* name) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == QLatin1String(name)) return widget;
  return nullptr;
}

enum class Trigger { CloseButton, Save };

// What an editor's case needs of the application: its desk tools, and a click on an entry of
// its menus ("&Tools", "Man&ual").
struct Reach {
  pravella::Application& app;
  std::function<void(const QStringList&)> clickMenu;
};

struct Editor {
  const char* name;
  std::function<QString()> file;
  const char* beside;    // Keep Both's copy, beside the file
  const char* original;  // the file's text when the editor reads it
  // Shows the editor as the user opens it; null when it could not.
  std::function<QTextEdit*(Reach&)> show;
  // The editing switch the page needs, if any.
  std::function<QCheckBox*(QTextEdit*)> lock = [](QTextEdit*) { return nullptr; };
  // The editor's own save: Ctrl+S, or its Save button where it has no key.
  std::function<void(QTextEdit*)> save = [](QTextEdit* view) {
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Save);
  };
};

const std::vector<Editor>& editors() {
  static const std::vector<Editor> all = {
      {"Manual", [] { return pravella::manual::categoryFolder(0) + "/mantest.rtf"; }, "mantest (2).rtf",
       "manual page",
       [](Reach& reach) -> QTextEdit* {
         reach.clickMenu({"&Tools", "Man&ual"});
         QWidget* drawer = named("manualDrawer");
         return drawer ? drawer->findChild<QTextEdit*>() : nullptr;
       },
       [](QTextEdit*) { return named("manualDrawer")->findChild<QCheckBox*>(); }},
      {"Modules", [] { return pravella::paths::modules() + "/modtest.vk.rtf"; }, "modtest.vk (2).rtf",
       "module modtest(x) { return(x); }",
       [](Reach& reach) -> QTextEdit* {
         reach.clickMenu({"&Tools", "&Modules"});
         return static_cast<QTextEdit*>(named("progView"));
       },
       [](QTextEdit*) { return static_cast<QCheckBox*>(named("editSwitch")); }},
      {"ToDo", [] { return CalToDo::memoFile(); }, "toDoMemo (2).rtfd", "to do",
       [](Reach& reach) -> QTextEdit* {
         reach.clickMenu({"&Tools", "&To Do"});
         QWidget* window = named("toDoWindow");
         if (!window || !QTest::qWaitForWindowExposed(window)) return nullptr;
         window->activateWindow();
         if (!QTest::qWaitForWindowActive(window)) return nullptr;
         return static_cast<QTextEdit*>(named("toDoMemoView"));
       }},
      {"SearchSites", [] { return CalEditBookMark::listPath(); }, "webSearchItemList (2).rtfd",
       "search sites",
       [](Reach& reach) -> QTextEdit* {
         CalWebView* web = reach.app.deskTools().web();
         CalEditBookMark* sites = web ? web->editor() : nullptr;
         if (!sites) return nullptr;
         // The web sheet's menu entry for the list calls this.
         sites->openBookMarkEditor();
         return sites->textView();
       },
       [](QTextEdit*) { return nullptr; },
       [](QTextEdit* view) {
         for (QPushButton* button : view->window()->findChildren<QPushButton*>())
           if (button->text() == "Save") QTest::mouseClick(button, Qt::LeftButton);
       }},
  };
  return all;
}

struct Case {
  const Editor* editor;
  Trigger trigger;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.editor->name) +
         (info.param.trigger == Trigger::CloseButton ? "CloseButton" : "Save");
}

class GuardedToolSaves : public App, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    for (const Editor& editor : editors()) writeText(editor.file(), editor.original);
    ASSERT_TRUE(outside.isValid());
    writeText(outside.path() + "/elsewhere.rtfd", "elsewhere");
    App::SetUp();
  }

  QTextEdit* show() {
    Reach reach{*app, [this](const QStringList& titles) { clickMenuItem(menuEntry(titles)); }};
    QTextEdit* view = GetParam().editor->show(reach);
    return view && pravella::test::becomesTrue([view] { return view->isVisible(); }, 20000) ? view : nullptr;
  }

  // The close button of the drawer, or the window's as the window system delivers it.
  void trigger(QTextEdit* view) {
    if (GetParam().trigger == Trigger::Save) {
      // The question's box took the activation; the user comes back to the editor's window.
      view->window()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
      return GetParam().editor->save(view);
    }
    QWidget* frame = view->window();
    for (QWidget* up = view; up; up = up->parentWidget())
      if (qobject_cast<QDockWidget*>(up)) frame = up;
    if (auto* dock = qobject_cast<QDockWidget*>(frame)) {
      auto* close = dock->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
      ASSERT_NE(close, nullptr);
      QTest::mouseClick(close, Qt::LeftButton);
    } else {
      ASSERT_NE(frame->windowHandle(), nullptr);
      frame->windowHandle()->close();
    }
    QApplication::processEvents();
  }

  QTemporaryDir outside;  // a folder outside the home, which nothing here may touch
};

TEST_P(GuardedToolSaves, AFileAnotherProgramChangedIsAskedAboutAndEscapeWritesNothing) {
  const Editor& editor = *GetParam().editor;
  const QString file = editor.file();
  QTextEdit* view = show();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pravella::test::becomesTrue([&] { return view->toPlainText() == editor.original; }, 20000))
      << s(view->toPlainText());
  if (QCheckBox* lock = editor.lock(view)) {
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
    ASSERT_TRUE(lock->isChecked());
  }
  view->setFocus();
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(view, " mine");
  ASSERT_TRUE(view->toPlainText().endsWith(" mine"));
  writeText(file, "theirs");  // another program, meanwhile

  const QString home = pravella::test::home();
  // The copy kept against a crash may be written meanwhile, and the records of what this
  // process holds; nothing else may change.
  const QStringList crashCopies{QDir(home).relativeFilePath(pravella::paths::recovered()), ".cache"};
  const auto homeBefore = pravella::test::FolderSnapshot::of(home);
  const auto outsideBefore = pravella::test::FolderSnapshot::of(outside.path());

  watchdog->escape();
  trigger(view);
  ASSERT_EQ(s(watchdog->answered().join(", ")), "Document Changed");
  EXPECT_TRUE(homeBefore.changedOnly(crashCopies));
  EXPECT_TRUE(outsideBefore.unchanged());
  EXPECT_EQ(s(textOf(file)), "theirs");
  EXPECT_TRUE(view->toPlainText().endsWith(" mine")) << s(view->toPlainText());

  // Asked again (the window shown again where its close went on), Keep Both: the other
  // program's file stays, the edit goes beside it.
  if (!view->isVisible()) {
    ASSERT_EQ(show(), view);
  }
  watchdog->answer(pravella::kKeepBoth);
  trigger(view);
  ASSERT_EQ(s(watchdog->answered().join(", ")), "Document Changed, Document Changed");
  const QString beside = QFileInfo(file).absolutePath() + "/" + editor.beside;
  EXPECT_EQ(s(textOf(file)), "theirs");
  EXPECT_TRUE(textOf(beside).endsWith(" mine")) << s(textOf(beside));
  const QStringList written = crashCopies + QStringList{QDir(home).relativeFilePath(beside)};
  EXPECT_TRUE(homeBefore.changedOnly(written)) << s(homeBefore.changesSince(written).join(", "));
  EXPECT_TRUE(outsideBefore.unchanged());
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const Editor& editor : editors())
    for (Trigger trigger : {Trigger::CloseButton, Trigger::Save}) cases.push_back({&editor, trigger});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Editors, GuardedToolSaves, testing::ValuesIn(allCases()), caseName);

}  // namespace

// ---------------------------------------------------------------- the end by SIGTERM

// The end asks no one: each editor's file another program changed stays as that program left
// it, and the edit is saved beside it.
struct EndCase {
  const char* name;
  const char* drawer;  // the drawer left open with its edit (the other gives way to it)
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

[[noreturn]] void fail(int code, const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::_Exit(code);
}

bool typeAtEnd(QTextEdit* view, const QString& original, QCheckBox* lock) {
  if (!view || !pravella::test::becomesTrue(
                   [&] { return view->isVisible() && view->toPlainText() == original; }, 60000))
    return false;
  if (lock && !lock->isChecked()) QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
  if (lock && !lock->isChecked()) return false;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(view, " mine");
  return view->toPlainText() == original + " mine";
}

// What an end writes into the home whatever the user did: its state and the records of what
// it held.
const QStringList kWrittenByEveryEnd = {};

[[noreturn]] void typeChangeAndTerm(const QString& drawer) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  if (!pravella::test::becomesTrue([] { return named("ftpDrawer") != nullptr; }, 60000)) fail(4, "no tools");
  auto& center = pravella::NotificationCenter::defaultCenter();
  const Editor& manual = editors()[0];
  const Editor& modules = editors()[1];
  if (drawer == manual.name) {
    center.post("cal_openManualSheet");
    QWidget* sheet = named("manualDrawer");
    if (!sheet || !typeAtEnd(sheet->findChild<QTextEdit*>(), manual.original, sheet->findChild<QCheckBox*>()))
      fail(5, "could not type into the manual");
  } else {
    center.post("cal_openPreferencePanel");
    if (!typeAtEnd(static_cast<QTextEdit*>(named("progView")), modules.original,
                   static_cast<QCheckBox*>(named("editSwitch"))))
      fail(5, "could not type into the module");
  }
  center.post("cal_openToDoWindow");
  if (!typeAtEnd(static_cast<QTextEdit*>(named("toDoMemoView")), editors()[2].original, nullptr))
    fail(6, "could not type into the To Do");
  CalEditBookMark* sites =
      application->deskTools().web() ? application->deskTools().web()->editor() : nullptr;
  if (!sites) fail(7, "no search sites");
  sites->openBookMarkEditor();
  if (!typeAtEnd(sites->textView(), editors()[3].original, nullptr))
    fail(7, "could not type into the search sites");
  // Another program, meanwhile.
  for (const Editor& editor : editors()) {
    QTextDocument doc;
    doc.setPlainText("theirs");
    const QString file = editor.file();
    if (!(file.endsWith(".rtf") ? pravella::writeRtfFile(file, doc) : pravella::writeRtfdFile(file, doc)).ok)
      fail(8, "the other program could not write");
  }
  // What the end writes: the edits beside their files, and what every end writes.
  const QString home = pravella::test::home();
  QStringList named = kWrittenByEveryEnd;
  for (const Editor& editor : editors())
    named << QDir(home).relativeFilePath(QFileInfo(editor.file()).absolutePath() + "/" + editor.beside);
  const auto before = pravella::test::FolderSnapshot::of(home);
  QTimer::singleShot(0, &application->window(), [] { ::raise(SIGTERM); });
  const int status = application->exec();
  application.reset();
  if (const QStringList changes = before.changesSince(named); !changes.isEmpty())
    fail(9, qPrintable("the end wrote more:\n" + changes.join('\n')));
  std::exit(status);
}

class GuardedToolSavesAtTheEnd : public testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Editor& editor : editors()) writeText(editor.file(), editor.original);
    ASSERT_TRUE(outside.isValid());
    writeText(outside.path() + "/elsewhere.rtfd", "elsewhere");
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
  QTemporaryDir outside;
};

TEST_P(GuardedToolSavesAtTheEnd, KeepsTheOtherProgramsFileAndSavesTheEditBesideIt) {
  const QString drawer = QString::fromLatin1(GetParam().drawer);
  const auto outsideBefore = pravella::test::FolderSnapshot::of(outside.path());
  // The child fails when the end wrote anything in the home beyond the named entries.
  EXPECT_EXIT(typeChangeAndTerm(drawer), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(outsideBefore.unchanged());
  for (const Editor& editor : editors()) {
    const QString beside = QFileInfo(editor.file()).absolutePath() + "/" + editor.beside;
    // The drawer that gave way saved its edit before the other program's write.
    const bool heldAtTheEnd =
        editor.name == drawer || (QString(editor.name) != "Manual" && QString(editor.name) != "Modules");
    EXPECT_EQ(s(textOf(editor.file())), "theirs") << editor.name;
    if (heldAtTheEnd)
      EXPECT_EQ(s(textOf(beside)), s(editor.original + QString(" mine"))) << editor.name;
    else
      EXPECT_FALSE(QFileInfo::exists(beside)) << editor.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Drawers, GuardedToolSavesAtTheEnd,
                         testing::Values(EndCase{"ManualOpen", "Manual"}, EndCase{"ModulesOpen", "Modules"}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });
