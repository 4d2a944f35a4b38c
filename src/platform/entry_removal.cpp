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

// Whether folders the owner made read-only inside are opened for their removal.
enum class ReadOnlyFolders { Stay, Open };

bool emptyAt(int fd, const QString& shown, QString* why, ReadOnlyFolders readOnly);

// Gives the owner back the right to list and empty the folder `name` of `at` (AT_FDCWD: a path),
// never through a link.
void openForRemoval(int at, const char* name, const struct stat& info, ReadOnlyFolders readOnly) {
  if (readOnly == ReadOnlyFolders::Stay || (info.st_mode & S_IRWXU) == S_IRWXU || info.st_uid != ::geteuid())
    return;
  ::fchmodat(at, name, (info.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
}

// Removes the entry `name` of the folder open at `fd`: a real folder after its contents, anything
// else (a link to a folder too) as itself.
bool removeAt(int fd, const std::string& name, const QString& shown, QString* why, ReadOnlyFolders readOnly) {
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
  openForRemoval(fd, name.c_str(), info, readOnly);
  const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) {
    // A link took the folder's place since it was looked at: the link goes, as itself.
    if ((errno == ELOOP || errno == ENOTDIR) && ::unlinkat(fd, name.c_str(), 0) == 0) return true;
    note(why, shown, errno);
    return false;
  }
  const bool emptied = emptyAt(sub, shown, why, readOnly);
  if (!emptied) return false;
  if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  note(why, shown, errno);
  return false;
}

// Empties the folder open at `fd`, and closes it.
bool emptyAt(int fd, const QString& shown, QString* why, ReadOnlyFolders readOnly) {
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
    all = removeAt(::dirfd(folder), name, shown + QLatin1Char('/') + QFile::decodeName(name.c_str()), why,
                   readOnly) &&
          all;
  ::closedir(folder);
  return all;
}

bool removeEntry(const QString& path, QString* why, ReadOnlyFolders readOnly) {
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
  openForRemoval(AT_FDCWD, native.constData(), info, readOnly);
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if ((errno == ELOOP || errno == ENOTDIR) && ::unlink(native.constData()) == 0) return true;
    note(why, path, errno);
    return false;
  }
  if (!emptyAt(fd, path, why, readOnly)) return false;
  if (::rmdir(native.constData()) == 0 || errno == ENOENT) return true;
  note(why, path, errno);
  return false;
}

}  // namespace

bool removeOwnEntry(const QString& path, QString* why) {
  return removeEntry(path, why, ReadOnlyFolders::Stay);
}

bool removeSaveTemporary(const QString& path, QString* why) {
  return removeEntry(path, why, ReadOnlyFolders::Open);
}

bool emptyOwnFolder(const QString& folder, QString* why) {
  const QByteArray native = QFile::encodeName(folder);
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return emptyAt(fd, folder, why, ReadOnlyFolders::Stay);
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
