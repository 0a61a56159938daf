#include "browse/FilterPanel.h"

#include "browse/CollectionFields.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/DataSetOpenThread.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QComboBox* NewCombo(QWidget* AParent, const QString& AName, const QStringList& AItems)
{
    auto* combo = NewNamed<QComboBox>(AName, AParent);
    combo->addItems(AItems);
    return combo;
}

using L = TDMVeloraList;

// Highlight of a panel whose editors hold a value.
const QColor HighlightTop(250, 222, 112);
const QColor HighlightBottom(255, 216, 108);

// The room of the parameter rows: as high as the rows (and their scroll bar while one
// shows), as wide as the window leaves. Rows wider than that scroll sideways: their
// editors keep the widths whole dates and years need, and the window keeps its size and
// the navigation pane beside it its width.
class TParameterRowsArea : public QScrollArea
{
public:
    explicit TParameterRowsArea(QWidget* AParent)
        : QScrollArea(AParent)
    {
        setObjectName(QStringLiteral("scrFilterParams"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The scroll bar comes and goes with the width: the height follows it.
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override { return { widget() ? widget()->sizeHint().width() : 0, RowsHeight() }; }
    QSize minimumSizeHint() const override { return { QScrollArea::minimumSizeHint().width(), RowsHeight() }; }

protected:
    bool event(QEvent* AEvent) override
    {
        // The rows changed what they need (an editor shown, another font).
        if (AEvent->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::event(AEvent);
    }

private:
    int RowsHeight() const
    {
        int height = widget() ? widget()->minimumSizeHint().height() : 0;
        const QScrollBar* bar = horizontalScrollBar();
        if (bar->maximum() > bar->minimum())
            height += bar->sizeHint().height();
        return height + 2 * frameWidth();
    }
};

} // namespace

TFilterLookup FilterLookupOf(const QString& AParameterName)
{
    struct TEntry
    {
        const char* Caption;
        int List;
        const char* FieldName;
    };
    static const TEntry entries[] = {
        { "Country", L::llCountryInColl, "NAME" },
        { "Series", L::llSeries, "SERIES" },
        { "Color", L::llColor, "COLOR" },
        { "Emission", L::llEmission, "EMISSION" },
        { "Format", L::llFormat, "FORMAT" },
        { "Issued By", L::llIssuedBy, "ISSUED_BY" },
        { "Printed By", L::llPrintingBy, "PRINTING_BY" },
        { "Perforation", L::llPerforation, "PERFORATION" },
        { "Size", L::llSize, "SIZE" },
        { "Printing Type", L::llPrintingType, "PRINTING_TYPE" },
        { "Postmark", L::llPostmark, "POSTMARK" },
        { "Postmark City", L::llPostmarkCity, "POSTMARK_CITY" },
        { "Album", L::llAlbum, "LOCATION_ALBUM" },
        { "Location", L::llLocation1, "LOCATION1" },
        { "Group", L::llGroup, "GROUP_NAME" },
        { "Purchase From", L::llPurchaseFrom, "PURCHASE_FROM" },
        { "Keyword", L::llKeywordsInColl, "NAME" },
    };
    for (const TEntry& entry : entries)
        if (AParameterName == QLatin1String(entry.Caption))
            return { entry.List, QString::fromLatin1(entry.FieldName) };
    return {};
}

QString CheckListShortDescription(const QString& AValue)
{
    if (AValue.size() <= 13)
        return AValue;
    return AValue.left(10).trimmed() + QStringLiteral("...");
}

QString StatusFilterSql()
{
    // One probe of the link index per status instead of grouping every link of the
    // collection; the same rows as grouping the joined links by status.
    return QStringLiteral("SELECT   S.NAME,   S.ID FROM   STM_STATUS G   INNER JOIN STM_STATUS S ON (G.ID = "
                          "S.GROUP_ID) WHERE   G.IS_GROUP = 1   AND EXISTS (SELECT 1 FROM STM_COL_STA_LINK LNK WHERE "
                          "LNK.STA_ID = S.ID) ORDER BY   G.POS, S.POS ");
}

TFilterPanel::TFilterPanel(const TFilterPanelOptions& AOptions, QWidget* AParent)
    : QWidget(AParent)
    , FOptions(AOptions)
{
    setObjectName(QStringLiteral("panFilter"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    dbeFilterString = NewNamed<QLineEdit>(QStringLiteral("dbeFilterString"), this);
    dbeFilterString->setPlaceholderText(FOptions.SearchPlaceholder);
    actSearchBoxSearch = dbeFilterString->addAction(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    actSearchBoxSearch->setObjectName(QStringLiteral("actSearchBoxSearch"));
    actSearchBoxSearch->setToolTip(QStringLiteral("Search"));
    actSearchBoxClear = dbeFilterString->addAction(
        style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    actSearchBoxClear->setObjectName(QStringLiteral("actSearchBoxClear"));
    actSearchBoxClear->setToolTip(QStringLiteral("Clear"));
    // The open panel's own Search and Clear: picture buttons as the box's, so that the
    // open row still fits beside the details pane at the window's opening size.
    btnSearch = NewNamed<QPushButton>(QStringLiteral("btnSearch"), this);
    btnSearchClear = NewNamed<QPushButton>(QStringLiteral("btnSearchClear"), this);
    for (QAction* action : { actSearchBoxSearch, actSearchBoxClear }) {
        QPushButton* button = action == actSearchBoxSearch ? btnSearch : btnSearchClear;
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        button->setAccessibleName(action->toolTip());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    imgbtnFilter = NewNamed<QToolButton>(QStringLiteral("imgbtnFilter"), this);
    imgbtnFilter->setAutoRaise(true);
    // A small arrow: the row's room belongs to the search box and the filter caption.
    imgbtnFilter->setFixedSize(16, 16);
    dbeFilterFields = NewCombo(this, QStringLiteral("dbeFilterFields"), FOptions.SearchFields);
    labTemp = NewNamed<QLabel>(QStringLiteral("labTemp"), this);
    // The caption of the navigation checks can grow to any length: it takes the free room
    // of the row, elided, and leaves the search box and the window their widths.
    labFilterCaption = NewNamed<TElidedLabel>(QStringLiteral("labFilterCaption"), this);
    // Two lines in the row's height: a window of its opening size leaves the caption
    // little width beside the page window.
    static_cast<TElidedLabel*>(labFilterCaption)->SetLineCount(2);
    labFilterCaption->hide();
    top->addWidget(imgbtnFilter);
    top->addWidget(dbeFilterString, 1);
    top->addWidget(btnSearch);
    top->addWidget(btnSearchClear);
    top->addWidget(dbeFilterFields);
    top->addWidget(labTemp);
    top->addWidget(labFilterCaption, 2);
    if (FOptions.PageWindow) {
        cxLabel1 = NewNamed<QLabel>(QStringLiteral("cxLabel1"), FOptions.RecordsCaption, this);
        dbeParItemsFrom = NewNamed<QSpinBox>(QStringLiteral("dbeParItemsFrom"), this);
        dbeParItemsTo = NewNamed<QSpinBox>(QStringLiteral("dbeParItemsTo"), this);
        for (QSpinBox* spin : { dbeParItemsFrom, dbeParItemsTo }) {
            spin->setRange(0, std::numeric_limits<int>::max());
            connect(spin, &QSpinBox::valueChanged, this, &TFilterPanel::FitPageWindow);
        }
        labItemsCount = NewNamed<QLabel>(QStringLiteral("labItemsCount"), this);
        btnItemsPrior = NewNamed<QPushButton>(QStringLiteral("btnItemsPrior"), QStringLiteral("Prior"), this);
        btnItemsNext = NewNamed<QPushButton>(QStringLiteral("btnItemsNext"), QStringLiteral("Next"), this);
        for (QWidget* each : std::initializer_list<QWidget*> {
                 cxLabel1, dbeParItemsFrom, dbeParItemsTo, labItemsCount, btnItemsPrior, btnItemsNext })
            top->addWidget(each);
        // Sized to their texts, so that the row keeps its room for the filter caption.
        for (QPushButton* button : { btnItemsPrior, btnItemsNext })
            button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    rows->addLayout(top);

    // The rows below the search box show only while the panel is open.
    FParamsArea = new TParameterRowsArea(this);
    panFilterParams = NewNamed<QWidget>(QStringLiteral("panFilterParams"), FParamsArea);
    FParamsArea->setWidget(panFilterParams);
    // The panel's own highlight shows through.
    panFilterParams->setAutoFillBackground(false);
    FParamsArea->viewport()->setAutoFillBackground(false);
    auto* params = new QVBoxLayout(panFilterParams);
    params->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(FParamsArea);
    cbParFilterYear = NewCombo(this, QStringLiteral("cbParFilterYear"), FOptions.YearItems);
    dbeFilterParIssuedYearFrom = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParIssuedYearFrom"), this);
    dbeFilterParIssuedYearTo = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParIssuedYearTo"), this);
    for (QLineEdit* year : { dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo })
        SetYearInput(year);
    cbParFilterDate1 = NewCombo(this, QStringLiteral("cbParFilterDate1"), FOptions.DateItems);
    cbParFilterDate2 = NewCombo(this, QStringLiteral("cbParFilterDate2"), FOptions.DateItems);
    cbParFilterDate2->setCurrentIndex(1);
    dbeFilterParDate1 = NewNamed<TNullableDateEdit>(QStringLiteral("dbeFilterParDate1"), this);
    dbeFilterParDate2 = NewNamed<TNullableDateEdit>(QStringLiteral("dbeFilterParDate2"), this);
    labFilterParStatus = NewNamed<QLabel>(QStringLiteral("labFilterParStatus"), QStringLiteral("Status:"), this);
    dbeFilterParStatus = NewNamed<TCheckListDropDown>(QStringLiteral("dbeFilterParStatus"), this);
    dbeFilterParStatus->setToolTip(QStringLiteral("Status"));
    labFilterParStatus->setBuddy(dbeFilterParStatus);

    // First row: the year range and the two date ranges, each editor wide enough for a
    // whole value. Second row: the status list and the three parameter rows, their value
    // editors all of one width, whichever of a text edit or a check list a row shows.
    auto* ranges = new QHBoxLayout;
    for (QWidget* each : std::initializer_list<QWidget*> { cbParFilterYear, dbeFilterParIssuedYearFrom,
             dbeFilterParIssuedYearTo, cbParFilterDate1, dbeFilterParDate1, cbParFilterDate2, dbeFilterParDate2 })
        ranges->addWidget(each);
    ranges->addStretch(1);
    params->addLayout(ranges);

    auto* quick = new QGridLayout;
    quick->setContentsMargins(0, 0, 0, 0);
    quick->addWidget(labFilterParStatus, 0, 0);
    quick->addWidget(dbeFilterParStatus, 0, 1);
    quick->setColumnStretch(1, 1);
    for (int row = 0; row < 3; ++row) {
        const QString number = QString::number(row + 1);
        cbParFilter[row] = NewCombo(this, QStringLiteral("cbParFilter") + number, {});
        dbeFilterParEdit[row] = NewNamed<QLineEdit>(QStringLiteral("dbeFilterPar%1Edit").arg(number), this);
        dbeFilterParCheck[row] = NewNamed<TCheckListDropDown>(QStringLiteral("dbeFilterPar%1Check").arg(number), this);
        dbeFilterParCheck[row]->hide();
        const int column = 2 + 2 * row;
        quick->addWidget(cbParFilter[row], 0, column);
        // The edit and the check list share one cell: only one of them shows.
        quick->addWidget(dbeFilterParEdit[row], 0, column + 1);
        quick->addWidget(dbeFilterParCheck[row], 0, column + 1);
        quick->setColumnStretch(column + 1, 1);
    }
    params->addLayout(quick);
    rows->addStretch(1);

    connect(dbeFilterString, &QLineEdit::returnPressed, this, &TFilterPanel::SearchRequested);
    connect(actSearchBoxSearch, &QAction::triggered, this, &TFilterPanel::SearchRequested);
    connect(btnSearch, &QPushButton::clicked, this, &TFilterPanel::SearchRequested);
    connect(actSearchBoxClear, &QAction::triggered, this, &TFilterPanel::SearchClearRequested);
    connect(btnSearchClear, &QPushButton::clicked, this, &TFilterPanel::SearchClearRequested);
    connect(imgbtnFilter, &QToolButton::clicked, this, &TFilterPanel::ToggleRequested);
    dbeFilterString->installEventFilter(this);
    dbeFilterParStatus->installEventFilter(this);
    for (int row = 0; row < 3; ++row) {
        dbeFilterParCheck[row]->setProperty("tag", row + 1);
        cbParFilter[row]->setProperty("tag", row + 1);
        dbeFilterParCheck[row]->installEventFilter(this);
        connect(cbParFilter[row], &QComboBox::currentIndexChanged, this,
            Guarded([this, row](int) { cbParFilterPropertiesEditValueChanged(row); }));
    }
    FitToTexts();
    SetOpen(false);
}

void TFilterPanel::FitParameterEditors()
{
    if (!dbeFilterParDate2 || !dbeFilterParCheck[2])
        return;
    // A date or a year is never cut; the value editors of the parameter rows share the
    // room left equally, whatever their own wish.
    // The date editor asks for the room of a whole date and its calendar button.
    for (TNullableDateEdit* date : { dbeFilterParDate1, dbeFilterParDate2 })
        date->setMinimumWidth(date->minimumSizeHint().width());
    for (QLineEdit* year : { dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo }) {
        const int digits = year->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
        const int frame = 2 * year->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, year);
        year->setMinimumWidth(digits + frame + 8);
        year->setMaximumWidth(2 * digits + frame + 8);
    }
    QList<QWidget*> values { dbeFilterParStatus };
    for (int row = 0; row < 3; ++row)
        values << dbeFilterParEdit[row] << dbeFilterParCheck[row];
    for (QWidget* each : values) {
        each->setSizePolicy(QSizePolicy::Ignored, each->sizePolicy().verticalPolicy());
        each->setMinimumWidth(each->fontMetrics().averageCharWidth() * 10);
    }
}

void TFilterPanel::FitPopupToItems(TCheckListDropDown* ACheck)
{
    // The open list is at least as wide as its longest item, however narrow the box.
    QAbstractItemView* list = ACheck->view();
    const int frame = 2 * list->frameWidth();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + frame + scrollBar);
}

void TFilterPanel::FitSearchBox()
{
    // The grey hint of the empty search box is read whole beside the box's own buttons
    // while they show. The box's least width holds one widest character besides its
    // frame, margins and those buttons: the hint takes that character's place.
    const QFontMetrics metrics = dbeFilterString->fontMetrics();
    const int around = dbeFilterString->minimumSizeHint().width() - metrics.maxWidth();
    const QString hint = dbeFilterString->placeholderText() + QStringLiteral("  ");
    dbeFilterString->setMinimumWidth(metrics.horizontalAdvance(hint) + around + 4);
}

void TFilterPanel::FitToTexts()
{
    // The page buttons take no more than their words, in whatever font the window sets.
    FitSearchBox();
    if (btnItemsPrior)
        for (QPushButton* button : { btnItemsPrior, btnItemsNext })
            button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
    FitPageWindow();
    FitParameterEditors();
}

void TFilterPanel::FitPageWindow()
{
    if (!dbeParItemsFrom)
        return;
    // The page window's numbers are record numbers: room for the digits they hold, not for
    // the largest number the boxes take; the row's room goes to the filter caption.
    const int digits = int(std::max({ QString::number(dbeParItemsFrom->value()).size(),
        QString::number(dbeParItemsTo->value()).size(), qsizetype(4) }));
    for (QSpinBox* spin : { dbeParItemsFrom, dbeParItemsTo }) {
        const QFontMetrics metrics = spin->fontMetrics();
        const int spare = metrics.horizontalAdvance(QString::number(spin->maximum()))
            - metrics.horizontalAdvance(QString(digits, QLatin1Char('9')));
        spin->setFixedWidth(spin->minimumSizeHint().width() - qMax(0, spare));
    }
}

void TFilterPanel::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::StyleChange)
        FitToTexts();
}

void TFilterPanel::SetOpen(bool AOpen)
{
    FOpen = AOpen;
    FParamsArea->setVisible(AOpen);
    // Open: the two big buttons; collapsed: the box's own.
    btnSearch->setVisible(AOpen);
    btnSearchClear->setVisible(AOpen);
    actSearchBoxSearch->setVisible(!AOpen);
    actSearchBoxClear->setVisible(!AOpen);
    FitSearchBox();
    imgbtnFilter->setArrowType(AOpen ? Qt::UpArrow : Qt::DownArrow);
    imgbtnFilter->setToolTip(AOpen ? QStringLiteral("Close the filter") : QStringLiteral("Open the filter"));
    if (!AOpen) {
        setFixedHeight(FOptions.CollapsedHeight);
    } else if (FOptions.OpenHeight >= 0) {
        setFixedHeight(FOptions.OpenHeight);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// ---- Quick filter ---------------------------------------------------------------

void TFilterPanel::SetSources(TDMVeloraList* ALists, TDataSet* AParameters)
{
    FLists = ALists;
    FParameters = AParameters;
}

TDMVeloraList* TFilterPanel::Lists() const
{
    return FLists ? FLists : DMVeloraList;
}

TDataSet* TFilterPanel::Parameters() const
{
    if (FParameters)
        return FParameters;
    return DMVeloraTemp ? DMVeloraTemp->cdsFilterParameters : nullptr;
}

bool TFilterPanel::FindParameter(const QString& ACaption, QString* AFieldName, int* AType) const
{
    TDataSet* parameters = Parameters();
    if (!parameters || !parameters->Active() || ACaption.isEmpty())
        return false;
    const int name = parameters->FieldByName(QStringLiteral("ParameterName"))->Index();
    const int field = parameters->FieldByName(QStringLiteral("ParameterFieldName"))->Index();
    const int type = parameters->FieldByName(QStringLiteral("ParameterType"))->Index();
    for (int row = 0; row < parameters->RecordCount(); ++row) {
        if (parameters->RowValue(row, name).toString() != ACaption)
            continue;
        if (AFieldName)
            *AFieldName = parameters->RowValue(row, field).toString();
        if (AType)
            *AType = parameters->RowValue(row, type).toInt();
        return true;
    }
    return false;
}

void TFilterPanel::InitQuickFilter()
{
    FillParameterCombos();
    SetDefaultFilterParameters();
    FillParameterCombos();
}

void TFilterPanel::SetStatusFilter(TFbConnection* AConnection)
{
    if (!AConnection || !AConnection->Connected())
        return;
    const TWaitCursor wait;
    QSet<int> checked;
    for (const QVariant& tag : dbeFilterParStatus->CheckedTags())
        checked << tag.toInt();
    const TFbResult rows = AConnection->Select(StatusFilterSql());
    const QSignalBlocker blocker(dbeFilterParStatus);
    dbeFilterParStatus->ClearItems();
    for (const QVector<QVariant>& row : rows.Rows) {
        const QString name = row.at(0).toString();
        const int index = dbeFilterParStatus->AddItem(name, CheckListShortDescription(name), row.at(1).toInt());
        if (checked.contains(row.at(1).toInt()))
            dbeFilterParStatus->SetChecked(index, true);
    }
    dbeFilterParStatus->setToolTip(dbeFilterParStatus->DisplayText());
    FitPopupToItems(dbeFilterParStatus);
}

void TFilterPanel::SetDefaultFilterParameters()
{
    const QString defaults[3] = { QStringLiteral("Country"), QStringLiteral("Emission"), QStringLiteral("Format") };
    for (int row = 0; row < 3; ++row) {
        const QSignalBlocker blocker(cbParFilter[row]);
        if (cbParFilter[row]->findText(defaults[row]) < 0)
            cbParFilter[row]->addItem(defaults[row]);
        cbParFilter[row]->setCurrentIndex(cbParFilter[row]->findText(defaults[row]));
        dbeFilterParEdit[row]->hide();
        dbeFilterParEdit[row]->clear();
        dbeFilterParCheck[row]->show();
        dbeFilterParCheck[row]->ClearItems();
        FCheckSource[row] = -1;
    }
}

void TFilterPanel::FillParameterCombos()
{
    TDataSet* parameters = Parameters();
    QString texts[3];
    for (int row = 0; row < 3; ++row)
        texts[row] = cbParFilter[row]->currentText();
    for (int row = 0; row < 3; ++row) {
        const QSignalBlocker blocker(cbParFilter[row]);
        cbParFilter[row]->clear();
        if (!parameters || !parameters->Active())
            continue;
        const int name = parameters->FieldByName(QStringLiteral("ParameterName"))->Index();
        const int type = parameters->FieldByName(QStringLiteral("ParameterType"))->Index();
        for (int each = 0; each < parameters->RecordCount(); ++each) {
            const QString caption = parameters->RowValue(each, name).toString();
            // Dates have their own row; a parameter chosen in another row is not offered.
            if (parameters->RowValue(each, type).toInt() == 3 || caption == texts[(row + 1) % 3]
                || caption == texts[(row + 2) % 3])
                continue;
            cbParFilter[row]->addItem(caption);
        }
        cbParFilter[row]->setCurrentIndex(cbParFilter[row]->findText(texts[row]));
    }
}

void TFilterPanel::cbParFilterPropertiesEditValueChanged(int ARow)
{
    const bool focus = cbParFilter[ARow]->hasFocus() || cbParFilter[ARow]->view()->isVisible();
    FillParameterCombos();
    SetParameterEditor(ARow, focus);
}

void TFilterPanel::SetParameterEditor(int ARow, bool AFocus)
{
    if (ARow < 0 || ARow > 2)
        return;
    int type = 0;
    if (!FindParameter(cbParFilter[ARow]->currentText(), nullptr, &type))
        return;
    const bool text = type == 1;
    dbeFilterParEdit[ARow]->setVisible(text);
    dbeFilterParCheck[ARow]->setVisible(!text);
    if (!text)
        dbeFilterParEdit[ARow]->clear();
    // The items belong to the previous parameter: the next opening fills the new list.
    dbeFilterParCheck[ARow]->ClearItems();
    FCheckSource[ARow] = -1;
    if (AFocus) {
        if (text)
            dbeFilterParEdit[ARow]->setFocus();
        else
            dbeFilterParCheck[ARow]->setFocus();
    }
}

TDataSet* TFilterPanel::GetFilterLookupDataSet(const QString& AParameterName) const
{
    const TFilterLookup lookup = FilterLookupOf(AParameterName);
    TDMVeloraList* lists = Lists();
    if (lookup.List < 0 || !lists)
        return nullptr;
    return lists->List(TDMVeloraList::TLookupList(lookup.List));
}

QString TFilterPanel::GetFilterLookupFieldName(const QString& AParameterName)
{
    return FilterLookupOf(AParameterName).FieldName;
}

void TFilterPanel::FillFilterCheckList(int ARow)
{
    if (ARow < 0 || ARow > 2 || FFilling)
        return;
    const QString parameter = cbParFilter[ARow]->currentText();
    const TFilterLookup lookup = FilterLookupOf(parameter);
    TDMVeloraList* lists = Lists();
    if (lookup.List < 0 || !lists)
        return;
    FFilling = true;
    struct TDone
    {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done { FFilling };
    const TWaitCursor wait;
    TDataSet* list = lists->List(TDMVeloraList::TLookupList(lookup.List));
    if (!list->Active()) {
        // A distinct-value list groups the whole collection: fetched on a worker while
        // the window goes on painting.
        lists->SetDataSet(TDMVeloraList::TLookupList(lookup.List), false);
        QString error;
        if (!TDataSetOpenThread::OpenDataSet(list, nullptr, &error))
            throw EDataSetError(error);
    }
    TCheckListDropDown* check = dbeFilterParCheck[ARow];
    const bool due = LookupListRefreshDue(list->Tag, FOptions.MarkReader);
    if (!due && FCheckSource[ARow] == lookup.List && list->RecordCount() == check->ItemCount())
        return;
    list->Tag = LookupListRefreshDone(list->Tag, FOptions.MarkReader);
    const QStringList remembered = check->CheckedDescriptions();
    const TField* field = list->FindField(lookup.FieldName);
    const QSignalBlocker blocker(check);
    check->ClearItems();
    FCheckSource[ARow] = lookup.List;
    if (!field)
        return;
    for (int row = 0; row < list->RecordCount(); ++row) {
        const QString value = list->RowValue(row, field->Index()).toString();
        const int index = check->AddItem(value, CheckListShortDescription(value));
        if (remembered.contains(value))
            check->SetChecked(index, true);
    }
    check->setToolTip(check->DisplayText());
    FitPopupToItems(check);
}

bool TFilterPanel::IsQuickFilterEmpty()
{
    bool empty = YearText(dbeFilterParIssuedYearFrom).isEmpty() && YearText(dbeFilterParIssuedYearTo).isEmpty()
        && dbeFilterParStatus->DisplayText().trimmed().isEmpty() && dbeFilterParDate1->IsNull()
        && dbeFilterParDate2->IsNull() && SearchText().isEmpty();
    for (int row = 0; row < 3; ++row)
        empty = empty && dbeFilterParEdit[row]->text().trimmed().isEmpty()
            && dbeFilterParCheck[row]->DisplayText().trimmed().isEmpty();
    FHighlighted = !empty;
    for (QComboBox* combo :
        { cbParFilterYear, cbParFilterDate1, cbParFilterDate2, cbParFilter[0], cbParFilter[1], cbParFilter[2] }) {
        QPalette palette = combo->palette();
        palette.setColor(QPalette::Button, FHighlighted ? HighlightBottom : QColor(Qt::white));
        palette.setColor(QPalette::Base, FHighlighted ? HighlightBottom : QColor(Qt::white));
        combo->setPalette(palette);
    }
    update();
    return empty;
}

void TFilterPanel::ClearQuickFilter()
{
    dbeFilterString->clear();
    dbeFilterFields->setCurrentIndex(0);
    if (dbeParItemsFrom) {
        dbeParItemsFrom->setValue(0);
        dbeParItemsTo->setValue(Settings ? Settings->PageSize : 1000);
    }
    dbeFilterParIssuedYearFrom->clear();
    dbeFilterParIssuedYearTo->clear();
    dbeFilterParDate1->Clear();
    dbeFilterParDate2->Clear();
    dbeFilterParStatus->ClearChecks();
    for (int row = 0; row < 3; ++row) {
        dbeFilterParEdit[row]->clear();
        dbeFilterParCheck[row]->ClearChecks();
    }
    IsQuickFilterEmpty();
}

void TFilterPanel::SetSearchPlaceholder(bool AEntering)
{
    // The grey hint shows whenever the box is empty; a box of blanks or one that holds
    // the hint's words is emptied, so it shows the hint and never searches for it.
    const QString text = dbeFilterString->text().trimmed();
    if ((AEntering && text == FOptions.SearchPlaceholder) || (!AEntering && text.isEmpty()))
        dbeFilterString->clear();
}

QString TFilterPanel::SearchText() const
{
    const QString text = dbeFilterString->text().trimmed();
    return text == FOptions.SearchPlaceholder ? QString() : text;
}

QString TFilterPanel::YearText(const QLineEdit* AEdit)
{
    static const QRegularExpression year(QStringLiteral("^[0-9]{1,4}$"));
    const QString text = AEdit->text().trimmed();
    return year.match(text).hasMatch() ? text : QString();
}

void TFilterPanel::CollectState(TCollectionFilterState& AState)
{
    AState.YearColumn = cbParFilterYear->currentIndex();
    AState.YearFrom = YearText(dbeFilterParIssuedYearFrom);
    AState.YearTo = YearText(dbeFilterParIssuedYearTo);
    AState.DateColumn1 = cbParFilterDate1->currentIndex();
    AState.DateColumn2 = cbParFilterDate2->currentIndex();
    AState.Date1 = dbeFilterParDate1->IsNull() ? QString() : dbeFilterParDate1->Date().toString(Qt::ISODate);
    AState.Date2 = dbeFilterParDate2->IsNull() ? QString() : dbeFilterParDate2->Date().toString(Qt::ISODate);
    for (int row = 0; row < 3; ++row) {
        TQuickFilterRow& quick = AState.QuickFilter[row];
        quick = TQuickFilterRow();
        quick.ParameterName = cbParFilter[row]->currentText();
        quick.IsParameter = FindParameter(quick.ParameterName, &quick.ParameterFieldName, nullptr);
        quick.TextVisible = !dbeFilterParEdit[row]->isHidden();
        quick.Text = dbeFilterParEdit[row]->text();
        quick.CheckVisible = !dbeFilterParCheck[row]->isHidden();
        quick.CheckText = dbeFilterParCheck[row]->DisplayText();
        const bool fromText = quick.TextVisible && !quick.Text.trimmed().isEmpty();
        if (fromText || !quick.CheckVisible || quick.CheckText.trimmed().isEmpty())
            continue;
        const bool byId
            = quick.ParameterName == QLatin1String("Country") || quick.ParameterName == QLatin1String("Keyword");
        quick.CheckValues = ResolveQuickFilterValues(GetFilterLookupDataSet(quick.ParameterName),
            GetFilterLookupFieldName(quick.ParameterName), dbeFilterParCheck[row]->CheckedDescriptions(), byId);
        if (quick.CheckValues.isEmpty()) {
            // Every checked value has left its list: the row filters no more.
            dbeFilterParCheck[row]->ClearChecks();
            quick.CheckText = dbeFilterParCheck[row]->DisplayText();
        }
    }
    AState.StatusFilterIds.clear();
    if (!dbeFilterParStatus->DisplayText().trimmed().isEmpty())
        for (const QVariant& tag : dbeFilterParStatus->CheckedTags())
            AState.StatusFilterIds.append(tag.toInt());
    AState.SearchText = SearchText();
    AState.SearchPlaceholder = FOptions.SearchPlaceholder;
    AState.SearchField = dbeFilterFields->currentIndex();
}

bool TFilterPanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (AWatched == dbeFilterString && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        SetSearchPlaceholder(type == QEvent::FocusIn);
        return false;
    }
    auto* check = qobject_cast<TCheckListDropDown*>(AWatched);
    if (!check || (type != QEvent::KeyPress && type != QEvent::MouseButtonPress))
        return QWidget::eventFilter(AWatched, AEvent);
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            check->ClearChecks();
            return true;
        }
    }
    // A parameter's list is filled as it is about to open (the status list is filled
    // with the page).
    const int row = check->property("tag").toInt() - 1;
    if (check != dbeFilterParStatus && row >= 0)
        RunGuarded([this, row] { FillFilterCheckList(row); });
    return false;
}

void TFilterPanel::paintEvent(QPaintEvent* AEvent)
{
    if (FHighlighted) {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, HighlightTop);
        gradient.setColorAt(1, HighlightBottom);
        painter.fillRect(rect(), gradient);
    }
    QWidget::paintEvent(AEvent);
}
