#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs AAction on the dialog of type T once it runs modally (the code under test calls
// exec); gives up after a generous deadline and closes whatever modal window is up, so a
// test never hangs.
template <typename T> void OnModal(const std::function<void(T*)>& AAction)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, AAction] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            AAction(dialog);
            return;
        }
        if (clock->elapsed() > 30000) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}
