#pragma once
// Counts the documents of at least `paragraphs` paragraphs handed to another thread while it
// watches the application: a clone made on the window's thread for a writer leaves it so.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTextDocument>

namespace pravella::test {

class DocumentsHandedOver : public QObject {
 public:
  explicit DocumentsHandedOver(int paragraphs) : paragraphs_(paragraphs) { qApp->installEventFilter(this); }
  ~DocumentsHandedOver() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ThreadChange)
      if (auto* doc = qobject_cast<QTextDocument*>(watched); doc && doc->blockCount() >= paragraphs_) ++count;
    return false;
  }

 private:
  int paragraphs_;
};

}  // namespace pravella::test
