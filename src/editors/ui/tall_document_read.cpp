#include "editors/ui/tall_document_read.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

#include "editors/plain_text_export.h"
#include "platform/rich_text_file.h"

namespace pravella {

namespace {
std::atomic<int> going{0};
}

qint64 documentTextBytes(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return QFileInfo(path + QLatin1Char('/') + QLatin1String(kRtfdTextName)).size();
  return file.size();
}

void readAside(const QString& path, bool rich, const TextMeasure& measure, QObject* receiver,
               std::function<void(AsideRead)> done) {
  ++going;
  // The answer goes through the application, which outlives every view: a receiver gone by
  // then (another view, a test's) is told nothing. The pointer is read on the GUI thread only.
  auto alive = std::make_shared<QPointer<QObject>>(receiver);
  // Not joined: the end of the application does not wait for a read (it ends the process).
  std::thread([path, rich, measure, alive, done = std::move(done)]() mutable {
    AsideRead read;
    read.path = path;
    if (rich) {
      read.text = plainTextOfRichTextFile(path, &read.readable);
    } else {
      const std::optional<QString> text = readTextFileForImport(path);
      read.readable = text.has_value();
      read.text = text.value_or(QString());
    }
    read.tooTall = textTooTallToShow(read.text, measure);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::move(alive), done = std::move(done), read = std::move(read)]() mutable {
          if (*alive) done(std::move(read));
        },
        Qt::QueuedConnection);
    --going;
  }).detach();
}

int asideReadsGoing() { return going.load(); }

}  // namespace pravella
