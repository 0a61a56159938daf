#pragma once

// The Collection window on a copy of the sample collection, opened as the program opens
// it; shared by the window's test files.

#include "TestDatabase.h"
#include "TestMessages.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"

#include <QSize>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A main window that asks nothing and shows nothing, for windows that report to it.
class TQuietMainWindow : public ITesMainWindow
{
public:
    TQuietMainWindow() { VeloraMainWindow = this; }
    ~TQuietMainWindow() override { VeloraMainWindow = nullptr; }
    void SetStatusBarText(int, const QString&) override { }
    void SetDatabaseLabel(const QString&) override { }
    void RefreshActiveForm() override { }
    bool Downloading(bool) override { return false; }
    QWidget* ResidentEditor() const override { return nullptr; }
    QWidget* MainWidget() override { return nullptr; }
};

// The main window as the Collection window sees it: the status bar panels are kept so
// the test can read what the window wrote there.
class TStatusBarHost : public ITesMainWindow
{
public:
    TStatusBarHost() { VeloraMainWindow = this; }
    ~TStatusBarHost() override { VeloraMainWindow = nullptr; }
    void SetStatusBarText(int APanel, const QString& AText) override
    {
        if (APanel == 0 || APanel == 1)
            Panels[APanel] = AText;
    }
    void SetDatabaseLabel(const QString&) override { }
    void RefreshActiveForm() override { }
    bool Downloading(bool) override { return false; }
    QWidget* ResidentEditor() const override { return nullptr; }
    QWidget* MainWidget() override { return FMainWidget; }

    QString Panels[2];
    QWidget* FMainWidget = nullptr;
};

// The row of a list whose text starts with APrefix ("Germany  ("), or -1.
inline int RowStartingWith(const QAbstractItemModel* AList, const QString& APrefix, const QModelIndex& AParent = {})
{
    for (int row = 0; row < AList->rowCount(AParent); ++row)
        if (AList->index(row, 0, AParent).data().toString().startsWith(APrefix))
            return row;
    return -1;
}

// The Collection window alone, for what it does by itself: queries, views, counts,
// editing rules. It has no main window around it, so nothing disables it, no modal
// editor sits above it and no signal handling runs; a flow whose outcome depends on
// those is tested in the whole program (WholeProgramTest in test_shell).
class CollectionWindowTest : public ::testing::Test
{
protected:
    enum TLists {
        lsStartLists, // the lookup lists the program opens at start
        lsOnUse // every list opens when first used
    };

    // A copy of the sample collection with the lookup lists as the program has them.
    // Call under ASSERT_NO_FATAL_FAILURE.
    void OpenSample(TLists ALists = lsStartLists) { OpenCollection(TTestDatabase::tdSample, nullptr, ALists); }
    // A copy of AKind that AFill (may be null) writes into before the lookup lists open.
    // Call under ASSERT_NO_FATAL_FAILURE.
    void OpenCollection(
        TTestDatabase::TKind AKind, const std::function<void(TFbConnection&)>& AFill, TLists ALists = lsStartLists)
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        FVelora.OpenCopy(AKind);
        if (AFill) {
            AFill(*DMVelora->ADConnection1);
            // The stored total follows the records written.
            DMVelora->SetDataSetStatistics();
        }
        FLists = std::make_unique<TDMVeloraList>(DMVelora);
        DMVeloraList = FLists.get();
        if (ALists == lsStartLists) {
            FLists->SetDataSetApplicationStart();
            TestMessages::Reset();
        }
    }
    // The window in its Detail view, shown after its first load.
    void OpenWindow(const QSize& ASize = QSize())
    {
        FWindow = std::make_unique<TfrmVeloraCollection>();
        FWindow->tmrFormShowTimer();
        FWindow->SetActiveView(cvDetail);
        if (ASize.isValid())
            FWindow->resize(ASize);
        FWindow->show();
    }
    void TearDown() override
    {
        FWindow.reset();
        DMVeloraList = nullptr;
        FLists.reset();
    }

    // Makes the window the active one, for shortcuts. A loading box that comes and goes (a
    // slow machine makes one appear) takes the activation with it: ask again until the
    // window has it.
    bool ActivateWindow()
    {
        return QTest::qWaitFor(
            [this] {
                if (!FWindow->isActiveWindow() && !FWindow->Loader()->FInProgress)
                    FWindow->activateWindow();
                return FWindow->isActiveWindow();
            },
            30000);
    }

    TFbConnection* Connection() const { return DMVelora->ADConnection1; }
    TDataSet* Page() const { return FWindow->tabCollectionList; }
    qint64 IdOfRow(int ARow) const
    {
        return Page()->RowValue(ARow, Page()->FieldByName(QStringLiteral("ID"))->Index()).toLongLong();
    }
    QVariant Stored(qint64 AId, const QString& AColumn) const
    {
        return Connection()->SelectValue(
            QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(AColumn), { AId });
    }
    QVariant Stored(qint64 AId, const char* AColumn) const { return Stored(AId, QString::fromLatin1(AColumn)); }
    // Selects rows as the user does: a click on the first, Ctrl+clicks on the others.
    void SelectRows(const QList<int>& ARows)
    {
        TGridTableView* table = FWindow->tvListDetails;
        const int column = table->ModelColumnOf(table->ColumnIndex(QStringLiteral("NAME")));
        for (int i = 0; i < ARows.size(); ++i) {
            const QModelIndex index = table->model()->index(ARows.at(i), column);
            table->scrollTo(index);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                table->visualRect(index).center());
        }
        ASSERT_EQ(table->SelectedRowsInOrder(), ARows);
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraList> FLists;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
};
