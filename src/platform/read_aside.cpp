/*
 * Holds the single count of work running aside, and lets the GUI thread wait while events still
 * run.
 */
#include "platform/read_aside.h"

namespace pravella::aside_detail {

std::atomic<int>& going() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace pravella::aside_detail

namespace pravella {

// `over` is asked again only after some event wakes the loop.
void waitAnswering(const std::function<bool()>& over) {
  while (!over()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace pravella
