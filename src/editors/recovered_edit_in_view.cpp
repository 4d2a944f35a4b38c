#include "editors/recovered_edit_in_view.h"

#include <QFileInfo>

namespace pravella {

namespace {
int usersSaveDepth = 0;  // GUI thread only
}  // namespace

RecoveredEditInView::RecoveredEditInView(const QString& copy)
    : hold_(std::make_unique<RecoveredEditHold>(copy)) {}

Recovery RecoveredEditInView::keepNewer(const std::function<WriteResult(const QString&)>& write) {
  // A copy another program took away leaves its name free: the newer one may take it.
  const bool there = !hold_->gone();
  const Recovery kept = keepInPlaceOfGoneCopy(*hold_, write);
  if (!kept.ok) return kept;
  auto newer = std::make_unique<RecoveredEditHold>(kept.path);
  if (there && kept.path != hold_->path()) removeRecoveryCopy(hold_->path());
  hold_ = std::move(newer);
  return kept;
}

void RecoveredEditInView::done() {
  if (!hold_->gone()) removeRecoveryCopy(hold_->path());
}

bool RecoveredEditInView::documentThere() const {
  return !document().isEmpty() && QFileInfo::exists(document());
}

RecoveredEditInView::UsersSave::UsersSave() { ++usersSaveDepth; }
RecoveredEditInView::UsersSave::~UsersSave() { --usersSaveDepth; }
bool RecoveredEditInView::UsersSave::active() { return usersSaveDepth > 0; }

}  // namespace pravella
