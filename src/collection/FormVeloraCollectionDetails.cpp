// The details pane of the Collection window: the picture and caption of the current
// record, its fields in vgDetails (read-only until a double click opens one row), its
// keywords and its further pictures. The pane follows the record 100 ms after the last
// move; a row edited here is saved by the in-place save of the window's dataset events.

#include "browse/CollectionDataSetEvents.h"
#include "collection/CollectionDetailsRows.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraListCountry.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDatabaseSchema.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/VeloraLinks.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/WaitCursor.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The record ID of the current row, -1 when there is none.
qint64 CurrentId(const TDataSet* ADataSet)
{
    // An inactive dataset or one with no current row has no record to name.
    if (!ADataSet->Active() || ADataSet->CurrentRow() < 0)
        return -1;
    // A missing or null ID also yields -1, and callers treat any negative result as "no record" by
    // closing their dataset.
    const TField* id = ADataSet->FindField(QStringLiteral("ID"));
    return id && !id->IsNull() ? id->AsLargeInt() : -1;
}

// A missing field and a null value both give an empty string, so callers cannot tell them apart.
QString FieldText(const TDataSet* ADataSet, const char* AField)
{
    const TField* field = ADataSet->FindField(QString::fromLatin1(AField));
    return field && !field->IsNull() ? field->AsString() : QString();
}

} // namespace

// Builds the keyword and picture datasets, fills the three pages of PC1, and connects the pane's
// signals. CreateDetailsRows needs tvListDetails, and the pages must already exist under PC1 with
// the names looked up below.
void TfrmVeloraCollection::CreateDetails()
{
    // No connection or SQL is set here; SetKeywordsDetails supplies both each time it reloads.
    tabKeywords = new TDataSet(this);
    tabKeywords->setObjectName(QStringLiteral("tabKeywords"));
    // The keyword's name is shown only; after an insert the link belongs to the record shown.
    tabKeywords->AfterOpen = [](TDataSet& ADataSet) {
        if (TField* name = ADataSet.FindField(QStringLiteral("KEY_NAME"))) {
            // KEY_NAME is an alias joined in from STM_KEYWORDS, while the update table is
            // STM_COL_KEY_LINK, so this column is kept out of what gets written back.
            name->SetProviderFlags(0);
            name->SetDisplayOnly(true);
        }
    };
    tabKeywords->AfterInsert = [this](TDataSet& ADataSet) {
        // FKeywordsRecord is -1 while no record is loaded or a reload is under way, and an insert
        // then leaves COL_ID as it is.
        if (TField* colId = ADataSet.FindField(QStringLiteral("COL_ID")); colId && FKeywordsRecord >= 0)
            colId->SetValue(FKeywordsRecord);
    };
    tabImages = new TDataSet(this);
    tabImages->setObjectName(QStringLiteral("tabImages"));
    // tvImages reads tabImages through this model, and its current row is the one tvImagesDblClick
    // opens.
    dsImages = new TDataSetModel(tabImages, this);
    dsImages->setObjectName(QStringLiteral("dsImages"));

    // UpdateDetails and PC1Change later recognise the picture page as tvImages' parent and the
    // keyword page as the label's grandparent (label, group box, page).
    auto* pageDetails = PC1->findChild<QWidget*>(QStringLiteral("tsDetails"));
    auto* pageKeywords = PC1->findChild<QWidget*>(QStringLiteral("tsKeywordsStatus"));
    auto* pageImages = PC1->findChild<QWidget*>(QStringLiteral("tsImages"));

    auto* detailsRows = new QVBoxLayout(pageDetails);
    detailsRows->setContentsMargins(0, 0, 0, 0);
    vgDetails = new TPropertyGrid(pageDetails);
    detailsRows->addWidget(vgDetails);
    // The rows must exist before the model is set; they take their columns from tvListDetails.
    CreateDetailsRows();
    // The pane shares dsCollectionList with the main views, so its rows read the same dataset the
    // window shows.
    vgDetails->SetModel(dsCollectionList);

    auto* keywordRows = new QVBoxLayout(pageKeywords);
    keywordRows->setContentsMargins(2, 2, 2, 2);
    auto* assigned = new QGroupBox(QStringLiteral("Assigned Keywords"), pageKeywords);
    assigned->setObjectName(QStringLiteral("gbAssignedKeywords"));
    auto* assignedRows = new QVBoxLayout(assigned);
    labAssignedKeywords = new QLabel(assigned);
    // Plain text keeps a keyword name that looks like markup from being rendered as markup.
    labAssignedKeywords->setTextFormat(Qt::PlainText);
    labAssignedKeywords->setObjectName(QStringLiteral("labAssignedKeywords"));
    labAssignedKeywords->setWordWrap(true);
    btnEditKeywords = new QPushButton(QStringLiteral("Edit Keywords..."), assigned);
    btnEditKeywords->setObjectName(QStringLiteral("btnEditKeywords"));
    assignedRows->addWidget(labAssignedKeywords);
    assignedRows->addWidget(btnEditKeywords, 0, Qt::AlignLeft);
    keywordRows->addWidget(assigned);
    keywordRows->addStretch(1);

    auto* imageRows = new QVBoxLayout(pageImages);
    imageRows->setContentsMargins(0, 0, 0, 0);
    tvImages = new TGridCardView(pageImages);
    tvImages->setObjectName(QStringLiteral("tvImages"));
    // Each card holds a single read-only picture row of the IMAGE field, six lines tall.
    TGridColumn picture;
    picture.FieldName = QStringLiteral("IMAGE");
    picture.EditorKind = TGridEditorKind::Picture;
    picture.ReadOnly = true;
    picture.Width = 0;
    picture.LineCount = 6;
    tvImages->AddRow(picture);
    tvImages->SetCardWidth(101);
    tvImages->SetCardAutoWidth(true);
    // Cards are identified by the image's ID.
    tvImages->SetKeyFieldName(QStringLiteral("ID"));
    tvImages->SetModel(dsImages);
    imageRows->addWidget(tvImages);

    // A single-shot timer with a 1 ms interval runs the post only after the grid's EditingChanged
    // emission has returned, not from inside the editor's closing.
    tmrDetailsKeyDown = new QTimer(this);
    tmrDetailsKeyDown->setObjectName(QStringLiteral("tmrDetailsKeyDown"));
    tmrDetailsKeyDown->setSingleShot(true);
    tmrDetailsKeyDown->setInterval(1);

    // Switching tabs loads the page that has just become visible.
    connect(PC1, &QTabWidget::currentChanged, this, Guarded(this, &TfrmVeloraCollection::PC1Change));
    connect(vgDetails, &TPropertyGrid::RowDoubleClicked, this, Guarded(this, &TfrmVeloraCollection::vgDetailsDblClick));
    // Enter, Escape and leaving the opened row all close its editor: then the record is
    // posted (and saved) or the editing ends.
    connect(vgDetails, &TPropertyGrid::EditingChanged, this, [this](bool AEditing) {
        // Only an edit opened by vgDetailsDblClick is posted; closing an editor in any other state
        // does nothing here.
        if (!AEditing && FDetailsEdit)
            tmrDetailsKeyDown->start();
    });
    connect(tmrDetailsKeyDown, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollection::tmrDetailsKeyDownTimer));
    // The rows show the record the window shows, at once; the rest of the pane follows
    // 100 ms after the last move.
    connect(dsCollectionList, &TDataSetModel::CurrentRowChanged, vgDetails,
        [this](int ARow) { vgDetails->SetModelRow(ARow); });
    // Column 1 is the value column. A click there on a hyperlink row opens the link, but only
    // while no editor is active, so clicking inside an edited link does not follow it.
    connect(vgDetails, &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem*, int AColumn) {
        const QString row = vgDetails->FocusedRowName();
        if (AColumn != 1 || vgDetails->ActiveEditor() || vgDetails->Row(row).EditorKind != TGridEditorKind::Hyperlink)
            return;
        OpenRecordLink(vgDetails->RowText(row), window());
    }));
    // The clicked card becomes current first, so tvImagesDblClick shows that card's picture; a
    // negative row keeps the current one.
    connect(tvImages, &TGridCardView::CardDoubleClicked, this, Guarded([this](int ARow, const QString&) {
        if (ARow >= 0)
            dsImages->SetCurrentRow(ARow);
        tvImagesDblClick();
    }));
    // eventFilter turns a mouse release on the picture into ImageClick.
    dbeImage->setCursor(Qt::PointingHandCursor);
    dbeImage->installEventFilter(this);
}

// Adds one category per entry of DetailsCategories and one row per field in each category.
void TfrmVeloraCollection::CreateDetailsRows()
{
    for (const TDetailsCategory& category : DetailsCategories()) {
        vgDetails->AddCategory(category.Name, category.Caption);
        for (const QString& field : category.Fields) {
            // Kind, format and lookup list as the Detail view edits the field.
            const int index = tvListDetails->ColumnIndex(field);
            TGridColumn row = index >= 0 ? tvListDetails->Column(index) : TGridColumn();
            row.FieldName = field;
            if (index < 0) {
                row.EditorKind = TGridEditorKind::Memo;
                row.MaxLength = VeloraTextSize(QStringLiteral("STM_COLLECTION"), field);
            }
            row.Caption = DetailsRowCaption(field, row.Caption);
            // A row is shown even when its column is hidden in the table view.
            row.Visible = true;
            row.ReadOnly = DetailsRowNeverEdited(DetailsRowName(field));
            row.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
            vgDetails->AddRow(category.Name, DetailsRowName(field), row);
        }
    }
    // Every row starts read-only; vgDetailsDblClick opens one row at a time, and rows that are
    // never edited are refused there.
    vgDetails->SetAllRowsReadOnly(true);
    // One handler serves the pane, both table views and both card views; RunGuarded keeps
    // exceptions inside the editor button callback.
    const auto countryButton
        = [this](int AButton) { RunGuarded([this, AButton] { CountryEditorButtonClick(AButton); }); };
    const QString hint = QStringLiteral("Edit Countries");
    vgDetails->SetRowEditorButton(DetailsRowName(QStringLiteral("COU_NAME")), countryButton, hint);
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture })
        table->SetColumnEditorButton(QStringLiteral("COU_NAME"), countryButton, hint);
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
        cards->SetRowEditorButton(QStringLiteral("COU_NAME"), countryButton, hint);
}

// Slot of the pane's delay timer, which InvalidateDetails starts.
void TfrmVeloraCollection::tmrDetailsTimer()
{
    UpdateDetails();
}

void TfrmVeloraCollection::UpdateDetails()
{
    // Stopping the timer means a call made directly is not repeated by a tick still pending.
    tmrDetails->stop();
    // While FMultiEditTable is set the pane is left as it is.
    if (FMultiEditTable)
        return;
    ++FDetailsRefreshCount;
    const bool hasRecord = tabCollectionList->Active() && tabCollectionList->CurrentRow() >= 0;
    QImage image;
    if (hasRecord) {
        // A picture that cannot be read shows the no-picture image like a missing one.
        try {
            LoadPictureFromBlob(tabCollectionList->FindField(QStringLiteral("IMAGE")), image);
        } catch (const std::exception&) {
            image = QImage();
        }
    }
    // FMSNoPicture is decoded as JPEG whenever there is no picture or it could not be read.
    if (image.isNull())
        image = QImage::fromData(FMSNoPicture, "JPG");
    // Pictures larger than 175 px on either side are shrunk to fit and smaller ones are not
    // enlarged; for example, 700x350 becomes 175x87.
    dbeImage->setPixmap(QPixmap::fromImage(image.width() > 175 || image.height() > 175
            ? image.scaled(175, 175, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image));
    dblNameYear->setText(hasRecord
            ? DetailsNameYear(FieldText(tabCollectionList, "NAME"), FieldText(tabCollectionList, "ISSUED_YEAR"))
            : QString());
    // The steps below need the widgets that CreateDetails builds.
    if (!vgDetails)
        return;
    vgDetails->SetModelRow(hasRecord ? tabCollectionList->CurrentRow() : -1);
    // Keywords and pictures are read for the page that shows them; a failed read empties
    // that page and is told, and never stops the pane.
    try {
        // Only the visible page is read; the other is read by PC1Change when its tab is chosen.
        if (PC1->currentWidget() == tvImages->parentWidget())
            SetImagesDetails();
        else if (PC1->currentWidget() == labAssignedKeywords->parentWidget()->parentWidget()) {
            SetKeywordsDetails();
            SetStatusDetails();
        }
    } catch (const std::exception& AError) {
        // The error is shown, and the rows and caption set above stay updated.
        TMessageService::Error(QString::fromUtf8(AError.what()), window());
    }
}

// Uses the same page choice as UpdateDetails. The cache checks in the Set*Details methods make
// switching back to a page already loaded for the same record cost nothing.
void TfrmVeloraCollection::PC1Change(int)
{
    if (!vgDetails)
        return;
    if (PC1->currentWidget() == tvImages->parentWidget())
        SetImagesDetails();
    else if (PC1->currentWidget() == labAssignedKeywords->parentWidget()->parentWidget()) {
        SetKeywordsDetails();
        SetStatusDetails();
    }
}

void TfrmVeloraCollection::InvalidateDetails()
{
    // Resetting both cache ids forces a reread even if the same record stays current.
    FKeywordsRecord = -1;
    FImagesRecord = -1;
    // Restarting a running QTimer postpones its tick, so a burst of calls ends in a single
    // UpdateDetails.
    if (vgDetails && tabCollectionList->Active())
        tmrDetails->start();
}

void TfrmVeloraCollection::SetImagesDetails()
{
    const qint64 id = CurrentId(tabCollectionList);
    if (id < 0) {
        tabImages->Close();
        FImagesRecord = -1;
        return;
    }
    // The pictures of this record are already loaded.
    if (tabImages->Active() && FImagesRecord == id)
        return;
    TWaitCursor wait;
    // The scope keeps tvImages from redrawing between Close and Open.
    TDisableControlsScope controls(tabImages);
    // The id is cleared before reopening, so an Open that throws leaves no stale cache and the
    // next call tries again.
    FImagesRecord = -1;
    tabImages->Close();
    tabImages->UpdateTableName = QStringLiteral("STM_IMAGE");
    tabImages->KeyFields = QStringLiteral("ID");
    tabImages->GeneratorName = QStringLiteral("STM_IMAGE_ID_GEN");
    tabImages->SetConnection(DMVelora->ADConnection1);
    // The id is put into the SQL as a number; for id 42 the condition reads (COL_ID = 42), with
    // rows ordered by POS.
    tabImages->SetSQL(QStringLiteral("SELECT    * FROM    STM_IMAGE WHERE    (COL_ID  = ") + QString::number(id)
        + QStringLiteral(") ") + QStringLiteral("ORDER BY ") + QStringLiteral("   POS "));
    tabImages->Open();
    FImagesRecord = id;
}

void TfrmVeloraCollection::SetKeywordsDetails()
{
    const qint64 id = CurrentId(tabCollectionList);
    if (id < 0) {
        labAssignedKeywords->clear();
        labAssignedKeywords->setToolTip(QString());
        tabKeywords->Close();
        FKeywordsRecord = -1;
        return;
    }
    // The label keeps its earlier text, which already belongs to this record.
    if (tabKeywords->Active() && FKeywordsRecord == id)
        return;
    TWaitCursor wait;
    TDisableControlsScope controls(tabKeywords);
    // This works like the reset in SetImagesDetails: a failed Open leaves FKeywordsRecord at -1.
    FKeywordsRecord = -1;
    tabKeywords->Close();
    tabKeywords->UpdateTableName = QStringLiteral("STM_COL_KEY_LINK");
    tabKeywords->KeyFields = QStringLiteral("ID");
    tabKeywords->GeneratorName = QStringLiteral("STM_COL_KEY_LINK_ID_GEN");
    tabKeywords->SetConnection(DMVelora->ADConnection1);
    tabKeywords->SetSQL(
        QStringLiteral("SELECT    K_LINK.ID,    K_LINK.KEY_ID,    K_LINK.COL_ID,    KEYW.NAME AS KEY_NAME FROM    "
                       "STM_KEYWORDS KEYW    INNER JOIN STM_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) WHERE    "
                       "(K_LINK.COL_ID = ")
        + QString::number(id) + QStringLiteral(") ") + QStringLiteral("ORDER BY ") + QStringLiteral("   KEYW.NAME "));
    tabKeywords->Open();
    FKeywordsRecord = id;
    QStringList names;
    const int name = tabKeywords->FieldByName(QStringLiteral("KEY_NAME"))->Index();
    for (int row = 0; row < tabKeywords->RecordCount(); ++row)
        names << tabKeywords->RowValue(row, name).toString();
    // Names arrive sorted by the ORDER BY, so for example "Alpine, Road"; with no links the label
    // is left empty.
    const QString text = names.join(QStringLiteral(", "));
    labAssignedKeywords->setText(text);
    labAssignedKeywords->setToolTip(text);
}

void TfrmVeloraCollection::vgDetailsDblClick(const QString& ARowName)
{
    // Rows never edited are refused, as is a double click while in-place grid editing is active.
    if (ARowName.isEmpty() || DetailsRowNeverEdited(ARowName) || FMainGridEdit)
        return;
    if (!tabCollectionList->Active() || tabCollectionList->CurrentRow() < 0)
        return;
    // The lookup rows offer their lists: open those not open yet.
    if (vgDetails->Row(ARowName).EditorKind == TGridEditorKind::Lookup)
        OpenEditorLists();
    // The pane is rebound to the current record before its row opens, in case a delayed refresh
    // has not yet caught up.
    vgDetails->SetModelRow(tabCollectionList->CurrentRow());
    vgDetails->SetAllRowsReadOnly(true);
    vgDetails->SetRowReadOnly(ARowName, false);
    if (!tabCollectionList->Editing())
        tabCollectionList->Edit();
    FDetailsEdit = true;
    FDataSetEvents->FDetailsEdit = true;
    // If the row cannot open an editor, the timer slot is called at once, so the record is posted
    // or the editing ends instead of being left in edit state.
    if (!vgDetails->EditRow(ARowName))
        tmrDetailsKeyDownTimer();
}

void TfrmVeloraCollection::tmrDetailsKeyDownTimer()
{
    // The timer is stopped because this slot is also called directly from vgDetailsDblClick.
    tmrDetailsKeyDown->stop();
    if (!FDetailsEdit)
        return;
    // The after-post saves the record; with nothing changed only the editing ends.
    if (tabCollectionList->Editing())
        tabCollectionList->Post();
    else
        SetDetailsEditing(false);
    // When the post left FDetailsEdit set, the save is requested directly.
    if (FDetailsEdit)
        FDataSetEvents->SaveGridEdits();
    UpdateDetails();
}

void TfrmVeloraCollection::CountryEditorButtonClick(int AButtonIndex)
{
    // Button 0 is the drop-down itself; 1 the ellipsis beside it. Nothing is reloaded
    // here: the list editor's save reopens the country list the drop-downs show.
    if (AButtonIndex != 1 || !DMVelora || !DMVeloraList || !DMVelora->ADConnection1->Connected())
        return;
    // The country list is loaded before the editor needs it.
    if (!DMVeloraList->tabCountry->Active())
        DMVeloraList->SetDataSetCountry(true);
    TfrmVeloraListCountry editor(DMVelora, DMVeloraList, window());
    // When the hook is set it receives the editor instead of exec() running; the editor is
    // destroyed when this method returns either way.
    if (FOnCountryEditor)
        FOnCountryEditor(editor);
    else
        editor.exec();
}

void TfrmVeloraCollection::ImageClick()
{
    if (!tabCollectionList->Active() || tabCollectionList->CurrentRow() < 0)
        return;
    // Shows the record's IMAGE with its NAME_YEAR text as the caption.
    ShowPictureDialog(
        tabCollectionList->FindField(QStringLiteral("IMAGE")), FieldText(tabCollectionList, "NAME_YEAR"), window());
}

void TfrmVeloraCollection::tvImagesDblClick()
{
    if (!tabImages->Active() || tabImages->CurrentRow() < 0)
        return;
    // The picture comes from the current image row, but the caption is taken from the collection
    // record.
    ShowPictureDialog(
        tabImages->FindField(QStringLiteral("IMAGE")), FieldText(tabCollectionList, "NAME_YEAR"), window());
}
