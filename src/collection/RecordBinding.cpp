#include "collection/RecordBinding.h"

#include "browse/CollectionFields.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LookupComboModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Numbers are shown with the user's separators; the grouping is on even where the
// locale's defaults leave it off.
QLocale NumberLocale()
{
    QLocale result;
    result.setNumberOptions(QLocale::DefaultNumberOptions);
    return result;
}

// The digits (and sign and decimal point) of a shown number, without grouping or currency.
QString BareNumber(QString AText, const QString& ACurrency)
{
    if (!ACurrency.isEmpty())
        AText.remove(ACurrency);
    AText.remove(NumberLocale().groupSeparator());
    return AText.trimmed();
}

// Accepts what can become a number of at most FDigits whole digits (and FDecimals
// decimals), grouped or not, with the currency text around it.
class TNumberValidator : public QValidator
{
public:
    TNumberValidator(int ADigits, int ADecimals, const QString* ACurrency, QObject* AParent)
        : QValidator(AParent)
        , FDigits(ADigits)
        , FDecimals(ADecimals)
        , FCurrency(ACurrency)
    { }
    State validate(QString& AInput, int&) const override
    {
        const QString bare = BareNumber(AInput, FCurrency ? *FCurrency : QString());
        const QString point = QRegularExpression::escape(NumberLocale().decimalPoint());
        const QString pattern = FDecimals > 0
            ? QStringLiteral("^-?\\d{0,%1}(%2\\d{0,%3})?$").arg(FDigits).arg(point).arg(FDecimals)
            : QStringLiteral("^-?\\d{0,%1}$").arg(FDigits);
        return QRegularExpression(pattern).match(bare).hasMatch() ? Acceptable : Invalid;
    }

private:
    int FDigits;
    int FDecimals;
    const QString* FCurrency;
};

QVariant TextOrNull(const QString& AText)
{
    return AText.isEmpty() ? QVariant() : QVariant(AText);
}

// The item a text stands for: the one it spells, whatever the case; empty when none.
QString MatchingItem(const QStringList& AItems, const QString& AText)
{
    for (const QString& item : AItems)
        if (item.compare(AText, Qt::CaseInsensitive) == 0)
            return item;
    return QString();
}

// A box whose value must be one of its items. Keystrokes are not filtered: a filter that
// drops those leading to no item leaves a remnant (or nothing) that the box's completion
// turns into an item the user never typed. When the user leaves the box or presses Enter,
// a text that spells an item becomes that item, an emptied box is empty, and any other
// text is refused in words and the box shows its value again.
class TItemsOnlyCheck : public QObject
{
public:
    TItemsOnlyCheck(QComboBox* ACombo, QStringList AItems)
        : QObject(ACombo)
        , FCombo(ACombo)
        , FItems(std::move(AItems))
    {
        ACombo->installEventFilter(this);
    }

    // The value the box stands for: the item its text spells, else the one it had.
    QVariant Value() const
    {
        const QString text = FCombo->currentText();
        if (text.isEmpty())
            return QVariant();
        const QString item = MatchingItem(FItems, text);
        return TextOrNull(item.isEmpty() ? FAccepted : item);
    }
    // A value put into the box from outside (the record), taken as it is.
    void Show(const QString& AText)
    {
        FAccepted = AText;
        const int index = FCombo->findText(AText, Qt::MatchFixedString);
        FCombo->setCurrentIndex(AText.isEmpty() ? -1 : index);
        FCombo->setEditText(AText);
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched != FCombo)
            return false;
        if (AEvent->type() == QEvent::FocusOut) {
            // Leaving for the box's own list, another window or a hidden page is not
            // leaving the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && FCombo->isVisible())
                CommitText();
        } else if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !CommitText())
                return true;
        }
        return false;
    }

private:
    bool CommitText()
    {
        const QString text = FCombo->currentText();
        if (text == FAccepted)
            return true;
        const QString item = MatchingItem(FItems, text);
        if (text.isEmpty() || !item.isEmpty()) {
            Show(item);
            return true;
        }
        if (FRefusing)
            return false;
        FRefusing = true;
        Show(FAccepted);
        TMessageService::Warning(
            QStringLiteral("'%1' is not in the list. Choose one of: %2.").arg(text, FItems.join(QStringLiteral(", "))),
            FCombo->window());
        FRefusing = false;
        return false;
    }

    QComboBox* FCombo;
    QStringList FItems;
    QString FAccepted; // what the box stood for when the user began to type
    bool FRefusing = false;
};

} // namespace

TRecordBinding::TRecordBinding(QObject* AParent)
    : QObject(AParent)
{ }

void TRecordBinding::Add(TEntry AEntry)
{
    FEntries.push_back(std::move(AEntry));
}

void TRecordBinding::BindText(QLineEdit* AEdit, const QString& AField, int AMaxLength)
{
    AEdit->setMaxLength(AMaxLength);
    Add({ AField, AEdit, false, [AEdit] { return TextOrNull(AEdit->text()); },
        [AEdit](const QVariant& AValue) { AEdit->setText(AValue.toString()); } });
    connect(AEdit, &QLineEdit::textEdited, this, [this, AField, AEdit] { WidgetEdited(AField, AEdit); });
}

void TRecordBinding::BindMemo(QPlainTextEdit* AEdit, const QString& AField, int AMaxLength)
{
    AEdit->setProperty("maxLength", AMaxLength);
    Add({ AField, AEdit, false, [AEdit] { return TextOrNull(AEdit->toPlainText()); },
        [AEdit](const QVariant& AValue) { AEdit->setPlainText(AValue.toString()); } });
    connect(AEdit, &QPlainTextEdit::textChanged, this, [this, AField, AEdit, AMaxLength] {
        if (FLoading)
            return;
        // A paste may bring more than the column holds: the end is cut off.
        if (AEdit->toPlainText().size() > AMaxLength) {
            const QSignalBlocker blocker(AEdit);
            AEdit->setPlainText(AEdit->toPlainText().left(AMaxLength));
            AEdit->moveCursor(QTextCursor::End);
        }
        WidgetEdited(AField, AEdit);
    });
}

void TRecordBinding::BindComboText(
    QComboBox* ACombo, const QString& AField, int AMaxLength, const QStringList& AItems, bool AItemsOnly)
{
    ACombo->setEditable(true);
    ACombo->setInsertPolicy(QComboBox::NoInsert);
    if (!AItems.isEmpty())
        ACombo->addItems(AItems);
    ACombo->lineEdit()->setMaxLength(AMaxLength);
    if (AItemsOnly) {
        auto* check = new TItemsOnlyCheck(ACombo, AItems);
        ACombo->setProperty("itemsOnly", true);
        Add({ AField, ACombo, false, [check] { return check->Value(); },
            [check](const QVariant& AValue) { check->Show(AValue.toString()); } });
    } else {
        Add({ AField, ACombo, false, [ACombo] { return TextOrNull(ACombo->currentText()); },
            [ACombo](const QVariant& AValue) {
                const QString text = AValue.toString();
                const int index = ACombo->findText(text, Qt::MatchFixedString);
                ACombo->setCurrentIndex(text.isEmpty() ? -1 : index);
                ACombo->setEditText(text);
            } });
    }
    connect(ACombo->lineEdit(), &QLineEdit::textEdited, this, [this, AField, ACombo] { WidgetEdited(AField, ACombo); });
    connect(ACombo, &QComboBox::activated, this, [this, AField, ACombo] { WidgetEdited(AField, ACombo); });
}

void TRecordBinding::BindLookup(QComboBox* ACombo, TLookupComboModel* AModel, const QString& AField)
{
    AModel->AttachComboBox(ACombo);
    Add({ AField, ACombo, false, [AModel] { return AModel->BoundValue(); },
        [AModel](const QVariant& AValue) { AModel->SetBoundValue(AValue); } });
    connect(AModel, &TLookupComboModel::BoundValueChanged, this, [this, AField, ACombo] {
        if (!FLoading)
            WidgetEdited(AField, ACombo);
    });
}

void TRecordBinding::BindCheck(QCheckBox* ABox, const QString& AField)
{
    Add({ AField, ABox, false, [ABox] { return QVariant(ABox->isChecked() ? -1 : 0); },
        [ABox](const QVariant& AValue) { ABox->setChecked(!AValue.isNull() && AValue.toInt() != 0); } });
    connect(ABox, &QCheckBox::clicked, this, [this, AField, ABox] { WidgetEdited(AField, ABox); });
}

void TRecordBinding::BindDate(TNullableDateEdit* AEdit, const QString& AField)
{
    Add({ AField, AEdit, false,
        [AEdit] { return AEdit->IsNull() || !AEdit->Date().isValid() ? QVariant() : QVariant(AEdit->Date()); },
        [AEdit](const QVariant& AValue) {
            const QDate date = AValue.toDate();
            if (AValue.isNull() || !date.isValid())
                AEdit->Clear();
            else
                AEdit->SetDate(date);
        } });
    connect(AEdit, &TNullableDateEdit::DateChanged, this, [this, AField, AEdit] {
        if (!FLoading)
            WidgetEdited(AField, AEdit);
    });
}

void TRecordBinding::BindInteger(QLineEdit* AEdit, const QString& AField, int ADigits)
{
    AEdit->setValidator(new TNumberValidator(ADigits, 0, nullptr, AEdit));
    AEdit->setProperty("maxDigits", ADigits);
    Add({ AField, AEdit, false,
        [AEdit]() -> QVariant {
            const QString bare = BareNumber(AEdit->text(), QString());
            bool ok = false;
            const qlonglong value = bare.toLongLong(&ok);
            return ok ? QVariant(value) : QVariant();
        },
        [AEdit](const QVariant& AValue) {
            AEdit->setText(AValue.isNull() ? QString() : NumberLocale().toString(AValue.toLongLong()));
        } });
    connect(AEdit, &QLineEdit::textEdited, this, [this, AField, AEdit] { WidgetEdited(AField, AEdit); });
}

void TRecordBinding::BindYear(QLineEdit* AEdit, const QString& AField)
{
    SetYearInput(AEdit);
    AEdit->setProperty("maxDigits", AEdit->maxLength());
    Add({ AField, AEdit, false,
        [AEdit]() -> QVariant {
            bool ok = false;
            const int value = AEdit->text().toInt(&ok);
            return ok ? QVariant(qlonglong(value)) : QVariant();
        },
        [AEdit](const QVariant& AValue) {
            AEdit->setText(AValue.isNull() ? QString() : QString::number(AValue.toLongLong()));
        } });
    connect(AEdit, &QLineEdit::textEdited, this, [this, AField, AEdit] { WidgetEdited(AField, AEdit); });
}

void TRecordBinding::BindMoney(QLineEdit* AEdit, const QString& AField, int ADigits)
{
    AEdit->setValidator(new TNumberValidator(ADigits, 2, &FCurrency, AEdit));
    AEdit->setProperty("maxDigits", ADigits);
    Add({ AField, AEdit, false,
        [this, AEdit]() -> QVariant {
            const QString bare = BareNumber(AEdit->text(), FCurrency);
            bool ok = false;
            const double value = NumberLocale().toDouble(bare, &ok);
            return ok ? QVariant(value) : QVariant();
        },
        [this, AEdit](const QVariant& AValue) {
            if (AValue.isNull()) {
                AEdit->clear();
                return;
            }
            QString text = NumberLocale().toString(AValue.toDouble(), 'f', 2);
            if (!FCurrency.isEmpty())
                text += QLatin1Char(' ') + FCurrency;
            AEdit->setText(text);
        } });
    connect(AEdit, &QLineEdit::textEdited, this, [this, AField, AEdit] { WidgetEdited(AField, AEdit); });
}

void TRecordBinding::BindLabel(QLabel* ALabel, const QString& AField)
{
    Add({ AField, ALabel, true, [ALabel] { return TextOrNull(ALabel->text()); },
        [ALabel](const QVariant& AValue) { ALabel->setText(AValue.toString()); } });
}

void TRecordBinding::SetCurrency(const QString& ACurrency)
{
    FCurrency = ACurrency;
}

void TRecordBinding::Load()
{
    FLoading = true;
    const bool haveRow = FDataSet && FDataSet->Active() && (!FDataSet->IsEmpty() || FDataSet->State() == dsInsert);
    for (TEntry& entry : FEntries) {
        if (!entry.Widget)
            continue;
        const TField* field = haveRow ? FDataSet->FindField(entry.Field) : nullptr;
        entry.Write(field ? field->AsVariant() : QVariant());
        // What the widget makes of the value is the clean state: a null check box reads
        // as unchecked and is no change until it is clicked.
        entry.Clean = entry.Read();
    }
    FLoading = false;
}

void TRecordBinding::Revert()
{
    FLoading = true;
    for (TEntry& entry : FEntries)
        if (entry.Widget)
            entry.Write(entry.Clean);
    FLoading = false;
}

bool TRecordBinding::SameValue(const QVariant& A, const QVariant& B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    return A == B;
}

QStringList TRecordBinding::ModifiedFields() const
{
    QStringList result;
    for (const TEntry& entry : FEntries)
        if (entry.Widget && !entry.ReadOnly && !result.contains(entry.Field) && !SameValue(entry.Read(), entry.Clean))
            result << entry.Field;
    return result;
}

bool TRecordBinding::Modified() const
{
    return !ModifiedFields().isEmpty();
}

QStringList TRecordBinding::Commit()
{
    const QStringList changed = ModifiedFields();
    if (changed.isEmpty() || !FDataSet || !FDataSet->Active())
        return {};
    if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
        FDataSet->Edit();
    for (const QString& name : changed)
        if (TField* field = FDataSet->FindField(name))
            field->SetValue(Value(name));
    // What is in the row now is what the widgets show.
    for (TEntry& entry : FEntries)
        if (entry.Widget && changed.contains(entry.Field))
            entry.Clean = entry.Read();
    return changed;
}

QVariant TRecordBinding::Value(const QString& AField) const
{
    for (const TEntry& entry : FEntries)
        if (entry.Field == AField && entry.Widget)
            return entry.Read();
    return QVariant();
}

void TRecordBinding::SetValue(const QString& AField, const QVariant& AValue)
{
    QWidget* first = nullptr;
    for (TEntry& entry : FEntries)
        if (entry.Field == AField && entry.Widget) {
            entry.Write(AValue);
            if (!first)
                first = entry.Widget;
        }
    if (first)
        emit Changed(AField);
}

QWidget* TRecordBinding::Widget(const QString& AField) const
{
    for (const TEntry& entry : FEntries)
        if (entry.Field == AField)
            return entry.Widget;
    return nullptr;
}

QStringList TRecordBinding::Fields() const
{
    QStringList result;
    for (const TEntry& entry : FEntries)
        if (!result.contains(entry.Field))
            result << entry.Field;
    return result;
}

void TRecordBinding::WidgetEdited(const QString& AField, QWidget* AFrom)
{
    if (FLoading)
        return;
    // The other editors of the same field follow, so every one of them shows the edit.
    QVariant value;
    for (const TEntry& entry : FEntries)
        if (entry.Widget == AFrom)
            value = entry.Read();
    FLoading = true;
    for (TEntry& entry : FEntries)
        if (entry.Field == AField && entry.Widget && entry.Widget != AFrom)
            entry.Write(value);
    FLoading = false;
    emit Changed(AField);
}
