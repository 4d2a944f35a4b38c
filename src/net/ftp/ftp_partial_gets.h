#pragma once
// The partial copies that this client's own unfinished gets left. Each is a hidden ".ftp-get-"
// file beside the local file it is for, never that file itself: nothing short ever stands in
// the local folder under the remote file's name, and no local file is replaced by it. Each
// records what the remote file was when its get began (its size and its time on the server): a
// later get of the same remote file into the same local file resumes it ("reget" appends to
// what it holds) only while both it and the remote file are unchanged since, so that no file is
// made of the first part of one version and the rest of another; any other get of that local
// file drops it. They live as
// long as the application: `dropPartials` removes them at its end, and the next start removes
// those of an application that was killed (each is held, see platform/held_paths.h).

#include <QString>

#include <optional>

#include "net/ftp/ftp_scripts.h"

namespace pravella::ftp {

// Which remote file a get fetched: host word, user, remote directory and name.
struct RemoteFile {
  QString host;
  QString user;
  QString directory;
  QString name;
  bool operator==(const RemoteFile&) const = default;
};

RemoteFile remoteFile(const Connection& c, const QString& name);

// What the remote file was: its whole size (-1 when unknown) and its time on the server as tnftp
// printed it ("" when the server did not tell).
struct RemoteState {
  qint64 size = -1;
  QString time;
  bool operator==(const RemoteState&) const = default;
};

// A kept partial copy: its hidden file and what the remote file was when its get began.
struct KeptPartial {
  QString path;
  RemoteState began;
};

// Keeps the hidden file `partialPath`, as it is now (size and modification time), as the partial
// copy of `remote` for the local file `target`, begun when the remote file was `began`; recorded
// in `records` so that a crash's leftover goes at the next start. A partial copy kept for
// `target` before, at another path, is removed.
void keepPartial(const QString& target, const QString& partialPath, const RemoteFile& remote,
                 const RemoteState& began, const QString& records);
// The partial copy of `remote` kept for `target`, its hidden file unchanged since; nothing when
// there is none.
std::optional<KeptPartial> partialFor(const QString& target, const RemoteFile& remote);
// Forgets the partial copy kept for `target`: `removeFile` removes its hidden file too (false
// once the caller has put it in place).
void forgetPartial(const QString& target, bool removeFile = true);
// Removes every partial copy kept: the application ends.
void dropPartials();

}  // namespace pravella::ftp
