#pragma once

#include "framework/FormVeloraDlgLoadingMsgOnly.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QString>

// Notes whether a busy box showing AText (TfrmVeloraDlgLoadingMsgOnly) showed while the
// watch lives: work that tells the user what a wait is for, however short it was.
// User-interface thread.
class TBusyBoxWatch : public QObject
{
public:
    explicit TBusyBoxWatch(const QString& AText)
        : FText(AText)
    {
        qApp->installEventFilter(this);
    }
    bool Shown() const { return FShown; }

    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show)
            if (auto* box = qobject_cast<TfrmVeloraDlgLoadingMsgOnly*>(AObject))
                FShown = FShown || box->labStatus->text() == FText;
        return false;
    }

private:
    QString FText;
    bool FShown = false;
};
