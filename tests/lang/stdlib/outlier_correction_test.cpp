// The outlier correction (gazoHosei) against two direct forms, window by window for every pixel:
// the routine as it was first written, with each window's sums taken in reading order, and
// the same with each sum exact. Both ways of summing the inliers give the bits of the exact
// form; the first form corrects the same pixels, its values within its own rounding.

#include "lang/stdlib/outlier_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lang/stdlib/exact_sums.h"
#include "lang/stdlib/image_stats.h"
#include "lang/stdlib/spread.h"
#include "lang/values.h"
#include "platform/available_memory.h"
#include "support/held_button.h"

namespace {

using pravella::numerics::correctOutliers;
using pravella::numerics::FixedPoint;
using pravella::numerics::InlierSums;
using pravella::numerics::WideInteger;

std::size_t at(int r, int c, int cols) { return static_cast<std::size_t>(r) * cols + c; }

// The values of the window of (r, c): 2k + 1 square, moved to stay inside the image, cut to it
// where it is wider.
std::vector<double> windowOf(const std::vector<double>& image, int rows, int cols, int r, int c, int k) {
  k = std::clamp(k, 0, std::max(rows, cols));
  const int side = 2 * k + 1;
  const int r0 = std::max(0, std::min(r - k, rows - side)), r1 = std::min(rows - 1, r0 + side - 1);
  const int c0 = std::max(0, std::min(c - k, cols - side)), c1 = std::min(cols - 1, c0 + side - 1);
  std::vector<double> v;
  for (int rr = r0; rr <= r1; ++rr)
    for (int cc = c0; cc <= c1; ++cc) v.push_back(image[at(rr, cc, cols)]);
  return v;
}

struct Judgement {
  double mean = 0, deviation = 0, inlierMean = 0, inliers = 0;
};

// The mean, deviation and inlier mean as first written: sums in reading order.
Judgement inReadingOrder(const std::vector<double>& v, double f) {
  const auto spread = pravella::numerics::spreadOf(
      static_cast<long long>(v.size()), [&](long long i) { return v[static_cast<std::size_t>(i)]; });
  Judgement j;
  const double n = static_cast<double>(v.size());
  j.mean = spread.mean;
  j.deviation = spread.deviation(n);
  double sum = 0;
  for (const double x : v)
    if (std::fabs(x - j.mean) <= f * j.deviation) {
      sum += x;
      ++j.inliers;
    }
  j.inlierMean = j.inliers > 0 ? sum / j.inliers : 0;
  return j;
}

// The same formulas with every sum exact, rounded once: m = first + (sum of (v - first)) / n,
// s = sqrt((n sum v^2 - (sum v)^2) / n / n), the values scaled as the spread scales them.
Judgement exactly(const std::vector<double>& v, double f) {
  Judgement j;
  for (const double x : v)
    if (!std::isfinite(x)) return {std::nan(""), std::nan(""), 0, 0};
  const FixedPoint point = FixedPoint::of(v.data(), v.size());
  const double scale = pravella::numerics::spreadScaleOf(
      static_cast<long long>(v.size()), [&](long long i) { return v[static_cast<std::size_t>(i)]; });
  const int shift = std::ilogb(scale);
  const auto n = static_cast<std::uint32_t>(v.size());
  WideInteger sum, squares;
  for (const double x : v) {
    const WideInteger w = WideInteger::ofValue(x, point);
    sum = sum.plus(w);
    squares = squares.plus(w.squared());
  }
  const WideInteger offsets = sum.minus(WideInteger::ofValue(v[0], point).times(n));
  j.mean = (v[0] * scale + offsets.toDouble(point.unit + shift) / n) / scale;
  const double centred = squares.times(n).minus(sum.squared()).dividedToDouble(n, 2LL * (point.unit + shift));
  j.deviation = std::sqrt(centred / n) / scale;
  WideInteger in;
  for (const double x : v)
    if (std::fabs(x - j.mean) <= f * j.deviation) {
      in = in.plus(WideInteger::ofValue(x, point));
      ++j.inliers;
    }
  j.inlierMean = j.inliers > 0 ? in.toDouble(point.unit) / j.inliers : 0;
  return j;
}

// Passes until none corrects a pixel, each pixel judged by its own window afresh.
template <typename Judge>
std::vector<double> corrected(std::vector<double> image, int rows, int cols, double f, int k, Judge judge,
                              int* passes = nullptr) {
  std::vector<double> work(image.size());
  int pass = 0;
  for (; pass < 1000; ++pass) {
    long long count = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const double pixel = image[at(r, c, cols)];
        const Judgement j = judge(windowOf(image, rows, cols, r, c, k), f);
        const bool outlier = std::fabs(pixel - j.mean) > f * j.deviation && j.deviation > 1e-12;
        count += outlier;
        work[at(r, c, cols)] = outlier && j.inliers > 0 ? j.inlierMean : pixel;
      }
    if (count == 0) break;
    image = work;
  }
  if (passes) *passes = pass + 1;
  return image;
}

enum class Kind {
  Grid,
  Bytes,
  Full,
  FarFromZero,
  Huge,
  Wide,
  Spread,
  SignedSpread,
  Cancelling,
  TwoExtremes,
  Scattered,
  NotFinite,
  Spikes,
  Steps,
  StepsBesideExtremes
};

std::vector<double> imageOf(Kind kind, int rows, int cols, unsigned seed) {
  std::mt19937_64 random(seed);
  auto unit = [&] { return static_cast<double>(random() >> 11) * 0x1p-53; };
  std::vector<double> v(at(rows, 0, cols));
  for (std::size_t i = 0; i < v.size(); ++i) {
    switch (kind) {
      case Kind::Grid:  // as M_Rand(r, c) * 10 gives
        v[i] = static_cast<double>(random() >> 32) / 4294967296.0 * 10;
        break;
      case Kind::Bytes:  // a picture's channel
        v[i] = static_cast<double>(random() % 256);
        break;
      case Kind::Full:
        v[i] = unit() * 2 - 1;
        break;
      case Kind::FarFromZero:
        v[i] = 4e12 + unit() * 1000;
        break;
      case Kind::Huge:  // spreads taken scaled
        v[i] = (unit() + 0.5) * 1e300;
        break;
      case Kind::Wide:  // values from 1e-300 to 1e+300 in one image
        v[i] = std::ldexp(unit() + 0.5, static_cast<int>(random() % 1990) - 995);
        break;
      case Kind::Spread:  // as Grid, each pixel times its own power of ten from 1e-300 to 1e+300
        v[i] = static_cast<double>(random() >> 32) / 4294967296.0 * 10 *
               std::pow(10.0, static_cast<double>(i * 7 % 601) - 300);
        break;
      case Kind::SignedSpread:  // as Spread, each value's sign drawn
        v[i] = (static_cast<double>(random() >> 32) / 4294967296.0 * 10 - 5) *
               std::pow(10.0, static_cast<double>(i * 7 % 601) - 300);
        break;
      case Kind::Cancelling:  // +-1e+300 side by side over small values: the top limbs of sums cancel
        v[i] = i % 5 == 1   ? 1e300
               : i % 5 == 2 ? -1e300
                            : std::ldexp(unit() + 0.5, static_cast<int>(random() % 200) - 100);
        break;
      case Kind::TwoExtremes:  // as Grid, with one pixel at 1e+300 and one subnormal
        v[i] = static_cast<double>(random() >> 32) / 4294967296.0 * 10;
        if (i == 5) v[i] = 1e300;
        if (i == v.size() / 2 + 3) v[i] = 4.9e-320;
        break;
      case Kind::Scattered:  // as Grid, one pixel in eleven moved by up to 2^+-150
        v[i] = static_cast<double>(random() >> 32) / 4294967296.0 * 10;
        if (i % 11 == 4) v[i] = std::ldexp(v[i], static_cast<int>(random() % 301) - 150);
        break;
      case Kind::NotFinite:
        v[i] = unit() * 10;
        if (i % 37 == 5) v[i] = std::numeric_limits<double>::quiet_NaN();
        if (i % 53 == 7) v[i] = -std::numeric_limits<double>::infinity();
        break;
      case Kind::Spikes:  // a flat field of whole numbers with a few far off
        v[i] = random() % 9 == 0 ? static_cast<double>(40 + random() % 60) : 3.0;
        break;
      case Kind::Steps:  // a flat field far from 0 with a few one step above: bounds within a step
        v[i] = random() % 7 == 0 ? std::nextafter(1e6, 2e6) : 1e6;
        break;
      case Kind::StepsBesideExtremes:  // up to 3 steps above a value whose sums round, with one
                                       // pixel at 1e+60 and one at 1e-60
        v[i] = 1234567.891 + static_cast<double>(random() % 4) * 0x1p-32;
        if (i == 5) v[i] = 1e60;
        if (i == v.size() / 2 + 3) v[i] = 1e-60;
        break;
    }
  }
  return v;
}

std::string bitsOf(double v) { return std::to_string(std::bit_cast<std::uint64_t>(v)); }

struct Case {
  const char* name;
  Kind kind;
  int rows, cols, k;
  double f;
};

const Case kCases[] = {
    {"grid k=1", Kind::Grid, 13, 11, 1, 1.0},
    {"grid k=2 f=1.3", Kind::Grid, 12, 17, 2, 1.3},
    {"grid k=4 non-square", Kind::Grid, 9, 23, 4, 1.0},
    {"grid window as tall as the image", Kind::Grid, 9, 14, 4, 1.0},
    {"grid window taller than the image", Kind::Grid, 7, 25, 5, 1.0},
    {"grid window past both sides", Kind::Grid, 8, 6, 30, 1.0},
    {"grid half-width past int", Kind::Grid, 5, 4, 1073741824, 1.0},
    {"grid half-width 0", Kind::Grid, 6, 6, 0, 1.0},
    {"bytes k=2", Kind::Bytes, 14, 12, 2, 1.0},
    {"bytes k=3 f=2", Kind::Bytes, 15, 15, 3, 2.0},
    {"full doubles k=3", Kind::Full, 11, 16, 3, 1.0},
    {"far from zero k=2", Kind::FarFromZero, 10, 12, 2, 1.0},
    {"huge k=2", Kind::Huge, 9, 10, 2, 1.0},
    {"from 1e-300 to 1e+300 k=2", Kind::Wide, 9, 9, 2, 1.0},
    // Every window's sums span the range: their squares are settled from their top digits.
    {"each pixel its own power of ten k=1", Kind::Spread, 10, 9, 1, 1.0},
    {"each pixel its own power of ten k=3 f=1.2", Kind::Spread, 13, 12, 3, 1.2},
    {"signed powers of ten k=2", Kind::SignedSpread, 12, 11, 2, 1.0},
    {"cancelling extremes k=2", Kind::Cancelling, 11, 12, 2, 1.0},
    // The exact sums span the whole range of the doubles, in a few windows only.
    {"one huge, one subnormal k=2", Kind::TwoExtremes, 14, 13, 2, 1.0},
    {"one huge, one subnormal k=4", Kind::TwoExtremes, 17, 16, 4, 1.0},
    {"scattered magnitudes k=3", Kind::Scattered, 15, 12, 3, 1.0},
    {"not finite k=2", Kind::NotFinite, 16, 14, 2, 1.0},
    {"spikes k=1", Kind::Spikes, 12, 12, 1, 1.0},
    {"spikes k=3", Kind::Spikes, 16, 13, 3, 1.0},
    {"steps k=1", Kind::Steps, 10, 11, 1, 1.0},
    {"steps k=2", Kind::Steps, 13, 10, 2, 1.0},
};

TEST(OutlierCorrection, BothWaysOfSummingGiveTheExactFormsBitsAndTheFirstFormsPixels) {
  for (const Case& c : kCases) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      const std::vector<double> image = imageOf(c.kind, c.rows, c.cols, seed);
      int passes = 0, firstPasses = 0;
      const std::vector<double> exact = corrected(image, c.rows, c.cols, c.f, c.k, exactly, &passes);
      const std::vector<double> first =
          corrected(image, c.rows, c.cols, c.f, c.k, inReadingOrder, &firstPasses);
      EXPECT_EQ(passes, firstPasses);
      for (const InlierSums how : {InlierSums::WindowByWindow, InlierSums::InValueOrder,
                                   InlierSums::ColumnEnds, InlierSums::Cheaper}) {
        std::vector<double> got = image, work(image.size());
        ASSERT_EQ(correctOutliers(got.data(), c.rows, c.cols, work.data(), c.f, c.k, how), 1);
        for (std::size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(bitsOf(got[i]), bitsOf(exact[i])) << "pixel " << i << ": " << got[i] << " " << exact[i];
          // The first form moves the same pixels, to values within its own rounding.
          ASSERT_EQ(got[i] != image[i], first[i] != image[i]) << "pixel " << i;
          if (std::isfinite(first[i]))
            ASSERT_LE(std::fabs(got[i] - first[i]), 1e-13 * std::fabs(first[i])) << "pixel " << i;
          else
            ASSERT_EQ(bitsOf(got[i]), bitsOf(first[i]));
        }
      }
    }
  }
}

TEST(OutlierCorrection, NearlyEqualValuesBesideFarOnesAreJudgedExactly) {
  // Sums that need many limbs, with windows of values a few units in the last place apart:
  // rounded sums of these cancel and show nothing of their spread (the first form can move other
  // pixels here), so only the exact sums can tell which pixels lie within their bound.
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::vector<double> image = imageOf(Kind::StepsBesideExtremes, 16, 15, seed);
    const std::vector<double> exact = corrected(image, 16, 15, 1.0, 1, exactly);
    std::vector<double> got = image, work(image.size());
    ASSERT_EQ(gazoHosei(got.data(), 16, 15, work.data(), 1.0, 1), 1);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(bitsOf(got[i]), bitsOf(exact[i])) << "pixel " << i;
    EXPECT_NE(got, image);
  }
}

TEST(OutlierCorrection, WhereTheFirstFormsSumsWereExactItsBitsAreKept) {
  // Whole numbers with spikes, whose inliers' means are whole again: every sum the first form
  // takes is exact.
  for (int k : {1, 2, 4, 20}) {
    SCOPED_TRACE(k);
    const std::vector<double> image = imageOf(Kind::Spikes, 24, 19, 3);
    std::vector<double> got = image, work(image.size());
    ASSERT_EQ(gazoHosei(got.data(), 24, 19, work.data(), 1.0, k), 1);
    EXPECT_EQ(got, corrected(image, 24, 19, 1.0, k, inReadingOrder));
    EXPECT_NE(got, image);
  }
}

TEST(OutlierCorrection, AWindowWithAValueThatIsNotFiniteKeepsAllItsPixels) {
  // A flat field with three spikes: one alone, one beside a not-a-number, one beside an
  // infinity. The windows holding a value that is not finite correct nothing.
  const int rows = 12, cols = 12;
  std::vector<double> image(at(rows, 0, cols), 3.0);
  image[at(2, 2, cols)] = 70;
  image[at(5, 5, cols)] = std::numeric_limits<double>::quiet_NaN();
  image[at(5, 6, cols)] = 90;
  image[at(9, 9, cols)] = -std::numeric_limits<double>::infinity();
  image[at(9, 10, cols)] = 90;
  std::vector<double> expected(image.size(), 3.0);
  for (const std::size_t i : {at(5, 5, cols), at(5, 6, cols), at(9, 9, cols), at(9, 10, cols)})
    expected[i] = image[i];
  for (const InlierSums how : {InlierSums::WindowByWindow, InlierSums::InValueOrder}) {
    std::vector<double> got = image, work(image.size());
    ASSERT_EQ(correctOutliers(got.data(), rows, cols, work.data(), 1.0, 1, how), 1);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(bitsOf(got[i]), bitsOf(expected[i])) << i;
  }
}

// Where the system has not the memory for the windows' figures, the correction says so before
// it asks for any, and leaves the image; a smaller image beside it works, reading its windows
// where the tree would not fit, to the same bits.
TEST(OutlierCorrection, WithoutTheMemoryItRefusesBeforeAskingAndTheSmallerImageWorks) {
  struct Restore {
    ~Restore() { pravella::setAvailableMemoryForTests(-1); }
  } restore;
  pravella::setAvailableMemoryForTests(20000);
  ResultString.clear();
  const std::vector<double> large = imageOf(Kind::Grid, 60, 50, 5);
  std::vector<double> image = large, work(large.size());
  EXPECT_EQ(correctOutliers(image.data(), 60, 50, work.data(), 1.0, 2, InlierSums::Cheaper), 0);
  EXPECT_EQ(ResultString.rfind("...<Error>...Can not allocate memory. The correction needs ", 0), 0u)
      << ResultString;
  EXPECT_EQ(image, large);
  ResultString.clear();
  const std::vector<double> small = imageOf(Kind::Grid, 20, 20, 5);
  std::vector<double> byWindow = small, inOrder = small, scratch(small.size());
  ASSERT_EQ(correctOutliers(byWindow.data(), 20, 20, scratch.data(), 1.0, 6, InlierSums::WindowByWindow), 1);
  ASSERT_EQ(correctOutliers(inOrder.data(), 20, 20, scratch.data(), 1.0, 6, InlierSums::InValueOrder), 1);
  EXPECT_EQ(ResultString, "");
  EXPECT_NE(byWindow, small);
  EXPECT_EQ(byWindow, inOrder);
}

// The held button ends the correction whichever way it sums, with the break message, and
// leaves the image as it was; let go, the same call works.
TEST(OutlierCorrection, TheBreakEndsEitherWay) {
  // The columns' ends are taken only where the values spread far.
  for (const auto& [how, kind] : {std::pair{InlierSums::WindowByWindow, Kind::Grid},
                                  {InlierSums::InValueOrder, Kind::Grid},
                                  {InlierSums::ColumnEnds, Kind::Spread}}) {
    const std::vector<double> before = imageOf(kind, 60, 50, 9);
    std::vector<double> image = before, work(before.size());
    pravella::test::expectStopsWhileHeld(
        "correctOutliers", [&] { return correctOutliers(image.data(), 60, 50, work.data(), 1.0, 20, how); });
    EXPECT_EQ(image, before);
    EXPECT_EQ(correctOutliers(image.data(), 60, 50, work.data(), 1.0, 20, how), 1);
    EXPECT_NE(image, before);
  }
  ResultString.clear();
}

}  // namespace
