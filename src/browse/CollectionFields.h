#pragma once

#include "browse/CollectionFilterState.h"
#include "data/DataModuleVeloraList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QLineEdit;

// How the view-by list groups a field: most by the column's own value; the country by its
// ID with the name beside it, the year as text, keywords through their link table.
enum TGroupKind { gkValue, gkCountry, gkYear, gkKeywords };

// One field of the collection as the lists of fields see it. Every list of fields (the
// view-by items, the search items, the columns whose in-place edit matters) is derived
// from CollectionFields(); none is written out again by position.
struct TCollectionField
{
    QString Caption; // what the user reads
    QString Column; // column of STM_COLLECTION holding the value; empty for Keywords
    QList<TDMVeloraList::TLookupList> Lists; // lookup lists offering its values
    // Grouping (view-by list, statistics): the item index in cbViewBy, vbNone when the
    // field is not offered, and how its rows are formed.
    int ViewByIndex = vbNone;
    TGroupKind GroupKind = gkValue;
    // Search box: the item index in its field combo (0 is "all fields"), -1 when not
    // searchable; the item's text, which keeps the spelling users know ("Format ",
    // "Emmission"); the searched expression; whether it matches anywhere in the text
    // (catalogue numbers) or from its start.
    int SearchIndex = -1;
    QString SearchCaption;
    QString SearchExpression;
    bool SearchContains = false;
    // A change made in place matters to the window: the view-by list may need a reload
    // and the field's lookup lists a reopen.
    bool GridEditable = false;
    // Catalogue data: a change stamps RECORD_LAST_NIMBO_DATA_EDIT.
    bool CatalogueData = false;

    bool Groupable() const { return ViewByIndex != vbNone; }
    bool Searchable() const { return SearchIndex >= 0; }
};

const QVector<TCollectionField>& CollectionFields();

// The groupable fields in cbViewBy order, and the searchable ones in the order of the
// search field combo (without its item 0, "Search By All Fields").
QVector<const TCollectionField*> GroupableFields();
QVector<const TCollectionField*> SearchableFields();
// The texts of the search field combo, item 0 included.
QStringList SearchFieldCaptions();
// The field of a view-by item or search item; null when there is none.
const TCollectionField* GroupableField(int AViewByIndex);
const TCollectionField* SearchableField(int ASearchIndex);

// The money columns (purchase and sale values) and the one number format they are shown
// in: two decimals, thousands grouped. Exports and reports write them as the grid shows
// them; the engine's single-precision values would otherwise come out as
// "12.300000190734863".
QStringList CollectionValueFields();
inline constexpr const char* CollectionValueFormat = ",0.00;-,0.00";
// The display format of a column of the collection: CollectionValueFormat for the money
// columns, else empty (shown as it comes).
QString CollectionFieldDisplayFormat(const QString& AColumn);

// The years of a record (of issue, of expiry) are whole numbers from 0 to 9999, typed as
// digits alone wherever a year is typed: the record editor, Multi Edit, the grids' cells
// and the filter panel's year range.
inline constexpr int CollectionYearMin = 0;
inline constexpr int CollectionYearMax = 9999;
bool IsCollectionYearColumn(const QString& AColumn);
// Makes AEdit take a year so: a keystroke that would make it anything else is refused.
void SetYearInput(QLineEdit* AEdit);

// What a record's status names (STATUS_NAME, comma-joined as the engine lists them) read
// as on screen and in every output: "Have/ Wish".
QString StatusDisplayText(const QString& AStatusName);
