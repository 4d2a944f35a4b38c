// A program printing many lines at the top of a memo of many short lines, too short to be a
// long memo (30,000 lines of three characters): the copy of the unsaved text that goes into the
// recovery folder before the run, and the one at the pause after it, were clones of the whole
// memo made on the window's thread, which makes every paragraph again (150 to 240 ms for
// 30,000 on a busy machine). Such a text is taken as its characters and its one format: no
// document of the memo's paragraphs is copied for the writer's thread, the copy kept holds the
// whole text, and the end saves all of it. Run through the real keys, in a process of its own;
// the saved memo is read here afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "long_memo_child.h"
#include "platform/rich_text_file.h"
#include "support/documents_handed_over.h"
#include "unsaved_edits.h"

namespace {

using namespace app_test;

constexpr int kLines = 30000;
constexpr int kPrinted = 20000;
const QString kPrinting = QStringLiteral("for (i = 1; i <= %1; i++) { \" q\"; }").arg(kPrinted);
const QString kRunEnd = QStringLiteral(".OK.");

QString linesOfText() { return QStringLiteral(" q\n").repeated(kLines - 1) + QStringLiteral(" q"); }
QString printedText() {
  return kPrinting + QLatin1Char('\n') + QStringLiteral(" q\n").repeated(kPrinted) + kRunEnd + QStringLiteral("\n\n") +
         linesOfText();
}

[[noreturn]] void printAtTheTop() {
  const std::unique_ptr<pravella::Application> application = startOnALongMemo(linesOfText());
  mainTextView* memo = application->window().documentView();
  QTextDocument* doc = memo->document();
  pravella::test::DocumentsHandedOver copies(kLines);
  memo->setFocus();
  // On a new first line, run with the caret on it.
  QTest::keyClicks(memo, kPrinting);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Up);
  QTest::keyClick(memo, Qt::Key_Escape);
  if (!pravella::test::becomesTrue(
          [memo, doc] { return !memo->isRunning() && doc->findBlockByNumber(1 + kPrinted).text() == kRunEnd; },
          120000))
    std::_Exit(5);
  if (doc->toPlainText() != printedText()) std::_Exit(6);
  // The copy at the pause after the run holds all of it.
  if (!pravella::test::becomesTrue([] { return keptEdits().value(longMemoPath()) == printedText(); }, 120000))
    std::_Exit(7);
  // Neither copy was a clone of the memo (the one before the run holds 30,001 paragraphs).
  if (copies.count != 0) std::_Exit(8);
  ::alarm(600);
  ::raise(SIGTERM);
  std::_Exit(application->exec());
}

TEST(ProgramPrintingIntoAMemoOfManyLines, CopiesItsTextWithoutCloningItAndSavesItWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  passHomeToChild();
  EXPECT_EXIT(printAtTheTop(), testing::ExitedWithCode(0), "");
  forgetChildHome();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(longMemoPath(), saved));
  EXPECT_TRUE(saved.toPlainText() == printedText()) << "saved " << saved.toPlainText().size() << " characters";
}

}  // namespace
