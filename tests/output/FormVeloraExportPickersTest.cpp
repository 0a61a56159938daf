#include "ExportTestSupport.h"
#include "OnModal.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/ExportCore.h"
#include "output/FormVeloraExportLoadSettings.h"
#include "output/FormVeloraExportSaveSettings.h"
#include "output/FormVeloraMultiSelectFieldsExport.h"
#include "output/FormVeloraMultiSelectFieldsSortExport.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The export field and sort pickers and the dialogs that name saved export settings, on
// the program's own export field list and real settings files in a temporary home.

namespace {

class ExportPickers : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(UseFreshExportSettings()); }

    // The field names of the rows in the order the grid shows them.
    static QStringList RowsInOrder(TfrmVeloraMultiSelectFieldsExport& ADialog)
    {
        QStringList names;
        TDataSet& list = *ADialog.cdsFieldList;
        for (list.First(); !list.Eof(); list.Next())
            names << list.FieldByName(QStringLiteral("ParameterFieldName"))->AsString();
        return names;
    }
    static QStringList ListFieldNames()
    {
        QStringList names;
        for (const TExportField& field : ExportFieldList())
            names << field.FieldName;
        return names;
    }

    TTestVelora FVelora;
};

} // namespace

// The chosen fields come first in the caller's order, unknown names are passed over and
// the other fields follow in list order; Save and close hands the choice back, Cancel
// leaves the caller's list alone.
TEST_F(ExportPickers, TheFieldPickerPutsTheChosenFirst)
{
    const QStringList all = ListFieldNames();
    ASSERT_GT(all.size(), 5);
    struct Case
    {
        QStringList Handed;
        QStringList Chosen;
    };
    const QList<Case> cases {
        { {}, {} },
        { { QStringLiteral("SERIES"), QStringLiteral("NO_SUCH_FIELD"), QStringLiteral("NAME") },
            { QStringLiteral("SERIES"), QStringLiteral("NAME") } },
        { { QStringLiteral("KEYWORDS"), QStringLiteral("") }, { QStringLiteral("KEYWORDS") } },
    };
    for (const Case& c : cases) {
        TfrmVeloraMultiSelectFieldsExport dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Fields for Export"));
        EXPECT_EQ(dialog.btnSaveExit->text(), QStringLiteral("Save and close"));
        dialog.FstFieldNames = c.Handed;
        dialog.show();
        EXPECT_EQ(dialog.ChosenFields(), c.Chosen);
        QStringList others = all;
        for (const QString& name : c.Chosen)
            others.removeOne(name);
        EXPECT_EQ(RowsInOrder(dialog), c.Chosen + others);
    }

    QStringList list { QStringLiteral("NAME"), QStringLiteral("SERIES") };
    OnModal<TfrmVeloraMultiSelectFieldsExport>([](TfrmVeloraMultiSelectFieldsExport* ADialog) {
        // Moves SERIES to the top and chooses the first of the others too.
        ADialog->cdsFieldList->First();
        ADialog->cdsFieldList->Next();
        ADialog->tvList->acnFieldFirst->trigger();
        ADialog->cdsFieldList->First();
        ADialog->cdsFieldList->Next();
        ADialog->cdsFieldList->Next();
        ADialog->tvList->ToggleCurrentSelected();
        ADialog->btnSaveExit->click();
    });
    ASSERT_TRUE(TfrmVeloraMultiSelectFieldsExport::Execute(nullptr, list));
    QStringList others = all;
    others.removeOne(QStringLiteral("NAME"));
    others.removeOne(QStringLiteral("SERIES"));
    EXPECT_EQ(list, QStringList({ QStringLiteral("SERIES"), QStringLiteral("NAME"), others.first() }));

    OnModal<TfrmVeloraMultiSelectFieldsExport>(
        [](TfrmVeloraMultiSelectFieldsExport* ADialog) { ADialog->btnCancel->click(); });
    const QStringList before = list;
    EXPECT_FALSE(TfrmVeloraMultiSelectFieldsExport::Execute(nullptr, list));
    EXPECT_EQ(list, before);
}

// The sort picker: only an entry that ends in " DESC" is descending, fields that cannot
// order records are not offered, and the choice comes back as the sort list stores it.
TEST_F(ExportPickers, TheSortPickerKeepsTheDirections)
{
    struct Case
    {
        QStringList Handed;
        QStringList Chosen;
    };
    const QList<Case> cases {
        { { QStringLiteral("NAME DESC"), QStringLiteral("COU_ID") },
            { QStringLiteral("NAME DESC "), QStringLiteral("COU_ID") } },
        { { QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("SERIES") },
            { QStringLiteral("ISSUED_YEAR DESC "), QStringLiteral("SERIES") } },
        { { QStringLiteral("KEYWORDS"), QStringLiteral("IMAGE"), QStringLiteral("NAME") }, { QStringLiteral("NAME") } },
        // A field whose own name ends in "DESC..." stays ascending.
        { { QStringLiteral("DESCRIPTION") }, { QStringLiteral("DESCRIPTION") } },
        { {}, {} },
    };
    for (const Case& c : cases) {
        TfrmVeloraMultiSelectFieldsSortExport dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Sort Fields"));
        EXPECT_EQ(dialog.btnSaveExit->text(), QStringLiteral("OK"));
        dialog.FstFieldNames = c.Handed;
        dialog.show();
        EXPECT_EQ(dialog.ChosenFields(), c.Chosen) << c.Handed.join(QLatin1Char(',')).toStdString();
        const QStringList rows = RowsInOrder(dialog);
        EXPECT_FALSE(rows.contains(QStringLiteral("KEYWORDS")));
        EXPECT_FALSE(rows.contains(QStringLiteral("IMAGE")));
    }

    QStringList list { QStringLiteral("NAME DESC ") };
    OnModal<TfrmVeloraMultiSelectFieldsSortExport>([](TfrmVeloraMultiSelectFieldsSortExport* ADialog) {
        ADialog->cdsFieldList->First();
        ADialog->tvList->ToggleCurrentSortOrder();
        ADialog->btnSaveExit->click();
    });
    ASSERT_TRUE(TfrmVeloraMultiSelectFieldsSortExport::Execute(nullptr, list));
    EXPECT_EQ(list, QStringList({ QStringLiteral("NAME") }));
}

// The save dialog keeps itself open for a blank name, a name that cannot be a section and
// a "No" to replacing a saved setting; it closes with the trimmed name otherwise. It
// writes nothing itself.
TEST_F(ExportPickers, TheSaveDialogRefusesAndAsks)
{
    TIniFile(Settings->IniExportHTMLUserSettings)
        .WriteString(QStringLiteral("Mine"), QStringLiteral("COLUMN_COUNT"), QStringLiteral("3"));
    struct Case
    {
        int Type;
        QString Name;
        int Answer; // to the replace question
        bool Accepted;
        QString Message;
    };
    const QList<Case> cases {
        { 2, QStringLiteral("   "), mrYes, false, QString() },
        { 2, QStringLiteral("New"), mrYes, true, QString() },
        { 2, QStringLiteral(" mine "), mrYes, true, QStringLiteral("'mine' already exists. Replace it?") },
        { 2, QStringLiteral("Mine"), mrNo, false, QStringLiteral("'Mine' already exists. Replace it?") },
        { 1, QStringLiteral("Mine"), mrNo, true, QString() }, // another file
        { 2, QStringLiteral("[Web]"), mrYes, false,
            QStringLiteral("'[Web]' cannot be the name of a setting: it must not hold \"[\", \"]\" or a line "
                           "break.") },
        { 2, QStringLiteral("two\nlines"), mrYes, false,
            QStringLiteral("'two\nlines' cannot be the name of a setting: it must not hold \"[\", \"]\" or a "
                           "line break.") },
    };
    for (const Case& c : cases) {
        TestMessages::Reset();
        TestMessages::Queue(c.Answer);
        TfrmVeloraExportSaveSettings dialog;
        dialog.FExportType = c.Type;
        dialog.show();
        dialog.dbeName->setCurrentText(c.Name);
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted) << c.Name.toStdString();
        if (!c.Message.isEmpty())
            EXPECT_EQ(TestMessages::LastText(), c.Message) << c.Name.toStdString();
        else
            EXPECT_TRUE(TestMessages::Shown().isEmpty()) << c.Name.toStdString();
        if (!c.Accepted) {
            EXPECT_EQ(dialog.dbeName->currentText(), c.Name);
        }
    }
    EXPECT_EQ(TIniFile(Settings->IniExportHTMLUserSettings).ReadSections(), QStringList({ QStringLiteral("Mine") }));
    EXPECT_FALSE(QFile::exists(Settings->IniExportTXTUserSettings));

    OnModal<TfrmVeloraExportSaveSettings>([](TfrmVeloraExportSaveSettings* ADialog) {
        EXPECT_EQ(ADialog->dbeName->count(), 2);
        ADialog->dbeName->setCurrentText(QStringLiteral("  Fresh "));
        ADialog->btnOK->click();
    });
    EXPECT_EQ(TfrmVeloraExportSaveSettings::Execute(2, { QStringLiteral("Mine"), QStringLiteral("Other") }),
        QStringLiteral("Fresh"));
}

// The load dialog offers the saved names with the first one chosen; Cancel, or no saved
// name at all, gives an empty name.
TEST_F(ExportPickers, TheLoadDialogOffersTheSavedNames)
{
    OnModal<TfrmVeloraExportLoadSettings>([](TfrmVeloraExportLoadSettings* ADialog) {
        EXPECT_EQ(ADialog->dbeName->currentText(), QStringLiteral("First"));
        EXPECT_FALSE(ADialog->dbeName->isEditable());
        ADialog->dbeName->setCurrentIndex(1);
        ADialog->btnOK->click();
    });
    EXPECT_EQ(TfrmVeloraExportLoadSettings::Execute({ QStringLiteral("First"), QStringLiteral("Second") }),
        QStringLiteral("Second"));

    OnModal<TfrmVeloraExportLoadSettings>([](TfrmVeloraExportLoadSettings* ADialog) { ADialog->btnCancel->click(); });
    EXPECT_EQ(TfrmVeloraExportLoadSettings::Execute({ QStringLiteral("First") }), QString());
    OnModal<TfrmVeloraExportLoadSettings>([](TfrmVeloraExportLoadSettings* ADialog) { ADialog->btnOK->click(); });
    EXPECT_EQ(TfrmVeloraExportLoadSettings::Execute({}), QString());
}
