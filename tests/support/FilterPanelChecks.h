#pragma once

// What a user needs of an open filter panel, in whichever window it sits: whole dates,
// a captioned status list whose open list shows its items whole, and parameter rows
// that keep one width when a row switches between its text edit and its check list.
// Shared by the Collection and Statistics window tests.

#include "SettleLayouts.h"
#include "browse/FilterPanel.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/NullableDateEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace FilterPanelChecks {

// The widths of the three rows' value editors, whichever of the two each row shows.
inline QList<int> ValueWidths(const TFilterPanel* APanel)
{
    QList<int> widths;
    for (int row = 0; row < 3; ++row)
        widths << (APanel->dbeFilterParEdit[row]->isVisible() ? APanel->dbeFilterParEdit[row]->width()
                                                              : APanel->dbeFilterParCheck[row]->width());
    return widths;
}

inline void ExpectRowsOfOneWidth(const TFilterPanel* APanel)
{
    const QList<int> widths = ValueWidths(APanel);
    const auto [least, most] = std::minmax_element(widths.begin(), widths.end());
    EXPECT_LE(*most - *least, 4) << widths[0] << " " << widths[1] << " " << widths[2];
    EXPECT_GE(*least, APanel->fontMetrics().averageCharWidth() * 10);
}

// Picks ACaption from a combo box's open list with the mouse.
inline void PickWithTheMouse(QComboBox* ACombo, const QString& ACaption)
{
    const int index = ACombo->findText(ACaption);
    ASSERT_GE(index, 0) << ACaption.toStdString();
    ACombo->showPopup();
    QAbstractItemView* list = ACombo->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
    const QModelIndex item = list->model()->index(index, ACombo->modelColumn());
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    ASSERT_TRUE(QTest::qWaitFor([ACombo, index] { return ACombo->currentIndex() == index; }, 5000));
}

// APanel is open in its window, shown at the window's opening size.
inline void ExpectUsable(TFilterPanel* APanel)
{
    ASSERT_TRUE(APanel->panFilterParams->isVisible());
    for (TNullableDateEdit* date : { APanel->dbeFilterParDate1, APanel->dbeFilterParDate2 }) {
        SCOPED_TRACE(date->objectName().toStdString());
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-28")) + 16);
    }
    // Nothing reaches past the panel's right edge.
    for (QWidget* child : APanel->panFilterParams->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        SCOPED_TRACE(child->objectName().toStdString());
        EXPECT_LE(child->mapTo(APanel, QPoint(child->width(), 0)).x(), APanel->width());
    }

    QLabel* caption = APanel->labFilterParStatus;
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Status:"));
    EXPECT_EQ(caption->buddy(), APanel->dbeFilterParStatus);
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->contentsRect().width());

    // The open status list shows its items whole, however narrow the box.
    TCheckListDropDown* status = APanel->dbeFilterParStatus;
    ASSERT_GT(status->ItemCount(), 0);
    status->showPopup();
    QAbstractItemView* list = status->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 5000));
    for (int item = 0; item < status->ItemCount(); ++item) {
        SCOPED_TRACE(status->Description(item).toStdString());
        const QModelIndex index = list->model()->index(item, 0);
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(index).width());
    }
    status->hidePopup();

    ExpectRowsOfOneWidth(APanel);
    // A row switched to its text edit takes no more room than before, nor the others less.
    PickWithTheMouse(APanel->cbParFilter[0], QStringLiteral("Name"));
    ASSERT_TRUE(QTest::qWaitFor([APanel] { return APanel->dbeFilterParEdit[0]->isVisible(); }, 5000));
    SettleLayouts();
    ExpectRowsOfOneWidth(APanel);
}

} // namespace FilterPanelChecks
