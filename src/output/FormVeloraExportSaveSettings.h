#pragma once

#include "output/ExportWindowParts.h"

#include <QStringList>

// "Save Settings": asks for the name to save the export options under, offering the names
// saved so far. OK takes a name only when it is not blank, fits a section of the settings
// file, and, when that name is saved already, the user agrees to replace it; nothing is
// written here. Made for one use, shown modally and freed by its caller, which reads
// dbeName's text after OK. User-interface thread only.
class TfrmVeloraExportSaveSettings : public TExportSettingsDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraExportSaveSettings(QWidget* AParent = nullptr);

    // The name chosen for AExportType (1 text, 2 HTML) among ANames; empty on Cancel.
    static QString Execute(int AExportType, const QStringList& ANames);

    // 1: the text export's ExportTXT.ini; 2: the HTML export's ExportHTML.ini.
    int FExportType = 0;

    void btnOKClick();
};
