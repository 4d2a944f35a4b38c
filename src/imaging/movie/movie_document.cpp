/*
 * Holds a movie as an edit list of frame references (a shared source plus a frame index in it) and
 * keeps derived state in step with that list. Every change to the list goes through rebuildStarts,
 * which recomputes the running start times and pulls the current time and the selection back
 * inside the new duration. Lookups by time do a binary search over those starts, and edits select
 * whole frames by where they start. Copy, cut and paste move references rather than pictures,
 * through a clipboard guarded by a mutex, so documents can end up sharing one source.
 */
#include "imaging/movie/movie_document.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "imaging/movie/movie_file_head.h"

namespace pravella::movie {

// Returns the value unchanged when the scale is already 600. For example, 1001 units at scale
// 30000 give 600600 / 30000 = 20.02, which becomes 20.
std::int64_t toMovieUnits(std::int64_t value, std::int32_t scale) {
  if (scale == kMovieTimeScale) return value;
  // 128 bits: value × 600 overflows 64 bits long before a movie could be that long.
  const __int128 product = static_cast<__int128>(value) * kMovieTimeScale;
  // Division truncates toward zero, so a negative product with a remainder is moved down by one to
  // round toward minus infinity. For example, -1 at scale 1000 gives -600 / 1000 = 0, which
  // becomes -1.
  __int128 q = product / scale;
  if (product % scale != 0 && product < 0) --q;  // rounded down, also below zero
  // A result outside 64 bits saturates instead of wrapping.
  if (q > INT64_MAX) return INT64_MAX;
  if (q < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(q);
}

std::unique_ptr<MovieDocument> MovieDocument::open(const QString& path, QString* why) {
  MovieSourcePtr source = openMovieFileSource(path, why);
  if (!source) return nullptr;
  auto doc = std::make_unique<MovieDocument>();
  // Adds one reference per decoded frame, all sharing the single file source, and then builds the
  // start times once.
  for (int i = 0; i < source->frameCount(); ++i) doc->frames_.push_back({source, i});
  doc->rebuildStarts();
  return doc;
}

bool MovieDocument::isMovieFile(const QString& path) { return looksLikeMovieFile(path); }

std::unique_ptr<MovieDocument> MovieDocument::fromPictureFile(const QString& path, std::int64_t duration) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  auto doc = std::make_unique<MovieDocument>();
  if (!doc->appendStill(file.readAll(), duration)) return nullptr;
  // appendStill marks the document as edited, so a document that is only the picture file is reset
  // to unedited.
  doc->setEdited(false);
  return doc;
}

bool MovieDocument::appendStill(const QByteArray& encoded, std::int64_t duration, const QString& file) {
  // A still joins the current StillSource only when the document's last frame is that source's
  // last still. After file frames, a paste or a delete (the last two reset stills_), a new source
  // is started.
  const bool continuing = stills_ && !frames_.empty() && frames_.back().source == stills_ &&
                          frames_.back().index == stills_->frameCount() - 1;
  if (!continuing) stills_ = std::make_shared<StillSource>();
  // If the bytes do not decode, frames_ is left unchanged and false is returned.
  if (!stills_->append(encoded, duration, file)) return false;
  frames_.push_back({stills_, stills_->frameCount() - 1});
  rebuildStarts();
  edited_ = true;
  return true;
}

std::int64_t MovieDocument::frameDuration(int i) const {
  return frames_[i].source->frameDuration(frames_[i].index);
}

QSize MovieDocument::naturalSize() const {
  return frames_.empty() ? QSize() : frames_.front().source->naturalSize();
}

void MovieDocument::rebuildStarts() {
  // starts_ holds one entry more than there are frames: each frame's start, then the total. For
  // example, durations 20, 0 and 40 give 0, 20, 20, 60. An empty movie clears it, so duration() is
  // 0.
  starts_.assign(1, 0);
  if (frames_.empty()) {
    starts_.clear();
  } else {
    for (const FrameRef& f : frames_) starts_.push_back(starts_.back() + f.source->frameDuration(f.index));
  }
  // selStart_ is clamped before the upper bound for selDuration_ is computed from it, so that
  // bound is never negative.
  current_ = std::clamp<std::int64_t>(current_, 0, duration());
  selStart_ = std::clamp<std::int64_t>(selStart_, 0, duration());
  selDuration_ = std::clamp<std::int64_t>(selDuration_, 0, duration() - selStart_);
}

// Searches only the frame starts, leaving out the final total, so the result is always a valid
// frame index.
int MovieDocument::frameIndexAt(std::int64_t time) const {
  if (frames_.empty() || time < 0 || time > duration()) return -1;
  // With starts 0, 20, 20, 60, a time of 60 gives frame 2, because it has a duration of 40. Frame
  // 0 is taken even when every frame lasts 0.
  if (time == duration()) {
    // The very end shows the last frame that lasts at all.
    for (int i = frameCount() - 1; i >= 0; --i)
      if (frameDuration(i) > 0 || i == 0) return i;
  }
  // The last start at or before the time: frames of no duration are passed over.
  auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, time);
  // With starts 0, 20, 20, 60, a time of 20 makes upper_bound stop past both entries of 20, giving
  // frame 2, so the frame of no duration is skipped. A time of 10 gives frame 0.
  return static_cast<int>(it - starts_.begin()) - 1;
}

QImage MovieDocument::frameAt(std::int64_t time) {
  const int i = frameIndexAt(time);
  if (i < 0) return {};
  return frames_[i].source->frame(frames_[i].index);
}

void MovieDocument::setCurrentTime(std::int64_t time) {
  current_ = std::clamp<std::int64_t>(time, 0, duration());
}

void MovieDocument::stepForward() {
  const int i = frameIndexAt(current_);
  if (i < 0) return;
  // From the last frame, this goes to the end, and a second step leaves the time there.
  setCurrentTime(i + 1 < frameCount() ? starts_[i + 1] : duration());
}

void MovieDocument::stepBackward() {
  const int i = frameIndexAt(current_);
  if (i < 0) return;
  // From inside a frame back to its start; from its start to the frame before.
  if (current_ > starts_[i] && current_ < duration()) {
    setCurrentTime(starts_[i]);
  } else if (current_ == duration()) {
    // At the end, this goes to the start of the frame shown there. With durations 20 and 40, a
    // current time of 60 moves to 20, a time of 30 moves to 20, and a time of 20 moves to 0.
    setCurrentTime(starts_[i]);
  } else if (i > 0) {
    setCurrentTime(starts_[i - 1]);
  }
}

// With a duration of 60, a start of 50 and a length of 30 become 50 and 10. A negative start
// becomes 0.
void MovieDocument::setSelection(std::int64_t start, std::int64_t length) {
  selStart_ = std::clamp<std::int64_t>(start, 0, duration());
  selDuration_ = std::clamp<std::int64_t>(length, 0, duration() - selStart_);
}

std::pair<int, int> MovieDocument::selectedFrames() const {
  if (selDuration_ <= 0 || frames_.empty()) return {0, 0};
  // The result is the half-open range of frames whose start lies in [start, end). With starts 0,
  // 20, 40, 60 and a selection from 10 to 45, it gives frames 1 and 2; frame 0 is left out
  // although it is partly selected.
  const std::int64_t end = selStart_ + selDuration_;
  const int first =
      static_cast<int>(std::lower_bound(starts_.begin(), starts_.end() - 1, selStart_) - starts_.begin());
  const int last =
      static_cast<int>(std::lower_bound(starts_.begin(), starts_.end() - 1, end) - starts_.begin());
  return {first, last};
}

void MovieDocument::copy() {
  const auto [first, last] = selectedFrames();
  if (first >= last) return;
  // Only references are copied, so the clipboard keeps their sources alive and shares them with
  // this document.
  setMovieClipboard(std::vector<FrameRef>(frames_.begin() + first, frames_.begin() + last));
}

void MovieDocument::deleteSelection() {
  const auto [first, last] = selectedFrames();
  if (first >= last) return;
  const std::int64_t at = starts_[first];
  frames_.erase(frames_.begin() + first, frames_.begin() + last);
  // The current time and the selection collapse to the point where the removed frames began.
  // rebuildStarts then clamps that point to the shorter movie.
  stills_.reset();
  current_ = at;
  selStart_ = at;
  selDuration_ = 0;
  rebuildStarts();
  edited_ = true;
}

// Both calls derive the same frames from the selection, which copy leaves unchanged.
void MovieDocument::cut() {
  copy();
  deleteSelection();
}

void MovieDocument::paste() {
  std::vector<FrameRef> clip = movieClipboard();
  if (clip.empty()) return;
  // Deleting moves current_ to where the selection began, so the clipboard goes in there.
  if (selDuration_ > 0) deleteSelection();
  // The insertion point is the first frame starting at or after the current time. With starts 0,
  // 20, 40, 60, a time of 30 inserts before frame 2, and a time of 60 appends.
  int at = frames_.empty() ? 0
                           : static_cast<int>(std::lower_bound(starts_.begin(), starts_.end() - 1, current_) -
                                              starts_.begin());
  if (at < frameCount() && starts_[at] < current_) ++at;
  frames_.insert(frames_.begin() + at, clip.begin(), clip.end());
  stills_.reset();
  rebuildStarts();
  // Read after rebuildStarts, so these are the pasted frames' new start and end times.
  const std::int64_t start = starts_[at];
  const std::int64_t end = starts_[at + static_cast<int>(clip.size())];
  setSelection(start, end - start);
  current_ = end;
  edited_ = true;
}

namespace {

// Both the mutex and the vector are function-local statics, built on first use, and are reached
// only through the two locked functions below.
std::mutex& clipboardMutex() {
  static std::mutex m;
  return m;
}
std::vector<MovieDocument::FrameRef>& clipboard() {
  static std::vector<MovieDocument::FrameRef> c;
  return c;
}

}  // namespace

// The copy is made while the lock is held, so a concurrent set cannot change it part way through.
std::vector<MovieDocument::FrameRef> movieClipboard() {
  std::lock_guard lock(clipboardMutex());
  return clipboard();
}

void setMovieClipboard(std::vector<MovieDocument::FrameRef> frames) {
  std::lock_guard lock(clipboardMutex());
  clipboard() = std::move(frames);
}

}  // namespace pravella::movie
