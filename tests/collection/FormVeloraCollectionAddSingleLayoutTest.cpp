/*
 * Google tests that open the record editor through the CollectionAddSingle fixture and check what
 * a user sees in it. The helpers FieldsOf and ClickLandsOn feed ExpectEveryFieldReachable, which
 * scrolls each field of the first two tab pages into view and checks its size, its visibility and
 * that a click reaches it. The tests check this at the opening size and at a maximised size, check
 * that size and maximised state are kept in the user ini file across closings and runs, and check
 * that the status-bar dates fit their panels. They also cover how year edits limit what is typed
 * and that a click on the main picture opens the picture viewer. Each test ends with CloseEditor,
 * so the next open starts from a hidden editor.
 */
#include "CollectionAddSingleFixture.h"
#include "SettleLayouts.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NullableDateEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

// The record editor as a user sees it at the size it opens with and maximised: every field
// of its pages reachable and at a usable size, its placement kept, its texts whole.

namespace {

// The controls a user types into or clicks on a page; a combo box's own line edit is
// the combo box's part, not a field of its own.
QList<QWidget*> FieldsOf(QWidget* APage)
{
    // findChildren walks every descendant, not just direct children, so nested containers on the
    // page are searched too.
    QList<QWidget*> fields;
    for (QWidget* child : APage->findChildren<QWidget*>()) {
        bool part = false;
        // The walk stops at APage, so only owners inside the page count. Example: the QLineEdit
        // inside a QComboBox finds the combo as an owner, sets part and is skipped, while the
        // combo itself is still added.
        for (QWidget* owner = child->parentWidget(); owner && owner != APage; owner = owner->parentWidget())
            part = part || qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner)
                || qobject_cast<TNullableDateEdit*>(owner);
        if (part)
            continue;
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child) || qobject_cast<QCheckBox*>(child)
            || qobject_cast<QPlainTextEdit*>(child) || qobject_cast<TNullableDateEdit*>(child))
            fields << child;
    }
    return fields;
}

// A click at the middle of AField lands on it (or on one of its parts), not on a
// neighbour drawn over it or on nothing.
bool ClickLandsOn(QWidget* AWindow, QWidget* AField)
{
    // The centre is mapped into window coordinates because childAt on the window looks for the
    // topmost descendant at that point.
    const QPoint centre = AField->mapTo(AWindow, AField->rect().center());
    const QWidget* hit = AWindow->childAt(centre);
    // hit is null when the point falls on the window's own background; a sibling drawn over the
    // field gives a hit that is neither the field nor inside it.
    return hit && (hit == AField || AField->isAncestorOf(hit));
}

class CollectionAddSingleLayout : public CollectionAddSingle
{
protected:
    // PC1 pages must be QScrollAreas; each must hold at least 15 fields, and each field is checked
    // after being scrolled to the middle of the viewport.
    void ExpectEveryFieldReachable()
    {
        // Only the first two tabs are checked as field pages.
        for (int tab = 0; tab < 2; ++tab) {
            SCOPED_TRACE(FEditor->PC1->tabText(tab).toStdString());
            FEditor->PC1->setCurrentIndex(tab);
            auto* area = qobject_cast<QScrollArea*>(FEditor->PC1->currentWidget());
            ASSERT_NE(area, nullptr);
            const QList<QWidget*> fields = FieldsOf(area->widget());
            // The floor stops the loop below from passing with nothing checked if the page were
            // found empty.
            ASSERT_GE(fields.size(), 15);
            for (QWidget* field : fields) {
                SCOPED_TRACE(field->objectName().toStdString());
                // Scrolled to as a user does: the field in the middle of the page's view.
                const int top = field->mapTo(area->widget(), QPoint(0, 0)).y();
                // Worked example: a field at y 900 in a 400-high viewport, 24 high, gives 900 -
                // (400 - 24) / 2 = 712, putting it at 188 in the viewport. The scroll bar clamps
                // values out of range, so fields near either end land as close as they can.
                area->verticalScrollBar()->setValue(top - (area->viewport()->height() - field->height()) / 2);
                SettleLayouts();
                EXPECT_GE(field->height(), field->minimumSizeHint().height());
                // The width floor is the smaller of the hint and 60, so a field whose hint is
                // wider only needs 60 pixels.
                EXPECT_GE(field->width(), qMin(field->minimumSizeHint().width(), 60));
                const QRect shown(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
                // On failure the stream prints the field's y and height in viewport coordinates.
                EXPECT_TRUE(area->viewport()->rect().contains(shown)) << shown.y() << " " << shown.height();
                EXPECT_TRUE(ClickLandsOn(FEditor, field));
            }
        }
    }
    void CloseEditor()
    {
        // FCancel is set before close(); the wait then gives the window up to 10 seconds to hide.
        FEditor->FCancel = true;
        FEditor->close();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FEditor->isVisible(); }, 10000));
    }
    // What a new run of the program does: a new Collection window with its own editor.
    void NextRun()
    {
        // Resetting FWindow destroys the old Collection window before OpenWindow builds the new
        // one.
        FWindow.reset();
        OpenWindow();
        // FEditor is taken again from the new window, so later calls act on that window's editor.
        FEditor = FWindow->SingleEditor();
    }
};

TEST_F(CollectionAddSingleLayout, EveryFieldOfTheFieldPagesIsReachableAtTheOpeningSizeAndMaximised)
{
    OpenEdit(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FEditor));
    // The exact opening size is part of the test; it is also the size both checks start from.
    EXPECT_EQ(FEditor->size(), QSize(827, 666));
    ExpectEveryFieldReachable();

    // The size of a window maximised on a common screen.
    FEditor->resize(1600, 1000);
    // The resize may take effect asynchronously, so the test waits for the new size before
    // checking fields.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->size() == QSize(1600, 1000); }, 10000));
    ExpectEveryFieldReachable();
    CloseEditor();
}

TEST_F(CollectionAddSingleLayout, TheWindowKeepsItsSizeAndMaximisedStateToTheNextShowingAndTheNextRun)
{
    OpenEdit(0);
    // A size other than the opening one, so keeping it is visible when another row is opened.
    FEditor->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->size() == QSize(900, 700); }, 10000));
    CloseEditor();
    OpenEdit(1);
    EXPECT_EQ(FEditor->size(), QSize(900, 700));

    FEditor->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isMaximized(); }, 10000));
    CloseEditor();
    TIniFile ini(Settings->IniGeneralUserSettings);
    // The maximised flag is expected in section frmVeloraCollectionAddSingle, key Maximized, of
    // the general user settings file; false is the default when absent.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("frmVeloraCollectionAddSingle"), QStringLiteral("Maximized"), false));

    NextRun();
    OpenEdit(0);
    // After a new run the editor should open maximised, and showNormal should bring back the 900
    // by 700 size kept alongside the flag.
    EXPECT_TRUE(QTest::qWaitFor([this] { return FEditor->isMaximized(); }, 10000));
    FEditor->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FEditor->isMaximized(); }, 10000));
    EXPECT_EQ(FEditor->size(), QSize(900, 700));
    CloseEditor();
}

TEST_F(CollectionAddSingleLayout, TheStatusBarShowsTheRecordDatesWhole)
{
    // A saved record has both dates.
    OpenEdit(0);
    // Saving once makes the record stored, so both status-bar panels have a date to show.
    Type(Edit("dbeDenomination"), QStringLiteral("5 Kc"));
    FEditor->acnSave->trigger();
    CloseEditor();
    OpenEdit(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FEditor));
    for (QLabel* panel : { FEditor->stbPanel0, FEditor->stbPanel1 }) {
        SCOPED_TRACE(panel->objectName().toStdString());
        ASSERT_FALSE(panel->text().isEmpty());
        // The text fits when its advance in the panel's font is no wider than the contents rect;
        // the wait allows up to 5 seconds for the status bar to lay out.
        EXPECT_TRUE(QTest::qWaitFor(
            [panel] { return panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(); },
            5000))
            << panel->fontMetrics().horizontalAdvance(panel->text()) << " > " << panel->contentsRect().width();
        EXPECT_TRUE(FEditor->stbMain->rect().contains(panel->geometry()));
    }
    CloseEditor();
}

TEST_F(CollectionAddSingleLayout, YearsShowWithoutSeparatorAndTakeOnlyZeroTo9999)
{
    struct TCase
    {
        const char* Typed;
        const char* Shown;
    };
    // Each case gives what is typed and what the edit must show: the minus sign is dropped, a
    // fifth digit is dropped, and the thousands comma is removed.
    const TCase cases[] = {
        { "1999", "1999" },
        { "-77", "77" },
        { "12345", "1234" },
        { "0", "0" },
        { "1,999", "1999" },
    };
    OpenEdit(0);
    // Every case is typed into each of the three year edits in turn.
    for (const char* name : { "dbeIssuedYear", "dbeIssuedYear2", "dbeExpiryYear" }) {
        QLineEdit* edit = Edit(name);
        ASSERT_NE(edit, nullptr) << name;
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.Typed);
            Type(edit, QString::fromLatin1(c.Typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
        }
    }
    // A stored year comes back as it was typed, with no thousands separator.
    Type(Edit("dbeIssuedYear"), QStringLiteral("1999"));
    FEditor->acnSave->trigger();
    CloseEditor();
    OpenEdit(0);
    // dbeIssuedYear2 last received "1,999" in the loop above and was saved with it, so it too must
    // show 1999.
    EXPECT_EQ(Edit("dbeIssuedYear")->text(), QStringLiteral("1999"));
    EXPECT_EQ(Edit("dbeIssuedYear2")->text(), QStringLiteral("1999"));
    CloseEditor();
}

TEST_F(CollectionAddSingleLayout, AClickOnTheMainPictureShowsItEnlargedWithNameAndYear)
{
    // Finds the first page row whose IMAGE is not null; SetRecNo is 1-based while OpenEdit takes
    // the 0-based row.
    int row = 0;
    while (row < Page()->RecordCount()) {
        Page()->SetRecNo(row + 1);
        if (!Page()->FieldByName(QStringLiteral("IMAGE"))->IsNull())
            break;
        ++row;
    }
    // Fails when no row on the page has a picture.
    ASSERT_LT(row, Page()->RecordCount());
    OpenEdit(row);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FEditor));
    QLabel* picture = FEditor->dbeImage;
    // The click below is only meaningful if nothing covers the picture label.
    ASSERT_TRUE(ClickLandsOn(FEditor, picture));
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    // The QPointer clears itself when the viewer is destroyed, which the final wait depends on.
    QPointer<TfrmVeloraDlgPicture> viewer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&viewer] {
            // The viewer is found as a visible top-level TfrmVeloraDlgPicture; the last match
            // found is kept.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<TfrmVeloraDlgPicture*>(top); shown && shown->isVisible())
                    viewer = shown;
            return !viewer.isNull();
        },
        10000));
    // The title must equal the NAME_YEAR field of the current page record, without surrounding
    // spaces.
    EXPECT_EQ(viewer->windowTitle(), Page()->FieldByName(QStringLiteral("NAME_YEAR"))->AsString().trimmed());
    EXPECT_FALSE(viewer->Picture().isNull());
    viewer->close();
    // The wait expects closing the viewer to destroy it, giving up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&viewer] { return viewer.isNull(); }, 30000));
    CloseEditor();
}

} // namespace
