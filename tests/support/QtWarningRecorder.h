#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the warnings Qt writes while it lives (they still go on to the handler before
// it), so a test can fail on a warning a user's run would print: a model asked for an
// index that is not valid, a connection to a missing signal. One at a time.
class TQtWarningRecorder
{
public:
    TQtWarningRecorder();
    ~TQtWarningRecorder();
    TQtWarningRecorder(const TQtWarningRecorder&) = delete;
    TQtWarningRecorder& operator=(const TQtWarningRecorder&) = delete;

    // The warnings recorded so far that contain AText.
    QStringList Warnings(const QString& AText = QString()) const;

private:
    static void Handle(QtMsgType AType, const QMessageLogContext& AContext, const QString& AMessage);
    QtMessageHandler FPrevious;
    QStringList FWarnings;
};
