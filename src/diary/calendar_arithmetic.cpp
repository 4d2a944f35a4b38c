#include "diary/calendar_arithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>

#include "lang/report.h"
#include "platform/cformat.h"

namespace {

using pravella::cformat;

std::mutex reporterMutex;
std::function<void(std::string_view)> errorReporter;

void reportCalendarError(std::string_view message) {
  std::function<void(std::string_view)> reporter;
  {
    std::lock_guard lock(reporterMutex);
    reporter = errorReporter;
  }
  if (reporter)
    reporter(message);
  else
    error_disp(message);
}

constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

long truncL(double v) { return static_cast<long>(std::trunc(v)); }

// The years the calendar holds: those of a 32-bit int, as the weekday and the month calendar
// take them. Past them the day counts below would leave the exact range of their longs.
constexpr double kFirstYear = -2147483648.0;
constexpr double kLastYear = 2147483647.0;
constexpr const char* kYearsHeld = "-2147483648 to 2147483647";

const char* noIntegerPart(double v) { return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf"; }

// The MJD of a JST date and time by the calendar rule, unchecked: the caller keeps the year and
// the month where the truncations fit a long.
double mjdOf(double year, double month, double day, double hour, double minute, double second) {
  // The calendar rule is chosen by the decimal year of the date as given, before the shift of
  // January and February to the end of the year before.
  const double t = year + (month - 1) / 12 + day / 365.25;
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  double result;
  if (t >= 1582.78) {
    const long n =
        truncL(365.25 * year) + truncL(year / 400) - truncL(year / 100) + truncL(30.59 * (month - 2));
    result = day + static_cast<double>(n) - 678912;
  } else {
    // The Julian days of the years before: 365.25 a year taken down to the whole day, also
    // before the year 0, where a leap year's multiple is whole and a truncation toward zero
    // would count every day from its 1 March one early.
    const long n = static_cast<long>(std::floor(365.25 * year)) + truncL(30.59 * (month - 2));
    result = day + static_cast<double>(n) - 678914;
  }
  return result + ((second / 60 + minute) / 60 + hour - 9) / 24;
}

// The MJDs held: from 00:00 JST on the first day of the first year to the end of the last.
double firstHeldMjd() {
  static const double first = mjdOf(kFirstYear, 1, 1, 0, 0, 0);
  return first;
}
double pastLastHeldMjd() {
  static const double past = mjdOf(kLastYear + 1, 1, 1, 0, 0, 0);
  return past;
}

// The MJD of day 0 of a month (the last day of the month before) at 00:00 JST, by the same rule
// as the dates themselves: month 13 is January of the next year. The months' starts, not a table
// of lengths, place a date, so that Julian leap years and the ten days dropped in October 1582
// come out as jst2mjd counts them.
double monthStart(long year, int month) {
  if (month > 12) return mjdOf(static_cast<double>(year + 1), 1, 0, 0, 0, 0);
  return mjdOf(static_cast<double>(year), month, 0, 0, 0, 0);
}

// The first reckoning's new moons carry a term in the square of the time from 2000 that passes a
// day some 8,600 years away (0.0001337 t^2 with t in centuries of lunations); beyond that its
// age is no longer the moon's (it gave -101 days in the year 100,000).
bool moonAgeReckoned(double jd) {
  constexpr double kNewMoonEpoch = 2451550.09765;
  constexpr double kDaysTheReckoningHolds = 3158770;
  return std::fabs(jd - kNewMoonEpoch) <= kDaysTheReckoningHolds;
}

// The days the reform skipped are no dates of the calendar used (Julian up to the 4th, Gregorian
// from the 15th): said so, rather than a bare "Bad date".
void reportGregorianGap(double day, const char* prefix = "Bad date") {
  reportCalendarError(
      cformat("%s: 1582-10-%02d does not exist: the calendar goes from Thursday 1582-10-04 (Julian) "
              "to Friday 1582-10-15 (Gregorian).",
              prefix, static_cast<int>(std::trunc(day))));
}

long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
long long floorMod(long long a, long long b) { return a - floorDiv(a, b) * b; }

// Dates before 1582-10-15 are Julian, as jst2mjd counts them.
bool isJulian(long long year, long long month, long long day) {
  return year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
}

// The days of a month as the calendar text shows them: Julian leap years before the reform, and
// October 1582 without the ten days the reform skipped.
bool dayShown(int year, int month, int day) {
  return !(year == 1582 && month == 10 && day >= 5 && day <= 14);
}
int monthLength(int year, int month) {
  if (isJulian(year, month, 1) && month == 2) return year % 4 == 0 ? 29 : 28;
  return daymonth(year, month);
}

}  // namespace

void setCalendarErrorReporter(std::function<void(std::string_view)> reporter) {
  std::lock_guard lock(reporterMutex);
  errorReporter = std::move(reporter);
}

namespace pravella {

bool isInGregorianGap(double year, double month, double day) {
  const double d = std::trunc(day);
  return std::trunc(year) == 1582 && std::trunc(month) == 10 && d >= 5 && d <= 14;
}

bool hasMoonAge(int year, int month, int day) {
  if (isInGregorianGap(year, month, day)) return false;
  return moonAgeReckoned(mjdOf(year, month, day, 12, 0, 0) + 2400000.5);
}

int calendarNumber(double v, const char* name, int* out) {
  if (!std::isfinite(v)) {
    reportCalendarError(
        cformat("Bad date: the %s is %s, a number with no integer part.", name, noIntegerPart(v)));
    return 0;
  }
  const double t = std::trunc(v);
  if (t < kFirstYear || t > kLastYear) {
    reportCalendarError(cformat("Bad date: the %s %.15g is outside %s, the numbers the calendar holds.", name,
                                v, kYearsHeld));
    return 0;
  }
  *out = static_cast<int>(t);
  return 1;
}

}  // namespace pravella

int calc_mjd(double year, double month, double day, double hour, double minute, double second, double* mjd) {
  const double parts[6] = {year, month, day, hour, minute, second};
  static constexpr const char* kNames[6] = {"year", "month", "day", "hour", "minute", "second"};
  for (int i = 0; i < 6; ++i) {
    if (std::isfinite(parts[i])) continue;
    reportCalendarError(cformat("Bad date: the %s is %s, a number with no integer part.", kNames[i],
                                noIntegerPart(parts[i])));
    return 0;
  }
  if (pravella::isInGregorianGap(year, month, day)) {
    reportGregorianGap(day);
    return 0;
  }
  if (std::trunc(year) < kFirstYear || std::trunc(year) > kLastYear) {
    reportCalendarError(
        cformat("Bad date: the year %.15g is outside the years the calendar holds (%s).", year, kYearsHeld));
    return 0;
  }
  // Past 2^36 months (some 5.7 billion years) no year held can bring the date back in range;
  // below it every truncation of the rule fits a long.
  constexpr double kMonthsBeyondAnyYear = 68719476736.0;
  const double result = std::fabs(month) < kMonthsBeyondAnyYear
                            ? mjdOf(year, month, day, hour, minute, second)
                            : std::numeric_limits<double>::quiet_NaN();
  if (!(result >= firstHeldMjd() && result < pastLastHeldMjd())) {
    reportCalendarError(
        cformat("Bad date: %.15g-%.15g-%.15g %.15g:%.15g:%.15g falls outside the years the "
                "calendar holds (%s).",
                year, month, day, hour, minute, second, kYearsHeld));
    return 0;
  }
  *mjd = result;
  return 1;
}

int mjd2jst(double mjd, double* out) {
  if (!std::isfinite(mjd)) {
    reportCalendarError(
        cformat("Bad date: the MJD is %s, a number with no integer part.", noIntegerPart(mjd)));
    return 0;
  }
  if (!(mjd >= firstHeldMjd() && mjd < pastLastHeldMjd())) {
    reportCalendarError(
        cformat("Bad date: MJD %.15g is outside the years the calendar holds (%s).", mjd, kYearsHeld));
    return 0;
  }
  long year = truncL(std::clamp(mjd * 0.0027379093 + 1858.877, kFirstYear, kLastYear));
  double r = mjd - monthStart(year, 1);
  // The year sought is the last whose January 1 (r >= 1) is not after the date. The estimate
  // can be one too large in the last hours of 31 December, and far from the present it drifts
  // from the calendar's years (the Julian years before 1582 are longer): some 35,000 years at
  // the ends of the range. Each step moves by the whole years the distance surely holds (a
  // year has at most 366 days), so it never passes the year sought and ends in a few steps.
  for (int step = 0;; ++step) {
    if (step == 64) {  // cannot happen while a year has 355 to 366 days; refused, not looped
      reportCalendarError(cformat("Bad date: MJD %.15g could not be placed in a year.", mjd));
      return 0;
    }
    long move = 0;
    if (r < 1.0) {
      move = truncL(std::floor((r - 1) / 366));
    } else if (mjd - monthStart(year + 1, 1) >= 1.0) {
      move = std::max(1L, truncL(std::floor((r - 1) / 366)));
    } else {
      break;
    }
    year += move;
    r = mjd - monthStart(year, 1);
  }
  // The month is the last whose first day has begun.
  int month = 12;
  while (month > 1 && mjd - monthStart(year, month) < 1.0) --month;
  const double dayZero = monthStart(year, month);
  r = mjd - dayZero;
  long day = truncL(r);
  const double fraction = r - static_cast<double>(day);
  long hours = truncL(fraction * 24);
  long minutes = truncL((fraction * 24 - static_cast<double>(hours)) * 60);
  double seconds = ((fraction * 24 - static_cast<double>(hours)) * 60 - static_cast<double>(minutes)) * 60;

  if (seconds > 59) {
    seconds = 0;
    ++minutes;
  }
  if (minutes > 59) {
    minutes = 0;
    ++hours;
  }
  // Rounded up into the next day: that day's midnight, placed the same way (it may open the next
  // month or year, or follow 4 October 1582).
  if (hours > 23) {
    const double next = dayZero + static_cast<double>(day) + 1;
    if (next < pastLastHeldMjd()) return mjd2jst(next, out);
    hours = 23;
    minutes = 59;
    seconds = 59;
  }
  // The day after 4 October 1582 is the 15th.
  if (year == 1582 && month == 10 && day >= 5) day += 10;
  out[0] = static_cast<double>(year);
  out[1] = month;
  out[2] = static_cast<double>(day);
  out[3] = static_cast<double>(hours);
  out[4] = static_cast<double>(minutes);
  out[5] = seconds;
  return 1;
}

int doJST2MJD(const double* rows, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    const double* r = rows + 6 * i;
    double mjd;
    if (!calc_mjd(r[0], r[1], r[2], r[3], r[4], r[5], &mjd)) return 0;
    out[2 * i] = mjd;
    out[2 * i + 1] = mjd + 2400000.5;
  }
  return 1;
}

int leapyear(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

int dayweek(int year, int month, int day) {
  // In 64 bits: the years and months of the language's dates may reach the ends of int. A month
  // outside 1..12 counts on from the year (month 13 is January of the next), and January and
  // February count as months 13 and 14 of the year before, so the leap day ends a year.
  long long y = year + floorDiv(month - 1LL, 12);
  long long m = floorMod(month - 1LL, 12) + 1;
  const long long d = day;
  const bool julian = isJulian(y, m, d);
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const long long common = y + floorDiv(y, 4) + (13 * m + 8) / 5 + d;
  // A Julian date is the Gregorian date y/100 - y/400 - 2 days later: the century terms cancel
  // and leave -2, 5 mod 7.
  const long long w = julian ? common + 5 : common - floorDiv(y, 100) + floorDiv(y, 400);
  return static_cast<int>(floorMod(w, 7));
}

int get_DayWeek(const double* rows, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    const double* r = rows + 3 * i;
    int year = 0, month = 0, day = 0;
    if (!pravella::calendarNumber(r[0], "year", &year) || !pravella::calendarNumber(r[1], "month", &month) ||
        !pravella::calendarNumber(r[2], "day", &day))
      return 0;
    if (pravella::isInGregorianGap(year, month, day)) {
      reportGregorianGap(day);
      return 0;
    }
    out[i] = dayweek(year, month, day);
  }
  return 1;
}

int daymonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[month - 1] + (month == 2 ? leapyear(year) : 0);
}

double getNewMoon(double jd) {
  constexpr double rad = 0.017453292519943;
  const double k = std::floor((jd - 2451550.09765) / 29.530589);
  const double t = k / 1236.85;
  const double newMoon = 2451550.09765 + 29.530589 * k + 0.0001337 * t * t -
                         0.4072 * std::sin((201.5643 + 385.8169 * k) * rad) +
                         0.17241 * std::sin((2.5534 + 29.1054 * k) * rad);
  return jd - newMoon;
}

double getNewMoon2(double jd) {
  constexpr double rad = 0.017453292519943278;
  constexpr double deg = 57.29577951308238;
  constexpr double eccentricity = 0.016718;
  auto fixangle = [](double a) { return a - 360.0 * std::floor(a / 360.0); };

  const double day = jd - 2444238.5;
  const double n = fixangle(day * 0.9856473347976967);
  const double m = fixangle(n + 278.83354 - 282.596403);
  const double mr = m * rad;
  // Kepler's equation by Newton's method.
  // Newton's method doubles the right digits at each step and needs a handful; the bound only
  // keeps an angle that could not be reduced from looping.
  double e = mr;
  for (int step = 0; step < 100; ++step) {
    const double delta = e - eccentricity * std::sin(e) - mr;
    e -= delta / (1 - eccentricity * std::cos(e));
    if (std::fabs(delta) <= 1e-7) break;
  }
  const double ec = 2 * std::atan(1.0168601118216303 * std::tan(e / 2)) * deg;
  const double sunLongitude = fixangle(ec + 282.596403);

  const double ml = fixangle(13.1763966 * day + 64.975464);
  const double mm = fixangle(ml - 0.1114041 * day - 349.383063);
  const double ev = 1.2739 * std::sin((2 * (ml - sunLongitude) - mm) * rad);
  const double ae = 0.1858 * std::sin(m * rad);
  const double a3 = 0.37 * std::sin(m * rad);
  const double mmp = mm + ev - ae - a3;
  const double mec = 6.2886 * std::sin(mmp * rad);
  const double a4 = 0.214 * std::sin(2 * mmp * rad);
  const double lp = ml + ev + mec - ae + a4;
  const double v = 0.6583 * std::sin(2 * (lp - sunLongitude) * rad);
  const double lpp = lp + v;
  return fixangle(lpp - sunLongitude) / 360 * 29.53058868;
}

int calcMoonAge(const double* rows, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    const double* r = rows + 6 * i;
    double mjd;
    if (!calc_mjd(r[0], r[1], r[2], r[3], r[4], r[5], &mjd)) return 0;
    const double jd = mjd + 2400000.5;
    if (!moonAgeReckoned(jd)) {
      reportCalendarError(cformat("Bad date: %.15g-%.15g-%.15g is too far from the year 2000 for the moon's age "
                                  "(it is reckoned within 8,648 years of it).",
                                  r[0], r[1], r[2]));
      return 0;
    }
    out[2 * i] = getNewMoon(jd);
    out[2 * i + 1] = getNewMoon2(jd);
  }
  return 1;
}

int calendar(int year, int month, int day, std::string& out) {
  // The month is tested before its length is looked up.
  if (month < 1 || month > 12) {
    reportCalendarError(cformat("cannot calculate: the month %d is not one of 1 to 12.", month));
    return 0;
  }
  const int w = dayweek(year, month, 1);
  const int n = monthLength(year, month);
  // A day to mark must be one of the month's: a calendar marking none would be taken for one
  // that shows it.
  if (day != 0 && !dayShown(year, month, day)) {
    reportGregorianGap(day, "cannot calculate");
    return 0;
  }
  if (day < 0 || day > n) {
    reportCalendarError(
        cformat("cannot calculate: the day %d is not one of 1 to %d, the days of %ld-%02d "
                "(0 marks none).",
                day, n, static_cast<long>(year), month));
    return 0;
  }
  std::string text = day != 0
                         ? cformat("\n%4ld-%02ld-%02ld\n\n", static_cast<long>(year),
                                   static_cast<long>(month), static_cast<long>(day))
                         : cformat("\n%4ld-%02ld\n\n", static_cast<long>(year), static_cast<long>(month));
  text += " SU  MO  TU  WE  TH  FR  SA\n";
  for (int i = 0; i < w; ++i) text += "    ";
  int cell = w;
  for (int d = 1; d <= n; ++d) {
    if (!dayShown(year, month, d)) continue;
    text += d == day ? cformat("[%2ld]", static_cast<long>(d)) : cformat(" %2ld ", static_cast<long>(d));
    if (++cell % 7 == 0) text += '\n';
  }
  text += '\n';
  out = std::move(text);
  return 1;
}

int today(int dayOffset, std::string& out) {
  // The days are counted on from today's local date as the calendar counts them, so that a day
  // before the reform is the Julian date its month shows (the system's dates are Gregorian all
  // the way back).
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  double mjd = 0, date[6] = {};
  if (!calc_mjd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 9, 0, 0, &mjd) ||
      !mjd2jst(mjd + dayOffset, date))
    return 0;
  return calendar(static_cast<int>(date[0]), static_cast<int>(date[1]), static_cast<int>(date[2]), out);
}
