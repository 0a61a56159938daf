#include "ModelTester.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "platform/db/FbConnection.h"
#include "db/TestDatabase.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "webimport/FormVeloraImportDataFromWeb.h"
#include "webimport/FormVeloraImportDataFromWebImportFields.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The review window of a download over DMVeloraTemp's import table: status column, check
// actions under the view filters, what "Save and Close" leaves for the import, the field
// switches and the settings section that keeps view, picture sizes and sort keys.

namespace {

constexpr int Deadline = 30000;

struct TRowSpec
{
    const char* Number;
    int InCollection; // -1 new, 1 already in the collection
    bool Picture;
    const char* CatalogCodes;
    const char* Michel;
    bool Checked;
};

class ImportReviewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings->UserStuffPath.clear();
        ASSERT_TRUE(ForceUserStuffPath(*Settings));
        Settings->IniGeneralUserSettings = Settings->UserStuffPath + QStringLiteral("General.ini");
        Settings->IniGridUserSettings = Settings->UserStuffPath + QStringLiteral("GridCustom.ini");
        Settings->IniGridUserSettingsDefault = Settings->UserStuffPath + QStringLiteral("GridDefault.ini");
        QFile::remove(Settings->IniGeneralUserSettings);
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        TestMessages::Reset();
    }
    void TearDown() override
    {
        FWindow.reset();
        DMVeloraTemp = nullptr;
        FTemp.reset();
    }

    void AddRows(const QList<TRowSpec>& ARows)
    {
        QVector<TImportStampRow> rows;
        for (const TRowSpec& wanted : ARows) {
            TImportStampRow row;
            row.SetValue(QStringLiteral("ID"), QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("UNIQUE_NUMBER"), QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("NAME"), QStringLiteral("Stamp ") + QLatin1String(wanted.Number));
            row.SetValue(QStringLiteral("IN_COLLECTION"), wanted.InCollection);
            row.SetValue(QStringLiteral("IMAGE_EXISTS"), wanted.Picture);
            row.SetValue(QStringLiteral("CATALOG_CODES"), QLatin1String(wanted.CatalogCodes));
            row.SetValue(QStringLiteral("MICHEL_NUMBER"), QLatin1String(wanted.Michel));
            row.SetValue(QStringLiteral("CHECKED"), wanted.Checked);
            rows.append(row);
        }
        FTemp->AppendImportStampRows(rows);
    }

    // Shows the window (not modally) and waits until it has prepared its rows.
    TfrmVeloraImportDataFromWeb* Show()
    {
        if (!FWindow)
            FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
        FWindow->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow->tmrFormShow->isActive(); }, Deadline));
        return FWindow.get();
    }
    TDataSet* Table() const { return FTemp->cdsImportStampData; }

    // Catalogue numbers of the rows the import table shows, in its order.
    QStringList Shown() const
    {
        QStringList numbers;
        const int field = Table()->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Index();
        for (int row = 0; row < Table()->RecordCount(); ++row)
            numbers.append(Table()->RowValue(row, field).toString());
        return numbers;
    }
    QStringList Ticked() const
    {
        QStringList numbers;
        const bool filtered = Table()->Filtered();
        Table()->SetFiltered(false);
        const int field = Table()->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->Index();
        const int checked = Table()->FieldByName(QStringLiteral("CHECKED"))->Index();
        for (int row = 0; row < Table()->RecordCount(); ++row)
            if (Table()->RowValue(row, checked).toBool())
                numbers.append(Table()->RowValue(row, field).toString());
        Table()->SetFiltered(filtered);
        return numbers;
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraTemp> FTemp;
    std::unique_ptr<TfrmVeloraImportDataFromWeb> FWindow;
};

TEST_F(ImportReviewWindow, StatusColumnShowsOnlyWhenSomeRowIsInTheCollection)
{
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", -1, false, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    EXPECT_FALSE(window->FInCollectionFound);
    EXPECT_FALSE(window->StatusColumnVisible());
    EXPECT_FALSE(window->tvListCardDetails->RowVisible(QStringLiteral("IN_COLLECTION")));
    window->close();

    AddRows({ { "3", 1, false, "", "", false } });
    Show();
    EXPECT_TRUE(window->FInCollectionFound);
    EXPECT_TRUE(window->StatusColumnVisible());
    EXPECT_TRUE(window->tvListCardDetails->RowVisible(QStringLiteral("IN_COLLECTION")));
    const QModelIndex status = window->tvListDetailsPicture->model()->index(
        2, Table()->FieldByName(QStringLiteral("IN_COLLECTION"))->Index());
    EXPECT_EQ(status.data().toString(), QStringLiteral("Already in Collection"));
    EXPECT_EQ(status.siblingAtRow(0).data().toString(), QStringLiteral("New Record"));

    // "Show Only New" hides the rows already there and the column with them.
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(Shown(), QStringList({ "1", "2" }));
    EXPECT_FALSE(window->StatusColumnVisible());
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 Records"));
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(Shown(), QStringList({ "1", "2", "3" }));
    EXPECT_TRUE(window->StatusColumnVisible());
}

TEST_F(ImportReviewWindow, CheckActionsWorkOnWhatTheFiltersShow)
{
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", 1, true, "Mi: 2", "", false },
        { "3", -1, false, "Mi: 3", "3", false }, { "4", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    const auto reviewTester = WatchModel(window->tvListDetailsPicture->model());

    window->acnOnlyWithImages->trigger();
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(Shown(), QStringList({ "1", "4" }));
    window->acnCheckAll->trigger();
    EXPECT_EQ(Ticked(), QStringList({ "1", "4" }));
    EXPECT_EQ(FTemp->FCheckedCount, 2);
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 Records  /  2 Selected Records"));
    EXPECT_FALSE(window->pbCheck->isVisible());

    // Releasing the filters keeps the ticks; "Uncheck All" then reaches every row.
    window->acnOnlyWithImages->trigger();
    window->acnShowOnlyNew->trigger();
    EXPECT_EQ(window->StatusText(), QStringLiteral("4 Records  /  2 Selected Records"));
    window->acnUncheckAll->trigger();
    EXPECT_TRUE(Ticked().isEmpty());
    EXPECT_EQ(FTemp->FCheckedCount, 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("4 Records"));

    // "Check Selected" over partly ticked rows: the count equals the ticked rows.
    window->acnCheckAll->trigger();
    TGridTableView* table = window->tvListDetailsPicture;
    Table()->First();
    Table()->Edit();
    Table()->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(false);
    Table()->Post();
    table->setFocus();
    table->selectRow(0);
    table->selectionModel()->select(
        table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->acnCheckSelected->trigger();
    EXPECT_EQ(Ticked().size(), 4);
    EXPECT_EQ(FTemp->FCheckedCount, 4);
    window->acnUncheckSelected->trigger();
    EXPECT_EQ(Ticked(), QStringList({ "3", "4" }));
    EXPECT_EQ(FTemp->FCheckedCount, 2);
}

TEST_F(ImportReviewWindow, SaveAndCloseLeavesTheChosenRowsForTheImport)
{
    struct TCase
    {
        const char* Name;
        bool OnlyNew, Images, CatalogNo, MichelOrStanley;
        QStringList Imported;
    };
    // Rows: 1 new, picture, codes, Michel; 2 in collection, picture; 3 new, no picture,
    // codes, no Michel; 4 new, picture, no codes; 5 new, not ticked.
    const QList<TCase> cases = {
        { "no filter", false, false, false, false, { "1", "2", "3", "4" } },
        { "only new", true, false, false, false, { "1", "3", "4" } },
        { "only with images", false, true, false, false, { "1", "2", "4" } },
        { "only with catalogue codes", false, false, true, false, { "1", "2", "3" } },
        // Rows hidden only by the Michel-or-Stanley filter are imported too.
        { "Michel or Stanley", false, false, false, true, { "1", "2", "3", "4" } },
        { "new with images", true, true, false, true, { "1", "4" } },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        FTemp->CreateImportStampData();
        AddRows({ { "1", -1, true, "Mi: 1", "1", true }, { "2", 1, true, "Mi: 2", "", true },
            { "3", -1, false, "Mi: 3", "", true }, { "4", -1, true, "", "", true },
            { "5", -1, true, "Mi: 5", "5", false } });
        TfrmVeloraImportDataFromWeb* window = Show();
        window->acnShowOnlyNew->setChecked(test.OnlyNew);
        window->acnOnlyWithImages->setChecked(test.Images);
        window->acnOnlyWithCatalogNo->setChecked(test.CatalogNo);
        window->acnOnlyWithMichelStanley->setChecked(test.MichelOrStanley);
        window->ApplyResultFilter();
        window->acnSaveClose->trigger();
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->FInsertedRecordCount, test.Imported.size());
        QStringList shown = Shown();
        shown.sort();
        EXPECT_EQ(shown, test.Imported);
        Table()->SetFiltered(false);
    }
}

TEST_F(ImportReviewWindow, NothingTickedSaysSoAndStaysOpen)
{
    AddRows({ { "1", -1, true, "Mi: 1", "1", false }, { "2", -1, false, "", "", true } });
    TfrmVeloraImportDataFromWeb* window = Show();
    window->acnOnlyWithImages->trigger();
    window->acnSaveClose->trigger();
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("No Records Selected."));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Table()->Filtered());
    EXPECT_EQ(window->FInsertedRecordCount, 0);
}

TEST_F(ImportReviewWindow, ViewPictureSizesAndSortKeysGoBackToTheSettingsFile)
{
    AddRows({ { "2", -1, true, "", "", false }, { "1", -1, true, "", "", false }, { "3", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    // Defaults: table view, small pictures, sorted by name.
    EXPECT_EQ(window->ActiveView(), irvDetailsPicture);
    EXPECT_EQ(window->FSortFields, QStringList({ "NAME" }));
    EXPECT_EQ(Shown(), QStringList({ "1", "2", "3" }));

    window->SetPictureSize(1);
    window->acnViewCardDetails->trigger();
    window->acnPictureLarge->trigger();
    window->acnViewCardPicture->trigger();
    window->acnPictureLarge->trigger();
    window->tvListDetailsPicture->SortByColumn(
        window->tvListDetailsPicture->ColumnIndex(QStringLiteral("NAME")), false);
    EXPECT_EQ(Shown(), QStringList({ "3", "2", "1" }));
    window->close();

    TIniFile ini(Settings->IniGeneralUserSettings);
    const QString section = QStringLiteral("ImportDataFromWeb");
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("VIEW"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE1_SIZE"), -1), 1);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE2_SIZE"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("PICTURE3_SIZE"), -1), 2);
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), QString()), QStringLiteral("NAME"));
    EXPECT_EQ(
        ini.ReadString(section, QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS"), QString()), QStringLiteral("NAME"));

    // A fresh window reads the same back; a size outside 0 to 2 leaves the designed one.
    ini.WriteInteger(section, QStringLiteral("PICTURE1_SIZE"), 7);
    FWindow.reset();
    window = Show();
    EXPECT_EQ(window->ActiveView(), irvCardPicture);
    EXPECT_TRUE(window->acnViewCardPicture->isChecked());
    EXPECT_EQ(window->PictureSize(irvCardPicture), 2);
    EXPECT_EQ(window->tvListCardPicture->CardWidth(), 300);
    EXPECT_EQ(window->PictureSize(irvCardDetails), 2);
    EXPECT_EQ(window->PictureSize(irvDetailsPicture), 0);
    EXPECT_EQ(window->tvListDetailsPicture->DataRowHeight(), 80);
    EXPECT_EQ(window->FSortDescFields, QStringList({ "NAME" }));
    EXPECT_EQ(Shown(), QStringList({ "3", "2", "1" }));
}

TEST_F(ImportReviewWindow, SwitchedOffFieldsAreListedAndResetAtTheNextShowing)
{
    AddRows({ { "1", -1, true, "", "", false } });
    TfrmVeloraImportDataFromWeb* window = Show();
    EXPECT_FALSE(window->labIgnoredField->isVisible());

    TfrmVeloraImportDataFromWebImportFields dialog(window);
    dialog.FillFieldList(window->FImportFields);
    EXPECT_EQ(dialog.cdsFieldList->RecordCount(), 18);
    EXPECT_EQ(dialog.cdsFieldList->FieldByName(QStringLiteral("ParameterName"))->AsString(), QStringLiteral("Color"));
    const auto untick = [&dialog](const QString& ACaption) {
        ASSERT_TRUE(dialog.cdsFieldList->Locate(QStringLiteral("ParameterName"), QVariant(ACaption)));
        dialog.cdsFieldList->Edit();
        dialog.cdsFieldList->FieldByName(QStringLiteral("Selected"))->SetAsBoolean(false);
        dialog.cdsFieldList->Post();
    };
    untick(QStringLiteral("Keyword"));
    untick(QStringLiteral("Country"));
    dialog.TakeSwitches(window->FImportFields);
    window->ShowIgnoredFields();
    EXPECT_FALSE(window->FImportFields.FbCountry);
    EXPECT_FALSE(window->FImportFields.FbKeywords);
    EXPECT_TRUE(window->FImportFields.FbDescription);
    EXPECT_TRUE(window->labIgnoredField->isVisible());
    EXPECT_EQ(window->labIgnoredFieldList->text(), QStringLiteral("Country, Keyword"));

    window->close();
    Show();
    EXPECT_TRUE(window->FImportFields.FbCountry);
    EXPECT_FALSE(window->labIgnoredField->isVisible());
}

} // namespace

namespace {

// The whole hand-over on a real collection: the review opens with the ticked rows
// counted, "Save and Close" imports them; a failed import reports the engine's message,
// stores nothing and keeps every downloaded row for another try.
class ReviewAndImport : public ImportReviewWindow
{
protected:
    // Presses "Save and Close" once the modal review shows its rows; records its status.
    void SaveWhenShown()
    {
        auto* poll = new QTimer(FWindow.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            if (!FWindow->isVisible() || FWindow->tmrFormShow->isActive())
                return;
            poll->stop();
            poll->deleteLater();
            FStatus = FWindow->StatusText();
            FWindow->acnSaveClose->trigger();
        });
        poll->start();
    }
    qint64 Records() const
    {
        return FVelora.DM()
            .ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION"))
            .toLongLong();
    }
    QString FStatus;
};

TEST_F(ReviewAndImport, ImportsTheTickedRowsOrKeepsThemWhenTheImportFails)
{
    FVelora.OpenCopy();
    FWindow = std::make_unique<TfrmVeloraImportDataFromWeb>();
    AddRows({ { "81", -1, true, "Mi: 1", "1", true }, { "82", -1, false, "", "", false },
        { "83", -1, false, "", "", true } });
    const qint64 before = Records();

    FVelora.DM().ADConnection1->ExecuteScript(QStringLiteral(
        "CREATE EXCEPTION E_NO_RECORDS 'records refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_NO_RECORDS FOR STM_COLLECTION BEFORE INSERT AS BEGIN EXCEPTION E_NO_RECORDS; END^\n"
        "SET TERM ; ^\n"));
    SaveWhenShown();
    EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), 0);
    EXPECT_EQ(FStatus, QStringLiteral("3 Records  /  2 Selected Records"));
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("records refused")))
        << TestMessages::LastText().toStdString();
    EXPECT_EQ(Records(), before);
    EXPECT_FALSE(Table()->Filtered());
    EXPECT_EQ(Table()->RecordCount(), 3);

    FVelora.DM().ADConnection1->Execute(QStringLiteral("DROP TRIGGER T_NO_RECORDS"));
    TestMessages::Reset();
    SaveWhenShown();
    EXPECT_EQ(OpenNimboSearchResults(*FWindow, nullptr), 2);
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(Records(), before + 2);
    EXPECT_EQ(FVelora.DM()
                  .ADConnection1
                  ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE UNIQUE_NUMBER IN (81, 83)"))
                  .toLongLong(),
        2);
    EXPECT_TRUE(Table()->IsEmpty());
    EXPECT_FALSE(Table()->Filtered());
}

} // namespace
