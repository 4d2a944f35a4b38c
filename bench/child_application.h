#pragma once
// A benchmark's child process that runs the application: a home of its own, the language
// started, and one QApplication for the rest of the process, which every case leaves with
// _Exit.

#include <QApplication>

#include <cstdlib>
#include <string>

#include "child_home.h"
#include "slow_events.h"
#include "lang/builtins/startup.h"

inline void startChildApplication(const std::string& home, const char* name) {
  useChildHome(home);
  if (vkStartUp() != 1) std::_Exit(2);
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  static auto* app = new TimedApplication(argc, argv);
  (void)app;
  QApplication::setQuitOnLastWindowClosed(false);
}
