#pragma once
// A write that may take long (a document of megabytes), done on a thread of its own while the
// window answers (read_aside.h waitAnswering): a signal that comes meanwhile is taken up at
// once, and the end it starts finds the write under way. Whoever needs it over first, the save
// that began it or the end that came in during its wait, waits for it; neither writes again.

#include <atomic>
#include <functional>
#include <memory>

#include "platform/atomic_file.h"

namespace pravella {

class AsideWrite {
 public:
  // `write` runs on a thread of its own: it reads only what it was given.
  static std::shared_ptr<AsideWrite> start(std::function<WriteResult()> write);

  // Its outcome, once it is over; the window answers while it is waited for. GUI thread.
  const WriteResult& outcome();

 private:
  std::atomic<bool> finished_{false};
  WriteResult result_;  // written by the thread before `finished_`
};

}  // namespace pravella
