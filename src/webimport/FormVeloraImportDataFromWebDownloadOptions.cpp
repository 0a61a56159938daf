/*
 * Builds the year dialog: a wrapping list of checkable entries, one per row of dsNimboYears, a
 * running record total, and Search and Cancel buttons. The list is filled once, on the first
 * showing, and each entry keeps its record count and its year value in item data roles. Ticks by
 * the user change FRecordCount through itemChanged. Ticks the dialog sets itself (fill, Select
 * All, Clear All) are masked by FUpdating, and those paths set the total directly. Search is
 * refused while SearchCount is above NimboSearchLimit; otherwise the dialog closes Accepted, and
 * the caller reads SelectedYears and FRecordCount.
 */
#include "webimport/FormVeloraImportDataFromWebDownloadOptions.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "webimport/NimboParamCounts.h"
#include "webimport/NimboSearchRequests.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data roles: the entry's record count, taken from REC_COUNT, and the year value that
// SelectedYears returns.
constexpr int CountRole = Qt::UserRole;
constexpr int YearRole = Qt::UserRole + 1;

} // namespace

TfrmVeloraImportDataFromWebDownloadOptions::TfrmVeloraImportDataFromWebDownloadOptions(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraImportDataFromWebDownloadOptions"));
    setWindowTitle(QStringLiteral("Select Years"));
    // Title bar only: CustomizeWindowHint together with WindowTitleHint leaves out the close and
    // system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* toolBar = NewNamed<QToolBar>(QStringLiteral("tbYears"), this);
    acnSelectAll
        = toolBar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Select All"));
    acnSelectAll->setObjectName(QStringLiteral("acnSelectAll"));
    acnClearAll = toolBar->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Clear All"));
    acnClearAll->setObjectName(QStringLiteral("acnClearAll"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* group = NewNamed<QGroupBox>(QStringLiteral("grpYears"), QStringLiteral("Select Years"), this);
    lbYears = NewNamed<QListWidget>(QStringLiteral("lbYears"), group);
    // Three columns of equal cells, each as wide as the widest entry needs (FitColumns).
    lbYears->setFlow(QListView::LeftToRight);
    lbYears->setWrapping(true);
    lbYears->setResizeMode(QListView::Adjust);
    lbYears->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbYears->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lbYears->setMinimumSize(420, 260);
    // Resizes of the viewport reach eventFilter, which refits the grid cells to the new width.
    lbYears->viewport()->installEventFilter(this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(lbYears);

    labSelRec = NewNamedLabel(QStringLiteral("labSelRec"), TesResourceString::SelectedRecordsCaption(0), this);
    btnSearch = NewNamed<QPushButton>(QStringLiteral("btnSearch"), QStringLiteral("Search"), this);
    btnCancel = NewNamed<QPushButton>(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    btnSearch->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(labSelRec, 1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(acnSelectAll, &QAction::triggered, this, Guarded([this] { acnSelectAllExecute(); }));
    connect(acnClearAll, &QAction::triggered, this, Guarded([this] { acnClearAllExecute(); }));
    // itemChanged fires for any change to an item, including ticks the dialog makes itself;
    // lbYearsClickCheck skips those while FUpdating is set.
    connect(lbYears, &QListWidget::itemChanged, this,
        Guarded([this](QListWidgetItem* AItem) { lbYearsClickCheck(AItem); }));
    connect(btnSearch, &QPushButton::clicked, this, Guarded([this] { btnSearchClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
}

void TfrmVeloraImportDataFromWebDownloadOptions::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Fills only once, so a later showing keeps the entries and their ticks.
    if (!FFilled)
        RunGuarded([this] { FillYears(); });
}

void TfrmVeloraImportDataFromWebDownloadOptions::FillYears()
{
    // FFilled is set before the fill runs, so a fill that throws is not tried again on the next
    // showing.
    FFilled = true;
    // Masks the itemChanged signals raised by setCheckState and setData below, so the fill leaves
    // the total at zero.
    FUpdating = true;
    lbYears->clear();
    FRecordCount = 0;
    // When the year list is missing or closed, the dialog shows no entries and a total of zero.
    if (dsNimboYears && dsNimboYears->Active()) {
        TDisableControlsScope detached(dsNimboYears);
        // The cursor of the year list is saved and restored around the walk, because the same list
        // backs the parameter dialog's year combo.
        const TBookmark mark = dsNimboYears->GetBookmark();
        for (dsNimboYears->First(); !dsNimboYears->Eof(); dsNimboYears->Next()) {
            const QString id = dsNimboYears->FieldByName(QStringLiteral("ID"))->AsString().trimmed();
            const QString text = dsNimboYears->FieldByName(QStringLiteral("NAME_COUNT"))->AsString();
            auto* item = new QListWidgetItem(text, lbYears);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // The count comes from the row, not from the entry's text: the entry of the
            // records without a year is worded differently from the others.
            item->setData(CountRole, dsNimboYears->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger());
            // The value sent for this entry: NimboUnknownYear for the entry of records without a
            // year, otherwise the trimmed ID.
            item->setData(YearRole, IsNimboUnknownYear(id, text) ? NimboUnknownYear : id);
        }
        // Goes back only to a bookmark the list still accepts.
        if (dsNimboYears->BookmarkValid(mark))
            dsNimboYears->GotoBookmark(mark);
    }
    FUpdating = false;
    // Sizes the cells for the new entries and shows the total, which is zero right after a fill.
    FitColumns();
    UpdateSelectedCaption();
}

void TfrmVeloraImportDataFromWebDownloadOptions::FitColumns()
{
    constexpr int columns = 3;
    int widest = 0;
    for (int row = 0; row < lbYears->count(); ++row)
        widest = std::max(widest, lbYears->sizeHintForIndex(lbYears->model()->index(row, 0)).width());
    // Width that fits three cells of the widest entry plus 4 pixels each, an 8-pixel margin, both
    // frame edges and the vertical scroll bar, which is always shown. For example, widest 120,
    // frame 1 and scroll bar 17 give 3*124+8+2+17 = 399, so the 420 floor applies.
    const int needed = columns * (widest + 4) + 8 + 2 * lbYears->frameWidth()
        + lbYears->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbYears);
    lbYears->setMinimumWidth(std::max(420, needed));
    const int rowHeight = lbYears->count() > 0 ? lbYears->sizeHintForRow(0) : lbYears->fontMetrics().height();
    // The three cells share the viewport width but never become narrower than the widest entry: a
    // viewport 400 wide gives (400-8)/3 = 130 per cell when the widest needs 124. With no entries,
    // the row height comes from the font.
    lbYears->setGridSize(QSize(std::max(widest + 4, (lbYears->viewport()->width() - 8) / columns), rowHeight + 2));
}

bool TfrmVeloraImportDataFromWebDownloadOptions::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Refits on every viewport resize; the event is still passed on to the base filter.
    if (AWatched == lbYears->viewport() && AEvent->type() == QEvent::Resize)
        FitColumns();
    return QDialog::eventFilter(AWatched, AEvent);
}

QStringList TfrmVeloraImportDataFromWebDownloadOptions::SelectedYears() const
{
    QStringList years;
    for (int i = 0; i < lbYears->count(); ++i)
        if (lbYears->item(i)->checkState() == Qt::Checked)
            years.append(lbYears->item(i)->data(YearRole).toString());
    return years;
}

int TfrmVeloraImportDataFromWebDownloadOptions::SearchCount() const
{
    // Nothing ticked sends no year, which fetches every year: the limit must see that.
    return SelectedYears().isEmpty() ? FRecordCountAll : FRecordCount;
}

void TfrmVeloraImportDataFromWebDownloadOptions::SetAllChecked(bool AChecked)
{
    // Masks lbYearsClickCheck so each tick is not counted; both callers set FRecordCount
    // themselves afterwards.
    FUpdating = true;
    for (int i = 0; i < lbYears->count(); ++i)
        lbYears->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    FUpdating = false;
}

void TfrmVeloraImportDataFromWebDownloadOptions::acnSelectAllExecute()
{
    SetAllChecked(true);
    // With everything ticked, the total is the caller's all-years count rather than a sum of the
    // entries.
    FRecordCount = FRecordCountAll;
    UpdateSelectedCaption();
}

void TfrmVeloraImportDataFromWebDownloadOptions::acnClearAllExecute()
{
    SetAllChecked(false);
    FRecordCount = 0;
    UpdateSelectedCaption();
}

void TfrmVeloraImportDataFromWebDownloadOptions::lbYearsClickCheck(QListWidgetItem* AItem)
{
    // Skips ticks made by the dialog itself, and null items.
    if (FUpdating || !AItem)
        return;
    const int count = AItem->data(CountRole).toInt();
    // Adds the entry's count on a tick and removes it on an untick; for example, a total of 300
    // minus a year of 120 gives 180.
    FRecordCount += AItem->checkState() == Qt::Checked ? count : -count;
    // Floors the total at zero, because Select All sets it from FRecordCountAll, and nothing makes
    // that equal the sum of the entries.
    if (FRecordCount < 0)
        FRecordCount = 0;
    UpdateSelectedCaption();
}

void TfrmVeloraImportDataFromWebDownloadOptions::UpdateSelectedCaption()
{
    labSelRec->setText(TesResourceString::SelectedRecordsCaption(FRecordCount));
    QPalette palette = labSelRec->palette();
    // Red when the total is above NimboSearchLimit, otherwise the dialog's own text colour.
    palette.setColor(QPalette::WindowText,
        FRecordCount > NimboSearchLimit ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    labSelRec->setPalette(palette);
}

void TfrmVeloraImportDataFromWebDownloadOptions::btnSearchClick()
{
    // Tests SearchCount rather than FRecordCount: with nothing ticked, every year is fetched, so
    // FRecordCountAll is what counts. The dialog stays open after the message.
    if (SearchCount() > NimboSearchLimit) {
        TMessageService::Information(TesResourceString::SearchLimitedTo(NimboSearchLimit), this);
        return;
    }
    // The caller then reads SelectedYears and FRecordCount.
    done(QDialog::Accepted);
}

void TfrmVeloraImportDataFromWebDownloadOptions::btnCancelClick()
{
    done(QDialog::Rejected);
}
