#include "lang/builtins/volume_builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "imaging/acr_nema.h"
#include "imaging/volume_data.h"
#include "imaging/volume_file.h"
#include "imaging/volume_projection.h"
#include "lang/builtins/builtin_args.h"
#include "lang/builtins/builtin_table.h"
#include "lang/builtins/image_size_argument.h"
#include "lang/stdlib/binary_elements.h"
#include "lang/stdlib/byte_offset.h"
#include "lang/stdlib/low_bits.h"
#include "lang/stdlib/not_finite.h"
#include "platform/cformat.h"

namespace pravella::builtins::volume {

namespace {

bool isRow(const VkArg& a, int cols) { return a.isReal() && a.rows == 1 && a.cols == cols; }

// Truncated toward zero into 64 bits, for a value known to be finite; the ends saturate.
long long truncToLong(double v) { return static_cast<long long>(std::clamp(std::trunc(v), -9.0e18, 9.0e18)); }

// A 16-bit element number, as the files store it (the arguments reach here finite).
std::uint16_t truncToWord(double v) {
  return static_cast<std::uint16_t>(std::isfinite(v) ? pravella::integerLowBits(v) : 0);
}

// Slice number k (from 1) as an index from 0, -1 for any k below 1; false after the refusal
// naming k where it has no 32-bit integer part (a cut made 1e+300 the last slice there could
// be, and that slice's absence the reason).
bool sliceIndex(double k, int* index) {
  long long n = 0;
  if (!pravella::integerPartIn(k, INT32_MIN, INT32_MAX, "slice number", &n)) return false;
  // Slices count from 1: 0 and -0.5 are named, not taken for an empty or missing slice.
  if (!(k >= 1))
    return pravella::refuseNumber(pravella::kInvalidArguments, "slice number", k, "not a slice of 1 or more");
  *index = static_cast<int>(std::max<long long>(n - 1, -1));
  return true;
}

// A slice past the last of a volume that has some is named with how many there are: "empty"
// said of a volume that holds data sent its author looking in the wrong place.
bool sliceWithin(double k, int index, int position, int section) {
  const int count = DoVolumeSectionCount(section);
  if (count == 0 || index < count) return true;
  const char* kind = section == kSectionSagittal ? " sagittal" : section == kSectionCoronal ? " coronal" : "";
  const std::string why = "past the volume's " + std::to_string(count) + kind + " slices";
  return pravella::refuseArgument(pravella::kInvalidArguments, position, 0, 1, 1, k, why.c_str());
}

char* textBuffer() { return reinterpret_cast<char*>(vk_ta); }

constexpr pravella::IntegerElement kVoxelElement{-32768, 32767, "a voxel"};

}  // namespace

int acrNema(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg tag;
  if (!vkPopArg(stack, sp, vk_tb, &tag)) return 0;
  if (!isRow(tag, 2)) return vkInvalidArguments();
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  double out[2];
  if (!DoACR_nema_param_vk(textBuffer(), truncToWord(vk_tb[0]), truncToWord(vk_tb[1]), out)) return 0;
  return vkPushReals(stack, sp, out, 1, 2);
}

int acrNemaList(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  int rows = 0;
  if (!DoACR_nema_paramList_vk(textBuffer(), vk_tc, &rows)) return 0;
  return vkPushReals(stack, sp, vk_tc, rows, 4);
}

int changeCurrentVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double n = 0;
  if (!vkPopNumber(stack, sp, &n)) return 0;
  // Cut to an integer, -0.5 would be volume 0: the refusal names the number given.
  if (!(n >= 1 && n < 4))
    return pravella::refuseArgument("Number of Volume Data must be 1 to 3", 1, 0, 1, 1, n, "not one of them");
  return DoChangeCurrentVolumeData(vkTruncToInt(n));
}

bool volumeNumbersHold(const double* numbers, int count, int firstPosition) {
  for (int i = 0; i < count; ++i)
    if (!(numbers[i] >= 1 && numbers[i] < 4)) {
      pravella::refuseArgument("invalid volume number", firstPosition + i, 0, 1, 1, numbers[i],
                               "not a volume of 1 to 3");
      return false;
    }
  return true;
}

int copyVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double slots[2] = {0, 0};
  if (!vkPopNumber(stack, sp, &slots[1]) || !vkPopNumber(stack, sp, &slots[0])) return 0;
  if (!volumeNumbersHold(slots, 2)) return 0;
  return DoCopyVolumeData(vkTruncToInt(slots[0]), vkTruncToInt(slots[1]));
}

int cutVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  // Popped last first: the slice range, the row range, the column range.
  double ranges[3][2];
  for (int i = 2; i >= 0; --i) {
    VkArg range;
    if (!vkPopArg(stack, sp, vk_ta, &range)) return 0;
    if (!isRow(range, 2)) return vkInvalidArguments();
    // Places count from 1: cut to an integer, -0.5 would pass as place 0.
    if (!pravella::argumentHolds("invalid area", i + 1, vk_ta, 1, 2, pravella::atLeastOne,
                                 "not a place of 1 or more"))
      return 0;
    ranges[i][0] = vk_ta[0];
    ranges[i][1] = vk_ta[1];
  }
  return DoCutVolumeData(vkTruncToInt(ranges[0][0]), vkTruncToInt(ranges[0][1]), vkTruncToInt(ranges[1][0]),
                         vkTruncToInt(ranges[1][1]), vkTruncToInt(ranges[2][0]), vkTruncToInt(ranges[2][1]));
}

int createVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg sizes;
  if (!vkPopArg(stack, sp, vk_ta, &sizes)) return 0;
  if (!isRow(sizes, 3)) {
    error_disp("Invalid arguments: createVolumeData needs one row of three sizes, |rows, columns, slices|.");
    return 0;
  }
  // A refused size fails the create, which empties the current slot as any failed create does.
  if (!pravella::argumentHolds(pravella::kInvalidArguments, 1, vk_ta, 1, 3, vkVolumeSizeHolds,
                               kVolumeSizeWhy)) {
    DoFreeVolumeData();
    return 0;
  }
  return DoCreateVolumeData(vkVolumeSizeFromDouble(vk_ta[0]), vkVolumeSizeFromDouble(vk_ta[1]),
                            vkVolumeSizeFromDouble(vk_ta[2]));
}

int deleteVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!PopFromStack(stack, sp, vk_ta, nullptr, nullptr, nullptr)) return 0;
  DoFreeVolumeData();
  return 1;
}

int getVolumeData(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  int section = kSectionAxial;
  if (code[*pc].argc == 2) {
    char* type = textBuffer();
    if (!vkPopString(stack, sp, type)) return 0;
    switch (type[0]) {
      case 'H':
      case 'h':
        section = kSectionAxial;
        break;
      case 'S':
      case 's':
        section = kSectionSagittal;
        break;
      case 'C':
      case 'c':
        section = kSectionCoronal;
        break;
      default:
        error_disp("Unknown Slice Type");
        return 0;
    }
  }
  double k = 0;
  if (!vkPopNumber(stack, sp, &k)) return 0;
  int at = 0;
  if (!sliceIndex(k, &at) || !sliceWithin(k, at, 1, section)) return 0;
  int rows = 0, cols = 0;
  auto* out = reinterpret_cast<std::int32_t*>(vk_tc);
  if (!DoGetVolumeData(at, &rows, &cols, out, section)) return 0;
  return PushToStack(stack, sp, out, kValueInt, rows, cols);
}

int loadVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  int rows = 0, cols = 0, slices = 0;
  double sizes[3];
  if (!DoLoadVolumeData(textBuffer(), &rows, &cols, &slices, sizes)) return 0;
  const double result[7] = {double(rows), double(cols), double(slices), 0, sizes[0], sizes[1], sizes[2]};
  return vkPushReals(stack, sp, result, 1, 7);
}

int saveVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg sizes;
  if (!vkPopArg(stack, sp, vk_tb, &sizes)) return 0;
  if (!isRow(sizes, 3)) return vkInvalidArguments();
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  return DoSaveVolumeData(textBuffer(), vk_tb[0], vk_tb[1], vk_tb[2]);
}

int setVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  double k = 0;
  if (!vkPopNumber(stack, sp, &k)) return 0;
  int at = 0;
  if (!sliceIndex(k, &at) || !sliceWithin(k, at, 2, kSectionAxial)) return 0;
  VkArg m;
  if (!vkPopArg(stack, sp, vk_tb, &m)) return 0;
  // A slice of another size is named beside the size the volume's slices have.
  const int rows = DoVolumeSectionCount(kSectionCoronal), cols = DoVolumeSectionCount(kSectionSagittal);
  if (rows > 0 && (m.isInt() || m.isReal()) && (m.rows != rows || m.cols != cols)) {
    error_disp(pravella::cformat("invalid matrix size: argument 1 is a matrix of %d x %d, the volume's slices "
                                 "are %d x %d.",
                                 m.rows, m.cols, rows, cols));
    return 0;
  }
  const double* values = vk_tb;
  if (m.isInt() && m.elements() <= TNumber) {
    // An integer slice (as getVolumeData gives it) is taken as well.
    const auto* ints = reinterpret_cast<const std::int32_t*>(vk_tb);
    for (long long i = 0; i < m.elements(); ++i) vk_tc[i] = ints[i];
    values = vk_tc;
  } else if (!m.isReal()) {
    return vkInvalidArguments();
  }
  // A voxel is a signed 16-bit level: a value with no integer part or past that range would be
  // stored as some other level (its low bits).
  if (!pravella::integersFit("Invalid setVolumeData data", values, m.rows, m.cols, kVoxelElement)) return 0;
  return DoSetVolumeData(values, m.rows, m.cols, at);
}

int showVolumeData(int, vk_Code* code, int* pc, CalcStackEntry* stack, int* sp) {
  const int count = code[*pc].argc;
  int mode = 1;
  if (count == 4) {
    double m = 0;
    if (!vkPopNumber(stack, sp, &m)) return 0;
    if (!(m >= 0 && m <= 1))
      return pravella::refuseArgument(pravella::kInvalidArguments, 4, 0, 1, 1, m, "not a mode of 0 or 1");
    mode = static_cast<int>(m);
  }
  double zScale = 0;
  if (!vkPopNumber(stack, sp, &zScale)) return 0;
  VkArg size, rotation;
  if (!vkPopArg(stack, sp, vk_tb, &size)) return 0;
  if (!isRow(size, 2)) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_ta, &rotation)) return 0;
  if (!rotation.isReal() || rotation.rows != 3 || rotation.cols != 3) return vkInvalidArguments();
  // The image and its depths below it are made together, twice the height; the width and
  // height are named as the program gave them when they are bad.
  int w = 0, h = 0;
  if (!pravella::imageSizeFrom(vk_tb, 2, 1, 2, 1, 0, 2, &h, &w)) return 0;
  if (!DoShowVolumeData(vk_tc, vk_ta, w, h, zScale, mode)) return 0;
  return vkPushReals(stack, sp, vk_tc, count == 4 ? h : 2 * h, w);
}

int xLoadVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  VkArg list, form;
  if (!vkPopArg(stack, sp, vk_tc, &list)) return 0;
  if (!list.isReal() || list.rows != 1 || list.cols < 1) return vkInvalidArguments();
  if (!vkPopArg(stack, sp, vk_tb, &form)) return 0;
  if (!isRow(form, 4)) return vkInvalidArguments();
  // A cut of nan would be 0: an offset of nan read from the file's start.
  static constexpr const char* kFields[] = {"width", "height", "offset", "swap flag"};
  for (int i = 0; i < 4; ++i)
    if (!pravella::refuseNoIntegerPartOf(vk_tb[i], "invalid form structure", kFields[i])) return 0;
  // No slice of fewer than one row or column, nor one before the file's start; a volume holds
  // at most kMaxVolumeVoxels voxels. Each named as given.
  for (int i : {0, 1})
    if (!(vk_tb[i] >= 1))
      return pravella::refuseArgument("invalid form structure", 2, i, 1, 4, vk_tb[i], pravella::kNotAtLeastOne);
  if (!(vk_tb[2] > -1))
    return pravella::refuseArgument("invalid form structure", 2, 2, 1, 4, vk_tb[2], "an offset before the file's start");
  const char* kTooMany = "can not allocat the memory of the volume data";
  const std::string past = "past a volume of " + std::to_string(kMaxVolumeVoxels) + " voxels";
  if (std::trunc(vk_tb[0]) > kMaxVolumeVoxels)
    return pravella::refuseArgument(kTooMany, 2, 0, 1, 4, vk_tb[0], past.c_str());
  if (std::trunc(vk_tb[0]) * std::trunc(vk_tb[1]) > kMaxVolumeVoxels)
    return pravella::refuseArgument(kTooMany, 2, 1, 1, 4, vk_tb[1], past.c_str());
  if (!pravella::argumentHolds("Can't read file", 3, vk_tc, 1, list.cols, pravella::atLeastOne,
                               "not a slice number (they count from 1)"))
    return 0;
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  return DoxLoadVolumeData(textBuffer(), truncToLong(vk_tb[0]), truncToLong(vk_tb[1]), truncToLong(vk_tb[2]),
                           truncToLong(vk_tb[3]) == 1 ? 1 : 0, vk_tc, list.cols);
}

int xSaveVolumeData(int, vk_Code*, int*, CalcStackEntry* stack, int* sp) {
  if (!vkPopString(stack, sp, textBuffer())) return 0;
  return DoXSaveVolumeData(textBuffer());
}

}  // namespace pravella::builtins::volume
