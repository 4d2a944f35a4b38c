/*
 * Reads regular files under a size bound and gives the user a reason when it will not. openRegular
 * opens without blocking, checks through fstat that the descriptor is a regular file, then makes
 * it blocking again. readBounded and openRegularFile both build on it: the first fills a buffer
 * sized from the measured size through fill; the second hands the open descriptor to
 * OpenedRegularFile, which owns and closes it. Each refusal carries a ReadRefusal kind and a
 * sentence made by refused.
 */
#include "platform/bounded_read.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace pravella {
namespace {

// The sentence names the path and the reason, such as: Cannot read "a.txt": it is too large.
BoundedRead refused(ReadRefusal why, const QString& path, const QString& what) {
  BoundedRead r;
  r.refusal = why;
  r.error = QStringLiteral("Cannot read \"%1\": %2").arg(path, what);
  return r;
}

}  // namespace

bool isRegularFile(const QString& path) {
  struct stat info {};
  // stat follows links, so a link to a regular file counts; a name stat cannot reach gives false.
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString specialFileKind(const QString& path) {
  struct stat info {};
  // A name that leads nowhere gives an empty kind, as a file or a folder does.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  if (S_ISFIFO(info.st_mode)) return QStringLiteral("named pipe");
  if (S_ISCHR(info.st_mode)) return QStringLiteral("character device");
  if (S_ISBLK(info.st_mode)) return QStringLiteral("block device");
  if (S_ISSOCK(info.st_mode)) return QStringLiteral("socket");
  return {};
}

QString specialFileRefusal(const QString& name, const QString& kind) {
  return QStringLiteral("%1 is a %2, which is not opened.").arg(name, kind);
}

namespace {

// Opens `path` for reading when it is a regular file: non-blocking, so that opening a named
// pipe with no writer returns at once. -1 with `refusal` set otherwise.
int openRegular(const QString& path, struct stat& info, BoundedRead& refusal) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno is kept at once, as the stat inside specialFileKind may change it.
    const int error = errno;
    // A socket is not opened at all.
    if (const QString kind = specialFileKind(path); !kind.isEmpty())
      refusal = refused(ReadRefusal::NotRegular, path, QStringLiteral("it is a %1.").arg(kind));
    else
      refusal = refused(error == ENOENT ? ReadRefusal::Missing : ReadRefusal::Failed, path,
                        QString::fromLocal8Bit(std::strerror(error)));
    return -1;
  }
  // Judging the opened descriptor, not the name, judges the very file that will be read, even if
  // the name now leads elsewhere.
  if (::fstat(fd, &info) != 0) {
    refusal = refused(ReadRefusal::Failed, path, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    const QString kind = specialFileKind(path);
    refusal = refused(ReadRefusal::NotRegular, path,
                      S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder.")
                      : kind.isEmpty()       ? QStringLiteral("it is not a file.")
                                             : QStringLiteral("it is a %1.").arg(kind));
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Closes the descriptor on every way out of readBounded, refusals and a bad_alloc included.
struct Closer {
  int fd;
  ~Closer() { ::close(fd); }
};

// Reads into `data` from `got` on until it is full or the file ends: 0, or errno's value.
int fill(int fd, QByteArray& data, qint64& got) {
  // A read of 0 (end of file) leaves got short of the size; an interrupted read is tried again.
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += n;
  }
  return 0;
}

}  // namespace

namespace {

// A whole file of at most `maxBytes`, or (whole false) its first `maxBytes` bytes.
BoundedRead readBounded(const QString& path, qint64 maxBytes, bool whole) {
  struct stat info {};
  BoundedRead r;
  const int fd = openRegular(path, info, r);
  if (fd < 0) return r;
  const Closer closer{fd};
  // A whole read refuses up front when the measured size already passes the bound; a head read
  // takes less instead.
  if (whole && info.st_size > maxBytes) return refused(ReadRefusal::TooLarge, path, QStringLiteral("it is too large."));
  try {
    // The clamp keeps the size within 0 and the bound: a 10-byte file with maxBytes 4 gets a
    // 4-byte buffer in a head read.
    r.data.resize(static_cast<qsizetype>(std::clamp<qint64>(info.st_size, 0, maxBytes)));
    qint64 got = 0;
    for (;;) {
      if (const int error = fill(fd, r.data, got))
        return refused(ReadRefusal::Failed, path, QString::fromLocal8Bit(std::strerror(error)));
      // Short of full, the file ended. A whole file may have grown since it was measured: one
      // more piece then, never more than a byte past the bound.
      if (!whole || got < r.data.size() || got > maxBytes) break;
      // With maxBytes 100 and a 100-byte file that has grown, the buffer becomes min(101, 65636) =
      // 101 bytes; a 101st byte read makes got exceed the bound and the read is refused, and a
      // file still 100 bytes long stops short and passes.
      r.data.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, got + 65536)));
    }
    if (got > maxBytes) return refused(ReadRefusal::TooLarge, path, QStringLiteral("it is too large."));
    // Trims to what was read, so a file that shrank since it was measured gives its present
    // length.
    r.data.resize(static_cast<qsizetype>(got));
  } catch (const std::bad_alloc&) {
    return refused(ReadRefusal::NoMemory, path, QStringLiteral("Memory allocation error."));
  }
  return r;
}

}  // namespace

BoundedRead readRegularFile(const QString& path, qint64 maxBytes) { return readBounded(path, maxBytes, true); }

// The moved-from object is left with -1, so its destructor closes nothing.
OpenedRegularFile::OpenedRegularFile(OpenedRegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), refusal_(std::move(other.refusal_)) {}

OpenedRegularFile& OpenedRegularFile::operator=(OpenedRegularFile&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed before the other's is taken, so none stays open
    // unowned.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    refusal_ = std::move(other.refusal_);
  }
  return *this;
}

OpenedRegularFile::~OpenedRegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenedRegularFile openRegularFile(const QString& path, qint64 maxBytes) {
  OpenedRegularFile opened;
  struct stat info {};
  const int fd = openRegular(path, info, opened.refusal_);
  if (fd < 0) return opened;
  // Only the size at opening is bounded; growth afterwards is not checked here.
  if (info.st_size > maxBytes) {
    ::close(fd);
    opened.refusal_ = refused(ReadRefusal::TooLarge, path, QStringLiteral("it is too large."));
    return opened;
  }
  opened.fd_ = fd;
  opened.size_ = info.st_size;
  return opened;
}

BoundedRead readRegularFileHead(const QString& path, qint64 maxBytes) { return readBounded(path, maxBytes, false); }

}  // namespace pravella
