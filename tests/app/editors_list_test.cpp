// The list of views holding unsaved work, walked: a word typed through real keys into each
// editor on it (the drawers in turn, one giving way to the next, and the tool windows), frames
// a program adds to the movie builder, then the process is killed (SIGKILL), ended by SIGTERM
// or quit with Ctrl+Q. The word (the frames) is then in the editor's own file, or its copy
// waits in the recovery folder and the next start offers it. The table of editors names every
// view the list holds, so that a view added to the list without a case here fails.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "app/application.h"
#include "app/desk_tools.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "editors/unsaved_work.h"
#include "graphics/picture.h"
#include "imaging/movie/movie_document.h"
#include "imaging/movie_builder.h"
#include "net/web/ui/cal_edit_book_mark.h"
#include "net/web/ui/cal_network.h"
#include "net/web/ui/cal_web_view.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "tools/bookmarks/bookmark_store.h"
#include "tools/bookmarks/launcher_store.h"
#include "tools/dictionaries/manual_library.h"
#include "tools/text/sheet_table.h"
#include "unsaved_edits.h"

namespace {

using app_test::today;

constexpr int kWait = 60000;  // a deadline for a loaded machine, never a measure

QString moduleFile() { return pravella::paths::modules() + "/notes.rtfd"; }
QString manualFile() { return pravella::manual::categoryFolder(0) + "/Notes.rtfd"; }
QString tableMemo() { return today() + "/T.rtfd"; }
QString tables() { return today() + "/T.tbld"; }
QString launcherItem() { return pravella::test::home() + "/launched.txt"; }
QString builtMovie() { return today() + "/Movie.mov"; }

// "frames N": how many frames the movie file holds.
QString framesOf(const QString& path) {
  const std::unique_ptr<pravella::movie::MovieDocument> movie = pravella::movie::MovieDocument::open(path);
  return movie ? QStringLiteral("frames %1").arg(movie->frameCount()) : QString();
}

// A frame as a program gives it: a picture's bytes.
QByteArray framePicture(int number) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(number * 100 % 360, 200, 200));
  return pravella::Picture::fromImage(image).bytes();
}

void writeText(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QTextDocument doc;
  doc.setPlainText(text);
  ASSERT_TRUE(pravella::writeRtfdFile(path, doc).ok) << path.toStdString();
}

// The table "t" of the memo, as a copy or the memo's tables hold it.
QString tableText(const QString& folder) {
  pravella::sheet::SheetTable table;
  if (!table.load(folder, "t")) return {};
  QStringList cells;
  for (int row = 0; row < table.rows(); ++row)
    for (const pravella::sheet::Column& column : table.columns())
      if (column.id != 0) cells << table.cell(row, column.id);
  return cells.join(' ');
}

QWidget* named(const char* name) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == QLatin1String(name)) return widget;
  return nullptr;
}

bool shown(QWidget* widget) {
  return widget && QTest::qWaitFor([widget] { return widget->isVisible(); }, kWait);
}

// A click at the box, as the user ticks it.
bool tick(QCheckBox* box) {
  if (!shown(box)) return false;
  if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  return box->isChecked();
}

void post(const char* name) { pravella::NotificationCenter::defaultCenter().post(QString::fromLatin1(name)); }

// Where the end leaves what an editor holds: in its own file; in a copy offered as an edit of
// its document (the movie builder's frames); in a copy offered by the view's name, as a view
// with no file at all (the mail, the tool drawer's text, the fields) makes no document unless
// the copy is saved.
enum class Kept { InItsFile, InACopy, InACopyByName };

struct Editor {
  const char* name;  // as the list names it
  const char* word;
  // Shows the editor as its menu or program would and types the word into it; false when
  // it could not.
  std::function<bool(pravella::Application&, const QString&)> type;
  // Where its text belongs: its own file, or the day's document a save of its copy makes.
  std::function<QString()> belongs;
  Kept kept;
  bool ownFile() const { return kept == Kept::InItsFile; }
  bool window = false;  // a tool window of its own, not a drawer
  std::function<QString(const QString&)> read = [](const QString& path) {
    return pravella::plainTextOfRichTextFile(path);
  };
};

// Keys into a line edit, after a click in it.
bool typeIntoField(QLineEdit* field, const QString& word) {
  if (!shown(field)) return false;
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
  QTest::keyClick(field, Qt::Key_End);
  QTest::keyClicks(field, word);
  return field->text().endsWith(word);
}

// The mail sheet as its menu shows it once an account is set.
void showMailSheet() {
  for (QWidget* up = named("mailTextField"); up; up = up->parentWidget())
    if (auto* drawer = qobject_cast<QDockWidget*>(up)) drawer->show();
}

// Keys at the end of a text view.
bool typeAtEnd(QTextEdit* view, const QString& word) {
  if (!shown(view)) return false;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(view, " " + word);
  return view->toPlainText().endsWith(word);
}

const std::vector<Editor>& editors() {
  static const std::vector<Editor> all = {
      {"the module drawer's editor", "modword",
       [](pravella::Application&, const QString& word) {
         post("cal_openPreferencePanel");
         auto* view = static_cast<QTextEdit*>(named("progView"));
         return shown(view) && QTest::qWaitFor([view] { return view->toPlainText() == "module"; }, kWait) &&
                tick(static_cast<QCheckBox*>(named("editSwitch"))) && typeAtEnd(view, word);
       },
       moduleFile, Kept::InItsFile},
      {"the manual editor", "manword",
       [](pravella::Application&, const QString& word) {
         post("cal_openManualSheet");
         QWidget* drawer = named("manualDrawer");
         if (!shown(drawer)) return false;
         auto* view = drawer->findChild<QTextEdit*>();
         return QTest::qWaitFor([view] { return view->toPlainText() == "manual"; }, kWait) &&
                tick(drawer->findChild<QCheckBox*>()) && typeAtEnd(view, word);
       },
       manualFile, Kept::InItsFile},
      {"the table drawer", "tabword",
       [](pravella::Application& app, const QString& word) {
         mainTextView* memo = app.window().documentView();
         if (app.calendar().nowDisplayedDocument() != tableMemo()) return false;
         app.window().activateWindow();
         if (!QTest::qWaitForWindowActive(&app.window(), kWait)) return false;
         memo->setFocus();
         QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
         for (int i = 0; i < 7; ++i) QTest::keyClick(memo, Qt::Key_Right);  // into "<t>"
         QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
         auto* view = static_cast<QTableView*>(named("sheetTableView"));
         // Its files are read aside.
         if (!shown(view) || !QTest::qWaitFor([view] { return view->model()->rowCount() > 0 && view->model()->columnCount() > 1; }, kWait))
           return false;
         const QRect cell = view->visualRect(view->model()->index(0, 1));
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
         QTest::keyClick(view->viewport(), Qt::Key_F2);
         QWidget* editor = QApplication::focusWidget();
         if (!editor || editor == view) return false;
         QTest::keyClicks(editor, word);
         QTest::keyClick(editor, Qt::Key_Return);
         // The delegate takes the text in once the key's event is done.
         return QTest::qWaitFor([view, word] { return view->model()->index(0, 1).data().toString() == word; },
                                kWait);
       },
       tables, Kept::InItsFile, false, tableText},
      {"the mail body", "mailword",
       [](pravella::Application&, const QString& word) {
         showMailSheet();
         return typeAtEnd(static_cast<QTextEdit*>(named("mailTextField")), word);
       },
       [] { return pravella::documentOfToday("Mail"); }, Kept::InACopyByName},
      {"the mail's addressees and subject", "addressword",
       [](pravella::Application&, const QString& word) {
         showMailSheet();
         auto* to = static_cast<QComboBox*>(named("mailToField"));
         return to && typeIntoField(to->lineEdit(), word) &&
                typeIntoField(static_cast<QLineEdit*>(named("mailSubjectField")), word);
       },
       [] { return pravella::documentOfToday("Mail Addressees"); }, Kept::InACopyByName},
      {"the internet sheet's fields", "netword",
       [](pravella::Application& app, const QString& word) {
         post("cal_openInternetSheet");
         CalNetwork* internet = app.deskTools().internet();
         return internet && typeIntoField(internet->wgetURLField(), word) &&
                typeIntoField(internet->autoDownloadURLField(), word);
       },
       [] { return pravella::documentOfToday("Internet Fields"); }, Kept::InACopyByName},
      {"the internet sheet's curl URLs", "curlword",
       [](pravella::Application& app, const QString& word) {
         post("cal_openInternetSheet");
         CalNetwork* internet = app.deskTools().internet();
         return internet && typeAtEnd(internet->cURLField(), word);
       },
       [] { return pravella::documentOfToday("curl URLs"); }, Kept::InACopyByName},
      {"the tool drawer's text", "toolword",
       [](pravella::Application& app, const QString& word) {
         auto* action = app.window().findChild<QAction*>("toggleAmModeSheetAction");
         if (!action) return false;
         action->trigger();
         return typeAtEnd(static_cast<QTextEdit*>(named("AmModeTextView")), word);
       },
       [] { return pravella::documentOfToday("Tool Text"); }, Kept::InACopyByName},
      {"the bookmark memo", "bookword",
       [](pravella::Application&, const QString& word) {
         post("cal_toggleBookMarkSheet");
         return typeAtEnd(static_cast<QTextEdit*>(named("bookMarkMemoField")), word);
       },
       [] { return pravella::bookmarks::memoFile(0); }, Kept::InItsFile},
      {"the search sites", "siteword",
       [](pravella::Application& app, const QString& word) {
         CalEditBookMark* sites = app.deskTools().web() ? app.deskTools().web()->editor() : nullptr;
         if (!sites) return false;
         sites->openBookMarkEditor();
         return typeAtEnd(sites->textView(), word);
       },
       [] { return CalEditBookMark::listPath(); }, Kept::InItsFile, true},
      {"the launcher memo", "launchword",
       [](pravella::Application&, const QString& word) {
         post("cal_toggleLauncherSheet");
         auto* table = static_cast<QTableWidget*>(named("launcherField"));
         if (!shown(table) || !QTest::qWaitFor([table] { return table->rowCount() > 0; }, kWait)) return false;
         // Its memo is the chosen item's.
         QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                           table->visualItemRect(table->item(0, 0)).center());
         return typeAtEnd(static_cast<QTextEdit*>(named("launcherMemoField")), word);
       },
       [] { return pravella::launcher::memoFileFor(launcherItem(), 0); }, Kept::InItsFile},
      // Three frames a program adds, as createMovie and addImageToMovie ask for them.
      {"the movie builder's frames", "frames 3",
       [](pravella::Application&, const QString&) {
         namespace builder = pravella::moviebuilder;
         if (builder::openVkMovieWindow() != builder::Answer::Done) return false;
         for (int i = 0; i < 3; ++i)
           if (builder::pasteImageToMovie(framePicture(i), 300) != builder::Answer::Done) return false;
         return pravella::UnsavedWork::names().contains("the movie builder's frames");
       },
       builtMovie, Kept::InACopy, true, framesOf},
      {"the To Do memo", "todoword",
       [](pravella::Application&, const QString& word) {
         post("cal_openToDoWindow");
         return typeAtEnd(static_cast<QTextEdit*>(named("toDoMemoView")), word);
       },
       [] { return pravella::paths::preferences() + "/toDoMemo.rtfd"; }, Kept::InItsFile, true},
  };
  return all;
}


enum class Ending { Kill, Term, Quit };

struct Case {
  Ending ending;
  const char* name;
  // The drawer typed into last, left open with its edit (the others were saved as the next
  // one opened); the tool windows come after it.
  const char* last = "the table drawer";
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

[[noreturn]] void fail(int code, const QString& why) {
  std::fprintf(stderr, "%s\n", qPrintable(why));
  std::_Exit(code);
}

// The child: every editor typed into, then the end.
[[noreturn]] void typeIntoEachAndEnd(Ending ending, const QString& last) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  // The drawers and tools are made after the first frame.
  if (!QTest::qWaitFor([] { return named("ftpDrawer") != nullptr; }, kWait)) fail(3, "no tools");
  // Each view on the list has its case.
  QStringList cases;
  for (const Editor& editor : editors()) cases << editor.name;
  for (const QString& listed : pravella::UnsavedWork::names(false))
    if (!cases.contains(listed)) fail(4, "no case for " + listed);
  // Quit offers to save the movie; frames not saved there stay in their copy.
  pravella::test::DialogWatchdog watchdog;
  watchdog.answerDialog("QFileDialog", [ending](QDialog* panel) {
    if (ending != Ending::Quit) fail(8, "a save panel opened at a signal's end");
    panel->reject();
    return true;
  });
  std::vector<const Editor*> order;
  for (int round = 0; round < 3; ++round)
    for (const Editor& editor : editors())
      if ((round == 0 && !editor.window && editor.name != last) || (round == 1 && editor.name == last) ||
          (round == 2 && editor.window))
        order.push_back(&editor);
  for (const Editor* editor : order)
    if (!editor->type(*application, editor->word)) fail(5, QStringLiteral("could not type into ") + editor->name);
  if (ending == Ending::Kill) {
    // Killed once each word is saved or kept, however long a loaded machine takes.
    const auto allKept = [] {
      for (const Editor& editor : editors()) {
        const QString belongs = editor.belongs();
        const bool saved = editor.ownFile() && editor.read(belongs).contains(editor.word);
        bool copied = false;
        for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
          copied = copied || (edit.intended == belongs && editor.read(edit.path).contains(editor.word));
        if (!saved && !copied) return false;
      }
      return true;
    };
    if (!QTest::qWaitFor(allKept, 120000)) fail(6, "not every word was kept");
    ::raise(SIGKILL);
    std::_Exit(7);
  }
  app_test::endBy(std::move(application), ending == Ending::Term ? SIGTERM : 0);
}

class EditorsList : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeText(moduleFile(), "module");
    writeText(manualFile(), "manual");
    writeText(tableMemo(), "table <t> here");
    // One launcher item, whose memo is typed into.
    QFile item(launcherItem());
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.close();
    pravella::launcher::LauncherStore launcher;
    ASSERT_TRUE(launcher.add(launcherItem(), 0));
    ASSERT_TRUE(launcher.save().ok);
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_P(EditorsList, EveryWordIsSavedOrOfferedAtTheNextStart) {
  const Ending ending = GetParam().ending;
  const QString last = QString::fromLatin1(GetParam().last);
  const auto modules = pravella::test::FolderSnapshot::of(pravella::paths::modules());
  const auto manual = pravella::test::FolderSnapshot::of(pravella::manual::manualFolder());
  if (ending == Ending::Kill)
    EXPECT_EXIT(typeIntoEachAndEnd(ending, last), testing::KilledBySignal(SIGKILL), "");
  else
    EXPECT_EXIT(typeIntoEachAndEnd(ending, last), testing::ExitedWithCode(0), "");
  // Nothing but the edited files changed there.
  EXPECT_TRUE(modules.changedOnly({"notes.rtfd"}));
  EXPECT_TRUE(manual.changedOnly({"pv_introduction/Notes.rtfd"}));

  // Each copy, by the editor that kept it.
  QList<std::pair<QString, const Editor*>> offered;
  for (const Editor& editor : editors()) {
    const QString belongs = editor.belongs();
    const bool saved = editor.ownFile() && editor.read(belongs).contains(editor.word);
    QString copy;
    for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
      if (edit.intended == belongs && editor.read(edit.path).contains(editor.word)) copy = edit.path;
    // At an end the application lives through, each editor with a file of its own is saved
    // into it, and no copy is left of it; the others' copies stay.
    if (ending != Ending::Kill) {
      EXPECT_EQ(saved, editor.ownFile()) << editor.name;
      EXPECT_EQ(copy.isEmpty(), editor.ownFile()) << editor.name;
    }
    EXPECT_TRUE(saved || !copy.isEmpty()) << editor.name;
    // Killed, the drawer left open and the tool windows keep their words in copies alone.
    if (ending == Ending::Kill && (editor.name == last || editor.window || !editor.ownFile())) {
      EXPECT_FALSE(saved) << editor.name;
      EXPECT_FALSE(copy.isEmpty()) << editor.name;
    }
    if (!copy.isEmpty()) offered.append({copy, &editor});
  }
  // The next start offers every copy, a view with no file of its own by its name: the day's
  // document a save of it would make never was.
  const QStringList offers = app_test::offersOfTheNextStart(int(offered.size()));
  ASSERT_EQ(offers.size(), offered.size()) << offers.join('\n').toStdString();
  for (const auto& [copy, editor] : offered) {
    QString offer;
    for (const QString& o : offers)
      if (o.contains(copy)) offer = o;
    const bool byName = editor->kept == Kept::InACopyByName;
    EXPECT_TRUE(offer.contains(byName ? QString::fromLatin1(editor->name) : editor->belongs()))
        << copy.toStdString() << ": " << offer.toStdString();
    if (byName) {
      EXPECT_FALSE(offer.contains(editor->belongs())) << offer.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, EditorsList,
                         testing::Values(Case{Ending::Kill, "KillWithTheTableOpen"},
                                         Case{Ending::Kill, "KillWithTheModuleOpen", "the module drawer's editor"},
                                         Case{Ending::Kill, "KillWithTheManualOpen", "the manual editor"},
                                         Case{Ending::Term, "Term"}, Case{Ending::Quit, "Quit"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The movie builder with frames a program added, then the end: SIGTERM opens no save panel and
// Quit offers it (cancelled here); either way the frames are kept in the recovery folder as a
// movie, the console says where, and the next start offers it.
[[noreturn]] void buildMovieAndEnd(Ending ending) {
  app_test::takeParentsHome();
  auto application = app_test::startEndingOnSignals();
  application->window().activateWindow();
  (void)QTest::qWaitForWindowActive(&application->window(), 2000);
  if (!QTest::qWaitFor([] { return named("ftpDrawer") != nullptr; }, kWait)) fail(3, "no tools");
  // Quit asks where to save the movie; a signal's end asks nothing.
  pravella::test::DialogWatchdog watchdog;
  watchdog.answerDialog("QFileDialog", [ending](QDialog* panel) {
    if (ending == Ending::Term) fail(8, "a save panel opened at the signal's end");
    std::fputs("a save panel opened\n", stderr);
    panel->reject();
    return true;
  });
  mainTextView* memo = application->window().documentView();
  memo->setFocus();
  memo->selectAll();
  QTest::keyClicks(memo, "movie");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "createMovie(\"m\"); p# = plot(|1| |3| |2|); addImageToMovie(p#, 0.5);");
  QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
  QWidget* movie = nullptr;
  const auto built = [&movie] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "Movie" && w->isVisible()) movie = w;
    return movie && pravella::UnsavedWork::names().contains("the movie builder's frames");
  };
  if (!QTest::qWaitFor(built, kWait)) fail(4, "no frames were built");
  // File > Quit: the builder's window holds the keys now.
  QAction* quit = application->window().findChild<QAction*>("quitAction");
  if (!quit) fail(5, "no Quit in the menu");
  QTimer::singleShot(0, &application->window(), [ending, quit] {
    if (ending == Ending::Term)
      ::raise(SIGTERM);
    else
      quit->trigger();
  });
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

class MovieBuilderAtTheEnd : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_P(MovieBuilderAtTheEnd, KeepsTheFramesAsideAndSaysWhere) {
  const Ending ending = GetParam().ending;
  const std::string kept = "frames not saved were kept in [^\n]*Movie \\(recovered[^\n]*\\.mov";
  EXPECT_EXIT(buildMovieAndEnd(ending), testing::ExitedWithCode(0),
              ending == Ending::Quit ? "a save panel opened\n(.|\n)*" + kept : kept);
  QStringList copies;
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEdits())
    if (edit.intended == today() + "/Movie.mov" && QFileInfo(edit.path).size() > 0) copies << edit.path;
  ASSERT_EQ(copies.size(), 1);
  const QStringList offers = app_test::offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains(copies[0])) << offers[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, MovieBuilderAtTheEnd,
                         testing::Values(Case{Ending::Term, "Term"}, Case{Ending::Quit, "Quit"}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
