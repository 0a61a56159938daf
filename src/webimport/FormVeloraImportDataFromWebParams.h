#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TDataSet;
class TLookupComboModel;

// The search-parameter dialog of the web catalogue search: the user picks a country, a
// keyword and an issue year, each list showing how many catalogue records stand behind
// every value; the lists are asked for again after each change of the country or the
// keyword, so they stay consistent with each other. Searches of more than the limit go
// through the year dialog.
//
// Created for one use by the caller ("Add Stamps Automatically"), shown modally and
// freed by it; after OK the caller reads FParCountry, FParKeywords, FParIssuedYears and
// FStampCount. Requests run on a worker thread while a busy scope keeps the window
// painted and its controls locked. User-interface thread only.
class TfrmVeloraImportDataFromWebParams : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraImportDataFromWebParams(QWidget* AParent = nullptr);
    ~TfrmVeloraImportDataFromWebParams() override;

    // Asks the service for the counts that follow from the combos' values and refills
    // the lists. AChangedControl is "dbeParCountry" or "dbeParKeywords", empty on the
    // first load. Raises EHttpError when the service cannot be reached; the lists keep
    // what was filled so far.
    void RequestParamCounts(const QString& AChangedControl, bool AFirstLoad);
    // Checks the choice and closes with OK; ASelectYears opens the year dialog whatever
    // the count. Returns whether the dialog closed.
    bool AcceptSearchParams(bool ASelectYears);

    void FormCreate();
    void tmrFormShowTimer();
    void btnCancelClick();

    // Results, valid after OK.
    QString FParCountry;
    QString FParKeywords;
    QString FParIssuedYears;
    int FStampCount = 0;

    TDataSet* cdsNimboCountry = nullptr;
    TDataSet* cdsNimboKeywords = nullptr;
    TDataSet* cdsNimboYears = nullptr;
    TLookupComboModel* dsNimboCountry = nullptr;
    TLookupComboModel* dsNimboKeywords = nullptr;
    TLookupComboModel* dsNimboYears = nullptr;
    QComboBox* dbeParCountry = nullptr;
    QComboBox* dbeParKeywords = nullptr;
    QComboBox* dbeParIssuedYear = nullptr;
    QPushButton* btnSelectYears = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* labNimboLink = nullptr;
    QTimer* tmrFormShow = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Whether a combo shows a value, and the key of the value it shows.
    static bool Chosen(const QComboBox* ACombo);
    static QString ChosenKey(const QComboBox* ACombo, const TLookupComboModel* AModel);
    QString Fetch(const QString& AQuery);
    void RunParamCounts(const QString& AChangedControl, bool AFirstLoad);
    void ComboChanged(const QString& AChangedControl);

    bool FRequestRunning = false;
    // A change that came while a request ran; the latest one is asked for afterwards.
    QString FPendingChange;
};
