#include "platform/ui/media_player_module.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <atomic>

#include "platform/loadable_module.h"
#include "platform/read_aside.h"

namespace pravella::player {

namespace {

constexpr char kModule[] = "libpravella_media_player.so";
constexpr char kEntry[] = "pravella_media_player_functions";

}  // namespace

const MediaPlayerFunctions* mediaPlayerFunctions(QString* why) {
  return loadableModuleTable<MediaPlayerFunctions>(kModule, kEntry, kMediaPlayerModuleVersion, why);
}

void loadMediaPlayerAside() {
  static std::atomic<bool> asked{false};
  if (asked.exchange(true)) return;
  // The backend chosen at the start (src/platform/ui/media_backend.h), ffmpeg unless the user
  // named another.
  QString backend = qEnvironmentVariable("QT_MEDIA_BACKEND");
  if (backend.isEmpty()) backend = QStringLiteral("ffmpeg");
  // Qt loads the backend's plugin (and with it the codecs' libraries) when the first player is
  // made; opened here first, its load then finds it open. Never closed, as Qt keeps it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/multimedia/lib") +
                         backend + QStringLiteral("mediaplugin.so");
  runAside<bool>(
      QCoreApplication::instance(),
      [plugin] {
        const bool module = loadableModuleEntry(kModule, kEntry) != nullptr;
        if (QFileInfo(plugin).isFile()) ::dlopen(QFile::encodeName(plugin).constData(), RTLD_NOW | RTLD_LOCAL);
        return module;
      },
      [](bool) {});
}

}  // namespace pravella::player
