// The main window as the switchboard between the areas: the Collection window asks here
// for the export, report, list-editor and web-search windows, the web import for the
// Collection window's page, and a status tree tells the other group windows its checks.

#include "framework/TesTDI.h"
#include "output/FormVeloraExportDataToTXT.h"
#include "shell/FormVeloraMain.h"

#include <memory>

bool TfrmVeloraMain::OpenOutputWindow(TOutputWindow AKind, const TOutputHandOver& AHandOver)
{
    // The export and report windows are plugged in here when they exist.
    if (AKind == owExportText) {
        // Made for one use, without owner, and gone when it closes.
        const auto window = std::make_unique<TfrmVeloraExportDataToTXT>();
        window->SetHandOver(AHandOver);
        window->exec();
        return true;
    }
    return false;
}

bool TfrmVeloraMain::OpenListEditor(TListEditor AKind)
{
    // The status, keyword and country list editors are plugged in here when they exist.
    return false;
}

bool TfrmVeloraMain::OpenWebSearchDialog(TWebSearchDialog AKind)
{
    // The search-parameter and year dialogs are plugged in here when they exist.
    return false;
}

ICollectionPage* TfrmVeloraMain::CollectionPage()
{
    return dynamic_cast<ICollectionPage*>(FfrmVeloraCollection.data());
}

void TfrmVeloraMain::StatusChecksChanged(QWidget* AFrom, const QList<int>& ACheckedIds)
{
    for (QWidget* window : { FfrmVeloraHome.data(), FfrmVeloraCollection.data(), FfrmVeloraStatistics.data() })
        if (window && window != AFrom)
            if (auto* group = dynamic_cast<ITesGroupWindow*>(window))
                group->StatusChecksChanged(ACheckedIds);
}
