#pragma once
// The whole application in a death test's child, started on a long memo written as today's
// document: the long-memo cases (far moves, the end, Replace All) start from it.

#include <cstdlib>
#include <memory>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

#include "app/application.h"
#include "child_app.h"
#include "diary/ui/main_window.h"
#include "editors/ui/main_text_view.h"
#include "platform/paths.h"
#include "platform/rich_text_file.h"
#include "support/wait_for.h"

namespace app_test {

// Today's "Long.rtfd", where the long memo is written and saved.
inline QString longMemoPath() {
  const QDate today = testDay();
  return pravella::paths::dayFolder(today.year(), today.month(), today.day()) + QStringLiteral("/Long.rtfd");
}

// The parent's home taken, `document` written as today's long memo (status 2 when it cannot
// be), the application started and waited for until the memo holds all of it and takes typing
// (status 4 when it never does): the memo takes no keys while it is still being read.
// Deadlines for a loaded machine, never a measure.
inline std::unique_ptr<pravella::Application> startOnALongMemo(const QTextDocument& document) {
  takeParentsHome();
  QDir().mkpath(QFileInfo(longMemoPath()).absolutePath());
  if (!pravella::writeRtfdFile(longMemoPath(), document)) std::_Exit(2);
  std::unique_ptr<pravella::Application> application = startEndingOnSignals();
  mainTextView* memo = application->window().documentView();
  const int size = document.characterCount();
  if (!pravella::test::becomesTrue(
          [memo, size] { return memo->document()->characterCount() >= size && !memo->isReadOnly(); }, 120000))
    std::_Exit(4);
  return application;
}

// The same of a plain `text`.
inline std::unique_ptr<pravella::Application> startOnALongMemo(const QString& text) {
  QTextDocument document;
  document.setPlainText(text);
  return startOnALongMemo(document);
}

}  // namespace app_test
