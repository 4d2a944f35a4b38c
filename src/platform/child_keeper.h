#pragma once
// What makes every child of the registry (child_processes.h) end with the application however
// the application ends, what it started included.
//
// Each child leads a process group of its own, and its leader gets SIGKILL from the kernel when
// the thread that started it dies (a parent-death signal): so the leader goes with a SIGKILL or
// a crash of the application. What the leader started (a converter's worker, a shell's job in
// the background) has no such signal and would go on under init, writing into the user's
// folders; but it stays in the leader's group whoever its parent becomes. The keeper is a small
// process of our own, forked from the application, that hears of each group as it is made
// (from the new child itself, before it runs its program) and, once the application is gone
// (it sees the application's end of their socket close, or its own parent change), ends every
// group still there: SIGTERM, then SIGKILL a moment later, and then itself.
//
// Rather than PR_SET_CHILD_SUBREAPER: orphans would come back to the application, to be waited
// for beside QProcess's own waiting, and when the application dies they would go to init all
// the same. A program that leaves its group on purpose (a daemon's setsid) is on its own, as a
// program of the user's handed over to the desktop is.

#include <sys/types.h>

namespace pravella::keeper {

// Starts the keeper of this process, once: main() calls it first thing, while the process is
// small (the keeper's copy of the memory stays the size it was then); the registry calls it
// before every child, and then it only starts one where this process has none yet (a test, a
// process forked from one that had it).
void start();

// In a new child between fork and exec (async-signal-safe): its group `group` is made.
void groupMade(pid_t group);

// The group's leader ended and what is left of the group is asked to end: the keeper kills it
// `graceMs` later should it still be there, whatever becomes of this process meanwhile.
void endGroupSoon(pid_t group, int graceMs);

// Whether a process of the group still runs (a zombie does not). Async-signal-safe.
bool groupRuns(pid_t group);

// The keeper's process, or 0 when it could not start. For tests.
pid_t keeperProcess();

}  // namespace pravella::keeper
