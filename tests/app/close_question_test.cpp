// The question a close of the edited main window asks, answered in a real message box: Save
// and Close both save the memo and end the application at once; Cancel and Escape leave
// window, memo and disk as they were.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QWindow>

#include "app/app_fixture.h"
#include "support/folder_snapshot.h"

namespace {

using namespace app_test;

struct CloseAnswer {
  const char* button;  // nullptr: Escape
  bool ends;           // the memo is saved and the application ends
};

void PrintTo(const CloseAnswer& c, std::ostream* os) { *os << (c.button ? c.button : "Escape"); }

class CloseQuestion : public App, public ::testing::WithParamInterface<CloseAnswer> {};

TEST_P(CloseQuestion, SavesAndEndsOrChangesNothing) {
  const CloseAnswer& c = GetParam();
  const QDate date = app_test::testDay();
  const QString day = pravella::paths::dayFolder(date.year(), date.month(), date.day());
  window().editingDiaryFileName()->setText("plan");
  memo()->setFocus();
  QTest::keyClicks(memo(), "Lunch at noon");
  ASSERT_TRUE(waitFor([this] { return window().isWindowModified(); }));
  const auto home = pravella::test::FolderSnapshot::of(pravella::test::home());

  calendar().setAlertPanel({});  // the real message box, answered as the user answers it
  if (c.button)
    watchdog->answer(c.button);
  else
    watchdog->escape();
  // As the window system delivers the window's close button.
  window().windowHandle()->close();
  QApplication::processEvents();
  EXPECT_EQ(watchdog->answered(), QStringList{"Close to Quit"});

  if (c.ends) {
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(window().isVisible());
    QFile saved(day + "/plan.rtfd/TXT.rtf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("Lunch at noon"));
  } else {
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().isWindowModified());
    EXPECT_EQ(memo()->toPlainText(), "Lunch at noon");
    EXPECT_TRUE(home.unchanged());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion,
                         ::testing::Values(CloseAnswer{"Save", true}, CloseAnswer{"Close", true},
                                           CloseAnswer{"Cancel", false}, CloseAnswer{nullptr, false}));

}  // namespace
