#include "TestDatabase.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QScreen>
#include <QToolButton>

// What the user reads in the program's windows at the size they open with: lists that
// open where they belong, texts that are not cut where there is room for them.

namespace {

// A country name of 150 letters, as a user may type into the country list.
QString LongCountryName()
{
    return QStringLiteral("The Federated Island Republic of ") + QString(117, QLatin1Char('a'));
}

class ProgramOpeningSize : public WholeProgramTest
{
protected:
    // Starts the program on a copy of the sample collection that AChange altered first.
    ::testing::AssertionResult StartOnSample(const std::function<void(TFbConnection&)>& AChange)
    {
        const QString path = TTestDatabase::Copy(TTestDatabase::tdSample);
        {
            TFbConnection connection;
            TFbConnectionParams params;
            params.Database = path;
            connection.SetParams(params);
            connection.Open();
            AChange(connection);
            connection.Close();
        }
        return StartProgramOn(path);
    }

    static QAction* MainAction(const char* AName)
    {
        return MainWindow()->findChild<QAction*>(QString::fromLatin1(AName));
    }
    // Chooses AName from the drop-down of the ribbon's "Edit Stamp".
    ::testing::AssertionResult ChooseEditItem(const char* AName)
    {
        QToolButton* button = RibbonButtonOf(MainAction("acnCollectionEdit"));
        if (!button)
            return ::testing::AssertionFailure() << "no Edit Stamp button";
        return ChooseFromMenu(button, MainAction(AName));
    }
};

// The rows of AList's open view that show whole.
int WholeRowsShown(QAbstractItemView* AList)
{
    int rows = 0;
    const QRect shown = AList->viewport()->rect();
    for (int row = 0; row < AList->model()->rowCount(AList->rootIndex()); ++row) {
        const QRect item = AList->visualRect(AList->model()->index(row, 0, AList->rootIndex()));
        rows += item.isValid() && shown.contains(item) ? 1 : 0;
    }
    return rows;
}

// Clicks ABox and checks the list it opens: fifteen rows, starting at the box's left
// edge and within the screen, however long a name in it; a name too long to show
// whole is told whole in its tooltip. Closes the list again.
void ExpectCountryListOfFifteenRows(WholeProgramTest& ATest, QComboBox* ABox)
{
    ASSERT_NE(ABox, nullptr);
    ASSERT_GT(ABox->count(), 15);
    ASSERT_TRUE(ATest.Click(ABox));
    QAbstractItemView* list = ABox->view();
    ASSERT_TRUE(WholeProgramTest::WaitFor([list] { return list->isVisible(); }, 5000));
    const QRect popup = list->window()->geometry();
    EXPECT_EQ(WholeRowsShown(list), 15);
    EXPECT_EQ(popup.left(), ABox->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_TRUE(ABox->screen()->availableGeometry().contains(popup))
        << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height();
    const int longRow = ABox->findText(LongCountryName());
    ASSERT_GE(longRow, 0);
    EXPECT_EQ(ABox->model()->index(longRow, 0).data(Qt::ToolTipRole).toString(), LongCountryName());
    EXPECT_TRUE(ATest.Key(Qt::Key_Escape));
    EXPECT_TRUE(WholeProgramTest::WaitFor([list] { return !list->isVisible(); }, 5000));
}

TEST_F(ProgramOpeningSize, CountryListsOpenFifteenRowsUnderTheirBox)
{
    ASSERT_TRUE(StartOnSample([](TFbConnection& AConnection) {
        AConnection.Execute(QStringLiteral("UPDATE STM_COUNTRY SET NAME = ? WHERE ID = (SELECT MAX(ID) FROM "
                                           "STM_COUNTRY)"),
            { LongCountryName() });
    }));
    ASSERT_NE(OpenCollection(), nullptr);

    auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(MainWindow()->ResidentEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionEdit")));
    ASSERT_TRUE(WaitFor([editor] { return editor->isVisible() && editor->isActiveWindow(); }));
    {
        SCOPED_TRACE("record editor");
        ExpectCountryListOfFifteenRows(*this, editor->dbeCountry);
    }
    ASSERT_TRUE(ClickAction(editor->acnCancelAndClose, editor->dxRibbon));
    ASSERT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));

    bool checked = false;
    WhenShown<TfrmVeloraCollectionMultiEdit>([this, &checked](TfrmVeloraCollectionMultiEdit& ADialog) {
        SCOPED_TRACE("Multi Edit");
        ExpectCountryListOfFifteenRows(*this, qobject_cast<QComboBox*>(ADialog.Editor(2)));
        checked = true;
        if (!ClickAction(ADialog.acnCancelClose, ADialog.dxRibbon)) {
            ADD_FAILURE() << "Cancel and Close is out of reach";
            ADialog.reject();
        }
    });
    ASSERT_TRUE(ChooseEditItem("acnCollectionEditMulti"));
    EXPECT_TRUE(checked);
}

} // namespace
