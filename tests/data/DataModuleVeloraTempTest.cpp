/*
 * Tests the in-memory tables of TDMVeloraTemp: the fixed caption lists for import, filter and
 * export, and the download table cdsImportStampData with its model dsImportStampData. The download
 * tests cover the column layout, which must match ImportStampColumns after rebuilds, and text cut
 * to column size. They also follow FCheckedCount through posts, deletes and grid edits, and check
 * that a sort is dropped on close. The last test fills the table in one go from rows built on a
 * worker. Each test builds its own TDMVeloraTemp, so no state is shared between tests.
 */
#include "data/DataModuleVeloraTemp.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

// The program's in-memory tables.

namespace {

// Reads one field from every row in the table's current index order. It leaves the cursor at Eof.
QStringList Column(TDataSet* AList, const QString& AField)
{
    QStringList values;
    for (AList->First(); !AList->Eof(); AList->Next())
        values << AList->FieldByName(AField)->AsString();
    return values;
}

QString CodeOf(TDataSet* AList, const QString& ACaption)
{
    return AList->Locate(QStringLiteral("ParameterName"), ACaption)
        ? AList->FieldByName(QStringLiteral("ParameterFieldIndex"))->AsString()
        : QStringLiteral("<none>");
}

} // namespace

TEST(DataModuleVeloraTemp, FieldListsAreComplete)
{
    TDMVeloraTemp temp;
    // Row count, first caption and last caption of each list. First and last are read in the order
    // of the active index, which must be Index1.
    const struct
    {
        TDataSet* List;
        int Rows;
        const char* First;
        const char* Last;
    } cases[] = {
        { temp.cdsImportStampFields, 18, "Color", "Year of Issue" },
        { temp.cdsFilterParameters, 31, "Album", "Stanley G. No." },
        { temp.cdsExportFieldParameters, 56, "Album", "Web Link 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.List->objectName().toStdString());
        const QStringList captions = Column(c.List, QStringLiteral("ParameterName"));
        EXPECT_EQ(captions.size(), c.Rows);
        EXPECT_EQ(captions.first(), QLatin1String(c.First));
        EXPECT_EQ(captions.last(), QLatin1String(c.Last));
        EXPECT_EQ(c.List->IndexName(), QStringLiteral("Index1"));
    }

    // The import dialog and the import go by the codes; 08, 15 and 20 are not used.
    const struct
    {
        const char* Caption;
        const char* Code;
    } codes[] = { { "Name", "01" }, { "Date of Issue", "07" }, { "Year of Expiry", "09" }, { "Printing Type", "14" },
        { "Size", "16" }, { "Print Run", "19" }, { "Keyword", "21" } };
    // Each caption must map to a fixed two-digit code. 08, 15 and 20 must appear nowhere in the
    // code column.
    for (const auto& c : codes)
        EXPECT_EQ(CodeOf(temp.cdsImportStampFields, QLatin1String(c.Caption)), QLatin1String(c.Code)) << c.Caption;
    const QStringList allCodes = Column(temp.cdsImportStampFields, QStringLiteral("ParameterFieldIndex"));
    for (const char* unused : { "08", "15", "20" })
        EXPECT_FALSE(allCodes.contains(QLatin1String(unused))) << unused;

    // The quick filter reads the column and the editor kind of each caption.
    TDataSet* filter = temp.cdsFilterParameters;
    // Every Locate is asserted, so the field reads after it never come from a row left over from
    // an earlier search.
    ASSERT_TRUE(filter->Locate(QStringLiteral("ParameterName"), QStringLiteral("Country")));
    EXPECT_EQ(filter->FieldByName(QStringLiteral("ParameterFieldName"))->AsString(), QStringLiteral("COU_NAME"));
    EXPECT_EQ(filter->FieldByName(QStringLiteral("ParameterType"))->AsInteger(), 2);
    ASSERT_TRUE(filter->Locate(QStringLiteral("ParameterName"), QStringLiteral("Keyword")));
    // The Keyword entry has no column name, unlike Country and Postmark Date.
    EXPECT_TRUE(filter->FieldByName(QStringLiteral("ParameterFieldName"))->AsString().isEmpty());
    EXPECT_EQ(filter->FieldByName(QStringLiteral("ParameterType"))->AsInteger(), 4);
    ASSERT_TRUE(filter->Locate(QStringLiteral("ParameterName"), QStringLiteral("Postmark Date")));
    EXPECT_EQ(
        filter->FieldByName(QStringLiteral("ParameterFieldName"))->AsString(), QStringLiteral("COL.POSTMARK_DATE"));
    EXPECT_EQ(filter->FieldByName(QStringLiteral("ParameterType"))->AsInteger(), 3);

    const QStringList exportCaptions = Column(temp.cdsExportFieldParameters, QStringLiteral("ParameterName"));
    // In the export list, Name, Name & Year and Note must be adjacent and in this order.
    const int name = exportCaptions.indexOf(QStringLiteral("Name"));
    EXPECT_EQ(exportCaptions.mid(name, 3),
        (QStringList { QStringLiteral("Name"), QStringLiteral("Name & Year"), QStringLiteral("Note") }));
}

TEST(DataModuleVeloraTemp, DownloadTableKeepsItsColumnsWhenCreatedAgain)
{
    TDMVeloraTemp temp;
    TDataSet* table = temp.cdsImportStampData;
    // A row is posted first so the test can show that rebuilding empties the table.
    table->Append();
    table->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Old"));
    table->Post();

    // Rebuilding twice must leave the table open and empty, with the same columns each time and no
    // duplicated fields.
    temp.CreateImportStampData();
    temp.CreateImportStampData();

    EXPECT_TRUE(table->Active());
    EXPECT_TRUE(table->IsEmpty());
    // All 39 fields must match ImportStampColumns position by position in name, type and size.
    ASSERT_EQ(table->FieldCount(), 39);
    const QVector<TImportStampColumn>& columns = ImportStampColumns();
    for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].Name);
        EXPECT_EQ(table->Fields(i)->FieldName(), QLatin1String(columns[i].Name));
        EXPECT_EQ(table->Fields(i)->DataType(), columns[i].Type);
        EXPECT_EQ(table->Fields(i)->Size(), columns[i].Size);
    }
    // A few columns checked by name as well. Non-text columns report a size of 0.
    const struct
    {
        const char* Name;
        TFieldType Type;
        int Size;
    } spots[] = { { "CHECKED", ftBoolean, 0 }, { "UNIQUE_NUMBER", ftString, 9 }, { "COU_ID", ftInteger, 0 },
        { "MICHEL_NUMBER", ftString, 20 }, { "PRINT_RUN", ftLargeInt, 0 }, { "DESCRIPTION", ftString, 4000 },
        { "IMAGE", ftBlob, 0 }, { "NAME_EN", ftString, 200 } };
    for (const auto& s : spots) {
        EXPECT_EQ(table->FieldByName(QLatin1String(s.Name))->DataType(), s.Type) << s.Name;
        EXPECT_EQ(table->FieldByName(QLatin1String(s.Name))->Size(), s.Size) << s.Name;
    }
    // The model must expose one column per field.
    EXPECT_EQ(temp.dsImportStampData->columnCount(), 39);

    // Text longer than its column is cut at assignment; the handlers are still there.
    table->Append();
    // CHECKED already has a value on Append, before anything is assigned to it.
    EXPECT_FALSE(table->FieldByName(QStringLiteral("CHECKED"))->IsNull());
    table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->SetAsString(QStringLiteral("12345678901"));
    table->FieldByName(QStringLiteral("NAME"))->SetAsString(QString(250, QLatin1Char('n')));
    table->Post();
    // Eleven characters are cut to the column size of 9, and 250 characters to 200, at assignment
    // and not as a post error.
    EXPECT_EQ(table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString(), QStringLiteral("123456789"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("NAME"))->AsString().size(), 200);
}

TEST(DataModuleVeloraTemp, CheckedCountFollowsOnlyChangesOfTheMark)
{
    // Each step: the row (0-based, -1 appends a row) and the mark to post it with, or
    // 'e' for a post that changes another column only, or 'd' to delete the row.
    struct TStep
    {
        int Row;
        char Action; // '1' check, '0' uncheck, 'e' other change, 'd' delete
        int Count;
    };
    const struct
    {
        const char* Name;
        std::vector<TStep> Steps;
    } cases[] = {
        { "checked rows count once", { { -1, '1', 1 }, { 0, 'e', 1 }, { 0, '1', 1 }, { -1, '1', 2 } } },
        { "unchecking counts down", { { -1, '1', 1 }, { -1, '1', 2 }, { 0, '0', 1 }, { 0, 'e', 1 }, { 0, '0', 1 } } },
        { "new rows come unchecked", { { -1, '0', 0 }, { -1, 'e', 0 }, { 1, '1', 1 } } },
        { "a deleted checked row", { { -1, '1', 1 }, { -1, '0', 1 }, { 1, 'd', 1 }, { 0, 'd', 0 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDMVeloraTemp temp;
        TDataSet* table = temp.cdsImportStampData;
        // Step.Row is 0-based, while SetRecNo counts from 1, so row 0 is record 1.
        for (const TStep& step : c.Steps) {
            if (step.Row < 0)
                table->Append();
            else
                table->SetRecNo(step.Row + 1);
            // In "a deleted checked row", the count goes 1, 1, then stays 1 when the unchecked row
            // 1 is deleted, and drops to 0 when the checked row 0 is deleted.
            if (step.Action == 'd') {
                table->Delete();
            } else {
                table->Edit();
                // An 'e' step changes only NAME. The count must not move even on a new row, which
                // shows that appended rows start unchecked.
                if (step.Action == 'e')
                    table->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("edited %1").arg(step.Row));
                else
                    table->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(step.Action == '1');
                table->Post();
            }
            EXPECT_EQ(temp.FCheckedCount, step.Count) << "row " << step.Row << " action " << step.Action;
        }
    }

    // The review window resets the count; unchecking then never goes below 0.
    TDMVeloraTemp temp;
    TDataSet* table = temp.cdsImportStampData;
    // The count is reset to 0 while a checked row exists. Unchecking that row then yields 0, not
    // -1.
    table->Append();
    table->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(true);
    table->Post();
    temp.FCheckedCount = 0;
    table->Edit();
    table->FieldByName(QStringLiteral("CHECKED"))->SetAsBoolean(false);
    table->Post();
    EXPECT_EQ(temp.FCheckedCount, 0);

    // A check box in a grid goes through the model.
    const int column = temp.dsImportStampData->ColumnOf(QStringLiteral("CHECKED"));
    // The first setData checks row 0 (count 1). The second sets the same value again, which must
    // not count twice.
    ASSERT_TRUE(temp.dsImportStampData->setData(temp.dsImportStampData->index(0, column), true));
    ASSERT_TRUE(temp.dsImportStampData->setData(temp.dsImportStampData->index(0, column), true));
    EXPECT_EQ(temp.FCheckedCount, 1);
}

TEST(DataModuleVeloraTemp, ClosingTheDownloadTableDropsItsSort)
{
    TDMVeloraTemp temp;
    TDataSet* table = temp.cdsImportStampData;
    // Rows are inserted as b, c, a, so insertion order and sorted order differ.
    for (const char* name : { "b", "c", "a" }) {
        table->Append();
        table->FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(name));
        table->Post();
    }
    table->AddIndex(QStringLiteral("Sort"), QStringLiteral("NAME"));
    table->SetIndexName(QStringLiteral("Sort"));
    ASSERT_EQ(Column(table, QStringLiteral("NAME")).join(QString()), QStringLiteral("abc"));

    // Close and Open keep the rows but remove the Sort index, so the rows return in insertion
    // order, bca.
    table->Close();
    table->Open();
    EXPECT_TRUE(table->IndexName().isEmpty());
    EXPECT_FALSE(table->HasIndex(QStringLiteral("Sort")));
    EXPECT_EQ(Column(table, QStringLiteral("NAME")).join(QString()), QStringLiteral("bca"));
}

TEST(DataModuleVeloraTemp, RowsBuiltOnAWorkerAreHandedOverInOneReset)
{
    TDMVeloraTemp temp;
    QSignalSpy resets(temp.dsImportStampData, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(temp.dsImportStampData, &QAbstractItemModel::rowsInserted);

    // The rows are built as TImportStampRow values inside QtConcurrent::run, away from the
    // dataset. result() blocks until the worker returns them.
    const QVector<TImportStampRow> rows = QtConcurrent::run([] {
        QVector<TImportStampRow> built;
        for (int i = 0; i < 3; ++i) {
            TImportStampRow row;
            row.SetValue(QStringLiteral("UNIQUE_NUMBER"), QString::number(100 + i));
            // The 300-character names must be cut to 200 when appended. The PRINT_RUN value is
            // larger than 32 bits and must come back unchanged as a large integer.
            row.SetValue(QStringLiteral("NAME"), QString(300, QLatin1Char('a' + i)));
            row.SetValue(QStringLiteral("PRINT_RUN"), qlonglong(5000000000LL));
            row.SetValue(QStringLiteral("CHECKED"), i != 1);
            built << row;
        }
        return built;
    }).result();
    // Appending all three rows must emit exactly one modelReset and no rowsInserted.
    temp.AppendImportStampRows(rows);

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    TDataSet* table = temp.cdsImportStampData;
    ASSERT_EQ(table->RecordCount(), 3);
    table->Last();
    EXPECT_EQ(table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString(), QStringLiteral("102"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("NAME"))->AsString(), QString(200, QLatin1Char('c')));
    EXPECT_EQ(table->FieldByName(QStringLiteral("PRINT_RUN"))->AsLargeInt(), 5000000000LL);
    // Rows 0 and 2 were built checked, so the count is 2 without any post through the table.
    EXPECT_EQ(temp.FCheckedCount, 2);

    TImportStampRow row;
    // An unknown column name is rejected when it is set on the row, before any append.
    EXPECT_THROW(row.SetValue(QStringLiteral("NO_SUCH_COLUMN"), 1), EDataSetError);
}
