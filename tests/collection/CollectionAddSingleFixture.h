#pragma once

// The record editor opened from the Collection window on a copy of the sample collection,
// as a user opens it; shared by the editor's test files.

#include "TestDatabase.h"
#include "TestMessages.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

class TEditorHost : public ITesMainWindow
{
public:
    TEditorHost() { VeloraMainWindow = this; }
    ~TEditorHost() override { VeloraMainWindow = nullptr; }
    void SetStatusBarText(int, const QString&) override { }
    void SetDatabaseLabel(const QString&) override { }
    void RefreshActiveForm() override { }
    bool Downloading(bool) override { return false; }
    QWidget* ResidentEditor() const override { return nullptr; }
    QWidget* MainWidget() override { return nullptr; }
};

const QString Refused = QStringLiteral("Refused Name");

class CollectionAddSingle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        Settings->ConformationEditingOneByOne = false;
        Settings->MainDataSetDblClickTableEdit = false;
        FVelora.OpenCopy(TTestDatabase::tdSample);
        FLists = std::make_unique<TDMVeloraList>(DMVelora);
        DMVeloraList = FLists.get();
        FLists->SetDataSetApplicationStart();
        TestMessages::Reset();
        FWindow = std::make_unique<TfrmVeloraCollection>();
        FWindow->tmrFormShowTimer();
        FWindow->SetActiveView(cvDetail);
        FWindow->show();
        ASSERT_TRUE(FWindow->tabCollectionList->Active());
        ASSERT_GE(Page()->RecordCount(), 4);
        FEditor = FWindow->SingleEditor();
    }
    void TearDown() override
    {
        if (FEditor && FEditor->isVisible()) {
            FEditor->FCancel = true;
            FEditor->close();
        }
        FWindow.reset();
        DMVeloraList = nullptr;
        FLists.reset();
    }

    TDataSet* Page() const { return FWindow->tabCollectionList; }
    TFbConnection* Connection() const { return DMVelora->ADConnection1; }
    qint64 CurrentId() const { return Page()->FieldByName(QStringLiteral("ID"))->AsLargeInt(); }
    QVariant Stored(qint64 AId, const QString& AColumn) const
    {
        return Connection()->SelectValue(
            QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(AColumn), { AId });
    }
    qint64 StoredCount() const
    {
        return Connection()->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();
    }
    // Any save of a record named Refused fails in the engine.
    void RefuseName()
    {
        Connection()->ExecuteScript(QStringLiteral("CREATE EXCEPTION TST_REFUSAL 'refused';\n"
                                                   "SET TERM ^ ;\n"
                                                   "CREATE TRIGGER TST_REFUSE FOR STM_COLLECTION BEFORE INSERT OR "
                                                   "UPDATE AS\n"
                                                   "BEGIN IF (NEW.NAME = 'Refused Name') THEN EXCEPTION TST_REFUSAL; "
                                                   "END^\n"
                                                   "SET TERM ; ^\n"));
    }
    void OpenEdit(int ARow)
    {
        Page()->SetRecNo(ARow + 1);
        FWindow->acnEditSingle->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    }
    // Types into a line edit as a user does: the old text selected and replaced.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        if (AText.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Delete);
        else
            QTest::keyClicks(AEdit, AText);
    }
    QLineEdit* Edit(const char* AName) const { return FEditor->findChild<QLineEdit*>(QString::fromLatin1(AName)); }

    TTestVelora FVelora;
    TEditorHost FHost;
    std::unique_ptr<TDMVeloraList> FLists;
    std::unique_ptr<TfrmVeloraCollection> FWindow;
    TfrmVeloraCollectionAddSingle* FEditor = nullptr;
};
