#include "imaging/movie/movie_open_away.h"

#include <QCoreApplication>
#include <QThread>

#include <optional>
#include <utility>

#include "platform/read_aside.h"

namespace pravella::movie {

namespace {

std::function<void()>& openHook() {
  static std::function<void()> hook;
  return hook;
}

struct Opened {
  std::shared_ptr<MovieDocument> movie;
  QString why;
};

}  // namespace

void setMovieOpenHookForTests(std::function<void()> hook) { openHook() = std::move(hook); }

std::shared_ptr<MovieDocument> openOnThisThread(const QString& path, QString* why) {
  // A copy: a test may set another while this one holds an open.
  if (const std::function<void()> hook = openHook()) hook();
  return MovieDocument::open(path, why);
}

std::shared_ptr<MovieDocument> openAwayFromWindow(const QString& path, QString* why) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return openOnThisThread(path, why);
  // The answer is kept apart from this frame: it comes through the application's queue, which
  // may also be read by a wait further out after this one has returned.
  auto answer = std::make_shared<std::optional<Opened>>();
  runAside<Opened>(
      app,
      [path] {
        Opened opened;
        opened.movie = openOnThisThread(path, &opened.why);
        return opened;
      },
      [answer](Opened opened) { *answer = std::move(opened); });
  waitAnswering([&answer] { return answer->has_value(); });
  if (why) *why = (*answer)->why;
  return std::move((*answer)->movie);
}

}  // namespace pravella::movie
