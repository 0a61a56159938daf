/*
 * A process-wide handler appends warnings and criticals to the one active recorder's list under a
 * mutex. It then forwards every message to the handler installed before it. Construction installs
 * this handler and destruction restores the previous one, so recorders must not overlap.
 */
#include "QtWarningRecorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
// Warnings may come from any thread.
QMutex RecorderLock;
// Set and cleared together with Recorded; Handle reads both only under the lock.
TQtWarningRecorder* Active = nullptr;
QStringList* Recorded = nullptr;
} // namespace

TQtWarningRecorder::TQtWarningRecorder()
{
    QMutexLocker lock(&RecorderLock);
    Q_ASSERT(!Active);
    Active = this;
    Recorded = &FWarnings;
    FPrevious = qInstallMessageHandler(&TQtWarningRecorder::Handle);
}

TQtWarningRecorder::~TQtWarningRecorder()
{
    qInstallMessageHandler(FPrevious);
    QMutexLocker lock(&RecorderLock);
    Active = nullptr;
    Recorded = nullptr;
}

QStringList TQtWarningRecorder::Warnings(const QString& AText) const
{
    QMutexLocker lock(&RecorderLock);
    // An empty AText returns everything; otherwise this is a case-sensitive substring match.
    return AText.isEmpty() ? FWarnings : FWarnings.filter(AText);
}

void TQtWarningRecorder::Handle(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage)
{
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&RecorderLock);
        if (!Active)
            return;
        // Debug and info messages are not recorded, yet are still forwarded below.
        if (AType == QtWarningMsg || AType == QtCriticalMsg)
            Recorded->append(AMessage);
        previous = Active->FPrevious;
    }
    // Called outside the lock: QMutex is not recursive, so a previous handler that logs again
    // would otherwise deadlock on re-entering Handle.
    if (previous)
        previous(AType, AContext, AMessage);
}
