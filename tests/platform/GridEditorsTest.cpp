#include "platform/ui/GridEditors.h"

#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/PropertyGrid.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// A number editor in a cell of any width shows its whole value: in a narrow cell the
// step arrows give way to the digits instead of being drawn across them.
TEST(GridEditors, ANumberEditorInANarrowCellKeepsItsDigitsClearOfTheArrows)
{
    QWidget cell;
    cell.resize(300, 40);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    const struct
    {
        TGridEditorKind Kind;
        QVariant Value;
        QString Text;
    } kinds[] = {
        { TGridEditorKind::Integer, 1840, QStringLiteral("1840") },
        { TGridEditorKind::Float, 12.5, QStringLiteral("12.50") },
    };
    for (const auto& kind : kinds) {
        TGridColumn column;
        column.FieldName = QStringLiteral("VALUE");
        column.EditorKind = kind.Kind;
        std::unique_ptr<QWidget> editor(GridCreateEditor(column, &cell));
        auto* spin = qobject_cast<QAbstractSpinBox*>(editor.get());
        ASSERT_NE(spin, nullptr);
        GridSetEditorValue(spin, kind.Value);
        spin->show();
        auto* text = spin->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        for (int width : { 36, 48, 60, 80, 200 }) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(width).arg(kind.Text).toStdString());
            spin->setGeometry(0, 0, width, 22);
            QTest::qWait(1);
            EXPECT_EQ(text->text(), kind.Text);
            EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(kind.Text)) << "the value is cut";
            EXPECT_EQ(GridEditorValue(spin), kind.Value);
        }
        // With room to spare the arrows are there.
        EXPECT_NE(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
}

namespace {

// A page of two records that shows the country by its name and stores it by its ID, and
// the list of countries it is chosen from.
struct TCountryPage
{
    QStandardItemModel Records { 2, 4 };
    QStandardItemModel Countries { 3, 2 };
    QList<TGridColumn> Columns;

    TCountryPage()
    {
        Records.setHorizontalHeaderLabels(
            { QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("COU_NAME"), QStringLiteral("SERIES") });
        const QVariantList rows[] = { { QStringLiteral("Lion"), 83, QStringLiteral("Germany"), QStringLiteral("Zoo") },
            { QStringLiteral("Tiger"), 12, QStringLiteral("Austria"), QStringLiteral("Zoo") } };
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
                Records.setData(Records.index(row, column), rows[row].at(column), Qt::EditRole);
        Countries.setHorizontalHeaderLabels({ QStringLiteral("ID"), QStringLiteral("NAME") });
        const std::pair<int, const char*> countries[] = { { 12, "Austria" }, { 76, "France" }, { 83, "Germany" } };
        for (int row = 0; row < 3; ++row) {
            Countries.setData(Countries.index(row, 0), countries[row].first, Qt::EditRole);
            Countries.setData(Countries.index(row, 1), QString::fromLatin1(countries[row].second), Qt::EditRole);
        }
        TGridColumn name;
        name.FieldName = QStringLiteral("NAME");
        name.Caption = QStringLiteral("Name");
        name.ReadOnly = true;
        TGridColumn country;
        country.FieldName = QStringLiteral("COU_NAME");
        country.Caption = QStringLiteral("Country");
        country.EditorKind = TGridEditorKind::Lookup;
        country.LookupModel = &Countries;
        country.LookupKeyField = QStringLiteral("ID");
        country.LookupListField = QStringLiteral("NAME");
        country.LookupDataField = QStringLiteral("COU_ID");
        TGridColumn series;
        series.FieldName = QStringLiteral("SERIES");
        series.Caption = QStringLiteral("Series");
        series.EditorKind = TGridEditorKind::Lookup;
        Columns = { name, country, series };
    }
    QVariant Value(int ARow, int AColumn) const { return Records.index(ARow, AColumn).data(Qt::EditRole); }
};

} // namespace

// The table and the card view edit a field alike: a country through the country list (its
// ID stored, its name shown at once), a list of values in use also by typing, and a
// read-only column not at all.
TEST(GridEditors, ListColumnsEditThroughTheirListsInTablesAndCards)
{
    for (const bool cards : { false, true }) {
        SCOPED_TRACE(cards ? "cards" : "table");
        TCountryPage page;
        TGridTableView table;
        TGridCardView card;
        for (const TGridColumn& column : page.Columns) {
            table.AddColumn(column);
            card.AddRow(column);
        }
        table.setModel(&page.Records);
        card.SetModel(&page.Records);
        QWidget* view = cards ? static_cast<QWidget*>(&card) : &table;
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        table.setEditTriggers(QAbstractItemView::AllEditTriggers);

        // Opens the editor of a field on the first record; null when it has none.
        auto open = [&](int AColumn, const QString& AField) -> QWidget* {
            if (cards)
                return card.EditField(0, AField);
            const QModelIndex index = page.Records.index(0, AColumn);
            table.setCurrentIndex(index);
            table.edit(index);
            return table.indexWidget(index);
        };
        auto close = [&](QWidget* AEditor) {
            QTest::keyClick(AEditor, Qt::Key_Return);
            // The table hands the value over once the key event is done.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return cards ? card.ActiveEditor() == nullptr : table.indexWidget(table.currentIndex()) == nullptr;
                },
                30000));
        };

        EXPECT_EQ(open(0, QStringLiteral("NAME")), nullptr);

        auto* country = qobject_cast<QComboBox*>(open(2, QStringLiteral("COU_NAME")));
        ASSERT_NE(country, nullptr);
        EXPECT_FALSE(country->isEditable());
        EXPECT_EQ(country->currentText(), QStringLiteral("Germany"));
        country->setCurrentIndex(country->findText(QStringLiteral("France")));
        close(country);
        EXPECT_EQ(page.Value(0, 1), QVariant(76));
        EXPECT_EQ(page.Value(0, 2), QVariant(QStringLiteral("France")));

        auto* series = qobject_cast<QComboBox*>(open(3, QStringLiteral("SERIES")));
        ASSERT_NE(series, nullptr);
        EXPECT_TRUE(series->isEditable());
        EXPECT_EQ(series->currentText(), QStringLiteral("Zoo"));
        series->setEditText(QStringLiteral("Big Cats"));
        close(series);
        EXPECT_EQ(page.Value(0, 3), QVariant(QStringLiteral("Big Cats")));
        // The other record is untouched.
        EXPECT_EQ(page.Value(1, 1), QVariant(12));
        EXPECT_EQ(page.Value(1, 2), QVariant(QStringLiteral("Austria")));
    }
}

// An editor button: the column that asks for one gets it in every view (table, cards,
// property grid), a click runs the column's handler with index 1 and leaves the edit open,
// and the country chosen afterwards is stored by its ID in the property grid as in the views.
TEST(GridEditors, AnEditorButtonRunsItsHandlerInEveryViewAndKeepsTheEditOpen)
{
    enum TKind { kTable, kCards, kProperties };
    for (const TKind kind : { kTable, kCards, kProperties }) {
        SCOPED_TRACE(int(kind));
        TCountryPage page;
        TGridTableView table;
        TGridCardView card;
        TPropertyGrid grid;
        for (const TGridColumn& column : page.Columns) {
            table.AddColumn(column);
            card.AddRow(column);
            grid.AddRow(QString(), column.FieldName, column);
        }
        table.setModel(&page.Records);
        card.SetModel(&page.Records);
        grid.SetModel(&page.Records);
        grid.SetModelRow(0);
        grid.SetAllRowsReadOnly(false);
        QList<int> clicks;
        const auto onClick = [&clicks](int AButton) { clicks << AButton; };
        table.SetColumnEditorButton(QStringLiteral("COU_NAME"), onClick, QStringLiteral("Edit Countries"));
        card.SetRowEditorButton(QStringLiteral("COU_NAME"), onClick, QStringLiteral("Edit Countries"));
        grid.SetRowEditorButton(QStringLiteral("COU_NAME"), onClick, QStringLiteral("Edit Countries"));
        QWidget* view = kind == kTable ? static_cast<QWidget*>(&table)
            : kind == kCards           ? static_cast<QWidget*>(&card)
                                       : &grid;
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        table.setEditTriggers(QAbstractItemView::AllEditTriggers);

        auto open = [&](int AColumn, const QString& AField) -> QWidget* {
            if (kind == kCards)
                return card.EditField(0, AField);
            if (kind == kProperties)
                return grid.EditRow(AField);
            const QModelIndex index = page.Records.index(0, AColumn);
            table.setCurrentIndex(index);
            table.edit(index);
            return table.indexWidget(index);
        };
        auto editorOpen = [&] {
            if (kind == kCards)
                return card.ActiveEditor() != nullptr;
            if (kind == kProperties)
                return grid.ActiveEditor() != nullptr;
            return table.indexWidget(table.currentIndex()) != nullptr;
        };

        QWidget* series = open(3, QStringLiteral("SERIES"));
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(GridEditorButton(series), nullptr);
        QTest::keyClick(series, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editorOpen(); }, 30000));

        auto* country = qobject_cast<QComboBox*>(open(2, QStringLiteral("COU_NAME")));
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(country->currentText(), QStringLiteral("Germany"));
        QToolButton* button = GridEditorButton(country);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Edit Countries"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible() && button->width() > 0; }, 30000));
        // Inside the editor, clear of its drop-down arrow.
        EXPECT_TRUE(country->rect().contains(button->geometry()));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, QList<int> { 1 });
        EXPECT_TRUE(editorOpen());

        country->setCurrentIndex(country->findText(QStringLiteral("France")));
        QTest::keyClick(country, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editorOpen(); }, 30000));
        EXPECT_EQ(page.Value(0, 1), QVariant(76));
        EXPECT_EQ(page.Value(0, 2), QVariant(QStringLiteral("France")));
        if (kind == kProperties) {
            EXPECT_EQ(grid.RowText(QStringLiteral("COU_NAME")), QStringLiteral("France"));
        }
    }
}

// What a cell editor makes of the keys typed into it: a number within its column's range,
// a sign refused where the range has no value below zero, a fifth digit refused where
// 9999 is the highest; an item of a fixed list typed in another case is the item, other
// text stays as typed; text stops at the number of characters its column holds.
TEST(GridEditors, ACellTakesWhatItsColumnAllowsAsItIsTyped)
{
    QWidget cell;
    cell.resize(300, 40);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    TGridColumn year;
    year.FieldName = QStringLiteral("ISSUED_YEAR");
    year.EditorKind = TGridEditorKind::Integer;
    year.MinValue = 0;
    year.MaxValue = 9999;
    TGridColumn number;
    number.FieldName = QStringLiteral("QUANTITY");
    number.EditorKind = TGridEditorKind::Integer;
    TGridColumn shape;
    shape.FieldName = QStringLiteral("SHAPE");
    shape.EditorKind = TGridEditorKind::Combo;
    shape.PickItems = { QStringLiteral("Circular"), QStringLiteral("Oval"), QStringLiteral("Other") };
    shape.MaxLength = 8;
    // Text columns of every kind of editor that takes typing, each holding 6 characters.
    const auto sized = [](TGridEditorKind AKind) {
        TGridColumn column;
        column.FieldName = QStringLiteral("SIZED");
        column.EditorKind = AKind;
        column.MaxLength = 6;
        return column;
    };
    const TGridColumn text = sized(TGridEditorKind::Text);
    const TGridColumn link = sized(TGridEditorKind::Hyperlink);
    const TGridColumn memo = sized(TGridEditorKind::Memo);
    const TGridColumn values = sized(TGridEditorKind::Lookup);
    TGridColumn unlimited = text;
    unlimited.MaxLength = 0;
    const struct
    {
        const TGridColumn& Column;
        const char* Typed;
        QVariant Value;
    } cases[] = {
        { year, "-77", 77 },
        { year, "10000", 1000 },
        { year, "0", 0 },
        { year, "9999", 9999 },
        { number, "-77", -77 },
        { shape, "oval", QStringLiteral("Oval") },
        { shape, "OTHER", QStringLiteral("Other") },
        { shape, "Ovalish", QStringLiteral("Ovalish") },
        { shape, "Rectangular", QStringLiteral("Rectangu") },
        { text, "Catalogue 12", QStringLiteral("Catalo") },
        { text, "Cat 12", QStringLiteral("Cat 12") },
        { link, "https://example.org", QStringLiteral("https:") },
        { memo, "Notes on it", QStringLiteral("Notes ") },
        { values, "Definitives", QStringLiteral("Defini") },
        { unlimited, "Catalogue 12", QStringLiteral("Catalogue 12") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column.FieldName.toStdString() + " '" + c.Typed + "'");
        std::unique_ptr<QWidget> editor(GridCreateEditor(c.Column, &cell));
        ASSERT_NE(editor, nullptr);
        editor->show();
        GridSetEditorValue(editor.get(), QVariant());
        editor->setFocus();
        QTest::keyClick(editor.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.get(), QString::fromLatin1(c.Typed));
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor.get()))
            spin->interpretText();
        EXPECT_EQ(GridEditorValue(editor.get()), c.Value);
    }
}
