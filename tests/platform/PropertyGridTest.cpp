/*
 * Drives a property grid bound to one row of a dataset model. SetUp builds a two-entry country
 * dataset that serves as a lookup list and a two-record stamp dataset, registers five named rows
 * under two categories, binds the grid to the stamp model and shows it at model row 0. The tests
 * then check the text each row shows, that rows stay closed until SetRowReadOnly opens them, that
 * an edit reaches the dataset only when committed and changed, and that a double click reports the
 * row's name. Fields are destroyed in reverse order, so the grid goes before the models and
 * datasets it points into.
 */
#include "platform/ui/PropertyGrid.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The details grid of a record: two stamps in a real dataset and a country list for
// the lookup row.
class PropertyGridTest : public ::testing::Test
{
protected:
    // The lookup model has to exist before the country row takes its raw pointer, and every row is
    // registered before SetModel and SetModelRow bind the grid to a record.
    void SetUp() override
    {
        countries.setObjectName(QStringLiteral("tabCountry"));
        countries.AddFieldDef(QStringLiteral("ID"), ftInteger);
        countries.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
        // The field definitions only take effect once CreateDataSet runs, so every Append comes
        // after it.
        countries.CreateDataSet();
        // Each pair is appended, filled and posted as one record: ID 10 is Austria and ID 20 is
        // Belgium. These are the keys that COU_ID in the stamp records is matched against.
        for (const auto& [id, name] : { std::pair { 10, "Austria" }, std::pair { 20, "Belgium" } }) {
            countries.Append();
            countries.FieldByName("ID")->SetAsInteger(id);
            countries.FieldByName("NAME")->SetAsString(QString::fromLatin1(name));
            countries.Post();
        }
        // The model is owned here. The lookup row below receives only a non-owning pointer through
        // get().
        countryModel = std::make_unique<TDataSetModel>(&countries);

        stamps.setObjectName(QStringLiteral("tabCollectionList"));
        stamps.AddFieldDef(QStringLiteral("ID"), ftInteger);
        stamps.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
        stamps.AddFieldDef(QStringLiteral("COU_ID"), ftInteger);
        stamps.AddFieldDef(QStringLiteral("OVERPRINT"), ftInteger);
        stamps.AddFieldDef(QStringLiteral("PURCHASE_VALUE"), ftFloat);
        stamps.CreateDataSet();
        // Penny Black refers to country 10, so its lookup row shows "Austria". Its value 1234.5 is
        // shown as "1,234.50 EUR" under the US English locale.
        Add(1, "Penny Black", 10, 1, 1234.5);
        Add(2, "Dove", 99, 0, QVariant()); // its country was removed from the list
        // The appended records are committed so they are not pending changes. The edit test
        // expects ChangeCount() to be 1 after exactly one real edit.
        stamps.CommitUpdates();
        stampModel = std::make_unique<TDataSetModel>(&stamps);

        grid.AddCategory(QStringLiteral("vgDetailsCategoryGeneral"), QStringLiteral("General"));
        grid.AddCategory(QStringLiteral("vgDetailsCategoryPurchase"), QStringLiteral("Purchase"));
        // The first name is the category and the second is the row name that RowText, EditRow and
        // SetRowReadOnly take. The caption is only the visible text.
        grid.AddRow(
            QStringLiteral("vgDetailsCategoryGeneral"), QStringLiteral("vgDetailsINDEX_AUTO"), Row("ID", "Auto Index"));
        grid.AddRow(QStringLiteral("vgDetailsCategoryGeneral"), QStringLiteral("vgDetailsNAME"), Row("NAME", "Name"));
        // The lookup row stores the COU_ID key but shows the NAME of the country entry whose ID
        // matches it.
        TGridColumn country = Row("COU_ID", "Country", TGridEditorKind::Lookup);
        country.LookupModel = countryModel.get();
        country.LookupKeyField = QStringLiteral("ID");
        country.LookupListField = QStringLiteral("NAME");
        grid.AddRow(QStringLiteral("vgDetailsCategoryGeneral"), QStringLiteral("vgDetailsCOU_NAME"), country);
        grid.AddRow(QStringLiteral("vgDetailsCategoryGeneral"), QStringLiteral("vgDetailsOVERPRINT"),
            Row("OVERPRINT", "Overprint", TGridEditorKind::CheckBox));
        TGridColumn value = Row("PURCHASE_VALUE", "Purchase Value", TGridEditorKind::Float);
        // The two sections split on ';' are for positive and negative values. ",0.00" asks for a
        // thousands separator and two decimals, so 1234.5 becomes "1,234.50 EUR" and -2 would
        // become "-2.00 EUR".
        value.DisplayFormat = QStringLiteral(",0.00 EUR;-,0.00 EUR");
        grid.AddRow(QStringLiteral("vgDetailsCategoryPurchase"), QStringLiteral("vgDetailsPURCHASE_VALUE"), value);
        grid.SetModel(stampModel.get());
        grid.SetModelRow(0);
        grid.resize(300, 400);
        grid.show();
        // An assertion failing in SetUp ends the test before its body runs against a window that
        // was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Row defaults to a plain text editor. Callers set the lookup and format fields on the
    // returned copy before AddRow.
    static TGridColumn Row(const char* AField, const char* ACaption, TGridEditorKind AKind = TGridEditorKind::Text)
    {
        TGridColumn row;
        row.FieldName = QString::fromLatin1(AField);
        row.Caption = QString::fromLatin1(ACaption);
        row.EditorKind = AKind;
        return row;
    }

    void Add(int AId, const char* AName, int ACountry, int AOverprint, const QVariant& AValue)
    {
        stamps.Append();
        stamps.FieldByName("ID")->SetAsInteger(AId);
        stamps.FieldByName("NAME")->SetAsString(QString::fromLatin1(AName));
        stamps.FieldByName("COU_ID")->SetAsInteger(ACountry);
        stamps.FieldByName("OVERPRINT")->SetAsInteger(AOverprint);
        // SetValue takes the QVariant as given, so the null QVariant passed for Dove leaves its
        // purchase value empty. That row then shows no text.
        stamps.FieldByName("PURCHASE_VALUE")->SetValue(AValue);
        stamps.Post();
    }

    TDataSet countries, stamps;
    std::unique_ptr<TDataSetModel> countryModel, stampModel;
    TPropertyGrid grid;
};

TEST_F(PropertyGridTest, ShowsTheBoundRecordUnderItsCategories)
{
    // Binding to -1 and then to 0 again makes the grid re-read row 0 after the locale changes. The
    // comma and point in "1,234.50 EUR" come from that locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    grid.SetModelRow(-1);
    grid.SetModelRow(0);
    // The categories are the top-level items, and the four General rows are children of the first
    // one.
    EXPECT_EQ(grid.topLevelItemCount(), 2);
    EXPECT_EQ(grid.topLevelItem(0)->text(0), "General");
    EXPECT_EQ(grid.topLevelItem(0)->childCount(), 4);
    EXPECT_EQ(grid.RowText("vgDetailsNAME"), "Penny Black");
    EXPECT_EQ(grid.RowText("vgDetailsCOU_NAME"), "Austria");
    EXPECT_EQ(grid.RowText("vgDetailsPURCHASE_VALUE"), "1,234.50 EUR");

    // A key the lookup list lacks still shows, as the stored value.
    grid.SetModelRow(1);
    EXPECT_EQ(grid.RowText("vgDetailsNAME"), "Dove");
    // Key 99 has no country entry, so the row falls back to the raw key text "99" rather than an
    // empty cell.
    EXPECT_EQ(grid.RowText("vgDetailsCOU_NAME"), "99");
    EXPECT_TRUE(grid.RowText("vgDetailsPURCHASE_VALUE").isEmpty());

    // Changes of the record show at once.
    stamps.SetRecNo(2);
    stamps.Edit();
    stamps.FieldByName("NAME")->SetAsString(QStringLiteral("Basel Dove"));
    stamps.Post();
    // No re-binding call comes between Post and the check, so the grid follows the dataset's
    // changes by itself.
    EXPECT_EQ(grid.RowText("vgDetailsNAME"), "Basel Dove");
}

TEST_F(PropertyGridTest, OnlyOpenedRowsEditAndEditsGoThroughTheModel)
{
    QSignalSpy edited(&grid, &TPropertyGrid::RowEdited);
    // Every row is read-only at rest.
    EXPECT_EQ(grid.EditRow("vgDetailsNAME"), nullptr);

    grid.SetRowReadOnly("vgDetailsNAME", false);
    // EditRow returns the editor widget of an open row and nullptr for a closed one. The cast
    // therefore also checks that a text row gets a QLineEdit.
    auto name = qobject_cast<QLineEdit*>(grid.EditRow("vgDetailsNAME"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Penny Black");
    name->setText(QStringLiteral("Penny Black, plate 11"));
    // Return commits: the editor closes, RowEdited fires once, and both the dataset field and the
    // row text carry the new name.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(grid.ActiveEditor(), nullptr);
    ASSERT_EQ(edited.count(), 1);
    // First() moves the dataset cursor back to the Penny Black record before the field is read.
    stamps.First();
    EXPECT_EQ(stamps.FieldByName("NAME")->AsString(), "Penny Black, plate 11");
    EXPECT_EQ(grid.RowText("vgDetailsNAME"), "Penny Black, plate 11");

    // Escape leaves the record alone; an unchanged value is not written.
    name = qobject_cast<QLineEdit*>(grid.EditRow("vgDetailsNAME"));
    name->setText(QStringLiteral("dropped"));
    // Escape discards "dropped". The editor reopened next shows the stored name again, so Return
    // commits an unchanged value.
    QTest::keyClick(name, Qt::Key_Escape);
    name = qobject_cast<QLineEdit*>(grid.EditRow("vgDetailsNAME"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(edited.count(), 1);
    // One change in total means neither the cancelled edit nor the unchanged commit reached the
    // dataset.
    EXPECT_EQ(stamps.ChangeCount(), 1);

    // The lookup row offers the list and stores the key of the chosen entry.
    grid.SetRowReadOnly("vgDetailsCOU_NAME", false);
    // A lookup row opens as a combo box showing the list field of the entry matching the stored
    // key 10.
    auto country = qobject_cast<QComboBox*>(grid.EditRow("vgDetailsCOU_NAME"));
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->currentText(), "Austria");
    country->setCurrentIndex(1);
    // Index 1 is Belgium. CloseEditor(true) commits the choice and writes that entry's key, 20,
    // into COU_ID.
    grid.CloseEditor(true);
    EXPECT_EQ(stamps.FieldByName("COU_ID")->AsInteger(), 20);
    EXPECT_EQ(grid.RowText("vgDetailsCOU_NAME"), "Belgium");

    // Rows of fields the dataset keeps read-only never open.
    stamps.FieldByName("ID")->SetReadOnly(true);
    grid.SetRowReadOnly("vgDetailsINDEX_AUTO", false);
    EXPECT_EQ(grid.EditRow("vgDetailsINDEX_AUTO"), nullptr);
}

TEST_F(PropertyGridTest, DoubleClickNamesTheRow)
{
    QSignalSpy clicked(&grid, &TPropertyGrid::RowDoubleClicked);
    grid.SetFocusedRow("vgDetailsOVERPRINT");
    const QRect rect = grid.visualItemRect(grid.currentItem());
    // A double click as the system delivers it: press, release, then the double click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    // A click comes first because a system double click follows a press and release. The spy still
    // expects exactly one RowDoubleClicked.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).toString(), "vgDetailsOVERPRINT");
    EXPECT_EQ(grid.FocusedRowName(), "vgDetailsOVERPRINT");
}

} // namespace
