#include "platform/file_copy.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace pravella {

namespace {

// Not an errno: the entry became something else than a file between the walk and its copy.
constexpr int kNoLongerAFile = -1;

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QString shown(const QByteArray& path) { return QFile::decodeName(path); }
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("named pipe");
  if (S_ISSOCK(mode)) return QStringLiteral("socket");
  if (S_ISCHR(mode)) return QStringLiteral("character device");
  if (S_ISBLK(mode)) return QStringLiteral("block device");
  return QStringLiteral("special file");
}

// Only a process with the right to make device nodes can make a device anew; anyone can make a
// pipe or a socket's node.
bool mayMakeDevices() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_MKNOD)].effective & CAP_TO_MASK(CAP_MKNOD)) != 0;
}

std::vector<QByteArray> entriesOf(const QByteArray& folder, int* error) {
  std::vector<QByteArray> names;
  DIR* dir = ::opendir(folder.constData());
  if (!dir) {
    *error = errno;
    return names;
  }
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  *error = errno;
  ::closedir(dir);
  return names;
}

// The walk before the copy: every entry is looked at (never followed, never opened), so that
// what cannot be read or made is refused before anything is made.
QString survey(const QByteArray& path, bool devices) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0)
    return QStringLiteral("\"%1\" cannot be read: %2").arg(shown(path), systemReason(errno));
  if (S_ISLNK(st.st_mode)) return {};
  if ((S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) && !devices)
    return QStringLiteral("\"%1\" is a %2, which cannot be made anew here (%3)")
        .arg(shown(path), kindOf(st.st_mode), systemReason(EPERM));
  if (S_ISREG(st.st_mode) && ::access(path.constData(), R_OK) != 0)
    return QStringLiteral("\"%1\" cannot be read: %2").arg(shown(path), systemReason(errno));
  if (!S_ISDIR(st.st_mode)) return {};
  int error = 0;
  const std::vector<QByteArray> names = entriesOf(path, &error);
  if (error != 0) return QStringLiteral("\"%1\" cannot be read: %2").arg(shown(path), systemReason(error));
  for (const QByteArray& name : names)
    if (QString why = survey(path + '/' + name, devices); !why.isEmpty()) return why;
  return {};
}

// Takes away what a failed copy made; its folders were made by this process and may have
// taken the original's read-only mode already.
void removeMade(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.constData());
    return;
  }
  ::chmod(path.constData(), 0700);
  int error = 0;
  for (const QByteArray& name : entriesOf(path, &error)) removeMade(path + '/' + name);
  ::rmdir(path.constData());
}

bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// The bytes of `in` into `out`: in the kernel where it can, else through a buffer.
bool copyBytes(int in, int out) {
  for (bool kernel = true;;) {
    if (kernel) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return false;
      kernel = false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!writeAll(out, buffer.data(), n)) return false;
    }
  }
}

// A file's bytes, mode and times. Opened without waiting: should the entry have become a pipe
// since the walk, the open returns at once and the copy is refused.
int copyFile(const QByteArray& from, const QByteArray& to) {
  const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = !S_ISREG(st.st_mode) && st.st_mode != 0 ? kNoLongerAFile : errno;
    ::close(in);
    return error;
  }
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  int error = copyBytes(in, out) ? 0 : errno;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0)) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  return error;
}

// A link is copied as the text it holds: a relative one keeps pointing beside itself (into
// the copy, not back into the original), whatever disk the copy lands on.
int copyLink(const QByteArray& from, const QByteArray& to) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t n = ::readlink(from.constData(), text.data(), text.size());
  if (n < 0) return errno;
  if (static_cast<size_t>(n) >= text.size()) return ENAMETOOLONG;
  return ::symlink(std::string(text.data(), static_cast<size_t>(n)).c_str(), to.constData()) == 0 ? 0 : errno;
}

// Copies `from` to `to`; on failure `failed` is the source entry that failed and the result
// its error.
int copyEntry(const QByteArray& from, const QByteArray& to, QByteArray& failed) {
  failed = from;
  struct stat st {};
  if (::lstat(from.constData(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return copyLink(from, to);
  if (S_ISREG(st.st_mode)) return copyFile(from, to);
  if (!S_ISDIR(st.st_mode))
    return ::mknod(to.constData(), (st.st_mode & S_IFMT) | (st.st_mode & 07777), st.st_rdev) == 0 ? 0 : errno;
  // Writable while it is filled; the original's mode and time once it is whole.
  if (::mkdir(to.constData(), 0700) != 0) return errno;
  int error = 0;
  for (const QByteArray& name : entriesOf(from, &error))
    if (const int e = copyEntry(from + '/' + name, to + '/' + name, failed)) return e;
  failed = from;
  if (error != 0) return error;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (::chmod(to.constData(), st.st_mode & 07777) != 0) return errno;
  ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
  return 0;
}

}  // namespace

QString uncopyableEntry(const QString& from) { return survey(native(from), mayMakeDevices()); }

EntryCopy copyRecursively(const QString& from, const QString& to) {
  if (QString why = uncopyableEntry(from); !why.isEmpty()) return {false, why};
  const QByteArray target = native(to);
  QByteArray failed;
  const int error = copyEntry(native(from), target, failed);
  if (error == 0) return {true, {}};
  // Nothing was there before (every entry is made exclusively): all of it is this copy's.
  if (error != EEXIST || failed != native(from)) removeMade(target);
  if (error == kNoLongerAFile)
    return {false,
            QStringLiteral("\"%1\" is no longer a file: it changed while it was copied").arg(shown(failed))};
  return {false, QStringLiteral("\"%1\" cannot be copied: %2").arg(shown(failed), systemReason(error))};
}

}  // namespace pravella
