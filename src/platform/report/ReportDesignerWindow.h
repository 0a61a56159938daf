#pragma once

#include "platform/report/ReportDesignerModel.h"

#include <QDialog>

class QAction;
class QGraphicsView;
class QLabel;
class QListWidget;
class TReportDesignerPropertyPanel;
class TReportDesignerScene;

// The report designer: the page with its bands and objects, a toolbox, the caller's field
// list, the property panel, page setup, undo and redo, Save and Save As. What the fields
// are, where Save writes and which folder the file dialogs open are the caller's: a
// program's own templates may live in a read-only folder.
class TReportDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TReportDesigner(QWidget* AParent = nullptr);

    TReportDesignerModel* Model() const { return FModel; }
    TReportDesignerScene* Scene() const { return FScene; }
    QGraphicsView* View() const { return FView; }

    // The fields of the template's dataset; dragged onto a band they become field texts.
    void SetFieldNames(const QStringList& AFieldNames);
    void SetSaveTarget(TReportDesignerModel::TSaveTarget ATarget) { FModel->SetSaveTarget(std::move(ATarget)); }
    // Where Open and Save As start.
    void SetFolder(const QString& AFolder) { FFolder = AFolder; }

    // Opens a template; a failure is shown to the user and gives false.
    bool OpenTemplate(const QString& AFileName);
    void NewTemplate();
    // Save writes to the save target, or asks for a file when the template has none yet.
    // Failures are shown; false when nothing was saved.
    bool Save();
    bool SaveAs();

signals:
    void TemplateSaved(const QString& AFileName);

public slots:
    void reject() override; // asks before unsaved changes are dropped

private:
    void BuildActions();
    void AddBand(TReportBandKind AKind);
    void UpdateBandActions();
    void DeleteSelection();
    void EditPageSetup();
    void OpenWithDialog();
    bool AskToSave();
    void UpdateTitle();
    void ShowError(const QString& AMessage);

    TReportDesignerModel* FModel;
    TReportDesignerScene* FScene;
    QGraphicsView* FView;
    QListWidget* FFields;
    TReportDesignerPropertyPanel* FProperties;
    QLabel* FFileLabel;
    QString FFolder;
    QList<QAction*> FToolActions;
    QList<QAction*> FBandActions; // the Band menu, each with its TReportBandKind as data
};
