#pragma once
// The bounds every download of the internet and FTP sheets runs within, so that no server holds it for
// ever or fills the disk: how long a server may stay silent, how often an address is tried,
// how much one transfer may bring before it is stopped, and how many entries a listing may
// give. Each can be set for a run through the environment (PRAVELLA_TRANSFER_TIMEOUT in
// seconds, PRAVELLA_TRANSFER_TRIES, PRAVELLA_TRANSFER_BYTES, PRAVELLA_TRANSFER_ENTRIES), so
// that a test need not wait the real time.

#include <QString>
#include <QStringList>

namespace pravella {

struct TransferLimits {
  int silentSeconds = 60;
  int tries = 3;
  qint64 bytes = qint64(1) << 30;
  // Lines of a listing: a folder of a million entries is listed, a listing without end stops.
  qint64 entries = 2000000;
};

// The defaults, with what the environment sets in their place.
TransferLimits transferLimits();

// wget's options for them: the time a server may stay silent and the number of tries.
QStringList wgetBounds(const TransferLimits& limits);
// curl's: the same, the size past which it does not fetch a file that says its size, and a
// failure for a server's error answer.
QStringList curlBounds(const TransferLimits& limits);

// "950 bytes", "12.5 KB", "3.0 MB", "1.0 GB".
QString byteCount(qint64 bytes);

}  // namespace pravella
