/*
 * Runs a modal report designer with three panes. On the left is a draggable list of field names,
 * in the middle a graphics view of the page scene, and on the right a scrolling property panel.
 * The model owns the template and its undo stack. The scene shows the model and holds the
 * selection. The toolbar actions call model methods, and the model's signals refresh the title,
 * the file label and which bands can be added. New, Open and closing all go through AskToSave,
 * which may save before the current template is dropped.
 */
#include "platform/report/ReportDesignerWindow.h"

#include "platform/report/ReportDesignerPageSetup.h"
#include "platform/report/ReportDesignerPropertyPanel.h"
#include "platform/report/ReportDesignerScene.h"
#include "platform/ui/MessageService.h"

#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Drags its fields by name, for the designer's page to turn them into field texts.
class TReportFieldList : public QListWidget
{
public:
    // The list only starts drags and never accepts drops; single selection means one field is
    // dragged at a time.
    TReportFieldList()
    {
        setObjectName(QStringLiteral("lstReportFields"));
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    QStringList mimeTypes() const override { return { ReportFieldMimeType }; }

    // No items gives no drag data. Otherwise the first item's text is sent as UTF-8 under
    // ReportFieldMimeType, which the page reads back as a field name.
    QMimeData* mimeData(const QList<QListWidgetItem*>& AItems) const override
    {
        if (AItems.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setData(ReportFieldMimeType, AItems.first()->text().toUtf8());
        return data;
    }
};

// Shared by the Open and Save As dialogs; %1 takes ReportTemplateExtension, so only files with
// that suffix are listed.
const QString TemplateFilter = QObject::tr("Report templates (*%1)").arg(ReportTemplateExtension);

} // namespace

// The model is made first, with the dialog as its parent, because the scene and the property panel
// are both built on it.
TReportDesigner::TReportDesigner(QWidget* AParent)
    : QDialog(AParent)
    , FModel(new TReportDesignerModel(this))
{
    setObjectName(QStringLiteral("frmReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    FScene = new TReportDesignerScene(FModel, this);
    FView = new QGraphicsView(FScene);
    FView->setObjectName(QStringLiteral("viewReportPage"));
    FView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FView->setAcceptDrops(true);
    FView->setRenderHint(QPainter::Antialiasing);
    // Millimetres of the scene shown at their real size on the screen.
    const qreal pixelsPerMillimetre = FView->logicalDpiX() / 25.4;
    FView->setTransform(QTransform::fromScale(pixelsPerMillimetre, pixelsPerMillimetre));
    FFields = new TReportFieldList;
    FProperties = new TReportDesignerPropertyPanel(FModel);
    auto* propertyScroll = new QScrollArea;
    propertyScroll->setWidget(FProperties);
    propertyScroll->setWidgetResizable(true);
    auto* splitter = new QSplitter;
    splitter->addWidget(FFields);
    splitter->addWidget(FView);
    splitter->addWidget(propertyScroll);
    // Only the page view, at index 1, takes extra width when the dialog grows. It starts with 160,
    // 560 and 380 pixels for fields, page and properties.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 160, 560, 380 });
    FFileLabel = new QLabel;
    FFileLabel->setTextFormat(Qt::PlainText); // a file name
    FFileLabel->setObjectName(QStringLiteral("lblReportFile"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* toolBar = new QToolBar;
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(FFileLabel);
    setLayout(layout);
    // The actions belong to the dialog itself, so their shortcuts work anywhere in it. The toolbar
    // then shows that same list in the same order.
    BuildActions();
    toolBar->addActions(actions());
    // An action that carries a menu, as the Band action does, gets a button that opens the menu on
    // a plain click.
    for (QAction* action : actions())
        if (action->menu())
            if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);

    // The scene decides what is selected; whenever it reports a move, the panel is shown the
    // selected object and band.
    connect(FScene, &TReportDesignerScene::SelectionMoved, this,
        [this] { FProperties->ShowSelection(FScene->SelectedObject(), FScene->SelectedBand()); });
    // After an object is placed, every tool is unchecked, so a tool places one object per click.
    // Unchecking also clears the scene's insert kind through each tool's toggled handler.
    connect(FScene, &TReportDesignerScene::ObjectInserted, this, [this] {
        for (QAction* action : FToolActions)
            action->setChecked(false);
    });
    // The title follows both a new file name and the undo stack's clean state, and the clean state
    // drives the modified mark.
    connect(FModel, &TReportDesignerModel::FileNameChanged, this, &TReportDesigner::UpdateTitle);
    connect(FModel->UndoStack(), &QUndoStack::cleanChanged, this, &TReportDesigner::UpdateTitle);
    resize(1100, 750);
    // Starting with a new template fills the title and the file label before the dialog is first
    // shown.
    NewTemplate();
}

// The order of addAction calls here is the order of the toolbar.
void TReportDesigner::BuildActions()
{
    // Separators are actions too, so they appear in the toolbar at exactly these places.
    auto addSeparator = [this] {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        addAction(separator);
    };
    // Makes an action, connects its slot and adds it. It returns the action so the caller can set
    // more on it, as Save sets its object name.
    auto add = [this](const QString& AText, const QKeySequence& AKey, auto ASlot) {
        auto* action = new QAction(AText, this);
        action->setShortcut(AKey);
        connect(action, &QAction::triggered, this, ASlot);
        addAction(action);
        return action;
    };
    // New first asks about unsaved changes; Cancel, or a save that fails, keeps the current
    // template.
    add(tr("New"), QKeySequence::New, [this] {
        if (AskToSave())
            NewTemplate();
    });
    add(tr("Open..."), QKeySequence::Open, [this] { OpenWithDialog(); });
    add(tr("Save"), QKeySequence::Save, [this] { Save(); })->setObjectName(QStringLiteral("acnReportSave"));
    add(tr("Save As..."), QKeySequence::SaveAs, [this] { SaveAs(); });
    addSeparator();

    // The undo stack's own actions enable themselves and update their text as commands are pushed
    // and undone.
    QAction* undo = FModel->UndoStack()->createUndoAction(this, tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    addAction(undo);
    QAction* redo = FModel->UndoStack()->createRedoAction(this, tr("Redo"));
    redo->setShortcut(QKeySequence::Redo);
    addAction(redo);
    add(tr("Delete"), QKeySequence::Delete, [this] { DeleteSelection(); });
    // An empty key sequence gives Page Setup no shortcut.
    add(tr("Page Setup..."), QKeySequence(), [this] { EditPageSetup(); });
    addSeparator();

    auto* bands = new QMenu(this);
    bands->setObjectName(QStringLiteral("mnuReportBands"));
    // The menu lists the kinds in this order. Each action stores its kind as an int so
    // UpdateBandActions can check it later.
    for (const TReportBandKind kind : { TReportBandKind::ReportTitle, TReportBandKind::PageHeader,
             TReportBandKind::GroupHeader, TReportBandKind::MasterData, TReportBandKind::GroupFooter,
             TReportBandKind::PageFooter, TReportBandKind::Summary }) {
        QAction* action = bands->addAction(ReportBandCaption(kind));
        action->setData(int(kind));
        connect(action, &QAction::triggered, this, [this, kind] { AddBand(kind); });
        FBandActions << action;
    }
    // Only the bands the template can still hold are offered.
    connect(FModel, &TReportDesignerModel::Changed, this, &TReportDesigner::UpdateBandActions);
    // The Band action has no slot of its own; it only holds the menu.
    auto* band = new QAction(tr("Band"), this);
    band->setMenu(bands);
    addAction(band);

    auto* tools = new QActionGroup(this);
    // At most one tool is checked at a time, and clicking the checked tool again leaves no tool
    // checked.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<QString, TReportObjectKind> kinds[] = {
        { tr("Text"), TReportObjectKind::Text },
        { tr("Picture"), TReportObjectKind::Picture },
        { tr("Line"), TReportObjectKind::Line },
        { tr("Rectangle"), TReportObjectKind::Rectangle },
    };
    for (const auto& [text, kind] : kinds) {
        auto* action = new QAction(text, tools);
        action->setCheckable(true);
        action->setToolTip(tr("%1: click on a band to place it").arg(text));
        // When a tool is switched off, the insert kind is cleared only if it is still this tool's
        // kind. Switching from Text to Line therefore ends with Line, whichever order the group
        // sends the two toggles in.
        connect(action, &QAction::toggled, this, [this, kind = kind](bool AOn) {
            if (AOn)
                FScene->SetInsertKind(kind);
            else if (FScene->InsertKind() == kind)
                FScene->SetInsertKind(std::nullopt);
        });
        addAction(action);
        FToolActions << action;
    }
}

// Replaces the whole list; these names are what can be dragged and what AddBand offers as group
// conditions.
void TReportDesigner::SetFieldNames(const QStringList& AFieldNames)
{
    FFields->clear();
    FFields->addItems(AFieldNames);
}

// Only EReportError is caught and shown. The title is refreshed only after a successful open.
bool TReportDesigner::OpenTemplate(const QString& AFileName)
{
    try {
        FModel->Open(AFileName);
        UpdateTitle();
        return true;
    } catch (const EReportError& error) {
        ShowError(error.Message());
        return false;
    }
}

void TReportDesigner::NewTemplate()
{
    FModel->NewReport();
    UpdateTitle();
}

// An empty file name means the template was never saved, so the user is asked for one.
// TemplateSaved is emitted only after the model saved without error.
bool TReportDesigner::Save()
{
    if (FModel->FileName().isEmpty())
        return SaveAs();
    try {
        FModel->Save();
        emit TemplateSaved(FModel->FileName());
        return true;
    } catch (const EReportError& error) {
        ShowError(error.Message());
        return false;
    }
}

bool TReportDesigner::SaveAs()
{
    // A new template proposes "New report" plus the extension. Otherwise the file name part of the
    // save target is used, placed in FFolder, so a target like /x/Invoice plus the extension
    // proposes Invoice plus the extension inside FFolder.
    const QString proposed = FModel->FileName().isEmpty() ? tr("New report") + ReportTemplateExtension
                                                          : QFileInfo(FModel->SaveTarget()).fileName();
    QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save Report Template"), QDir(FFolder).filePath(proposed), TemplateFilter);
    // A cancelled dialog returns an empty name, and nothing is saved.
    if (fileName.isEmpty())
        return false;
    // A name typed without the extension gets it appended. A name with some other suffix keeps
    // that suffix, with the extension added after it.
    if (!fileName.endsWith(ReportTemplateExtension))
        fileName += ReportTemplateExtension;
    try {
        FModel->SaveAs(fileName);
        emit TemplateSaved(fileName);
        return true;
    } catch (const EReportError& error) {
        ShowError(error.Message());
        return false;
    }
}

void TReportDesigner::OpenWithDialog()
{
    // Cancelling the save question leaves the current template open and shows no file dialog.
    if (!AskToSave())
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Report Template"), FFolder, TemplateFilter);
    if (!fileName.isEmpty())
        OpenTemplate(fileName);
}

void TReportDesigner::UpdateBandActions()
{
    // Runs on every model change, so each menu entry is enabled exactly while the template can
    // still take that kind of band.
    for (QAction* action : FBandActions)
        action->setEnabled(ReportTemplateCanAddBand(FModel->Template(), TReportBandKind(action->data().toInt())));
}

void TReportDesigner::AddBand(TReportBandKind AKind)
{
    // A kind the template cannot take adds nothing.
    if (!ReportTemplateCanAddBand(FModel->Template(), AKind))
        return;
    TReportBand band;
    band.Kind = AKind;
    if (AKind == TReportBandKind::GroupHeader) {
        // A group needs the field it groups by; without one the template could not be saved.
        QStringList conditions;
        // Each field is offered in the dataset's bracket form. For example, dataset Orders and
        // field Customer give [Orders."Customer"]. The dialog is editable, so any other expression
        // can be typed, and an empty field list still allows typing.
        for (int i = 0; i < FFields->count(); ++i)
            conditions << QStringLiteral("[%1.\"%2\"]").arg(FModel->Template().DataSetName, FFields->item(i)->text());
        bool ok = false;
        band.Condition = QInputDialog::getItem(
            this, tr("Group Header"), tr("Start a new group when this changes:"), conditions, 0, true, &ok)
                             .trimmed();
        // A cancelled dialog or a blank condition adds no band.
        if (!ok || band.Condition.isEmpty())
            return;
    }
    // A new master data band starts 6 high and every other band 10. The returned index lets the
    // scene select the new band at once.
    const int index = FModel->AddBand(AKind, AKind == TReportBandKind::MasterData ? 6 : 10, band.Condition);
    FScene->SelectBand(index);
}

void TReportDesigner::DeleteSelection()
{
    // A selected object takes precedence over a selected band. A negative band index means nothing
    // is selected, so the call does nothing.
    const TReportObjectRef object = FScene->SelectedObject();
    if (object.IsValid())
        FModel->RemoveObject(object);
    else if (FScene->SelectedBand() >= 0)
        FModel->RemoveBand(FScene->SelectedBand());
}

void TReportDesigner::EditPageSetup()
{
    // The dialog starts from the current page setup, and only on OK is the edited setup handed to
    // the model.
    TReportPageSetupDialog dialog(FModel->Template().Page, this);
    if (dialog.exec() == QDialog::Accepted)
        FModel->SetPageSetup(dialog.PageSetup());
}

bool TReportDesigner::AskToSave()
{
    // The result tells the caller whether it may go on. Yes goes on only if the save succeeds, No
    // goes on and drops the changes, and Cancel stops.
    if (!FModel->IsModified())
        return true;
    const int answer = TMessageService::Show(TMsgDlgType::mtConfirmation,
        tr("The report template has changed. Save the changes?"), mbYes | mbNo | mbCancel, this);
    if (answer == mrYes)
        return Save();
    return answer == mrNo;
}

void TReportDesigner::reject()
{
    // QDialog routes Escape and the window's close button here, so unsaved changes are asked about
    // before the dialog closes.
    if (AskToSave())
        QDialog::reject();
}

void TReportDesigner::UpdateTitle()
{
    const QString name
        = FModel->FileName().isEmpty() ? tr("New report") : ReportTemplateDisplayName(FModel->FileName());
    // The [*] placeholder makes Qt show the modified mark only while setWindowModified is true.
    setWindowTitle(tr("Report Designer - %1[*]").arg(name));
    setWindowModified(FModel->IsModified());
    // The label shows the full path with the platform's separators, unlike the shorter display
    // name in the title.
    FFileLabel->setText(
        FModel->FileName().isEmpty() ? tr("Not saved yet") : QDir::toNativeSeparators(FModel->FileName()));
}

void TReportDesigner::ShowError(const QString& AMessage)
{
    TMessageService::Warning(AMessage, this);
}
