#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

class QAction;
class QLabel;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class TDataSet;
class TDataSetModel;
class TGridTableView;
class TRibbon;

// "Multi Edit" as a table: the records of the Collection window's loaded page, edited cell
// by cell in one grid, with a read-only details panel for the current row (record card,
// keywords, further pictures). Edits post into the page's cached dataset, where the
// editor's BeforePostTableRow prepares each row (the Collection window calls it from the
// dataset's own BeforePost while the editor is open); "Save and Close" writes every changed
// row in one transaction.
//
// Ownership: created and freed by the Collection window for each opening; the page
// dataset and the lookup lists are not owned. The window drops what stays unsaved when the
// editor closes without a save. User-interface thread only.
class TfrmVeloraCollectionMultiEditTable : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraCollectionMultiEditTable(QWidget* AParent = nullptr);
    ~TfrmVeloraCollectionMultiEditTable() override;

    // Shows APage in the grid (after the visible lookup lists are loaded, see FormShow).
    void SetDataSource(TDataSet* APage);
    // The sort marks of the Collection window's order.
    void SetSortLists(const QStringList& AFields, const QStringList& AAscFields, const QStringList& ADescFields);

    // The rules of one posted row; the Collection window's own follow.
    void BeforePostTableRow(TDataSet& ARecord);
    // Writes the cached changes in one transaction; true when committed. A failure is
    // shown and the edits stay, so the user can mend them and save again.
    bool SaveTableChanges();
    // The first load: lists of the visible lookup columns, then the grid and details.
    void tmrFormShowTimer();
    // Opens the lookup lists of visible lookup columns not open yet (the progress box only
    // with AShowProgress).
    void LoadVisibleLookups(bool AShowProgress);
    // 1 stores the designed layout to the default file and restores the user's; 0 stores
    // the user's; 2 restores the default. File errors are ignored.
    void LoadSaveGridLayouts(int AAction);
    // The details panel for the current row.
    void tmrDetailsTimer();

    void acnSaveCloseExecute();
    void acnCancelChangesExecute();
    void acnShowImagesExecute();
    void acnShowDetailExecute();

    // Columns changed by posted rows that matter to lookup lists and the view-by list.
    const QSet<QString>& ChangedColumns() const { return FChanged; }
    // The grid layout section of the view in the two layout files.
    static QString GridLayoutSection();

    QAction* acnSaveClose;
    QAction* acnCancelClose;
    QAction* acnCancelChanges;
    QAction* acnShowImages;
    QAction* acnColumnCustomization;
    QAction* acnShowDetail;
    QAction* acnGridRestoreDefaults;
    TRibbon* dxRibbon;
    TGridTableView* tvListDetailsPicture;
    TDataSetModel* dsCollectionList = nullptr;
    QSplitter* splDetail;
    QWidget* panDetail;
    QLabel* imgMain;
    QLabel* labNameYear;
    QTabWidget* PCDetails;
    QTreeWidget* vgDetails;
    QLabel* labAssignedKeywords;
    QListWidget* lvImages;
    TDataSet* tabImages;
    TDataSet* tabKeywords;
    QTimer* tmrFormShow;
    QTimer* tmrDetails;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreateControls();
    void CreateColumns();
    void SetImageColumnState();
    void LoadDetailsPage();

    TDataSet* FPage = nullptr;
    QSet<QString> FChanged;
    QStringList FReconcileErrors;
    bool FFirstShown = false;
};
