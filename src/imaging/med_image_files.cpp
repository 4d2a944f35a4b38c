/*
 * Recognises five kinds of medical volume file by trying one reader per kind in a fixed order. The
 * header readers turn a header into width, height, slices and data offset and check them with
 * fits(); H4 and old PET derive them from the file's length. The recognised kind goes into
 * medFileType, which getMaxMinAndData and getImageDataAtSlice then read to choose the byte order.
 * readVolumeBlock reads a checked block slice by slice, getMaxMinAndData moves it into the shared
 * imageSGData and imageSGBUData buffers, and getImageDataAtSlice reloads one slice of them.
 * saveImageData streams a copy of the source with the pixel block replaced, through an atomic
 * write.
 */
#include "imaging/med_image_files.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "imaging/acr_nema.h"
#include "imaging/volume_data.h"
#include "imaging/volume_file.h"
#include "lang/stdlib/file_access.h"
#include "lang/values.h"
#include "platform/atomic_file.h"
#include "platform/available_memory.h"
#include "platform/cformat.h"

// Written only by checkMedImageFile and read by getMaxMinAndData and getImageDataAtSlice, so those
// two must follow a check of the same file.
int medFileType = 0;
std::vector<std::int16_t> imageSGData;
std::vector<std::int16_t> imageSGBUData;

namespace {

using pravella::UniqueFile;

constexpr long long kH4Size = 0x72000;  // 14 slices of 128 x 128 behind an 8,192-byte header
constexpr long long kPetSlice = 32768;  // one 128 x 128 slice

UniqueFile openRead(const std::string& path) { return UniqueFile(std::fopen(path.c_str(), "rb")); }

// Leaves the position at the end, so every later read seeks first; gives -1 when the seek fails,
// otherwise ftello's answer.
long long sizeOf(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
}

// True only when the seek succeeds and all n bytes come back; elementSize goes on to
// ByteOrder_FSRead, so a 4-byte header value is reversed when ByteOrderBigEndian is set.
bool readAt(std::FILE* f, long long at, void* into, std::size_t n, int elementSize) {
  if (fseeko(f, at, SEEK_SET) != 0) return false;
  std::size_t count = n;
  return ByteOrder_FSRead(f, &count, into, elementSize) == 0 && count == n;
}

// The geometry is whole and its pixel block lies inside a file of `size` bytes. A geometry
// that is whole but too big says so in `why`.
bool fits(long long width, long long height, long long slices, long long offset, long long size,
          std::string* why) {
  // Fails without a reason: a size below 1 or an offset outside 0..INT_MAX is not a whole
  // geometry, so `why` is left untouched.
  if (width < 1 || height < 1 || slices < 1 || offset < 0 || offset > INT_MAX) return false;
  const auto say = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  // The sizes come from the file's header (32 bits each): bound each product before taking it.
  if (width > kMaxVolumeVoxels / height || slices > kMaxVolumeVoxels / (width * height))
    return say(pravella::cformat("%lld x %lld x %lld slices are more than the %lld voxels a volume can hold.",
                                 width, height, slices, kMaxVolumeVoxels));
  // Divides rather than multiplies, comparing slices with the whole planes that fit after the
  // offset: 512 x 512 at offset 1000 in a 2,098,152-byte file leaves 2,097,152 / 524,288 = 4
  // planes, so 5 slices are refused. A size of -1 makes the quotient negative and refuses every
  // count.
  if (slices > (size - offset) / (width * height * 2))
    return say(blockBeyondFile(width, height, slices, size - offset));
  return true;
}

// Narrows values the caller has already bounded, then reports success so that a reader can end
// with its result.
int give(long long w, long long h, long long s, long long o, int* width, int* height, int* slices,
         int* offset) {
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  *slices = static_cast<int>(s);
  *offset = static_cast<int>(o);
  return 1;
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void releaseBuffers() {
  std::vector<std::int16_t>().swap(imageSGData);
  std::vector<std::int16_t>().swap(imageSGBUData);
}

}  // namespace

// After a short read the whole elements that arrived are still reversed; a trailing partial
// element is left as read.
int ByteOrder_FSRead(std::FILE* file, std::size_t* count, void* buffer, int elementSize) {
  const std::size_t want = *count;
  *count = std::fread(buffer, 1, want, file);
  if (ByteOrderBigEndian && (elementSize == 2 || elementSize == 4 || elementSize == 8)) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    const auto size = static_cast<std::size_t>(elementSize);
    for (std::size_t i = 0; i + size <= *count; i += size) std::reverse(bytes + i, bytes + i + size);
  }
  return *count == want ? 0 : -1;
}

// The layout read is a 4-byte length L1, L1 bytes of text starting with kVolumeFileMagic, a 4-byte
// length L2, L2 bytes skipped, then three 32-bit sizes and the pixels. With L1 = 20 and L2 = 10
// the sizes sit at 38 and the pixels at 50.
int Get_vkVol_Param(const std::string& path, int* width, int* height, int* slices, int* offset,
                    std::string* why) {
  UniqueFile file = openRead(path);
  if (!file) return 0;
  std::FILE* f = file.get();
  const long long size = sizeOf(f);
  std::uint32_t l1 = 0, l2 = 0, dims[3];
  // L1 is capped at 256 so that the text and its terminator fit the 257-byte buffer.
  if (!readAt(f, 0, &l1, 4, 4) || l1 < 1 || l1 > 256) return 0;
  char text[257] = {};
  if (!readAt(f, 4, text, l1, 1)) return 0;
  text[l1] = 0;
  // Only the first kVolumeFileMagicBytes bytes of the text are compared.
  if (std::memcmp(text, kVolumeFileMagic, kVolumeFileMagicBytes) != 0) return 0;
  if (!readAt(f, 4 + l1, &l2, 4, 4) || l2 < 1 || l2 > 255) return 0;
  if (!readAt(f, 8LL + l1 + l2, dims, 12, 4)) return 0;
  // The file holds rows, columns, slices; a row is `columns` pixels wide.
  const long long rows = dims[0], columns = dims[1], count = dims[2];
  const long long dataOffset = 4LL + l1 + 4 + l2 + 12;
  if (!fits(columns, rows, count, dataOffset, size, why)) return 0;
  return give(columns, rows, count, dataOffset, width, height, slices, offset);
}

// A 7-byte mark, then 32-bit values A at 78, C at 86 and the slice count at 90, and 16-bit width
// and height at 1076 and 1078; the pixels start at (C - 1) x A, so A = 512 and C = 5 give 2048.
int GetPACS_Param(const std::string& path, int* width, int* height, int* slices, int* offset,
                  std::string* why) {
  UniqueFile file = openRead(path);
  if (!file) return 0;
  std::FILE* f = file.get();
  const long long size = sizeOf(f);
  char mark[7];
  std::uint32_t a = 0, c = 0, count = 0;
  // Signed, so a stored size above 32767 reads as negative and fits() refuses it.
  std::int16_t w = 0, h = 0;
  if (!readAt(f, 0, mark, 7, 1) || std::memcmp(mark, "TOVIMED", 7) != 0) return 0;
  if (!readAt(f, 78, &a, 4, 4) || !readAt(f, 86, &c, 4, 4) || !readAt(f, 90, &count, 4, 4)) return 0;
  if (!readAt(f, 1076, &w, 2, 2) || !readAt(f, 1078, &h, 2, 2)) return 0;
  if (c == 0) return 0;  // the data offset (C - 1) x A would lie before the file
  // Taken in 64 bits, where two 32-bit factors cannot overflow, before it is held to INT_MAX.
  const unsigned long long dataOffset = static_cast<unsigned long long>(c - 1) * a;
  if (dataOffset > static_cast<unsigned long long>(INT_MAX) || count > static_cast<std::uint32_t>(INT_MAX))
    return 0;
  if (!fits(w, h, count, static_cast<long long>(dataOffset), size, why)) return 0;
  return give(w, h, count, static_cast<long long>(dataOffset), width, height, slices, offset);
}

// The position is set to -1 first, so every return of 0 leaves it there.
int DoACR_nema_param(const std::string& path, std::uint16_t group, std::uint16_t element,
                     long long* position) {
  *position = -1;
  UniqueFile file = openRead(path);
  if (!file) return 0;
  AcrElementPlace place;
  if (!findAcrElement(file.get(), acrRecordsStart(file.get()), group, element, place)) return 0;
  *position = place.valuePosition;
  return 1;
}

// Width is the DICOM Columns element (0028,0011) and height Rows (0028,0010), 16 bits each; the
// slice count and a stated data offset come from private elements when present.
int GetDVParam(const std::string& path, int* width, int* height, int* slices, int* offset, std::string* why) {
  UniqueFile file = openRead(path);
  if (!file) return 0;
  std::FILE* f = file.get();
  const long long size = sizeOf(f);
  // A file of the DICOM file format holds its elements behind the 128-byte preamble and
  // "DICM": walked from offset 0, the records fall out of step at the mark.
  const long long start = acrRecordsStart(f);
  AcrElementPlace wPlace, hPlace, sPlace, oPlace;
  std::uint16_t w = 0, h = 0;
  if (!findAcrElement(f, start, 0x0028, 0x0011, wPlace) || !readAt(f, wPlace.valuePosition, &w, 2, 2))
    return 0;
  if (!findAcrElement(f, start, 0x0028, 0x0010, hPlace) || !readAt(f, hPlace.valuePosition, &h, 2, 2))
    return 0;
  // One slice when the file names no count.
  long long count = 1;
  if (findAcrElement(f, start, 0x0029, 0x0030, sPlace)) {
    std::uint32_t s = 0;
    if (!readAt(f, sPlace.valuePosition, &s, 4, 4)) return 0;
    count = s;
  }
  // -1 is never kept: each branch that does not set it returns.
  long long dataOffset = -1;
  if (findAcrElement(f, start, 0x0009, 0x0100, oPlace)) {
    std::uint32_t o = 0;
    if (!readAt(f, oPlace.valuePosition, &o, 4, 4)) return 0;
    dataOffset = o;
  } else if (findAcrElement(f, start, 0x7FE0, 0x0010, oPlace)) {
    // Here the offset is where the pixel data element's value starts, not a number read from the
    // file.
    dataOffset = oPlace.valuePosition;
  } else {
    return 0;
  }
  if (!fits(w, h, count, dataOffset, size, why)) return 0;
  return give(w, h, count, dataOffset, width, height, slices, offset);
}

// Recognised by its exact length alone: any file of that size passes.
int Get_H4_Param(const std::string& path, int* width, int* height, int* slices, int* offset) {
  UniqueFile file = openRead(path);
  if (!file || sizeOf(file.get()) != kH4Size) return 0;
  return give(128, 128, 14, 8192, width, height, slices, offset);
}

// The remainder after whole 32,768-byte slices is taken as the header: a 1,049,600-byte file is 32
// slices behind 1024 bytes. Any other remainder, including none, is refused.
int Get_OldPET_Param(const std::string& path, int* width, int* height, int* slices, int* offset) {
  UniqueFile file = openRead(path);
  if (!file) return 0;
  const long long size = sizeOf(file.get());
  if (size < kPetSlice) return 0;
  const long long header = size % kPetSlice, count = size / kPetSlice;
  if (header != 1024 && header != 2048) return 0;
  return give(128, 128, count, header, width, height, slices, offset);
}

int checkMedImageFile(const std::string& path, int* width, int* height, int* slices, int* offset,
                      std::string* why) {
  using Reader = int (*)(const std::string&, int*, int*, int*, int*, std::string*);
  struct Kind {
    Reader read;
    // The value that goes into medFileType when this reader accepts the file.
    int type;
  };
  // H4 and old PET take their sizes from the file's length: they always fit.
  static constexpr Kind kinds[] = {{Get_vkVol_Param, 4},
                                   {GetPACS_Param, 1},
                                   {GetDVParam, 2},
                                   {[](const std::string& p, int* w, int* h, int* s, int* o, std::string*) {
                                      // Wrapped so that the two length-based readers, which give
                                      // no reason, share the Reader signature; they come last,
                                      // since they accept any file of a matching length.
                                      return Get_H4_Param(p, w, h, s, o);
                                    },
                                    3},
                                   {[](const std::string& p, int* w, int* h, int* s, int* o, std::string*) {
                                      return Get_OldPET_Param(p, w, h, s, o);
                                    },
                                    5}};
  std::string refused;
  for (const Kind& k : kinds) {
    // Only the first reader to refuse with a reason gets the string; later ones get null, so `why`
    // tells of the first kind whose header was read but whose sizes could not be held.
    if (k.read(path, width, height, slices, offset, refused.empty() ? &refused : nullptr)) {
      // Set only on success, so a failed check keeps the earlier kind.
      medFileType = k.type;
      return 1;
    }
  }
  // Empty when no reader gave a reason.
  if (why) *why = refused;
  return 0;
}

// Width x height x slices x 2 bytes are needed; a negative `holds`, from a failed size or an
// offset past the end, is shown as 0.
std::string blockBeyondFile(long long width, long long height, long long slices, long long holds) {
  return pravella::cformat("%lld x %lld x %lld slices need %s behind the header; the file holds %s.", width,
                           height, slices, pravella::memoryAmount(width * height * slices * 2).c_str(),
                           pravella::memoryAmount(std::max(holds, 0LL)).c_str());
}

bool readVolumeBlock(const std::string& path, int width, int height, int slices, int offset, int kind,
                     bool bigEndian, VolumeBlock& out, std::string* why, const std::function<bool()>& dropped,
                     const std::function<void(int)>& progress) {
  // The product is compared by division, so width x height x slices is never formed before it is
  // known to be bounded.
  if (width < 1 || height < 1 || slices < 1 || offset < 0 ||
      static_cast<long long>(width) * height > kMaxVolumeVoxels / slices)
    return false;
  const auto say = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t n = plane * static_cast<std::size_t>(slices);
  UniqueFile file = openRead(path);
  if (!file) return false;
  // The sizes come from the file's header: the buffers are taken only when the file holds the
  // block and the system can give both of them.
  const long long size = sizeOf(file.get());
  // A size below 0 means the length could not be taken; only the pixel bytes, 2 per value, are
  // counted against the file.
  if (size < 0 || static_cast<long long>(n) * 2 > size - offset)
    return say(blockBeyondFile(width, height, slices, size - offset));
  // 4 bytes a voxel: 2 for the pixel and 2 for its mask value; 512 x 512 x 300 slices need
  // 314,572,800 bytes.
  const long long need = static_cast<long long>(n) * 4;  // the image and its mask
  const std::string sizes = pravella::cformat("%d x %d x %d slices", width, height, slices);
  const long long available = pravella::availableMemoryBytes();
  // A negative amount means it is unknown, and the check is skipped.
  if (available >= 0 && need > available)
    return say(pravella::cformat("%s need %s; the system has %s available.", sizes.c_str(),
                                 pravella::memoryAmount(need).c_str(),
                                 pravella::memoryAmount(available).c_str()));
  VolumeBlock block;
  // Reserved, not filled: the memory is taken a slice at a time as it is read, so the progress
  // moves from the start and a dropped read never zeroed a block of some GB first.
  try {
    block.pixels.reserve(n);
    block.mask.reserve(n);
  } catch (const std::bad_alloc&) {
    return say(pravella::cformat("%s need %s; the system cannot give it.", sizes.c_str(),
                                 pravella::memoryAmount(need).c_str()));
  }
  if (fseeko(file.get(), offset, SEEK_SET) != 0) return false;
  // Decided from the caller's kind and byte order, not from medFileType, so the read touches no
  // shared state.
  const bool swap = volumeBytesSwapped(kind, bigEndian);
  for (int z = 0; z < slices; ++z) {
    // Checked before each slice, so a drop takes effect within one slice; the partial block is
    // discarded and `out` is untouched.
    if (dropped && dropped()) return false;
    if (progress) progress(z);
    const std::size_t end = plane * static_cast<std::size_t>(z + 1);
    block.pixels.resize(end);  // within what was reserved: no reallocation
    // The mask grows with zeros beside the pixels, so both hold n values when the loop ends.
    block.mask.resize(end, 0);
    std::int16_t* s = block.pixels.data() + plane * static_cast<std::size_t>(z);
    // A short read fails the whole load.
    if (std::fread(s, 2, plane, file.get()) != plane) return false;
    if (swap) vkSwapBytes16(s, plane);
  }
  // The block holds at least one value, since every size is at least 1, so both iterators can be
  // dereferenced.
  const auto [lo, hi] = std::minmax_element(block.pixels.begin(), block.pixels.end());
  block.maximum = static_cast<float>(*hi);
  block.minimum = static_cast<float>(*lo);
  // Moved only after every slice was read.
  out = std::move(block);
  return true;
}

int getMaxMinAndData(const std::string& path, int width, int height, int slices, int offset, float* maximum,
                     float* minimum) {
  // Released first, so the old volume's memory is free before the new one is read and a failure
  // leaves both buffers empty.
  releaseBuffers();
  VolumeBlock block;
  // Takes the shared medFileType and ByteOrderBigEndian, so it belongs after checkMedImageFile on
  // the same file.
  if (!readVolumeBlock(path, width, height, slices, offset, medFileType, ByteOrderBigEndian != 0, block))
    return 0;
  // The block's vectors receive the empty buffers and free nothing more when it goes out of scope.
  imageSGData.swap(block.pixels);
  imageSGBUData.swap(block.mask);
  *maximum = block.maximum;
  *minimum = block.minimum;
  return 1;
}

// True when exactly one of the two holds: kind 5 with bigEndian false gives true, kind 5 with
// bigEndian true gives false, and other kinds follow bigEndian.
bool volumeBytesSwapped(int kind, bool bigEndian) { return bigEndian != (kind == 5); }

bool readImageSlice(const std::string& path, int width, int height, int slices, int offset, int slice,
                    bool swapped, std::vector<std::int16_t>& out) {
  if (width < 1 || height < 1 || slices < 1 || slice < 1 || slice > slices || offset < 0 ||
      static_cast<long long>(width) * height > kMaxVolumeVoxels / slices)
    return false;
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  UniqueFile file = openRead(path);
  if (!file) return false;
  std::vector<std::int16_t> values(plane);
  // Slices count from 1: slice 3 of a 256 x 256 volume at offset 8192 starts at 8192 + 2 x 131,072
  // = 270,336.
  const long long at = offset + static_cast<long long>(plane) * 2 * (slice - 1);
  if (fseeko(file.get(), at, SEEK_SET) != 0 || std::fread(values.data(), 2, plane, file.get()) != plane)
    return false;
  if (swapped) vkSwapBytes16(values.data(), plane);
  // Swapped in only after the read succeeded, so a failure leaves `out` as it was.
  out.swap(values);
  return true;
}

bool putImageSlice(const std::vector<std::int16_t>& values, int width, int height, int slices, int slice) {
  if (width < 1 || height < 1 || slices < 1 || slice < 1 || slice > slices) return false;
  const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The buffer must be exactly the whole volume's size, which refuses a buffer loaded for another
  // shape or not loaded at all.
  if (values.size() != plane || imageSGData.size() != plane * static_cast<std::size_t>(slices)) return false;
  std::copy(values.begin(), values.end(),
            imageSGData.begin() + static_cast<std::ptrdiff_t>(plane) * (slice - 1));
  return true;
}

int getImageDataAtSlice(const std::string& path, int width, int height, int slices, int offset, int slice) {
  // Negative sizes are taken as 0 so the product cannot wrap; readImageSlice then refuses them.
  const std::size_t plane =
      static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
  // Checked before the file is opened, so nothing is read when no matching volume is loaded.
  if (slices < 1 || imageSGData.size() != plane * static_cast<std::size_t>(slices)) return 0;
  std::vector<std::int16_t> values;
  if (!readImageSlice(path, width, height, slices, offset, slice,
                      volumeBytesSwapped(medFileType, ByteOrderBigEndian != 0), values))
    return 0;
  return putImageSlice(values, width, height, slices, slice) ? 1 : 0;
}

namespace {

// The system's reason for the last failed call.
std::string systemReason() { return std::strerror(errno); }

// Loops over partial writes and retries on EINTR; no call asks for more than 1 GiB. Any other
// error gives false with errno set.
bool writeAllTo(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, bytes, std::min<std::size_t>(n, std::size_t{1} << 30));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int saveImageData(const std::string& source, const std::string& destination, const std::int16_t* data,
                  int width, int height, int slices, int offset, bool swapped, std::string* why,
                  const std::function<void(int)>& progress) {
  const auto say = [why](const std::string& text) {
    if (why) *why = text;
    return 0;
  };
  if (!data || width < 1 || height < 1 || slices < 1 || offset < 0 ||
      static_cast<long long>(width) * height > kMaxVolumeVoxels / slices)
    return say("There is no volume to save.");
  // Bytes of the pixel block, 2 per value, bounded by the check above.
  const long long block = static_cast<long long>(width) * height * slices * 2;
  UniqueFile file = openRead(source);
  if (!file) return say(pravella::cformat("%s cannot be read: %s", source.c_str(), systemReason().c_str()));
  const long long size = sizeOf(file.get());
  if (size < 0)
    return say(pravella::cformat("%s cannot be read: %s", source.c_str(), systemReason().c_str()));
  // Nothing is written past what the source holds: its header and tail go round the block.
  if (size - offset < block) return say(blockBeyondFile(width, height, slices, size - offset));
  // Pieces of 1 MiB: a study of gigabytes is never held twice, and the progress moves.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  // One buffer serves both the copied header and tail and the pieces of the block.
  std::vector<char> piece(kPiece);
  long long done = 0;
  // -1 so that the first piece always reports, even at 0 percent.
  int said = -1;
  const auto moved = [&](std::size_t n) {
    done += static_cast<long long>(n);
    // Percent of the source's size, which the copy matches in length: 3 MiB written of a 12 MiB
    // source gives 25. The max keeps an empty source from dividing by zero.
    const int percent = static_cast<int>(100 * done / std::max(size, 1LL));
    // Reported only when the whole percent changes, so progress hears about 101 calls however
    // large the file.
    if (progress && percent != said) progress(percent);
    said = percent;
  };
  std::string failure;
  // Opened without O_CREAT, so the temporary must already exist when fill is called; fill writes
  // header, block and tail in that order.
  const auto fill = [&](const QString& temp) -> pravella::WriteResult {
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return {false, QString::fromLocal8Bit(std::strerror(errno))};
    // Every way out of fill goes through here, so the descriptor is closed on each path.
    const auto closed = [fd](pravella::WriteResult r) {
      ::close(fd);
      return r;
    };
    // Reads errno when it is called, so it must come straight after the failing write.
    const auto writeFailed = [&] {
      return closed({false, QStringLiteral("Cannot save \"%1\": %2")
                                .arg(QString::fromStdString(destination),
                                     QString::fromLocal8Bit(std::strerror(errno)))});
    };
    // The source's bytes from `from`, `count` of them.
    const auto copy = [&](long long from, long long count) {
      // Only read problems set `failure`; a failed write leaves it empty, which is how the callers
      // choose between that message and writeFailed.
      if (fseeko(file.get(), from, SEEK_SET) != 0) return false;
      while (count > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(count, kPiece));
        if (std::fread(piece.data(), 1, n, file.get()) != n) {
          failure = std::ferror(file.get()) ? source + " cannot be read: " + systemReason()
                                            : source + " became shorter while it was copied.";
          return false;
        }
        if (!writeAllTo(fd, piece.data(), n)) return false;
        moved(n);
        count -= static_cast<long long>(n);
      }
      return true;
    };
    // The header: the first `offset` bytes, none when the offset is 0.
    if (!copy(0, offset))
      return failure.empty() ? writeFailed() : closed({false, QString::fromStdString(failure)});
    const auto* bytes = reinterpret_cast<const char*>(data);
    // The block goes out in 1 MiB pieces, copied into the buffer first so that swapping never
    // touches the caller's array.
    for (long long at = 0; at < block; at += static_cast<long long>(kPiece)) {
      const std::size_t n = static_cast<std::size_t>(std::min<long long>(block - at, kPiece));
      std::memcpy(piece.data(), bytes + at, n);
      // The block and kPiece are both even, so each piece holds whole values.
      if (swapped) vkSwapBytes16(reinterpret_cast<std::int16_t*>(piece.data()), n / 2);
      if (!writeAllTo(fd, piece.data(), n)) return writeFailed();
      moved(n);
    }
    // The tail: everything after the block, possibly nothing.
    if (!copy(offset + block, size - offset - block))
      return failure.empty() ? writeFailed() : closed({false, QString::fromStdString(failure)});
    return closed({true});
  };
  const pravella::WriteResult written =
      pravella::writeFileAtomicallyThrough(QFile::decodeName(destination.c_str()), fill);
  if (!written) return say(written.error.toStdString());
  return 1;
}
