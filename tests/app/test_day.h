#pragma once
// The day an application test runs on. Taken once for each test (each has a home of its own)
// and handed to the children it starts (kParentsDay), so that a run across midnight finds its
// documents in the folder it put them in; the applications the test starts are taken to that
// day (onTheTestsDay) instead of the one they are made on.

#include <QDate>
#include <QString>

#include "app/application.h"
#include "diary/ui/calcndar.h"
#include "support/test_home.h"

namespace app_test {

inline constexpr char kParentsDay[] = "PRAVELLA_PARENT_TEST_DAY";

// The test's day: its parent's in a child, else the day of its first call in this test.
inline QDate testDay() {
  if (const QString given = qEnvironmentVariable(kParentsDay); !given.isEmpty())
    return QDate::fromString(given, Qt::ISODate);
  static QString home;
  static QDate day;
  if (home != pravella::test::home()) {
    home = pravella::test::home();
    day = QDate::currentDate();
  }
  return day;
}

// The test's day as the application knows "today": the calendar starts on it, as it starts on
// the day it is made.
inline void onTheTestsDay(pravella::Application& application) {
  const QDate day = testDay();
  Calcndar& calendar = application.calendar();
  calendar.setTodaySource([day] { return day; });
  // Made after midnight, it began on the next day: the Today button's way back.
  if (calendar.selectedDay() != day) calendar.todayAction();
}

}  // namespace app_test
