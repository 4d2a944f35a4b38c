/*
 * Tests that drive the main window and its calendar controller through real clicks, key presses,
 * menu actions and notifications, then check both the widgets and the files left on disk. The
 * CalendarWindow fixture builds the window, the Calcndar controller and its CalOption in that
 * order and injects a fixed today, an alert panel, a terminator and an opener, so no test waits on
 * a dialog, ends the process or starts a program. Each test calls start() first. Tests that
 * relaunch call stop() and then start() again, so that state written at quit is read back.
 */
#include "diary/ui/calcndar.h"
#include "editors/ui/cal_option.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <memory>

#include "diary/ui/cal_matrix.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "graphics/color_table.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/property_list.h"
#include "support/test_home.h"
#include "support/test_files.h"

namespace {

using pravella::test::writeFile;

namespace paths = pravella::paths;

// Converts to std::string so QStrings can be streamed into gtest failure messages.
std::string s(const QString& q) { return q.toStdString(); }

// The main window with its calendar controller, started as the application starts it, on a
// fixed today. An alert that no test expects fails the test instead of waiting for a click.
class CalendarWindow : public testing::Test {
 protected:
  // The hooks are installed before awakeFromNib and applicationDidFinishLaunching, so anything
  // those steps do already sees the fixed today and the recording hooks. The window comes first
  // because both the controller and the option object are built on it.
  void start(QDate today = QDate(2008, 2, 28)) {
    today_ = today;
    // Reset here as well as at declaration, because a test that relaunches calls start() again on
    // the same fixture.
    terminated = 0;
    window = std::make_unique<pravella::MainWindow>();
    calendar = std::make_unique<Calcndar>(window.get());
    option = std::make_unique<CalOption>(window.get(), calendar.get());
    calendar->setTodaySource([this] { return today_; });
    // Records each alert's title. With the default alertAnswer of -1 the alert fails the test and
    // answers 1, the answer the tests use as Cancel. Otherwise it returns the button index the
    // test chose.
    calendar->setAlertPanel([this](const QString& title, const QString&, const QStringList&) {
      alerts.append(title);
      if (alertAnswer < 0) ADD_FAILURE() << "unexpected alert " << s(title);
      return alertAnswer < 0 ? 1 : alertAnswer;
    });
    // Counts quit requests instead of ending the process, so a test can check whether the quit
    // went through and keep running.
    calendar->setTerminator([this] { ++terminated; });
    // Records "program arguments" and reports success. For example, an Option click on a.rtf is
    // recorded as "xdg-open <day folder>/a.rtf".
    calendar->setOpener([this](const QString& program, const QStringList& args, const QString&) {
      opened.append(program + " " + args.join(" "));
      return true;
    });
    calendar->awakeFromNib();
    option->awakeFromNib();
    window->show();
    // A fatal assertion in a helper returns only from start(), so an unexposed window also skips
    // the launch step below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Launching runs after the window is exposed, and it is the step that restores the saved
    // frame.
    calendar->applicationDidFinishLaunching();
  }

  // Destroys in reverse order of creation: the option object refers to the controller and the
  // window, and the controller refers to the window.
  void stop() {
    option.reset();
    calendar.reset();
    window.reset();
  }

  void TearDown() override {
    // The controller is destroyed before the window, so it is first detached as the window's event
    // filter; otherwise events delivered during the window's teardown would reach a deleted
    // filter.
    if (window) window->removeEventFilter(calendar.get());
    stop();
  }

  // Day d sits at tag d + offset - 1. For February 2008 the offset is 5, so the 28th is tag 32.
  QToolButton* cellOfDay(int day) { return window->dayCell(day + calendar->startOffset() - 1); }
  QString title(int tag) { return window->dayCell(tag)->text(); }
  QString shownDate() { return window->yearMonthField()->text(); }
  // Column 1's header reads "yyyy/MM/dd (n)", where n is the number of listed documents of the
  // shown day.
  QString header() { return window->diaryFileField()->horizontalHeaderItem(1)->text(); }
  // The button group's ids are the cell tags, so this is the tag of the selected cell, or -1 when
  // none is checked.
  int checkedCell() { return window->dayCells()->checkedId(); }

  // Puts a file where the day's folder belongs, so that nothing can be saved there.
  void makeDayFolderUnwritable(QDate day) {
    const QString folder = paths::dayFolder(day.year(), day.month(), day.day());
    QDir::setCurrent(paths::home());
    // Removal also succeeds when the folder does not exist yet, so this step works whether or not
    // the day already has documents.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeFile(folder, "not a folder");
  }

  // Returned by the injected today source; start() sets it.
  QDate today_;
  // Each entry is "program args" from the opener hook, in call order.
  QStringList opened;
  std::unique_ptr<pravella::MainWindow> window;
  std::unique_ptr<Calcndar> calendar;
  std::unique_ptr<CalOption> option;
  // Titles of every alert shown, whether expected or not.
  QStringList alerts;
  // -1 means no alert is expected. 0 or 1 is the button the alert panel reports as pressed.
  int alertAnswer = -1;
  // Number of times the controller asked to end the application.
  int terminated = 0;
};

TEST_F(CalendarWindow, FirstStartBuildsTheDiaryAndShowsTodaysMonth) {
  // Files left in the work folder from an earlier run are removed at launch (checked below).
  writeFile(paths::vkData() + "/old.png", "x");  // the work folder of the last run
  start(QDate(2008, 2, 28));

  for (const QString& dir : {paths::diary(), paths::vkData(), paths::vkPreferences(), paths::modules(),
                             paths::applicationSupport()})
    EXPECT_TRUE(QFileInfo(dir).isDir()) << s(dir);
  // Today gets its folder from its first document, not from being shown.
  EXPECT_FALSE(QFileInfo::exists(paths::dayFolder(2008, 2, 28)));
  for (const char* file : {"rgbColor.dat", "FuncAlias.rtf", "rememberString.txt"})
    EXPECT_TRUE(QFileInfo::exists(paths::vkPreferences() + "/" + file)) << file;
  EXPECT_FALSE(QFileInfo::exists(paths::vkData() + "/old.png"));
  // The default remembered string when no saved one exists.
  EXPECT_EQ(calendar->rememberString(), QStringLiteral(" \u267B "));
  // The global controller pointer is set to the instance built by start().
  EXPECT_EQ(PravellaSelf, calendar.get());
  double rgb[3];
  // Returns 1 when the name is found and fills rgb with 0-255 components. GhostWhite is 248, 248,
  // 255.
  ASSERT_EQ(DoGetUnixColor("GhostWhite", rgb), 1);  // the colour names are loaded
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(rgb[0], 248);

  // February 2008 begins on a Friday and has 29 days.
  EXPECT_EQ(shownDate(), "2008/02/28");
  // The offset counts weekdays from Sunday at 0, so a Friday gives 5, and cells 0-4 stay empty and
  // disabled.
  EXPECT_EQ(calendar->startOffset(), 5);
  for (int tag = 0; tag < 5; ++tag) {
    EXPECT_FALSE(window->dayCell(tag)->isEnabled()) << tag;
    EXPECT_EQ(title(tag), "") << tag;
  }
  EXPECT_EQ(title(5), " 1");
  EXPECT_EQ(title(33), "29");
  // Tag 33 holds the 29th, so the remaining day cells up to 36 are unused.
  for (int tag = 34; tag <= 36; ++tag) EXPECT_FALSE(window->dayCell(tag)->isEnabled()) << tag;
  // Tags 37-41 are fixed command buttons that stay enabled in every month.
  const char* fixed[] = {"HLP", "LNC", "TRM", "BMK", "IDX"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(title(37 + i), fixed[i]);
    EXPECT_TRUE(window->dayCell(37 + i)->isEnabled());
  }
  // 28 + 5 - 1 = 32.
  EXPECT_EQ(checkedCell(), 32);  // the 28th
  EXPECT_TRUE(window->dayCell(32)->font().bold());
  EXPECT_EQ(cellOfDay(28)->palette().color(QPalette::ButtonText), QColor(Qt::blue));  // today
  EXPECT_EQ(cellOfDay(27)->palette().color(QPalette::ButtonText), QColor(Qt::black));
  // No documents exist for the day, so the count is 0.
  EXPECT_EQ(header(), "2008/02/28 (0)");
  // Today's memo background is white. Past and future days get other tints (see the day-click
  // test).
  EXPECT_EQ(window->documentView()->palette().color(QPalette::Base), QColor::fromRgbF(1, 1, 1));
  EXPECT_FALSE(window->moonImageView()->pixmap().isNull());

  // The memo menu: tag 1 and the not-dirty, back and forward buttons (8, 3, 4: tags 7, 2, 3)
  // start disabled.
  for (int tag : {1, 2, 3, 7}) EXPECT_FALSE(window->memoMenuButtons()->button(tag)->isEnabled()) << tag;
  EXPECT_TRUE(window->memoMenuButtons()->button(0)->isEnabled());
}

// Only files ending in .vk.rtf whose rich text parses are run at launch. Each run posts its plain
// text, so only x.vk.rtf appears: x.rtf lacks the suffix and broken.vk.rtf is not rich text.
TEST_F(CalendarWindow, ModuleFilesRunAtLaunch) {
  const QByteArray rtf = "{\\rtf1\\ansi\\f0 module text}";
  writeFile(paths::modules() + "/x.rtf", rtf);
  writeFile(paths::modules() + "/x.vk.rtf", rtf);
  writeFile(paths::modules() + "/broken.vk.rtf", "no rich text");
  QObject context;
  QStringList runs;
  // Registered before start(), because modules run during launch.
  pravella::NotificationCenter::defaultCenter().addObserver(
      "calculationOnEditModule", &context, [&](pravella::Notification& n) { runs.append(n.text); });
  start();
  EXPECT_EQ(runs, QStringList{"module text"});
}

TEST_F(CalendarWindow, MarkedDaysAndTheDayList) {
  // A plain text file neither marks the day nor is listed (" 5" stays unmarked).
  writeFile(paths::dayFolder(2008, 2, 5) + "/notes.txt", "x");
  // An rtfd package is a folder, and it both marks the day and is listed.
  QDir().mkpath(paths::dayFolder(2008, 2, 6) + "/a.rtfd");
  // A hidden document marks the day but is left out of the list, so the header still counts 0.
  writeFile(paths::dayFolder(2008, 2, 7) + "/.x.rtf", "x");
  writeFile(paths::dayFolder(2008, 2, 8) + "/b.rtf", "x");
  // Only b.rtf is listed; the .tbld file neither adds a row nor changes the count.
  writeFile(paths::dayFolder(2008, 2, 8) + "/c.tbld", "x");
  start();

  EXPECT_EQ(cellOfDay(5)->text(), " 5");
  EXPECT_EQ(cellOfDay(6)->text(), "* 6");
  EXPECT_EQ(cellOfDay(7)->text(), "* 7");  // hidden documents mark the day
  EXPECT_EQ(cellOfDay(8)->text(), "* 8");

  QTest::mouseClick(cellOfDay(6), Qt::LeftButton);
  EXPECT_EQ(header(), "2008/02/06 (1)");
  // Column 0 holds the 1-based row number and column 1 holds the name without extension.
  EXPECT_EQ(window->diaryFileField()->item(0, 1)->text(), "a");  // an rtfd package without extension
  EXPECT_EQ(window->diaryFileField()->item(0, 0)->text(), "1");
  QTest::mouseClick(cellOfDay(7), Qt::LeftButton);
  EXPECT_EQ(header(), "2008/02/07 (0)");
  QTest::mouseClick(cellOfDay(8), Qt::LeftButton);
  EXPECT_EQ(header(), "2008/02/08 (1)");
  EXPECT_EQ(calendar->diaryFiles(), QStringList{"b.rtf"});
}

TEST_F(CalendarWindow, ClickingADayCellSelectsItAndMakesNoFolder) {
  start();
  const QString folder = paths::dayFolder(2008, 2, 10);
  EXPECT_FALSE(QFileInfo::exists(folder));
  QTest::mouseClick(cellOfDay(10), Qt::LeftButton);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 10));
  EXPECT_EQ(shownDate(), "2008/02/10");
  // 10 + 5 - 1 = 14.
  EXPECT_EQ(checkedCell(), 14);
  EXPECT_TRUE(cellOfDay(10)->font().bold());
  EXPECT_FALSE(cellOfDay(28)->font().bold());
  EXPECT_FALSE(QFileInfo::exists(folder));  // made by the first document saved there
  // A past day colours the memo.
  EXPECT_EQ(window->documentView()->palette().color(QPalette::Base), QColor::fromRgbF(0.95f, 1.0f, 0.98f));
  QTest::mouseClick(cellOfDay(29), Qt::LeftButton);
  // The 29th is after today, which gives the future tint.
  EXPECT_EQ(window->documentView()->palette().color(QPalette::Base), QColor::fromRgbF(1.0f, 0.95f, 0.95f));

  // Empty cells and the fixed buttons select no day.
  QTest::mouseClick(window->dayCell(2), Qt::LeftButton);
  QTest::mouseClick(window->dayCell(37), Qt::LeftButton);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 29));
  // The 29th stays selected at tag 29 + 5 - 1 = 33.
  EXPECT_EQ(checkedCell(), 33);
}

TEST_F(CalendarWindow, StepButtonsWalkMonthsAndYears) {
  start(QDate(2008, 2, 28));
  struct Step {
    QPushButton* button;
    QDate day;
    int cells;  // day cells enabled
    int offset;
  };
  // Next month goes to the 1st of that month, previous month goes to the last day of the month
  // before, and a year step keeps the month but goes to the 1st. The offset is the weekday of the
  // month's 1st, counted from Sunday at 0.
  const Step steps[] = {
      {window->incMonthButton(), QDate(2008, 3, 1), 31, 6},   // a Saturday: days fill cells 6-36
      {window->decMonthButton(), QDate(2008, 2, 29), 29, 5},  // the last day of the month before
      {window->decMonthButton(), QDate(2008, 1, 31), 31, 2},
      {window->decMonthButton(), QDate(2007, 12, 31), 31, 6},
      {window->incMonthButton(), QDate(2008, 1, 1), 31, 2},
      {window->nextYearButton(), QDate(2009, 1, 1), 31, 4},
      {window->lastYearButton(), QDate(2008, 1, 1), 31, 2},
      {window->todayButton(), QDate(2008, 2, 28), 29, 5},
      {window->nextYearButton(), QDate(2009, 2, 1), 28, 0},
  };
  for (const Step& step : steps) {
    QTest::mouseClick(step.button, Qt::LeftButton);
    const std::string where = s(step.day.toString(Qt::ISODate));
    EXPECT_EQ(calendar->selectedDay(), step.day) << where;
    EXPECT_EQ(calendar->startOffset(), step.offset) << where;
    int enabled = 0;
    for (int tag = 0; tag <= Calcndar::kLastDayCell; ++tag)
      enabled += window->dayCell(tag)->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, step.cells) << where;
    // The checked tag always follows the day + offset - 1 rule, and no step creates a day folder.
    EXPECT_EQ(checkedCell(), step.day.day() + step.offset - 1) << where;
    EXPECT_FALSE(QFileInfo::exists(paths::dayFolder(step.day.year(), step.day.month(), step.day.day())))
        << where;
  }
  // February 2009 starts on a Sunday, so its 28 days fill tags 0-27 and tag 36 stays blank.
  EXPECT_EQ(window->dayCell(36)->text(), "");

  // February of 1900 has 28 days, of 2000 29.
  calendar->setSelectedDay(QDate(1900, 2, 1));
  calendar->refreshCalendar();
  EXPECT_EQ(cellOfDay(28)->text(), "28");
  // The cell that a 29th would occupy.
  EXPECT_FALSE(window->dayCell(calendar->startOffset() + 28)->isEnabled());
  calendar->setSelectedDay(QDate(2000, 2, 1));
  calendar->refreshCalendar();
  EXPECT_EQ(cellOfDay(29)->text(), "29");
}

TEST_F(CalendarWindow, ArrowKeysOfTheDocumentListStepThroughDays) {
  start(QDate(2008, 2, 28));
  // Left and Right on the document list step the selected day, crossing month ends, while focus
  // stays on the list.
  getKeyOnTable* table = window->diaryFileField();
  table->setFocus();
  QTest::keyClick(table, Qt::Key_Right);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 29));
  QTest::keyClick(table, Qt::Key_Right);
  // Stepping past the 29th moves to 1 March and redraws the month; showing it creates no folder.
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 3, 1));
  EXPECT_EQ(shownDate(), "2008/03/01");
  QTest::keyClick(table, Qt::Key_Left);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 29));
  EXPECT_EQ(checkedCell(), 33);
  QTest::keyClick(table, Qt::Key_Left);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
  EXPECT_TRUE(table->hasFocus());
  EXPECT_FALSE(QFileInfo::exists(paths::dayFolder(2008, 3, 1)));
  EXPECT_FALSE(QFileInfo::exists(paths::dayFolder(2008, 2, 29)));

  // Up and down move through the day's documents.
  writeFile(paths::dayFolder(2008, 2, 28) + "/a.rtf", "x");
  writeFile(paths::dayFolder(2008, 2, 28) + "/b.rtf", "x");
  // The list is read again here because the files were written after the day was shown.
  calendar->showDiaryFiles();
  table->selectRow(0);
  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(table->currentRow(), 1);
  QTest::keyClick(table, Qt::Key_Down);  // at the end: stays
  EXPECT_EQ(table->currentRow(), 1);
  QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(table->currentRow(), 0);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
}

// Up and Down on the day grid change neither the day nor the checked cell. An Alt-click counts as
// an Option click only when it lands on a row.
TEST_F(CalendarWindow, UpAndDownOnTheDayCellsDoNothingAndAltClickNeedsARow) {
  start(QDate(2008, 2, 28));
  CalMatrix* matrix = window->calMatrix();
  matrix->setFocus();
  QTest::keyClick(matrix, Qt::Key_Up);
  QTest::keyClick(matrix, Qt::Key_Down);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
  EXPECT_EQ(checkedCell(), 32);

  getKeyOnTable* table = window->diaryFileField();
  // Point (5, 5) of the empty list hits no row, so the Option status stays off.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
  EXPECT_FALSE(calendar->selectDiaryWithOptionStatus());
  writeFile(paths::dayFolder(2008, 2, 28) + "/a.rtf", "x");
  calendar->showDiaryFiles();
  table->selectRow(0);
  // The Alt-click marks the click as an Option click, which opens the row's file with the
  // desktop's application and is used up.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier,
                    table->visualItemRect(table->item(0, 1)).center());
  EXPECT_FALSE(calendar->selectDiaryWithOptionStatus());
  EXPECT_EQ(opened, QStringList{"xdg-open " + paths::dayFolder(2008, 2, 28) + "/a.rtf"});
}

TEST_F(CalendarWindow, MoonPicturesInTheGrid) {
  start(QDate(2008, 2, 28));
  EXPECT_TRUE(cellOfDay(1)->icon().isNull());
  auto& center = pravella::NotificationCenter::defaultCenter();
  // Each cal_moonAge post cycles the display status 0 to 1 to 2 and back to 0.
  center.post("cal_moonAge");
  EXPECT_EQ(calendar->moonDispStatus(), 1);
  for (int d = 1; d <= 29; ++d) {
    EXPECT_FALSE(cellOfDay(d)->icon().isNull()) << d;
    EXPECT_TRUE(cellOfDay(d)->property("moonPicture").toString().startsWith("moon")) << d;
  }
  // In picture mode today's number turns yellow and the other days white, so they stand out on the
  // dark moon pictures.
  EXPECT_EQ(cellOfDay(28)->palette().color(QPalette::ButtonText), QColor(Qt::yellow));
  EXPECT_EQ(cellOfDay(27)->palette().color(QPalette::ButtonText), QColor(Qt::white));
  // Status 1 shows icons only; status 2 (below) shows the number over the picture.
  EXPECT_EQ(cellOfDay(27)->toolButtonStyle(), Qt::ToolButtonIconOnly);
  // New moon 2008-02-07 03:44 UT: the 7th at noon JST is a day old at most, the full moon of
  // the 21st about 14 days.
  EXPECT_EQ(cellOfDay(7)->property("moonPicture").toString(), "moon00.jpg");
  EXPECT_EQ(cellOfDay(21)->property("moonPicture").toString(), "moon14.jpg");
  // Empty cells get no picture.
  EXPECT_TRUE(window->dayCell(2)->icon().isNull());

  center.post("cal_moonAge");
  EXPECT_EQ(calendar->moonDispStatus(), 2);
  EXPECT_FALSE(cellOfDay(1)->icon().isNull());
  EXPECT_EQ(cellOfDay(1)->text(), " 1");
  // The number over the bright full moon has a dark outline, so it stays readable.
  const QImage full = cellOfDay(21)->icon().pixmap(cellOfDay(21)->iconSize()).toImage();
  // Counts near-black pixels (grey below 40) in the middle half of the icon, where the number is
  // drawn. More than 10 means an outline is there.
  int dark = 0;
  for (int y = full.height() / 4; y < full.height() * 3 / 4; ++y)
    for (int x = full.width() / 4; x < full.width() * 3 / 4; ++x) dark += qGray(full.pixel(x, y)) < 40;
  EXPECT_GT(dark, 10);
  // The selected day stays bold when the month is drawn again.
  EXPECT_TRUE(cellOfDay(28)->font().bold());

  // The second method; values other than 0 and 1 leave it.
  center.post("cal_changeCalMoonAge", "1");
  EXPECT_EQ(calendar->moonAgeCalculationNumber(), 1);
  center.post("cal_changeCalMoonAge", "2");
  EXPECT_EQ(calendar->moonAgeCalculationNumber(), 1);
  center.post("cal_changeCalMoonAge", "-1");
  EXPECT_EQ(calendar->moonAgeCalculationNumber(), 1);
  // The reply lists the display status first and then the calculation method.
  EXPECT_EQ(center.post("cal_getMoonAgeStatus").toList(), QVariantList({2, 1}));

  center.post("cal_moonAge");
  EXPECT_EQ(calendar->moonDispStatus(), 0);
  EXPECT_TRUE(cellOfDay(1)->icon().isNull());
  EXPECT_EQ(cellOfDay(27)->palette().color(QPalette::ButtonText), QColor(Qt::black));

  // October 1582 has no moon ages for the days the reform skipped.
  center.post("cal_moonAge");
  calendar->setSelectedDay(QDate(1582, 10, 15));
  calendar->refreshCalendar();
  EXPECT_TRUE(cellOfDay(10)->icon().isNull());
  EXPECT_FALSE(cellOfDay(15)->icon().isNull());
}

TEST_F(CalendarWindow, NotificationsTodayAndRefresh) {
  start(QDate(2008, 2, 28));
  QTest::mouseClick(window->incMonthButton(), Qt::LeftButton);
  writeFile(paths::dayFolder(2008, 3, 3) + "/x.rtfd", "x");
  auto& center = pravella::NotificationCenter::defaultCenter();
  // A refresh reads the day folders again, so the file written after the month was drawn now marks
  // the 3rd.
  center.post("cal_refreshCalendar");
  EXPECT_EQ(cellOfDay(3)->text(), "* 3");
  center.post("cal_today");
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
}

TEST_F(CalendarWindow, AnEditedMemoKeepsTheDayAndTheApplication) {
  start(QDate(2008, 2, 28));
  // A memo that cannot be saved: a file stands where its day folder belongs.
  makeDayFolderUnwritable(QDate(2008, 2, 28));
  // With the memo marked edited, every way away from the day first tries to save it. Answering 0
  // tries the save, which fails on the blocked folder and so keeps the day selected.
  window->setWindowModified(true);
  alertAnswer = 0;
  QTest::mouseClick(window->incMonthButton(), Qt::LeftButton);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
  QTest::mouseClick(cellOfDay(3), Qt::LeftButton);
  EXPECT_EQ(calendar->selectedDay(), QDate(2008, 2, 28));
  EXPECT_EQ(checkedCell(), 32);
  // The quit is refused as well: nothing is terminated, the recent list is not written and the
  // memo stays edited.
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(QFileInfo::exists(paths::preferences() + "/recentMemo.dat"));
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(alerts.contains("Can't create a diary folder !"));
}

TEST_F(CalendarWindow, QuitWritesTheListsAndASecondStartRestoresTheFrame) {
  start();
  // A frame on the screen the test has (the offscreen one is small): frames are kept on it.
  const QRect screen = window->screen()->availableGeometry();
  window->setGeometry(QRect(screen.x() + 40, screen.y() + 50, std::min(900, screen.width() - 80),
                            std::min(650, screen.height() - 100)));
  const QRect frame = window->geometry();
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(alerts.isEmpty());

  EXPECT_EQ(pravella::plist::readStringArray(paths::preferences() + "/recentMemo.dat"), QStringList());
  const std::optional<QStringList> items =
      pravella::plist::readStringArray(paths::applicationSupport() + "/windowPositionAndSize.dat");
  ASSERT_TRUE(items);
  // The frame file holds 9 items, written as numbers with six decimals; item 2 is the width.
  ASSERT_EQ(items->size(), 9);
  EXPECT_EQ(items->at(2), QString::number(frame.width()) + ".000000");
  EXPECT_EQ(items->at(4), "500.000000");
  stop();

  // The frame file has no leftovers of its temporary writes beside it.
  EXPECT_EQ(QDir(paths::applicationSupport()).entryList(QDir::Files),
            QStringList{"windowPositionAndSize.dat"});

  start();
  // A relaunch restores exactly the frame saved at quit.
  EXPECT_EQ(window->geometry(), frame);
}

TEST_F(CalendarWindow, QuittingAnEditedMemoSavesTheSideViewsToo) {
  start(QDate(2008, 2, 28));
  int finderSaves = 0;
  QObject observer;
  pravella::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("saveTextOnFinderSheet"), &observer, [&](pravella::Notification&) { ++finderSaves; });
  window->documentView()->setPlainText("edited");
  window->setWindowModified(true);
  alertAnswer = 0;  // "Quit"
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 1);
  // The quit saves the memo and asks the side views to save exactly once.
  EXPECT_EQ(finderSaves, 1);
  EXPECT_TRUE(QFileInfo::exists(paths::preferences() + "/recentMemo.dat"));
}

TEST_F(CalendarWindow, TheMemoSheetIsKeptAcrossLaunches) {
  start();
  window->quitAction()->trigger();
  // The sheet is written only when its document was modified.
  EXPECT_FALSE(QFileInfo::exists(paths::preferences() + "/tempMemo.rtfd"));  // unchanged: not written
  stop();

  start();
  calendar->memoSheetDocument()->setPlainText("sheet text");
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 1);
  // The sheet is stored as an rtfd package whose text is TXT.rtf.
  EXPECT_TRUE(QFileInfo(paths::preferences() + "/tempMemo.rtfd/TXT.rtf").isFile());
  stop();

  start();
  EXPECT_EQ(calendar->memoSheetDocument()->toPlainText(), "sheet text");
  // A loaded sheet starts unmodified, so an unchanged quit does not write it again.
  EXPECT_FALSE(calendar->memoSheetDocument()->isModified());
}

TEST_F(CalendarWindow, AnUnreadableMemoSheetFileIsKeptAside) {
  // A plain file with no rich text stands where the sheet package belongs.
  writeFile(paths::preferences() + "/tempMemo.rtfd", "no rich text");
  start();
  EXPECT_TRUE(calendar->memoSheetDocument()->isEmpty());
  calendar->memoSheetDocument()->setPlainText("new");
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 1);
  // The unreadable file is renamed with an ".unreadable" suffix and its bytes kept, and the new
  // sheet package is then written at the old path.
  QFile aside(paths::preferences() + "/tempMemo.rtfd.unreadable");
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), "no rich text");
  EXPECT_TRUE(QFileInfo(paths::preferences() + "/tempMemo.rtfd/TXT.rtf").isFile());
}

TEST_F(CalendarWindow, AMemoSheetThatCannotBeSavedKeepsTheApplication) {
  // A file at the Preferences path makes every save of the sheet fail.
  writeFile(paths::preferences(), "a file where the Preferences folder belongs");
  start();
  calendar->memoSheetDocument()->setPlainText("unsaved");
  // The failed sheet save stops the quit, so the unsaved text is not lost.
  window->quitAction()->trigger();
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(CalendarWindow, TheRecentMemoListSurvivesALaunch) {
  const QStringList recent = {paths::dayFolder(2008, 2, 1) + "/a.rtfd",
                              paths::dayFolder(2008, 2, 2) + "/b.rtf"};
  QDir().mkpath(paths::preferences());
  // The recent list is read at launch and written back unchanged at quit.
  ASSERT_TRUE(pravella::plist::writeStringArray(paths::preferences() + "/recentMemo.dat", recent));
  start();
  EXPECT_EQ(calendar->recentMemo(), recent);
  window->quitAction()->trigger();
  EXPECT_EQ(pravella::plist::readStringArray(paths::preferences() + "/recentMemo.dat"), recent);
}

TEST_F(CalendarWindow, DatesComparedWithToday) {
  start(QDate(2008, 2, 28));
  // Both compare with today: -1 for earlier, 0 for the same day and 1 for later.
  EXPECT_EQ(calendar->compSelectedDate(), 0);
  // The date is taken from the document's day folder in the path.
  EXPECT_EQ(calendar->compSelectedDocumentDate(paths::dayFolder(2008, 2, 27) + "/a.rtfd"), -1);
  EXPECT_EQ(calendar->compSelectedDocumentDate(paths::dayFolder(2008, 2, 28) + "/a.rtfd"), 0);
  EXPECT_EQ(calendar->compSelectedDocumentDate(paths::dayFolder(2009, 1, 1) + "/a.rtfd"), 1);
  // A path too short to name a day counts as the selected day.
  EXPECT_EQ(calendar->compSelectedDocumentDate("a.rtfd"), 0);
  QTest::mouseClick(window->lastYearButton(), Qt::LeftButton);
  EXPECT_EQ(calendar->compSelectedDate(), -1);
  QTest::mouseClick(window->nextYearButton(), Qt::LeftButton);
  QTest::mouseClick(window->nextYearButton(), Qt::LeftButton);
  EXPECT_EQ(calendar->compSelectedDate(), 1);
}

TEST_F(CalendarWindow, MovesAndResizesOfTheWindowAreAnnounced) {
  start();
  QObject context;
  QStringList posted;
  auto& center = pravella::NotificationCenter::defaultCenter();
  for (const char* name : {"changeMainWindow", "changeWebSheetSize"})
    center.addObserver(name, &context, [&posted, name](pravella::Notification&) { posted.append(name); });
  // processEvents lets the queued move and resize events arrive before the check. A resize posts
  // web-sheet, main-window and web-sheet notices in that order; a move posts only the main-window
  // notice.
  window->resize(window->width() + 20, window->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, QStringList({"changeWebSheetSize", "changeMainWindow", "changeWebSheetSize"}));
  posted.clear();
  window->move(window->x() + 15, window->y() + 5);
  QCoreApplication::processEvents();
  EXPECT_EQ(posted, QStringList({"changeMainWindow"}));
}

TEST_F(CalendarWindow, TheMoonAgeMenuItemCyclesTheMoonPictures) {
  start();
  // The menu item cycles the same way as the cal_moonAge notice: 0, 1, 2, 0.
  window->moonAgeAction()->trigger();
  EXPECT_EQ(calendar->moonDispStatus(), 1);
  window->moonAgeAction()->trigger();
  window->moonAgeAction()->trigger();
  EXPECT_EQ(calendar->moonDispStatus(), 0);
}

TEST_F(CalendarWindow, ClosingTheWindowEndsTheApplication) {
  start();
  window->setGeometry(QRect(30, 30, 800, 600));
  // Closing an unedited window is handled as a quit: it terminates and writes the frame and the
  // recent list.
  window->close();
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(QFileInfo::exists(paths::applicationSupport() + "/windowPositionAndSize.dat"));
  EXPECT_TRUE(QFileInfo::exists(paths::preferences() + "/recentMemo.dat"));
}

TEST_F(CalendarWindow, ClosingAnEditedWindowAsksFirst) {
  start();
  window->setWindowModified(true);
  alertAnswer = 1;  // Cancel
  window->close();
  // An edited window asks once before closing, and Cancel keeps everything as it was.
  ASSERT_EQ(alerts, QStringList{"Close to Quit"});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(terminated, 0);

  // "Close" saves first; a memo that cannot be saved keeps the window open.
  makeDayFolderUnwritable(QDate(2008, 2, 28));
  alertAnswer = 0;
  // Answer 0 saves first, and the save fails on the blocked folder, so the window stays open and
  // no frame is written.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(terminated, 0);
  EXPECT_FALSE(QFileInfo::exists(paths::applicationSupport() + "/windowPositionAndSize.dat"));
}

TEST_F(CalendarWindow, AFrameFileOfFourItemsRestoresTheFrame) {
  QDir().mkpath(paths::applicationSupport());
  // A frame file of only four items is still accepted, and the size comes from items 2 and 3.
  ASSERT_TRUE(pravella::plist::writeStringArray(paths::applicationSupport() + "/windowPositionAndSize.dat",
                                                {"20.000000", "30.000000", "700.000000", "500.000000"}));
  start();
  EXPECT_EQ(window->geometry().size(), QSize(700, 500));
  // Every side view width then equals 500.
  for (double w : calendar->sideViewWidths()) EXPECT_EQ(w, 500);
}

}  // namespace
