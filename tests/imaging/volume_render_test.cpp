// The renderers and ray casters on small synthetic volumes, and threaded runs against one
// thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imaging/parallel_work.h"
#include "imaging/volume_data.h"
#include "imaging/volume_raycast.h"
#include "imaging/volume_render.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "lang/values.h"

namespace {

// Row-major 3x3 rotation with no turn, passed as the view matrix so each volume axis maps straight
// onto image columns, rows and depth.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Runs a whole program through the executor and keeps only its printed output, so message cases
// compare text, including the trailing ".OK." or ".NO." line.
std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }

// Every test starts from vkStartUp with the worker count set to 0, and TearDown sets it back to 0,
// so a test that picks its own count leaves nothing behind for the next one.
class VolumeRender : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    pravella::imaging::setWorkerCountForTests(0);
  }
  void TearDown() override { pravella::imaging::setWorkerCountForTests(0); }

  // ASSERT inside a void helper returns only from the helper, so a failed create still lets the
  // test body run on. Arguments go in the order rows, columns, slices.
  static void volume(int rows, int columns, int slices) {
    ASSERT_EQ(DoCreateVolumeData(rows, columns, slices), 1);
  }
  // Writes one voxel of the current volume vData through its index(x, y, z); the int is cast to
  // int16, so test values must fit in 16 bits.
  static void set(int x, int y, int z, int value) {
    vData->voxels[vData->index(static_cast<std::size_t>(x), static_cast<std::size_t>(y),
                               static_cast<std::size_t>(z))] = static_cast<std::int16_t>(value);
  }
  // Fills the cube whose bounds are inclusive on all three axes: cube(4, 7, 1) sets 4 x 4 x 4 = 64
  // voxels to 1.
  static void cube(int from, int to, int value) {
    for (int z = from; z <= to; ++z)
      for (int y = from; y <= to; ++y)
        for (int x = from; x <= to; ++x) set(x, y, z, value);
  }
};

using Image = std::vector<double>;

// The image starts filled with -1, so a pixel the renderer never writes shows up in any
// comparison. EXPECT rather than ASSERT lets the image come back even when the call fails; mag and
// zmag default to 1.
Image render(int (*fn)(double*, int, int, const double*, double, double), int w, int h, double mag = 1,
             double zmag = 1) {
  Image image(static_cast<std::size_t>(w) * h, -1);
  EXPECT_EQ(fn(image.data(), w, h, kIdentity, mag, zmag), 1);
  return image;
}

// Fixes the mode argument of DoRendering at compile time, so the function matches the six-argument
// pointer type that render takes.
template <int Mode>
int rendering(double* i, int w, int h, const double* R, double mag, double zmag) {
  return DoRendering(i, w, h, R, mag, zmag, Mode);
}
// The same adapter for DoVolumeRendering_all, whose mode picks between the shaded and the smooth
// image.
template <int Mode>
int renderingAll(double* i, int w, int h, const double* R, double mag, double zmag) {
  return DoVolumeRendering_all(i, w, h, R, mag, zmag, Mode);
}

// The centre voxel (2, 2, 2) of a 5x5x5 volume lands on pixel (4, 4) of an 8x8 image. One voxel of
// 50 gives 50, and voxels of 10 and 30 on the same ray give 20.
TEST_F(VolumeRender, XrayMeansTheVoxelsOnAPixel) {
  volume(5, 5, 5);
  set(2, 2, 2, 50);
  Image one = render(DoRendering_Xray, 8, 8);
  Image expected(64, 0.0);
  // Pixel index is row * width + column: 4 * 8 + 4 = 36.
  expected[4 * 8 + 4] = 50;
  EXPECT_EQ(one, expected);

  set(2, 2, 2, 0);
  set(2, 2, 1, 10);
  set(2, 2, 3, 30);
  Image two = render(DoRendering_Xray, 8, 8);
  expected[4 * 8 + 4] = 20;
  EXPECT_EQ(two, expected);

  // A constant volume has no gradient, so nothing is positive to project.
  std::fill(vData->voxels.begin(), vData->voxels.end(), std::int16_t{7});
  EXPECT_EQ(render(DoRendering_XrayGrad, 8, 8), Image(64, 0.0));
  // 5 x 5 x 5 = 125 voxels, all still 7 after rendering.
  EXPECT_EQ(vData->voxels, std::vector<std::int16_t>(125, 7)) << "the volume is never changed";
}

// A 12^3 volume with a solid 4..7 cube of 1s. Mode 1 must give a 0/1 mask, and mode 2 a distance
// that is never negative and is 0 wherever the mask is 0.
TEST_F(VolumeRender, CubeSurfaceDistanceAndAngle) {
  volume(12, 12, 12);
  cube(4, 7, 1);
  const Image surface = render(rendering<1>, 16, 16);
  const Image distance = render(rendering<2>, 16, 16);
  int ones = 0;
  for (std::size_t i = 0; i < surface.size(); ++i) {
    ASSERT_TRUE(surface[i] == 0 || surface[i] == 1) << i;
    ones += surface[i] == 1;
    EXPECT_GE(distance[i], 0);
    if (surface[i] == 0) {
      EXPECT_EQ(distance[i], 0) << i;
    }
  }
  EXPECT_GT(ones, 4);
  // The centre pixel (8, 8) of the 16x16 image, index 136, must see the cube; the corner pixel 0
  // must not.
  EXPECT_EQ(surface[8 * 16 + 8], 1);
  EXPECT_EQ(surface[0], 0);
  // The nearest voxels (the front face, small slice numbers) are the largest distances: the
  // centre of the front face is seen, the background is 0.
  EXPECT_GT(distance[8 * 16 + 8], 0);
  EXPECT_EQ(distance[8 * 16 + 8], *std::max_element(distance.begin(), distance.end()));

  // At mag 1, mode 0 fills every pixel with kHalfPi. The two all-in-one renderers then run at mag
  // 2 and must stay finite, with the shaded image inside [0, kHalfPi].
  EXPECT_EQ(render(rendering<0>, 16, 16), Image(256, kHalfPi)) << "mag 1 leaves no slope window";
  const Image shaded = render(renderingAll<0>, 16, 16, 2);
  const Image smooth = render(renderingAll<1>, 16, 16, 2);
  for (std::size_t i = 0; i < shaded.size(); ++i) {
    EXPECT_TRUE(std::isfinite(shaded[i]) && std::isfinite(smooth[i])) << i;
    EXPECT_GE(shaded[i], 0);
    EXPECT_LE(shaded[i], kHalfPi);
  }
}

// A lone nonzero voxel gives shading very few neighbours to work with; both renderers, at mag 1
// and at mag 2, must still give only finite pixels.
TEST_F(VolumeRender, OneVisiblePointGivesFiniteShading) {
  volume(5, 5, 5);
  set(2, 2, 2, 9);
  for (const Image& image : {render(renderingAll<0>, 8, 8), render(renderingAll<1>, 8, 8, 2)})
    for (double v : image) EXPECT_TRUE(std::isfinite(v));
}

// Each case is a whole program and its full output. Failures end in ".NO." after the message. With
// no volume, the Xray case prints a 2x2 image of zeros and ".OK." even though its zmag of 40 is
// refused in the XrayGrad case. For the size case, 1001 x 1000 = 1001000 pixels is over the
// 1000000 a value holds.
TEST_F(VolumeRender, Messages) {
  const struct {
    std::string program, output;
  } cases[] = {
      {"createVolumeData(|9, 9, 1|); setVolumeData(size(9, 9) + 1, 1); volumeRendering(|8, 8|, unit(3), 1, "
       "1);",
       "...<Error>...too many voxels\n.NO.\n"},
      {"volumeRendering(|8, 8|, unit(3), 1, 0.5);",
       "...<Error>...Bad zmag: argument 4 is 0.5, not a depth scale from 1 to 8.\n.NO.\n"},
      {"volumeRendering(|8, 8|, unit(3), 9, 1);",
       "...<Error>...Bad mag: argument 3 is 9, not a magnification from 1 to 8.\n.NO.\n"},
      {"volumeRendering(|8, 8|, unit(3), 1, 20);",
       "...<Error>...Bad zmag: argument 4 is 20, not a depth scale from 1 to 8.\n.NO.\n"},
      {"volumeRendering_XrayGrad(|8, 8|, unit(3), 1, 40);",
       "...<Error>...Bad zmag: argument 4 is 40, not a depth scale from 1 to 8.\n.NO.\n"},
      {"deleteVolumeData(0); volumeRendering_Xray(|2, 2|, unit(3), 1, 40);",
       "    0.0000     0.0000\n    0.0000     0.0000\n.OK.\n"},
      {"volumeRendering_Trans(|8, 8|, unit(2), 1, 1);", "...<Error>...Invalid arguments.\n.NO.\n"},
      {"volumeRendering_surface(|0, 8|, unit(3), 1, 1);",
       "...<Error>...Invalid arguments: element 1 of argument 1 is 0, not at least 1.\n.NO.\n"},
      {"volumeRendering_surface(|1001, 1000|, unit(3), 1, 1);",
       "...<Error>...Invalid arguments: elements 1 and 2 of argument 1 are 1001 and 1000, an image of "
       "1001000 "
       "pixels; a value holds at most 1000000.\n.NO.\n"},
      {"deleteVolumeData(0); volumeRayTracing(|0, 0, 100, 50, 4, 4|, unit(3));",
       "...<Error>...No Volume.\n.NO.\n"},
      {"createVolumeData(|2, 2, 2|); volumeRayTracing(|0, 0, 100, 50, 0, 4|, unit(3));",
       "...<Error>...Invalid arguments: element 5 of argument 1 is 0, not at least 1.\n.NO.\n"},
      {"createVolumeData(|2, 2, 2|); volumeRayTracing_Surface(|0, 0, 100, 50, 2, 2|, unit(3), 0.5);",
       "...<Error>...Invalid arguments: argument 3 is 0.5, not at least 1.\n.NO.\n"},
  };
  // The program text is added to any failure message, so a broken case names itself.
  for (const auto& c : cases) EXPECT_EQ(run(c.program), c.output) << c.program;
}

// The expected mean 7 and sum 21 below equal the three nonzero samples 5, 7 and 9 (5 + 7 + 9 = 21,
// and 21 / 3 = 7). The 4 at slice 6 is not in either result.
TEST_F(VolumeRender, RaysBehindTheSurface) {
  // A column of voxels along z through the centre: 5, 7, 0, 9 from the surface inward.
  volume(5, 5, 8);
  set(2, 2, 2, 5);
  set(2, 2, 3, 7);
  set(2, 2, 5, 9);
  set(2, 2, 6, 4);
  // The last two elements, 3 and 3, give the image size, matching the 9-element buffers; pixel 4
  // is the centre, on the voxel column.
  const double view[6] = {0, 0, 100, 50, 3, 3};
  Image mean(9, -1), sum(9, -1), shaded(9, -1);
  // The fourth argument, 3, is the same in both calls. The last argument selects mean (0) or sum
  // (1), as the buffer names show.
  ASSERT_EQ(DoGetScreenVolume_Surface(view, mean.data(), kIdentity, 3, 0), 1);
  ASSERT_EQ(DoGetScreenVolume_Surface(view, sum.data(), kIdentity, 3, 1), 1);
  EXPECT_EQ(mean[4], 7);
  EXPECT_EQ(sum[4], 21);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) {
    EXPECT_EQ(mean[i], 0) << i;
    EXPECT_EQ(sum[i], 0) << i;
  }
  // For the shaded ray image only the eight border pixels are pinned to 0; the centre value is
  // left unchecked.
  ASSERT_EQ(DoGetScreenVolume_Ray(view, shaded.data(), kIdentity), 1);
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(shaded[i], 0) << "border pixel " << i;

  // A view that misses the volume leaves every pixel 0.
  const double away[6] = {500, 500, 100, 50, 3, 3};
  // The same sum buffer is reused, so every pixel of the earlier result must be overwritten with
  // 0.
  ASSERT_EQ(DoGetScreenVolume_Surface(away, sum.data(), kIdentity, 3, 1), 1);
  EXPECT_EQ(sum, Image(9, 0.0));
}

// Slices 0..18 run along z, rows 0..23 along y and columns 0..20 along x. A noisy blob, stretched
// by 1.3 along z, sits inside radius 8. mt19937 seeded with 7 makes every run see the same voxels.
TEST_F(VolumeRender, ThreadsGiveTheOneThreadImages) {
  volume(24, 21, 19);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-20, 300);
  for (int z = 0; z < 19; ++z)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 21; ++x) {
        const double r = std::hypot(x - 10.0, y - 12.0, (z - 9.0) * 1.3);
        set(x, y, z, r < 8 ? noise(random) : 0);
      }
  // A turn about z with cosine 0.8 and sine 0.6 (a 3-4-5 triangle), so rays cross voxels off the
  // grid axes.
  const double turn[9] = {0.8, 0.6, 0, -0.6, 0.8, 0, 0, 0, 1};
  using Fn = int (*)(double*, int, int, const double*, double, double);
  // exact marks renderers whose threaded image must equal the one-thread image bit for bit. Only
  // trans may differ, and by at most 1e-12 per pixel.
  const struct {
    const char* name;
    Fn fn;
    bool exact;
  } renderers[] = {
      {"rendering", renderingAll<0>, true}, {"smooth", renderingAll<1>, true},
      {"angle", rendering<0>, true},        {"surface", rendering<1>, true},
      {"distance", rendering<2>, true},     {"trans", DoRendering_Trans, false},
      {"xray", DoRendering_Xray, true},     {"xrayGrad", DoRendering_XrayGrad, true},
  };
  for (const auto& r : renderers) {
    Image images[2];
    for (int t = 0; t < 2; ++t) {
      // The first run uses one worker and the second five. Each image is refilled with -1 first,
      // so a pixel that one worker count skips cannot match by accident.
      pravella::imaging::setWorkerCountForTests(t == 0 ? 1 : 5);
      images[t].assign(40 * 36, -1);
      // A mag of 2.5 and a zmag of 1.5 are both inside the 1..8 ranges the messages enforce.
      ASSERT_EQ(r.fn(images[t].data(), 40, 36, turn, 2.5, 1.5), 1) << r.name;
    }
    if (r.exact) {
      EXPECT_EQ(images[0], images[1]) << r.name;
    } else {
      for (std::size_t i = 0; i < images[0].size(); ++i)
        EXPECT_NEAR(images[0][i], images[1][i], 1e-12) << r.name;
    }
  }
  // A view offset by (3, -2) with a 30 x 27 image (810 pixels). Mode -1 selects the ray caster;
  // modes 0 and 1 use the surface caster with depth argument 4.
  const double view[6] = {3, -2, 80, 40, 30, 27};
  for (int mode = -1; mode <= 1; ++mode) {
    Image images[2];
    for (int t = 0; t < 2; ++t) {
      pravella::imaging::setWorkerCountForTests(t == 0 ? 1 : 5);
      images[t].assign(30 * 27, -1);
      ASSERT_EQ(mode < 0 ? DoGetScreenVolume_Ray(view, images[t].data(), turn)
                         : DoGetScreenVolume_Surface(view, images[t].data(), turn, 4, mode),
                1);
    }
    EXPECT_EQ(images[0], images[1]) << "ray mode " << mode;
  }
}

}  // namespace
