// The movie document: frames of a file decoded exactly at any time, the 1/600 s clock, and the
// edits through the movie clipboard.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include "imaging/movie/movie_document.h"
#include "imaging/movie/movie_file_head.h"
#include "support/test_home.h"
#include "support/test_movie.h"

namespace {

using pravella::movie::MovieDocument;
using pravella::movie::toMovieUnits;
using pravella::test::greyOf;

// Each fixture test writes a fresh ten-frame grey movie under the test home and opens it, so every
// test starts from the same unedited frames.
QString moviePath() { return pravella::test::home() + "/grey.avi"; }

// The grey level of a frame, read away from the white square.
int greyAt(const QImage& frame) { return qRed(frame.pixel(40, 30)); }

class MovieDocumentTest : public testing::Test {
 protected:
  // An ASSERT failing inside SetUp ends the test before its body runs, so the test bodies can use
  // movie without checking it for null.
  void SetUp() override {
    ASSERT_TRUE(pravella::test::writeGreyMovie(moviePath(), 10));
    movie = MovieDocument::open(moviePath());
    ASSERT_TRUE(movie);
  }
  std::unique_ptr<MovieDocument> movie;
};

// Ten frames at ten a second on the 600-units-a-second clock give 600 / 10 = 60 units per frame
// and a duration of 600.
TEST_F(MovieDocumentTest, TenFramesAtTenASecondLastSixtyUnitsEach) {
  EXPECT_EQ(movie->frameCount(), 10);
  EXPECT_EQ(movie->duration(), 600);
  EXPECT_EQ(movie->naturalSize(), QSize(64, 48));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(movie->frameDuration(k), 60) << k;
}

// Frame k covers times k * 60 up to k * 60 + 59, so 59 gives frame 0 and 60 gives frame 1. The end
// time 600 still gives the last frame, 9. Times before 0 or after the end give -1 and a null
// image.
TEST_F(MovieDocumentTest, AnyTimeGivesItsFrameExactlyInAnyOrder) {
  struct Case {
    std::int64_t time;
    int frame;
  };
  // Out of order on purpose: every jump back seeks, every jump forward decodes on.
  const Case cases[] = {{150, 2}, {0, 0},   {599, 9}, {59, 0},  {60, 1},
                        {600, 9}, {420, 7}, {300, 5}, {-1, -1}, {601, -1}};
  // The grey level is allowed a difference of 3 for codec rounding. The white square at (3, 3)
  // must sum to 3 x 255 = 765, which shows that the frame is fully drawn.
  for (const Case& c : cases) {
    EXPECT_EQ(movie->frameIndexAt(c.time), c.frame) << c.time;
    const QImage frame = movie->frameAt(c.time);
    if (c.frame < 0) {
      EXPECT_TRUE(frame.isNull()) << c.time;
      continue;
    }
    ASSERT_FALSE(frame.isNull()) << c.time;
    EXPECT_NEAR(greyAt(frame), greyOf(c.frame), 3) << c.time;
    const QRgb white = frame.pixel(3, 3);
    EXPECT_EQ(qRed(white) + qGreen(white) + qBlue(white), 765) << c.time;
  }
}

// Frames come out exactly in any order also where the codec reorders its frames, key frames
// are rare and the container seeks inexactly or starts its clock late.
TEST(MovieFiles, ReorderedAndLateStartingStreamsGiveExactFrames) {
  // extra holds encoder options passed on to the writer. -bf 2 adds B-frames, so decode order
  // differs from display order. -g 4 places a key frame every four frames. -output_ts_offset 3
  // starts the clock three seconds late.
  struct Clip {
    const char* name;
    const char* codec;
    QStringList extra;
  };
  const Clip clips[] = {
      {"grey.ts", "mpeg2video", {"-bf", "2", "-q:v", "2"}},
      {"grey.mp4", "mpeg4", {"-bf", "2", "-g", "4", "-q:v", "2"}},
      {"grey-late.mkv", "ffv1", {"-output_ts_offset", "3"}},
  };
  // k * 60 is the start time of frame k. The order jumps back, repeats 0, 2, 1 and 9, and ends
  // where it started.
  const int order[] = {0, 1, 2, 3, 9, 4, 8, 2, 0, 7, 6, 5, 1, 9};
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.name);
    const QString path = pravella::test::home() + "/" + c.name;
    ASSERT_TRUE(pravella::test::writeGreySequenceMovie(path, c.codec, "yuv420p", 10, c.extra));
    auto movie = MovieDocument::open(path);
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->frameCount(), 10);
    for (int k : order) {
      const QImage frame = movie->frameAt(k * 60);
      ASSERT_FALSE(frame.isNull()) << k;
      // Lossy codecs are allowed a wider difference of 6 in the grey level, measured at the frame
      // centre.
      EXPECT_NEAR(qGray(frame.pixel(32, 24)), greyOf(k), 6) << "frame " << k;
    }
  }
}

// Stepping back from time 0 stays at 0.
TEST_F(MovieDocumentTest, StepsGoFrameByFrameAndStopAtTheEnds) {
  movie->stepBackward();
  EXPECT_EQ(movie->currentTime(), 0);
  // Frame 1 spans 60 to 119, so time 90 is inside it.
  movie->setCurrentTime(90);  // inside frame 1: back goes to its start
  movie->stepBackward();
  EXPECT_EQ(movie->currentTime(), 60);
  movie->stepForward();
  EXPECT_EQ(movie->currentTime(), 120);
  // The end position is the duration, 600, not the start of the last frame.
  movie->gotoEnd();
  EXPECT_EQ(movie->currentTime(), 600);
  movie->stepForward();
  EXPECT_EQ(movie->currentTime(), 600);
  // A time past the end is held at the duration.
  movie->setCurrentTime(5000);
  EXPECT_EQ(movie->currentTime(), 600);
}

// Cutting everything leaves an empty document. Its 600 units stay on the clipboard for the paste.
TEST_F(MovieDocumentTest, CutAllLeavesNothingAndPasteRestoresIt) {
  movie->selectAll();
  movie->cut();
  EXPECT_EQ(movie->duration(), 0);
  EXPECT_EQ(movie->frameCount(), 0);
  EXPECT_TRUE(movie->frameAt(0).isNull());
  movie->paste();
  EXPECT_EQ(movie->duration(), 600);
  EXPECT_TRUE(movie->isEdited());
  for (int k : {0, 4, 9}) EXPECT_NEAR(greyAt(movie->frameAt(k * 60)), greyOf(k), 3) << k;
}

// The selection is given as a start and a duration, so 120 + 120 covers times 120 to 239.
TEST_F(MovieDocumentTest, PasteInsertsAtTheCurrentTimeReplacingTheSelection) {
  movie->setSelection(120, 120);  // frames 2 and 3
  movie->copy();
  movie->setCurrentTime(0);
  movie->selectNone();
  // With no selection, the paste inserts 120 units at time 0, making the duration 600 + 120 = 720.
  // The pasted range becomes the selection, and the current time moves to its end, 120. The old
  // frame 0 now starts at 120.
  movie->paste();
  EXPECT_EQ(movie->duration(), 720);
  EXPECT_EQ(movie->selectionStart(), 0);
  EXPECT_EQ(movie->selectionDuration(), 120);
  EXPECT_EQ(movie->currentTime(), 120);
  EXPECT_NEAR(greyAt(movie->frameAt(0)), greyOf(2), 3);
  EXPECT_NEAR(greyAt(movie->frameAt(60)), greyOf(3), 3);
  EXPECT_NEAR(greyAt(movie->frameAt(120)), greyOf(0), 3);
  // With a selection, paste replaces it: frames 2 and 3 over the pasted pair at the start.
  movie->setSelection(0, 120);
  // The selection (0, 120) holds the pair pasted before. Replacing it with the same two frames
  // leaves the duration at 720.
  movie->paste();
  EXPECT_EQ(movie->duration(), 720);
  // Deleting the first 60 units removes the leading copy of frame 2, so the copy of frame 3 comes
  // first and the duration drops to 660.
  movie->setSelection(0, 60);
  movie->deleteSelection();
  EXPECT_EQ(movie->duration(), 660);
  EXPECT_NEAR(greyAt(movie->frameAt(0)), greyOf(3), 3);
}

// The range from 540 for 60 units is frame 9 alone. A default-constructed empty document pastes it
// as its single frame, so the clipboard is shared between documents.
TEST_F(MovieDocumentTest, TwoDocumentsShareTheClipboard) {
  movie->setSelection(540, 60);
  movie->copy();
  MovieDocument other;
  other.paste();
  EXPECT_EQ(other.frameCount(), 1);
  EXPECT_NEAR(greyAt(other.frameAt(0)), greyOf(9), 3);
}

TEST(MovieFiles, OnlyFilesWithDecodableVideoAreMovies) {
  const QString dir = pravella::test::home();
  QFile text(dir + "/notes.txt");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("hello, this is no movie\n");
  text.close();
  QFile empty(dir + "/empty.avi");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // A text file, an empty file, a missing path and the directory itself are all refused, and each
  // refusal must give a reason.
  for (const QString& path : {dir + "/notes.txt", dir + "/empty.avi", dir + "/missing.mov", dir}) {
    QString why;
    EXPECT_FALSE(MovieDocument::open(path, &why)) << path.toStdString();
    EXPECT_FALSE(why.isEmpty()) << path.toStdString();
  }
}

// A movie is told by its first bytes: the marks of the containers that carry video, not the
// brands of sound or still pictures in the same containers, nor text; the movies the tests write
// are movies by their heads too, and a file of a movie's name but other bytes is none.
TEST(MovieFiles, AMovieIsToldByItsHead) {
  // box builds an ISO box head: a big-endian size field of 24, then the four-byte type, the brand
  // and twelve zero bytes. With an empty brand, the zeros follow the type directly.
  auto box = [](const char* type, const char* brand) {
    return QByteArray("\0\0\0\x18", 4) + type + brand + QByteArray(12, '\0');
  };
  // Three 188-byte transport packets, each starting with the sync byte 0x47. The 200-byte cut
  // below keeps only the sync bytes at 0 and 188, and it must not count as a movie.
  QByteArray ts(3 * 188, '\0');
  for (int p : {0, 188, 376}) ts[p] = '\x47';
  const struct {
    const char* what;
    QByteArray head;
    bool movie;
  } cases[] = {
      {"QuickTime", box("ftyp", "qt  "), true},
      {"MP4", box("ftyp", "isom"), true},
      {"a movie atom first", box("moov", ""), true},
      {"MP4 sound", box("ftyp", "M4A "), false},
      {"HEIF picture", box("ftyp", "heic"), false},
      {"AVI", QByteArray("RIFF\0\0\0\0AVI LIST", 16), true},
      {"WAVE sound", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), false},
      {"Matroska", QByteArray("\x1A\x45\xDF\xA3\x01\0", 6), true},
      {"MPEG program stream", QByteArray("\0\0\x01\xBA\x44\0", 6), true},
      {"MPEG transport stream", ts, true},
      {"one transport packet", ts.left(200), false},
      {"FLV with video", QByteArray("FLV\x01\x05\0\0\0\x09", 9), true},
      {"FLV of sound", QByteArray("FLV\x01\x04\0\0\0\x09", 9), false},
      {"Ogg Theora", QByteArray("OggS\0\x02", 6) + QByteArray(22, '\0') + "\x80theora", true},
      {"Ogg Vorbis", QByteArray("OggS\0\x02", 6) + QByteArray(22, '\0') + "\x01vorbis", false},
      {"YUV4MPEG2", QByteArray("YUV4MPEG2 W16 H16"), true},
      {"text", QByteArray("hello, this is no movie\n"), false},
      {"nothing", QByteArray(), false},
  };
  // looksLikeMovieHead judges the given bytes alone, with no file or name involved.
  for (const auto& c : cases) EXPECT_EQ(pravella::movie::looksLikeMovieHead(c.head), c.movie) << c.what;

  const QString dir = pravella::test::home();
  ASSERT_TRUE(pravella::test::writeGreyMovie(dir + "/clip.avi", 2));
  ASSERT_TRUE(pravella::test::writeGreySequenceMovie(dir + "/clip.mkv", "ffv1", "yuv420p", 2));
  ASSERT_TRUE(pravella::test::writeManyFramesMovie(dir + "/clip.mov", 2));
  QFile named(dir + "/named.mov");
  ASSERT_TRUE(named.open(QIODevice::WriteOnly));
  named.write("hello, this is no movie\n");
  named.close();
  // isMovieFile must judge by the file's bytes. named.mov has a movie's extension but holds text,
  // so it is refused. So are a missing file and the directory path given by an empty name.
  for (const char* name : {"clip.avi", "clip.mkv", "clip.mov"})
    EXPECT_TRUE(MovieDocument::isMovieFile(dir + "/" + name)) << name;
  for (const char* name : {"named.mov", "missing.mov", ""})
    EXPECT_FALSE(MovieDocument::isMovieFile(dir + "/" + name)) << name;
}

// Every movie's frames come out in their own colours and at the size their pixels stand for,
// whatever the pixel format, the range and colour matrix the stream declares, and the width
// (odd, or no multiple of 16 pixels).
TEST(MovieFiles, FramesKeepTheirColoursAndProportionsInEveryPixelFormat) {
  // natural is the expected display size. For setsar 3/2, the 64 stored pixels stand for 64 x 3 /
  // 2 = 96, while the height stays 48.
  struct Case {
    const char* name;
    const char* codec;
    const char* pixelFormat;
    int width, height, frames;
    QStringList extra;
    QSize natural;
  };
  const QStringList bt709{"-vf",
                          "scale=out_color_matrix=bt709",
                          "-colorspace",
                          "bt709",
                          "-color_primaries",
                          "bt709",
                          "-color_trc",
                          "bt709"};
  const Case cases[] = {
      {"mjpeg444.avi", "mjpeg", "yuvj444p", 64, 48, 3, {}, {64, 48}},
      {"mjpeg422.avi", "mjpeg", "yuvj422p", 64, 48, 3, {}, {64, 48}},
      {"mjpeg420-odd.avi", "mjpeg", "yuvj420p", 65, 49, 3, {}, {65, 49}},
      {"ffv1-420.mkv", "ffv1", "yuv420p", 72, 40, 3, {}, {72, 40}},
      {"ffv1-444-one.mkv", "ffv1", "yuv444p", 64, 48, 1, {}, {64, 48}},
      {"ffv1-bgr0.mkv", "ffv1", "bgr0", 64, 48, 3, {}, {64, 48}},
      {"ffv1-709.mkv", "ffv1", "yuv420p", 64, 48, 3, bt709, {64, 48}},
      {"ffv1-full.mkv",
       "ffv1",
       "yuv444p",
       64,
       48,
       3,
       {"-vf", "scale=out_range=full", "-color_range", "pc"},
       {64, 48}},
      {"ffv1-wide-pixels.mkv", "ffv1", "yuv420p", 64, 48, 3, {"-vf", "setsar=3/2"}, {96, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = pravella::test::home() + "/" + c.name;
    ASSERT_TRUE(pravella::test::writeQuadrantMovie(path, c.codec, c.pixelFormat, c.width, c.height, c.frames,
                                                   c.extra));
    auto movie = MovieDocument::open(path);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->frameCount(), c.frames);
    EXPECT_EQ(movie->naturalSize(), c.natural);
    const QImage frame = movie->currentFrame();
    ASSERT_EQ(frame.size(), c.natural);
    // Odd q samples the right half and q of 2 or more samples the lower half, each at a quarter or
    // three quarters across. For the 65 x 49 case, q = 3 samples (195 / 4, 147 / 4) = (48, 36).
    // Each channel may differ by 12.
    for (int q = 0; q < 4; ++q) {
      const QPoint at(frame.width() * (q % 2 ? 3 : 1) / 4, frame.height() * (q < 2 ? 1 : 3) / 4);
      const QRgb got = frame.pixel(at);
      const auto& want = pravella::test::kQuadrantColours[q];
      EXPECT_NEAR(qRed(got), want[0], 12) << "quadrant " << q;
      EXPECT_NEAR(qGreen(got), want[1], 12) << "quadrant " << q;
      EXPECT_NEAR(qBlue(got), want[2], 12) << "quadrant " << q;
    }
  }
}

// Units are value x 600 / scale, rounded towards minus infinity. For example, 25/10 gives 1500,
// 2/1000 gives 1.2 and so 1, and -1/1000 gives -0.6 and so -1. INT64_MAX at scale 1 must come out
// as INT64_MAX, not wrap around.
TEST(MovieTimes, OtherScalesCountInSixHundredthsRoundedDown) {
  struct Case {
    std::int64_t value;
    std::int32_t scale;
    std::int64_t units;
  };
  const Case cases[] = {
      {1500, 600, 1500},   {25, 10, 1500},           {1, 1000, 0}, {2, 1000, 1}, {-1, 1000, -1},
      {90000, 90000, 600}, {INT64_MAX, 1, INT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(toMovieUnits(c.value, c.scale), c.units) << c.value << "/" << c.scale;
}

TEST(MovieStills, StillsLastTheirOwnDurations) {
  QImage red(8, 6, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  {
    // The buffer writes straight into png. Ending its scope closes it before png is handed to
    // appendStill.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
  }
  MovieDocument doc;
  // Each still lasts the duration given with it, so 300 + 200 = 500. The frame boundary falls at
  // 300.
  ASSERT_TRUE(doc.appendStill(png, 300));
  ASSERT_TRUE(doc.appendStill(png, 200));
  // Bytes that are not a picture are refused and add no frame, as the count of 2 below shows.
  EXPECT_FALSE(doc.appendStill("no picture", 100));
  EXPECT_EQ(doc.frameCount(), 2);
  EXPECT_EQ(doc.duration(), 500);
  EXPECT_EQ(doc.frameIndexAt(299), 0);
  EXPECT_EQ(doc.frameIndexAt(300), 1);
  EXPECT_EQ(doc.naturalSize(), QSize(8, 6));
  // Time 450 lies in the second still, from 300 to 499. That still is the same red picture.
  EXPECT_EQ(doc.frameAt(450).pixel(1, 1), QColor(Qt::red).rgb());
}

}  // namespace
