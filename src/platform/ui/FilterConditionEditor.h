#pragma once

#include "platform/ui/FilterConditions.h"

#include <QWidget>

// An editor of filter conditions: a group with the choice of matching all or any of
// its lines, "Not", "Add Condition", "Add Group", and groups nested in it the same way;
// one line per condition (item, operator, value) with a remove button. Yields the SQL
// filter text and a readable caption, and keeps its conditions as bytes.
// A widget; owns its groups and lines. User-interface thread only.
class TFilterConditionEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TFilterConditionEditor(QWidget* AParent = nullptr);

    void SetItems(const QList<TFilterItem>& AItems);
    const QList<TFilterItem>& Items() const { return FItems; }

    TFilterConditions Conditions() const;
    void SetConditions(const TFilterConditions& AConditions);
    // Adds a line to the outer group for the first item (or the given one) and
    // returns its index there; -1 without items.
    int AddCondition(const QString& AFieldName = QString());
    // Conditions of the outer group (nested groups not counted).
    int ConditionCount() const;
    void Clear();

    QString FilterText() const;
    QString FilterCaption() const;
    // See FilterConditionsError; a dialog checks it before it accepts.
    QString ValidationError() const;
    QByteArray SaveToBytes() const;
    // False for bytes that are not a saved condition list; the editor is then empty
    // and LoadError() tells why.
    bool LoadFromBytes(const QByteArray& ABytes);
    QString LoadError() const { return FLoadError; }

signals:
    void Changed();

private:
    class TLine;
    class TGroup;
    friend class TLine;
    friend class TGroup;
    QString NextName(const QString& APrefix);

    QList<TFilterItem> FItems;
    TGroup* FRoot;
    int FNameCounter = 0;
    QString FLoadError;
};
