/*
 * Builds the command scripts for tnftp as plain text. Each script starts with scriptHead (open,
 * user, binary, glob off), then a cd into the remote directory, then the operation's commands,
 * then quit. The line helpers join every argument to its command with one TAB after passing it
 * through scriptWord, so a word holding blanks or quotes stays one word. checkFields and
 * nameRefusal are meant to run before any script is built, because no escaping here can keep a CR,
 * LF, TAB or NUL on one line.
 */
#include "net/ftp/ftp_scripts.h"

#include <QDir>
#include <QFileInfo>

namespace pravella::ftp {

// Splits at single blanks, so "host  x" gives "host". Leading blank text such as " host" gives an
// empty word, and so does an empty host.
QString hostWord(const QString& hostText) { return hostText.split(QLatin1Char(' ')).value(0); }

static bool hasBadCharacter(const QString& s) {
  for (QChar ch : s) {
    if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t') || ch.unicode() == 0)
      return true;
  }
  return false;
}

// Empty fields are reported first, in fixed order. Only then are the five fields checked for bad
// characters. localFolder may be empty, but it is still checked for bad characters.
QString checkFields(const Connection& c) {
  if (c.host.isEmpty()) return QStringLiteral("Need Domain Name !\n");
  if (c.user.isEmpty()) return QStringLiteral("Need User Account !\n");
  if (c.password.isEmpty()) return QStringLiteral("Enter Passwd !\n");
  if (c.directory.isEmpty()) return QStringLiteral("Need Directory Path !\n");
  for (const QString* f : {&c.host, &c.user, &c.password, &c.directory, &c.localFolder}) {
    if (hasBadCharacter(*f)) return QStringLiteral("Invalid character in a field !\n");
  }
  return {};
}

QString scriptWord(const QString& word) {
  QString escaped;
  escaped.reserve(word.size());
  for (QChar ch : word) {
    if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('"') ||
        ch == QLatin1Char('\\'))
      escaped += QLatin1Char('\\');
    escaped += ch;
  }
  return escaped;
}

QString localName(const QString& name) { return QStringLiteral("./") + name; }

// "~/dl" becomes home + "/dl" and "dl" becomes home/dl. "~user" counts as relative, so it becomes
// home/~user. An absolute path is returned as typed.
QString localFolderPath(const QString& typed) {
  const QString home = QDir::homePath();
  if (typed == QLatin1String("~")) return home;
  if (typed.startsWith(QLatin1String("~/"))) return home + typed.mid(1);
  if (QFileInfo(typed).isRelative()) return QDir(home).filePath(typed);
  return typed;
}

static bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar ch : s) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  }
  return true;
}

// "host:2121" opens "host" on port 2121, which is left unescaped because it is all digits. A word
// with a colon before the last one (an IPv6 address) is opened whole. So is a word with a leading
// colon or a non-digit tail.
QString scriptHead(const Connection& c) {
  const QString word = hostWord(c.host);
  QString open = QStringLiteral("open\t") + scriptWord(word) + QLatin1Char('\n');
  const qsizetype colon = word.lastIndexOf(QLatin1Char(':'));
  if (colon > 0 && allDigits(word.mid(colon + 1)) && !word.left(colon).contains(QLatin1Char(':'))) {
    open = QStringLiteral("open\t") + scriptWord(word.left(colon)) + QLatin1Char('\t') + word.mid(colon + 1) +
           QLatin1Char('\n');
  }
  return open + QStringLiteral("user\t") + scriptWord(c.user) + QLatin1Char('\t') + scriptWord(c.password) +
         QStringLiteral("\nbinary\nglob\toff\n");
}

static QString line(const char* command, const QString& argument) {
  return QLatin1String(command) + QLatin1Char('\t') + scriptWord(argument) + QLatin1Char('\n');
}

static QString line(const char* command, const QString& first, const QString& second) {
  return QLatin1String(command) + QLatin1Char('\t') + scriptWord(first) + QLatin1Char('\t') +
         scriptWord(second) + QLatin1Char('\n');
}

// The list command is written out literally because its options must not be escaped as a single
// word.
QString listScript(const Connection& c, ListCommand command) {
  const QLatin1String list =
      command == ListCommand::Nlist ? QLatin1String("nlist\t-al\n") : QLatin1String("ls\t-la\n");
  return scriptHead(c) + line("cd", c.directory) + list + QStringLiteral("quit\n");
}

QString namesScript(const Connection& c, bool options) {
  return scriptHead(c) + line("cd", c.directory) +
         (options ? QStringLiteral("nlist\t-a\n") : QStringLiteral("nlist\n")) +
         QStringLiteral("pwd\nquit\n");
}

// The same lcd line comes before and after the modtime line. Each lcd answer marks one edge of the
// time answer in the output, so a missing or refused time can be located.
QString timeQuery(const Connection& c, const QString& name) {
  const QString mark = line("lcd", localFolderPath(c.localFolder));
  return mark + line("modtime", name) + mark;
}

// lcd comes before cd so that the local name "./file" resolves inside the local folder. The time
// is asked before the transfer, and after it as well when resuming, so a change of the remote file
// during reget can be seen.
QString getScript(const Connection& c, const QString& name, const QString& localFile, bool resume) {
  return scriptHead(c) + line("lcd", localFolderPath(c.localFolder)) + line("cd", c.directory) +
         timeQuery(c, name) + line(resume ? "reget" : "get", name, localName(localFile)) +
         (resume ? timeQuery(c, name) : QString()) + QStringLiteral("quit\n");
}

QString stateScript(const Connection& c, const QString& name) {
  return scriptHead(c) + line("lcd", localFolderPath(c.localFolder)) + line("cd", c.directory) +
         timeQuery(c, name) + line("size", name) + QStringLiteral("quit\n");
}

// The put runs from the file's own folder, with the remote name being the bare file name.
QString putScript(const Connection& c, const QString& localPath) {
  const QFileInfo info(localPath);
  return scriptHead(c) + line("lcd", info.absolutePath()) + line("cd", c.directory) +
         line("put", localName(info.fileName()), info.fileName()) + QStringLiteral("quit\n");
}

QString sizeScript(const Connection& c, const QString& name) {
  return scriptHead(c) + line("cd", c.directory) + line("size", name) + QStringLiteral("quit\n");
}

QString deleteScript(const Connection& c, const QString& name) {
  return scriptHead(c) + line("cd", c.directory) + line("delete", name) + QStringLiteral("quit\n");
}

// The prefix is built with the same escaping as scriptHead, so it matches the user line exactly.
// That line keeps the user and loses only the password.
QString maskedScript(const QString& script, const Connection& c) {
  const QString userLine = QStringLiteral("user\t") + scriptWord(c.user) + QLatin1Char('\t');
  QStringList lines = script.split(QLatin1Char('\n'));
  for (QString& l : lines) {
    if (l.startsWith(userLine)) l = userLine + QStringLiteral("********");
  }
  return lines.join(QLatin1Char('\n'));
}

// Only C0 controls and DEL count as control characters; characters from 0x80 up are let through.
bool hasControlCharacter(const QString& text) {
  for (QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return true;
  }
  return false;
}

bool isTransferableName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !hasControlCharacter(name);
}

// Other controls are written as two hex digits, so 0x01 shows as "\x01".
QString visibleName(const QString& name) {
  QString shown;
  shown.reserve(name.size());
  for (QChar ch : name) {
    const char16_t u = ch.unicode();
    if (u == '\t')
      shown += QLatin1String("\\t");
    else if (u == '\n')
      shown += QLatin1String("\\n");
    else if (u == '\r')
      shown += QLatin1String("\\r");
    else if (u < 0x20 || u == 0x7f)
      shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    else
      shown += ch;
  }
  return shown;
}

// A name refused without any control character ("", ".", "..", or one holding "/") gets the
// generic message. Otherwise the first control character decides the wording: a 0x01 before a tab
// yields "a control character".
QString nameRefusal(const QString& name) {
  if (isTransferableName(name)) return {};
  if (!hasControlCharacter(name)) return QStringLiteral("It is not a Normal File !\n");
  // The first character that stops it, by its name where it has a common one.
  QString what = QStringLiteral("a control character");
  for (QChar ch : name) {
    if (ch == QLatin1Char('\t')) {
      what = QStringLiteral("a tab");
      break;
    }
    if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
      what = QStringLiteral("a line break");
      break;
    }
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) break;
  }
  return QStringLiteral("The ftp program can not take the name \u201c%1\u201d: it holds %2\n")
      .arg(visibleName(name), what);
}

}  // namespace pravella::ftp
