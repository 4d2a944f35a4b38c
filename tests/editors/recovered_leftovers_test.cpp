// What a kill leaves in the recovery folder while a copy is written, and what the next start
// makes of it before it offers anything: a whole copy halfway through its renames takes its
// place, anything less goes, a note without its copy goes, and whatever a living process is
// writing or holds stays as it is and is not offered. Each leftover state is built by hand
// (a table of cases); then real kills at every step of a copy's writing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <functional>
#include <memory>

#include "editors/recovered_edits.h"
#include "platform/held_paths.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "platform/save_steps.h"
#include "support/test_home.h"
#include "support/test_files.h"

namespace {

using pravella::test::writeFile;

namespace paths = pravella::paths;
std::string s(const QString& q) { return q.toStdString(); }

QString folder() { return paths::recovered(); }
QString at(const QString& name) { return folder() + "/" + name; }

const QString kCopy = "Shopping (recovered 2024-05-01 10.00.00).rtfd";
const QString kPlain = "Shopping (recovered 2024-05-01 10.00.00).txt";
const QString kCopyRtf = "Shopping (recovered 2024-05-01 10.00.00).rtf";
const QString kIntended = "/home/someone/Documents/diary/2024/05/01/Shopping.rtfd";

// A process number no process has: a child's, once it is reaped.
qint64 deadPid() {
  static const qint64 pid = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<qint64>(child);
  }();
  return pid;
}

QString temporaryOf(qint64 pid) { return pravella::save_steps::temporaryName(pid, "AbCdEf"); }

QByteArray rtf(const QString& text) { return "{\\rtf1\\ansi " + text.toUtf8() + "}"; }
void note(const QString& copy, const QString& extra = {}) {
  writeFile(at("." + copy + ".from"),
            kIntended.toUtf8() + "\n2024-05-01T10:00:00\n" + (extra.isEmpty() ? "" : extra.toUtf8() + "\n"));
}
// What a folder save leaves of its temporary: the package's text inside it.
void temporaryPackage(qint64 pid, const QString& text) {
  writeFile(at(temporaryOf(pid) + "/TXT.rtf"), rtf(text));
}
// The note a folder save writes once its temporary is whole: the name it is for.
void targetNote(qint64 pid, const QString& copy) {
  writeFile(at(temporaryOf(pid) + ".target"), copy.toUtf8());
}
void package(const QString& copy, const QString& text) { writeFile(at(copy + "/TXT.rtf"), rtf(text)); }

QString textOf(const QString& path) {
  QFileInfo info(path);
  if (info.isFile() && path.endsWith(".txt")) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  return pravella::plainTextOfRichTextFile(path);
}

// The offer, each as "name: text".
QStringList offered() {
  QStringList all;
  for (const pravella::RecoveredEdit& edit : pravella::recoveredEditsToOffer())
    all << QFileInfo(edit.path).fileName() + ": " + textOf(edit.path);
  return all;
}
// Everything the folder holds at its top, hidden entries too.
QStringList entries() {
  QStringList names =
      QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}
QString records() { return pravella::heldRecordsFolder("recovery"); }

struct Leftover {
  const char* name;
  std::function<void()> make;
  QStringList offered;                // "name: text"
  std::function<QStringList()> left;  // the folder's entries after the start's look, sorted
};

std::unique_ptr<pravella::HeldPath>& heldHere();

class RecoveryLeftovers : public testing::TestWithParam<Leftover> {};

TEST_P(RecoveryLeftovers, TheStartSettlesThemBeforeItOffers) {
  QDir().mkpath(folder());
  GetParam().make();
  EXPECT_EQ(offered(), GetParam().offered);
  EXPECT_EQ(entries(), GetParam().left());
  // A second look finds it settled.
  EXPECT_EQ(offered(), GetParam().offered);
  EXPECT_EQ(entries(), GetParam().left());
  heldHere().reset();
}

// A view's copy being written aside by the process `pid`, as its journal writes it: its
// staging folder, the copy n in it and the note that says it is wanted.
QString stagingOf(qint64 pid) { return at(".writing-" + QString::number(pid)); }
void stagedPackage(qint64 pid, const QString& text) {
  writeFile(stagingOf(pid) + "/1.rtfd/TXT.rtf", rtf(text));
}
void stagedNote(qint64 pid) {
  writeFile(stagingOf(pid) + "/1.from", kIntended.toUtf8() + "\n2024-05-01T10:00:00\nwhy: unsaved\n");
}

QStringList none() { return {}; }
QStringList copyAndNote() { return QStringList{"." + kCopy + ".from", kCopy}; }

// A process that lives through the test (the system's first): its temporaries are under way.
constexpr qint64 kLivingPid = 1;
// This process holds a record of `copy`, as a running Pravella holds its copies.
std::unique_ptr<pravella::HeldPath>& heldHere() {
  static std::unique_ptr<pravella::HeldPath> held;
  return held;
}
void holdHere(const QString& copy) { heldHere() = std::make_unique<pravella::HeldPath>(records(), at(copy)); }

const Leftover kLeftovers[] = {
    {"WholeTemporaryWithBothNotesIsCompleted",
     [] {
       temporaryPackage(deadPid(), "zword");
       targetNote(deadPid(), kCopy);
       note(kCopy, "why: unsaved");
     },
     {kCopy + ": zword"},
     copyAndNote},
    {"NoteAloneGoes", [] { note(kCopy); }, {}, none},
    {"TemporaryKilledWhileFilledGoesWithItsNote",
     [] {
       temporaryPackage(deadPid(), "zwo");
       note(kCopy);
     },
     {},
     none},
    {"PlainTemporaryKilledWhileWrittenGoesWithItsNote",
     [] {
       writeFile(at(temporaryOf(deadPid())), "zwo");
       note(kPlain);
     },
     {},
     none},
    {"ReplacementKilledBeforeItsExchangeKeepsTheWholeOldCopy",
     [] {
       package(kCopy, "old");
       temporaryPackage(deadPid(), "new");
       targetNote(deadPid(), kCopy);
       note(kCopy);
     },
     {kCopy + ": old"},
     copyAndNote},
    {"CompleteCopyAndAStaleTemporary",
     [] {
       package(kCopy, "whole");
       temporaryPackage(deadPid(), "half");
       note(kCopy);
     },
     {kCopy + ": whole"},
     copyAndNote},
    {"TargetNoteAloneGoes", [] { targetNote(deadPid(), kCopy); }, {}, none},
    {"PlainCopyIsOffered",
     [] {
       writeFile(at(kPlain), "zword");
       note(kPlain, "why: unsaved");
     },
     {kPlain + ": zword"},
     [] {
       return QStringList{"." + kPlain + ".from", kPlain};
     }},
    {"AUsersOwnSavingNamedFileStays",
     [] { writeFile(at(".saving-notes"), "mine"); },
     {},
     [] { return QStringList{".saving-notes"}; }},
    {"ALivingWritersTemporaryAndNoteStay",
     [] {
       holdHere(kCopy);
       temporaryPackage(kLivingPid, "zwo");
       note(kCopy);
     },
     {},
     [] {
       QStringList left{temporaryOf(kLivingPid), "." + kCopy + ".from"};
       left.sort();
       return left;
     }},
    {"ACopyALivingProcessHoldsIsNotOffered",
     [] {
       holdHere(kCopy);
       package(kCopy, "zword");
       note(kCopy, "why: unsaved");
     },
     {},
     copyAndNote},
    // What a view was writing aside when the kill came: finished when it was wanted, gone
    // when it was called off (a save had covered its text), left alone while its writer lives.
    {"ACopyAsideStillWantedIsFinished",
     [] {
       stagedPackage(deadPid(), "zword");
       stagedNote(deadPid());
     },
     {kCopy + ": zword"},
     copyAndNote},
    {"ACopyAsideCalledOffGoes", [] { stagedPackage(deadPid(), "stale"); }, {}, none},
    {"ACopyAsideTakingItsNameIsFinished",
     [] {
       stagedPackage(deadPid(), "zword");
       note(kCopy, "why: unsaved");
       writeFile(stagingOf(deadPid()) + "/1.for", kCopy.toUtf8());
     },
     {kCopy + ": zword"},
     copyAndNote},
    {"AReplacementAsideStillWantedTakesTheOldCopysPlace",
     [] {
       package(kCopy, "old");
       note(kCopy, "why: unsaved");
       stagedPackage(deadPid(), "new");
       stagedNote(deadPid());
       writeFile(stagingOf(deadPid()) + "/1.over", kCopy.toUtf8());
     },
     {kCopy + ": new"},
     copyAndNote},
    {"ACopyAsideKilledInItsOwnRenamesIsFinished",
     [] {
       writeFile(stagingOf(deadPid()) + "/" + temporaryOf(deadPid()) + "/TXT.rtf", rtf("zword"));
       writeFile(stagingOf(deadPid()) + "/" + temporaryOf(deadPid()) + ".target", "1.rtfd");
       stagedNote(deadPid());
     },
     {kCopy + ": zword"},
     copyAndNote},
    // A plain copy killed after its last byte, before its writer gave it its staged name: whole,
    // it is the copy; torn, it goes (the text typed since the copy before is what a kill costs).
    {"APlainCopyAsideKilledAfterItsLastByteIsFinished",
     [] {
       writeFile(stagingOf(deadPid()) + "/" + temporaryOf(deadPid()), rtf("{\\b z}word\\}\n") + "\n");
       stagedNote(deadPid());
     },
     {kCopyRtf + ": zword}"},
     [] { return QStringList{"." + kCopyRtf + ".from", kCopyRtf}; }},
    {"APlainCopyAsideKilledWhileItsBytesWereWrittenGoes",
     [] {
       writeFile(stagingOf(deadPid()) + "/" + temporaryOf(deadPid()), "{\\rtf1\\ansi {\\b z}wo");
       stagedNote(deadPid());
     },
     {},
     none},
    {"APlainCopyAsideEndingInAnEscapedBraceGoes",
     [] {
       writeFile(stagingOf(deadPid()) + "/" + temporaryOf(deadPid()), "{\\rtf1\\ansi zword\\}");
       stagedNote(deadPid());
     },
     {},
     none},
    {"ALivingViewsCopyAsideStays",
     [] {
       stagedPackage(kLivingPid, "zword");
       stagedNote(kLivingPid);
     },
     {},
     [] { return QStringList{".writing-" + QString::number(kLivingPid)}; }},
    // An earlier version marked a copy taken once it was shown and left: its text stands in
    // no document, so it is offered again.
    {"ACopyAnEarlierVersionMarkedTakenIsOfferedAgain",
     [] {
       package(kCopy, "zword");
       note(kCopy, "why: unsaved\ntaken: 2024-05-02T09:00:00");
     },
     {kCopy + ": zword"},
     copyAndNote},
};

INSTANTIATE_TEST_SUITE_P(Kill, RecoveryLeftovers, testing::ValuesIn(kLeftovers),
                         [](const testing::TestParamInfo<Leftover>& info) {
                           return std::string(info.param.name);
                         });

TEST(RecoveryName, IsTrimmedAndNeverHidden) {
  const QDateTime now(QDate(2024, 5, 1), QTime(10, 0, 0));
  EXPECT_EQ(s(pravella::recoveryName("/day/ zword.rtfd", now)), "zword (recovered 2024-05-01 10.00.00).rtfd");
  EXPECT_EQ(s(pravella::recoveryName("/day/zword  .rtfd", now)),
            "zword (recovered 2024-05-01 10.00.00).rtfd");
  EXPECT_EQ(s(pravella::recoveryName("/day/..profile.rtfd", now)),
            "__profile (recovered 2024-05-01 10.00.00).rtfd");
  EXPECT_EQ(s(pravella::recoveryName("/day/   .rtfd", now)), "Untitled (recovered 2024-05-01 10.00.00).rtfd");
  EXPECT_EQ(s(pravella::recoveryName("/day/Shopping.rtfd", now)),
            "Shopping (recovered 2024-05-01 10.00.00).rtfd");
}

// ---- real kills: a child writes copies as a view's journal does and is killed (SIGKILL) at
// its n-th file-changing step, for every n until a copy gets written whole.

int stepsLeft = 0;
void countDownThenDie() {
  if (--stepsLeft == 0) ::raise(SIGKILL);
}

const QString kDocument = "/nowhere/diary/2024/05/01/Notes.rtfd";

pravella::WriteResult writeText(const QString& path, const QString& text) {
  QTextDocument doc;
  doc.setPlainText(text);
  return pravella::writeRtfdFile(path, doc);
}

// Forks the child; true when it was killed, false when it wrote the copy whole. The document
// is made before the fork: the child only writes.
bool copyUntilKilled(int killAt, const QString& earlier, const QString& text) {
  QTextDocument doc;
  doc.setPlainText(text);
  const pid_t child = ::fork();
  if (child == 0) {
    stepsLeft = killAt;
    pravella::save_steps::setHook(countDownThenDie);
    const pravella::Recovery kept = pravella::writeRecoveryCopy(
        kDocument, earlier, "rtfd",
        [&doc](const QString& path) { return pravella::writeRtfdFile(path, doc); });
    ::_exit(kept.ok ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return false;
}

// A long text, so that the kill falls on a write of some size.
QString longText(const QString& word) { return QString("line of text\n").repeated(20000) + word; }

TEST(KilledWhileACopyIsWritten, TheNextStartOffersTheWholeCopyOrNothingAndLeavesNothingElse) {
  int kills = 0;
  for (int step = 1; step < 200; ++step) {
    QDir(folder()).removeRecursively();
    QDir(records()).removeRecursively();
    QDir().mkpath(folder());
    const bool killed = copyUntilKilled(step, {}, longText("zword"));
    QList<pravella::RecoveredEdit> edits = pravella::recoveredEditsToOffer();
    const std::string where = "killed at step " + std::to_string(step);
    if (edits.isEmpty()) {
      // Rolled back: nothing of it is left.
      EXPECT_TRUE(killed) << where;
      EXPECT_EQ(entries(), QStringList()) << where;
    } else {
      ASSERT_EQ(edits.size(), 1) << where;
      EXPECT_EQ(textOf(edits[0].path), longText("zword")) << where;
      EXPECT_EQ(s(edits[0].intended), s(kDocument)) << where;
      EXPECT_EQ(edits[0].reason, pravella::RecoveryReason::Unsaved) << where;
      const QString name = QFileInfo(edits[0].path).fileName();
      EXPECT_EQ(entries(), (QStringList{"." + name + ".from", name})) << where;
    }
    // The dead writer's records are gone with the look; the offer's own hold with the offer.
    edits.clear();
    EXPECT_TRUE(pravella::heldByTheLiving(records()).isEmpty()) << where;
    EXPECT_TRUE(QDir(records()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << where;
    if (!killed) break;
    ++kills;
  }
  EXPECT_GT(kills, 8);  // every step of the note and the package was met
}

TEST(KilledWhileACopyIsReplaced, TheNextStartOffersTheOldOrTheNewCopyWhole) {
  int kills = 0;
  for (int step = 1; step < 200; ++step) {
    QDir(folder()).removeRecursively();
    QDir(records()).removeRecursively();
    QDir().mkpath(folder());
    const pravella::Recovery first = pravella::writeRecoveryCopy(
        kDocument, {}, "rtfd", [](const QString& path) { return writeText(path, longText("old")); });
    ASSERT_TRUE(first.ok) << s(first.error);
    // The child replaces it, as the view's next copy does.
    const bool killed = copyUntilKilled(step, first.path, longText("new"));
    const std::string where = "killed at step " + std::to_string(step);
    pravella::settleRecoveryFolders();
    const QString name = QFileInfo(first.path).fileName();
    EXPECT_EQ(entries(), (QStringList{"." + name + ".from", name})) << where;
    const QString text = textOf(first.path);
    EXPECT_TRUE(text == longText("old") || text == longText("new")) << where << ": " << s(text.right(10));
    if (!killed) {
      EXPECT_EQ(text, longText("new")) << where;
    }
    pravella::removeRecoveryCopy(first.path);
    if (!killed) break;
    ++kills;
  }
  EXPECT_GT(kills, 8);
}

}  // namespace
