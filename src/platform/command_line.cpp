#include "platform/command_line.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/child_processes.h"

namespace pravella {

bool splitCommandLine(const QString& text, QStringList* words) {
  words->clear();
  QString word;
  bool inWord = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\'')) {
      const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
      if (end < 0) return false;
      word += text.mid(i + 1, end - i - 1);
      inWord = true;
      i = end;
    } else if (c == QLatin1Char('"')) {
      inWord = true;
      for (++i;; ++i) {
        if (i >= text.size()) return false;
        const QChar d = text[i];
        if (d == QLatin1Char('"')) break;
        if (d == QLatin1Char('\\') && i + 1 < text.size() &&
            QStringLiteral("\"\\$`").contains(text[i + 1])) {
          word += text[++i];
        } else {
          word += d;
        }
      }
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 >= text.size()) return false;
      word += text[++i];
      inWord = true;
    } else if (c.isSpace()) {
      if (inWord) words->append(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words->append(word);
  return true;
}

CommandLineResult runCommandLine(const QString& text, const QString& workingFolder,
                                 const std::function<bool()>& shouldStop) {
  CommandLineResult result;
  QStringList words;
  if (!splitCommandLine(text, &words)) {
    result.error = QStringLiteral("a quote is not closed");
    return result;
  }
  if (words.isEmpty()) {
    result.error = QStringLiteral("no command was given");
    return result;
  }
  ChildRequest request;
  request.kind = ChildKind::CommandLine;
  request.program = words.takeFirst();
  request.arguments = words;
  // Its output goes to ours and it reads our input, as a command interpreter's child does; what
  // it starts in the background may go on after it, until the application ends.
  request.forwarded = true;
  request.leaveItsChildren = true;
  if (!workingFolder.isEmpty()) {
    // Said plainly here: the child would only report that its chdir failed. A file is "not a
    // directory", whatever its permissions say.
    const QByteArray folder = QFile::encodeName(workingFolder);
    struct stat info {};
    int reason = 0;
    if (::stat(folder.constData(), &info) != 0)
      reason = errno;
    else if (!S_ISDIR(info.st_mode))
      reason = ENOTDIR;
    else if (::access(folder.constData(), X_OK) != 0)
      reason = errno;
    if (reason != 0) {
      result.error = QStringLiteral("the working folder %1: %2")
                         .arg(workingFolder, QString::fromLocal8Bit(std::strerror(reason)));
      return result;
    }
    request.workingFolder = workingFolder;
  }
  // A stop ends what it started too (its group), and it dies with the application.
  const ChildResult ran = runChild(request, -1, shouldStop);
  result.started = ran.started;
  result.stopped = ran.stopped;
  result.exitCode = ran.exitCode;
  result.error = ran.error;
  return result;
}

}  // namespace pravella
