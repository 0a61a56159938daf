#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "collection/FormVeloraCollectionMultiEditTable.h"
#include "data/DataModuleVelora.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

// What a user types into the record fields that take only some values: the list boxes
// that must match an item, and the years.

namespace {

class ProgramRecordFields : public WholeProgramCollectionTest
{
protected:
    // "Edit Stamp" on the ribbon, and the record editor it shows.
    TfrmVeloraCollectionAddSingle* OpenRecordEditor()
    {
        auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(MainWindow()->ResidentEditor());
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        const auto clicked = ClickAction(MainAction("acnCollectionEdit"));
        EXPECT_TRUE(clicked);
        if (!clicked || !WaitFor([editor] { return editor->isVisible() && editor->isActiveWindow(); })) {
            ADD_FAILURE() << "the record editor did not show";
            return nullptr;
        }
        return editor;
    }
    // The button of AAction on a dialog's own ribbon, in its quick access bar or a group.
    // Scrolls the page that holds AWidget until it shows, as the user would.
    static void ScrollIntoView(QWidget* AWidget)
    {
        for (QWidget* w = AWidget; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(AWidget);
                return;
            }
    }
    // Scrolls the page to AWidget as the user would, then selects its whole text, types
    // AText over it (deletes it for an empty AText) and leaves with Tab.
    ::testing::AssertionResult TypeOver(QWidget* AWidget, const QString& AText)
    {
        ScrollIntoView(AWidget);
        auto typed = TypeInto(AWidget, QString());
        if (typed)
            typed = Key(Qt::Key_A, Qt::ControlModifier);
        if (typed)
            typed = AText.isEmpty() ? Key(Qt::Key_Delete) : Type(AText);
        if (typed)
            typed = Key(Qt::Key_Tab);
        return typed;
    }

    // The fixture's WhenShown, handing the dialog on as a pointer.
    template <typename T> void WhenModal(std::function<void(T*)> AStep)
    {
        WhenShown<T>([AStep](T& AShown) { AStep(&AShown); });
    }
};

// A list box that takes only its items: a typed text that is no item is refused in words
// and the box shows its value again, so nothing the user never chose is stored. A text
// that differs from an item only in case is the item; the start of an item is completed
// as it is typed; an emptied box stores nothing.
TEST_F(ProgramRecordFields, ARecordListBoxStoresOnlyAnItemTheUserTyped)
{
    struct TCase
    {
        const char* Box;
        const char* Column;
        const char* Typed;
        const char* Stored; // nullptr: refused, the record keeps its value; "": emptied
    };
    // One record, case after case: each starts from what the one before stored.
    const TCase cases[] = {
        { "dbeShape", "SHAPE", "XYZ", nullptr },
        { "dbeMaterial", "MATERIAL", "TERM2", nullptr },
        { "dbeShape", "SHAPE", "rhomb", "Rhomb" },
        { "dbeMaterial", "MATERIAL", "metallic foil", "Metallic Foil" },
        { "dbeShape", "SHAPE", "XYZ", nullptr },
        { "dbeMaterial", "MATERIAL", "Paper2", nullptr },
        { "dbeShape", "SHAPE", "tri", "Triangular" },
        { "dbeMaterial", "MATERIAL", "", "" },
    };
    TfrmVeloraCollectionAddSingle* editor = OpenRecordEditor();
    ASSERT_NE(editor, nullptr);
    const qint64 id = CurrentId();
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Box) + " '" + c.Typed + "'");
        const QString column = QString::fromLatin1(c.Column);
        const QVariant before = Stored(id, column);
        auto* box = editor->findChild<QComboBox*>(QString::fromLatin1(c.Box));
        ASSERT_NE(box, nullptr);
        TestMessages::Reset();
        ASSERT_TRUE(TypeOver(box, QString::fromLatin1(c.Typed)));
        const QVariant expected = !c.Stored ? before : *c.Stored ? QVariant(QString::fromLatin1(c.Stored)) : QVariant();
        EXPECT_EQ(box->currentText(), expected.toString());
        ASSERT_TRUE(ClickAction(editor->acnSave, editor->dxRibbon));
        EXPECT_EQ(Stored(id, column), expected);
        ASSERT_EQ(TestMessages::Shown().size(), c.Stored ? 0 : 1);
        if (!c.Stored) {
            EXPECT_TRUE(TestMessages::LastText().contains(QString::fromLatin1(c.Typed)))
                << TestMessages::LastText().toStdString();
        }
    }
    ASSERT_TRUE(ClickAction(editor->acnCancelAndClose, editor->dxRibbon));
    EXPECT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));
}

// Multi Edit's Shape and Material offer their items and take no text: keys that spell no
// item leave the box empty and its field unticked, so the run writes neither; keys that
// spell the start of an item choose it, as in any list.
TEST_F(ProgramRecordFields, MultiEditListBoxesTakeOnlyTheirItems)
{
    struct TCase
    {
        int Field;
        const char* Column;
        const char* Typed;
        const char* Stored; // nullptr: not written, the record keeps its value
    };
    const TCase cases[] = {
        { 26, "SHAPE", "XYZ", nullptr },
        { 27, "MATERIAL", "TERM2", nullptr },
        { 26, "SHAPE", "rhomb", "Rhomb" },
        { 27, "MATERIAL", "wo", "Wood" },
    };
    const qint64 id = CurrentId();
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " '" + c.Typed + "'");
        const QString column = QString::fromLatin1(c.Column);
        const QVariant before = Stored(id, column);
        QString shown;
        bool ticked = false;
        WhenModal<TfrmVeloraCollectionMultiEdit>([&](TfrmVeloraCollectionMultiEdit* ADialog) {
            // The box is reached with Tab from the Size field: a click would open its list.
            QWidget* box = ADialog->Editor(c.Field);
            ScrollIntoView(ADialog->Editor(25));
            bool reached = TypeInto(ADialog->Editor(25), QString());
            for (int step = 0; reached && step < 6 && !box->hasFocus(); ++step)
                reached = Key(Qt::Key_Tab);
            EXPECT_TRUE(box->hasFocus());
            if (box->hasFocus()) {
                EXPECT_TRUE(Type(QString::fromLatin1(c.Typed)));
                EXPECT_TRUE(Key(Qt::Key_Tab));
            }
            shown = static_cast<QComboBox*>(box)->currentText();
            ticked = ADialog->TickBox(c.Field)->isChecked();
            if (!ClickAction(ADialog->acnSaveClose, ADialog->dxRibbon)) {
                ADD_FAILURE() << "Save and Close is out of reach";
                ADialog->reject();
            }
        });
        ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditMulti"));
        EXPECT_EQ(shown, QString::fromLatin1(c.Stored ? c.Stored : ""));
        EXPECT_EQ(ticked, c.Stored != nullptr);
        EXPECT_EQ(Stored(id, column), c.Stored ? QVariant(QString::fromLatin1(c.Stored)) : before);
    }
}

// A year of a record is a whole number from 0 to 9999 in each editor that takes it: the
// record editor, Multi Edit and the Multi Edit table take a typed text alike, and none
// stores a negative year or one of five digits.
TEST_F(ProgramRecordFields, EveryEditorTakesTheYearsTheRecordEditorTakes)
{
    const qint64 id = CurrentId();
    using TTyping = std::function<void(const QString& AText)>;
    // Each types AText over one year of the record and saves.
    const auto recordEditor = [this](const char* ABox) -> TTyping {
        return [this, ABox](const QString& AText) {
            TfrmVeloraCollectionAddSingle* editor = OpenRecordEditor();
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(TypeOver(editor->findChild<QLineEdit*>(QString::fromLatin1(ABox)), AText));
            ASSERT_TRUE(ClickAction(editor->acnSaveAndClose, editor->dxRibbon));
            ASSERT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));
        };
    };
    const auto multiEdit = [this](int AField) -> TTyping {
        return [this, AField](const QString& AText) {
            WhenModal<TfrmVeloraCollectionMultiEdit>([this, AField, AText](TfrmVeloraCollectionMultiEdit* ADialog) {
                EXPECT_TRUE(TypeOver(ADialog->Editor(AField), AText));
                if (!ClickAction(ADialog->acnSaveClose, ADialog->dxRibbon)) {
                    ADD_FAILURE() << "Save and Close is out of reach";
                    ADialog->reject();
                }
            });
            ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditMulti"));
        };
    };
    const TTyping multiEditTable = [this, id](const QString& AText) {
        WhenModal<TfrmVeloraCollectionMultiEditTable>([this, id, AText](TfrmVeloraCollectionMultiEditTable* AEditor) {
            TGridTableView* grid = AEditor->tvListDetailsPicture;
            // The grid is bound to the page once the editor's first load is done.
            const bool loaded = WaitFor([AEditor] {
                return AEditor->dsCollectionList && AEditor->tvListDetailsPicture->model() == AEditor->dsCollectionList
                    && AEditor->dsCollectionList->rowCount() > 0;
            });
            TDataSetModel* rows = AEditor->dsCollectionList;
            int row = -1;
            for (int r = 0; loaded && r < rows->rowCount(); ++r)
                if (rows->index(r, rows->ColumnOf(QStringLiteral("ID"))).data(Qt::EditRole).toLongLong() == id)
                    row = r;
            const QModelIndex cell = row < 0
                ? QModelIndex()
                : rows->index(row, grid->ModelColumnOf(grid->ColumnIndex(QStringLiteral("ISSUED_YEAR"))));
            // The busy box of the first load took the activation with it when it closed; a
            // desktop gives it back to the window below, the test platform does not.
            AEditor->activateWindow();
            const bool active = QTest::qWaitForWindowActive(AEditor);
            const bool typed = active && DoubleClickItem(grid, cell)
                && WaitFor([grid] { return grid->isAncestorOf(QApplication::focusWidget()); }, 5000)
                && Key(Qt::Key_A, Qt::ControlModifier) && Type(AText) && Key(Qt::Key_Return);
            EXPECT_TRUE(typed) << "the year cell of the record cannot be typed into";
            if (!typed || !ClickAction(AEditor->acnSaveClose, AEditor->dxRibbon))
                AEditor->reject();
        });
        ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditMultiTable"));
    };
    const struct
    {
        const char* Name;
        const char* Column;
        TTyping Type;
    } editors[] = {
        { "record editor, year of issue", "ISSUED_YEAR", recordEditor("dbeIssuedYear") },
        { "record editor, year of expiry", "EXPIRY_YEAR", recordEditor("dbeExpiryYear") },
        { "Multi Edit, year of issue", "ISSUED_YEAR", multiEdit(9) },
        { "Multi Edit, year of expiry", "EXPIRY_YEAR", multiEdit(12) },
        { "Multi Edit table, year of issue", "ISSUED_YEAR", multiEditTable },
    };
    // Each case stores a year other than the one before, so each shows its own write.
    const struct
    {
        const char* Typed;
        const char* Stored;
    } cases[] = {
        { "1999", "1999" },
        { "-77", "77" },
        { "10000", "1000" },
        { "0", "0" },
        { "9999", "9999" },
    };
    for (const auto& editor : editors) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(editor.Name) + " '" + c.Typed + "'");
            editor.Type(QString::fromLatin1(c.Typed));
            if (HasFatalFailure())
                return;
            const QVariant stored = Stored(id, QString::fromLatin1(editor.Column));
            EXPECT_EQ(stored.isNull() ? QStringLiteral("null") : stored.toString(), QString::fromLatin1(c.Stored));
        }
    }
}

} // namespace
