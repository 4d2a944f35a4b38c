#pragma once
// Opening a movie reads its whole packet index (seconds for a long movie) and loads the media
// libraries with the first: never on the window's thread. A program's thread opens it itself
// and waits; the window's thread has it opened aside and answers meanwhile.

#include <QString>

#include <functional>
#include <memory>

#include "imaging/movie/movie_document.h"

namespace pravella::movie {

// The movie at `path` opened off the window's thread; null (and `why`, when given) when it does
// not read as a movie. Called on the window's thread, it waits with the window answering (no
// input is taken meanwhile).
std::shared_ptr<MovieDocument> openAwayFromWindow(const QString& path, QString* why = nullptr);

// The open itself, on the thread that does it: for work aside that a view runs of its own.
std::shared_ptr<MovieDocument> openOnThisThread(const QString& path, QString* why = nullptr);

// Called at the start of every open above, on the thread that opens: lets a test hold an open
// and see what the window does meanwhile.
void setMovieOpenHookForTests(std::function<void()> hook);

}  // namespace pravella::movie
