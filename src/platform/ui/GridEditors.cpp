#include "platform/ui/GridEditors.h"

#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/WholeNumberValidator.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace {
// Remembered on the editor, so that reading it back needs no table of editors.
const char* const KindProperty = "gridEditorKind";
const char* const KeyColumnProperty = "gridLookupKeyColumn";

// A number editor in a narrow cell: the up and down arrows would take the room of the
// digits and be drawn across them. The arrows are shown only while the digits still fit
// beside them; the keys and the wheel step the value either way.
class TSpinButtonsFit : public QObject
{
public:
    explicit TSpinButtonsFit(QAbstractSpinBox* ASpin)
        : QObject(ASpin)
        , FSpin(ASpin)
        , FFramed(ASpin->hasFrame())
    {
        ASpin->installEventFilter(this);
        if (auto* whole = qobject_cast<QSpinBox*>(ASpin))
            connect(whole, &QSpinBox::textChanged, this, &TSpinButtonsFit::Fit);
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(ASpin))
            connect(real, &QDoubleSpinBox::textChanged, this, &TSpinButtonsFit::Fit);
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FSpin && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show))
            Fit();
        return false;
    }

    void Fit()
    {
        // The text shown, and never less than a four-digit year.
        const QFontMetrics metrics = FSpin->fontMetrics();
        const int needed
            = qMax(metrics.horizontalAdvance(FSpin->text()), metrics.horizontalAdvance(QStringLiteral("0000")))
            + 2 * metrics.averageCharWidth();
        // Arrows and frame while the digits fit beside them; then no arrows; in the
        // narrowest cell no frame either.
        auto symbols = QAbstractSpinBox::UpDownArrows;
        bool frame = FFramed;
        if (EditFieldWidth(symbols, frame) < needed) {
            symbols = QAbstractSpinBox::NoButtons;
            if (EditFieldWidth(symbols, frame) < needed)
                frame = false;
        }
        if (FSpin->buttonSymbols() != symbols)
            FSpin->setButtonSymbols(symbols);
        if (FSpin->hasFrame() != frame)
            FSpin->setFrame(frame);
    }

private:
    int EditFieldWidth(QAbstractSpinBox::ButtonSymbols ASymbols, bool AFrame) const
    {
        QStyleOptionSpinBox option;
        option.initFrom(FSpin);
        option.rect = FSpin->rect();
        option.frame = AFrame;
        option.buttonSymbols = ASymbols;
        option.subControls = QStyle::SC_All;
        return FSpin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, FSpin).width();
    }

    QAbstractSpinBox* FSpin;
    bool FFramed;
};

// A whole number in a cell: what can be typed is what the column's range takes (no sign
// for a year, no fifth digit), as in the record editors' own number fields; the spin
// box's rules still read the value.
class TWholeNumberSpinBox : public QSpinBox
{
public:
    TWholeNumberSpinBox(int AMin, int AMax, QWidget* AParent)
        : QSpinBox(AParent)
        , FTyped(AMin, AMax)
    { }

protected:
    // A cell emptied by the user is the blank value, as the blank that shows it is.
    QValidator::State validate(QString& AText, int& APos) const override
    {
        if (AText.trimmed().isEmpty())
            return QValidator::Acceptable;
        if (AText == specialValueText())
            return QSpinBox::validate(AText, APos);
        QString typed = AText;
        int pos = APos;
        if (FTyped.validate(typed, pos) == QValidator::Invalid)
            return QValidator::Invalid;
        return QSpinBox::validate(AText, APos);
    }

    int valueFromText(const QString& AText) const override
    {
        return AText.trimmed().isEmpty() ? minimum() : QSpinBox::valueFromText(AText);
    }

private:
    TWholeNumberValidator FTyped;
};

int ButtonWidth(const QWidget* AButton)
{
    return std::max(AButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 10, 16);
}

// A drop-down that takes no typing (a list of keys) paints its text short of the button
// laid over its right end, cut with an ellipsis, instead of under the button.
class TButtonComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* AEvent) override
    {
        if (isEditable()) {
            QComboBox::paintEvent(AEvent);
            return;
        }
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const int room = field.width() - ButtonWidth(this) - 2;
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(room, 0));
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// Keeps an editor's button at its right edge, left of a drop-down arrow, whatever size
// the view gives the editor.
class TEditorButtonPlacer : public QObject
{
public:
    TEditorButtonPlacer(QWidget* AEditor, QToolButton* AButton)
        : QObject(AEditor)
        , FEditor(AEditor)
        , FButton(AButton)
    {
        AEditor->installEventFilter(this);
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FEditor && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show))
            Place();
        return false;
    }

private:
    void Place()
    {
        // A narrow button of one text line's height: in a tall row a square one covered
        // the value it stands beside.
        const QFontMetrics metrics = FButton->fontMetrics();
        const int width = ButtonWidth(FButton);
        const int height = std::clamp(metrics.height() + 6, 8, std::max(FEditor->height() - 4, 8));
        int right = FEditor->width() - 2;
        if (auto* combo = qobject_cast<QComboBox*>(FEditor)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect arrow
                = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
            if (arrow.isValid())
                right = arrow.left() - 1;
        }
        FButton->setGeometry(right - width, (FEditor->height() - height) / 2, width, height);
        FButton->raise();
    }

    QWidget* FEditor;
    QToolButton* FButton;
};

// Text that stops at AMaxLength characters, as the field that stores it: a line refuses
// the keystroke, a memo (which has no such limit of its own) cuts what went past it,
// never inside a character that takes two units.
void LimitLength(QWidget* AEditor, int AMaxLength)
{
    QLineEdit* line = qobject_cast<QLineEdit*>(AEditor);
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        line = combo->lineEdit();
    if (line) {
        line->setMaxLength(AMaxLength);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(AEditor);
    if (!memo)
        return;
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, AMaxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= AMaxLength)
            return;
        int cut = AMaxLength;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        const QSignalBlocker blocker(memo);
        memo->setPlainText(text.left(cut));
        memo->moveCursor(QTextCursor::End);
    });
}

const char* const ButtonName = "btnGridEditor";

void AddEditorButton(QWidget* AEditor, const TGridColumn& AColumn)
{
    auto* button = new QToolButton(AEditor);
    button->setObjectName(QString::fromLatin1(ButtonName));
    button->setText(QStringLiteral("..."));
    button->setToolTip(AColumn.EditorButtonHint);
    // The editor keeps the focus: a click on the button is part of the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    const auto onClick = AColumn.OnEditorButtonClick;
    QObject::connect(button, &QToolButton::clicked, button, [onClick] { onClick(1); });
    new TEditorButtonPlacer(AEditor, button);
    // Typed text stops short of the button.
    QLineEdit* line = qobject_cast<QLineEdit*>(AEditor);
    if (auto* combo = qobject_cast<QComboBox*>(AEditor); combo && combo->isEditable())
        line = combo->lineEdit();
    if (line)
        line->setTextMargins(0, 0, ButtonWidth(button) + 2, 0);
}
} // namespace

QToolButton* GridEditorButton(QWidget* AEditor)
{
    return AEditor ? AEditor->findChild<QToolButton*>(QString::fromLatin1(ButtonName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

QWidget* GridCreateEditor(const TGridColumn& AColumn, QWidget* AParent)
{
    if (AColumn.ReadOnly)
        return nullptr;
    QWidget* editor = nullptr;
    switch (AColumn.EditorKind) {
    case TGridEditorKind::Picture:
        return nullptr;
    case TGridEditorKind::Memo:
        editor = new QPlainTextEdit(AParent);
        break;
    case TGridEditorKind::Integer: {
        auto spin = new TWholeNumberSpinBox(AColumn.MinValue, AColumn.MaxValue, AParent);
        // One below the lowest value stands for "empty": a number field may be left blank.
        spin->setRange(AColumn.MinValue - 1, AColumn.MaxValue);
        spin->setSpecialValueText(QStringLiteral(" "));
        editor = spin;
        break;
    }
    case TGridEditorKind::Float: {
        auto spin = new QDoubleSpinBox(AParent);
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(2);
        editor = spin;
        break;
    }
    case TGridEditorKind::Date:
        editor = new TNullableDateEdit(AParent);
        break;
    case TGridEditorKind::CheckBox:
        editor = new QCheckBox(AParent);
        break;
    case TGridEditorKind::Combo: {
        auto combo = new QComboBox(AParent);
        combo->setEditable(true);
        combo->addItem(QString());
        combo->addItems(AColumn.PickItems);
        editor = combo;
        break;
    }
    case TGridEditorKind::Lookup: {
        auto combo = AColumn.OnEditorButtonClick ? new TButtonComboBox(AParent) : new QComboBox(AParent);
        // A list of the values in use offers them and takes a new one as typed; a list of
        // keys (countries) takes only its own rows.
        const bool keyed = AColumn.LookupKeyField.compare(AColumn.LookupListField, Qt::CaseInsensitive) != 0;
        if (!keyed) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        if (AColumn.LookupModel) {
            combo->setModel(AColumn.LookupModel);
            const int list = GridModelColumn(AColumn.LookupModel, AColumn.LookupListField);
            combo->setModelColumn(std::max(list, 0));
            if (keyed)
                combo->setProperty(KeyColumnProperty, GridModelColumn(AColumn.LookupModel, AColumn.LookupKeyField));
        }
        editor = combo;
        break;
    }
    default:
        editor = new QLineEdit(AParent);
        break;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        new TSpinButtonsFit(spin);
    if (AColumn.MaxLength > 0)
        LimitLength(editor, AColumn.MaxLength);
    editor->setObjectName(QStringLiteral("edtGrid") + AColumn.FieldName);
    editor->setProperty(KindProperty, int(AColumn.EditorKind));
    if (AColumn.OnEditorButtonClick)
        AddEditorButton(editor, AColumn);
    return editor;
}

void GridSetEditorValue(QWidget* AEditor, const QVariant& AValue)
{
    const bool null = AValue.isNull() || !AValue.isValid();
    if (auto edit = qobject_cast<QLineEdit*>(AEditor)) {
        edit->setText(null ? QString() : AValue.toString());
        edit->selectAll();
    } else if (auto memo = qobject_cast<QPlainTextEdit*>(AEditor)) {
        memo->setPlainText(null ? QString() : AValue.toString());
    } else if (auto spin = qobject_cast<QSpinBox*>(AEditor)) {
        spin->setValue(null ? spin->minimum() : AValue.toInt());
    } else if (auto real = qobject_cast<QDoubleSpinBox*>(AEditor)) {
        real->setValue(null ? 0.0 : AValue.toDouble());
    } else if (auto date = qobject_cast<TNullableDateEdit*>(AEditor)) {
        date->SetDate(null ? QDate() : AValue.toDate());
    } else if (auto check = qobject_cast<QCheckBox*>(AEditor)) {
        check->setChecked(!null && AValue.toInt() != 0);
    } else if (auto combo = qobject_cast<QComboBox*>(AEditor)) {
        const QVariant keyColumn = combo->property(KeyColumnProperty);
        if (keyColumn.isValid() && keyColumn.toInt() >= 0 && combo->model()) {
            const QAbstractItemModel* list = combo->model();
            combo->setCurrentIndex(-1);
            for (int r = 0; r < list->rowCount(); ++r) {
                if (list->index(r, keyColumn.toInt()).data(Qt::EditRole) == AValue) {
                    combo->setCurrentIndex(r);
                    break;
                }
            }
        } else if (combo->isEditable()) {
            combo->setCurrentText(null ? QString() : AValue.toString());
        } else {
            combo->setCurrentIndex(combo->findText(AValue.toString()));
        }
    }
}

void GridCommitEditorText(QWidget* AEditor)
{
    if (auto date = qobject_cast<TNullableDateEdit*>(AEditor))
        date->CommitText();
}

QVariant GridEditorValue(QWidget* AEditor)
{
    if (auto edit = qobject_cast<QLineEdit*>(AEditor))
        return edit->text().isEmpty() ? QVariant() : QVariant(edit->text());
    if (auto memo = qobject_cast<QPlainTextEdit*>(AEditor))
        return memo->toPlainText().isEmpty() ? QVariant() : QVariant(memo->toPlainText());
    if (auto spin = qobject_cast<QSpinBox*>(AEditor))
        return spin->value() == spin->minimum() ? QVariant() : QVariant(spin->value());
    if (auto real = qobject_cast<QDoubleSpinBox*>(AEditor))
        return real->value();
    if (auto date = qobject_cast<TNullableDateEdit*>(AEditor))
        return date->IsNull() ? QVariant() : QVariant(date->Date());
    if (auto check = qobject_cast<QCheckBox*>(AEditor))
        return check->isChecked() ? 1 : 0;
    if (auto combo = qobject_cast<QComboBox*>(AEditor)) {
        const QVariant keyColumn = combo->property(KeyColumnProperty);
        if (keyColumn.isValid() && keyColumn.toInt() >= 0 && combo->model()) {
            if (combo->currentIndex() < 0)
                return QVariant();
            return combo->model()->index(combo->currentIndex(), keyColumn.toInt()).data(Qt::EditRole);
        }
        const QString text = combo->currentText();
        if (text.isEmpty())
            return QVariant();
        // An item of a fixed list typed in another case is that item, spelled as the list
        // spells it; other text stays as typed.
        if (combo->property(KindProperty).toInt() == int(TGridEditorKind::Combo)) {
            const int item = combo->findText(text, Qt::MatchFixedString);
            if (item >= 0)
                return combo->itemText(item);
        }
        return text;
    }
    return QVariant();
}

QModelIndex GridEditorDataIndex(const TGridColumn& AColumn, const QModelIndex& AIndex)
{
    if (AColumn.LookupDataField.isEmpty() || !AIndex.isValid())
        return AIndex;
    const int column = GridModelColumn(AIndex.model(), AColumn.LookupDataField);
    return column < 0 ? QModelIndex() : AIndex.sibling(AIndex.row(), column);
}

void GridLoadEditor(QWidget* AEditor, const TGridColumn& AColumn, const QModelIndex& AIndex)
{
    GridSetEditorValue(AEditor, GridEditorDataIndex(AColumn, AIndex).data(Qt::EditRole));
}

bool GridStoreEditor(
    QWidget* AEditor, const TGridColumn& AColumn, QAbstractItemModel* AModel, const QModelIndex& AIndex)
{
    const QModelIndex target = GridEditorDataIndex(AColumn, AIndex);
    if (!AModel || !target.isValid())
        return false;
    GridCommitEditorText(AEditor);
    const QVariant value = GridEditorValue(AEditor);
    if (value == target.data(Qt::EditRole))
        return true;
    if (!AModel->setData(target, value, Qt::EditRole))
        return false;
    if (target != AIndex) {
        auto* combo = qobject_cast<QComboBox*>(AEditor);
        const QVariant shown = value.isNull() || !combo ? QVariant() : QVariant(combo->currentText());
        AModel->setData(AIndex, shown, Qt::EditRole);
    }
    return true;
}

TGridEditorEnd GridEditorEndOf(const QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const auto key = static_cast<const QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Escape)
            return TGridEditorEnd::Cancel;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier))
            return TGridEditorEnd::Commit;
    } else if (AEvent->type() == QEvent::FocusOut) {
        if (static_cast<const QFocusEvent*>(AEvent)->reason() != Qt::PopupFocusReason)
            return TGridEditorEnd::Commit;
    }
    return TGridEditorEnd::None;
}
