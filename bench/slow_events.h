#pragma once
// With BENCH_SLOW_EVENTS set, every event that held the window's thread 50 ms or more is named
// on stderr (its type, its receiver's class and name, and its parent's): where a long step went.

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!named_) return QApplication::notify(receiver, event);
    QElapsedTimer clock;
    clock.start();
    const int type = event->type();
    const QString kind =
        QString::fromLatin1(receiver->metaObject()->className()) + ' ' + receiver->objectName() +
        (receiver->parent() ? QStringLiteral(" in ") + receiver->parent()->metaObject()->className() + ' ' +
                                  receiver->parent()->objectName()
                            : QString());
    const bool done = QApplication::notify(receiver, event);
    if (clock.elapsed() >= 50)
      std::fprintf(stderr, "  event %d to %s: %lld ms\n", type, qPrintable(kind), static_cast<long long>(clock.elapsed()));
    return done;
  }

 private:
  bool named_ = qEnvironmentVariableIsSet("BENCH_SLOW_EVENTS");
};
