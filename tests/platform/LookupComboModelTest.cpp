#include "platform/ui/LookupComboModel.h"

#include "platform/db/DataSet.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

// A drop-down bound to a key of a lookup list that is reopened and refilled under it.

namespace {

class LookupComboModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FList.setObjectName(QStringLiteral("tabCountry"));
        FList.AddFieldDef(QStringLiteral("ID"), ftInteger);
        FList.AddFieldDef(QStringLiteral("NAME"), ftString, 150);
        FList.CreateDataSet();
        Fill({ { 1, "Austria" }, { 2, "Belgium" }, { 3, "France" } });
    }

    // Refills the list the way a reopened query arrives: all rows at once.
    void Fill(const std::vector<std::pair<int, const char*>>& ARows)
    {
        FList.DisableControls();
        FList.EmptyDataSet();
        for (const auto& row : ARows) {
            FList.Append();
            FList.FieldByName(QStringLiteral("ID"))->SetAsInteger(row.first);
            FList.FieldByName(QStringLiteral("NAME"))->SetAsString(QLatin1String(row.second));
            FList.Post();
        }
        FList.EnableControls();
    }

    TDataSet FList;
};

} // namespace

TEST_F(LookupComboModel, ShowsTextAndKeyOfEveryRow)
{
    TLookupComboModel model(&FList, QStringLiteral("ID"), QStringLiteral("NAME"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Belgium"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::UserRole).toInt(), 2);
    EXPECT_EQ(model.RowOfKey(3), 2);
    EXPECT_EQ(model.RowOfKey(qlonglong(3)), 2);
    EXPECT_EQ(model.RowOfKey(QVariant()), -1);

    // Rows added, changed and removed through the dataset show at once.
    FList.Append();
    FList.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    FList.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Greece"));
    FList.Post();
    EXPECT_EQ(model.Text(model.RowOfKey(4)), QStringLiteral("Greece"));
    FList.First();
    FList.Delete();
    EXPECT_EQ(model.RowOfKey(1), -1);

    FList.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(LookupComboModel, KeepsTheBoundValueWhenTheListIsReopened)
{
    TLookupComboModel model(&FList, QStringLiteral("ID"), QStringLiteral("NAME"));
    QComboBox combo;
    model.AttachComboBox(&combo);
    QSignalSpy changes(&model, &TLookupComboModel::BoundValueChanged);

    model.SetBoundValue(2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Belgium"));
    EXPECT_EQ(changes.count(), 1);

    // Reopened with other rows in front: the same key stays selected.
    Fill({ { 9, "Albania" }, { 3, "France" }, { 2, "Belgium" } });
    EXPECT_EQ(combo.currentText(), QStringLiteral("Belgium"));
    EXPECT_EQ(model.BoundValue().toInt(), 2);

    // Closed and opened again (another database, then back).
    FList.Close();
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(model.BoundValue().toInt(), 2);
    FList.Open();
    EXPECT_EQ(combo.currentText(), QStringLiteral("Belgium"));

    // A list without the key shows nothing but keeps it; it shows again when back.
    Fill({ { 1, "Austria" } });
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(model.BoundValue().toInt(), 2);
    Fill({ { 1, "Austria" }, { 2, "Belgium" } });
    EXPECT_EQ(combo.currentText(), QStringLiteral("Belgium"));
    EXPECT_EQ(changes.count(), 1);

    // The user's pick is the new bound value.
    combo.setCurrentIndex(0);
    EXPECT_EQ(model.BoundValue().toInt(), 1);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().first().toInt(), 1);
}
