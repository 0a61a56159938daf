#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFbConnection;

// One keyword of the picker. Selected: for one record 1 chosen, 0 not chosen; for many
// records -1 leave each record as it is, 1 give it to every record, 0 take it from every
// record.
struct TKeywordPick
{
    qint64 Id = 0;
    QString Name;
    int Pos = 0;
    int Selected = 0;
};

// What a click on a keyword's check (or a double click on its name) makes of Selected:
// two states for one record (AListType 0), the cycle -1, 1, 0, -1 for many (AListType 1).
int NextKeywordSelection(int ASelected, int AListType);
// The picker's order: the given keywords first in the order given (Pos), then the others
// by name; stable.
void SortKeywordPicks(QVector<TKeywordPick>& APicks);

// "Keywords": a check list of every keyword. For one record (AListType 0) the keywords
// whose IDs are given start checked and come first, in the order given. For many records
// (AListType 1) every check starts grey ("leave as is") and "Remove Existing Keywords"
// is offered. The picker writes nothing: the caller reads Chosen() and RemoveExisting()
// after OK.
//
// Ownership: made for one use by its caller, which shows it modally and frees it; the
// caller keeps a list it passes. Reads the keywords on AConnection (not owned) when made.
// User-interface thread.
class TfrmVeloraMultiSelectKeywords : public QDialog
{
    Q_OBJECT
public:
    // Raises the engine's error when the keywords cannot be read.
    TfrmVeloraMultiSelectKeywords(
        TFbConnection* AConnection, const QStringList* AKeyStringListID, int AListType, QWidget* AParent = nullptr);

    // The query that lists the keywords with their starting Selected.
    static QString KeywordsSql(int AListType);

    QStringList FKeyStringListID;
    int FListType = 0;
    // Selected of the row whose check was pressed last; -1 when none.
    int FOldStatus = -1;

    QTreeWidget* tvKeywords;
    QWidget* panMultiItems;
    QCheckBox* chkRemoveKeywords;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Every keyword in the order shown, with its Selected.
    QVector<TKeywordPick> Keywords() const;
    int Selected(qint64 AKeywordId) const;
    // A click on a keyword's check, as the user makes it.
    void ClickCheck(qint64 AKeywordId);
    // After OK, in the order shown: for one record the chosen keywords; for many records
    // the keywords to give (Selected 1) and to take (Selected 0).
    QVector<TKeywordPick> Chosen() const;
    // Many records: their keywords go before the chosen ones are given.
    bool RemoveExisting() const;

private:
    void OpenKeywords();
    QTreeWidgetItem* KeywordItem(qint64 AKeywordId) const;
    void ShowCheck(QTreeWidgetItem* AItem);

    TFbConnection* FConnection;
};
