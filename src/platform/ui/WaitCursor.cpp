/*
 * Pushes the wait cursor on construction and pops it on destruction.
 */
#include "platform/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

TWaitCursor::TWaitCursor()
    : FActive(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread())
{
    if (FActive)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor()
{
    if (FActive)
        QGuiApplication::restoreOverrideCursor();
}
