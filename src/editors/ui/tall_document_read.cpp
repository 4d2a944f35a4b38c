#include "editors/ui/tall_document_read.h"

#include <QFileInfo>

#include "editors/plain_text_export.h"
#include "platform/read_aside.h"
#include "platform/rich_text_file.h"

namespace pravella {

qint64 documentTextBytes(const QString& path) {
  const QFileInfo file(path);
  if (file.isDir()) return QFileInfo(path + QLatin1Char('/') + QLatin1String(kRtfdTextName)).size();
  return file.size();
}

void readAside(const QString& path, bool rich, const TextMeasure& measure, QObject* receiver,
               std::function<void(AsideRead)> done) {
  runAside<AsideRead>(
      receiver,
      [path, rich, measure] {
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
        return read;
      },
      std::move(done));
}

int asideReadsGoing() { return asideWorkGoing(); }

}  // namespace pravella
