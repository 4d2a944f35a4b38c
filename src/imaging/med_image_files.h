#pragma once
// Medical volume files of five kinds: recognition with their geometry (width, height, slices,
// data offset), and the signed 16-bit pixels loaded into the image and mask buffers that the
// viewers share. Files are plain paths. A reader accepts a file only when its geometry lies
// wholly inside it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The kind of the file last recognised: 1 TOVIMED, 2 ACR-NEMA, 3 H4, 4 volume data file,
// 5 old PET. A failed recognition leaves it as it was.
extern int medFileType;

// The image buffer (width x height x slices values, slice after slice, row after row) and the
// mask buffer of the same size (0 or 1 per pixel); empty when nothing is loaded.
extern std::vector<std::int16_t> imageSGData;
extern std::vector<std::int16_t> imageSGBUData;

// The five readers try the kinds in this order; the first that accepts the file decides.
// Each gives 1 with the four outputs set, or 0. A header of a known kind whose sizes the file
// cannot hold, or that passes kMaxVolumeVoxels, gives 0 with its sizes in `why`.
int checkMedImageFile(const std::string& path, int* width, int* height, int* slices, int* offset,
                      std::string* why = nullptr);
int Get_vkVol_Param(const std::string& path, int* width, int* height, int* slices, int* offset,
                    std::string* why = nullptr);
int GetPACS_Param(const std::string& path, int* width, int* height, int* slices, int* offset,
                  std::string* why = nullptr);
int GetDVParam(const std::string& path, int* width, int* height, int* slices, int* offset,
               std::string* why = nullptr);

// Why a pixel block of these sizes is refused: "W x H x S slices need N behind the header;
// the file holds M." (`holds` the bytes from the block's start to the file's end).
std::string blockBeyondFile(long long width, long long height, long long slices, long long holds);
int Get_H4_Param(const std::string& path, int* width, int* height, int* slices, int* offset);
int Get_OldPET_Param(const std::string& path, int* width, int* height, int* slices, int* offset);

// The byte position of an element's value in an ACR-NEMA file, walking from offset 0; 0 and
// -1 when it is absent or the file cannot be opened.
int DoACR_nema_param(const std::string& path, std::uint16_t group, std::uint16_t element,
                     long long* position);

// Reads *count bytes; with ByteOrderBigEndian set and an element size of 2, 4 or 8 the bytes
// of each element are reversed. 0 on success; *count gets the bytes read.
int ByteOrder_FSRead(std::FILE* file, std::size_t* count, void* buffer, int elementSize);

// A volume's pixels and their mask (all 0), held apart from the shared buffers until shown.
struct VolumeBlock {
  std::vector<std::int16_t> pixels, mask;
  float maximum = 0, minimum = 0;
};

// Reads the pixel block a slice at a time into `out`, for a file recognised as `kind` (a
// medFileType) with `bigEndian` the byte order then set: both are taken by the caller, so this
// may run on a thread of its own. A block the file or the memory cannot hold is refused with
// its sizes in `why`, before anything is allocated. `dropped` stops the read between slices;
// `progress` hears each slice begun. False leaves `out` as it was.
bool readVolumeBlock(const std::string& path, int width, int height, int slices, int offset, int kind,
                     bool bigEndian, VolumeBlock& out, std::string* why = nullptr,
                     const std::function<bool()>& dropped = {},
                     const std::function<void(int)>& progress = {});

// Loads the whole pixel block into the image buffer, zeroes the mask and gives the largest and
// smallest value. A failure releases both buffers.
int getMaxMinAndData(const std::string& path, int width, int height, int slices, int offset, float* maximum,
                     float* minimum);
// Whether the pixels of a file of kind `kind` (a medFileType) read with `bigEndian` the byte
// order then set are held in memory in the other byte order from the file's: old PET pixels
// are stored the other way round from the other kinds, and the flag reverses them again.
bool volumeBytesSwapped(int kind, bool bigEndian);
// Reads slice `slice` (from 1) of the pixel block into `out`, its bytes reversed when `swapped`
// (as the volume it goes into was read). Any thread; false leaves `out` as it was.
bool readImageSlice(const std::string& path, int width, int height, int slices, int offset, int slice,
                    bool swapped, std::vector<std::int16_t>& out);
// Puts `values`, slice `slice` (from 1) of a width x height x slices volume, into the image
// buffer; false, changing nothing, where the buffer holds no volume of that shape.
bool putImageSlice(const std::vector<std::int16_t>& values, int width, int height, int slices, int slice);
// Reads slice `slice` (from 1) back from the file into the image buffer.
int getImageDataAtSlice(const std::string& path, int width, int height, int slices, int offset, int slice);
// Writes a copy of `source` to `destination` with the pixel block replaced by `data`, put back
// into the file's byte order when `swapped` (as volumeBytesSwapped said at the read), so that
// the copy equals the source but for the values edited. The copy is streamed, never whole in
// memory, and takes the destination's place only whole (platform/atomic_file.h). 1 when it was
// written; 0, writing nothing, with the reason in `why` (the source too short for the block, a
// read or the write failing). `progress` hears the percent written as it grows. Any thread.
int saveImageData(const std::string& source, const std::string& destination, const std::int16_t* data,
                  int width, int height, int slices, int offset, bool swapped, std::string* why = nullptr,
                  const std::function<void(int percent)>& progress = {});
