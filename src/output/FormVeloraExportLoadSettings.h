#pragma once

#include "output/ExportWindowParts.h"

#include <QStringList>

// "Load Settings": picks one of the saved export settings by name. Made for one use,
// shown modally and freed by its caller, which reads dbeName's text after OK (empty when
// there is nothing saved). User-interface thread only.
class TfrmVeloraExportLoadSettings : public TExportSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportLoadSettings(QWidget* AParent = nullptr);

    // The name chosen among ANames; empty on Cancel or when there is none.
    static QString Execute(const QStringList& ANames);

protected:
    void showEvent(QShowEvent* AEvent) override;
};
