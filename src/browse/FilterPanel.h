#pragma once

#include "browse/ViewByList.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCheckListDropDown;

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
};

// The filter panel above a page of records: the search row (search box, field combo,
// filter caption and, for the Collection window, the page window), and below it, while
// the panel is open, the year and date ranges, the status list and three quick-filter
// rows. The Collection and the Statistics window each make one with their own options;
// the controls carry the object names the windows' code and tests use.
//
// Ownership: a widget owned by its window, which reads and fills the controls. Life
// cycle: made collapsed. User-interface thread only.
class TFilterPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterPanel(const TFilterPanelOptions& AOptions, QWidget* AParent = nullptr);

    const TFilterPanelOptions& Options() const { return FOptions; }
    // Collapsed: only the search row, at the collapsed height. Open: every row.
    void SetOpen(bool AOpen);
    bool IsOpen() const { return FOpen; }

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
    QLineEdit* dbeFilterParIssuedYearFrom;
    QLineEdit* dbeFilterParIssuedYearTo;
    QComboBox* cbParFilterDate1;
    QComboBox* cbParFilterDate2;
    QLineEdit* dbeFilterParDate1;
    QLineEdit* dbeFilterParDate2;
    TCheckListDropDown* dbeFilterParStatus;
    QComboBox* cbParFilter[3];
    QLineEdit* dbeFilterParEdit[3];
    TCheckListDropDown* dbeFilterParCheck[3];

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void FitToTexts();

    TFilterPanelOptions FOptions;
    bool FOpen = true;
};
