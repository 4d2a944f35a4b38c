// Built-ins of the letter S whose effect is a file or a setting read elsewhere rather than a
// result.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "diary/diary_globals.h"
#include "diary/program_settings.h"
#include "editors/dropped_files_path.h"
#include "editors/memo_run_settings.h"
#include "lang/builtins/startup.h"
#include "lang/executor.h"
#include "lang/stdlib/file_slots.h"
#include "lang/values.h"
#include "platform/notification_center.h"
#include "support/folder_snapshot.h"
#include "support/test_home.h"

namespace {

// Each test starts the interpreter and points current_fullPath at a fresh work folder under the
// test home, so bare names such as "m.txt" in a program resolve inside it and file() finds them
// there.
class LetterS : public testing::Test {
 protected:
  // vkStartUp must report 1 before any program is run; otherwise the fixture stops the test here.
  void SetUp() override {
    ASSERT_EQ(vkStartUp(), 1);
    folder = pravella::test::home() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(folder));
    current_fullPath = folder.toStdString();
  }
  // Both paths are cleared so later tests do not inherit this folder; vkPreferencesCPath is set
  // only by SetRememberStringKeepsTheTextAndWritesItsFile.
  void TearDown() override {
    current_fullPath.clear();
    vkPreferencesCPath.clear();
  }
  static std::string run(const std::string& program) { return pravella::runVkProgram(program).output(); }
  // An unreadable or absent file yields "<missing>", so a failed comparison shows that word
  // instead of an empty array.
  QByteArray file(const char* name) const {
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QString folder;
};

TEST_F(LetterS, SaveWritesNumbersWithTheSaveFormatAndStringsAsText) {
  ASSERT_EQ(run("save(|1.5, 2| |3, 4|, \"m.txt\"); save(\"hello\", \"s.txt\");"), ".OK.\n");
  // Rows are written one per line with tab-separated elements; the default format prints 1.5 and 2
  // without trailing zeros.
  EXPECT_EQ(file("m.txt"), QByteArray("1.5\t2\n3\t4\n"));
  EXPECT_TRUE(file("s.txt").startsWith("hello"));
  // setSaveFormat applies to later numeric saves: with "%.2f", 1.5 becomes 1.50 and 2 becomes
  // 2.00.
  ASSERT_EQ(run("setSaveFormat(\"%.2f\"); save(|1.5, 2|, \"f.txt\");"), ".OK.\n");
  EXPECT_EQ(file("f.txt"), QByteArray("1.50\t2.00\n"));
}

TEST_F(LetterS, SaveBWritesTheDoubleBinaryFileAndRawTypedElements) {
  ASSERT_EQ(run("saveB(|1.5, 2|, \"b.dat\");"), ".OK.\n");
  const QByteArray binary = file("b.dat");
  ASSERT_TRUE(binary.startsWith(kDoubleBinaryHeader));
  double last = 0;
  ASSERT_GE(binary.size(), 16);
  // The last element is the file's final 8 bytes, copied into a double in host byte order.
  std::memcpy(&last, binary.constData() + binary.size() - 8, 8);
  EXPECT_EQ(last, 2.0);

  // "short" writes each element as two little-endian bytes (1 as 01 00, -2 as fe ff); the fourth
  // argument 4 is a byte position, so p.dat starts with four zero bytes before 07 00.
  ASSERT_EQ(run("saveB(|1, -2|, \"r.dat\", \"short\"); saveB(|7|, \"p.dat\", \"short\", 4);"), ".OK.\n");
  EXPECT_EQ(file("r.dat"), QByteArray::fromHex("0100feff"));
  EXPECT_EQ(file("p.dat"), QByteArray::fromHex("000000000700"));

  // A % variable saved as "long" gives four bytes per element, with -2 as fe ff ff ff.
  ASSERT_EQ(run("a% = |1, -2|; saveB(a%, \"i.dat\", \"long\");"), ".OK.\n");
  EXPECT_EQ(file("i.dat"), QByteArray::fromHex("01000000feffffff"));
}

// A save onto a FIFO refuses with the reason and leaves the FIFO as it is, whichever save.
TEST_F(LetterS, SavesOntoAFifoAreRefusedAndLeaveIt) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/fifo1").constData(), 0600), 0);
  // The snapshot is taken after the FIFO exists and before any save, so it can be compared with
  // the folder after all three refusals.
  const auto before = pravella::test::FolderSnapshot::of(folder);
  for (const char* program : {"save(|3, 4|, \"fifo1\");", "saveB(|3, 4|, \"fifo1\");",
                              "saveB(|3, 4|, \"fifo1\", \"UChar\");"})
    EXPECT_EQ(run(program), "...<Error>...Cannot save \"fifo1\": it is not a regular file.\n.NO.\n") << program;
  EXPECT_TRUE(before.changedOnly());
  struct stat node {};
  // lstat examines the node itself, confirming it is still a FIFO and was not replaced by a
  // regular file.
  ASSERT_EQ(::lstat(QFile::encodeName(folder + "/fifo1").constData(), &node), 0);
  EXPECT_TRUE(S_ISFIFO(node.st_mode));
}

// A far byte position is a hole in the file: nothing the size of the file is built in memory,
// and the elements read back from there.
TEST_F(LetterS, SaveBAtAFarBytePositionWritesOnlyTheElements) {
  // Two doubles at byte 2147483646 end at 2147483646 + 16 = 2147483662, the reported length.
  // Reading from that position returns 1 and 2, while reading from 0 finds zeros in the hole.
  EXPECT_EQ(
      run("saveB(|1, 2|, \"far.bin\", \"double\", 2147483646); fileLength(\"far.bin\"); "
          "loadB(\"far.bin\", \"double\", |1, 2, 2147483646|); loadB(\"far.bin\", \"double\", |1, 2, 0|);"),
      "2147483662.0000\n    1.0000     2.0000\n    0.0000     0.0000\n.OK.\n");
  // An offset too large for any file is refused with its value; a negative one gets only the
  // generic form message.
  EXPECT_EQ(run("saveB(|1, 2|, \"far.bin\", \"double\", 1e+300);"),
            "...<Error>...Invalid arguments: the offset is 1e+300, past the largest offset a file can "
            "have.\n.NO.\n");
  EXPECT_EQ(run("saveB(|1, 2|, \"far.bin\", \"double\", -3);"),
            "...<Error>...invalid form structure\n.NO.\n");
  // The refused saves left the file as it was.
  EXPECT_EQ(QFile(folder + QStringLiteral("/far.bin")).size(), 2147483662);
}

TEST_F(LetterS, SaveShiftJISWritesShiftJISBytes) {
  // Each kanji takes two bytes in Shift JIS and "a" one, giving five bytes.
  ASSERT_EQ(run("saveShiftJIS(\"日本a\", \"j.txt\");"), ".OK.\n");
  EXPECT_EQ(file("j.txt"), QByteArray::fromHex("93fa967b61"));
  // What Shift JIS lacks is written as "?", and the result says how much.
  EXPECT_EQ(run("saveShiftJIS(\"a€b€\", \"e.txt\");"),
            "saveShiftJIS: 2 characters Shift JIS lacks were written as \"?\".\n.OK.\n");
  EXPECT_EQ(file("e.txt"), "a?b?");
  // A missing folder produces two lines: the system's reason for the path, then the built-in's own
  // message.
  EXPECT_EQ(run("saveShiftJIS(\"x\", \"no/such/folder/j.txt\");"),
            "...<Error>...Cannot save \"no/such/folder/j.txt\": No such file or directory\n"
            "...<Error>...Can not write TEXT(ShiftJIS)\n.NO.\n");
}

TEST_F(LetterS, SystemRunsTheCommandLineWithoutAShell) {
  // The words reach the program as they stand: "> file" is two arguments for echo, not a
  // redirection, and the exit status does not fail the built-in.
  ASSERT_EQ(run("system(\"touch made.txt '>' \\\"two words\\\"\"); system(\"sh -c 'exit 3'\");"), ".OK.\n");
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/made.txt")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/>")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/two words")));
  // A program that cannot be found fails with the execvp reason.
  EXPECT_EQ(run("system(\"no-such-program-of-pravella\");"),
            "...<Error>...Can not execute [no-such-program-of-pravella]: execvp: No such file or "
            "directory.\n.NO.\n");
}

TEST_F(LetterS, SettingsReachTheirReaders) {
  ASSERT_EQ(
      run("setGnuplotGraphWidth(2.5); setInternetWordSearch(0.5); setDropedFilesPathOnAmMode(\"/a/b\");"),
      ".OK.\n");
  EXPECT_EQ(gnuplotGraphWidth.load(), 2.5);
  // 0.5 is taken as on (status 1), and 0 turns it off again.
  EXPECT_EQ(internetWordSearchStatus(), 1);
  EXPECT_EQ(dragedFilePathString(), "/a/b");
  ASSERT_EQ(run("setInternetWordSearch(0);"), ".OK.\n");
  EXPECT_EQ(internetWordSearchStatus(), 0);

  // Fewer colours than the table holds replace only the first ones.
  const TableColors15 before = monthTableColor();
  // Two rows of three set only indices 0 to 5; indices 6 to 14 must keep their earlier values.
  ASSERT_EQ(run("setMonthTableColor(|0.1, 0.2, 0.3| |0.4, 0.5, 0.6|);"), ".OK.\n");
  const TableColors15 after = monthTableColor();
  EXPECT_FLOAT_EQ(after[0], 0.1f);
  EXPECT_FLOAT_EQ(after[5], 0.6f);
  for (int i = 6; i < 15; ++i) EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(LetterS, SetRememberStringKeepsTheTextAndWritesItsFile) {
  // The preferences path is pointed at the work folder so that rememberString.txt lands where
  // file() reads.
  vkPreferencesCPath = folder.toStdString();
  ASSERT_EQ(run("setRememberString(\"note 日本\");"), ".OK.\n");
  EXPECT_EQ(rememberString(), "note 日本");
  EXPECT_EQ(file("rememberString.txt"), QByteArray("note 日本"));
}

TEST_F(LetterS, SetDocBGColorAsksTheDocumentViewToRedraw) {
  // Without a document view the request fails instead of pretending.
  EXPECT_NE(run("setDocBGColor(|1, 1, 1| |1, 1, 1| |1, 1, 1|);").find(".NO."), std::string::npos);
  QStringList seen;
  auto& center = pravella::NotificationCenter::defaultCenter();
  // PostingThread delivery records the text before run returns; the observer is removed before the
  // test ends, since it captures the local list seen by reference.
  const auto id = center.addObserver(
      QStringLiteral("cal_dispDocumentView"), nullptr, [&](pravella::Notification& n) { seen << n.text; },
      pravella::Delivery::PostingThread);
  EXPECT_EQ(run("setDocBGColor(|0.5, 1, 1| |1, 1, 1| |1, 1, 0.25|);"), ".OK.\n");
  center.removeObserver(id);
  EXPECT_EQ(seen, QStringList{QStringLiteral(" ")});
  EXPECT_FLOAT_EQ(DocBGColor()[0], 0.5f);
  // Three rows of three make nine values; index 8 is the third value of the last row.
  EXPECT_FLOAT_EQ(DocBGColor()[8], 0.25f);
}

TEST_F(LetterS, ProcessIndicatorPostsItsRangeAndValue) {
  QStringList seen;
  auto& center = pravella::NotificationCenter::defaultCenter();
  const auto id = center.addObserver(
      QString::fromLatin1(kProcessIndicator), nullptr, [&](pravella::Notification& n) { seen << n.text; },
      pravella::Delivery::PostingThread);
  // setProcessIndicator posts the range alone, and setProcessIndicatorValue posts the range
  // followed by the value.
  EXPECT_EQ(run("setProcessIndicator(|0, 100|); setProcessIndicatorValue(0);"), ".OK.\n");
  center.removeObserver(id);
  // The range alone, then the value.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("0\t100"), QStringLiteral("0\t100\t0")}));
}

}  // namespace
