#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TDataSet;

// --- Calls between the areas, routed through the main window.

// What the Collection window hands to an export or report window before it shows it: the
// filter and order of its page (they name only the alias COL and the computed columns),
// its counts, the selected records and the fields chosen for the export.
struct TOutputHandOver
{
    QString MainFilter;
    QString MainOrderBy;
    qint64 MainFormItems = 0; // records that match the filter of the page on screen
    qint64 AllItems = 0; // records in the collection
    qint64 SelectedItems = 0;
    QList<qint64> ItemIDs; // the selected records, in the order they were selected
    QStringList ExportFields;
};

enum TOutputWindow { owExportText, owExportHtml, owReport, owExportImages };
enum TListEditor { leStatus, leKeywords, leCountries };
enum TWebSearchDialog { wsSearchParameters, wsYears };

// The Collection window's page as the web import writes into it. Null while the Collection
// window does not exist. User-interface thread only.
class ICollectionPage
{
public:
    virtual ~ICollectionPage() = default;
    // tabCollectionList: the import appends its records here and applies them.
    virtual TDataSet* PageDataSet() = 0;
    // While set, an applied insert is not counted one by one (a bulk import).
    virtual void SetMultiInsert(bool AValue) = 0;
    // The page and its navigation lists reloaded after an import.
    virtual void ReloadAfterImport() = 0;
};

// The part of the main window that the windows of the collection, web import and output
// areas may reach. The main window implements it and registers itself in
// VeloraMainWindow for its lifetime; it is null before the main window exists and after
// it is gone (and in tests that make no main window), so callers check it.
// User-interface thread only.
class ITesMainWindow
{
public:
    virtual ~ITesMainWindow() = default;
    // The two text panels of the status bar (0 and 1); other panels are ignored.
    virtual void SetStatusBarText(int APanel, const QString& AText) = 0;
    // The database label at the bottom right ("Current Database :  name").
    virtual void SetDatabaseLabel(const QString& AText) = 0;
    // Makes the window on the active page reload.
    virtual void RefreshActiveForm() = 0;
    // Whether a web download runs; with AShowMessage the user is told why the action waits.
    virtual bool Downloading(bool AShowMessage) = 0;
    // The single-record editor made once at start; null until it exists.
    virtual QWidget* ResidentEditor() const = 0;
    // The main window itself, as owner and centre of dialogs.
    virtual QWidget* MainWidget() = 0;

    // --- Calls between areas. An area never includes another area's headers; it asks
    // here, and the shell, which knows every window, answers. The openers return false
    // when the window does not exist in this build.
    virtual bool OpenOutputWindow(TOutputWindow AKind, const TOutputHandOver& AHandOver) { return false; }
    virtual bool OpenListEditor(TListEditor AKind) { return false; }
    virtual bool OpenWebSearchDialog(TWebSearchDialog AKind) { return false; }
    virtual ICollectionPage* CollectionPage() { return nullptr; }
    // Hides the web download's dialog when it shows (as its Hide button does; the
    // progress goes on in the main window's panel) and lets the screen catch up, so a
    // record action's own window is not covered by it.
    virtual void HideDownloadDialog() { }
    // The status tree of AFrom changed its checks; every other group window hears of it.
    virtual void StatusChecksChanged(QWidget* AFrom, const QList<int>& ACheckedIds) { }
    // The status tree of AFrom was rebuilt; the other group windows rebuild theirs, so
    // that every tree shows the same statuses and counts.
    virtual void StatusTreeRebuilt(QWidget* AFrom) { }
};

inline ITesMainWindow* VeloraMainWindow = nullptr;
