// Reading tnftp's output: listing lines, entry names, the current directory, failures.

#include <gtest/gtest.h>

#include "net/ftp/ftp_listing.h"

using namespace pravella::ftp;

namespace {

// A blank ends each field, and one blank ends the time field, so any further blanks start the
// name. A tab between fields gives no entry. Only a link line ("l") cuts its name at " -> ", and a
// link with an empty name before its arrow is dropped. A trailing CR is taken off the name.
TEST(FtpListing, NamesFromLines) {
  const struct {
    const char* line;
    const char* name;  // nullptr: skipped
  } cases[] = {
      {"drwxr-xr-x    2 ftp      ftp          4096 Jan 01  2020 pub", "pub"},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00 my notes.txt", "my notes.txt"},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00 two  blanks ", "two  blanks "},
      {"lrwxrwxrwx 1 u g 4 Mar 3 10:00 link -> target/x", "link"},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00 a -> b", "a -> b"},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00", nullptr},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00   ", nullptr},
      {"-rw-r--r--\t1 u g 12 Mar 3 10:00 tabbed", nullptr},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00 |x", "|x"},
      {"-rw-r--r-- 1 u g 12 Mar 3 10:00 name\r", "name"},
      // One blank ends the time field; the blanks after it begin the name.
      {"-rw-r--r--   1 root     root  9 Dec 11 01:59  lead.txt", " lead.txt"},
      {"-rw-r--r--   1 root     root  9 Dec 11 01:59 lead.txt", "lead.txt"},
      {"drwxr-xr-x 2 ftp ftp 4096 Jan  1  2020   two", "  two"},
      {"lrwxrwxrwx 1 u g 4 Mar 3 10:00  sp -> x", " sp"},
      {"lrwxrwxrwx 1 u g 4 Mar 3 10:00 sp  -> x", "sp "},
      // A link with nothing before its arrow names no entry.
      {"lrwxrwxrwx 1 u g 4 Mar 3 10:00  -> target", nullptr},
      {"lrwxrwxrwx 1 u g 4 Mar 3 10:00   -> target", nullptr},
  };
  for (const auto& k : cases) {
    // Each line gets its feed, because a last line without one is not parsed.
    const QVector<Entry> e = parseListing(QString(k.line) + "\n");
    if (!k.name) {
      EXPECT_TRUE(e.isEmpty()) << k.line;
      continue;
    }
    ASSERT_EQ(e.size(), 1) << k.line;
    EXPECT_EQ(e[0].name, QString(k.name));
  }
}

TEST(FtpListing, LastLineWithoutLineFeedIsNotExamined) {
  const QVector<Entry> e = parseListing(
      "-rw-r--r-- 1 u g 1 Mar 3 10:00 first\n"
      "-rw-r--r-- 1 u g 1 Mar 3 10:00 second");
  // Only the fed line is parsed, and an entry's line holds the text without its feed.
  ASSERT_EQ(e.size(), 1);
  EXPECT_EQ(e[0].name, "first");
  EXPECT_EQ(e[0].line, "-rw-r--r-- 1 u g 1 Mar 3 10:00 first");
}

TEST(FtpListing, FilterKeepsOnlyListingKinds) {
  const QString out =
      "Connected to h.\n220 hi\n331 pw\n230 ok\ndrwx 1 u g 0 Jan 1 2020 d\n-rw 1 u g 0 Jan 1 2020 f\n"
      "lrw 1 u g 0 Jan 1 2020 l -> f\nbrw\ncrw\nsrw\nwrw\nRemote system type\n226 done\n";
  // Lines are kept by their first character, so even "brw", too short to parse, stays, while the
  // server's replies and chatter go.
  EXPECT_EQ(listingLines(out), QStringList({"drwx 1 u g 0 Jan 1 2020 d", "-rw 1 u g 0 Jan 1 2020 f",
                                            "lrw 1 u g 0 Jan 1 2020 l -> f", "brw", "crw", "srw", "wrw"}));
}

TEST(FtpListing, HiddenEntriesGoButTheWayUp) {
  const QVector<Entry> all = {{"l1", "."}, {"l2", ".."}, {"l3", ".profile"}, {"l4", "pub"}};
  // Names starting with a dot go, "." among them, but ".." stays so the way up can still be shown.
  const QVector<Entry> kept = withoutHidden(all);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].name, "..");
  EXPECT_EQ(kept[1].name, "pub");
}

// Both forms are read: tnftp's "Remote directory:" line and a 257 reply, where the quoted path has
// "" for one quote. The last mention wins, whatever its form, and a 257 without quotes gives
// nothing.
TEST(FtpListing, CurrentDirectoryForms) {
  const struct {
    const char* output;
    const char* dir;  // nullptr: none
  } cases[] = {
      {"a\nb\nRemote directory: /pub/x\n221 Goodbye.\n", "/pub/x"},
      {"Remote directory: /a\nRemote directory: /b c\n", "/b c"},
      {"257 \"/pub\" is the current directory.\n", "/pub"},
      {"257 \"/a \"\"q\"\"\" ok\n", "/a \"q\""},
      {"257 \"/one\" x\n257 \"/two\" y\n", "/two"},
      {"257 \"/r\" x\nRemote directory: /tn\n", "/tn"},
      {"257 unquoted\n", nullptr},
      {"230 Login ok\n", nullptr},
      {"", nullptr},
  };
  for (const auto& k : cases) {
    const auto d = currentDirectory(k.output);
    if (!k.dir) {
      EXPECT_FALSE(d.has_value()) << k.output;
    } else {
      ASSERT_TRUE(d.has_value()) << k.output;
      EXPECT_EQ(*d, QString(k.dir));
    }
  }
}

// A 4xx or 5xx reply fails, the "421-" continuation form included, and so do "Not connected." and
// tnftp's "ftp:" errors. A 550 inside a listing line is not a reply, and neither is the four-digit
// 5500.
TEST(FtpListing, FailureReplies) {
  const struct {
    const char* output;
    bool failed;
  } cases[] = {
      {"220 hi\n230 ok\n226 done\n221 bye\n", false},
      {"530 Login incorrect.\n", true},
      {"550 No such file or directory.\n", true},
      {"421-closing\n", true},
      {"Not connected.\n", true},
      {"ftp: Can't connect to `h:21': Connection refused\n", true},
      {"-rw 1 u g 550 Jan 1 2020 550 x\n", false},
      {"5500 bytes\n", false},
  };
  for (const auto& k : cases) EXPECT_EQ(outputReportsFailure(k.output), k.failed) << k.output;
}

TEST(FtpListing, ResultTextStopsAtNulAndRefusesBadUtf8) {
  // The text ends at the first NUL, and a result that is not valid UTF-8 comes back empty rather
  // than cut short.
  EXPECT_EQ(resultText(QByteArray("ab\0cd", 5)), "ab");
  EXPECT_EQ(resultText("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_TRUE(resultText("bad \xff byte").isEmpty());
}

TEST(FtpListing, JoinRemote) {
  const struct {
    const char *dir, *name, *joined;
  } cases[] = {
      {"/pub", "x", "/pub/x"}, {"/pub/", "x", "/pub/x"},  {"/", "x", "/x"}, {"pub", "x/", "pub/x"},
      {"~/", "x", "~/x"},      {"/pub", "..", "/pub/.."}, {"", "x", "x"},
  };
  // One slash joins the parts: a trailing slash on the folder is not doubled, one on the name is
  // dropped, an empty folder gives the name alone, and ".." is kept as it is.
  for (const auto& k : cases)
    EXPECT_EQ(joinRemote(k.dir, k.name), QString(k.joined)) << k.dir << " " << k.name;
}

}  // namespace

// A folder of a million entries: the entries up to the last one shown are kept, hidden ones
// among them, and all are counted; neither hidden ones nor the way up count against the table.
TEST(FtpListing, AHugeListingKeepsTheEntriesShownAndCountsTheRest) {
  QString out = QStringLiteral("Connected to h.\n230 ok\n-rw 1 u g 0 Jan 1 2020 .profile\r\n");
  // Room is reserved up front so that a million appends do not keep regrowing the string.
  out.reserve(64 * 1000000);
  for (int i = 0; i < 1000000; ++i)
    out += QStringLiteral("-rw-r--r-- 1 owner group 12 Jan 01 00:00 f%1\r\n").arg(i, 7, 10, QLatin1Char('0'));
  out += QStringLiteral("226 done\n");
  // With 3 shown, the entries are .profile, which is hidden and not shown, and f0000000 to
  // f0000002, four in all. total counts the million f entries and not .profile; each kept line
  // loses its CR.
  const ListedEntries listed = listedEntries(out, 3);
  EXPECT_EQ(listed.total, 1000000);
  EXPECT_TRUE(listed.more);
  ASSERT_EQ(listed.entries.size(), 4);
  EXPECT_EQ(listed.entries[0].name, ".profile");
  EXPECT_EQ(listed.entries[3].name, "f0000002");
  EXPECT_EQ(listed.entries[3].line, "-rw-r--r-- 1 owner group 12 Jan 01 00:00 f0000002");

  // As many as are shown, or fewer: all of them, nothing more.
  const ListedEntries small = listedEntries(
      "drwx 1 u g 0 Jan 1 2020 ..\n-rw 1 u g 0 Jan 1 2020 a\n-rw 1 u g 0 Jan 1 2020 .b\n", 2);
  EXPECT_EQ(small.total, 2);
  EXPECT_FALSE(small.more);
  EXPECT_EQ(small.entries.size(), 3);
}

// What the filter keeps of a listing run, line by line as it comes, gives the entries, the
// total and the "more" of the whole output, whatever it holds past the entries shown: hidden
// entries, chatter, the server's last replies, CRs, a last line without its feed, a NUL or
// text that is no UTF-8 (where the text ends).
TEST(FtpListing, TheFilterKeepsWhatTheListingOfTheWholeOutputGives) {
  const auto entry = [](const char* name) {
    return QByteArray("-rw-r--r-- 1 u g 12 Jan 01 00:00 ") + name + "\r\n";
  };
  // The literal holds a NUL inside a line; sizeof - 1 drops only the terminating NUL, so the bytes
  // "y\n" after the inner NUL go in too.
  static const char kNul[] = "-rw 1 u g 1 Jan 1 00:00 z\0y\n";
  QByteArray many;
  for (int i = 0; i < 50; ++i) many += entry(QByteArray("f" + QByteArray::number(i)).constData());
  const struct {
    const char* name;
    QByteArray output;
  } cases[] = {
      {"few", "Connected.\n230 in\n" + entry("a") + entry(".h") + "226 done\n"},
      {"many", "230 in\n" + entry(".profile") + many + entry(".late") + "chatter\n226 done\n"},
      {"hidden around the last shown", entry("a") + entry(".x") + entry("b") + entry(".y") + entry("c") + many},
      {"no feed at the end", many + "226 done"},
      {"a NUL", entry("a") + entry("b") + QByteArray(kNul, sizeof kNul - 1) + many},
      {"no UTF-8", entry("a") + entry("b") + "-rw 1 u g 1 Jan 1 00:00 \xff\xfe\n" + many},
      {"a name after the count", many + entry("zz") + "550 gone\n"},
  };
  // Every case runs at 1, 2 and 10 shown. The output goes to ListingFilter in slices that each end
  // at a feed, the last slice running to the end. What the filter keeps must list like the whole
  // output: the same entry lines and the same more, with the kept total plus dropped() equal to
  // the whole total.
  for (const int shown : {1, 2, 10}) {
    for (const auto& c : cases) {
      ListingFilter filter(shown);
      QByteArray kept;
      for (qsizetype from = 0; from < c.output.size();) {
        qsizetype feed = c.output.indexOf('\n', from);
        const qsizetype end = feed < 0 ? c.output.size() : feed + 1;
        const QByteArrayView line(c.output.constData() + from, end - from);
        if (filter.keep(line)) kept += line;
        from = end;
      }
      const ListedEntries whole = listedEntries(resultText(c.output), shown);
      const ListedEntries fromKept = listedEntries(resultText(kept), shown);
      EXPECT_EQ(fromKept.total + filter.dropped(), whole.total) << c.name << " " << shown;
      EXPECT_EQ(fromKept.more, whole.more) << c.name << " " << shown;
      ASSERT_EQ(fromKept.entries.size(), whole.entries.size()) << c.name << " " << shown;
      for (qsizetype i = 0; i < whole.entries.size(); ++i)
        EXPECT_EQ(fromKept.entries[i].line, whole.entries[i].line) << c.name << " " << shown;
      // Dropping lines must not change whether the output reports a failure.
      EXPECT_EQ(outputReportsFailure(resultText(kept)), outputReportsFailure(resultText(c.output))) << c.name;
      // The kept text stays under 40 × 64 + 200 = 2,760 bytes in every case.
      EXPECT_LT(kept.size(), 40 * 64 + 200) << c.name << " " << shown;
    }
  }
}
