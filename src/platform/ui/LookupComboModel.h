#pragma once

#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class QComboBox;
class TDataSet;

// The choices of a drop-down taken from a lookup list: one row per visible row of the
// dataset, its text from AListField (Qt::DisplayRole, and as Qt::ToolTipRole for a list
// too narrow to show it whole) and its key from AKeyField (Qt::UserRole).
//
// The bound value is the key the control stands for (a record's COU_ID, say). It
// belongs to the control, not to the list: when the list is reopened, refilled or
// loses the row, the bound value stays as it was, and as soon as the list holds that
// key again the attached combo box shows it again. Only a pick by the user or
// SetBoundValue changes it.
//
// Ownership: does not own the dataset and follows it while it lives. Threading:
// user-interface thread only, like the dataset.
class TLookupComboModel : public QAbstractListModel
{
    Q_OBJECT
public:
    TLookupComboModel(TDataSet* AList, const QString& AKeyField, const QString& AListField, QObject* AParent = nullptr);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

    QVariant KeyValue(int ARow) const;
    QString Text(int ARow) const;
    // Row holding AKey; -1 when the list does not hold it (or AKey is null).
    int RowOfKey(const QVariant& AKey) const;

    QVariant BoundValue() const { return FBoundValue; }
    void SetBoundValue(const QVariant& AValue);
    // Row of the bound value in the list as it is now; -1 when it is not there.
    int BoundRow() const { return RowOfKey(FBoundValue); }

    // Shows the list in ACombo, keeps its selection on the bound value and takes the
    // user's picks as the new bound value. One combo box at a time.
    void AttachComboBox(QComboBox* ACombo);

signals:
    // The bound value changed by a pick or by SetBoundValue (never by a reload).
    void BoundValueChanged(const QVariant& AValue);

private:
    struct TChoice
    {
        QVariant Key;
        QString Text;
    };
    void Reload();
    void ShowBoundRow();
    void ComboIndexChanged(int AIndex);

    QPointer<TDataSet> FList;
    QString FKeyField;
    QString FListField;
    QVector<TChoice> FChoices;
    QVariant FBoundValue;
    QPointer<QComboBox> FCombo;
    QMetaObject::Connection FComboConnection;
    // Set while the model or the combo box is being brought in line with the list, so
    // the combo box's own index changes are not taken as the user's picks.
    bool FSyncing = false;
};
