#pragma once

#include "collection/MultiEditRules.h"

#include <QDialog>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QTabWidget;
class QStatusBar;
class TRibbon;
class TLookupComboModel;

// "Multi Edit": a form of field editors, each with a tick box that marks the field to be
// written into every selected record of the Collection window, the flag boxes and the
// picture removals. It only collects the choice (Choice()); the Collection window edits
// and saves the records (RunMultiEdit).
//
// Ownership: created for one run by the Collection window, freed after it. The lookup
// lists belong to DMVeloraList; a closed one opens on the first key or mouse press in its
// box. User-interface thread only.
class TfrmVeloraCollectionMultiEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraCollectionMultiEdit(QWidget* AParent = nullptr);

    // The column of the first editor with ANumber; empty when none.
    QString GetFieldName(int ANumber) const;
    // The typed value of the editor with ANumber: text for texts and lists, the country's
    // ID, a whole number, an amount, a date; null when the editor is empty or missing.
    QVariant GetEditValue(int ANumber) const;
    // The ticked fields with their values and the ticked flag and picture boxes.
    TMultiEditChoice Choice() const;

    // Empties every editor of both pages and unticks every box.
    void acnClearAllExecute();

    // Controls of a field by its number; null when there is none.
    QCheckBox* TickBox(int ANumber) const;
    QWidget* Editor(int ANumber) const;
    // Sets an editor's value as the user would type or pick it (tests, Clear All).
    void SetEditText(int ANumber, const QString& AText);
    QCheckBox* FlagBox(int AFlag) const { return FFlagBoxes.value(AFlag); }

    QAction* acnSaveClose;
    QAction* acnCancelClose;
    QAction* acnClearAll;
    TRibbon* dxRibbon;
    QTabWidget* PC1;
    QStatusBar* stbMain;
    QCheckBox* chkRemovePrimaryImages;
    QCheckBox* chkRemoveAdditionalImages;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TEntry
    {
        const TMultiEditField* Field;
        QCheckBox* Tick;
        QWidget* Editor;
        TLookupComboModel* Model; // lookups only
    };
    QWidget* CreatePage(int APage);
    QWidget* CreateEditor(const TMultiEditField& AField, QWidget* AParent, TLookupComboModel*& AModel);
    const TEntry* Entry(int ANumber) const;
    QString EditorText(const TEntry& AEntry) const;
    // The pairing: a value typed ticks its box, an emptied editor unticks it, and a box
    // unticked by hand empties its editor.
    void EditorChanged(const TEntry& AEntry);
    void TickToggled(const TEntry& AEntry, bool AChecked);
    void ClearEditor(const TEntry& AEntry);

    QVector<TEntry> FEntries;
    QVector<QCheckBox*> FFlagBoxes;
    QString FCurrency;
    bool FPairing = false;
};
