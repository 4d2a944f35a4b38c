// Several starts of the application at once on one home, each a process of its own that looks
// for the kept copies to offer at the same moment: each copy is offered by one of them alone,
// which holds it while it lives; once that one is gone, the copy is offered again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "editors/recovered_edits.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/test_home.h"

namespace {

// A copy an instance that was killed left, with its note.
void leaveCopy(const QString& name) {
  const QString copy = pravella::paths::recovered() + "/" + name + " (recovered 2026-12-12 03.50.24).rtfd";
  QTextDocument doc;
  doc.setPlainText(name);
  ASSERT_TRUE(pravella::writeRtfdFile(copy, doc).ok);
  QFile note(pravella::paths::recovered() + "/." + name + " (recovered 2026-12-12 03.50.24).rtfd.from");
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write(
      (pravella::test::home() + "/Documents/diary/" + name + ".rtfd\n2026-12-12T03:50:24\nwhy: unsaved\n")
          .toUtf8());
}

TEST(StartsAtOnce, EachCopyIsOfferedByOneStartAloneUntilItEnds) {
  QDir().mkpath(pravella::paths::recovered());
  leaveCopy("Groceries");
  leaveCopy("Letter");
  constexpr int kStarts = 6;
  int go[2], told[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(done), 0);
  std::vector<pid_t> starts;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char byte = 0;
      // All look at once, on the parent's word.
      if (::read(go[0], &byte, 1) != 1) ::_exit(2);
      const QList<pravella::RecoveredEdit> offered = pravella::recoveredEditsToOffer();
      byte = static_cast<char>(offered.size());
      if (::write(told[1], &byte, 1) != 1) ::_exit(3);
      // The holds last while this start lives: until every start has looked.
      if (::read(done[0], &byte, 1) != 1) ::_exit(4);
      ::_exit(0);
    }
    starts.push_back(child);
  }
  const std::vector<char> word(kStarts, 'g');
  ASSERT_EQ(::write(go[1], word.data(), kStarts), kStarts);
  int offers = 0;
  for (int i = 0; i < kStarts; ++i) {
    char count = 0;
    ASSERT_EQ(::read(told[0], &count, 1), 1);
    offers += count;
  }
  // Two copies, each offered once in all.
  EXPECT_EQ(offers, 2);
  // While the starts live, nothing is left for another.
  EXPECT_TRUE(pravella::recoveredEditsToOffer().isEmpty());
  ASSERT_EQ(::write(done[1], word.data(), kStarts), kStarts);
  for (const pid_t child : starts) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // Their holds went with them.
  EXPECT_EQ(pravella::recoveredEditsToOffer().size(), 2);
  for (int fd : {go[0], go[1], told[0], told[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
