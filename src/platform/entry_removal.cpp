#include "platform/entry_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <QFile>

namespace pravella {

namespace {

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void note(QString* why, const QString& path, int error) {
  if (why && why->isEmpty()) *why = QStringLiteral("%1 could not be removed: %2").arg(path, reasonOf(error));
}

bool emptyAt(int fd, const QString& shown, QString* why);

// Removes the entry `name` of the folder open at `fd`: a real folder after its contents, anything
// else (a link to a folder too) as itself.
bool removeAt(int fd, const std::string& name, const QString& shown, QString* why) {
  struct stat info {};
  if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    note(why, shown, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    note(why, shown, errno);
    return false;
  }
  const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) {
    // A link took the folder's place since it was looked at: the link goes, as itself.
    if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(fd, name.c_str(), 0) == 0) return true;
    note(why, shown, errno);
    return false;
  }
  const bool emptied = emptyAt(sub, shown, why);
  if (!emptied) return false;
  if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  note(why, shown, errno);
  return false;
}

// Empties the folder open at `fd`, and closes it.
bool emptyAt(int fd, const QString& shown, QString* why) {
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    note(why, shown, errno);
    ::close(fd);
    return false;
  }
  // The names first: removing while reading may skip entries.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool all = true;
  for (const std::string& name : names)
    all = removeAt(::dirfd(folder), name, shown + QLatin1Char('/') + QFile::decodeName(name.c_str()), why) &&
          all;
  ::closedir(folder);
  return all;
}

}  // namespace

bool removeOwnEntry(const QString& path, QString* why) {
  if (path.isEmpty()) return true;
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    if (errno == ENOENT) return true;
    note(why, path, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(native.constData()) == 0 || errno == ENOENT) return true;
    note(why, path, errno);
    return false;
  }
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if ((errno == ELOOP || errno == ENOTDIR) && ::unlink(native.constData()) == 0) return true;
    note(why, path, errno);
    return false;
  }
  if (!emptyAt(fd, path, why)) return false;
  if (::rmdir(native.constData()) == 0 || errno == ENOENT) return true;
  note(why, path, errno);
  return false;
}

bool emptyOwnFolder(const QString& folder, QString* why) {
  const QByteArray native = QFile::encodeName(folder);
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return emptyAt(fd, folder, why);
  const int error = errno;
  if (error == ENOENT) return true;
  if (why) {
    struct stat info {};
    *why = ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode)
               ? QStringLiteral("%1 is a link to another folder: nothing in it was removed.").arg(folder)
               : QStringLiteral("%1 could not be emptied: %2").arg(folder, reasonOf(error));
  }
  return false;
}

}  // namespace pravella
