// A recovered edit stays the user's until its text stands in its document. A word typed into
// today's memo is offered after a kill (SIGKILL); the next start's Open shows it on the memo
// sheet as an unsaved edit of that memo, titled with the memo's name. Quit, the end's signals
// and the sheet's close button then write nothing anywhere but the recovery folder: the copy
// stays offered (with what was typed into it since), and the instance leaves no hold behind.
// Save writes it into the memo, and then nothing is offered. A table kept when its memo went to
// the Trash, opened in the table drawer and typed into, stays offered through the end's signal
// too. Each start runs in a process of its own; the test reads the home they shared.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/memo_sheet_history.h"
#include "editors/recovered_edits.h"
#include "editors/ui/main_text_view.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"
#include "tools/text/sheet_table.h"
#include "unsaved_edits.h"

namespace {

using app_test::keptEdits;
using app_test::Texts;
using app_test::today;
using app_test::typeInto;

constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

std::string s(const QString& q) { return q.toStdString(); }

QString memo() { return today() + "/Shopping.rtfd"; }

// How the second start goes on once its memo sheet shows the recovered edit.
struct Then {
  const char* name;
  const char* typed;  // typed at the end of the sheet's text, or nothing
  bool closeSheet;    // the sheet's close button first
  bool save;          // Ctrl+S on the sheet, waited for until the memo holds the text
  int signal;         // the end: this signal, or 0 for Quit (Ctrl+Q)
  friend void PrintTo(const Then& then, std::ostream* out) { *out << then.name; }
};

// The second start's part: the question answered by a click on Open, the sheet checked, then
// `then`. It ends with the application's own status (0 when it ended well); 20 and above say
// where it went wrong.
[[noreturn]] void openThen(const Then& then) {
  app_test::takeParentsHome();
  pravella::test::DialogWatchdog watchdog;
  app_test::openEveryRecoveredEdit(watchdog);
  std::unique_ptr<pravella::Application> application = app_test::startEndingOnSignals();
  Calcndar& calendar = application->calendar();
  QTextEdit* sheet = calendar.memoSheet()->toggleMemoField();
  if (!QTest::qWaitFor([sheet] { return sheet->isVisible() && sheet->toPlainText() == "eggs list"; },
                       kWait)) {
    std::fprintf(stderr, "the sheet shows: %s\n", qPrintable(sheet->toPlainText()));
    std::_Exit(20);
  }
  // Titled as an edit of the memo, never as a file of the recovery folder.
  const QString title = calendar.memoSheet()->currentFileName()->text();
  if (title != pravella::memoTitleLine(memo()).trimmed() ||
      !calendar.memoSheet()->durtyButton()->isChecked()) {
    std::fprintf(stderr, "the sheet's title: %s\n", qPrintable(title));
    std::_Exit(21);
  }
  // The question's box took the window's activation; the user comes back to it.
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(22);
  if (*then.typed) {
    sheet->setFocus();
    QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(sheet, QString::fromUtf8(then.typed));
  }
  if (then.save) {
    QTest::keyClick(sheet, Qt::Key_S, Qt::ControlModifier);
    const QString wanted = "eggs list" + QString::fromUtf8(then.typed);
    if (!QTest::qWaitFor([&wanted] { return pravella::plainTextOfRichTextFile(memo()) == wanted; }, kWait)) {
      std::fprintf(stderr, "the memo holds: %s\n", qPrintable(pravella::plainTextOfRichTextFile(memo())));
      std::_Exit(23);
    }
  }
  if (then.closeSheet) {
    auto* close = calendar.memoSheet()->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
    if (!close) std::_Exit(24);
    QTest::mouseClick(close, Qt::LeftButton);
    if (!QTest::qWaitFor([&calendar] { return !calendar.memoSheet()->isVisible(); }, kWait)) std::_Exit(25);
  }
  // The end comes once the application runs its loop, as it does for the user.
  app_test::endBy(std::move(application), then.signal);
}

// The notes of the copies in the recovery folder, whole.
QString notes() {
  QString all;
  QDir folder(pravella::paths::recovered());
  for (const QString& name : folder.entryList({".*.from"}, QDir::Files | QDir::Hidden)) {
    QFile note(folder.filePath(name));
    if (note.open(QIODevice::ReadOnly)) all += QString::fromUtf8(note.readAll());
  }
  return all;
}

// What the held registry of the recovery folder names: nothing once every instance ended.
QStringList heldRecords() {
  return QDir(pravella::heldRecordsFolder("recovery")).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class RecoveredEditStays : public testing::TestWithParam<Then> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child runs the test again up to its own part: it passes the kill's part by, and only
    // the parent prepares and checks.
    const bool child = !qEnvironmentVariableIsEmpty(app_test::kParentsHome);
    if (!child) {
      QDir().mkpath(today());
      QTextDocument doc;
      doc.setPlainText("list");
      ASSERT_TRUE(pravella::writeRtfdFile(memo(), doc).ok);
    }
    app_test::passHomeToChild();
    // A word typed into today's memo, then a kill no handler sees.
    EXPECT_EXIT(app_test::typeAndKill([](pravella::Application& app) {
                  if (app.calendar().nowDisplayedDocument() != memo()) return Texts{};
                  mainTextView* view = app.window().documentView();
                  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
                  typeInto(view, "eggs ");
                  return Texts{{memo(), "eggs list"}};
                }),
                testing::KilledBySignal(SIGKILL), "");
    if (!child) {
      ASSERT_EQ(keptEdits(), (Texts{{memo(), "eggs list"}}));
    }
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_P(RecoveredEditStays, OpenedThenLeftItIsOfferedAgainWithWhatWasTyped) {
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(openThen(GetParam()), testing::ExitedWithCode(0), "");
  // Nothing was written into the memo, nor anywhere but the recovery folder.
  EXPECT_TRUE(day.unchanged());
  EXPECT_EQ(pravella::plainTextOfRichTextFile(memo()), "list");
  const QString text = "eggs list" + QString::fromUtf8(GetParam().typed);
  EXPECT_EQ(keptEdits(), (Texts{{memo(), text}}));
  EXPECT_FALSE(notes().contains("taken:")) << s(notes());
  EXPECT_TRUE(heldRecords().isEmpty()) << s(heldRecords().join(", "));

  const QStringList offers = app_test::offersOfTheNextStart(1);
  ASSERT_EQ(offers.size(), 1);
  EXPECT_TRUE(offers[0].contains("an edit of \"Shopping\"")) << s(offers[0]);
  EXPECT_EQ(keptEdits(), (Texts{{memo(), text}}));
}

INSTANTIATE_TEST_SUITE_P(Ends, RecoveredEditStays,
                         testing::Values(Then{"Quit", "", false, false, 0},
                                         Then{"Term", "", false, false, SIGTERM},
                                         Then{"TypedThenQuit", " more", false, false, 0},
                                         Then{"TypedThenHangup", " more", false, false, SIGHUP},
                                         Then{"TypedThenInterrupt", " more", false, false, SIGINT},
                                         Then{"TypedThenSheetClosedThenTerm", " more", true, false, SIGTERM}),
                         [](const testing::TestParamInfo<Then>& info) {
                           return std::string(info.param.name);
                         });

using RecoveredEditSaved = RecoveredEditStays;

TEST_P(RecoveredEditSaved, SavedItStandsInItsMemoAndIsNotOfferedAgain) {
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(openThen(GetParam()), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(day.changedOnly({"Shopping.rtfd"}));
  EXPECT_EQ(pravella::plainTextOfRichTextFile(memo()), "eggs list" + QString::fromUtf8(GetParam().typed));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty()) << s(notes());
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
  EXPECT_TRUE(heldRecords().isEmpty()) << s(heldRecords().join(", "));
}

INSTANTIATE_TEST_SUITE_P(Saves, RecoveredEditSaved,
                         testing::Values(Then{"AsItWasThenTerm", "", false, true, SIGTERM},
                                         Then{"TypedThenQuit", " more", false, true, 0}),
                         [](const testing::TestParamInfo<Then>& info) {
                           return std::string(info.param.name);
                         });

// The table's start: Open clicked, a cell typed into as the user does (a click, F2, the text,
// Return), then SIGTERM.
[[noreturn]] void openTableTypeAndTerm() {
  app_test::takeParentsHome();
  pravella::test::DialogWatchdog watchdog;
  app_test::openEveryRecoveredEdit(watchdog);
  std::unique_ptr<pravella::Application> application = app_test::startEndingOnSignals();
  QTableView* table = nullptr;
  const auto shown = [&table] {
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == "sheetTableView" && w->isVisible()) table = static_cast<QTableView*>(w);
    return table && table->model()->index(0, 1).data().toString() == "12";
  };
  if (!QTest::qWaitFor(shown, kWait)) std::_Exit(20);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(22);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualRect(table->model()->index(1, 1)).center());
  QTest::keyClick(table, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!editor) std::_Exit(23);
  QTest::keyClicks(editor, "more");
  QTest::keyClick(editor, Qt::Key_Return);
  if (!QTest::qWaitFor([table] { return table->model()->index(1, 1).data().toString() == "more"; }, kWait)) std::_Exit(24);
  app_test::endBy(std::move(application), SIGTERM);
}

TEST(RecoveredTableStays, OpenedTypedIntoAndEndedBySignalItIsOfferedAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // As the drawer keeps a table when its memo goes to the Trash.
  pravella::sheet::SheetTable kept;
  kept.setCell(0, 1, "12");
  const pravella::Recovery copy = pravella::keepInRecovery(
      today() + "/Tables.tbld", [&kept](const QString& path) { return kept.save(path, "prices"); },
      QDateTime::currentDateTime(), pravella::RecoveryReason::Trashed);
  ASSERT_TRUE(copy.ok) << s(copy.error);
  // Let go of as the instance that kept it does when it ends.
  pravella::dropHoldsAtEnd();
  QDir().mkpath(today());
  const auto day = pravella::test::FolderSnapshot::of(today());
  app_test::passHomeToChild();
  EXPECT_EXIT(openTableTypeAndTerm(), testing::ExitedWithCode(0), "");
  app_test::forgetChildHome();
  EXPECT_TRUE(day.unchanged());
  const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_EQ(s(offered[0].intended), s(today() + "/Tables.tbld"));
  pravella::sheet::SheetTable there;
  ASSERT_TRUE(there.load(offered[0].path, "prices"));
  EXPECT_EQ(there.cell(0, there.columns().at(1).id), "12");
  EXPECT_EQ(there.cell(1, there.columns().at(1).id), "more");
  EXPECT_FALSE(notes().contains("taken:")) << s(notes());
}

}  // namespace
