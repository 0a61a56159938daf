// The main window as the switchboard between the areas: the Collection window asks here
// for the export, report, list-editor and web-search windows, the web import for the
// Collection window's page, and a status tree tells the other group windows its checks.

#include "framework/TesTDI.h"
#include "output/FormVeloraExportDataToHTML.h"
#include "output/FormVeloraExportDataToTXT.h"
#include "output/FormVeloraExportImages.h"
#include "output/FormVeloraMainReport.h"
#include "shell/FormVeloraMain.h"

#include <memory>

bool TfrmVeloraMain::OpenOutputWindow(TOutputWindow AKind, const TOutputHandOver& AHandOver)
{
    if (AKind == owExportText) {
        // Made for one use, without owner, and gone when it closes.
        const auto window = std::make_unique<TfrmVeloraExportDataToTXT>();
        window->SetHandOver(AHandOver);
        window->exec();
        return true;
    }
    if (AKind == owReport) {
        // Created per use and freed when closed; the size follows the main window.
        TfrmVeloraMainReport report(this);
        report.resize(qMax(200, width() - 35), qMax(200, height() - 35));
        report.FsMainFormFilter = AHandOver.MainFilter;
        report.FsMainOrderBy = AHandOver.MainOrderBy;
        report.exec();
        return true;
    }
    if (AKind == owExportHtml) {
        const auto window = std::make_unique<TfrmVeloraExportDataToHTML>();
        window->SetHandOver(AHandOver);
        window->exec();
        return true;
    }
    if (AKind == owExportImages) {
        const auto window = std::make_unique<TfrmVeloraExportImages>();
        window->SetHandOver(AHandOver);
        window->exec();
        return true;
    }
    return false;
}

bool TfrmVeloraMain::OpenListEditor(TListEditor AKind)
{
    // The same editors, and the same refreshes after them, as the Data tab's buttons.
    switch (AKind) {
    case leStatus:
        acnDataStatusExecute();
        return true;
    case leKeywords:
        acnDataKeywordsExecute();
        return true;
    case leCountries:
        acnDataCountryExecute();
        return true;
    }
    return false;
}

bool TfrmVeloraMain::OpenWebSearchDialog(TWebSearchDialog AKind)
{
    // The year dialog opens only from the search-parameter dialog.
    if (AKind != wsSearchParameters)
        return false;
    AddStampsAutomatically();
    return true;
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

void TfrmVeloraMain::StatusTreeRebuilt(QWidget* AFrom)
{
    // The Statistics window's tree shows the same statuses and counts as the Collection's.
    if (QWidget* statistics = FfrmVeloraStatistics.data(); statistics && statistics != AFrom)
        if (auto* group = dynamic_cast<ITesGroupWindow*>(statistics))
            group->StatusTreeRebuilt();
}
