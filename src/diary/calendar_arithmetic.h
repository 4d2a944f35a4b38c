#pragma once
// Calendar arithmetic: modified Julian dates (MJD) of Japan Standard Time dates and back, the
// day of the week, month lengths, the age of the moon by two independent methods, and a month
// calendar printed as text. Plain functions without state, safe on any thread: the language
// calls them from its worker thread while the calendar window calls them on the GUI thread.
//
// Every local date and time here is Japan Standard Time (UTC+9, fixed, whatever the user's time
// zone): the built-ins that expose these functions have always answered that way, and stored
// results depend on it. A date-time row is six doubles: year, month, day, hour, minute, second.
// Tables are row-major arrays of doubles (the layout of the language's number matrices).
//
// Functions answering int give 1 for done and 0 for failed, the error already reported.

#include <functional>
#include <string>
#include <string_view>

// Where "Bad date" and "cannot calculate" go: the language's error report (console log and the
// run's result text) unless another reporter is set (nullptr restores it).
void setCalendarErrorReporter(std::function<void(std::string_view)> reporter);

// MJD (days, Universal Time) of a JST date and time; fails for 1582-10-05 .. 1582-10-14, the
// days the Gregorian reform skipped ("Bad date: 1582-10-05 does not exist: ..."), and with the reason for a part that is not
// finite or a date outside the years the calendar holds (those of a 32-bit int). A fractional
// day adds its fraction.
int calc_mjd(double year, double month, double day, double hour, double minute, double second, double* mjd);

// The JST date and time of an MJD: out = year, month, day, hour, minute, second. Fails with the
// reason for an MJD that is not finite or outside the years the calendar holds.
int mjd2jst(double mjd, double* out);

// n date-time rows -> n rows (MJD, JD); stops with 0 at the first bad row.
int doJST2MJD(const double* rows, int n, double* out);

int leapyear(int year);  // 1 for a Gregorian leap year (applied to every year)

// Day of the week, 0 Sunday .. 6 Saturday: Julian before 1582-10-15 (as calc_mjd counts), so
// Thursday 1582-10-04 is followed by Friday 1582-10-15. A month outside 1..12 counts on from
// the year, a day outside the month from the month.
int dayweek(int year, int month, int day);

// n rows (year, month, day), each truncated to an integer -> n weekdays; 0 with the reason at
// the first number that is not finite or past an int, or a day the reform skipped (the
// weekdays before it written).
int get_DayWeek(const double* rows, int n, double* out);

int daymonth(int year, int month);  // days in month 1..12 (0 for any other month)

double getNewMoon(double jd);   // moon age in days from the mean lunation with two corrections
double getNewMoon2(double jd);  // moon age in days from the sun's and moon's longitudes

// n date-time rows -> n rows (age by getNewMoon, age by getNewMoon2); 0 at the first bad row
// (rows before it are already written).
int calcMoonAge(const double* rows, int n, double* out);

// The month calendar as text, the given day in brackets (day 0 for none); months before the
// reform are Julian and October 1582 goes from the 4th to the 15th. Fails with "cannot
// calculate: ..." for a month outside 1..12 and for a day to mark that the month does not have
// (1582-10-05 .. 14 among them); `out` is then left as it was.
int calendar(int year, int month, int day, std::string& out);

// The calendar of the local date now plus `dayOffset` days counted as the calendar counts them
// (Julian before the reform), that day marked.
int today(int dayOffset, std::string& out);

namespace pravella {

// True for 1582-10-05 .. 1582-10-14, the dates calc_mjd refuses (compared after truncation).
bool isInGregorianGap(double year, double month, double day);

// True for the days of the years calcMoonAge reckons (within 8,648 years of 2000); the windows
// show no moon age beyond them rather than have it refused.
bool hasMoonAge(int year, int month, int day);

// The integer part of a year, month, day or day count as the calendar takes them (an int); 0
// with the reason ("Bad date: the <name> ...") for nan, the infinities and numbers past an int.
int calendarNumber(double v, const char* name, int* out);

}  // namespace pravella
