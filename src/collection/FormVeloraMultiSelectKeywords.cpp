/*
 * Shows every keyword from the database as a two-column check list (check, name) and records the
 * user's choice without writing anything. The constructor builds the widgets, routes Space, clicks
 * on the check and double clicks on the name to ClickCheck, then calls OpenKeywords. OpenKeywords
 * reads the rows, marks the IDs passed in, orders them with SortKeywordPicks and fills the tree.
 * Each row keeps its id, Pos and Selected in item data on the check column, so the tree is the
 * only store. ShowCheck turns Selected into the visible check, and Keywords, Chosen and Selected
 * read it back from the items.
 */
#include "collection/FormVeloraMultiSelectKeywords.h"

#include "framework/TesExceptionGuard.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"
#include "platform/db/FbConnection.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// Roles start at Qt::UserRole so they never clash with Qt's own roles. All three are stored on the
// check column, and every reader looks for them there.
enum TItemRole : int { irId = Qt::UserRole, irSelected, irPos };
constexpr int CheckColumn = 0;
constexpr int NameColumn = 1;

// The list answers Space on the current row like a click on its check; typed letters
// still find a keyword by its name.
class TKeywordTree : public QTreeWidget
{
public:
    // The dialog's constructor sets this. While it is empty, Space falls through to the tree's
    // default key handling.
    std::function<void(QTreeWidgetItem*)> FOnToggle;
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        // Space is taken only when there is a current row and a handler. Every other key, and
        // Space without both, reaches the tree's normal handling.
        if (AEvent->key() == Qt::Key_Space && currentItem() && FOnToggle) {
            RunGuarded([this] { FOnToggle(currentItem()); });
            return;
        }
        QTreeWidget::keyPressEvent(AEvent);
    }
    void keyboardSearch(const QString& ASearch) override
    {
        // Qt searches the current column: names are what the user types.
        if (currentItem() && currentColumn() != NameColumn)
            setCurrentItem(currentItem(), NameColumn);
        QTreeWidget::keyboardSearch(ASearch);
    }
};
} // namespace

// For AListType 1 the presses go -1 → 1 → 0 → -1, and any value other than -1 or 1 also goes to
// -1. For any other list type, 1 becomes 0 and everything else becomes 1, so a -1 left over from
// the query turns checked.
int NextKeywordSelection(int ASelected, int AListType)
{
    if (AListType == 1)
        return ASelected == -1 ? 1 : (ASelected == 1 ? 0 : -1);
    return ASelected == 1 ? 0 : 1;
}

void SortKeywordPicks(QVector<TKeywordPick>& APicks)
{
    // Listed keywords carry their list index as Pos, and the others keep the common POS the query
    // gave every row. Example: a list "5,3" gives id 5 Pos 0 and id 3 Pos 1, ahead of the rest.
    // Being stable, the sort keeps query order for rows equal on both keys.
    std::stable_sort(APicks.begin(), APicks.end(), [](const TKeywordPick& ALeft, const TKeywordPick& ARight) {
        if (ALeft.Pos != ARight.Pos)
            return ALeft.Pos < ARight.Pos;
        // On equal Pos the order comes from the data layer's string comparison of the names.
        return CompareFieldValues(ftString, ALeft.Name, ARight.Name) < 0;
    });
}

TfrmVeloraMultiSelectKeywords::TfrmVeloraMultiSelectKeywords(
    TFbConnection* AConnection, const QStringList* AKeyStringListID, int AListType, QWidget* AParent)
    : QDialog(AParent)
    , FListType(AListType)
    , FConnection(AConnection)
{
    // A null list pointer leaves FKeyStringListID empty, so no keyword starts selected.
    if (AKeyStringListID)
        FKeyStringListID = *AKeyStringListID;
    setObjectName(QStringLiteral("frmVeloraMultiSelectKeywords"));
    setWindowTitle(QStringLiteral("Keywords"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* rows = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Select Keywords"), this);
    auto* boxRows = new QVBoxLayout(box);
    auto* tree = new TKeywordTree(box);
    tvKeywords = tree;
    tvKeywords->setObjectName(QStringLiteral("tvKeywords"));
    tvKeywords->setColumnCount(2);
    tvKeywords->setHeaderHidden(true);
    tvKeywords->setHeaderLabels({ QStringLiteral("Selected"), QStringLiteral("Name") });
    tvKeywords->setRootIsDecorated(false);
    tvKeywords->header()->setStretchLastSection(true);
    tvKeywords->header()->setSectionResizeMode(CheckColumn, QHeaderView::ResizeToContents);
    tvKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvKeywords->setSelectionBehavior(QAbstractItemView::SelectRows);
    boxRows->addWidget(tvKeywords);
    rows->addWidget(box, 1);
    panMultiItems = new QWidget(this);
    panMultiItems->setObjectName(QStringLiteral("panMultiItems"));
    auto* multiRow = new QHBoxLayout(panMultiItems);
    multiRow->setContentsMargins(0, 0, 0, 0);
    chkRemoveKeywords = new QCheckBox(QStringLiteral("Remove Existing Keywords"), panMultiItems);
    chkRemoveKeywords->setObjectName(QStringLiteral("chkRemoveKeywords"));
    multiRow->addWidget(chkRemoveKeywords);
    rows->addWidget(panMultiItems);
    // The remove option exists only in many-record mode. RemoveExisting also tests FListType, so
    // the hidden box can never count.
    panMultiItems->setVisible(FListType == 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    rows->addLayout(buttons);
    setFixedSize(293, 454);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Space, a click and a double click all go through this one handler. It acts on the id stored
    // in the row, not on the item pointer.
    const auto toggle = [this](QTreeWidgetItem* AItem) {
        if (AItem)
            ClickCheck(AItem->data(CheckColumn, irId).toLongLong());
    };
    tree->FOnToggle = toggle;
    // A single click toggles only on the check column. A double click toggles only on the name
    // column.
    connect(tvKeywords, &QTreeWidget::itemClicked, this, Guarded([toggle](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn == CheckColumn)
            toggle(AItem);
    }));
    connect(tvKeywords, &QTreeWidget::itemDoubleClicked, this, Guarded([toggle](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn == NameColumn)
            toggle(AItem);
    }));

    // The keywords are read during construction, so a read error comes out of the constructor
    // itself.
    OpenKeywords();
}

QString TfrmVeloraMultiSelectKeywords::KeywordsSql(int AListType)
{
    // Every row gets the same POS, so the name decides the order among unlisted keywords. SELECTED
    // starts at 0 for one record and at -1 ("leave as is") for many. OpenKeywords then overrides
    // both for the listed IDs.
    return QStringLiteral("SELECT   K.ID,   K.NAME,   CAST(6666 AS INTEGER) AS POS, ")
        + (AListType == 0 ? QStringLiteral("  CAST(0 AS INTEGER) AS SELECTED ")
                          : QStringLiteral("  CAST(-1 AS INTEGER) AS SELECTED "))
        + QStringLiteral("FROM STM_KEYWORDS K ");
}

void TfrmVeloraMultiSelectKeywords::OpenKeywords()
{
    // Columns are read by position: ID, NAME, POS, SELECTED, in the order KeywordsSql gives them.
    const TFbResult rows = FConnection->Select(KeywordsSql(FListType));
    QVector<TKeywordPick> picks;
    picks.reserve(rows.Rows.size());
    for (const auto& row : rows.Rows)
        picks.append({ row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toInt(), row.at(3).toInt() });
    // Entries that don't parse as integers after trimming are skipped. An id listed twice takes
    // its later index as Pos. A listed id is forced to Selected 1 in both modes.
    for (int i = 0; i < FKeyStringListID.size(); ++i) {
        bool ok = false;
        const qint64 id = FKeyStringListID.at(i).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        for (TKeywordPick& pick : picks)
            if (pick.Id == id) {
                pick.Selected = 1;
                pick.Pos = i;
            }
    }
    SortKeywordPicks(picks);
    // Old rows are cleared first, so a second call rebuilds the list rather than appending to it.
    tvKeywords->clear();
    for (const TKeywordPick& pick : picks) {
        auto* item = new QTreeWidgetItem(tvKeywords, { QString(), pick.Name });
        // The rows are not ItemIsUserCheckable, so Qt never flips a check on its own. The check
        // changes only through ShowCheck, from irSelected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(CheckColumn, irId, pick.Id);
        item->setData(CheckColumn, irPos, pick.Pos);
        item->setData(CheckColumn, irSelected, pick.Selected);
        ShowCheck(item);
    }
    // The first row becomes current on the name column, so typing searches names and Space toggles
    // at once.
    if (tvKeywords->topLevelItemCount() > 0)
        tvKeywords->setCurrentItem(tvKeywords->topLevelItem(0), NameColumn);
}

QVector<TKeywordPick> TfrmVeloraMultiSelectKeywords::Keywords() const
{
    QVector<TKeywordPick> picks;
    // Rows come back in display order, which is the sorted order from OpenKeywords.
    for (int i = 0; i < tvKeywords->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tvKeywords->topLevelItem(i);
        picks.append({ item->data(CheckColumn, irId).toLongLong(), item->text(NameColumn),
            item->data(CheckColumn, irPos).toInt(), item->data(CheckColumn, irSelected).toInt() });
    }
    return picks;
}

int TfrmVeloraMultiSelectKeywords::Selected(qint64 AKeywordId) const
{
    const QTreeWidgetItem* item = KeywordItem(AKeywordId);
    // An unknown id gives the mode's starting value, -1 for many records and 0 for one, the same
    // value the query gives.
    return item ? item->data(CheckColumn, irSelected).toInt() : (FListType == 1 ? -1 : 0);
}

void TfrmVeloraMultiSelectKeywords::ClickCheck(qint64 AKeywordId)
{
    QTreeWidgetItem* item = KeywordItem(AKeywordId);
    if (!item)
        return;
    // The previous value is kept before the change; this is the only place that sets FOldStatus.
    FOldStatus = item->data(CheckColumn, irSelected).toInt();
    item->setData(CheckColumn, irSelected, NextKeywordSelection(FOldStatus, FListType));
    ShowCheck(item);
}

QVector<TKeywordPick> TfrmVeloraMultiSelectKeywords::Chosen() const
{
    QVector<TKeywordPick> chosen;
    // One record: only rows with Selected 1. Many records: both 1 (give) and 0 (take), while -1
    // rows are left out. Example: in many-record mode, rows with Selected 1, -1 and 0 yield the
    // first and the last.
    for (const TKeywordPick& pick : Keywords())
        if (pick.Selected == 1 || (FListType == 1 && pick.Selected == 0))
            chosen.append(pick);
    return chosen;
}

bool TfrmVeloraMultiSelectKeywords::RemoveExisting() const
{
    return FListType == 1 && chkRemoveKeywords->isChecked();
}

QTreeWidgetItem* TfrmVeloraMultiSelectKeywords::KeywordItem(qint64 AKeywordId) const
{
    // This is a linear scan that returns the first row with that id; it returns null when none has
    // it.
    for (int i = 0; i < tvKeywords->topLevelItemCount(); ++i)
        if (tvKeywords->topLevelItem(i)->data(CheckColumn, irId).toLongLong() == AKeywordId)
            return tvKeywords->topLevelItem(i);
    return nullptr;
}

void TfrmVeloraMultiSelectKeywords::ShowCheck(QTreeWidgetItem* AItem)
{
    const int selected = AItem->data(CheckColumn, irSelected).toInt();
    // A -1 shows grey only in many-record mode. In one-record mode any value but 1 shows
    // unchecked.
    AItem->setData(CheckColumn, Qt::CheckStateRole,
        selected == 1 ? Qt::Checked : (selected == -1 && FListType == 1 ? Qt::PartiallyChecked : Qt::Unchecked));
}
