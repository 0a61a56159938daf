#include "browse/FilterPanel.h"

#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/NamedWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>

namespace {

QComboBox* NewCombo(QWidget* AParent, const QString& AName, const QStringList& AItems)
{
    auto* combo = NewNamed<QComboBox>(AName, AParent);
    combo->addItems(AItems);
    return combo;
}

} // namespace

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
    dbeFilterFields = NewCombo(this, QStringLiteral("dbeFilterFields"), FOptions.SearchFields);
    labTemp = NewNamed<QLabel>(QStringLiteral("labTemp"), this);
    // The caption of the navigation checks can grow to any length: it takes the free room
    // of the row, elided, and leaves the search box and the window their widths.
    labFilterCaption = NewNamed<TElidedLabel>(QStringLiteral("labFilterCaption"), this);
    labFilterCaption->hide();
    top->addWidget(dbeFilterString, 1);
    top->addWidget(dbeFilterFields);
    top->addWidget(labTemp);
    top->addWidget(labFilterCaption, 2);
    if (FOptions.PageWindow) {
        cxLabel1 = NewNamed<QLabel>(QStringLiteral("cxLabel1"), FOptions.RecordsCaption, this);
        dbeParItemsFrom = NewNamed<QSpinBox>(QStringLiteral("dbeParItemsFrom"), this);
        dbeParItemsTo = NewNamed<QSpinBox>(QStringLiteral("dbeParItemsTo"), this);
        for (QSpinBox* spin : { dbeParItemsFrom, dbeParItemsTo })
            spin->setRange(0, std::numeric_limits<int>::max());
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
    panFilterParams = NewNamed<QWidget>(QStringLiteral("panFilterParams"), this);
    auto* params = new QVBoxLayout(panFilterParams);
    params->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(panFilterParams);
    auto* ranges = new QHBoxLayout;
    cbParFilterYear = NewCombo(this, QStringLiteral("cbParFilterYear"), FOptions.YearItems);
    dbeFilterParIssuedYearFrom = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParIssuedYearFrom"), this);
    dbeFilterParIssuedYearTo = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParIssuedYearTo"), this);
    for (QLineEdit* year : { dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo })
        year->setMaxLength(4);
    cbParFilterDate1 = NewCombo(this, QStringLiteral("cbParFilterDate1"), FOptions.DateItems);
    cbParFilterDate2 = NewCombo(this, QStringLiteral("cbParFilterDate2"), FOptions.DateItems);
    cbParFilterDate2->setCurrentIndex(1);
    dbeFilterParDate1 = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParDate1"), this);
    dbeFilterParDate2 = NewNamed<QLineEdit>(QStringLiteral("dbeFilterParDate2"), this);
    dbeFilterParStatus = NewNamed<TCheckListDropDown>(QStringLiteral("dbeFilterParStatus"), this);
    for (QWidget* each :
        std::initializer_list<QWidget*> { cbParFilterYear, dbeFilterParIssuedYearFrom, dbeFilterParIssuedYearTo,
            cbParFilterDate1, dbeFilterParDate1, cbParFilterDate2, dbeFilterParDate2, dbeFilterParStatus })
        ranges->addWidget(each);
    params->addLayout(ranges);

    auto* quick = new QHBoxLayout;
    for (int row = 0; row < 3; ++row) {
        const QString number = QString::number(row + 1);
        cbParFilter[row] = NewCombo(this, QStringLiteral("cbParFilter") + number, {});
        dbeFilterParEdit[row] = NewNamed<QLineEdit>(QStringLiteral("dbeFilterPar%1Edit").arg(number), this);
        dbeFilterParCheck[row] = NewNamed<TCheckListDropDown>(QStringLiteral("dbeFilterPar%1Check").arg(number), this);
        dbeFilterParCheck[row]->hide();
        quick->addWidget(cbParFilter[row]);
        quick->addWidget(dbeFilterParEdit[row]);
        quick->addWidget(dbeFilterParCheck[row]);
    }
    params->addLayout(quick);
    rows->addStretch(1);
    FitToTexts();
    SetOpen(false);
}

void TFilterPanel::FitToTexts()
{
    // The grey hint of the empty search box is read whole, and the page buttons take no
    // more than their words, in whatever font the window sets.
    const int frame = 2 * dbeFilterString->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, dbeFilterString);
    const QString hint = dbeFilterString->placeholderText() + QStringLiteral("  ");
    dbeFilterString->setMinimumWidth(dbeFilterString->fontMetrics().horizontalAdvance(hint) + frame + 8);
    if (btnItemsPrior)
        for (QPushButton* button : { btnItemsPrior, btnItemsNext })
            button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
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
    panFilterParams->setVisible(AOpen);
    if (!AOpen) {
        setFixedHeight(FOptions.CollapsedHeight);
    } else if (FOptions.OpenHeight >= 0) {
        setFixedHeight(FOptions.OpenHeight);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
