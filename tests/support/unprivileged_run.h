#pragma once
// The superuser passes every permission test, and the tests run as root here: a test of what
// the modes forbid runs again in its own test program as the unprivileged user "nobody", for
// whom they hold. The nested run makes its own temporary home, as every test does.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pravella::test {

inline bool runningAsRoot() { return ::geteuid() == 0; }

// Runs the gtest `test` ("Suite.Name") of this program as "nobody"; its exit status (0 when it
// passed), or -1 when it did not end.
inline int rerunAsNobody(const QString& test) {
  QProcess child;
  child.setProgram(QCoreApplication::applicationFilePath());
  child.setArguments({QStringLiteral("--gtest_filter=") + test});
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setChildProcessModifier([] {
    constexpr gid_t kNoGroup = 65534;
    constexpr uid_t kNobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) ::_exit(120);
  });
  child.start();
  if (!child.waitForFinished(60000)) return -1;
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// A device node for a run as "nobody", who may make none: the superuser's part makes one (of
// /dev/null's numbers) in a folder open to all and runs `test` as nobody from the root folder
// (a test's own folders are closed to others); that run moves it where it wants it with
// `takeDevice`. -2 when no device can be made here (the test skips), else as rerunAsNobody.
inline constexpr char kDeviceForNobody[] = "PRAVELLA_TEST_DEVICE_FOR_NOBODY";

inline int rerunAsNobodyWithDevice(const QString& test) {
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/pravella-device-XXXXXX"));
  const QByteArray device = QFile::encodeName(shared.path() + QStringLiteral("/null"));
  if (!shared.isValid() || ::chmod(QFile::encodeName(shared.path()).constData(), 0777) != 0 ||
      ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    return -2;
  qputenv(kDeviceForNobody, device);
  const QString here = QDir::currentPath();
  QDir::setCurrent(QDir::rootPath());
  const int status = rerunAsNobody(test);
  QDir::setCurrent(here);
  qunsetenv(kDeviceForNobody);
  return status;
}

// The unprivileged run's part: the device handed over, moved to `path`. False when there is
// none (not such a run, or taken already by an earlier pass of this run).
inline bool takeDevice(const QString& path) {
  const QByteArray device = qgetenv(kDeviceForNobody);
  return !device.isEmpty() && ::rename(device.constData(), QFile::encodeName(path).constData()) == 0;
}

}  // namespace pravella::test
