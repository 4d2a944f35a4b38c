#include "platform/write_aside.h"

#include "platform/read_aside.h"

namespace pravella {

std::shared_ptr<AsideWrite> AsideWrite::start(std::function<WriteResult()> write) {
  auto job = std::make_shared<AsideWrite>();
  // The answer on the GUI thread only wakes the wait.
  runAside<bool>(
      QCoreApplication::instance(),
      [job, write = std::move(write)] {
        job->result_ = write();
        job->finished_ = true;
        return true;
      },
      [](bool) {});
  return job;
}

const WriteResult& AsideWrite::outcome() {
  waitAnswering([this] { return finished_.load(); });
  return result_;
}

}  // namespace pravella
