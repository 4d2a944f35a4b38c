// A new memo, never saved, whose program runs (a long loop started with keypad Enter) when the
// application ends: a signal saves it into the day's folder under the name Quit gives it (its
// first line, else the time; beside a document of that name), with what the run had put in,
// and leaves nothing else in the day and nothing in the recovery folder; Ctrl+Q does the same.
// Each case runs in a process of its own, so that its end can be seen; the folders are read
// here afterwards.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <ostream>

#include <QDate>
#include <QDir>
#include <QTest>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"
#include "support/wait_for.h"

namespace {

using namespace app_test;
using pravella::test::FolderSnapshot;

struct Case {
  const char* name;
  int signal;               // 0: Ctrl+Q to the window
  const char* typed;        // the memo's lines before the program's
  const char* saved;        // the document's name in the day folder (a pattern for one named by the time)
  bool output;              // the loop puts text into the memo
  const char* before = "";  // a document of the day before the start ("" none)
  bool newMemo = false;     // Ctrl+N first
};

const Case kCases[] = {
    {"TermQuiet", SIGTERM, "loop\n", "loop.rtfd", false},
    {"TermOutput", SIGTERM, "loop\n", "loop.rtfd", true},
    {"HangupOutput", SIGHUP, "loop\n", "loop.rtfd", true},
    {"InterruptQuiet", SIGINT, "loop\n", "loop.rtfd", false},
    {"QuitQuiet", 0, "loop\n", "loop.rtfd", false},
    {"QuitOutput", 0, "loop\n", "loop.rtfd", true},
    {"TermAfterNew", SIGTERM, "loop\n", "loop.rtfd", true, "other.rtfd", true},
    {"TermNameTaken", SIGTERM, "loop\n", "loop (2).rtfd", true, "loop.rtfd", true},
    {"TermTimeName", SIGTERM, "", "2*.rtfd", true},
    {"QuitTimeName", 0, "", "2*.rtfd", true},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

QString program(bool output) {
  return output ? QStringLiteral("for (i = 1; i <= 100000000; i++) { cal_insertTextToDoc(\" q\"); }")
                : QStringLiteral("s = 0; for (i = 1; i <= 1000000000; i++) { s = s + i; }");
}

QString todaysFolder() {
  const QDate today = app_test::testDay();
  return pravella::paths::dayFolder(today.year(), today.month(), today.day());
}

[[noreturn]] void typeRunAndEnd(const Case& c) {
  takeParentsHome();
  ::alarm(600);
  std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  mainTextView* memo = application->window().documentView();
  if (c.newMemo) {
    QTest::keySequence(&application->window(), QKeySequence::New);
    if (!pravella::test::queuedWorkDone()) std::_Exit(6);
  }
  memo->setFocus();
  for (const QString& line : QString::fromLatin1(c.typed).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    QTest::keyClicks(memo, line);
    QTest::keyClick(memo, Qt::Key_Return);
  }
  QTest::keyClicks(memo, program(c.output));
  QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
  if (!pravella::test::becomesTrue([memo] { return memo->isRunning(); }, 60000)) std::_Exit(4);
  if (c.output && !pravella::test::becomesTrue(
                      [memo] { return memo->toPlainText().contains(QStringLiteral(" q q")); }, 60000))
    std::_Exit(5);
  endBy(std::move(application), c.signal);
}

class NewMemoRunEnd : public testing::TestWithParam<Case> {};

TEST_P(NewMemoRunEnd, SavesTheMemoIntoTheDayFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case& c = GetParam();
  QDir().mkpath(pravella::paths::recovered());
  if (*c.before) {
    QTextDocument other;
    other.setPlainText(QStringLiteral("other"));
    QDir().mkpath(todaysFolder());
    ASSERT_TRUE(pravella::writeRtfdFile(todaysFolder() + QLatin1Char('/') + QLatin1String(c.before), other));
  }
  const FolderSnapshot day = FolderSnapshot::of(todaysFolder());
  const FolderSnapshot recovered = FolderSnapshot::of(pravella::paths::recovered());
  passHomeToChild();
  EXPECT_EXIT(typeRunAndEnd(c), testing::ExitedWithCode(0), "");
  forgetChildHome();
  // The memo alone came into the day, and nothing went to the recovery folder.
  EXPECT_TRUE(day.changedOnly({QLatin1String(c.saved)}));
  EXPECT_TRUE(recovered.changedOnly());
  const QStringList made = QDir(todaysFolder()).entryList({QLatin1String(c.saved)}, QDir::Dirs);
  ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
  QTextDocument saved;
  ASSERT_TRUE(pravella::readRichTextFile(todaysFolder() + QLatin1Char('/') + made.first(), saved));
  // What was typed, and what the run had put in up to the end.
  const QString text = saved.toPlainText();
  EXPECT_TRUE(text.startsWith(QLatin1String(c.typed) + program(c.output))) << text.left(200).toStdString();
  EXPECT_EQ(text.contains(QStringLiteral(" q")), c.output);
}

INSTANTIATE_TEST_SUITE_P(Ends, NewMemoRunEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
