#pragma once

#include "framework/TesTDI.h"

class QLabel;

// The page shown for a navigation group whose window is not part of the program yet:
// it says so plainly, so that choosing the group never fails. Behaves as a group window
// of the tab host (navigation panel, FormActivate) and counts its activations.
//
// Ownership: made and kept by the main window's tab host. User-interface thread only.
class TfrmVeloraAreaPlaceholder : public TTesTDIChildForm, public ITesGroupWindow
{
    Q_OBJECT
public:
    // AObjectName: the name the real window will have ("frmVeloraCollection").
    TfrmVeloraAreaPlaceholder(const QString& AObjectName, const QString& AAreaCaption, QWidget* AOwner = nullptr);

    void FormActivate(bool AForceRefresh) override;
    QWidget* NavigationPanel() const override { return pnlNavBar; }

    int ActivateCount() const { return FActivateCount; }
    int ForcedActivateCount() const { return FForcedActivateCount; }
    int ShowCount() const { return FShowCount; }

    QWidget* pnlNavBar;
    QLabel* labNotBuilt;

protected:
    void FormShow() override { ++FShowCount; }

private:
    int FActivateCount = 0;
    int FForcedActivateCount = 0;
    int FShowCount = 0;
};
