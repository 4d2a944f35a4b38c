#pragma once
// The editable text views of every window and drawer, as the paste sweeps find them: the menu
// entries that open the windows and drawers holding them, and what a sweep asks of a view.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTextEdit>

namespace app_test {

// The menu entries that open the windows and drawers holding text views; each is swept as it
// opens (a drawer may close the one before).
inline const QList<QStringList>& textViewOpeners() {
  static const QList<QStringList> openers = {
      {"&View", "Memo &Sheet"},
      {"&View", "Month &Diary"},
      {"&Tools", "Tool Drawer"},
      {"&Tools", "&Modules"},
      {"&Tools", "&Bookmarks"},
      {"&Tools", "Laun&cher"},
      {"&Tools", "&To Do"},
      {"&Tools", "&Dictionary"},
      {"&Tools", "Te&xt Dictionary"},
      {"&Tools", "Man&ual"},
      {"&Tools", "&Internet"},
      {"&Tools", "FTP"},
      {"&Tools", "Fi&nder"},
      {"&Tools", "M&ail"},
      {"&Tools", "&Find and Replace..."},
      {"&Tools", "&Outline"},
      {"&Edit", "Search &Window..."},
  };
  return openers;
}

inline bool isTextEditor(const QWidget* w) {
  return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

inline QString textOf(const QWidget* w) {
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return t->toHtml();
  if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  if (const auto* l = qobject_cast<const QLineEdit*>(w)) return l->text();
  return {};
}

// Where the mouse and drops reach a view: a text editor's viewport.
inline QWidget* inputOf(QWidget* w) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

inline void setReadOnly(QWidget* w, bool readOnly) {
  if (auto* t = qobject_cast<QTextEdit*>(w)) t->setReadOnly(readOnly);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(readOnly);
}

inline bool readOnly(const QWidget* w) {
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
  if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
  if (const auto* l = qobject_cast<const QLineEdit*>(w)) return l->isReadOnly();
  return true;
}

// Every shown text editor (read-only ones too: a view may take typing once a row is chosen),
// and the line edits that take typing.
inline QList<QWidget*> shownTextViews() {
  QList<QWidget*> views;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    // A window may be a text view itself (the console).
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets << top;
    for (QWidget* w : widgets) {
      if (!w->isVisible()) continue;
      if (isTextEditor(w) || (qobject_cast<QLineEdit*>(w) && !readOnly(w))) views << w;
    }
  }
  return views;
}

// The drawers' own Edit switches, ticked as the user ticks them.
inline void tickEditSwitches() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QCheckBox* box : top->findChildren<QCheckBox*>())
      if (box->isVisible() && box->text() == QLatin1String("Edit") && !box->isChecked())
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
}

}  // namespace app_test
