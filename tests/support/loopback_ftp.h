#pragma once
// A loopback FTP server over a folder for the life of the object: tests/net/ftp/ftp_server.py
// run by /usr/bin/python3 (pyftpdlib), on a port the system chooses, for one user and password,
// optionally sending downloads at a limited number of bytes a second, and in modes of that
// script, blank apart ("stock": NLST takes no options; "nonames": "NLST -a" is refused;
// "short=PATH" sends half of PATH and says 226 ...); stopped by its pid.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>

namespace pravella::test {

class LoopbackFtp {
 public:
  LoopbackFtp(const QString& root, const QString& user, const QString& password, int bytesPerSecond = 0,
              const QString& mode = {}) {
    QStringList arguments{QStringLiteral(PRAVELLA_TEST_DATA_DIR "/net/ftp/ftp_server.py"), root, user,
                          password, QString::number(bytesPerSecond)};
    if (!mode.isEmpty()) arguments << mode.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    server_.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Deadlines for a loaded machine (Python's start took over 10 s beside eight busy loops),
    // never a measure.
    if (!server_.waitForStarted(kStartMs)) {
      error_ = server_.errorString();
      return;
    }
    if (!server_.waitForReadyRead(kStartMs)) {
      error_ = QStringLiteral("no port within %1 s: ").arg(kStartMs / 1000) +
               QString::fromUtf8(server_.readAllStandardError());
      return;
    }
    port_ = QString::fromLatin1(server_.readLine()).trimmed();
  }
  ~LoopbackFtp() {
    if (server_.processId() > 0) ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
    server_.waitForFinished(5000);
  }
  LoopbackFtp(const LoopbackFtp&) = delete;
  LoopbackFtp& operator=(const LoopbackFtp&) = delete;

  // Empty when the server did not come up; `error()` then says what it printed.
  const QString& port() const { return port_; }
  const QString& error() const { return error_; }

 private:
  static constexpr int kStartMs = 120000;
  QProcess server_;
  QString port_;
  QString error_;
};

}  // namespace pravella::test
