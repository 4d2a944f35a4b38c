// Recognition of the five kinds of medical volume file, their geometry, and the image buffers,
// on files the tests build (med_fixtures.h).

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/med_image_files.h"
#include "lang/values.h"
#include "med_fixtures.h"

namespace {

using medfix::Bytes;

// Holds one recognition result: the kind number (see recognise) and width, height, slice count and
// pixel offset; the defaulted equality compares all five fields, so a test can check a whole
// result with one EXPECT_EQ.
struct Geometry {
  int kind, width, height, slices, offset;
  bool operator==(const Geometry&) const = default;
};

// Lets gtest print a Geometry when a comparison fails, instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Geometry& g) {
  return os << "kind " << g.kind << " " << g.width << "x" << g.height << "x" << g.slices << " at "
            << g.offset;
}

// Kind 0 means "not recognised".
Geometry recognise(const std::string& path) {
  // medFileType is a global that checkMedImageFile sets only on success, so it is cleared first
  // and read only when the call returns non-zero.
  medFileType = 0;
  // Width, height, slices and offset are written through pointers straight into g.
  Geometry g{0, 0, 0, 0, 0};
  if (checkMedImageFile(path, &g.width, &g.height, &g.slices, &g.offset))
    g.kind = medFileType;
  else
    g = {0, 0, 0, 0, 0};
  // On failure, every field is set back to zero, so values a failed call wrote part-way never
  // reach the comparison.
  return g;
}

using medfix::AcrFile;
using medfix::acrNema;

// ByteOrderBigEndian is global state that several tests set to 1, so it is reset both before and
// after each test.
class MedImageFiles : public testing::Test {
 protected:
  void SetUp() override { ByteOrderBigEndian = 0; }
  void TearDown() override { ByteOrderBigEndian = 0; }
};

// Kinds as the expectations number them: 1 TOVIMED, 2 ACR-NEMA (also the DICOM file format), 3 H4,
// 4 volume file, 5 old PET.
TEST_F(MedImageFiles, FiveKindsInTheirOrder) {
  // An H4 file is known by its size alone: 8192 + 128 × 128 × 14 × 2 = 466944 bytes of zeros.
  const std::string h4(466944, '\0');
  // Padded to the H4 size, a file with the volume magic or TOVIMED must still be read as that
  // kind, so those kinds are checked before the size.
  const std::string volumeH4 = medfix::volumeFile(128, 128, 14, 0).padTo(466944).data;
  const std::string tovimedH4 = medfix::tovimed(1100, 2, 2, 4, 3).padTo(466944).data;
  struct Case {
    const char* name;
    std::string bytes;
    Geometry want;
  } cases[] = {
      // A row of a volume file is `columns` pixels wide.
      {"volume", medfix::volumeFile(2, 3, 4, 24).data, {4, 3, 2, 4, 75}},
      {"tovimed", medfix::tovimed(1100, 2, 2, 4, 3).padTo(1100).ramp(24).data, {1, 4, 3, 2, 1100}},
      {"acr-nema with slices and offset",
       acrNema(true, true).bytes.data,
       {2, 3, 2, 2, acrNema(true, true).offset}},
      {"acr-nema plain", acrNema(false, false).bytes.data, {2, 3, 2, 1, acrNema(false, false).offset}},
      // The elements stand behind the file format's preamble and its meta group.
      {"dicom file format", medfix::dicomFile(3, 2).bytes.data, {2, 3, 2, 1, medfix::dicomFile(3, 2).offset}},
      {"h4", h4, {3, 128, 128, 14, 8192}},
      {"h4 size with the volume magic", volumeH4, {4, 128, 128, 14, 75}},
      {"h4 size with TOVIMED", tovimedH4, {1, 4, 3, 2, 1100}},
      {"old pet", std::string(32768 * 3 + 1024, '\0'), {5, 128, 128, 3, 1024}},
      {"old pet 2048", std::string(32768 + 2048, '\0'), {5, 128, 128, 1, 2048}},
      {"header without a slice", std::string(1024, '\0'), {0, 0, 0, 0, 0}},
  };
  // Every case overwrites the same f.dat; a file that is not recognised compares as all zeros.
  for (const Case& c : cases) EXPECT_EQ(recognise(medfix::write("f.dat", c.bytes)), c.want) << c.name;
}

// With the offset element, the pixels are the second copy at the end: 6 pixels × 2 bytes = 12
// bytes before the end of the file.
TEST_F(MedImageFiles, AcrNemaOffsetElementWinsOverThePixelElement) {
  const AcrFile with = acrNema(false, true), without = acrNema(false, false);
  EXPECT_EQ(recognise(medfix::write("a.dat", with.bytes.data)).offset,
            static_cast<int>(with.bytes.data.size()) - 12);
  EXPECT_EQ(recognise(medfix::write("b.dat", without.bytes.data)).offset, without.offset);
}

// A header of a known kind whose sizes do not fit the file is refused; why names the sizes only
// where the case gives a message.
TEST_F(MedImageFiles, DamagedHeadersAreNotOfTheirKind) {
  // With slices, the pixels are 3 × 2 × 2 × 2 = 24 bytes; cutting 2 leaves 22, the numbers the
  // message reports.
  Bytes shortAcr = acrNema(true, false).bytes;
  shortAcr.data.resize(shortAcr.data.size() - 2);  // the second slice is cut
  // The (0028,0005) record claims 0xFFFFFFF0 bytes before the width element, so the walk never
  // reaches the width.
  Bytes hugeLength;
  hugeLength.element16(0x0028, 0x0010, 2)
      .u16(0x0028)
      .u16(0x0005)
      .u32(0xFFFFFFF0)
      .element16(0x0028, 0x0011, 3);
  hugeLength.u16(0x7FE0).u16(0x0010).u32(12).ramp(6);
  Bytes offsetBeyond = acrNema(false, false).bytes;
  // Appended after the pixels, this offset element names a position far past the end, leaving 0
  // bytes behind it.
  offsetBeyond.element32(0x0009, 0x0100, 0x7FFFFFF0);
  const struct {
    const char* name;
    std::string bytes;
    // Stays empty where no reason is expected, e.g. for files refused as not of any kind.
    std::string why = {};  // said for a header of a known kind whose sizes cannot be read
  } cases[] = {
      {"volume: huge sizes", medfix::volumeFile(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 4).data,
       "2147483647 x 2147483647 x 2147483647 slices are more than the 2147483647 voxels a volume can hold."},
      // (2^32 - 65,535) x (2^31 + 32,768) x 2 bytes wraps 64 bits to a slice of 65,536 bytes.
      {"volume: sizes whose product wraps", medfix::volumeFile(4294901761u, 2147516416u, 1, 32768).data,
       "2147516416 x 4294901761 x 1 slices are more than the 2147483647 voxels a volume can hold."},
      {"volume: zero slices", medfix::volumeFile(2, 3, 0, 24).data},
      {"volume: voxels cut", medfix::volumeFile(2, 3, 4, 23).data,
       "3 x 2 x 4 slices need 48 bytes behind the header; the file holds 46 bytes."},
      {"volume: L2 = 300",
       [] {
         // A size text whose length is 300, like the first lengths 0 and 257 below, is expected to
         // be refused without a reason.
         Bytes b;
         b.u32(24)
             .text(std::string("ZoT VolumeData Ver.1.00") + '\0')
             .u32(300)
             .zeros(300)
             .u32(1)
             .u32(1)
             .u32(1);
         // One voxel for the 1 × 1 × 1 volume, so only the header can cause the refusal.
         return b.ramp(1).data;
       }()},
      {"volume: first length 0", Bytes().u32(0).text("ZoT VolumeData Ver.1.00").data},
      {"volume: first length 257", Bytes().u32(257).text("ZoT VolumeData Ver.1.00").zeros(300).data},
      {"tovimed: C = 0", medfix::tovimed(1100, 0, 1, 4, 3).ramp(12).data},
      {"tovimed: huge offset", medfix::tovimed(0xFFFFFFFF, 0xFFFFFFFF, 1, 4, 3).ramp(12).data},
      {"tovimed: negative width", medfix::tovimed(1100, 2, 1, 0xFFFC, 3).ramp(12).data},
      {"tovimed: pixels cut", medfix::tovimed(1100, 2, 2, 4, 3).padTo(1100).ramp(23).data,
       "4 x 3 x 2 slices need 48 bytes behind the header; the file holds 46 bytes."},
      {"acr-nema: slices cut", shortAcr.data,
       "3 x 2 x 2 slices need 24 bytes behind the header; the file holds 22 bytes."},
      {"acr-nema: a length past the end hides the width", hugeLength.data},
      {"acr-nema: offset beyond the file", offsetBeyond.data,
       "3 x 2 x 1 slices need 12 bytes behind the header; the file holds 0 bytes."},
      {"acr-nema: no height",
       Bytes().element16(0x0028, 0x0011, 3).u16(0x7FE0).u16(0x0010).u32(6).ramp(3).data},
  };
  for (const auto& c : cases) {
    // A value no recognition sets, so the check below shows that a failure leaves the global
    // untouched.
    medFileType = 9;
    int w = 0, h = 0, s = 0, o = 0;
    std::string why;
    // The sixth argument receives the reason; recognise() leaves it out.
    EXPECT_EQ(checkMedImageFile(medfix::write("d.dat", c.bytes), &w, &h, &s, &o, &why), 0) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(medFileType, 9) << c.name << ": a failed recognition keeps the kind";
  }
  int w = 0, h = 0, s = 0, o = 0;
  EXPECT_EQ(checkMedImageFile(medfix::pathInHome("missing.dat"), &w, &h, &s, &o), 0);
}

// Without the flag, the big-endian file's headers do not read as ACR-NEMA at all.
TEST_F(MedImageFiles, BigEndianFilesWithTheFlag) {
  const std::string path = medfix::write("big.dat", acrNema(true, false, true).bytes.data);
  EXPECT_EQ(recognise(path).kind, 0);
  ByteOrderBigEndian = 1;
  const Geometry g = recognise(path);
  // The offset is taken from g itself; only kind and sizes are checked here.
  EXPECT_EQ(g, (Geometry{2, 3, 2, 2, g.offset}));
  float hi = 0, lo = 0;
  ASSERT_EQ(getMaxMinAndData(path, g.width, g.height, g.slices, g.offset, &hi, &lo), 1);
  // getMaxMinAndData fills the global imageSGData; pixel 1 of the ramp was written as 00 01.
  EXPECT_EQ(imageSGData[1], 1);  // bytes 00 01 read as 0x0001
  // The 12 ramp pixels run from 0 to 11.
  EXPECT_EQ(hi, 11);
  EXPECT_EQ(lo, 0);
}

TEST_F(MedImageFiles, LoadReloadAndSave) {
  Bytes file = medfix::volumeFile(2, 3, 2, 12);
  // Two bytes after the voxels, which the save must copy unchanged.
  file.u16(0x7777);  // a trailing byte pair the save keeps
  const std::string path = medfix::write("v.dat", file.data);
  const Geometry g = recognise(path);
  ASSERT_EQ(g, (Geometry{4, 3, 2, 2, 75}));
  float hi = 0, lo = 0;
  ASSERT_EQ(getMaxMinAndData(path, 3, 2, 2, 75, &hi, &lo), 1);
  EXPECT_EQ(hi, 11);
  EXPECT_EQ(lo, 0);
  // The second buffer, imageSGBUData, starts as one zero per voxel.
  EXPECT_EQ(imageSGBUData, std::vector<std::int16_t>(12, 0));

  // Edits in memory; a reload of slice 2 puts back the file's values there only.
  for (auto& v : imageSGData) v = -5;
  // Slices are counted from 1: slice 2 of this 3 × 2 image covers indices 6 to 11, so index 5
  // keeps its edit.
  ASSERT_EQ(getImageDataAtSlice(path, 3, 2, 2, 75, 2), 1);
  EXPECT_EQ(imageSGData[5], -5);
  EXPECT_EQ(imageSGData[6], 6);
  // Only 2 slices exist, so slice 3 is refused.
  EXPECT_EQ(getImageDataAtSlice(path, 3, 2, 2, 75, 3), 0);

  const std::string out = medfix::pathInHome("saved.dat");
  // The header is copied unchanged and voxel k is written at 75 + 2k in little-endian order: voxel
  // 5 holds -5 (FB FF), voxel 6 the reloaded 6.
  ASSERT_EQ(saveImageData(path, out, imageSGData.data(), 3, 2, 2, 75, false), 1);
  const std::string saved = medfix::read(out);
  ASSERT_EQ(saved.size(), file.data.size());
  EXPECT_EQ(saved.substr(0, 75), file.data.substr(0, 75));
  EXPECT_EQ(saved.substr(75 + 10, 2), std::string("\xFB\xFF", 2));  // -5
  EXPECT_EQ(saved.substr(75 + 12, 2), std::string("\x06\x00", 2));
  EXPECT_EQ(saved.substr(saved.size() - 2), std::string("\x77\x77", 2));

  // A source shorter than the block writes nothing.
  const std::string none = medfix::pathInHome("none.dat");
  // Three slices need 3 × 2 × 3 × 2 = 36 bytes behind the header, but the file holds only 24.
  EXPECT_EQ(saveImageData(path, none, imageSGData.data(), 3, 2, 3, 75, false), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));

  // A block beyond the file fails and releases both buffers.
  EXPECT_EQ(getMaxMinAndData(path, 3, 2, 3, 75, &hi, &lo), 0);
  // After the failed load both global buffers are empty, so even slice 1, which lies inside the
  // file, cannot be reloaded.
  EXPECT_TRUE(imageSGData.empty());
  EXPECT_TRUE(imageSGBUData.empty());
  EXPECT_EQ(getImageDataAtSlice(path, 3, 2, 2, 75, 1), 0);
}

// A volume's memory is taken as its slices are read, not all before the first: its progress
// moves from the start, and a read dropped early has taken next to nothing.
TEST_F(MedImageFiles, AVolumeTakesItsMemoryAsItsSlicesAreRead) {
  // 1024 × 1024 × 32 = 33,554,432 voxels, i.e. 64 MiB of 16-bit pixels.
  constexpr int side = 1024, slices = 32;  // 64 MB of pixels, as much again of mask
  constexpr std::size_t n = std::size_t(side) * side * slices;
  std::string path;
  {
    Bytes file = medfix::volumeFile(side, side, slices, 0);
    // Every byte is 0x01, so every voxel reads 0x0101 = 257.
    file.data.append(n * 2, '\x01');
    path = medfix::write("big.dat", file.data);
  }
  const Geometry g = recognise(path);
  ASSERT_EQ(g, (Geometry{4, side, side, slices, g.offset}));
  // The cancel test is begun + 1 >= dropAt. With dropAt 1, it fails before slice 0 and holds once
  // slice 0 has begun; with dropAt 33, begun never passes 31, so the read is never dropped.
  for (const int dropAt : {1, slices + 1}) {  // past the last: never dropped
    SCOPED_TRACE(dropAt);
    const long long before = medfix::residentBytes();
    long long atFirstSlice = -1;
    int begun = -1;
    // Set to a value that a dropped read must leave as it is.
    VolumeBlock block;
    block.maximum = -1;
    std::string why;
    // The last two arguments are a cancel predicate polled during the read and a progress callback
    // given each slice index as it begins.
    const bool read = readVolumeBlock(
        path, side, side, slices, g.offset, 4, false, block, &why, [&] { return begun + 1 >= dropAt; },
        [&](int z) {
          if (z == 0) atFirstSlice = medfix::residentBytes() - before;
          begun = z;
        });
    EXPECT_EQ(why, "");
    // 8 MiB, far below the block's 128 MiB, so memory cannot all have been taken before slice 0.
    EXPECT_LT(atFirstSlice, 8LL << 20);  // not the 128 MB of the block
    if (dropAt <= slices) {
      EXPECT_FALSE(read);
      EXPECT_EQ(begun, dropAt - 1);
      // A dropped read leaves the block empty.
      EXPECT_TRUE(block.pixels.empty());
      EXPECT_EQ(block.maximum, -1);
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(begun, slices - 1);
    ASSERT_EQ(block.pixels.size(), n);
    ASSERT_EQ(block.mask.size(), n);
    EXPECT_EQ(std::count(block.pixels.begin(), block.pixels.end(), 0x0101), std::ptrdiff_t(n));
    // The mask is allocated as large as the pixels and is all zeros after a read.
    EXPECT_EQ(std::count(block.mask.begin(), block.mask.end(), 0), std::ptrdiff_t(n));
    EXPECT_EQ(block.maximum, 257);
    EXPECT_EQ(block.minimum, 257);
  }
}

// The segmentation drawer's copy: the source byte for byte but for the voxels edited, which
// hold their new values in the file's own byte order, in every kind and byte order; read
// back, it gives what was saved.
TEST_F(MedImageFiles, ACopyIsItsSourceButForTheEditedVoxelsInEveryKindAndByteOrder) {
  // Bytes that differ from their neighbours, so that a pair written the wrong way round shows.
  const auto noise = [](std::string bytes, std::size_t from) {
    // Byte i becomes (i × 37 + 11) mod 256; e.g. at 75, 2786 mod 256 = 226.
    for (std::size_t i = from; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
  };
  // Bytes after the pixel block, which the copy must keep.
  const std::string tail = "tail kept";
  AcrFile acr = acrNema(true, false);
  AcrFile acrBig = acrNema(true, true, true);
  // Room for the 4 × 3 × 2 pixels at 2 bytes each behind the 1100-byte header.
  const Bytes tovimed = medfix::tovimed(1100, 2, 2, 4, 3).padTo(1100 + 4 * 3 * 2 * 2);
  struct Case {
    const char* name;
    std::string bytes;
    int flag;  // ByteOrderBigEndian at the read
    int kind;
  } cases[] = {
      {"volume file", noise(medfix::volumeFile(3, 4, 2, 24).data, 75) + tail, 0, 4},
      {"big-endian volume file", noise(medfix::volumeFile(3, 4, 2, 24, true).data, 75) + tail, 1, 4},
      {"TOVIMED", noise(tovimed.data, 1100) + tail, 0, 1},
      {"ACR-NEMA", noise(acr.bytes.data, static_cast<std::size_t>(acr.offset)) + tail, 0, 2},
      {"big-endian ACR-NEMA", noise(acrBig.bytes.data, static_cast<std::size_t>(acrBig.offset)), 1, 2},
      {"H4", noise(std::string(466944, '\0'), 8192), 0, 3},
      {"old PET", noise(std::string(32768 * 2 + 1024, '\0'), 1024), 0, 5},
      {"old PET read big-endian", noise(std::string(32768 + 2048, '\0'), 2048), 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteOrderBigEndian = c.flag;
    const std::string path = medfix::write("source.img", c.bytes);
    const Geometry g = recognise(path);
    ASSERT_EQ(g.kind, c.kind);
    VolumeBlock block;
    ASSERT_TRUE(readVolumeBlock(path, g.width, g.height, g.slices, g.offset, g.kind, c.flag != 0, block));
    const std::size_t n = block.pixels.size();
    // The first voxel, one past the middle and the last, so edits at both ends and inside are
    // checked.
    const std::size_t edited[] = {0, n / 2 + 1, n - 1};
    for (std::size_t k : edited) block.pixels[k] = 0x1234;
    // Tells whether the file holds its voxels high byte first; the expected bytes below follow
    // from it.
    const bool swapped = volumeBytesSwapped(g.kind, c.flag != 0);
    const std::string copy = medfix::pathInHome("copy.img");
    std::string why;
    ASSERT_EQ(
        saveImageData(path, copy, block.pixels.data(), g.width, g.height, g.slices, g.offset, swapped, &why),
        1)
        << why;
    std::string expected = c.bytes;
    for (std::size_t k : edited)
      expected.replace(static_cast<std::size_t>(g.offset) + 2 * k, 2, swapped ? "\x12\x34" : "\x34\x12");
    // Compared with EXPECT_TRUE so a failure does not print both files, the H4 one being 466944
    // bytes.
    EXPECT_TRUE(medfix::read(copy) == expected);
    VolumeBlock again;
    // Reading the copy back must give exactly the edited pixels.
    ASSERT_TRUE(readVolumeBlock(copy, g.width, g.height, g.slices, g.offset, g.kind, c.flag != 0, again));
    EXPECT_EQ(again.pixels, block.pixels);
  }
}

// A copy is written whole or not at all: a source cut shorter than its block, a destination
// that cannot be written, each says why and leaves nothing.
TEST_F(MedImageFiles, ACopyThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  const std::string path = medfix::write("v.img", medfix::volumeFile(2, 3, 2, 12).data);
  const std::vector<std::int16_t> pixels(12, 7);
  std::string why;
  // Three slices need 36 bytes behind the header; the file has 12 voxels, i.e. 24 bytes.
  EXPECT_EQ(saveImageData(path, medfix::pathInHome("short.img"), pixels.data(), 3, 2, 3, 75, false, &why), 0);
  EXPECT_EQ(why, "3 x 2 x 3 slices need 36 bytes behind the header; the file holds 24 bytes.");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(medfix::pathInHome("short.img"))));
  why.clear();
  // The destination's folder does not exist; why carries the system's error text.
  EXPECT_EQ(
      saveImageData(path, medfix::pathInHome("no folder/c.img"), pixels.data(), 3, 2, 2, 75, false, &why), 0);
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  why.clear();
  // A missing source is named in the reason, and no destination is created.
  EXPECT_EQ(saveImageData(medfix::pathInHome("gone.img"), medfix::pathInHome("c.img"), pixels.data(), 3, 2, 2,
                          75, false, &why),
            0);
  EXPECT_NE(why.find("gone.img cannot be read: No such file or directory"), std::string::npos) << why;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(medfix::pathInHome("c.img"))));
}

TEST_F(MedImageFiles, OldPetPixelsAreByteSwapped) {
  std::string bytes(32768 + 1024, '\0');
  // Bytes 01 02 of the first pixel; the load reads them as 0x0102, the first byte high, with the
  // flag off.
  bytes[1024] = 0x01;
  bytes[1025] = 0x02;
  const std::string path = medfix::write("pet.dat", bytes);
  ASSERT_EQ(recognise(path), (Geometry{5, 128, 128, 1, 1024}));
  float hi = 0, lo = 0;
  ASSERT_EQ(getMaxMinAndData(path, 128, 128, 1, 1024, &hi, &lo), 1);
  EXPECT_EQ(imageSGData[0], 0x0102);
  // Cleared, so the reload's value shows it reads with the same swap.
  imageSGData[0] = 0;
  ASSERT_EQ(getImageDataAtSlice(path, 128, 128, 1, 1024, 1), 1);
  EXPECT_EQ(imageSGData[0], 0x0102) << "a reloaded slice reads as the load did";
}

TEST_F(MedImageFiles, ByteOrderFlagReversesElements) {
  const std::string path = medfix::write("two.dat", std::string("\x01\x02\x01\x02", 4));
  for (const int big : {0, 1}) {
    ByteOrderBigEndian = big;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::uint16_t v[4] = {0, 0, 0, 0};
    std::size_t n = 4;
    // n is a byte count; with 2-byte elements and the flag set, each pair is reversed, and 0 means
    // success.
    EXPECT_EQ(ByteOrder_FSRead(f, &n, v, 2), 0);
    EXPECT_EQ(v[0], big ? 0x0102 : 0x0201);
    std::rewind(f);
    n = 4;
    EXPECT_EQ(ByteOrder_FSRead(f, &n, v, 1), 0);  // bytes stay as read
    EXPECT_EQ(v[0], 0x0201);
    // Eight bytes are asked of a four-byte file, so the read must report failure.
    n = 8;
    std::rewind(f);
    EXPECT_NE(ByteOrder_FSRead(f, &n, v, 2), 0);
    std::fclose(f);
  }
}

}  // namespace
