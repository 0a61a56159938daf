#pragma once

#include "browse/ViewByList.h"
#include "data/LookupRefreshMark.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TCheckListDropDown;
class TDataSet;
class TDMVeloraList;
class TFbConnection;
class TNullableDateEdit;

// What a window makes its filter panel with: its own texts and heights.
struct TFilterPanelOptions
{
    // Items of the search field combo, and the grey text of the empty search box.
    QStringList SearchFields;
    QString SearchPlaceholder = QStringLiteral("Search Records");
    QStringList YearItems { QStringLiteral("Year of Issue"), QStringLiteral("Year of Expiry") };
    QStringList DateItems { QStringLiteral("Date of Issue"), QStringLiteral("Date of Expiry"),
        QStringLiteral("Postmark Date"), QStringLiteral("Purchase Date"), QStringLiteral("Records Added"),
        QStringLiteral("Records Last Edit") };
    // The page window at the top right ("Records:", from, to, count, Prior and Next).
    bool PageWindow = true;
    QString RecordsCaption = QStringLiteral("Records:");
    // Height while only the search row shows; open height (-1: as the rows need).
    int CollapsedHeight = FilterPanelCollapsedHeight;
    int OpenHeight = -1;
    // The digit of the lookup lists' refresh mark that this panel's check lists read.
    TLookupMarkReader MarkReader = lmrCollection;
};

// The lookup list and its shown column that fill the check list of a quick-filter
// parameter (by its caption); List is -1 for a parameter without a list.
struct TFilterLookup
{
    int List = -1; // a TDMVeloraList::TLookupList
    QString FieldName;
};
TFilterLookup FilterLookupOf(const QString& AParameterName);

// What a check list shows of a value in its edit part: the value when it has at most 13
// characters, else its first 10, trimmed, and "...".
QString CheckListShortDescription(const QString& AValue);

// The statuses that at least one record carries, in group order, then status order.
QString StatusFilterSql();

// The filter panel above a page of records: the search row (search box, field combo,
// filter caption and, for the Collection window, the page window), and below it, while
// the panel is open, the year and date ranges, the status list and three quick-filter
// rows. Rows wider than the room the window leaves them scroll sideways, so that opening
// the panel neither widens the window nor narrows the panes beside it. The Collection and
// the Statistics window each make one with their own options; the controls carry the
// object names the windows' code and tests use.
//
// The panel keeps its own rules: a parameter is chosen in one row only, each row shows
// the editor its parameter needs, check lists fill from the lookup lists when first
// opened and again whenever their list changed, years take 0 to 9999 and dates are real
// dates, and the panel is highlighted while one of its editors holds a value. Editing
// never reloads: the window runs the search when asked (SearchRequested) and reads the
// panel at every load through CollectState.
//
// Ownership: a widget owned by its window. The lookup module and the parameter list are
// not owned (by default the globals DMVeloraList and DMVeloraTemp's list). Life cycle:
// made collapsed, rows filled by InitQuickFilter. User-interface thread only.
class TFilterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterPanel(const TFilterPanelOptions& AOptions, QWidget* AParent = nullptr);

    const TFilterPanelOptions& Options() const { return FOptions; }
    // Collapsed: only the search row, at the collapsed height. Open: every row.
    void SetOpen(bool AOpen);
    bool IsOpen() const { return FOpen; }

    // The lookup module and the filter parameter list; null: the globals at each use.
    void SetSources(TDMVeloraList* ALists, TDataSet* AParameters);
    // Start state: parameter lists filled, rows "Country", "Emission" and "Format".
    void InitQuickFilter();

    // The status list: the statuses in use, the checked ones kept.
    void SetStatusFilter(TFbConnection* AConnection);
    void SetDefaultFilterParameters();
    // Every parameter but dates, each offered in one row only.
    void FillParameterCombos();
    // The row shows the editor of its parameter, empty; AFocus moves the focus into it.
    void SetParameterEditor(int ARow, bool AFocus);
    TDataSet* GetFilterLookupDataSet(const QString& AParameterName) const;
    static QString GetFilterLookupFieldName(const QString& AParameterName);
    // Refills the row's check list when its list was reopened, holds another number of
    // rows, or is another list than the one it was filled from; the checks stay.
    void FillFilterCheckList(int ARow);
    // True when no editor holds a value; highlights the panel otherwise.
    bool IsQuickFilterEmpty();
    bool Highlighted() const { return FHighlighted; }
    // Empties every editor (the parameter, year and date column choices stay).
    void ClearQuickFilter();
    void SetSearchPlaceholder(bool AEntering);
    // The search text, empty when blank or the placeholder.
    QString SearchText() const;
    // Fills the year, date, quick-filter, status and search parts of AState. A check list
    // whose checked values have all left its lookup list is emptied.
    void CollectState(TCollectionFilterState& AState);
    // A year edit's value as text; empty unless it holds 1 to 4 digits.
    static QString YearText(const QLineEdit* AEdit);
    // The page window's boxes as wide as the numbers they show (four digits at least);
    // the rest of the row is the filter caption's. Call after setting their values with
    // their signals blocked.
    void FitPageWindow();

    QToolButton* imgbtnFilter;
    QPushButton* btnSearch;
    QPushButton* btnSearchClear;
    // The search box's own buttons (shown while the panel is collapsed).
    QAction* actSearchBoxSearch;
    QAction* actSearchBoxClear;

    QWidget* panFilterParams;
    QLineEdit* dbeFilterString;
    QComboBox* dbeFilterFields;
    QLabel* labTemp;
    QLabel* labFilterCaption;
    // The page window; null without TFilterPanelOptions::PageWindow.
    QLabel* cxLabel1 = nullptr;
    QSpinBox* dbeParItemsFrom = nullptr;
    QSpinBox* dbeParItemsTo = nullptr;
    QLabel* labItemsCount = nullptr;
    QPushButton* btnItemsPrior = nullptr;
    QPushButton* btnItemsNext = nullptr;

    QComboBox* cbParFilterYear;
    QLineEdit* dbeFilterParIssuedYearFrom = nullptr;
    QLineEdit* dbeFilterParIssuedYearTo = nullptr;
    QComboBox* cbParFilterDate1;
    QComboBox* cbParFilterDate2;
    TNullableDateEdit* dbeFilterParDate1 = nullptr;
    TNullableDateEdit* dbeFilterParDate2 = nullptr;
    QLabel* labFilterParStatus = nullptr;
    TCheckListDropDown* dbeFilterParStatus = nullptr;
    QComboBox* cbParFilter[3];
    QLineEdit* dbeFilterParEdit[3] = {};
    TCheckListDropDown* dbeFilterParCheck[3] = {};

signals:
    // Enter in the search box, its search button or btnSearch.
    void SearchRequested();
    // The box's clear button or btnSearchClear.
    void SearchClearRequested();
    // A click on the arrow that opens and closes the panel.
    void ToggleRequested();

protected:
    void changeEvent(QEvent* AEvent) override;
    // Minimum widths of the range and parameter editors from the current font.
    void FitParameterEditors();
    static void FitPopupToItems(TCheckListDropDown* ACheck);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void FitToTexts();
    // Minimum width of the search box: its grey hint whole beside the buttons it shows.
    void FitSearchBox();
    TDMVeloraList* Lists() const;
    TDataSet* Parameters() const;
    // The parameter row of ACaption: its SQL column and type; false when there is none.
    bool FindParameter(const QString& ACaption, QString* AFieldName, int* AType) const;
    void cbParFilterPropertiesEditValueChanged(int ARow);

    TFilterPanelOptions FOptions;
    // Holds panFilterParams; shown while the panel is open.
    QScrollArea* FParamsArea = nullptr;
    bool FOpen = true;
    bool FHighlighted = false;
    bool FFilling = false;
    TDMVeloraList* FLists = nullptr;
    TDataSet* FParameters = nullptr;
    // The lookup list each row's check list was filled from (-1: none yet).
    int FCheckSource[3] = { -1, -1, -1 };
};
