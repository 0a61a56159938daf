#pragma once

#include <QComboBox>
#include <QVariant>

class QStandardItemModel;

// A drop-down whose list is a set of check boxes: each item has a full description
// (shown in the list), a short description (shown in the edit part when checked) and
// a tag. Clicking an item in the open list (press and release on it) checks or unchecks
// it and leaves the list open; the click that opens the list checks nothing. The edit part shows the checked items'
// short descriptions, or a single blank when none is checked, and the same text is the tooltip so a long choice can be
// read. Items such as "(all)" are the caller's business. User-interface thread only.
class TCheckListDropDown : public QComboBox
{
    Q_OBJECT
public:
    explicit TCheckListDropDown(QWidget* AParent = nullptr);

    // Empty short description: the description is shown.
    int AddItem(
        const QString& ADescription, const QString& AShortDescription = QString(), const QVariant& ATag = QVariant());
    void ClearItems();
    int ItemCount() const { return count(); }
    QString Description(int AIndex) const;
    QVariant Tag(int AIndex) const;

    bool Checked(int AIndex) const;
    void SetChecked(int AIndex, bool AValue);
    void ClearChecks();
    QList<int> CheckedIndexes() const;
    QStringList CheckedDescriptions() const;
    QVariantList CheckedTags() const;
    // What the edit part shows.
    QString DisplayText() const;

    void showPopup() override;

signals:
    // A check changed (by the user or by code), once per change.
    void CheckedChanged();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void ChecksChanged();
    QStandardItemModel* FItems;
    // The row a press in the open list was made on; -1 when none was.
    int FPressedRow = -1;
};
