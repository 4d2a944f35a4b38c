// The module drawer: listing, editing and saving, renaming, deleting and running modules.

#include "editors/ui/cal_preference.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "diary/day_documents.h"
#include "diary/diary_globals.h"
#include "editors/ui/main_text_view.h"
#include "lang/builtins/startup.h"
#include "lang/run_state.h"
#include "lang/values.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/ui/dialogs.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"

namespace {

namespace paths = pravella::paths;

// Converts a QString for gtest's `<<` streaming, so failure messages print the name or text being
// checked.
std::string s(const QString& q) { return q.toStdString(); }

// Creates the modules folder if it is absent, then writes the text as a rich text module. The
// name's suffix picks the writer: a name ending in ".rtfd" goes through writeRtfdFile, and any
// other name goes through writeRtfFile. A failed ASSERT_TRUE returns only from this helper, not
// from the calling test.
void writeModule(const QString& name, const QString& text) {
  QDir().mkpath(paths::modules());
  QTextDocument doc;
  doc.setPlainText(text);
  const QString path = paths::modules() + "/" + name;
  if (name.endsWith(".rtfd"))
    ASSERT_TRUE(pravella::writeRtfdFile(path, doc).ok);
  else
    ASSERT_TRUE(pravella::writeRtfFile(path, doc).ok);
}

// Returns the plain text of a rich text file. A file that cannot be read gives "<unreadable>", so
// a comparison fails showing that marker rather than an empty string.
QString textOf(const QString& path) {
  QTextDocument doc;
  return pravella::readRichTextFile(path, doc) ? doc.toPlainText() : "<unreadable>";
}

// Each test starts the language runtime and installs a scripted dialog handler. It then builds a
// main window with a mainTextView as its central widget and a CalPreference drawer attached
// through a DeskToolHost. The host's callbacks record toggle statuses, close requests and sound
// names into the fixture's fields instead of acting on them.
class ModuleDrawer : public testing::Test {
 protected:
  void SetUp() override {
    // Startup must report 1 before any module is listed or run.
    ASSERT_EQ(vkStartUp(), 1);
    // Both flags start at 1, so sounds are reported and side views may open; one test clears
    // SheetCanOpen to show the drawer then refuses to open.
    pvSoundStatus = 1;
    SheetCanOpen = 1;
    // The scripted handler answers alerts from alertAnswers and keeps the asked texts in asked;
    // TearDown removes it again.
    dialogs = std::make_shared<pravella::dialogs::Scripted>();
    pravella::dialogs::setHandler(dialogs);
    window = std::make_unique<QMainWindow>();
    memo = new mainTextView(window.get());
    window->setCentralWidget(memo);
    memo->setConsoleOutput([](const std::string&) {});
    // Only alert titles are kept; the refused-run test compares them.
    memo->setAlertPanel([this](const QString& title, const QString&) { alerts << title; });
    memo->awakeFromNib();
    pravella::DeskToolHost host;
    host.mainWindow = window.get();
    host.addSideView = [this](QDockWidget* dock) { window->addDockWidget(Qt::RightDockWidgetArea, dock); };
    host.closeAllToggleView = [this] { ++closes; };
    host.setToggleStatus = [this](int status) {
      toggles << status;
      return 0;
    };
    host.playSound = [this](const char* name) { sounds << name; };
    drawer = std::make_unique<CalPreference>(host, memo);
    drawer->awakeFromNib();
    window->show();
    // Waits until the window is on screen, so real mouse clicks and key presses reach visible
    // widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The drawer goes first: it was handed memo, which the window owns as a child and deletes with
    // itself.
    drawer.reset();
    window.reset();
    pravella::dialogs::setHandler(nullptr);
  }
  QStringList rows() {
    QStringList names;
    for (int r = 0; r < drawer->listView()->count(); ++r) names << drawer->listView()->item(r)->text();
    return names;
  }
  // Polls done every 5 ms while processing events, for at most 20 seconds. The final ASSERT turns
  // a timeout into a failure instead of a hang.
  void waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QTest::qWait(5);
    ASSERT_TRUE(done());
  }
  // Checks the edit switch first, then replaces the shown module's text; tests expect the drawer
  // to be dirty afterwards.
  void edit(const QString& text) {
    drawer->editSwitch()->setChecked(true);
    drawer->progView()->setPlainText(text);
  }

  pravella::test::DialogWatchdog watchdog;
  std::shared_ptr<pravella::dialogs::Scripted> dialogs;
  std::unique_ptr<QMainWindow> window;
  mainTextView* memo = nullptr;
  std::unique_ptr<CalPreference> drawer;
  QStringList sounds, alerts;
  QList<int> toggles;
  int closes = 0;
};

// Lists are sorted by name and shown without the last extension: "a.rtf" gives "a" and "b.vk.rtfd"
// gives "b.vk". The .txt file is left out. The first row is loaded read-only, with its name in the
// name field.
TEST_F(ModuleDrawer, ListsRichTextModulesByNameAndShowsTheFirst) {
  writeModule("b.vk.rtfd", "y = 2");
  writeModule("a.rtf", "x = 1");
  writeModule("c.vk.rtf", "z = 3");
  // Opening for writing creates an empty notes.txt, a non-module file for the listing to skip.
  QFile txt(paths::modules() + "/notes.txt");
  ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
  drawer->openPrefAction();
  EXPECT_TRUE(drawer->isOpen());
  // Opening reports toggle status 18 to the host once.
  EXPECT_EQ(toggles, QList<int>{18});
  EXPECT_EQ(rows(), QStringList({"a", "b.vk", "c.vk"}));
  EXPECT_EQ(drawer->nowDisplayedDocPath(), paths::modules() + "/a.rtf");
  EXPECT_EQ(drawer->progView()->toPlainText(), "x = 1");
  EXPECT_EQ(drawer->fileNameField()->text(), "a");
  EXPECT_TRUE(drawer->progView()->isReadOnly());
  // Opened again, it closes; while side views may not open, nothing happens.
  drawer->openPrefAction();
  EXPECT_FALSE(drawer->isOpen());
  SheetCanOpen = 0;
  drawer->openPrefAction();
  EXPECT_FALSE(drawer->isOpen());
  SheetCanOpen = 1;
  // The "cal_openPreferencePanel" notification opens the drawer just as the action does.
  pravella::NotificationCenter::defaultCenter().post("cal_openPreferencePanel");
  EXPECT_TRUE(drawer->isOpen());
  // Choosing another row loads that module's text into the program view.
  drawer->listView()->setCurrentRow(1);
  EXPECT_EQ(drawer->progView()->toPlainText(), "y = 2");
}

TEST_F(ModuleDrawer, AMissingFolderListsNothing) {
  drawer->openPrefAction();
  EXPECT_TRUE(rows().isEmpty());
  // With nothing to run, the result view still gets the finished line.
  drawer->executeAction();
  EXPECT_EQ(drawer->resultView()->toPlainText(), "..... finished .....\n");
}

// Both forms of a module list under one name, so the .rtf and the .rtfd that replaces it give a
// single row.
TEST_F(ModuleDrawer, AnEditedRtfModuleIsSavedAsRtfdAndTheRtfRemoved) {
  writeModule("m.vk.rtf", "x = 1");
  drawer->openPrefAction();
  edit("x = 5");
  EXPECT_TRUE(drawer->dirty());
  EXPECT_TRUE(drawer->saveAction());
  EXPECT_FALSE(drawer->dirty());
  EXPECT_FALSE(QFile::exists(paths::modules() + "/m.vk.rtf"));
  EXPECT_EQ(textOf(paths::modules() + "/m.vk.rtfd"), "x = 5");
  EXPECT_EQ(drawer->nowDisplayedDocPath(), paths::modules() + "/m.vk.rtfd");
  EXPECT_EQ(rows(), QStringList{"m.vk"});
}

// Each case types a name, then saves. The file is written into the modules folder as the cleaned
// name plus ".rtfd", and becomes the shown and selected module. The empty name in the last case
// reuses the file the previous case saved, so it overwrites that file.
TEST_F(ModuleDrawer, ARenamedModuleIsANewFileAndTheOldOneStays) {
  writeModule("m.vk.rtfd", "x = 1");
  drawer->openPrefAction();
  struct Case {
    QString typed;
    QString file;  // written
  } cases[] = {
      {"n.vk", "n.vk.rtfd"},
      {"../../out", "___.._out.rtfd"},  // cleaned: it stays in the modules folder
      {"", "___.._out.rtfd"},           // no name: the shown one's
  };
  for (const Case& c : cases) {
    edit("text of " + c.typed);
    drawer->fileNameField()->setText(c.typed);
    EXPECT_TRUE(drawer->saveAction());
    EXPECT_EQ(drawer->nowDisplayedDocPath(), paths::modules() + "/" + c.file) << s(c.typed);
    EXPECT_EQ(textOf(paths::modules() + "/" + c.file), "text of " + c.typed);
    // The selected row is the written file's name minus its last extension, e.g. "n.vk.rtfd" gives
    // "n.vk".
    EXPECT_EQ(drawer->listView()->currentItem()->text(), pravella::withoutExtension(c.file));
  }
  EXPECT_EQ(textOf(paths::modules() + "/m.vk.rtfd"), "x = 1");
  // Three entries remain: the untouched m.vk.rtfd, n.vk.rtfd and the cleaned name's file.
  EXPECT_EQ(QDir(paths::modules()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
}

// A name that another module already has is refused, whether typed into the name field or
// taken when an rtf module becomes rtfd: the other module stays as it was and the edit stays
// unsaved, shown, for another name.
TEST_F(ModuleDrawer, TheDrawersCloseButtonSavesWhatWasTyped) {
  writeModule("m.vk.rtfd", "x = 1");
  drawer->openPrefAction();
  // The snapshot is taken after opening, so only what the close does is compared.
  const auto folder = pravella::test::FolderSnapshot::of(paths::modules());
  QCheckBox* edit = drawer->editSwitch();
  // A real mouse click, near the left edge at mid height, so the switch's own click handling runs.
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
  ASSERT_TRUE(edit->isChecked());
  // Ctrl+End puts the cursor at the end, so the typed text is appended: "x = 1" becomes "x = 1 +
  // 1".
  QTest::keyClick(drawer->progView(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(drawer->progView(), " + 1");
  // The dock's title-bar close button is found by the object name Qt gives it.
  auto* close = drawer->drawer()->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_EQ(textOf(paths::modules() + "/m.vk.rtfd"), "x = 1 + 1");
  // Only m.vk.rtfd differs from the snapshot; no file was added or removed.
  EXPECT_TRUE(folder.changedOnly({"m.vk.rtfd"}));
}

// Each case has a shown module and another module already holding the target name. The typed name
// is the target; when it is empty, the shown name is kept. Saving onto the other's name must leave
// the folder unchanged, ask exactly one question naming the other file, and keep the edit dirty.
// Saving again under the fresh name then writes fresh.rtfd.
TEST_F(ModuleDrawer, ASaveNeverWritesOverAnotherModule) {
  struct Case {
    QString shown, other, typed, fresh;
  } cases[] = {
      {"a.vk.rtfd", "b.vk.rtfd", "b.vk", "fresh1.vk"},  // the other's name typed
      {"m.vk.rtf", "m.vk.rtfd", "", "fresh2.vk"},       // rtf becoming rtfd beside an rtfd of that name
      // A module of the other kind holds the name: the list would show it twice.
      {"alpha.vk.rtf", "beta.vk.rtf", "beta.vk", "fresh3.vk"},
      {"gamma.vk.rtfd", "delta.vk.rtf", "delta.vk", "fresh4.vk"},
  };
  for (const Case& c : cases) {
    writeModule(c.shown, "shown");
    writeModule(c.other, "other");
    drawer->openPrefAction();
    // Selects the shown module's row by its listed name.
    drawer->listView()->setCurrentRow(static_cast<int>(rows().indexOf(pravella::withoutExtension(c.shown))));
    const auto before = pravella::test::FolderSnapshot::of(paths::modules());
    // Counted before saving; in the second case "m.vk.rtf" and "m.vk.rtfd" both list as "m.vk".
    const qsizetype listed = rows().count(pravella::withoutExtension(c.other));
    QTest::mouseClick(drawer->editSwitch(), Qt::LeftButton);
    ASSERT_TRUE(drawer->editSwitch()->isChecked());
    drawer->progView()->setFocus();
    drawer->progView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(drawer->progView(), " edited");
    if (!c.typed.isEmpty()) {
      drawer->fileNameField()->selectAll();
      QTest::keyClicks(drawer->fileNameField(), c.typed);
    }
    // Cleared so the single question counted comes from this save.
    dialogs->asked.clear();
    QTest::mouseClick(drawer->drawer()->findChild<QPushButton*>("saveAction"), Qt::LeftButton);
    EXPECT_TRUE(before.unchanged()) << s(c.other);
    EXPECT_EQ(textOf(paths::modules() + "/" + c.other), "other");
    ASSERT_EQ(dialogs->asked.size(), 1);
    EXPECT_EQ(dialogs->asked.first(), "Can't save the module !: \u201c" + c.other +
                                          "\u201d already exists in the modules folder. Choose another name.");
    EXPECT_TRUE(drawer->dirty());
    EXPECT_EQ(drawer->progView()->toPlainText(), "shown edited");
    // Another name then saves it.
    drawer->fileNameField()->selectAll();
    QTest::keyClicks(drawer->fileNameField(), c.fresh);
    QTest::mouseClick(drawer->drawer()->findChild<QPushButton*>("saveAction"), Qt::LeftButton);
    EXPECT_EQ(textOf(paths::modules() + "/" + c.fresh + ".rtfd"), "shown edited");
    EXPECT_EQ(textOf(paths::modules() + "/" + c.other), "other");
    // No second module of the other's name was made beside it.
    EXPECT_EQ(rows().count(pravella::withoutExtension(c.other)), listed) << s(rows().join(", "));
    // Opening again closes the drawer, so the next case's open lists the folder afresh. Case names
    // differ, so earlier files do not collide.
    drawer->openPrefAction();
  }
}

// The first row, a.vk.rtfd, is the one asked about. The kDefault answer keeps the file and plays
// "Basso". The kOther answer removes it, plays "Purr" first and leaves only b.vk listed. The
// question names the file with its extension.
TEST_F(ModuleDrawer, DeleteAsksFirst) {
  writeModule("a.vk.rtfd", "x = 1");
  writeModule("b.vk.rtfd", "y = 2");
  drawer->openPrefAction();
  dialogs->alertAnswers = {pravella::dialogs::kDefault};  // Cancel
  sounds.clear();
  drawer->deleteAction();
  EXPECT_EQ(sounds, QStringList{"Basso"});
  EXPECT_TRUE(QFileInfo::exists(paths::modules() + "/a.vk.rtfd"));
  dialogs->alertAnswers = {pravella::dialogs::kOther};  // Delete
  sounds.clear();
  drawer->deleteAction();
  EXPECT_EQ(sounds.first(), "Purr");
  EXPECT_FALSE(QFileInfo::exists(paths::modules() + "/a.vk.rtfd"));
  EXPECT_EQ(rows(), QStringList{"b.vk"});
  EXPECT_EQ(dialogs->asked.first(), "Do you want to delete the Module ?: a.vk.rtfd");
}

TEST_F(ModuleDrawer, ARunAppendsItsOutputAndTheFinishedLine) {
  writeModule("a.vk.rtfd", "1 + 2;");
  writeModule("plain.rtfd", "5 + 5;");
  drawer->openPrefAction();
  sounds.clear();
  drawer->executeAction();
  // The run ends later, so the test polls for the finished line; 1 + 2 prints as "    3.0000".
  waitFor([&] { return drawer->resultView()->toPlainText().contains("finished"); });
  EXPECT_EQ(drawer->resultView()->toPlainText(), "    3.0000\n..... finished .....\n");
  EXPECT_TRUE(sounds.contains("Bottle"));
  // A module without "vk" before its extension does not run.
  drawer->resultView()->clear();
  drawer->listView()->setCurrentRow(1);
  drawer->executeAction();
  // A skipped module adds its finished line before executeAction returns, so no wait is needed.
  EXPECT_EQ(drawer->resultView()->toPlainText(), "..... finished .....\n");
}

// An endless loop started in the memo with keypad Enter keeps it running. The drawer's run is then
// refused with an alert, yet still ends with its finished line.
TEST_F(ModuleDrawer, ARunRefusedWhileTheUserRunsCodeStillEnds) {
  writeModule("a.vk.rtfd", "1 + 2;");
  drawer->openPrefAction();
  memo->setPlainText("i = 0; while (1) i = i + 1;");
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(memo->isRunning());
  drawer->executeAction();
  waitFor([&] { return !alerts.isEmpty(); });
  EXPECT_EQ(alerts, QStringList{"Now, vk is running !"});
  waitFor([&] { return drawer->resultView()->toPlainText() == "..... finished .....\n"; });
  // Storing 1 ends the memo's run, as the next wait shows; it is put back to 0 once the run has
  // ended.
  vkButtonDownSinceMs.store(1);
  waitFor([&] { return !memo->isRunning(); });
  vkButtonDownSinceMs.store(0);
}

// Each runnable module's output is headed by its file name and ends with a finished line, giving
// two finished lines for the two "vk" modules. The unknown function in c.vk.rtf gives an error and
// ".NO.". b.txt.rtf is never named. The first module is shown again afterwards.
TEST_F(ModuleDrawer, RunAllRunsEveryRunnableModuleInTurn) {
  writeModule("a.vk.rtfd", "40 + 2;");
  writeModule("b.txt.rtf", "1 + 1;");
  writeModule("c.vk.rtf", "nosuch(1);");
  drawer->openPrefAction();
  drawer->executeAllAction();
  waitFor([&] { return drawer->resultView()->toPlainText().count("finished") == 2; });
  const QString result = drawer->resultView()->toPlainText();
  EXPECT_TRUE(result.startsWith("a.vk.rtfd\n   42.0000\n..... finished .....\nc.vk.rtf\n...<Error>..."))
      << s(result);
  EXPECT_TRUE(result.endsWith(".NO.\n..... finished .....\n")) << s(result);
  EXPECT_FALSE(result.contains("b.txt")) << s(result);
  EXPECT_EQ(drawer->nowDisplayedDocPath(), paths::modules() + "/a.vk.rtfd");  // reloaded at the end
}

}  // namespace
