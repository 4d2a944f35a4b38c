#include "net/ftp/ftp_runner.h"
#include "net/transfer_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/ftp/ftp_partial_gets.h"
#include "net/ftp/ftp_wget_check.h"
#include "platform/child_processes.h"
#include "platform/entry_move.h"
#include "platform/paths.h"

namespace pravella::ftp {

namespace {
const QString kSiteError = QStringLiteral("FTP Site Error !\n");
const QString kTempError = QStringLiteral("Can not Create Temp.Dir. !\n");
constexpr qsizetype kLongestScriptLine = 4096;  // bytes; tnftp takes some more
}  // namespace

QString workRoot() { return paths::diary() + QStringLiteral("/ftp"); }

QString heldRecords() { return heldRecordsFolder(QStringLiteral("ftp")); }

int removeLeftovers() {
  return sweepLeftovers(heldRecords(),
                        {QStringLiteral("op-"), QStringLiteral(".ftp-dir-"), QStringLiteral(".ftp-get-")});
}

WorkFolder::WorkFolder(const QString& root) : root_(root) {
  if (!QDir().mkpath(root)) return;
  QByteArray pattern = QFile::encodeName(root + QStringLiteral("/op-XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) return;  // mkdtemp makes it 0700
  const QString path = QFile::decodeName(pattern);
  // The folder holds the password's script: one a crash left is removed at the next start.
  held_ = std::make_unique<HeldPath>(heldRecords(), path);
  if (!held_->ok()) {
    removeEntry(path);
    return;
  }
  path_ = path;
}

WorkFolder::~WorkFolder() {
  if (!path_.isEmpty()) removeEntry(path_);
}

bool WorkFolder::writePrivate(const QString& name, const QByteArray& bytes) const {
  QFile f(file(name));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return f.write(bytes) == bytes.size();
}

Run runScript(const WorkFolder& folder, const QString& script, const StopAsk& shouldStop, ListingFilter* listing) {
  Run run;
  const QByteArray bytes = script.toUtf8();
  // tnftp drops a line longer than its buffer and goes on with the next, so a long name would
  // go unsent while the run looked fine.
  for (const QByteArray& l : bytes.split('\n')) {
    if (l.size() > kLongestScriptLine) {
      run.output = QStringLiteral("ftp: a name or folder is too long for the ftp program\n");
      return run;
    }
  }
  folder.writePrivate(QStringLiteral("ftpScript.txt"), bytes);
  ChildRequest request;
  request.kind = ChildKind::Ftp;
  request.program = QStringLiteral("ftp");
  // No "-q" (tnftp's stall limit): its alarm breaks a write to a full pipe, and a long listing
  // then fails halfway.
  request.arguments = {QStringLiteral("-n"), QStringLiteral("-v")};
  request.workingFolder = folder.path();
  request.input = bytes;
  request.silentMs = transferLimits().silentSeconds * 1000;
  // A listing keeps its first entries and counts the rest; one without end stops at the bound.
  if (listing) {
    request.keepLine = [listing](QByteArrayView line) { return listing->keep(line); };
    request.lineLimit = transferLimits().entries;
  }
  const ChildResult result = runChild(request, -1, shouldStop);
  const QByteArray printed = result.output + result.errorOutput;
  folder.writePrivate(QStringLiteral("ftpResult.txt"), printed);
  run.output = resultText(printed);
  run.started = result.started;
  run.exitCode = result.exitCode;
  run.stopped = result.stopped;
  run.silent = result.silent;
  run.overLimit = result.overLimitReason;
  // A program that would not start says why in the monitor like one that failed.
  if (!result.started) run.output = QStringLiteral("ftp: ") + result.error + QLatin1Char('\n');
  run.ok = result.started && !result.stopped && !result.overLimit && result.exitCode == 0 &&
           !outputReportsFailure(run.output);
  return run;
}

Report refusal(const QString& message) {
  return {false, message, QStringLiteral("Basso"), message.trimmed()};
}

// A name refused for its characters: the line names it as the refusal shows it.
static Report nameRefused(const QString& why, const QString& name) {
  Report r = refusal(why);
  if (hasControlCharacter(name)) r.name = QChar(0x201c) + visibleName(name) + QChar(0x201d);
  return r;
}

Report fieldsRefused(const QString& check) {
  Report r = refusal(check + kSiteError);
  r.status = check.trimmed();
  return r;
}

// A failed run: what tnftp printed, then one line of ours that says which operation failed
// and why; the same line goes to the status.
static Report failed(const QString& what, const Run& run, const QString& shown = {}) {
  QString reason = run.stopped  ? QStringLiteral("stopped")
                   : run.silent ? QStringLiteral("the server sent nothing for %1 s").arg(transferLimits().silentSeconds)
                   : !run.overLimit.isEmpty() ? QStringLiteral("the ftp program was stopped as it ") + run.overLimit
                                              : failureLine(run.output);
  if (reason.isEmpty()) reason = QStringLiteral("the ftp program did not finish it");
  const QString status = what + QStringLiteral(" failed: ") + reason;
  QString monitor = shown + run.output;
  if (!monitor.isEmpty() && !monitor.endsWith(QLatin1Char('\n'))) monitor += QLatin1Char('\n');
  return {false, monitor + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
}

// The listing's entries, up to the last the table shows.
static ListedEntries entriesOf(const Run& run) {
  if (!run.ok) return {};
  return listedEntries(run.output, kEntriesShown);
}

Listing listDirectory(const Connection& c, const QString& root, const StopAsk& shouldStop) {
  Listing listing;
  if (const QString check = checkFields(c); !check.isEmpty()) {
    listing.report = fieldsRefused(check);
    return listing;
  }
  WorkFolder folder(root);
  if (!folder.ok()) {
    listing.report = refusal(kTempError);
    return listing;
  }
  auto filter = std::make_unique<ListingFilter>(kEntriesShown);
  Run list = runScript(folder, listScript(c), shouldStop, filter.get());
  ListedEntries found = entriesOf(list);
  if (found.entries.isEmpty() && !list.stopped && !list.silent && list.overLimit.isEmpty() && list.started &&
      !sessionFailed(list.output)) {
    filter = std::make_unique<ListingFilter>(kEntriesShown);
    list = runScript(folder, listScript(c, ListCommand::Ls), shouldStop, filter.get());
    found = entriesOf(list);
    listing.listedWithLs = true;
  }
  if (found.entries.isEmpty()) {
    listing.report = failed(QStringLiteral("Listing"), list);
    if (list.ok && failureLine(list.output).isEmpty()) {  // the server answered, but with no entry
      const QString status = QStringLiteral("Listing failed: no entries in ") + c.directory;
      listing.report.monitor = tailOf(list.output) + status + QLatin1Char('\n');
      listing.report.status = status;
      listing.report.path = c.directory;
    }
    return listing;
  }
  // Kept up to the last of the first kEntriesShown entries the table shows.
  listing.total = found.total + filter->dropped();
  listing.entries = std::move(found.entries);
  list.output.clear();  // a folder's text may be large: it goes before the names are asked
  listing.parsed = true;
  const Run names = runScript(folder, namesScript(c, !listing.listedWithLs), shouldStop);
  if (!names.ok) {
    listing.report = failed(QStringLiteral("Listing"), names);
    listing.report.sound.clear();  // the names run fails without a sound
    return listing;
  }
  listing.directory = currentDirectory(names.output);
  const QString listed = listing.directory.value_or(c.directory);
  QString status = QStringLiteral("Listed %1: %2 entries").arg(listed).arg(listing.total);
  if (listing.total > kEntriesShown) status += QStringLiteral("; the first %1 are shown").arg(kEntriesShown);
  listing.report = {true, tailOf(names.output), QStringLiteral("Tink"), status, listed};
  return listing;
}

// The local file's permissions for a fetched copy: those of the file it replaces, else the
// usual rw-r--r-- (the temporary file starts private).
static QFileDevice::Permissions fetchedPermissions(const QString& target) {
  const QFileInfo old(target);
  if (old.isFile()) return old.permissions();
  return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

// The size the server announced for the transfer: "150 Opening ... (N bytes)."; -1 when it
// gave none.
static qint64 announcedSize(const QString& output) {
  static const QRegularExpression kBytes(QStringLiteral(R"(^1\d\d[ -].*\((\d+) bytes\))"));
  for (const QString& l : output.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = kBytes.match(l);
    if (m.hasMatch()) return m.captured(1).toLongLong();
  }
  return -1;
}

// What tnftp counted: "N bytes sent in ..." (or "received"); -1 when it did not say.
static qint64 countedBytes(const QString& output, const char* verb) {
  const QRegularExpression counted(QStringLiteral(R"(^(\d+) bytes %1 in )").arg(QLatin1String(verb)));
  qint64 bytes = -1;
  for (const QString& l : output.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = counted.match(l);
    if (m.hasMatch()) bytes = m.captured(1).toLongLong();
  }
  return bytes;
}

// The size tnftp printed for "size": the name, a TAB and the size; nothing when it printed none.
static std::optional<qint64> printedSize(const QString& output, const QString& name) {
  const QString head = name + QLatin1Char('\t');
  for (QString l : output.split(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!l.startsWith(head)) continue;
    bool ok = false;
    const qint64 size = l.mid(head.size()).toLongLong(&ok);
    if (ok && size >= 0) return size;
  }
  return std::nullopt;
}

// The remote file's size by the server's SIZE; nothing when the server does not tell.
static std::optional<qint64> sizeOnServer(const WorkFolder& folder, const Connection& c, const QString& name,
                                          const StopAsk& shouldStop) {
  const Run run = runScript(folder, sizeScript(c, name), shouldStop);
  if (!run.ok) return std::nullopt;
  return printedSize(run.output, name);
}

// The remote file's size and time now, as far as the server tells them.
static RemoteState remoteState(const WorkFolder& folder, const Connection& c, const QString& name,
                               const StopAsk& shouldStop) {
  RemoteState state;
  const Run run = runScript(folder, stateScript(c, name), shouldStop);
  if (!run.started || run.stopped) return state;
  const TimeAnswers answers = timeAnswers(run.output, name);
  state.time = answers.times.value(0);
  state.size = printedSize(answers.rest, name).value_or(-1);
  return state;
}

// The remote file's whole size, -1 when nothing tells it. The server's own word for this
// transfer counts first; then the size listed; where what came differs from that, the server's
// size now decides (the file may have changed since it was listed).
static qint64 wholeSize(const WorkFolder& folder, const Connection& c, const QString& name, qint64 came,
                        qint64 listed, bool resumed, const QString& output, const StopAsk& shouldStop) {
  qint64 expected = resumed ? -1 : announcedSize(output);
  if (expected < 0) {
    expected = listed;
    if (expected < 0 || came != expected) {
      if (const std::optional<qint64> now = sizeOnServer(folder, c, name, shouldStop)) expected = *now;
    }
  }
  return expected;
}

static Report fetchFile(const Connection& c, const QString& name, const QString& root,
                        const StopAsk& shouldStop, qint64 listedSize) {
  if (const QString check = checkFields(c); !check.isEmpty()) return fieldsRefused(check);
  if (const QString why = nameRefusal(name); !why.isEmpty()) return nameRefused(why, name);
  WorkFolder folder(root);
  if (!folder.ok()) return refusal(kTempError);
  const QString localFolder = localFolderPath(c.localFolder);
  const QString target = QDir(localFolder).filePath(name);
  const RemoteFile remote = remoteFile(c, name);
  const QString what = QStringLiteral("Get of ") + name;
  // A file larger than one transfer may bring is not begun at all.
  const qint64 limit = transferLimits().bytes;
  if (listedSize > limit) {
    const QString status = what + QStringLiteral(" refused: the server lists it at %1, past the limit of %2 for one "
                                                 "transfer; nothing was put in the local folder")
                                      .arg(byteCount(listedSize), byteCount(limit));
    return {false, status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }

  // Everything is fetched into a hidden file beside the local file, which it replaces only once
  // whole: a failed or short get leaves the local folder as it was. Only a partial copy this
  // client's own get left for this very file is resumed, and only while the remote file has the
  // size and the time it had when that get began: else the first part of one version would be
  // joined to the rest of another.
  QString dropped;
  std::optional<KeptPartial> kept = partialFor(target, remote);
  if (kept) {
    const RemoteState now = remoteState(folder, c, name, shouldStop);
    const qint64 sizeNow = now.size >= 0 ? now.size : listedSize;
    const RemoteState& began = kept->began;
    if (began.time.isEmpty() || now.time != began.time ||
        (began.size >= 0 && sizeNow >= 0 && sizeNow != began.size)) {
      kept.reset();
      dropped = QStringLiteral(
                    "What an earlier Get of %1 kept aside was dropped: the file on the server "
                    "changed since; it is fetched whole\n")
                    .arg(name);
    }
  }
  const bool resumed = kept.has_value();
  QString part;
  std::unique_ptr<HeldPath> held;
  if (resumed) {
    part = kept->path;
  } else {
    forgetPartial(target);
    QTemporaryFile temp(QDir(localFolder).filePath(QStringLiteral(".ftp-get-XXXXXX")));
    temp.setAutoRemove(false);
    if (!temp.open()) return refusal(QStringLiteral("Can not create a file in the local folder !\n"));
    part = temp.fileName();
    temp.close();
    // A crash's leftover goes at the next start, an orderly end's at the end.
    held = std::make_unique<HeldPath>(heldRecords(), part, HeldPath::AtEnd::Remove);
    QFile::setPermissions(part, fetchedPermissions(target));
  }
  const qint64 had = QFileInfo(part).size();
  const QString script = getScript(c, name, QFileInfo(part).fileName(), resumed);
  // One that goes on past the limit (a server that sends more than it listed) is stopped.
  bool pastLimit = false;
  const Run asked = runScript(folder, script, [&] {
    if (QFileInfo(part).size() > limit) pastLimit = true;
    return pastLimit || (shouldStop && shouldStop());
  });
  if (pastLimit) {
    const qint64 cameSoFar = QFileInfo(part).size();
    forgetPartial(target);
    removeEntry(part);
    const QString status = what + QStringLiteral(" stopped at %1, past the limit of %2 for one transfer; nothing "
                                                 "was put in the local folder")
                                      .arg(byteCount(cameSoFar), byteCount(limit));
    return {false, maskedScript(script, c) + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }
  // The time queries are no part of the transfer: a server that does not tell the time fails
  // no get.
  const TimeAnswers times = timeAnswers(asked.output, name);
  Run run = asked;
  run.output = times.rest;
  run.ok = asked.started && !asked.stopped && asked.exitCode == 0 && !outputReportsFailure(run.output);
  const QString shown = dropped + maskedScript(script, c);
  const qint64 came = QFileInfo(part).size();
  RemoteState began = resumed ? kept->began : RemoteState{-1, times.times.value(0)};
  if (!resumed) began.size = announcedSize(run.output) >= 0 ? announcedSize(run.output) : listedSize;

  // Bytes appended while the remote file was not the one the kept part came from make a file
  // that is neither: it goes, and the next get fetches the file whole.
  if (resumed && came > had &&
      (times.times.value(0) != began.time || (run.ok && times.times.value(1) != began.time))) {
    forgetPartial(target);
    const QString status = what + QStringLiteral(
                                      " failed: the file on the server changed while it was resumed; nothing "
                                      "was put in the local folder, and Get again fetches it whole");
    return {false, shown + run.output + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }
  // What came of a get that did not end whole is kept aside for the next get of the file, when
  // the server told the file's time: without it, a change could not be told. A part as long as
  // the file or longer is no beginning of it: the server would refuse to resume past its end.
  qint64 wholeNow = -1;  // the size the server gives now, where it was asked
  const auto keepAside = [&](Report r) {
    const bool tooLong = (began.size >= 0 && came >= began.size) || (wholeNow >= 0 && came > wholeNow);
    const bool kept = came > 0 && !began.time.isEmpty() && !tooLong;
    if (kept) {
      keepPartial(target, part, remote, began, heldRecords());
    } else {
      forgetPartial(target);
      removeEntry(part);
    }
    if (came > 0) {
      QString note = QStringLiteral("; nothing was put in the local folder");
      if (kept)
        note += QStringLiteral(", and Get again resumes it");
      else if (tooLong)
        note += QStringLiteral(", and Get again fetches it whole");
      r.status += note;
      r.monitor.insert(r.monitor.size() - 1, note);
    }
    return r;
  };
  if (!run.ok) {
    Report r = failed(what, run, shown);
    if (came > 0) {
      const QString note = QStringLiteral("; %1 bytes came").arg(came);
      r.status += note;
      r.monitor.insert(r.monitor.size() - 1, note);
    }
    return keepAside(r);
  }
  const qint64 whole = wholeSize(folder, c, name, came, listedSize, resumed, run.output, shouldStop);
  if (whole >= 0 && came != whole) {
    // tnftp takes a transfer the server ended early with 226 for a whole one.
    if (!resumed) began.size = whole;
    wholeNow = whole;
    const QString status = what + QStringLiteral(" failed: %1 of %2 bytes came").arg(came).arg(whole);
    return keepAside(
        {false, shown + run.output + status + QLatin1Char('\n'), QStringLiteral("Basso"), status});
  }
  if (!moveReplacing(part, target)) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    forgetPartial(target);
    removeEntry(part);
    const QString status = what + QStringLiteral(" failed: ") + why;
    return {false, shown + run.output + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }
  forgetPartial(target, false);
  return {true, shown + run.output, QStringLiteral("Tink"), QStringLiteral("Got ") + name};
}

// The size the listing gives for the plain file `name`; nothing when it lists none.
static std::optional<qint64> sizeInListing(const QVector<Entry>& entries, const QString& name) {
  for (const Entry& e : entries) {
    if (e.name != name || !e.line.startsWith(QLatin1Char('-'))) continue;
    const qint64 size = listedSize(e.line);
    if (size >= 0) return size;
  }
  return std::nullopt;
}

static Report sendFile(const Connection& c, const QString& localPath, const QString& root,
                       const StopAsk& shouldStop, std::optional<Listing>* listedAfter) {
  if (const QString check = checkFields(c); !check.isEmpty()) return fieldsRefused(check);
  if (QFileInfo(localPath).isDir()) {
    return refusal(QStringLiteral("It is a directory (Can not upload)!\n"));
  }
  const QString name = QFileInfo(localPath).fileName();
  if (const QString why = nameRefusal(name); !why.isEmpty()) return nameRefused(why, name);
  if (hasControlCharacter(QFileInfo(localPath).absolutePath()))
    return refusal(
        QStringLiteral("The ftp program can not take a folder with a line break or control character !\n"));
  WorkFolder folder(root);
  if (!folder.ok()) return refusal(kTempError);
  const QString what = QStringLiteral("Put of ") + name;
  const qint64 size = QFileInfo(localPath).size();
  const Run run = runScript(folder, putScript(c, localPath), shouldStop);
  std::optional<Listing> listing;
  const auto listAfter = [&]() -> const Listing* {
    if (!listing && !(shouldStop && shouldStop())) listing = listDirectory(c, root, shouldStop);
    return listing && listing->parsed ? &*listing : nullptr;
  };
  Report r;
  if (!run.ok) {
    r = failed(what, run);
  } else {
    // The server may end a put early and still say 226: what it holds now tells, by its SIZE,
    // else by the size its listing gives; what tnftp counted as sent tells only what left here.
    QString lack, unchecked;
    std::optional<qint64> held = sizeOnServer(folder, c, name, shouldStop);
    bool listed = true;
    if (!held) {
      if (const Listing* l = listAfter()) {
        held = sizeInListing(l->entries, name);
        listed = held.has_value();
      }
    }
    if (held && *held != size) {
      lack = QStringLiteral("the server holds %1 of %2 bytes").arg(*held).arg(size);
    } else if (!listed) {
      lack = QStringLiteral("the server does not list it after the put");
    } else if (!held) {
      if (const qint64 sent = countedBytes(run.output, "sent"); sent >= 0 && sent != size)
        lack = QStringLiteral("%1 of %2 bytes were sent").arg(sent).arg(size);
      else
        unchecked = QStringLiteral(
            ": its size could not be checked: the server told neither its size nor a listing of it");
    }
    if (!lack.isEmpty()) {
      const QString status = what + QStringLiteral(" failed: ") + lack;
      r = {false, run.output + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
    } else if (!unchecked.isEmpty()) {
      const QString status = QStringLiteral("Put ") + name + unchecked;
      r = {true, run.output + status + QLatin1Char('\n'), QStringLiteral("Tink"), status};
      r.beforeListingFailure = QStringLiteral("Put ") + name + QStringLiteral(": its size could not be checked");
    } else {
      r = {true, run.output, QStringLiteral("Tink"), QStringLiteral("Put ") + name};
    }
  }
  if (listedAfter) {
    listAfter();
    *listedAfter = listing;
  }
  return r;
}

// A line names the file: where the line is too short, the middle of the name goes, never what
// became of it (which starts the second line where one is too short).
static Report namingTheFile(Report r, const QString& name) {
  if (r.path.isEmpty() && r.name.isEmpty()) r.name = name;
  return r;
}

Report getFile(const Connection& c, const QString& name, const QString& root, const StopAsk& shouldStop,
               qint64 listedSize) {
  return namingTheFile(fetchFile(c, name, root, shouldStop, listedSize), name);
}

Report putFile(const Connection& c, const QString& localPath, const QString& root, const StopAsk& shouldStop,
               std::optional<Listing>* listedAfter) {
  return namingTheFile(sendFile(c, localPath, root, shouldStop, listedAfter),
                       QFileInfo(localPath).fileName());
}

Report deleteFile(const Connection& c, const QString& name, const QString& root, const StopAsk& shouldStop) {
  if (!checkFields(c).isEmpty()) return {false, {}, {}, {}};
  if (const QString why = nameRefusal(name); !why.isEmpty()) return nameRefused(why, name);
  WorkFolder folder(root);
  if (!folder.ok()) return {false, {}, {}, {}};
  const QString script = deleteScript(c, name);
  const Run run = runScript(folder, script, shouldStop);
  if (!run.ok) return failed(QStringLiteral("Delete of ") + name, run, maskedScript(script, c));
  return {true, maskedScript(script, c) + run.output, QStringLiteral("Tink"),
          QStringLiteral("Deleted ") + name};
}

int cutDirs(const QString& directory) {
  return static_cast<int>(directory.split(QLatin1Char('/')).size()) - 1;
}

static QString encoded(const QString& part, const char* keep = "") {
  return QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArray(keep)));
}

QString wgetAddress(const Connection& c, const QString& name) {
  return QStringLiteral("ftp://") + encoded(hostWord(c.host), ":[]") + QLatin1Char('/') +
         encoded(c.directory, "/") + QLatin1Char('/') + encoded(name);
}

QStringList wgetArguments(const Connection& c, const QString& name) {
  // "--": the address is never read as an option, whatever the fields hold.
  return {QStringLiteral("-r"),  QStringLiteral("-np"),
          QStringLiteral("-nH"), QStringLiteral("--cut-dir=%1").arg(cutDirs(c.directory)),
          QStringLiteral("--"),  wgetAddress(c, name)};
}

QByteArray wgetrc(const Connection& c) {
  // The listings stay for the check of what came (and are removed after it); no depth limit,
  // so that a deep folder comes whole rather than cut at wget's fifth level.
  return "ftp_user = " + c.user.toUtf8() + "\nftp_password = " + c.password.toUtf8() +
         "\nremove_listing = off\nreclevel = inf\n";
}

FolderDownload fetchDirectory(const Connection& c, const QString& name, const QString& root,
                              const StopAsk& shouldStop) {
  FolderDownload d;
  d.name = name;
  d.localFolder = localFolderPath(c.localFolder);
  if (const QString check = checkFields(c); !check.isEmpty()) {
    d.report = fieldsRefused(check);
    return d;
  }
  if (const QString why = nameRefusal(name); !why.isEmpty()) {
    d.report = nameRefused(why, name);
    return d;
  }
  WorkFolder folder(root);
  if (!folder.ok()) {
    d.report = refusal(kTempError);
    return d;
  }
  d.staged = std::make_shared<StagingFolder>(d.localFolder, heldRecords());
  if (!d.staged->ok()) {
    d.report = refusal(QStringLiteral("Can not create a folder in the local folder !\n"));
    return d;
  }
  folder.writePrivate(QStringLiteral("wgetrc"), wgetrc(c));
  ChildRequest request;
  request.kind = ChildKind::Wget;
  request.program = QFileInfo::exists(QStringLiteral("/usr/local/bin/wget"))
                        ? QStringLiteral("/usr/local/bin/wget")
                        : QStringLiteral("wget");
  // Bounded as every transfer is; a folder without end fills no disk past the quota.
  const TransferLimits limits = transferLimits();
  request.arguments =
      wgetBounds(limits) + QStringList{QStringLiteral("--quota=%1").arg(limits.bytes)} + wgetArguments(c, name);
  request.workingFolder = d.staged->path();
  // Its log is read for failures: in the C locale, whatever the user's language.
  request.environment = {QStringLiteral("WGETRC=") + folder.file(QStringLiteral("wgetrc")),
                         QStringLiteral("LC_ALL=C")};
  const ChildResult result = runChild(request, -1, shouldStop);
  const auto failure = [&](const QString& why, const QString& path = {}) {
    // A part of a tree, its last file perhaps cut short, is no download to put among the
    // user's files.
    d.staged.reset();
    const QString status = QStringLiteral("Download of ") + name + QStringLiteral(" failed: ") + why +
                           QStringLiteral("; nothing was put in the local folder");
    d.report = {false, status + QLatin1Char('\n'), QStringLiteral("Basso"), status, path};
    d.report.name = name;
    return d;
  };
  if (result.started && !result.stopped && result.exitCode == 0) {
    const FetchCheck check = checkFetchedFolder(d.staged->path(), name,
                                                QString::fromLocal8Bit(result.output + result.errorOutput));
    if (!check.whole()) return failure(check.path + QStringLiteral(": ") + check.why, check.path);
  }
  if (result.stopped) return failure(QStringLiteral("stopped"));
  if (!result.started) return failure(QStringLiteral("wget did not start: ") + result.error);
  if (result.overLimit) return failure(QStringLiteral("wget was stopped as it ") + result.overLimitReason);
  if (result.exitCode != 0) {
    if ((result.output + result.errorOutput).contains("timed out"))
      return failure(QStringLiteral("the server sent nothing for %1 s, %2 tries").arg(limits.silentSeconds).arg(limits.tries));
    return failure(QStringLiteral("wget ended with status %1").arg(result.exitCode));
  }
  d.plan = planMerge(d.staged->path(), d.localFolder);
  d.report = {true, {}, QStringLiteral("Purr"), QStringLiteral("Downloaded ") + name};
  return d;
}

static QString listed(const QStringList& paths, const QString& what) {
  QString text;
  for (const QString& p : paths) text += what + p + QLatin1Char('\n');
  return text;
}

Report placeDirectory(const FolderDownload& d, Placement how, const QStringList& agreed) {
  if (!d.report.ok || !d.staged) return d.report;
  const QString what = QStringLiteral("Download of ") + d.name;
  if (how == Placement::Discard) {
    const QString status = what + QStringLiteral(" cancelled: the local folder was left as it was");
    return {false, status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }
  if (how == Placement::FreeName) {
    QString error;
    const QStringList names = placeUnderFreeNames(d.staged->path(), d.localFolder, &error);
    if (!error.isEmpty()) {
      const QString status = what + QStringLiteral(" failed: ") + error;
      return {false, listed(names, QStringLiteral("Put into ")) + status + QLatin1Char('\n'),
              QStringLiteral("Basso"), status};
    }
    const QString status = QStringLiteral("Downloaded ") + d.name + QStringLiteral(" into ") +
                           names.join(QStringLiteral(", ")) + QStringLiteral(" beside the local files");
    return {true, status + QLatin1Char('\n'), QStringLiteral("Purr"), status};
  }
  const MergeOutcome m = mergeInto(d.staged->path(), d.localFolder, agreed);
  QStringList counts;
  counts << QStringLiteral("%1 new").arg(m.added);
  if (!m.replaced.isEmpty()) counts << QStringLiteral("%1 replaced").arg(m.replaced.size());
  if (m.same) counts << QStringLiteral("%1 already there").arg(m.same);
  if (!m.kept.isEmpty()) counts << QStringLiteral("%1 local kept").arg(m.kept.size());
  QString monitor =
      listed(m.replaced, QStringLiteral("Replaced ")) + listed(m.kept, QStringLiteral("Kept the local "));
  if (!m.error.isEmpty()) {
    const QString status = what + QStringLiteral(" failed: ") + m.error;
    return {false, monitor + status + QLatin1Char('\n'), QStringLiteral("Basso"), status};
  }
  const QString status =
      QStringLiteral("Downloaded ") + d.name + QStringLiteral(": ") + counts.join(QStringLiteral(", "));
  return {true, monitor + status + QLatin1Char('\n'), QStringLiteral("Purr"), status};
}

Report downloadDirectory(const Connection& c, const QString& name, const QString& root,
                         const StopAsk& shouldStop) {
  const FolderDownload d = fetchDirectory(c, name, root, shouldStop);
  return placeDirectory(d, d.plan.clashes() ? Placement::FreeName : Placement::Merge);
}

}  // namespace pravella::ftp
