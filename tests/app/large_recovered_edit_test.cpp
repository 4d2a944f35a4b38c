// A recovered edit stays the user's at any size and however the memo sheet reads it: read on
// the sheet, read aside (over a megabyte), or too tall to edit (shown over the sheet as plain
// text, read aside or not). Opened at a start, it is still offered after Quit and the end's
// signal, with the memo untouched; the user's Ctrl+S writes it into its memo whole, and then
// nothing is offered. The copy is made as a kill leaves one, the start runs in a process of its
// own, and the test reads the home they shared.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/calcndar.h"
#include "diary/ui/main_window.h"
#include "diary/ui/side_view_drawers.h"
#include "editors/recovered_edits.h"
#include "editors/ui/memo_height.h"
#include "editors/ui/tall_document_read.h"
#include "editors/ui/tall_document_view.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/dialog_watchdog.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "unsaved_edits.h"

namespace {

using app_test::today;

constexpr int kWait = 120000;  // a deadline for a loaded machine, never a measure

std::string s(const QString& q) { return q.toStdString(); }

QString memo() { return today() + "/Shopping.rtfd"; }

struct Reading {
  const char* name;
  int lines;        // of the copy's text; 40,000 make it larger than what is read on the sheet
  bool tallLimit;   // the memo's height limit set low: the text is too tall to edit
  const char* end;  // "Quit", "Term" or "Save" (Ctrl+S, then Quit)
  bool plainCopy = false;  // kept as plain text, as the end keeps a long text in a hurry
  friend void PrintTo(const Reading& r, std::ostream* out) { *out << r.name; }
};

// The copy's text: a first word, then numbered lines.
QString copiedText(int lines) {
  QString text = QStringLiteral("eggs");
  for (int i = 1; i <= lines; ++i) text += QStringLiteral("\nline %1 of the list kept").arg(i, 6, 10, QChar('0'));
  return text;
}

QString textOfCopy(const QString& path) {
  if (!path.endsWith(".txt")) return pravella::plainTextOfRichTextFile(path);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The sheet shows the copy's text: on itself, editable, or over it as a tall document.
bool shown(QTextEdit* sheet, const QString& text, bool tall) {
  if (!sheet->isVisible()) return false;
  if (!tall) return !sheet->isReadOnly() && sheet->toPlainText() == text;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* view = dynamic_cast<pravella::TallDocumentView*>(w); view && view->isVisible() && !view->filling())
      return view->textView()->toPlainText().startsWith(text.left(200));
  return false;
}

[[noreturn]] void openAndEnd(const Reading& r) {
  app_test::takeParentsHome();
  if (r.tallLimit) qputenv(pravella::kMemoHeightLimitVariable, "20000");
  pravella::test::DialogWatchdog watchdog;
  app_test::openEveryRecoveredEdit(watchdog);
  std::unique_ptr<pravella::Application> application = app_test::startEndingOnSignals();
  Calcndar& calendar = application->calendar();
  QTextEdit* sheet = calendar.memoSheet()->toggleMemoField();
  const QString text = copiedText(r.lines);
  if (!QTest::qWaitFor([&] { return shown(sheet, text, r.tallLimit); }, kWait)) {
    std::fprintf(stderr, "the sheet shows %lld characters\n", static_cast<long long>(sheet->toPlainText().size()));
    std::_Exit(20);
  }
  if (!calendar.memoSheet()->durtyButton()->isChecked()) std::_Exit(21);
  application->window().activateWindow();
  if (!QTest::qWaitForWindowActive(&application->window(), kWait)) std::_Exit(22);
  if (QString(r.end) == "Save") {
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    if (!QTest::qWaitFor([&text] { return pravella::plainTextOfRichTextFile(memo()) == text; }, kWait)) std::_Exit(23);
  }
  app_test::endBy(std::move(application), QString(r.end) == "Term" ? SIGTERM : 0);
}

class LargeRecoveredEdit : public testing::TestWithParam<Reading> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const pravella::Recovery copy =
        app_test::memoWithAKeptCopy(memo(), copiedText(GetParam().lines), GetParam().plainCopy);
    ASSERT_TRUE(copy.ok) << s(copy.error);
    pravella::dropHoldsAtEnd();
    const bool large = QFileInfo(copy.path).size() > pravella::kReadAsideFromBytes;
    ASSERT_EQ(large, GetParam().lines >= 40000) << QFileInfo(copy.path).size();
    app_test::passHomeToChild();
  }
  void TearDown() override { app_test::forgetChildHome(); }
};

TEST_P(LargeRecoveredEdit, StaysOfferedUntilSavedAndIsSavedWhole) {
  const Reading& r = GetParam();
  const auto day = pravella::test::FolderSnapshot::of(today());
  const QString text = copiedText(r.lines);
  EXPECT_EXIT(openAndEnd(r), testing::ExitedWithCode(0), "");
  EXPECT_TRUE(QDir(pravella::heldRecordsFolder("recovery")).isEmpty());
  if (QString(r.end) == "Save") {
    EXPECT_TRUE(day.changedOnly({"Shopping.rtfd"}));
    EXPECT_TRUE(pravella::plainTextOfRichTextFile(memo()) == text);
    EXPECT_TRUE(pravella::recoveredEdits().isEmpty());
    return;
  }
  EXPECT_TRUE(day.unchanged());
  EXPECT_EQ(pravella::plainTextOfRichTextFile(memo()), "list");
  const QList<pravella::RecoveredEdit> kept = pravella::recoveredEdits();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(s(kept[0].intended), s(memo()));
  const QString copyText = textOfCopy(kept[0].path);
  EXPECT_TRUE(copyText == text) << copyText.size() << " characters kept";
  EXPECT_EQ(app_test::offersOfTheNextStart(1).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Readings, LargeRecoveredEdit,
                         testing::Values(Reading{"ReadAsideThenQuit", 40000, false, "Quit"},
                                         Reading{"ReadAsideThenTerm", 40000, false, "Term"},
                                         Reading{"ReadAsideThenSaved", 40000, false, "Save"},
                                         Reading{"TallReadAsideThenQuit", 40000, true, "Quit"},
                                         Reading{"TallReadAsideThenSaved", 40000, true, "Save"},
                                         Reading{"TallOnTheSheetThenTerm", 2000, true, "Term"},
                                         Reading{"TallOnTheSheetThenSaved", 2000, true, "Save"},
                                         Reading{"PlainReadAsideThenQuit", 40000, false, "Quit", true},
                                         Reading{"PlainReadAsideThenSaved", 40000, false, "Save", true}),
                         [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

}  // namespace
