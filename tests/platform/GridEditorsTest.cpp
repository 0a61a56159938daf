#include "platform/ui/GridEditors.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>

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
