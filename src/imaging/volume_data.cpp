/*
 * Holds the three volume slots and the pointer to the current one, and implements the built-ins
 * that select, create, free, copy, fill, read and partly zero a slot. Most routines act on
 * whatever vData points at, so DoChangeCurrentVolumeData decides which slot the later calls touch,
 * and DoInitVolumeData puts everything back to empty with slot 1 current. New arrays are either
 * sized through vkAllocVoxels or copied from another slot, and computed values enter a volume
 * through vkVoxelFromDouble. Each Do routine reports its failure through error_disp and returns 0,
 * and otherwise returns 1.
 */
#include "imaging/volume_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "lang/report.h"
#include "lang/values.h"

std::array<VolumeSlot, 3> vDataX;
// Points at slot 1 from the start, so the routines have a current slot even before
// DoInitVolumeData runs.
VolumeSlot* vData = &vDataX[0];
int currentVolume = 1;
VolumeSlot tvData;

void VolumeSlot::clear() {
  rows = columns = slices = 0;
  // Swapping with an empty temporary releases the allocation itself; clear() on the vector alone
  // would keep its capacity.
  std::vector<std::int16_t>().swap(voxels);
}

std::int16_t vkVoxelFromDouble(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod keeps the value exact and in range before the integer conversion.
  const double low = std::fmod(std::trunc(value), 65536.0);
  // A negative remainder keeps its sign: -70000 truncates to -70000, fmod gives -4464, the uint16
  // cast gives 61072, and that reads back as the int16 -4464.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int32_t>(low));
  return static_cast<std::int16_t>(bits);
}

bool vkAllocVoxels(std::vector<std::int16_t>& out, long long rows, long long columns, long long slices) {
  if (rows < 1 || columns < 1 || slices < 1) return false;
  // Each factor is checked by division, so the product is never formed past the limit: 100000 rows
  // allow at most 21474 columns.
  if (rows > kMaxVolumeVoxels || columns > kMaxVolumeVoxels / rows ||
      slices > kMaxVolumeVoxels / (rows * columns))
    return false;
  try {
    // assign fills every voxel with 0; on bad_alloc, out is left empty rather than partly sized.
    out.assign(static_cast<std::size_t>(rows * columns * slices), 0);
  } catch (const std::bad_alloc&) {
    std::vector<std::int16_t>().swap(out);
    return false;
  }
  return true;
}

void DoInitVolumeData() {
  for (VolumeSlot& slot : vDataX) slot.clear();
  tvData.clear();
  vData = &vDataX[0];
  currentVolume = 1;
}

int DoChangeCurrentVolumeData(int number) {
  if (number < 1 || number > 3) {
    error_disp("Number of Volume Data must be 1 to 3.");
    return 0;
  }
  // Language numbers 1 to 3 map to array indices 0 to 2.
  vData = &vDataX[static_cast<std::size_t>(number - 1)];
  currentVolume = number;
  return 1;
}

int DoCreateVolumeData(int rows, int columns, int slices) {
  // Clearing first frees the old voxels before the new allocation, and leaves the slot empty with
  // sizes 0 if that allocation fails.
  vData->clear();
  if (!vkAllocVoxels(vData->voxels, rows, columns, slices)) {
    error_disp("can not allocate the memory.");
    return 0;
  }
  vData->rows = rows;
  vData->columns = columns;
  vData->slices = slices;
  return 1;
}

int DoFreeVolumeData() {
  vData->clear();
  return 1;
}

int DoCopyVolumeData(int source, int destination) {
  if (source == destination) {
    error_disp("same volume number");
    return 0;
  }
  if (source < 1 || source > 3 || destination < 1 || destination > 3) {
    error_disp("invalid volume number");
    return 0;
  }
  const VolumeSlot& src = vDataX[static_cast<std::size_t>(source - 1)];
  VolumeSlot& dst = vDataX[static_cast<std::size_t>(destination - 1)];
  if (src.empty()) {
    error_disp("Source is empty volume");
    return 0;
  }
  // The old destination array is freed before the copy, so the two arrays are never held at once;
  // a failed copy leaves the destination empty.
  dst.clear();
  try {
    dst.voxels = src.voxels;
  } catch (const std::bad_alloc&) {
    dst.clear();
    error_disp("can not allocate the memory.");
    return 0;
  }
  dst.rows = src.rows;
  dst.columns = src.columns;
  dst.slices = src.slices;
  return 1;
}

int DoSetVolumeData(const double* matrix, int rows, int columns, int z) {
  // The matrix must match the current volume's rows and columns exactly, and it must hold rows x
  // columns values, read in row order.
  if (vData->empty() || z < 0 || z >= vData->slices || rows != vData->rows || columns != vData->columns) {
    error_disp("invalid matrix size.");
    return 0;
  }
  const std::size_t n = vData->sliceSize();
  // Slice z is one contiguous run, because x varies fastest and then y.
  std::int16_t* slice = vData->voxels.data() + vData->index(0, 0, static_cast<std::size_t>(z));
  for (std::size_t i = 0; i < n; ++i) slice[i] = vkVoxelFromDouble(matrix[i]);
  return 1;
}

int DoVolumeSectionCount(int section) {
  const VolumeSlot& v = *vData;
  if (v.empty()) return 0;
  // One section per column for sagittal, per row for coronal, and per slice for any other value.
  return section == kSectionSagittal ? v.columns : section == kSectionCoronal ? v.rows : v.slices;
}

int DoGetVolumeData(int index, int* outRows, int* outColumns, std::int32_t* out, int section) {
  const VolumeSlot& v = *vData;
  const int extent = section == kSectionSagittal ? v.columns : section == kSectionCoronal ? v.rows : v.slices;
  if (v.empty() || index < 0 || index >= extent) {
    error_disp("VolumeData is empty.");
    return 0;
  }
  // Axial is rows x columns; sagittal is slices x rows; coronal is slices x columns. For 4 rows, 5
  // columns and 6 slices, sagittal index 2 gives 6 x 4, with out[r*4+c] = voxel (2, c, r).
  const int rows = section == kSectionAxial ? v.rows : v.slices;
  const int columns = section == kSectionAxial ? v.columns : section == kSectionSagittal ? v.rows : v.columns;
  // The integer scratch buffer holds two 32-bit values per 8-byte element.
  if (static_cast<long long>(rows) * columns > 2LL * TNumber) {
    error_disp("too big data. try to increase elements");
    return 0;
  }
  const auto at = static_cast<std::size_t>(index);
  std::size_t k = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto rr = static_cast<std::size_t>(r), cc = static_cast<std::size_t>(c);
      std::size_t i = 0;
      if (section == kSectionAxial)
        i = v.index(cc, rr, at);
      else if (section == kSectionSagittal)
        i = v.index(at, cc, rr);
      else
        i = v.index(cc, at, rr);
      // Each 16-bit voxel is widened to a 32-bit output value.
      out[k++] = v.voxels[i];
    }
  }
  *outRows = rows;
  *outColumns = columns;
  return 1;
}

int DoCutVolumeData(int x1, int x2, int y1, int y2, int z1, int z2) {
  VolumeSlot& v = *vData;
  if (x1 > x2 || y1 > y2 || z1 > z2 || x1 < 1 || y1 < 1 || z1 < 1 || x2 > v.columns || y2 > v.rows ||
      z2 > v.slices || v.empty()) {
    error_disp("invalid area");
    return 0;
  }
  for (int z = z1 - 1; z < z2; ++z) {
    for (int y = y1 - 1; y < y2; ++y) {
      const std::size_t start =
          v.index(static_cast<std::size_t>(x1 - 1), static_cast<std::size_t>(y), static_cast<std::size_t>(z));
      // Each row segment starts at column x1-1 and spans x2-x1+1 voxels: x1=2 and x2=4 zero the
      // 0-based columns 1 to 3.
      std::fill_n(v.voxels.begin() + static_cast<std::ptrdiff_t>(start), x2 - x1 + 1, std::int16_t{0});
    }
  }
  return 1;
}
