#pragma once

#include "QtPrinters.h"
#include "platform/ui/MessageService.h"

#include <QList>
#include <QString>

// Records every message box the code under test shows and answers it.
// Answers queued with Queue() are used first, then the default answer
// (Yes for questions, No where No is the default button, OK otherwise).
class TestMessages
{
public:
    struct TShown
    {
        TMsgDlgType Type;
        QString Text;
        int Buttons;
    };

    static void Install();
    static void Reset();
    static void Queue(int AModalResult);
    static const QList<TShown>& Shown();
    static QString LastText();
};
