#include "graphics/ui/editors/hand_editor_run.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QKeySequence>
#include <QPointer>

#include <optional>

#include "editors/unsaved_work.h"
#include "graphics/editors/hand_editor_panels.h"

namespace pravella {

namespace {

QPointer<QDialog>& panelShown() {
  static QPointer<QDialog> panel;
  return panel;
}

// The main window's Quit, by the same keys, in the panel: the keys go to the panel while it is
// up, and a key that did nothing there would leave the user without a way out.
void offerQuitIn(QDialog& panel) {
  static const QString kName = QStringLiteral("handEditorQuit");
  if (panel.findChild<QAction*>(kName, Qt::FindDirectChildrenOnly)) return;
  QWidget* main = panel.parentWidget() ? panel.parentWidget()->window() : nullptr;
  QAction* mainQuit = main ? main->findChild<QAction*>(QStringLiteral("quitAction")) : nullptr;
  if (!mainQuit) return;
  auto* quit = new QAction(&panel);
  quit->setObjectName(kName);
  quit->setShortcuts(mainQuit->shortcuts());
  QObject::connect(quit, &QAction::triggered, mainQuit, &QAction::trigger);
  panel.addAction(quit);
}

}  // namespace

int runHandEditorPanelWhileProgramWaits(QDialog& panel, const QString& name) {
  offerQuitIn(panel);
  // What the user does in it is the program's to take, by OK alone: the end, which stops the
  // program anyway, takes it down as aborted rather than wait for an answer.
  const UnsavedWork onTheList(UnsavedWork::View{name, [&panel] { return panel.isVisible(); },
                                                [&panel](SaveMoment moment) {
                                                  if (moment != SaveMoment::ViewsClose)
                                                    panel.done(kPanelAborted);
                                                  return true;
                                                },
                                                {}});
  QEventLoop loop;
  // The code is taken as the panel gives it: the end of the application, which may follow at
  // once, ends every loop with its own code.
  std::optional<int> given;
  const QMetaObject::Connection ended = QObject::connect(&panel, &QDialog::finished, &loop, [&loop, &given](int code) {
    given = code;
    loop.quit();
  });
  // Not modal: a modal panel would hold Quit, File > Quit and the window's close button back.
  panel.setWindowModality(Qt::NonModal);
  panel.show();
  panel.raise();
  panel.activateWindow();
  panelShown() = &panel;
  loop.exec(QEventLoop::DialogExec);
  panelShown() = nullptr;
  QObject::disconnect(ended);
  panel.hide();
  // Not ended by the panel: the application's loops ended under it.
  return given.value_or(kPanelAborted);
}

QDialog* handEditorPanelShown() { return panelShown(); }

}  // namespace pravella
