/*
 * Evaluates the memo's selected text with bc and inserts the answer right after the selection. The
 * Calc button and the "cal_calculate" notification only post "calculationOfCalcButton". The bc
 * button writes a script built from the selection into tempCalc.txt, starts bc on it as a child
 * process and, when bc ends, removes the file and inserts the answer, selected. running_ allows
 * one run at a time, and runs_ with a shared flag lets a single-shot timer stop a run that
 * outlasts timeLimitMs_ without touching a later run.
 */
#include "tools/system/ui/cal_cal_bc.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <memory>

#include "platform/atomic_file.h"
#include "platform/child_processes.h"
#include "platform/console_log.h"
#include "platform/entry_move.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "tools/system/bc_answer.h"

namespace {

// bc is started in the vkData folder with the bare name tempCalc.txt, so this path and the
// arguments below must name the same file.
QString workFile() { return pravella::paths::vkData() + QStringLiteral("/tempCalc.txt"); }

// What bc may print for the memo: a long number's digits fit, a loop that prints without end
// is stopped.
constexpr qint64 kAnswerLimit = qint64(1) << 20;

}  // namespace

CalCalBC::CalCalBC(QTextEdit* memoView, QObject* parent) : QObject(parent), memoView_(memoView) {
  auto* box = new QGroupBox(tr("Calculate"));
  controls_ = box;
  auto* calc = new QPushButton(tr("Calc"), box);
  auto* bc = new QPushButton(tr("bc"), box);
  bc->setObjectName(QStringLiteral("bcButton"));
  auto* row = new QHBoxLayout(box);
  row->addWidget(calc);
  row->addWidget(bc);
  connect(calc, &QPushButton::clicked, this, [this] { CalBCAction(); });
  connect(bc, &QPushButton::clicked, this, [this] { CalBCMemoAction(); });
}

// Observers are removed first so that no notification reaches an object being destroyed, and then
// any bc children are terminated.
CalCalBC::~CalCalBC() {
  pravella::NotificationCenter::defaultCenter().removeObservers(this);
  pravella::terminateChildren(pravella::ChildKind::Bc);
}

void CalCalBC::awakeFromNib() {
  pravella::NotificationCenter::defaultCenter().addObserver(QStringLiteral("cal_calculate"), this,
                                                            [this](pravella::Notification&) { CalBCAction(); });
}

void CalCalBC::CalBCAction() { pravella::NotificationCenter::defaultCenter().post(QStringLiteral("calculationOfCalcButton")); }

bool CalCalBC::CalBCMemoAction() {
  if (!memoView_ || running_) return false;
  const QTextCursor selection = memoView_->textCursor();
  if (!selection.hasSelection()) return false;
  QDir().mkpath(pravella::paths::vkData());
  if (!pravella::writeFileAtomically(workFile(), pravella::bc::script(selection.selectedText()).toUtf8())) return false;
  // A separate cursor at the selection's end, not the view's own cursor, so the answer still lands
  // after the selection if the caret moves while bc runs; the document shifts it as text is edited
  // around it.
  behind_ = QTextCursor(memoView_->document());
  behind_.setPosition(selection.selectionEnd());
  pravella::ChildRequest request;
  request.kind = pravella::ChildKind::Bc;
  request.program = QStringLiteral("bc");
  request.arguments = {QStringLiteral("-lq"), QStringLiteral("tempCalc.txt")};
  request.workingFolder = pravella::paths::vkData();
  request.outputLimit = kAnswerLimit;
  // Shared by the finish callback and the timer, and set only when the timer stops bc, so empty
  // output can be explained as a timeout.
  auto late = std::make_shared<bool>(false);
  const bool started = pravella::startChild(request, this, [this, late](const pravella::ChildResult& r) {
    running_ = false;
    pravella::removeEntry(workFile());
    QString out = QString::fromUtf8(r.output), err = QString::fromUtf8(r.errorOutput);
    // For example, a timeLimitMs_ of 2500 reads "stopped after 2.5 seconds".
    if (*late && out.isEmpty()) err += tr("bc was stopped after %1 seconds.").arg(timeLimitMs_ / 1000.0);
    // None of a cut answer goes into the memo: only why it was stopped.
    if (r.overLimit) {
      out.clear();
      err += tr("bc was stopped as it %1.").arg(r.overLimitReason);
    }
    // running_ and the work file are already reset by this point, so a vanished view or document
    // only drops the answer.
    if (!memoView_ || behind_.isNull()) return;
    const QString answer = pravella::bc::answer(out, err);
    QTextCursor at = behind_;
    const int start = at.position();
    at.insertText(answer);
    // Selected from the answer's end back to its start, as typing would leave it.
    QTextCursor selected(memoView_->document());
    selected.setPosition(start);
    selected.setPosition(start + static_cast<int>(answer.size()), QTextCursor::KeepAnchor);
    memoView_->setTextCursor(selected);
    emit answered();
  });
  if (!started) {
    pravella::removeEntry(workFile());
    showErrMessageToConsole("bc: it could not be started.\n");
    return false;
  }
  running_ = true;
  const int run = ++runs_;
  // Each start increments runs_, so a timer left from an earlier run sees a different number and
  // does nothing; for example, run 3's timer firing during run 4.
  QTimer::singleShot(timeLimitMs_, this, [this, late, run] {
    if (!running_ || run != runs_) return;
    *late = true;
    pravella::terminateChildren(pravella::ChildKind::Bc);
  });
  return true;
}
