#include "platform/file_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace pravella {

namespace {

// A link is copied as the text it holds: a relative one keeps pointing beside itself (into
// the copy, not back into the original), whatever disk the copy lands on.
bool copyLink(const QString& from, const QString& to) {
  const QByteArray link = QFile::encodeName(from);
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t n = ::readlink(link.constData(), text.data(), text.size());
  if (n < 0 || static_cast<size_t>(n) >= text.size()) return false;
  return ::symlink(std::string(text.data(), static_cast<size_t>(n)).c_str(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

bool copyRecursively(const QString& from, const QString& to) {
  const QFileInfo info(from);
  if (info.isSymLink()) return copyLink(from, to);
  if (!info.isDir()) return QFile::copy(from, to);
  if (!QDir().mkdir(to)) return false;
  const QStringList entries =
      QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (!copyRecursively(from + u'/' + e, to + u'/' + e)) return false;
  return true;
}

}  // namespace pravella
