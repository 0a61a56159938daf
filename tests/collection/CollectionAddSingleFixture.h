#pragma once

// The record editor opened from the Collection window on a copy of the sample collection,
// as a user opens it; shared by the editor's test files.

#include "CollectionWindowFixture.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "framework/TesFolders.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

const QString Refused = QStringLiteral("Refused Name");

class CollectionAddSingle : public CollectionWindowTest
{
protected:
    void SetUp() override
    {
        Settings->ConformationEditingOneByOne = false;
        Settings->MainDataSetDblClickTableEdit = false;
        ASSERT_NO_FATAL_FAILURE(OpenSample());
        OpenWindow();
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
        CollectionWindowTest::TearDown();
    }

    qint64 CurrentId() const { return Page()->FieldByName(QStringLiteral("ID"))->AsLargeInt(); }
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

    TQuietMainWindow FHost;
    TfrmVeloraCollectionAddSingle* FEditor = nullptr;
};
