#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TDataSet;
class TLookupComboModel;
class TNullableDateEdit;

// Binds the editing widgets of a form to the fields of one dataset's current row.
//
// The widgets are the edit buffer: Load() fills them from the row and remembers what each
// showed; what the user types stays in the widgets until Commit() writes the values that
// differ into the row (putting it into edit state first). Nothing reaches the row
// between those calls, so a form decides when its edits become the record's: before a
// save, a move, a cancel and a close. Revert() puts the loaded values back.
//
// Several widgets may edit one field; a change in one is copied into the others at once.
// Read-only labels show their field and never count as a change.
//
// Ownership: owns nothing; the widgets and the dataset must outlive their use here.
// User-interface thread only.
class TRecordBinding : public QObject
{
    Q_OBJECT
public:
    explicit TRecordBinding(QObject* AParent = nullptr);

    void SetDataSet(TDataSet* ADataSet) { FDataSet = ADataSet; }
    TDataSet* DataSet() const { return FDataSet; }

    // Text of at most AMaxLength characters; empty text is a null value.
    void BindText(QLineEdit* AEdit, const QString& AField, int AMaxLength);
    void BindMemo(QPlainTextEdit* AEdit, const QString& AField, int AMaxLength);
    // An editable combo box whose text is the value. AItems, when given, fill its list;
    // with AItemsOnly the value is one of them: a typed text that spells an item (in any
    // case) becomes the item when the user leaves the box, and any other is refused in
    // words, the box showing its value again.
    void BindComboText(QComboBox* ACombo, const QString& AField, int AMaxLength, const QStringList& AItems = {},
        bool AItemsOnly = false);
    // A drop-down list of a lookup model: the value is the key of the chosen row.
    void BindLookup(QComboBox* ACombo, TLookupComboModel* AModel, const QString& AField);
    // Checked -1, unchecked 0; a null value shows unchecked.
    void BindCheck(QCheckBox* ABox, const QString& AField);
    void BindDate(TNullableDateEdit* AEdit, const QString& AField);
    // A whole number of at most ADigits digits, shown with thousands separators.
    void BindInteger(QLineEdit* AEdit, const QString& AField, int ADigits);
    // A year of a record, typed as every year is (SetYearInput), shown without a thousands
    // separator.
    void BindYear(QLineEdit* AEdit, const QString& AField);
    // An amount of at most ADigits whole digits and two decimals, shown with thousands
    // separators and the currency text (SetCurrency).
    void BindMoney(QLineEdit* AEdit, const QString& AField, int ADigits);
    void BindLabel(QLabel* ALabel, const QString& AField);

    void SetCurrency(const QString& ACurrency);

    // The current row into the widgets; the buffer is clean afterwards.
    void Load();
    // Widgets back to the values Load() put in.
    void Revert();
    bool Modified() const;
    QStringList ModifiedFields() const;
    // Writes every changed value into the current row (Edit() first when it is browsed).
    // Returns the fields written.
    QStringList Commit();

    // The value the first widget of AField holds now (null when none is bound).
    QVariant Value(const QString& AField) const;
    // Puts AValue into every widget of AField, as if typed.
    void SetValue(const QString& AField, const QVariant& AValue);
    QWidget* Widget(const QString& AField) const;
    QStringList Fields() const;

signals:
    // A widget's value was changed by the user (or SetValue), not by Load or Revert.
    void Changed(const QString& AField);

private:
    struct TEntry
    {
        QString Field;
        QPointer<QWidget> Widget;
        bool ReadOnly = false;
        std::function<QVariant()> Read;
        std::function<void(const QVariant&)> Write;
        QVariant Clean = {}; // what Load() read back from the widget; the Bind calls leave it out
    };
    void Add(TEntry AEntry);
    void WidgetEdited(const QString& AField, QWidget* AFrom);
    static bool SameValue(const QVariant& A, const QVariant& B);

    QPointer<TDataSet> FDataSet;
    QVector<TEntry> FEntries;
    QString FCurrency;
    bool FLoading = false;
};
