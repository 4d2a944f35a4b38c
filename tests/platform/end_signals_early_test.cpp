// A signal that comes while the application is still starting is taken up once its end can run.

#include <gtest/gtest.h>

#include <csignal>

#include "platform/end_signals.h"
#include "support/wait_for.h"

namespace {

TEST(EarlyEndSignals, ASignalBeforeTheEndIsWiredEndsOnceItIs) {
  for (const int signal : pravella::EndSignals::kSignals) {
    SCOPED_TRACE(signal);
    pravella::catchEndSignalsEarly();
    // Without the early catch the default action ends this test's process here.
    ASSERT_EQ(::raise(signal), 0);
    int taken = 0;
    int times = 0;
    {
      pravella::EndSignals ends([&](int s) { taken = s, ++times; }, nullptr, 600000);
      ASSERT_TRUE(pravella::test::becomesTrue([&] { return taken != 0; }, 20000));
      EXPECT_EQ(taken, signal);
      // A second signal after the wiring is one more request, not the early one again.
      ASSERT_EQ(::raise(signal), 0);
      ASSERT_TRUE(pravella::test::becomesTrue([&] { return times == 2; }, 20000));
    }
    EXPECT_EQ(times, 2);
    // Once the end is unwired the signal has its default action again, not the noting one.
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

}  // namespace
