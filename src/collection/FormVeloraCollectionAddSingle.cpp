/*
 * Edits one collection record of a page data set, together with its keyword links, pictures and
 * status marks, which sit in side data sets owned by the dialog. SetDataSet binds the page and
 * follows its current row; a program-made show runs FormShow, which resets the flags, reopens the
 * side lists, loads the fields and may turn the new record into a copy. The save, cancel and
 * navigation actions first make the focused control hand over its value, then call SaveRecord,
 * then reload through EditCurrent. Moves the editor makes itself run under a TOwnMove guard, so
 * PageRowChanged reacts only to moves made elsewhere. Lookup combo boxes get their lists only on
 * first focus, click or key.
 */
#include "collection/FormVeloraCollectionAddSingle.h"

#include "browse/CollectionDataSetEvents.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "collection/RecordBinding.h"
#include "collection/RecordPictureList.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDerivedColumns.h"
#include "data/VeloraRecordActions.h"
#include "data/VeloraRecordLinks.h"
#include "framework/TesActions.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFunctions.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/VeloraLinks.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ui/LookupComboModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The list of TDMVeloraList each lookup box offers; its rows hold the column of the same name.
TDMVeloraList::TLookupList LookupListOf(const QString& AColumn)
{
    // Maps each lookup column to its list; for example "LOCATION_ALBUM" gives llAlbum.
    static const QHash<QString, TDMVeloraList::TLookupList> lists = {
        { QStringLiteral("SERIES"), TDMVeloraList::llSeries },
        { QStringLiteral("COLOR"), TDMVeloraList::llColor },
        { QStringLiteral("FORMAT"), TDMVeloraList::llFormat },
        { QStringLiteral("EMISSION"), TDMVeloraList::llEmission },
        { QStringLiteral("POSTMARK"), TDMVeloraList::llPostmark },
        { QStringLiteral("POSTMARK_CITY"), TDMVeloraList::llPostmarkCity },
        { QStringLiteral("ISSUED_BY"), TDMVeloraList::llIssuedBy },
        { QStringLiteral("PERFORATION"), TDMVeloraList::llPerforation },
        { QStringLiteral("SIZE"), TDMVeloraList::llSize },
        { QStringLiteral("PRINTING_TYPE"), TDMVeloraList::llPrintingType },
        { QStringLiteral("PRINTING_BY"), TDMVeloraList::llPrintingBy },
        { QStringLiteral("LOCATION_ALBUM"), TDMVeloraList::llAlbum },
        { QStringLiteral("LOCATION1"), TDMVeloraList::llLocation1 },
        { QStringLiteral("PURCHASE_FROM"), TDMVeloraList::llPurchaseFrom },
        { QStringLiteral("GROUP_NAME"), TDMVeloraList::llGroup },
    };
    // A name missing from the table gets the series list.
    return lists.value(AColumn, TDMVeloraList::llSeries);
}

} // namespace

// Gives an empty string for a null data set or an absent field, so callers can compare IDs without
// checking either first.
QString TfrmVeloraCollectionAddSingle::FieldText(const TDataSet* ADataSet, const char* AField)
{
    const TField* field = ADataSet ? ADataSet->FindField(QString::fromLatin1(AField)) : nullptr;
    return field ? field->AsString() : QString();
}

// The side data sets, their models and the binding are all children of the dialog and go with it.
TfrmVeloraCollectionAddSingle::TfrmVeloraCollectionAddSingle(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("frmVeloraCollectionAddSingle"));
    setWindowTitle(QStringLiteral("Stamp Properties"));
    setMinimumSize(827, 650);

    FBinding = new TRecordBinding(this);
    auto newDataSet = [this](const char* AName) {
        auto* dataSet = new TDataSet(this);
        dataSet->setObjectName(QString::fromLatin1(AName));
        return dataSet;
    };
    tabKeywordsAlready = newDataSet("tabKeywordsAlready");
    tabImages = newDataSet("tabImages");
    tabStatusGroup = newDataSet("tabStatusGroup");
    tabStatusList = newDataSet("tabStatusList");
    tabTemp = newDataSet("tabTemp");
    // Only the keyword and image lists get models for views; the status lists reach the screen
    // through FillStatusTree.
    dsKeywordsAlready = new TDataSetModel(tabKeywordsAlready, this);
    dsImages = new TDataSetModel(tabImages, this);

    // These three callbacks are the default behaviours: links open through OpenLinkOrTell, a
    // keyword pick counts only when its dialog is accepted, and the file chooser offers JPEG files
    // only and gives an empty string when cancelled.
    FOnOpenLink = [this](const QUrl& AUrl) { return OpenLinkOrTell(AUrl, this); };
    FOnPickKeywords = [](TfrmVeloraMultiSelectKeywords& APicker) { return APicker.exec() == QDialog::Accepted; };
    FOnChoosePictureFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe)"));
    };

    CreateActions();
    CreateControls();
}

TfrmVeloraCollectionAddSingle::~TfrmVeloraCollectionAddSingle()
{
    // Drops the page's row signal first, so it cannot reach the editor while the editor is being
    // torn down.
    disconnect(FRowConnection);
}

// Every handler is wrapped by NewGuardedAction or Guarded, so one failing action does not take the
// dialog down with it.
void TfrmVeloraCollectionAddSingle::CreateActions()
{
    using T = TfrmVeloraCollectionAddSingle;
    acnSaveAndClose = NewGuardedAction(this, "acnSaveAndClose", "Save and Close", &T::acnSaveAndCloseExecute);
    acnSaveAndNew = NewGuardedAction(this, "acnSaveAndNew", "Save and New", &T::acnSaveAndNewExecute);
    acnSaveAndNewClone
        = NewGuardedAction(this, "acnSaveAndNewClone", "Save and New (Clone)", &T::acnSaveAndNewCloneExecute);
    acnDelete = NewGuardedAction(this, "acnDelete", "Delete", &T::DeleteRecord);
    acnCancelAndClose = NewGuardedAction(this, "acnCancelAndClose", "Cancel and Close", &T::acnCancelAndCloseExecute);
    acnAddImageFromFile
        = NewGuardedAction(this, "acnAddImageFromFile", "Add Image from File", &T::acnAddImageFromFileExecute);
    acnRemoveImage = NewGuardedAction(this, "acnRemoveImage", "Remove Image", &T::RemoveMainPicture);
    acnAddImageFromDevice
        = NewGuardedAction(this, "acnAddImageFromDevice", "Add Image from Device", &T::acnAddImageFromDeviceExecute);
    acnAddPictureFile2
        = NewGuardedAction(this, "acnAddPictureFile2", "Add Picture from File", &T::acnAddPictureFile2Execute);
    acnRemovePicture2 = NewGuardedAction(this, "acnRemovePicture2", "Remove Picture", &T::RemoveCurrentPicture);
    // The four picture moves share MovePicture and differ only in the position they pass.
    acnPictureFirst
        = NewGuardedAction(this, "acnPictureFirst", "Move Picture to First", [this] { MovePicture(pmFirst); });
    acnPictureUp = NewGuardedAction(this, "acnPictureUp", "Move Picture Up", [this] { MovePicture(pmUp); });
    acnPictureDown = NewGuardedAction(this, "acnPictureDown", "Move Picture Down", [this] { MovePicture(pmDown); });
    acnPictureLast = NewGuardedAction(this, "acnPictureLast", "Move Picture to Last", [this] { MovePicture(pmLast); });
    acnKeywordsAdd = NewGuardedAction(this, "acnKeywordsAdd", "Tag Keywords", &T::acnKeywordsAddExecute);
    acnKeywordsRemove = NewGuardedAction(this, "acnKeywordsRemove", "Remove Tag", &T::acnKeywordsRemoveExecute);
    acnKeywordsEdit = NewGuardedAction(this, "acnKeywordsEdit", "Edit Keywords", &T::acnKeywordsEditExecute);
    acnSave = NewGuardedAction(this, "acnSave", "Save", &T::acnSaveExecute);
    acnCancel = NewGuardedAction(this, "acnCancel", "Cancel", &T::acnCancelExecute);
    // The navigation actions share Navigate, so they are created plain and connected below with
    // their direction.
    acnFirst = NewNamedAction(this, QStringLiteral("acnFirst"), QStringLiteral("First"));
    acnPrior = NewNamedAction(this, QStringLiteral("acnPrior"), QStringLiteral("Previous"));
    acnNext = NewNamedAction(this, QStringLiteral("acnNext"), QStringLiteral("Next"));
    // The last-record action shows no text, only its icon and the tooltip set next.
    acnLast = NewNamedAction(this, QStringLiteral("acnLast"), QString());
    acnLast->setToolTip(QStringLiteral("Last"));
    connect(acnFirst, &QAction::triggered, this, Guarded([this] { Navigate(mvFirst); }));
    connect(acnPrior, &QAction::triggered, this, Guarded([this] { Navigate(mvPrior); }));
    connect(acnNext, &QAction::triggered, this, Guarded([this] { Navigate(mvNext); }));
    connect(acnLast, &QAction::triggered, this, Guarded([this] { Navigate(mvLast); }));
    acnFirst->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    acnPrior->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    acnNext->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    acnLast->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
}

// ---------------------------------------------------------------------------------------

void TfrmVeloraCollectionAddSingle::SetValuesDefault()
{
    // Runs at every show, so no result from an earlier session carries over.
    FChanged = false;
    FCancel = false;
    FOK = false;
    FDeletedCount = 0;
}

void TfrmVeloraCollectionAddSingle::SetDataSet(TDataSet* ADataSet, TCollectionDataSetEvents* AEvents)
{
    // The old connection goes first, so switching pages never leaves two row signals feeding the
    // editor.
    disconnect(FRowConnection);
    FDataSet = ADataSet;
    FEvents = AEvents;
    FBinding->SetDataSet(ADataSet);
    // Without a data set the editor is unbound and follows no row.
    if (ADataSet)
        FRowConnection = connect(ADataSet, &TDataSet::CurrentRowChanged, this, [this] { PageRowChanged(); });
}

// Shows without a nested event loop; the placement is restored before show so the window appears
// at its stored size and place.
void TfrmVeloraCollectionAddSingle::ShowEditor()
{
    setWindowModality(Qt::ApplicationModal);
    RestorePlacement();
    show();
    raise();
    activateWindow();
}

void TfrmVeloraCollectionAddSingle::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Shows the system makes, such as restoring a minimised window, do not reload; otherwise they
    // would throw away the edits in progress.
    if (AEvent->spontaneous())
        return;
    RunGuarded([this] { FormShow(); });
}

// Side lists load before the fields, and cloning comes after both, because CloneRecord inserts and
// then reloads both itself; the lookup texts are set last so they show the values after any copy.
void TfrmVeloraCollectionAddSingle::FormShow()
{
    SetValuesDefault();
    PC1->setCurrentIndex(0);
    dbeImage->clear();
    FbImagesChanged = false;
    FbKeywordsChanged = false;
    FbStatusChanged = false;
    FFinalKeywordsChanged = false;
    FFinalStatusChanged = false;
    // Without settings the ribbon keeps its own scheme and style.
    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }
    SetCurrencyFormat();
    LoadRecordLinks();
    LoadFields();
    if (FClone)
        CloneRecord(FSourceID);
    SetLookupTexts();
    dbeName->setFocus();
}

void TfrmVeloraCollectionAddSingle::SetCurrencyFormat()
{
    // No settings means an empty currency.
    FBinding->SetCurrency(Settings ? Settings->Currency : QString());
}

void TfrmVeloraCollectionAddSingle::LoadFields()
{
    // FLoadedId records which record the controls show; PageRowChanged compares the page's current
    // ID with it.
    const TOwnMove ownMove(this);
    FBinding->Load();
    FLoadedId = FieldText(FDataSet, "ID");
}

void TfrmVeloraCollectionAddSingle::SetLookupTexts()
{
    // Only non-blank values replace a box's text: a value of "  " leaves whatever the box showed.
    if (!FDataSet || !FDataSet->Active())
        return;
    for (const auto& [column, box] : FLookupBoxes) {
        const QVariant value = FBinding->Value(column);
        if (!value.toString().trimmed().isEmpty())
            box->setEditText(value.toString());
    }
}

// Reopens all four side lists for the current record. An ID that is not a number, such as the
// empty one of a fresh insert, binds a null parameter, so the image query finds no rows and no
// status is marked.
void TfrmVeloraCollectionAddSingle::LoadRecordLinks()
{
    if (!FDataSet || !FDataSet->Active() || !DMVelora)
        return;
    const QString id = FieldText(FDataSet, "ID");
    // A record without an ID (none can be read) has no links.
    bool numeric = false;
    const qint64 recordId = id.toLongLong(&numeric);
    const QVariant boundId = numeric ? QVariant(recordId) : QVariant();
    TFbConnection* connection = DMVelora->ADConnection1;
    // Each list is reopened with its controls off, its sort cleared and then its connection,
    // update table, key, SQL and parameters set before it opens; the status queries pass no
    // parameters.
    auto open = [connection](TDataSet* ADataSet, const QString& ASql, const QString& AUpdateTable,
                    const QVariantList& AParams = {}) {
        const TDisableControlsScope off(ADataSet);
        ClearDataSetSort(ADataSet);
        ADataSet->Close();
        ADataSet->SetConnection(connection);
        ADataSet->UpdateTableName = AUpdateTable;
        ADataSet->KeyFields = QStringLiteral("ID");
        ADataSet->SetSQL(ASql);
        ADataSet->Params = AParams;
        ADataSet->Open();
    };
    open(tabKeywordsAlready, RecordKeywordLinksSql(), QStringLiteral("STM_COL_KEY_LINK"), { boundId });
    // New link rows draw their IDs from this generator.
    tabKeywordsAlready->GeneratorName = QStringLiteral("STM_COL_KEY_LINK_ID_GEN");
    // Tagged keywords take their place by name among the others.
    tabKeywordsAlready->AddIndex(QStringLiteral("SortFields"), QStringLiteral("KEY_NAME"));
    tabKeywordsAlready->SetIndexName(QStringLiteral("SortFields"));
    // A negative column, as for a name the model lacks, falls back to the first column.
    dbgKeywords->setModelColumn(qMax(0, dsKeywordsAlready->ColumnOf(QStringLiteral("KEY_NAME"))));
    open(tabImages, QStringLiteral("SELECT * FROM STM_IMAGE WHERE (COL_ID = ?) ORDER BY POS"),
        QStringLiteral("STM_IMAGE"), { boundId });
    tabImages->GeneratorName = QStringLiteral("STM_IMAGE_ID_GEN");
    tabImages->AddIndex(QStringLiteral("SortFields"), QStringLiteral("POS"));
    tabImages->SetIndexName(QStringLiteral("SortFields"));
    // Only groups holding at least one non-group status are listed.
    open(tabStatusGroup,
        QStringLiteral("SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1) AND    (STAT.ID IN "
                       "(SELECT GROUP_ID FROM STM_STATUS WHERE (IS_GROUP = 0) GROUP BY STM_STATUS.GROUP_ID)) ORDER BY "
                       "   STAT.POS "),
        QStringLiteral("STM_STATUS"));
    tabStatusGroup->AddIndex(QStringLiteral("SortFields"), QStringLiteral("POS"));
    tabStatusGroup->SetIndexName(QStringLiteral("SortFields"));
    // CHECKED is not stored; it starts at 0 for each status and is set below for those the record
    // carries.
    open(tabStatusList,
        QStringLiteral("SELECT    STAT.*, CAST(0 AS INTEGER) AS CHECKED FROM    STM_STATUS AS STAT WHERE    "
                       "(STAT.IS_GROUP = 0)ORDER BY    STAT.GROUP_ID, STAT.POS "),
        QStringLiteral("STM_STATUS"));
    if (TField* checked = tabStatusList->FindField(QStringLiteral("CHECKED")))
        checked->SetDisplayOnly(true);
    tabStatusList->AddIndex(QStringLiteral("SortFields"), QStringLiteral("GROUP_ID;POS"));
    tabStatusList->SetIndexName(QStringLiteral("SortFields"));
    // Each status ID of the record is looked up in the list and marked with 1; an ID not in the
    // list is skipped.
    if (numeric)
        for (const qint64 status : RecordStatusIds(*connection, recordId))
            if (tabStatusList->Locate(QStringLiteral("ID"), status)) {
                tabStatusList->Edit();
                tabStatusList->FieldByName(QStringLiteral("CHECKED"))->SetValue(1);
                tabStatusList->Post();
            }
    // FillStatusTree returns the list to the bookmark taken here, so the first row stays current
    // after it.
    tabStatusList->First();
    FillStatusTree();

    // The list sorted by POS starts at its first picture, which ShowMainPicture shows as the main
    // one.
    tabImages->First();
    ShowMainPicture();
    ShowCurrentPicture();

    const QString added = FieldText(FDataSet, "RECORD_ADDED");
    const QString lastEdit = FieldText(FDataSet, "RECORD_LAST_EDIT");
    // A blank date leaves its status panel empty rather than showing a bare label.
    stbPanel0->setText(added.isEmpty() ? QString() : QStringLiteral("Record Added") + QStringLiteral(": ") + added);
    stbPanel1->setText(
        lastEdit.isEmpty() ? QString() : QStringLiteral("Record Last Edit") + QStringLiteral(": ") + lastEdit);
}

void TfrmVeloraCollectionAddSingle::FillStatusTree()
{
    // Signals are blocked so setting the check states while building does not fire the tree's
    // change handlers.
    const QSignalBlocker blocker(tlStatus);
    tlStatus->clear();
    const TBookmark mark = tabStatusList->GetBookmark();
    // Builds one bold, non-selectable node per group and scans the whole status list for its
    // children. For example groups A (ID 1) and B (ID 2) with status x (group 1, CHECKED 1) and y
    // (group 2, CHECKED 0) give A with x ticked and B with y unticked.
    for (tabStatusGroup->First(); !tabStatusGroup->Eof(); tabStatusGroup->Next()) {
        auto* group
            = new QTreeWidgetItem(tlStatus, { tabStatusGroup->FieldByName(QStringLiteral("NAME"))->AsString() });
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        group->setFlags(Qt::ItemIsEnabled);
        const QVariant groupId = tabStatusGroup->FieldByName(QStringLiteral("ID"))->AsVariant();
        for (tabStatusList->First(); !tabStatusList->Eof(); tabStatusList->Next()) {
            if (tabStatusList->FieldByName(QStringLiteral("GROUP_ID"))->AsVariant() != groupId)
                continue;
            auto* status
                = new QTreeWidgetItem(group, { tabStatusList->FieldByName(QStringLiteral("NAME"))->AsString() });
            // The status ID travels with its node in UserRole.
            status->setData(0, Qt::UserRole, tabStatusList->FieldByName(QStringLiteral("ID"))->AsVariant());
            status->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            status->setCheckState(0,
                tabStatusList->FieldByName(QStringLiteral("CHECKED"))->AsInteger() == 1 ? Qt::Checked : Qt::Unchecked);
        }
        // A group left without children gets a plain placeholder line.
        if (group->childCount() == 0)
            new QTreeWidgetItem(group, { QStringLiteral("<No records in this group>") });
        group->setExpanded(true);
    }
    tabStatusList->GotoBookmark(mark);
}

// ---------------------------------------------------------------------------------------

void TfrmVeloraCollectionAddSingle::CommitEdits()
{
    // Moving the focus to the hidden dbeTempEdit makes the control being edited finish its edit
    // before the binding commits.
    QWidget* had = QApplication::focusWidget();
    // The control being edited hands over what it holds (a validator's fix-up included).
    if (had && had != dbeTempEdit && isAncestorOf(had))
        dbeTempEdit->setFocus();
    // Commits only when there is a record to write to: a non-empty page or one being inserted.
    if (FDataSet && FDataSet->Active() && (!FDataSet->IsEmpty() || FDataSet->State() == dsInsert))
        FBinding->Commit();
    // The focus returns to where it was, or to the name field when that control has since been
    // disabled or hidden.
    if (had && isAncestorOf(had) && had != dbeTempEdit)
        had->isEnabled() && had->isVisible() ? had->setFocus() : dbeName->setFocus();
}

void TfrmVeloraCollectionAddSingle::DiscardEdits()
{
    // The controls are reverted before the page cancels, so none of them still holds a value for
    // the record being dropped.
    FBinding->Revert();
    if (!FDataSet || !FDataSet->Active())
        return;
    const TOwnMove ownMove(this);
    const bool inserting = FDataSet->State() == dsInsert;
    FDataSet->Cancel();
    // A failed save leaves the record's change pending in the page: it goes as well, so no
    // later save of another record writes it.
    if (!inserting && !FDataSet->IsEmpty() && FDataSet->UpdateStatus() != usUnmodified)
        FDataSet->RevertRecord();
}

void TfrmVeloraCollectionAddSingle::EditCurrent()
{
    // An empty page is not put into edit mode, but its side lists and fields are still reloaded,
    // and then come up empty.
    if (FDataSet && FDataSet->Active() && !FDataSet->IsEmpty() && !FDataSet->Editing()) {
        const TOwnMove ownMove(this);
        FDataSet->Edit();
    }
    LoadRecordLinks();
    LoadFields();
}

// Saves, moves the page and reloads the editor for the record it lands on; the controls stay off
// for the whole move.
void TfrmVeloraCollectionAddSingle::Navigate(TMove AMove)
{
    if (!FDataSet || !FDataSet->Active())
        return;
    CommitEdits();
    const TDisableControlsScope off(FDataSet);
    // Neither a dismissed question nor a failed save may lose the edits: the editor stays.
    if (!SaveRecord(true, true)) {
        SetLookupTexts();
        return;
    }
    {
        const TOwnMove ownMove(this);
        // The page leaves its edit or insert state before it moves.
        FDataSet->Cancel();
        switch (AMove) {
        case mvFirst:
            FDataSet->First();
            break;
        case mvPrior:
            FDataSet->Prior();
            break;
        case mvNext:
            FDataSet->Next();
            break;
        case mvLast:
            FDataSet->Last();
            break;
        }
    }
    EditCurrent();
    SetLookupTexts();
}

// A successful save reloads the record in edit mode; the lookup texts are restored either way.
void TfrmVeloraCollectionAddSingle::acnSaveExecute()
{
    CommitEdits();
    // A failed save keeps the keyword and picture lists as they are: reloading them would
    // drop the edits the user is to mend.
    if (SaveRecord(false, false))
        EditCurrent();
    SetLookupTexts();
}

// FOK turns true only once the save has succeeded; a failed save keeps the dialog open.
void TfrmVeloraCollectionAddSingle::acnSaveAndCloseExecute()
{
    CommitEdits();
    FCancel = false;
    FOK = false;
    if (!SaveRecord(false, false)) {
        SetLookupTexts();
        return;
    }
    FOK = true;
    done(QDialog::Accepted);
}

// Closes with no way to stay open: if the save fails, everything is discarded. If the guarded
// block throws before FOK is set, FOK stays false and the dialog still closes as rejected.
void TfrmVeloraCollectionAddSingle::CloseOnProgramEnd()
{
    FCancel = false;
    FOK = false;
    RunGuarded([this] {
        CommitEdits();
        FOK = SaveRecord(false, false);
        if (!FOK)
            DiscardAll();
    });
    done(FOK ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmVeloraCollectionAddSingle::acnSaveAndNewExecute()
{
    CommitEdits();
    // A record whose save failed stays in the editor; a new one would leave it pending.
    if (!SaveRecord(false, false)) {
        SetLookupTexts();
        return;
    }
    // Its destructor puts the focus on the name field when the method ends, also when the insert
    // or the reload below throws.
    struct TFocusName
    {
        QLineEdit* Name;
        ~TFocusName() { Name->setFocus(); }
    } focus { dbeName };
    {
        const TOwnMove ownMove(this);
        FDataSet->Insert();
    }
    LoadRecordLinks();
    LoadFields();
}

// The just-saved record's ID becomes the source of the copy.
void TfrmVeloraCollectionAddSingle::acnSaveAndNewCloneExecute()
{
    CommitEdits();
    if (!SaveRecord(false, false)) {
        SetLookupTexts();
        return;
    }
    CloneRecord(FieldText(FDataSet, "ID"));
    SetLookupTexts();
}

// The focused control's value is first handed to the binding so that it is reverted along with the
// rest; the cached keyword and picture edits are then cancelled and the flags cleared.
void TfrmVeloraCollectionAddSingle::acnCancelExecute()
{
    CommitEdits();
    const TDisableControlsScope off(FDataSet);
    DiscardEdits();
    if (tabKeywordsAlready->Active())
        tabKeywordsAlready->CancelUpdates();
    if (tabImages->Active())
        tabImages->CancelUpdates();
    FbImagesChanged = FbKeywordsChanged = FbStatusChanged = false;
    EditCurrent();
    SetLookupTexts();
}

// FCancel makes closeEvent discard instead of asking to save.
void TfrmVeloraCollectionAddSingle::acnCancelAndCloseExecute()
{
    FCancel = true;
    FOK = false;
    close();
}

// Without this, QDialog would close through done() and skip closeEvent, so a pending edit would be
// neither saved nor discarded.
void TfrmVeloraCollectionAddSingle::reject()
{
    // Escape and the caption button close through the close rules below.
    close();
}

// Three cases: a cancel discards everything; a dialog not yet saved asks SaveRecord, and its false
// answer keeps the window open; a dialog already saved just closes.
void TfrmVeloraCollectionAddSingle::closeEvent(QCloseEvent* AEvent)
{
    bool close = true;
    RunGuarded([this, &close] {
        CommitEdits();
        if (FCancel) {
            // The page's row changes as the edit goes; the editor closing does not follow it
            // (after a delete there may be no record left to read).
            const TOwnMove ownMove(this);
            const TDisableControlsScope off(FDataSet);
            DiscardEdits();
            if (tabKeywordsAlready->Active())
                tabKeywordsAlready->CancelUpdates();
            if (tabImages->Active())
                tabImages->CancelUpdates();
        } else if (!FOK) {
            close = SaveRecord(true, false);
        }
    });
    if (!close) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    done(FOK ? QDialog::Accepted : QDialog::Rejected);
}

// Placement is stored only for hides the program makes, not for minimising.
void TfrmVeloraCollectionAddSingle::hideEvent(QHideEvent* AEvent)
{
    if (!AEvent->spontaneous())
        StorePlacement();
    QDialog::hideEvent(AEvent);
}

// Follows a row change only when the editor did not cause it, is showing and the ID differs from
// the one loaded.
void TfrmVeloraCollectionAddSingle::PageRowChanged()
{
    // A move made in the Collection window while the editor shows: the editor follows.
    // The page also tells of its current row when its controls are enabled again; the
    // record shown then is the one the editor is on already.
    if (FOwnMoves > 0 || !isVisible() || !FDataSet || FieldText(FDataSet, "ID") == FLoadedId)
        return;
    // An emptied page has no record to follow.
    if (!FDataSet->Active() || (FDataSet->IsEmpty() && FDataSet->State() != dsInsert))
        return;
    // The editor takes up the new record in edit mode and reloads its lists and fields.
    RunGuarded([this] {
        EditCurrent();
        SetLookupTexts();
    });
}

// ---------------------------------------------------------------------------------------

void TfrmVeloraCollectionAddSingle::CloneRecord(const QString& ASourceID)
{
    // Copies a stored record into the new record: fields first through tabTemp, then keyword links
    // and pictures row by row. For example, a source with 3 keywords and 2 pictures gives 3
    // appended links and 2 appended picture rows, each pointing at the new ID, and sets both
    // change flags.
    if (!FDataSet || !FDataSet->Active() || !DMVelora)
        return;
    const TDisableControlsScope off1(FDataSet);
    const TDisableControlsScope off2(tabKeywordsAlready);
    const TDisableControlsScope off3(tabImages);
    // The source ID enters the SQL as a quoted literal.
    const QString quoted = QuotedStr(ASourceID);
    QString step = FDataSet->Name();
    TDataSet* failedList = nullptr;
    try {
        tabTemp->Close();
        tabTemp->SetConnection(DMVelora->ADConnection1);
        tabTemp->UpdateTableName = QStringLiteral("STM_COLLECTION");
        tabTemp->KeyFields = QStringLiteral("ID");
        tabTemp->SetSQL(
            BuildPageSql(QString(), QStringLiteral("WHERE   (COL.ID = ") + quoted + QStringLiteral(") "), QString()));
        tabTemp->Open();
        if (tabTemp->IsEmpty())
            throw std::runtime_error("The record to copy no longer exists.");
        {
            const TOwnMove ownMove(this);
            // A record already being inserted is reused instead of starting a second insert.
            if (FDataSet->State() != dsInsert)
                FDataSet->Insert();
        }
        // The copy keeps the new record's own ID, GUID and dates (set at its insert).
        for (int i = 0; i < tabTemp->FieldCount(); ++i) {
            const TField* source = tabTemp->Fields(i);
            // CloneTakesField decides which columns the copy takes over.
            if (!CloneTakesField(source->FieldName()))
                continue;
            if (TField* target = FDataSet->FindField(source->FieldName()))
                target->SetValue(source->AsVariant());
        }
        tabTemp->Close();
        // The side lists are reopened here, so they are empty for the new record before the copied
        // rows are appended.
        LoadRecordLinks();
        LoadFields();
        const QVariant newId = FDataSet->FieldByName(QStringLiteral("ID"))->AsVariant();

        auto copyRows = [&](TDataSet* ATarget, const QString& ASql) {
            tabTemp->Close();
            // tabTemp only reads from here on, so it has no table to update.
            tabTemp->UpdateTableName.clear();
            tabTemp->SetSQL(ASql);
            tabTemp->Open();
            // failedList names the list being filled, so an error message can say which one
            // failed.
            failedList = ATarget;
            for (tabTemp->First(); !tabTemp->Eof(); tabTemp->Next()) {
                ATarget->Append();
                for (int i = 0; i < tabTemp->FieldCount(); ++i) {
                    const TField* source = tabTemp->Fields(i);
                    // The source row's ID is not copied, so the appended row keeps an ID of its
                    // own.
                    if (source->FieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                        continue;
                    if (TField* target = ATarget->FindField(source->FieldName()))
                        target->SetValue(source->AsVariant());
                }
                ATarget->FieldByName(QStringLiteral("COL_ID"))->SetValue(newId);
                ATarget->Post();
            }
            failedList = nullptr;
            tabTemp->Close();
        };
        copyRows(tabKeywordsAlready,
            QStringLiteral("SELECT   L.ID,   L.KEY_ID,   L.COL_ID,   K.NAME AS KEY_NAME FROM   STM_KEYWORDS K   INNER "
                           "JOIN STM_COL_KEY_LINK L ON (K.ID = L.KEY_ID) WHERE   (L.COL_ID = ")
                + quoted + QStringLiteral(") ") + QStringLiteral("ORDER BY ") + QStringLiteral("  K.NAME"));
        copyRows(tabImages,
            QStringLiteral("SELECT    * FROM    STM_IMAGE WHERE    (COL_ID  = ") + quoted + QStringLiteral(") ")
                + QStringLiteral("ORDER BY ") + QStringLiteral("   POS "));
        tabKeywordsAlready->First();
        tabImages->First();
        // The flags are set only when rows were copied, so a save writes the copied lists.
        FbKeywordsChanged = !tabKeywordsAlready->IsEmpty();
        FbImagesChanged = !tabImages->IsEmpty();
    } catch (const std::exception& E) {
        // A copy that cannot be made is told, whatever stopped it; nothing of it stays.
        TMessageService::Error(failedList
                ? TesResourceString::PostingDataError(objectName(), failedList->Name(), QString::fromUtf8(E.what()))
                : QString::fromUtf8(E.what()),
            this);
        {
            const TOwnMove ownMove(this);
            FDataSet->Cancel();
        }
        for (TDataSet* list : { tabKeywordsAlready, tabImages })
            if (list->Active()) {
                list->Cancel();
                list->CancelUpdates();
            }
        tabTemp->Close();
        FbKeywordsChanged = FbImagesChanged = false;
        EditCurrent();
    }
}

// ---------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------

void TfrmVeloraCollectionAddSingle::OpenLink(QLineEdit* AEdit)
{
    // The link is the edit's text, opened through FOnOpenLink.
    OpenRecordLink(AEdit->text(), this, FOnOpenLink);
}

// Only a first character from 'a' to 'z' is raised: "abc" becomes "Abc", while " abc" and "émile"
// stay as they are.
void TfrmVeloraCollectionAddSingle::FirstLetterUpper(QLineEdit* AEdit)
{
    QString text = AEdit->text();
    if (text.trimmed().isEmpty() || text.at(0) < QLatin1Char('a') || text.at(0) > QLatin1Char('z'))
        return;
    text[0] = text.at(0).toUpper();
    AEdit->setText(text);
    // Only the name edit and the series line come here, so anything other than the name is taken
    // as SERIES.
    const QString field = AEdit == dbeName ? QStringLiteral("NAME") : QStringLiteral("SERIES");
    FBinding->SetValue(field, text);
}

bool TfrmVeloraCollectionAddSingle::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A left-button release on the main picture runs its click handler and is consumed there.
    if (AWatched == dbeImage && AEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        RunGuarded([this] { MainPictureClick(); });
        return true;
    }
    // Focus-out is not consumed; it also goes on to the default handling at the end.
    if (AEvent->type() == QEvent::FocusOut) {
        // The series box has the focus, not its line: the box hands the event to the line
        // itself, past any filter.
        if (AWatched == dbeName)
            FirstLetterUpper(dbeName);
        else if (AWatched == dbeSeries)
            FirstLetterUpper(dbeSeries->lineEdit());
    }
    if (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::MouseButtonPress
        || AEvent->type() == QEvent::KeyPress) {
        // A lookup box opens its list on first use; the text shown stays as it is.
        for (const auto& [column, box] : FLookupBoxes) {
            if (AWatched != box && AWatched != box->lineEdit())
                continue;
            // A box whose list already has rows needs nothing more, and no other box can match
            // this event.
            if (box->model() && box->model()->rowCount() > 0)
                break;
            RunGuarded([column = column, box = box] {
                if (!DMVeloraList)
                    return;
                const TDMVeloraList::TLookupList list = LookupListOf(column);
                if (!DMVeloraList->List(list)->Active())
                    DMVeloraList->SetDataSet(list, true);
                // The text, its selection and the cursor stay as the user left them, so
                // the key that opened the list lands where it was aimed.
                QLineEdit* line = box->lineEdit();
                const QString text = line->text();
                const int cursor = line->cursorPosition();
                const int selectionStart = line->selectionStart();
                const int selectionLength = line->selectedText().size();
                const QSignalBlocker blocker(box);
                // The new model would otherwise select its first row and replace the text; the
                // index is cleared and the text put back with signals blocked, so no change
                // handler sees the swap.
                box->setModel(new TLookupComboModel(DMVeloraList->List(list), column, column, box));
                box->setCurrentIndex(-1);
                line->setText(text);
                if (selectionStart >= 0 && selectionLength > 0)
                    line->setSelection(selectionStart, selectionLength);
                else
                    line->setCursorPosition(cursor);
            });
            break;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
