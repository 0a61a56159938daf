// The navigation panel of the Collection window: the pin of the navigation pane, the
// status tree and the view-by list with its check boxes.

#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollection.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesNavigationPin.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NavigationPane.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Pin image of the navigation panel's header; a click toggles the navigation pane.
class TPinLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // Empty unless the creator sets it; the status group's pin sets it to run
    // imgbtnStatusMouseDown.
    std::function<void()> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        // Only a left click with a callback set fires it; the base class handler still runs
        // afterwards for every button.
        if (AEvent->button() == Qt::LeftButton && OnMouseDown)
            OnMouseDown();
        QLabel::mousePressEvent(AEvent);
    }
};

} // namespace

// The view-by list as one column of check boxes: each row's name with its record count,
// checked as its CHECKED field says. A click goes to the list's own SetChecked, so the
// all-exclusive rule and the deferred reload stay the list's business.
class TViewByCheckModel : public QSortFilterProxyModel
{
public:
    // The source model only supplies the rows and columns; every value shown is read from the
    // list's tabFilteredBy dataset by row number.
    TViewByCheckModel(TDataSetModel* ASource, TViewByList* AList, QObject* AParent)
        : QSortFilterProxyModel(AParent)
        , FSource(ASource)
        , FList(AList)
    {
        setSourceModel(ASource);
    }

    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        if (!AIndex.isValid())
            return {};
        // The proxy row is mapped to the source row, and that row number is then used directly as
        // the record index in tabFilteredBy.
        const int row = mapToSource(AIndex).row();
        switch (ARole) {
        case Qt::DisplayRole:
            return TViewByList::DisplayText(Value(row, "NAME").toString(), Value(row, "REC_COUNT"));
        case Qt::CheckStateRole:
            // Only a CHECKED value of exactly 1 shows as checked; 0, any other number or a null
            // from Value shows unchecked.
            return Value(row, "CHECKED").toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& AIndex) const override
    {
        if (!AIndex.isValid())
            return Qt::NoItemFlags;
        // Every valid cell can be selected and checked but is never editable as text.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override
    {
        if (!AIndex.isValid() || ARole != Qt::CheckStateRole)
            return false;
        const int row = mapToSource(AIndex).row();
        // Only check-state changes are taken, and they go to the list rather than the dataset.
        // Nothing here changes the shown mark: it follows CHECKED, so it changes only once the
        // list updates its dataset.
        FList->SetChecked(Value(row, "ID").toString(), Value(row, "SORT").toInt(), AValue.toInt() == Qt::Checked);
        return true;
    }

protected:
    bool filterAcceptsColumn(int ASourceColumn, const QModelIndex&) const override
    {
        // Only the source column of NAME passes, so the table shows a single column of names with
        // check boxes.
        return ASourceColumn == FSource->ColumnOf(QStringLiteral("NAME"));
    }

private:
    QVariant Value(int ARow, const char* AField) const
    {
        TDataSet* list = FList->tabFilteredBy;
        // Values are read by row index without moving the dataset's current record. A closed list
        // or an unknown field gives a null value.
        TField* field = list->Active() ? list->FindField(QString::fromLatin1(AField)) : nullptr;
        // A row outside the dataset's record count also gives null. For example, row 5 of a
        // three-record list reads null and shows unchecked.
        return field && ARow >= 0 && ARow < list->RecordCount() ? list->RowValue(ARow, field->Index()) : QVariant();
    }

    TDataSetModel* FSource;
    TViewByList* FList;
};

QAbstractItemModel* TfrmVeloraCollection::NewViewByCheckModel()
{
    // The proxy has this window as its parent, so the window frees it.
    return new TViewByCheckModel(dsFilteredBy, FViewByList, this);
}

QWidget* TfrmVeloraCollection::CreateNavigationPanel()
{
    // Lives hidden in this window until the main window moves it into its navigation pane.
    auto* panel = Named(new QWidget(this), QStringLiteral("pnlNavBar"));
    panel->hide();
    // The layout has no margins. A header row holds the caption and the navigation pin, and below
    // it a vertical splitter holds the status group above the view-by group.
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Quick Filter"), panel), 1);
    imgbtnNavBar = Named(new TNavigationPin(panel), QStringLiteral("imgbtnNavBar"));
    header->addWidget(imgbtnNavBar);
    rows->addLayout(header);

    auto* splitter = Named(new QSplitter(Qt::Vertical, panel), QStringLiteral("spQuickFilter"));
    gbViewByStatus = Named(new QGroupBox(QStringLiteral("Status"), splitter), QStringLiteral("gbViewByStatus"));
    auto* statusRows = new QVBoxLayout(gbViewByStatus);
    auto* statusPin = new TPinLabel(gbViewByStatus);
    // The click runs through RunGuarded rather than calling imgbtnStatusMouseDown directly.
    statusPin->OnMouseDown = [this] { RunGuarded([this] { imgbtnStatusMouseDown(); }); };
    imgbtnStatus = Named(statusPin, QStringLiteral("imgbtnStatus"));
    statusRows->addWidget(imgbtnStatus, 0, Qt::AlignRight);
    tlViewByStatus = Named(new QTreeView(gbViewByStatus), QStringLiteral("tlViewByStatus"));
    tlViewByStatus->setHeaderHidden(true);
    statusRows->addWidget(tlViewByStatus);
    auto* viewBy = Named(new QGroupBox(QStringLiteral("View by"), splitter), QStringLiteral("gbViewBy"));
    auto* viewByRows = new QVBoxLayout(viewBy);
    cbViewBy = Named(new QComboBox(viewBy), QStringLiteral("cbViewBy"));
    // The combo box items follow the order of ViewByCaptions.
    cbViewBy->addItems(ViewByCaptions());
    dbgViewBy = Named(new QTableView(viewBy), QStringLiteral("dbgViewBy"));
    dbgViewBy->verticalHeader()->hide();
    dbgViewBy->horizontalHeader()->hide();
    // With both headers hidden and the last section stretched, the single name column fills the
    // table's width. Exactly one row can be selected at a time.
    dbgViewBy->horizontalHeader()->setStretchLastSection(true);
    dbgViewBy->setShowGrid(false);
    dbgViewBy->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgViewBy->setSelectionMode(QAbstractItemView::SingleSelection);
    viewByRows->addWidget(cbViewBy);
    viewByRows->addWidget(dbgViewBy, 1);
    splitter->addWidget(gbViewByStatus);
    splitter->addWidget(viewBy);
    rows->addWidget(splitter, 1);
    return panel;
}

void TfrmVeloraCollection::UpdatePinPicture()
{
    imgbtnNavBar->UpdatePicture();
}

void TfrmVeloraCollection::imgbtnNavBarMouseDown()
{
    imgbtnNavBar->Toggle();
}

void TfrmVeloraCollection::StatusListChanged()
{
    // Changes are ignored until the window's first show and while the collection list is closed.
    // Otherwise the grid, the details and the navigation are refreshed in that order.
    if (!FFormShow || !tabCollectionList->Active())
        return;
    SetStatusGrid();
    SetStatusDetails();
    StatusNavigationRefresh();
}
