// The end right after the user saved a big recovered edit: a copy is opened at a start on the
// memo sheet (too tall for it, or over a million characters with a word typed into it), Ctrl+S
// saves it into its document, and SIGTERM comes while that save is being written, or once it is
// done. The save is written while the window answers: the end is taken up at once, knows the
// save covers the edit and waits for it rather than writing it again. It ends with status 0,
// names nothing as unsaved, the document holds the copy's text (and the word), and nothing is
// left to be offered; after a save that is done the end writes nothing into the document. While
// the save is written, its steps are held until the window has taken up the end, which a save
// written on the window's own thread would never let it do. The child process types and ends
// itself; the test reads the home they shared.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <unistd.h>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_view.h"
#include "platform/end_saves.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/save_steps.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "unsaved_edits.h"

namespace {

using app_test::today;

constexpr int kWait = 180000;  // a deadline for a loaded machine, never a measure
const QString kWord = QStringLiteral("typedword");

QString memo() { return today() + "/flooddoc.rtfd"; }

enum class Moment { WhileWritten, Done };

struct Case {
  const char* name;
  bool tall;  // too tall for the sheet (its height limit set low), else long and editable there
  Moment moment;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// The copy's text: a program's flood of output. Editable, it is over a million characters.
QString copiedText(bool tall) {
  QStringList lines{QStringLiteral("flood")};
  const QString line = tall ? QStringLiteral(" out") : QStringLiteral(" 0123456789").repeated(9);
  for (int i = 0; i < (tall ? 100000 : 11000); ++i) lines << QString::number(i).rightJustified(7, '0') + line;
  return lines.join('\n');
}

QString savedText(const Case& c) { return c.tall ? copiedText(true) : copiedText(false) + " " + kWord; }

// The save's temporary is in the day folder: the document is being written.
bool saveBeingWritten() {
  return !QDir(today()).entryList({".saving-*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

std::atomic<bool> signalAtTheSave{false};

// Called before each step of every save: at the document's, once, the signal; the step waits
// until the window has taken up the end.
void signalWhileTheSaveIsWritten() {
  if (!signalAtTheSave.load() || !saveBeingWritten()) return;
  signalAtTheSave = false;
  ::kill(::getpid(), SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
  while (!pravella::endSavesBegun() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Once the save is done, the end has nothing of the document to write again.
void noSaveOfTheDocumentAgain() {
  if (saveBeingWritten()) std::_Exit(24);
}

// The sheet shows the copy: over it as a tall document, or on it, editable.
bool shown(QTextEdit* sheet, const Case& c) {
  if (!sheet->isVisible()) return false;
  if (!c.tall) return !sheet->isReadOnly() && sheet->document()->characterCount() > copiedText(false).size();
  for (QWidget* w : QApplication::allWidgets())
    if (auto* view = dynamic_cast<pravella::TallDocumentView*>(w);
        view && view->isVisible() && !view->filling())
      return view->textView()->toPlainText().startsWith("flood");
  return false;
}

[[noreturn]] void saveAndEnd(const Case& c) {
  app_test::takeParentsHome();
  if (c.tall) qputenv(pravella::kMemoHeightLimitVariable, "20000");
  pravella::test::DialogWatchdog watchdog;
  app_test::openEveryRecoveredEdit(watchdog);
  std::unique_ptr<pravella::Application> application = app_test::startEndingOnSignals();
  QTextEdit* sheet = application->calendar().memoSheet()->toggleMemoField();
  if (!QTest::qWaitFor([&] { return shown(sheet, c); }, kWait)) std::_Exit(20);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(21);
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
  if (!c.tall) {
    focus = sheet;
    sheet->setFocus();
    QTest::keyClick(sheet, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(sheet, " " + kWord);
    // A long text takes keys once its layout is that far.
    if (!QTest::qWaitFor([sheet] { return sheet->toPlainText().endsWith(kWord); }, kWait)) std::_Exit(23);
  }
  if (c.moment == Moment::WhileWritten) {
    // Ctrl+S from the application's own event loop, which the end quits.
    pravella::save_steps::setHook(signalWhileTheSaveIsWritten);
    signalAtTheSave = true;
    QTimer::singleShot(0, focus, [focus] { QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier); });
  } else {
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    const QString saved = savedText(c);
    if (!QTest::qWaitFor([&saved] { return pravella::plainTextOfRichTextFile(memo()) == saved; }, kWait))
      std::_Exit(22);
    pravella::save_steps::setHook(noSaveOfTheDocumentAgain);
    ::raise(SIGTERM);
  }
  const int status = application->exec();
  application.reset();
  std::exit(status);
}

class EndAfterBigSave : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const pravella::Recovery copy = app_test::memoWithAKeptCopy(memo(), copiedText(GetParam().tall));
    ASSERT_TRUE(copy.ok) << copy.error.toStdString();
    pravella::dropHoldsAtEnd();
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_P(EndAfterBigSave, WaitsForTheSaveAndNamesNothingUnsaved) {
  const auto day = pravella::test::FolderSnapshot::of(today());
  EXPECT_EXIT(
      saveAndEnd(GetParam()), testing::ExitedWithCode(0),
      testing::Not(testing::AnyOf(testing::HasSubstr("not saved"), testing::HasSubstr("did not finish"))));
  EXPECT_TRUE(day.changedOnly({"flooddoc.rtfd"}));
  EXPECT_TRUE(pravella::plainTextOfRichTextFile(memo()) == savedText(GetParam()));
  EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
  EXPECT_TRUE(QDir(pravella::heldRecordsFolder("recovery")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, EndAfterBigSave,
                         testing::Values(Case{"TallCopySignalWhileItIsWritten", true, Moment::WhileWritten},
                                         Case{"TallCopySignalOnceSaved", true, Moment::Done},
                                         Case{"LongTextSignalWhileItIsWritten", false, Moment::WhileWritten},
                                         Case{"LongTextSignalOnceSaved", false, Moment::Done}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
