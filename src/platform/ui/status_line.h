#pragma once
// The main window's status bar. A message too long for it is cut with "…" where it is cut:
// the folders of its quoted paths ("like/this") lose their middles first, so that the names
// and the words that say what happened stay readable, and then the message its end; the whole
// message stays currentMessage().

#include <QPointer>
#include <QStatusBar>

#include <functional>
#include <vector>

class QProgressBar;
class QToolButton;

namespace pravella {

class StatusLine : public QStatusBar {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // The message as it is drawn in the present width.
  QString shownMessage() const;

  // Long work (an export, a walk through a long memo) says so for as long as it runs: its line
  // comes back whenever a passing message goes (a menu's tip clears the line as the pointer
  // moves over it), and a busy bar beside it shows that the work goes on. The newest work's
  // line is shown. `beginWork` gives the id that `setWorkText` and `endWork` take. Work that
  // can be stopped has a Stop button beside the busy bar while its line is the one shown: a
  // click runs `stop` (`setWorkStop` gives or takes it away meanwhile).
  int beginWork(const QString& text, std::function<void()> stop = {});
  void setWorkText(int id, const QString& text);
  void setWorkStop(int id, std::function<void()> stop);
  void endWork(int id);
  // The line of the work shown; "" when none runs.
  QString workText() const;
  QProgressBar* workIndicator() const { return workIndicator_; }
  QToolButton* workStopButton() const { return workStop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect messageArea() const;
  void showWork();
  void showWorkStop();

  struct Work {
    int id;
    QString text;
    std::function<void()> stop;
  };
  std::vector<Work> works_;
  int nextWork_ = 1;
  QProgressBar* workIndicator_ = nullptr;
  QToolButton* workStop_ = nullptr;
};

// The line of one piece of long work in the status bar of the window that holds `widget`, for
// as long as this object lives. A status bar of another kind shows it as a passing message.
// `stop`, when given, is the Stop button's (a main window's StatusLine only).
class WorkLine {
 public:
  WorkLine(QWidget* widget, const QString& text, std::function<void()> stop = {});
  ~WorkLine();
  WorkLine(const WorkLine&) = delete;
  WorkLine& operator=(const WorkLine&) = delete;
  void setText(const QString& text);
  void setStop(std::function<void()> stop);

 private:
  QPointer<QStatusBar> bar_;
  int id_ = 0;
  QString text_;
};

}  // namespace pravella
