/*
 * Checks the Collection window's details pane on a copy of the sample collection. Two tests work
 * without a window: they check the static row table and the name-and-year caption rule. The
 * fixture tests open the window and move the current record, edit rows, provoke a failed save,
 * click a link row and measure the editors. ShowRecord moves dsCollectionList's current row and
 * waits on FDetailsRefreshCount and tmrDetails, so every later assertion sees a finished read.
 * Setup changes go straight into the database through Connection() and are followed by Reload().
 * Results are read back with Stored(), so they come from the database file, not from the page
 * cache.
 */
#include "CollectionWindowFixture.h"
#include "TestMessages.h"
#include "browse/CollectionFields.h"
#include "collection/CollectionDetailsRows.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraListCountry.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridEditors.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/PropertyGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// The details pane of the Collection window on a copy of the sample collection: what it
// shows for a record, how it follows the current record, and what an edit in it stores.

TEST(CollectionDetailsRows, ThirteenCategoriesOfFiftyFourRowsWithTheFieldTableCaptions)
{
    // All categories' fields go into one list, so that the count and the duplicate check below
    // cover the whole pane and not one category at a time.
    QStringList fields;
    for (const TDetailsCategory& category : DetailsCategories())
        fields << category.Fields;
    // The pane has 13 categories with 54 rows between them; removeDuplicates returns how many
    // entries it dropped, so 0 means no field sits in two categories.
    EXPECT_EQ(DetailsCategories().size(), 13);
    EXPECT_EQ(fields.size(), 54);
    EXPECT_EQ(fields.removeDuplicates(), 0);
    // Every row but the notes shows a column the Detail view knows.
    QStringList viewFields;
    // Field names of the Detail view's columns; NOTE is the one row allowed outside this list.
    for (const TGridColumn& column : CollectionViewColumns(cvDetail))
        viewFields << column.FieldName;
    for (const QString& field : fields)
        EXPECT_TRUE(field == QLatin1String("NOTE") || viewFields.contains(field)) << field.toStdString();

    // Each entry pairs a field with the caption the view gives it and the caption the pane must
    // show. The pane does not just copy the view caption: "Printed by" becomes "Printing By", and
    // NOTE gets "Notes" from an empty view caption.
    const struct
    {
        const char* Field;
        const char* ViewCaption;
        const char* Caption;
    } captions[] = {
        { "COU_NAME", "Country", "Country" },
        { "PERFORATION", "Perferation", "Perforation" }, // the field table's spelling
        { "PRINTING_BY", "Printed by", "Printing By" },
        { "DENOMINATION", "Denomination", "Denomination" }, // not in the field table
        { "UNIQUE_NUMBER", "Unique Number", "Unique No." },
        { "NOTE", "", "Notes" },
    };
    // The field name is passed in each failure message so a wrong caption names its row.
    for (const auto& c : captions)
        EXPECT_EQ(DetailsRowCaption(QString::fromLatin1(c.Field), QString::fromLatin1(c.ViewCaption)),
            QString::fromLatin1(c.Caption))
            << c.Field;
    // Row names are "vgDetails" followed by the field, except that the display field
    // INDEX_AUTO_SHOW maps to vgDetailsINDEX_AUTO. That row and vgDetailsUNIQUE_NUMBER are never
    // edited; an ordinary row such as NAME is.
    EXPECT_EQ(DetailsRowName(QStringLiteral("INDEX_AUTO_SHOW")), QStringLiteral("vgDetailsINDEX_AUTO"));
    EXPECT_TRUE(DetailsRowNeverEdited(QStringLiteral("vgDetailsINDEX_AUTO")));
    EXPECT_TRUE(DetailsRowNeverEdited(QStringLiteral("vgDetailsUNIQUE_NUMBER")));
    EXPECT_FALSE(DetailsRowNeverEdited(QStringLiteral("vgDetailsNAME")));
}

// Name and year join as "Penny Black (1840)", with one space before the bracket. An empty year
// leaves the name alone, and an empty name gives an empty caption even when a year is given.
TEST(CollectionDetailsRows, CaptionRule)
{
    EXPECT_EQ(
        DetailsNameYear(QStringLiteral("Penny Black"), QStringLiteral("1840")), QStringLiteral("Penny Black (1840)"));
    EXPECT_EQ(DetailsNameYear(QStringLiteral("Penny Black"), QString()), QStringLiteral("Penny Black"));
    EXPECT_EQ(DetailsNameYear(QString(), QStringLiteral("1840")), QString());
}

namespace {

// Fixture that opens the window once per test and offers helpers which wait for the pane's delayed
// work instead of sleeping.
class CollectionDetails : public CollectionWindowTest
{
protected:
    // ASSERT_NO_FATAL_FAILURE stops SetUp when opening the sample copy failed, so Open() never
    // runs on a missing database.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        Open();
    }
    void Open()
    {
        OpenWindow();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        // Waiting for tmrFormShow to stop lets the load that showing the window asked for finish
        // before any test moves a row; every wait in this file gives up after 30000 ms.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, 30000));
    }
    // Linear scan over the rows the page holds; -1 means the record is not loaded, which
    // ShowRecord rejects.
    int RowOfId(qint64 AId) const
    {
        for (int row = 0; row < Page()->RecordCount(); ++row)
            if (IdOfRow(row) == AId)
                return row;
        return -1;
    }
    // Makes the record current and waits until the pane has read it.
    void ShowRecord(qint64 AId)
    {
        const int row = RowOfId(AId);
        ASSERT_GE(row, 0);
        // From another record, so the move is a move.
        if (Page()->CurrentRow() == row)
            FWindow->dsCollectionList->SetCurrentRow(row == 0 ? 1 : 0);
        // The wait needs both a higher count than this one and an idle tmrDetails, so no further
        // delayed read is still pending when the test reads the pane.
        const int before = FWindow->FDetailsRefreshCount;
        FWindow->dsCollectionList->SetCurrentRow(row);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return FWindow->FDetailsRefreshCount > before && !FWindow->tmrDetails->isActive(); }, 30000));
    }
    void Reload()
    {
        // Used after changing the database directly, so the page and the pane read the new values;
        // the wait ends once the page is active again.
        FWindow->FormActivate(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return Page()->Active(); }, 30000));
    }
    void ShowPage(const char* AName)
    {
        // The tab page is found by object name under PC1.
        FWindow->PC1->setCurrentWidget(FWindow->PC1->findChild<QWidget*>(QString::fromLatin1(AName)));
    }
    // Opens a row of the pane as a double click does.
    QWidget* OpenRow(const char* ARow)
    {
        const QString row = QString::fromLatin1(ARow);
        // The row is focused first so that the double-click handler acts on it; the return value
        // is null when no editor opened, as for the never-edited rows.
        FWindow->vgDetails->SetFocusedRow(row);
        FWindow->vgDetailsDblClick(row);
        return FWindow->vgDetails->ActiveEditor();
    }
    // Waits until the pane's editing has ended (saved or not).
    void WaitEditEnded()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !FWindow->FDetailsEdit; }, 30000));
    }

    TQuietMainWindow FHost;
};

} // namespace

TEST_F(CollectionDetails, ThePaneShowsEachRecordWithStoredValuesKeywordsPicturesAndABrokenPicture)
{
    // Both IDs are taken before the reload, which could reorder the rows.
    const qint64 First = IdOfRow(0);
    const qint64 Second = IdOfRow(1);
    // A series that is no longer offered by the series list (the list was read before),
    // a picture that is no picture, two keywords and two further pictures.
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Vanished Series', IMAGE = ? WHERE ID = ?"),
        { QByteArray("\xff\xd8\xff\xe0 this is no jpeg at all, only text that claims to be one", 60), First });
    // The lowest and highest keyword IDs. The assertion makes sure they are two different
    // keywords, so the label must list two names.
    const qint64 KeywordA = Connection()->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS")).toLongLong();
    const qint64 KeywordB = Connection()->SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_KEYWORDS")).toLongLong();
    ASSERT_NE(KeywordA, KeywordB);
    // The record's old links go first, so it ends up with exactly these two keywords. They are
    // inserted B before A, while the expected text below is ordered by name.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { First });
    for (const qint64 Keyword : { KeywordB, KeywordA })
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), { Keyword, First });
    // The pictures are inserted with POS 2 before POS 1; the check on tabImages below expects POS
    // 1 first, so the pane orders by position, not by insertion.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_IMAGE WHERE COL_ID = ?"), { First });
    for (const int Pos : { 2, 1 })
        Connection()->Execute(QStringLiteral("INSERT INTO STM_IMAGE (COL_ID, POS, NAME, IMAGE) VALUES (?, ?, ?, ?)"),
            { First, Pos, QStringLiteral("Back %1").arg(Pos), QByteArray("not a picture either") });
    Reload();

    ShowRecord(First);
    TPropertyGrid* Grid = FWindow->vgDetails;
    // The row shows the stored series text even though the series list read earlier does not offer
    // it.
    EXPECT_EQ(Grid->RowText(QStringLiteral("vgDetailsSERIES")), QStringLiteral("Vanished Series"));
    EXPECT_EQ(Grid->RowText(QStringLiteral("vgDetailsNAME")), Stored(First, "NAME").toString());
    EXPECT_EQ(Grid->RowText(QStringLiteral("vgDetailsCOU_NAME")), Stored(First, "COU_NAME").toString());
    EXPECT_EQ(FWindow->dblNameYear->text(),
        DetailsNameYear(Stored(First, "NAME").toString(), Stored(First, "ISSUED_YEAR").toString()));
    // The broken picture shows the no-picture image.
    const QImage NoPicture = QImage::fromData(FWindow->FMSNoPicture, "JPG");
    EXPECT_EQ(FWindow->dbeImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
        NoPicture.convertToFormat(QImage::Format_RGB32));

    // A click on the picture shows it in the picture window, captioned with the name and year.
    QTest::mouseClick(FWindow->dbeImage, Qt::LeftButton);
    // QPointer becomes null once the dialog object is destroyed, and the waits after close() rely
    // on that; the last picture window among the top-level widgets is taken.
    QPointer<TfrmVeloraDlgPicture> Viewer;
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TfrmVeloraDlgPicture*>(Top))
            Viewer = Dialog;
    ASSERT_TRUE(Viewer);
    // The window title is the page's NAME_YEAR field with its surrounding spaces trimmed.
    EXPECT_EQ(Viewer->windowTitle(), Page()->FieldByName(QStringLiteral("NAME_YEAR"))->AsString().trimmed());
    EXPECT_FALSE(Viewer->Picture().isNull());
    Viewer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Viewer.isNull(); }, 30000));

    ShowPage("tsKeywordsStatus");
    // The names of the two linked keywords, ordered by name and joined with ", ". The label's text
    // and its tooltip must both equal this text.
    const QString Names
        = Connection()
              ->SelectValue(QStringLiteral("SELECT LIST(NAME, ', ') FROM (SELECT NAME FROM STM_KEYWORDS WHERE ID IN "
                                           "(?, ?) ORDER BY NAME)"),
                  { KeywordA, KeywordB })
              .toString();
    EXPECT_EQ(FWindow->labAssignedKeywords->text(), Names);
    EXPECT_EQ(FWindow->labAssignedKeywords->toolTip(), Names);

    ShowPage("tsImages");
    ASSERT_TRUE(FWindow->tabImages->Active());
    // Exactly the two pictures inserted above, and row 0 carries POS 1 although it was inserted
    // second.
    ASSERT_EQ(FWindow->tabImages->RecordCount(), 2);
    EXPECT_EQ(FWindow->tabImages->RowValue(0, FWindow->tabImages->FieldByName(QStringLiteral("POS"))->Index()), 1);
    // A double click on a card shows its picture (here one that cannot be read).
    emit FWindow->tvImages->CardDoubleClicked(1, QStringLiteral("IMAGE"));
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TfrmVeloraDlgPicture*>(Top))
            Viewer = Dialog;
    ASSERT_TRUE(Viewer);
    EXPECT_FALSE(Viewer->Picture().isNull());
    Viewer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Viewer.isNull(); }, 30000));

    // The next record brings its own values; its keywords and pictures are read anew.
    ShowRecord(Second);
    EXPECT_EQ(Grid->RowText(QStringLiteral("vgDetailsSERIES")), Stored(Second, "SERIES").toString());
    // The count matches the second record's rows in STM_IMAGE, so the picture list was read again
    // for that record rather than kept from the first.
    EXPECT_EQ(FWindow->tabImages->RecordCount(),
        Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ?"), { Second })
            .toInt());
    // No message box came up during any of the steps.
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionDetails, ManyMovesWithinTheDelayGiveOneRead)
{
    // Twenty moves cycle through rows 0 to 4 (Step % 5) and end on row 2, so the page needs at
    // least five rows. None of them reads at once: the count is unchanged straight after. Once
    // tmrDetails has run out, the count is exactly one higher and the pane shows model row 2, the
    // last move.
    ShowRecord(IdOfRow(0));
    const int Before = FWindow->FDetailsRefreshCount;
    for (int Step = 0; Step < 20; ++Step)
        FWindow->dsCollectionList->SetCurrentRow(Step % 5);
    FWindow->dsCollectionList->SetCurrentRow(2);
    EXPECT_EQ(FWindow->FDetailsRefreshCount, Before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->tmrDetails->isActive(); }, 30000));
    EXPECT_EQ(FWindow->FDetailsRefreshCount, Before + 1);
    EXPECT_EQ(FWindow->vgDetails->ModelRow(), 2);
}

TEST_F(CollectionDetails, KeywordsChangedElsewhereAreReadAgainOnActivation)
{
    const qint64 Id = IdOfRow(0);
    // With the record's links removed before it is shown, the keyword label starts out empty.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { Id });
    ShowRecord(Id);
    ShowPage("tsKeywordsStatus");
    EXPECT_EQ(FWindow->labAssignedKeywords->text(), QString());

    // Another window links a keyword to the record shown.
    const QVariant Keyword = Connection()->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS"));
    const QString Name = Connection()
                             ->SelectValue(QStringLiteral("SELECT NAME FROM STM_KEYWORDS WHERE ID = ?"), { Keyword })
                             .toString();
    Connection()->Execute(
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), { Keyword, Id });
    // Only an activation follows the direct insert; the label is polled until it shows the
    // keyword's name.
    FWindow->FormActivate(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FWindow->labAssignedKeywords->text() == Name; }, 30000))
        << FWindow->labAssignedKeywords->text().toStdString();
}

TEST_F(CollectionDetails, ARowEditedInThePaneIsSavedWithItsDerivedColumns)
{
    // Row 2 is used, and its edit stamp is set to a fixed past date so that any write of the stamp
    // shows as a changed date.
    const int Row = 2;
    const qint64 Id = IdOfRow(Row);
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = '2001-02-03' WHERE ID = ?"), { Id });
    Reload();
    ShowRecord(Id);
    TPropertyGrid* Grid = FWindow->vgDetails;
    // At rest every row is read-only; a row becomes editable only when it is opened.
    EXPECT_TRUE(Grid->RowReadOnly(QStringLiteral("vgDetailsNAME")));

    // The two rows that never open.
    for (const char* Never : { "vgDetailsINDEX_AUTO", "vgDetailsUNIQUE_NUMBER" }) {
        EXPECT_EQ(OpenRow(Never), nullptr) << Never;
        EXPECT_FALSE(FWindow->FDetailsEdit) << Never;
    }

    // Enter without a change: nothing is written, not even the edit stamp.
    QWidget* Editor = OpenRow("vgDetailsNAME");
    ASSERT_NE(Editor, nullptr);
    EXPECT_TRUE(FWindow->FDetailsEdit);
    EXPECT_FALSE(Grid->RowReadOnly(QStringLiteral("vgDetailsNAME")));
    EXPECT_TRUE(Grid->RowReadOnly(QStringLiteral("vgDetailsSERIES")));
    QTest::keyClick(Editor, Qt::Key_Return);
    WaitEditEnded();
    // After Enter with no change the stamp still holds 2001-02-03 and the page has no pending
    // update, so no statement ran.
    EXPECT_EQ(Stored(Id, "RECORD_LAST_EDIT").toDateTime().date(), QDate(2001, 2, 3));
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_TRUE(Grid->RowReadOnly(QStringLiteral("vgDetailsNAME")));

    // A new name: its sort text is stored with it and the name with year follows.
    const QString SortBefore = Stored(Id, "NAME_SORT").toString();
    auto* Name = qobject_cast<QLineEdit*>(OpenRow("vgDetailsNAME"));
    ASSERT_NE(Name, nullptr);
    Name->setText(QStringLiteral("The Zebra Crossing"));
    QTest::keyClick(Name, Qt::Key_Return);
    WaitEditEnded();
    EXPECT_EQ(Stored(Id, "NAME").toString(), QStringLiteral("The Zebra Crossing"));
    // The page's NAME_YEAR field puts two spaces before the bracket, unlike the pane caption built
    // by DetailsNameYear with one.
    EXPECT_EQ(Page()->FieldByName(QStringLiteral("NAME_YEAR"))->AsString(),
        QStringLiteral("The Zebra Crossing  (%1)").arg(Stored(Id, "ISSUED_YEAR").toString()));
    // The sort text is rewritten with the name: it differs from before and is not empty.
    EXPECT_NE(Stored(Id, "NAME_SORT").toString(), SortBefore);
    EXPECT_FALSE(Stored(Id, "NAME_SORT").toString().isEmpty());
    // A real change writes today's date as the edit stamp.
    EXPECT_EQ(Stored(Id, "RECORD_LAST_EDIT").toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(Grid->RowText(QStringLiteral("vgDetailsNAME")), QStringLiteral("The Zebra Crossing"));

    // Leaving the opened row saves it as Enter does.
    // Asked again while waiting: a loading box that came and went takes the activation along.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            if (!FWindow->isActiveWindow())
                FWindow->activateWindow();
            return FWindow->isActiveWindow();
        },
        30000));
    // This path saves through a focus change. The editor has to hold focus before the grid takes
    // it, which is why the window is made active and the test waits for focus first.
    auto* Custom = qobject_cast<QLineEdit*>(OpenRow("vgDetailsCUSTOM1"));
    ASSERT_NE(Custom, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Custom->hasFocus(); }, 30000));
    Custom->setText(QStringLiteral("Left behind"));
    // Moving focus to the main grid is the leaving that ends the pane's edit.
    FWindow->tvListDetails->setFocus();
    WaitEditEnded();
    EXPECT_EQ(Stored(Id, "CUSTOM1").toString(), QStringLiteral("Left behind"));

    // The country is chosen from the list: its ID is stored and its name copied. The
    // editor's button shows the country list editor, and the edit goes on after it.
    auto* Country = qobject_cast<QComboBox*>(OpenRow("vgDetailsCOU_NAME"));
    ASSERT_NE(Country, nullptr);
    // The country combo carries a tool button that opens the country list editor.
    QToolButton* Button = GridEditorButton(Country);
    ASSERT_NE(Button, nullptr);
    int countryEditors = 0;
    // The hook stands in for the user: it counts how often the country list editor opens and
    // cancels it at once, so no dialog is left waiting.
    FWindow->FOnCountryEditor = [&](TfrmVeloraListCountry& AEditor) {
        ++countryEditors;
        AEditor.btnCancelClick();
    };
    Button->click();
    EXPECT_EQ(countryEditors, 1);
    // After the country list editor closes, the pane's editor is still open.
    EXPECT_NE(Grid->ActiveEditor(), nullptr);
    // Takes item 1 when the current item is 0, else item 0, so the choice always differs from the
    // record's country.
    const QString Other = Country->itemText(Country->currentIndex() == 0 ? 1 : 0);
    Country->setCurrentIndex(Country->findText(Other));
    QTest::keyClick(Country, Qt::Key_Return);
    WaitEditEnded();
    EXPECT_EQ(Stored(Id, "COU_NAME").toString(), Other);
    // The stored COU_ID is the ID of the country whose name was chosen.
    EXPECT_EQ(Stored(Id, "COU_ID"),
        Connection()->SelectValue(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = ?"), { Other }));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(CollectionDetails, AFailedSaveLeavesTheDatabaseAsItWas)
{
    const qint64 Id = IdOfRow(0);
    ShowRecord(Id);
    const QString Before = Stored(Id, "NAME").toString();
    const QVariant LastEdit = Stored(Id, "RECORD_LAST_EDIT");
    // A second transaction updates the same record and holds it until rollback, so the pane's save
    // fails.
    auto Blocker = Connection()->StartTransaction();
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET NOTE = 'held' WHERE ID = ?"), { Id }, Blocker.get());

    auto* Name = qobject_cast<QLineEdit*>(OpenRow("vgDetailsNAME"));
    ASSERT_NE(Name, nullptr);
    Name->setText(QStringLiteral("Never stored"));
    QTest::keyClick(Name, Qt::Key_Return);
    WaitEditEnded();
    // Exactly one message, an error.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    // The blocking transaction is rolled back before the checks, so its own NOTE change is gone
    // too and only the pane's attempt remains to be judged.
    Blocker->Rollback();
    EXPECT_EQ(Stored(Id, "NAME").toString(), Before);
    EXPECT_EQ(Stored(Id, "RECORD_LAST_EDIT"), LastEdit);
    // The page has nothing queued and is back in browse state, so a later edit starts clean.
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_EQ(Page()->State(), dsBrowse);
    // The pane shows the record as it is stored, every row at rest.
    EXPECT_EQ(FWindow->vgDetails->RowText(QStringLiteral("vgDetailsNAME")), Before);
    EXPECT_TRUE(FWindow->vgDetails->RowReadOnly(QStringLiteral("vgDetailsNAME")));
}

TEST_F(CollectionDetails, ALinkRowOpensOnlyWebAndMailAddresses)
{
    const qint64 Id = IdOfRow(0);
    // The first web link gets a file URL; a click on its value column must not open it.
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET WEB_LINK1 = 'file:///etc/passwd' WHERE ID = ?"), { Id });
    Reload();
    ShowRecord(Id);
    TPropertyGrid* Grid = FWindow->vgDetails;
    Grid->SetFocusedRow(QStringLiteral("vgDetailsWEB_LINK1"));
    // The click goes to column 1, the value column of the focused link row.
    emit Grid->itemClicked(Grid->currentItem(), 1);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    // Exactly one message, and its text names the refused URL.
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Cannot open URL file:///etc/passwd"));
}

// The pane's editors cover exactly their value cell, at a height that shows their text,
// and the Card Detail view shows every caption whole.
TEST_F(CollectionDetails, EditorsSitOnTheirCellsAndCaptionsShowWhole)
{
    ShowRecord(IdOfRow(0));
    TPropertyGrid* Grid = FWindow->vgDetails;
    // The left edge of header section 1, the value column, in viewport coordinates; each editor
    // must start there and end at that section's right edge.
    const int ValueLeft = Grid->header()->sectionViewportPosition(1);
    for (const char* Row : { "vgDetailsCOU_NAME", "vgDetailsSERIES", "vgDetailsNAME" }) {
        SCOPED_TRACE(Row);
        QWidget* Editor = OpenRow(Row);
        ASSERT_NE(Editor, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Editor->isVisible(); }, 30000));
        EXPECT_EQ(Editor->x(), ValueLeft);
        EXPECT_EQ(Editor->x() + Editor->width(), ValueLeft + Grid->header()->sectionSize(1));
        // An editor must be at least as tall as its own minimum size hint.
        EXPECT_GE(Editor->height(), Editor->minimumSizeHint().height());
        QLineEdit* Line = qobject_cast<QLineEdit*>(Editor);
        // For an editable combo the text is checked in its line edit. The text must fit in both
        // height and width.
        if (auto* Combo = qobject_cast<QComboBox*>(Editor); Combo && Combo->isEditable())
            Line = Combo->lineEdit();
        if (Line) {
            EXPECT_GE(Line->height(), Line->fontMetrics().height());
            EXPECT_GE(Line->width(), Line->fontMetrics().horizontalAdvance(Line->text()));
        }
        // Escape closes the editor without saving, and the wait ensures the next row opens from a
        // pane at rest.
        QTest::keyClick(Editor, Qt::Key_Escape);
        WaitEditEnded();
    }

    // The Card Detail view is checked for every column caption it shows.
    FWindow->SetActiveView(cvCardDetail);
    TGridCardView* Cards = FWindow->tvListCardDetails;
    for (int Row = 0; Row < Cards->ColumnCount(); ++Row) {
        const QString Caption = Cards->Column(Row).Caption;
        SCOPED_TRACE(Caption.toStdString());
        // Three pixels either side of the text.
        EXPECT_LE(Cards->fontMetrics().horizontalAdvance(Caption), Cards->CaptionWidth() - 6);
    }
}
