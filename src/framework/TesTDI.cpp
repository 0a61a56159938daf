/*
 * Base window for tab-hosted forms: a close waits for pending edits to be saved, activation
 * applies only to free-standing windows, and FormShow runs once.
 */
#include "framework/TesTDI.h"

#include "framework/TesExceptionGuard.h"

#include <QShowEvent>

TTesTDIChildForm::TTesTDIChildForm(QWidget* AOwner)
    : QWidget(AOwner)
{ }

bool TTesTDIChildForm::AllowClose()
{
    return SavePendingEdits();
}

void TTesTDIChildForm::ActivateEx()
{
    // A window that has a tab page is left to its tab host.
    if (FTabParent)
        return;
    if (isVisible()) {
        raise();
        activateWindow();
    } else {
        showNormal();
    }
}

void TTesTDIChildForm::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // Spontaneous shows come from the window system (a restored window), not from us.
    if (FIsDoneShowing || AEvent->spontaneous())
        return;
    // Set before FormShow, so a show from inside FormShow does not run it again.
    FIsDoneShowing = true;
    RunGuarded([this] { FormShow(); }, objectName());
}
