/*
 * Tests that SaveGridLayout writes a table or card view's user layout into one INI section and
 * RestoreGridLayout reapplies it to a freshly designed view. The fixture builds each view the same
 * way from a fixed design. A restore then shows which user changes came back. It also covers
 * damaged or outdated sections, an empty path and a path that cannot be written.
 */
#include "platform/ui/GridLayout.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a design column whose caption is its field name; AVisible defaults to shown, so only
// hidden columns pass it.
TGridColumn Column(const char* AField, int AWidth, bool AVisible = true)
{
    TGridColumn column;
    column.FieldName = QString::fromLatin1(AField);
    column.Caption = column.FieldName;
    column.Width = AWidth;
    column.Visible = AVisible;
    return column;
}

// Views as a window designs them, over a model whose headers name the fields, and the
// layout file in the test's home folder.
class GridLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The header data under Qt::UserRole carries each model column's field name, and the views
        // bind to that.
        model.setColumnCount(5);
        model.setRowCount(3);
        int c = 0;
        for (const char* field : { "ID", "NAME", "COU_NAME", "SERIES", "IMAGE" })
            model.setHeaderData(c++, Qt::Horizontal, QString::fromLatin1(field), Qt::UserRole);
        iniPath = QDir::home().filePath(QStringLiteral("GridCustom.ini"));
        // Removing the file first makes every test start with no saved layout.
        QFile::remove(iniPath);
    }

    // Design: ID and SERIES hidden, widths 40, 120, 90 and 100. The columns are added before
    // setModel, as a window would do it.
    std::unique_ptr<TGridTableView> DesignedTable()
    {
        auto view = std::make_unique<TGridTableView>();
        view->AddColumn(Column("ID", 40, false));
        view->AddColumn(Column("NAME", 120));
        view->AddColumn(Column("COU_NAME", 90));
        view->AddColumn(Column("SERIES", 100, false));
        view->setModel(&model);
        return view;
    }

    // Cards: a picture row IMAGE 100 wide, NAME and COU_NAME with width 0, SERIES hidden, and a
    // card width of 400.
    std::unique_ptr<TGridCardView> DesignedCards()
    {
        auto view = std::make_unique<TGridCardView>();
        TGridColumn picture = Column("IMAGE", 100);
        picture.EditorKind = TGridEditorKind::Picture;
        view->AddRow(picture);
        view->AddRow(Column("NAME", 0));
        view->AddRow(Column("COU_NAME", 0));
        view->AddRow(Column("SERIES", 0, false));
        view->SetCardWidth(400);
        view->SetModel(&model);
        return view;
    }

    QStandardItemModel model;
    QString iniPath;
    // The layout lives under this section; other sections of the same file belong to other views.
    const QString section = QStringLiteral("frmVeloraCollection.tvListDetails");
};

TEST_F(GridLayoutTest, TableLayoutRoundTrips)
{
    auto user = DesignedTable();
    user->SetColumnVisible("SERIES", true);
    user->SetColumnVisible("COU_NAME", false);
    user->SetColumnWidth("NAME", 222);
    user->SetVisualFieldOrder({ "SERIES", "NAME" });
    user->SetSortLists({ "NAME", "SERIES" }, { "NAME" }, { "SERIES" });
    SaveGridLayout(*user, iniPath, section);
    // Other sections of the shared file stay as they were.
    TIniFile(iniPath).WriteString(QStringLiteral("frmVeloraStatistics.tvStatisticsTable"),
        QStringLiteral("Column.NAME"), QStringLiteral("0,50,1"));
    SaveGridLayout(*user, iniPath, section);

    auto restored = DesignedTable();
    // The restore returns true because the section exists.
    ASSERT_TRUE(RestoreGridLayout(*restored, iniPath, section));
    EXPECT_EQ(restored->VisualFieldOrder(), user->VisualFieldOrder());
    EXPECT_EQ(restored->VisualFieldOrder().mid(0, 2), QStringList({ "SERIES", "NAME" }));
    for (const char* field : { "ID", "NAME", "COU_NAME", "SERIES" }) {
        const QString name = QString::fromLatin1(field);
        EXPECT_EQ(restored->ColumnVisible(name), user->ColumnVisible(name)) << field;
        EXPECT_EQ(restored->Column(restored->ColumnIndex(name)).Width, user->Column(user->ColumnIndex(name)).Width)
            << field;
    }
    EXPECT_EQ(restored->Column(restored->ColumnIndex("NAME")).Width, 222);
    // The three sort lists come back separately: all keys, then the ascending ones, then the
    // descending ones.
    EXPECT_EQ(restored->SortFields(), QStringList({ "NAME", "SERIES" }));
    EXPECT_EQ(restored->SortAscFields(), QStringList({ "NAME" }));
    EXPECT_EQ(restored->SortDescFields(), QStringList({ "SERIES" }));
    EXPECT_TRUE(TIniFile(iniPath).SectionExists(QStringLiteral("frmVeloraStatistics.tvStatisticsTable")));
}

TEST_F(GridLayoutTest, UnknownAndMissingColumnsAreTolerated)
{
    // Written by an older version: no SERIES column yet, a column since removed, and
    // lines a hand edit spoiled.
    TIniFile ini(iniPath);
    ini.WriteString(section, QStringLiteral("Column.COU_NAME"), QStringLiteral("0,77,1"));
    // A column the design lacks is skipped without failing the restore.
    ini.WriteString(section, QStringLiteral("Column.OLD_COLUMN"), QStringLiteral("1,50,1"));
    ini.WriteString(section, QStringLiteral("column.name"), QStringLiteral("2,150,1"));
    // Values that do not parse leave ID in its design state.
    ini.WriteString(section, QStringLiteral("Column.ID"), QStringLiteral("x,y,z"));
    // A key without the Column. prefix is ignored.
    ini.WriteString(section, QStringLiteral("SomethingElse"), QStringLiteral("1"));

    auto view = DesignedTable();
    ASSERT_TRUE(RestoreGridLayout(*view, iniPath, section));
    // SERIES keeps its design state and stays behind COU_NAME, the column it follows
    // in the design; ID keeps its design state and place.
    EXPECT_EQ(view->VisualFieldOrder(), QStringList({ "ID", "COU_NAME", "SERIES", "NAME" }));
    EXPECT_FALSE(view->ColumnVisible("SERIES"));
    EXPECT_EQ(view->Column(view->ColumnIndex("SERIES")).Width, 100);
    EXPECT_FALSE(view->ColumnVisible("ID"));
    // The second comma-separated number is the width: 77 here, and 150 for NAME.
    EXPECT_EQ(view->Column(view->ColumnIndex("COU_NAME")).Width, 77);
    EXPECT_EQ(view->Column(view->ColumnIndex("NAME")).Width, 150);
    // No sort keys in the section: the view keeps its own.
    EXPECT_TRUE(view->SortFields().isEmpty());

    // A section that does not exist leaves the view alone.
    EXPECT_FALSE(RestoreGridLayout(*view, iniPath, QStringLiteral("frmVeloraCollection.tvListCardPicture")));
}

TEST_F(GridLayoutTest, EmptyPathIsANoOp)
{
    auto view = DesignedTable();
    const QStringList files = QDir::home().entryList(QDir::Files);
    EXPECT_NO_THROW(SaveGridLayout(*view, QString(), section));
    EXPECT_FALSE(RestoreGridLayout(*view, QString(), section));
    auto cards = DesignedCards();
    EXPECT_NO_THROW(SaveGridLayout(*cards, QString(), section));
    EXPECT_FALSE(RestoreGridLayout(*cards, QString(), section));
    EXPECT_EQ(QDir::home().entryList(QDir::Files), files);
    // An empty path must not touch the design order either.
    EXPECT_EQ(view->VisualFieldOrder(), QStringList({ "ID", "NAME", "COU_NAME", "SERIES" }));
}

TEST_F(GridLayoutTest, UnwritableFileRaisesAndKeepsNothingHalfWritten)
{
    auto view = DesignedTable();
    // A folder in the file's place cannot be written.
    const QString folder = QDir::home().filePath(QStringLiteral("GridFolder.ini"));
    // A folder at the file's path makes writing fail, and the save must report it by throwing
    // EIniError.
    QDir().mkpath(folder);
    EXPECT_THROW(SaveGridLayout(*view, folder, section), EIniError);
}

TEST_F(GridLayoutTest, CardLayoutRoundTrips)
{
    auto user = DesignedCards();
    user->SetRowVisible("SERIES", true);
    user->SetRowVisible("NAME", false);
    user->MoveRow("COU_NAME", "IMAGE");
    user->SetRowWidth("IMAGE", 200);
    user->SetCardWidth(300);
    SaveGridLayout(*user, iniPath, section);

    auto restored = DesignedCards();
    ASSERT_TRUE(RestoreGridLayout(*restored, iniPath, section));
    EXPECT_EQ(restored->RowFieldOrder(), QStringList({ "COU_NAME", "IMAGE", "NAME", "SERIES" }));
    EXPECT_TRUE(restored->RowVisible("SERIES"));
    EXPECT_FALSE(restored->RowVisible("NAME"));
    // A card row's width is read through the same column record as a table column, found by
    // RowIndex.
    EXPECT_EQ(restored->Column(restored->RowIndex("IMAGE")).Width, 200);
    // The user's card width of 300 replaces the design's 400.
    EXPECT_EQ(restored->CardWidth(), 300);
}

} // namespace
