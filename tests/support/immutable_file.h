#pragma once
// A file no one can replace, rename, remove or write while the object lives, the superuser
// included: the file system's immutable mark (as chattr +i sets it). Setting it needs root and a
// file system that keeps the mark (ext4, xfs, btrfs, tmpfs of recent kernels); elsewhere `why()`
// says what was refused, for the test to skip with. The mark goes with the object, so that the
// test's temporary home can be removed.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace pravella::test {

class ImmutableFile {
 public:
  explicit ImmutableFile(const QString& path) : path_(path) {
    marked_ = mark(true);
    if (!marked_)
      why_ = QStringLiteral("no immutable mark on %1: %2")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  ~ImmutableFile() { lift(); }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  bool ok() const { return why_.isEmpty(); }
  const QString& why() const { return why_; }
  // Lifts the mark before the object goes.
  void lift() {
    if (marked_) marked_ = !mark(false);
  }

 private:
  bool mark(bool on) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
  }

  QString path_;
  QString why_;
  bool marked_ = false;
};

}  // namespace pravella::test
