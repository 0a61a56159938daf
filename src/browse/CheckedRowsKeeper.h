#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;

// Keeps the checks of a navigation list (status tree, view-by list) across a rebuild: made
// before the rebuild, it remembers the checked rows but "all" and the current row by key;
// Restore() checks them again after the rebuild, unchecks "all" when one came back and
// makes the remembered row current again (else the first). Both lists tell their rows
// apart by a key, never by their text.
//
// Ownership: the list is not owned and must outlive the keeper. Lives on the stack of the
// user-interface thread for the time of one rebuild.
class TCheckedRowsKeeper
{
public:
    // The key of a visible row of the list.
    using TKeyOf = std::function<QString(const TDataSet& AList, int ARow)>;

    // Remembers only with ALocate, and only when the list is open and holds rows.
    TCheckedRowsKeeper(TDataSet* AList, bool ALocate, const QString& AAllKey, TKeyOf AKeyOf);

    // After the rebuild. False only when checks were remembered and none of them is left
    // ("all" then stays as the rebuild left it). Without ALocate it only goes to the
    // first row.
    bool Restore();

private:
    int RowOf(const QString& AKey) const;

    TDataSet* FList;
    bool FLocate;
    QString FAllKey;
    TKeyOf FKeyOf;
    QStringList FChecked;
    QString FCurrent;
    bool FHadCurrent = false;
};
