// The controls of the record editor: the ribbon, the main band and the four tabs, each
// field control bound to its column with its limit and list.

#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/RecordBinding.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/LookupComboModel.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A named group box of caption-and-editor rows.
QGroupBox* NewFormGroup(QWidget* AParent, const char* AName, const char* ACaption)
{
    // The box carries both the object name and the caption, and gets a form layout of its own that
    // AddFormRow later relies on. AllNonFixedFieldsGrow lets every editor without a fixed size
    // widen with the box, so fields in the same group share one right edge.
    auto* box = NewNamed<QGroupBox>(QString::fromLatin1(AName), QString::fromLatin1(ACaption), AParent);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    box->setLayout(form);
    return box;
}

void AddFormRow(QGroupBox* ABox, const char* ALabel, QWidget* AWidget)
{
    // Precondition: ABox was made by NewFormGroup, since the layout is cast to QFormLayout
    // unchecked. An empty ALabel gives a row with an empty caption, which puts a check box in the
    // field column under the editors above it.
    static_cast<QFormLayout*>(ABox->layout())->addRow(QString::fromLatin1(ALabel), AWidget);
}

// The further pictures as cards: the picture only, no text.
class TPictureCardModel : public QIdentityProxyModel
{
public:
    // The proxy keeps the source's rows and columns one to one, so a card's row is the row of the
    // picture list.
    TPictureCardModel(TDataSetModel* ASource, QObject* AParent)
        : QIdentityProxyModel(AParent)
    {
        setSourceModel(ASource);
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        // The card shows no text. The blob read below calls the base class for the edit role
        // directly, so blanking that role here does not hide the picture data from this model
        // itself.
        if (ARole == Qt::DisplayRole || ARole == Qt::EditRole)
            return QVariant();
        // Every role except the decoration passes through to the source unchanged.
        if (ARole != Qt::DecorationRole)
            return QIdentityProxyModel::data(AIndex, ARole);
        QImage picture;
        try {
            // A blob that LoadPictureFromBlob rejects with a std::exception yields an empty card
            // instead of leaving the view's data request with an exception. Other exception types
            // are not caught here.
            LoadPictureFromBlob(QIdentityProxyModel::data(AIndex, Qt::EditRole).toByteArray(), picture);
        } catch (const std::exception&) {
            return QVariant();
        }
        // An empty or undecodable blob gives no decoration. A picture is scaled to fit 120 by 120
        // with its aspect kept; for example, a 600 by 300 picture becomes a 120 by 60 card,
        // matching the icon size set on dbgImages.
        return picture.isNull()
            ? QVariant()
            : QVariant(QPixmap::fromImage(picture.scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
};

// The ini section that holds Width, Height and Maximized. OpeningSize is used when no settings
// exist or a key is missing, and it is still raised to the window's minimum size.
const QString PlacementSection = QStringLiteral("frmVeloraCollectionAddSingle");
const QSize OpeningSize(827, 666);

// Side of the main picture in the band above the pages.
constexpr int MainPictureSize = 140;

// A page in a frameless scroll area that gives it its full width and scrolls its height.
QScrollArea* ScrollablePage(QWidget* APage)
{
    // setWidgetResizable lets the page take the viewport's width and grow past its height. Below
    // the page's minimum width a horizontal bar appears instead of clipping. The area is named
    // after the page, for example "tsAdditionalScroll".
    auto* area = new QScrollArea;
    area->setObjectName(APage->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(APage);
    return area;
}

} // namespace

// These are the lookup boxes: each is bound to its column's text with AMaxLength and is listed in
// FLookupBoxes, which LookupBoxes returns and SetLookupTexts works through. The fifteen calls in
// this file make the fifteen boxes the header names. The filter is installed on the box's line
// edit as well, which relies on BindComboText having made the box editable, because
// QComboBox::lineEdit() is null for a box that is not.
QComboBox* TfrmVeloraCollectionAddSingle::NewLookupBox(const QString& AName, const QString& AColumn, int AMaxLength)
{
    auto* box = new QComboBox(this);
    box->setObjectName(AName);
    FBinding->BindComboText(box, AColumn, AMaxLength);
    FLookupBoxes.append({ AColumn, box });
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    return box;
}

// Order rule: FBinding, every action and the datasets and models (dsKeywordsAlready, dsImages,
// tabImages, tabStatusList) must exist before this runs, since the tab builders bind to them and
// connect to them.
void TfrmVeloraCollectionAddSingle::CreateControls()
{
    dxRibbon = new TRibbon(this);
    dxRibbon->setObjectName(QStringLiteral("dxRibbon"));
    TRibbonTab* tab = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* main = tab->AddGroup(QString(), QStringLiteral("grpEdit"));
    // The five record commands appear as large buttons in this order; the group has no caption.
    for (QAction* a : { acnSaveAndClose, acnSaveAndNew, acnSaveAndNewClone, acnDelete, acnCancelAndClose })
        main->AddLargeButton(a);
    TRibbonGroup* images = tab->AddGroup(QStringLiteral("Images"), QStringLiteral("grpImages"));
    for (QAction* a : { acnAddImageFromFile, acnRemoveImage, acnAddImageFromDevice })
        images->AddLargeButton(a);
    // The quick access bar holds Save and Cancel, a disabled "|" label as a visual separator, then
    // the four record navigation actions.
    dxRibbon->AddQuickAccessAction(acnSave);
    dxRibbon->AddQuickAccessAction(acnCancel);
    auto* separator = new QLabel(QStringLiteral("|"), dxRibbon->QuickAccessToolBar());
    separator->setEnabled(false);
    dxRibbon->QuickAccessToolBar()->addWidget(separator);
    for (QAction* a : { acnFirst, acnPrior, acnNext, acnLast })
        dxRibbon->AddQuickAccessAction(a);

    // Takes the focus so that the control being edited hands its value over.
    dbeTempEdit = NewNamed<QLineEdit>(QStringLiteral("dbeTempEdit"), this);
    // A fixed 1 by 1 size keeps the widget nearly invisible. It is still added to the layout,
    // because a hidden widget cannot take the focus that hands the edited control's value over.
    // StrongFocus lets setFocus and tabbing reach it.
    dbeTempEdit->setFixedSize(1, 1);
    dbeTempEdit->setFocusPolicy(Qt::StrongFocus);

    PC1 = new QTabWidget(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    // The field pages are taller than the room the window leaves them at its smallest
    // size: they scroll instead of squeezing their groups down to empty boxes.
    PC1->addTab(ScrollablePage(CreateAdditionalTab()), QStringLiteral("Additional"));
    PC1->addTab(ScrollablePage(CreatePersonalTab()), QStringLiteral("Personal"));
    // These two pages are not wrapped in a scroll area: their list and tree views scroll by
    // themselves. Tab indices follow this order, 0 to 3.
    PC1->addTab(CreateKeywordsStatusTab(), QStringLiteral("Keywords / Status"));
    PC1->addTab(CreateImagesTab(), QStringLiteral("Images"));

    stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    // The panels grow with their texts: a date and time do not fit the narrower one.
    stbPanel0 = NewNamedLabel(QStringLiteral("stbPanel0"), QString(), stbMain);
    // The minimum widths keep the panels from collapsing when their texts are short; the status
    // bar lays them out from the left.
    stbPanel0->setMinimumWidth(300);
    stbPanel1 = NewNamedLabel(QStringLiteral("stbPanel1"), QString(), stbMain);
    stbPanel1->setMinimumWidth(150);
    stbMain->addWidget(stbPanel0);
    stbMain->addWidget(stbPanel1);

    // With zero margins the ribbon and status bar reach the window's edges. Only the tab widget
    // has a stretch factor, so the extra height of a larger window goes to the pages while the
    // ribbon, band and status bar keep their natural heights.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxRibbon);
    layout->addWidget(CreateMainBand());
    layout->addWidget(PC1, 1);
    layout->addWidget(dbeTempEdit);
    layout->addWidget(stbMain);
}

QWidget* TfrmVeloraCollectionAddSingle::CreateMainBand()
{
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panMain"));
    // Two columns of fields keep the band low, so the pages below keep their room.
    auto* form = new QFormLayout;
    auto* formRight = new QFormLayout;
    for (QFormLayout* column : { form, formRight })
        column->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    dbeName = NewNamed<QLineEdit>(QStringLiteral("dbeName"), band);
    // NAME takes at most 200 characters. The name edit also reports its events to the editor's
    // eventFilter.
    FBinding->BindText(dbeName, QStringLiteral("NAME"), 200);
    dbeName->installEventFilter(this);
    form->addRow(QStringLiteral("Name:"), dbeName);

    dbeCountry = new QComboBox(band);
    dbeCountry->setObjectName(QStringLiteral("dbeCountry"));
    // Fifteen rows show in the country list before it scrolls.
    SetDropDownRows(dbeCountry, 15);
    // The model is built over the country table's ID and NAME columns, or over no table when the
    // data module does not exist. The box is bound to the record's COU_ID column through it.
    FCountryModel = new TLookupComboModel(
        DMVeloraList ? DMVeloraList->tabCountry : nullptr, QStringLiteral("ID"), QStringLiteral("NAME"), this);
    FBinding->BindLookup(dbeCountry, FCountryModel, QStringLiteral("COU_ID"));
    btnCountryList = new QToolButton(band);
    btnCountryList->setObjectName(QStringLiteral("btnCountryList"));
    btnCountryList->setText(QStringLiteral("..."));
    // The list editor opens only when a main window exists; otherwise the button does nothing.
    connect(btnCountryList, &QToolButton::clicked, this, Guarded([] {
        if (VeloraMainWindow)
            VeloraMainWindow->OpenListEditor(leCountries);
    }));
    auto* countryRow = new QHBoxLayout;
    countryRow->addWidget(dbeCountry, 1);
    countryRow->addWidget(btnCountryList);
    form->addRow(QStringLiteral("Country:"), countryRow);

    dbeSeries = NewLookupBox(QStringLiteral("dbeSeries"), QStringLiteral("SERIES"), 200);
    form->addRow(QStringLiteral("Series:"), dbeSeries);
    dbeIssuedYear = NewNamed<QLineEdit>(QStringLiteral("dbeIssuedYear"), band);
    // ISSUED_YEAR is bound to a second control as well, dbeIssuedYear2 on the Additional page, so
    // both edit the same column.
    FBinding->BindYear(dbeIssuedYear, QStringLiteral("ISSUED_YEAR"));
    form->addRow(QStringLiteral("Year of Issue:"), dbeIssuedYear);
    dbeDenomination = NewNamed<QLineEdit>(QStringLiteral("dbeDenomination"), band);
    FBinding->BindText(dbeDenomination, QStringLiteral("DENOMINATION"), 150);
    formRight->addRow(QStringLiteral("Denomination:"), dbeDenomination);
    dbePrintRun = NewNamed<QLineEdit>(QStringLiteral("dbePrintRun"), band);
    // PRINT_RUN accepts an integer of up to 18 digits.
    FBinding->BindInteger(dbePrintRun, QStringLiteral("PRINT_RUN"), 18);
    formRight->addRow(QStringLiteral("Print Run:"), dbePrintRun);
    dbeColor = NewLookupBox(QStringLiteral("dbeColor"), QStringLiteral("COLOR"), 150);
    formRight->addRow(QStringLiteral("Color:"), dbeColor);
    dbeFormat = NewLookupBox(QStringLiteral("dbeFormat"), QStringLiteral("FORMAT"), 150);
    formRight->addRow(QStringLiteral("Format:"), dbeFormat);
    dbeEmission = NewLookupBox(QStringLiteral("dbeEmission"), QStringLiteral("EMISSION"), 150);
    formRight->addRow(QStringLiteral("Emission:"), dbeEmission);

    // The main picture sits in a fixed 140 pixel square at the band's right. Its events, clicks
    // included, go through the editor's eventFilter; the pointing cursor marks it as clickable.
    dbeImage = NewNamedLabel(QStringLiteral("dbeImage"), QString(), band);
    dbeImage->setFixedSize(MainPictureSize, MainPictureSize);
    dbeImage->setCursor(Qt::PointingHandCursor);
    dbeImage->installEventFilter(this);
    dbeImage->setAlignment(Qt::AlignCenter);

    // The two field columns share the width equally; the picture keeps its fixed size.
    auto* layout = new QHBoxLayout(band);
    layout->addLayout(form, 1);
    layout->addLayout(formRight, 1);
    layout->addWidget(dbeImage);
    return band;
}

QWidget* TfrmVeloraCollectionAddSingle::CreateAdditionalTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAdditional"));
    auto* grid = new QGridLayout(page);
    // These helpers each make a named control on this page, bind it to its column through FBinding
    // and return it for a row. A row is placed into a group made by group.
    auto group = [page](const char* AName, const char* ACaption) { return NewFormGroup(page, AName, ACaption); };
    const auto row = AddFormRow;
    auto text = [this, page](const char* AName, const char* AField, int AMax) {
        QLineEdit* edit = NewNamed<QLineEdit>(QString::fromLatin1(AName), page);
        FBinding->BindText(edit, QString::fromLatin1(AField), AMax);
        return edit;
    };
    // AItems are the fixed picks for the column. AOnly is passed unchanged to BindComboText, true
    // here only for SHAPE and MATERIAL.
    auto list = [this, page](const char* AName, const char* AField, int AMax, const QStringList& AItems, bool AOnly) {
        auto* box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(AName));
        FBinding->BindComboText(box, QString::fromLatin1(AField), AMax, AItems, AOnly);
        return box;
    };
    auto check = [this, page](const char* AName, const char* ACaption, const char* AField) {
        auto* box = new QCheckBox(QString::fromLatin1(ACaption), page);
        box->setObjectName(QString::fromLatin1(AName));
        FBinding->BindCheck(box, QString::fromLatin1(AField));
        return box;
    };
    auto date = [this, page](const char* AName, const char* AField) {
        auto* edit = new TNullableDateEdit(page);
        edit->setObjectName(QString::fromLatin1(AName));
        FBinding->BindDate(edit, QString::fromLatin1(AField));
        return edit;
    };
    auto year = [this, page](const char* AName, const char* AField) {
        QLineEdit* edit = NewNamed<QLineEdit>(QString::fromLatin1(AName), page);
        FBinding->BindYear(edit, QString::fromLatin1(AField));
        return edit;
    };
    // A label bound to a column shows the value without offering an edit; it is used here for
    // NIMBO_CATALOG_NUMBER and INDEX_AUTO_SHOW.
    auto label = [this, page](const char* AName, const char* AField) {
        QLabel* shown = NewNamedLabel(QString::fromLatin1(AName), QString(), page);
        FBinding->BindLabel(shown, QString::fromLatin1(AField));
        return shown;
    };

    QGroupBox* catalog = group("gbCatalog", "Catalog:");
    row(catalog, "Michel No.:", text("dbeMichelNumber", "MICHEL_NUMBER", 20));
    row(catalog, "Stanley G. No.:", text("dbeStanleyGibbonsNumber", "STANLEY_GIBBONS_NUMBER", 20));
    row(catalog, "Scott No.:", text("dbeScottNumber", "SCOTT_NUMBER", 20));
    row(catalog, "Catalog No.:", text("dbeCatalogNumber", "CATALOG_NUMBER", 20));
    row(catalog, "Nimbo Catalog No.: ", label("dblNimboCatalogNumber", "NIMBO_CATALOG_NUMBER"));

    QGroupBox* condition = group("gbCondition", "Condition:");
    row(condition,
        "Condition:", list("dbeCondition", "CONDITION", 10, CollectionPickItems(QStringLiteral("CONDITION")), false));
    row(condition, "Hinged:", list("dbeHinged", "HINGED", 20, CollectionPickItems(QStringLiteral("HINGED")), false));
    row(condition, "Gum Cond.:",
        list("dbeGumCondition", "GUM_CONDITION", 20, CollectionPickItems(QStringLiteral("GUM_CONDITION")), false));
    row(condition, "", check("dbeOverprint", "Overprint", "OVERPRINT"));
    row(condition, "", check("dbeUnused", "Unused", "UNUSED"));

    QGroupBox* postmark = group("gbPostmark", "Postmark:");
    row(postmark, "Postmark:", NewLookupBox(QStringLiteral("dbePostmark"), QStringLiteral("POSTMARK"), 150));
    row(postmark, "City:", NewLookupBox(QStringLiteral("dbePostmarkCity"), QStringLiteral("POSTMARK_CITY"), 150));
    row(postmark, "Date:", date("dbePostmarkDate", "POSTMARK_DATE"));

    QGroupBox* issued = group("gbIssued", "Issued / Expiry:");
    // This is the second control on ISSUED_YEAR; the first is dbeIssuedYear in the band.
    row(issued, "Year of Issue:", year("dbeIssuedYear2", "ISSUED_YEAR"));
    row(issued, "Date of Issue:", date("dbeIssuedDate", "ISSUED_DATE"));
    row(issued, "Issued By:", NewLookupBox(QStringLiteral("dbeIssuedBy"), QStringLiteral("ISSUED_BY"), 150));
    row(issued, "Printed By:", NewLookupBox(QStringLiteral("dbePrintingBy"), QStringLiteral("PRINTING_BY"), 150));
    row(issued, "Year of Expiry:", year("dbeExpiryYear", "EXPIRY_YEAR"));
    row(issued, "Date of Expiry:", date("dbeExpiryDate", "EXPIRY_DATE"));

    QGroupBox* size = group("gbSize", "Size / Shape:");
    row(size, "Perforation:", NewLookupBox(QStringLiteral("dbePerforation"), QStringLiteral("PERFORATION"), 150));
    row(size, "Size:", NewLookupBox(QStringLiteral("dbeSize"), QStringLiteral("SIZE"), 50));
    row(size, "Shape:", list("dbeShape", "SHAPE", 20, CollectionPickItems(QStringLiteral("SHAPE")), true));
    row(size, "Material:", list("dbeMaterial", "MATERIAL", 20, CollectionPickItems(QStringLiteral("MATERIAL")), true));
    row(size, "Printing Type:", NewLookupBox(QStringLiteral("dbePrintingType"), QStringLiteral("PRINTING_TYPE"), 100));
    row(size, "", check("dbeWatermarked", "Watermark", "WATERMARKED"));

    QGroupBox* index = group("gbIndex", "Index:");
    row(index, "Auto Index:", label("dblIndexAutoShow", "INDEX_AUTO_SHOW"));
    row(index, "Custom Index:", text("dbeIndexCustom", "INDEX_CUSTOM", 30));

    // Three columns of about the same height, the groups at their natural heights.
    grid->addWidget(catalog, 0, 0);
    grid->addWidget(condition, 1, 0);
    grid->addWidget(postmark, 0, 1);
    grid->addWidget(issued, 1, 1);
    grid->addWidget(size, 0, 2);
    grid->addWidget(index, 1, 2);
    grid->setRowStretch(2, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    return page;
}

QWidget* TfrmVeloraCollectionAddSingle::CreatePersonalTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsPersonal"));
    auto* grid = new QGridLayout(page);
    auto group = [page](const char* AName, const char* ACaption) { return NewFormGroup(page, AName, ACaption); };
    const auto row = AddFormRow;
    auto integer = [this, page](const char* AName, const char* AField, int ADigits) {
        QLineEdit* edit = NewNamed<QLineEdit>(QString::fromLatin1(AName), page);
        FBinding->BindInteger(edit, QString::fromLatin1(AField), ADigits);
        return edit;
    };
    auto money = [this, page](const char* AName, const char* AField) {
        QLineEdit* edit = NewNamed<QLineEdit>(QString::fromLatin1(AName), page);
        FBinding->BindMoney(edit, QString::fromLatin1(AField), 9);
        // Each money field is bound with a precision of 9; integers also take up to 9 digits.
        return edit;
    };
    auto text = [this, page](const char* AName, const char* AField, int AMax) {
        QLineEdit* edit = NewNamed<QLineEdit>(QString::fromLatin1(AName), page);
        FBinding->BindText(edit, QString::fromLatin1(AField), AMax);
        return edit;
    };
    auto memo = [this, page](const char* AName, const char* AField) {
        auto* edit = new QPlainTextEdit(page);
        edit->setObjectName(QString::fromLatin1(AName));
        // Memos are bound with a 4000 character limit. The vertical bar stays on, so the text
        // width does not jump when a note grows past its box.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FBinding->BindMemo(edit, QString::fromLatin1(AField), 4000);
        return edit;
    };
    // The edit is made with a limit of 255 characters and stored through AEdit into the member
    // passed in, dbeWebLink1 or dbeWebLink2. Its "..." button is named after it, for example
    // "dbeWebLink1Open". The click lambda captures the pointer by value, so each button always
    // opens the link in its own edit.
    auto link = [this, page, text](const char* AName, const char* AField, QLineEdit*& AEdit) {
        AEdit = text(AName, AField, 255);
        auto* button = new QToolButton(page);
        button->setObjectName(QString::fromLatin1(AName) + QStringLiteral("Open"));
        button->setText(QStringLiteral("..."));
        QLineEdit* edit = AEdit;
        connect(button, &QToolButton::clicked, this, Guarded([this, edit] { OpenLink(edit); }));
        auto* holder = new QWidget(page);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(AEdit, 1);
        layout->addWidget(button);
        return holder;
    };

    QGroupBox* album = group("gbAlbum", "Album:");
    row(album, "Album:", NewLookupBox(QStringLiteral("dbeLocationAlbum"), QStringLiteral("LOCATION_ALBUM"), 100));
    row(album, "Page:", integer("dbeLocationAlbumPage", "LOCATION_ALBUM_PAGE", 9));
    row(album, "Location:", NewLookupBox(QStringLiteral("dbeLocation1"), QStringLiteral("LOCATION1"), 100));
    row(album, "Quantity:", integer("dbeQuantity", "QUANTITY", 9));
    row(album, "Group:", NewLookupBox(QStringLiteral("dbeGroupName"), QStringLiteral("GROUP_NAME"), 100));

    QGroupBox* purchase = group("gbPurchase", "Purchase:");
    auto* purchaseDate = new TNullableDateEdit(page);
    purchaseDate->setObjectName(QStringLiteral("dbePurchaseDate"));
    FBinding->BindDate(purchaseDate, QStringLiteral("PURCHASE_DATE"));
    row(purchase, "Date:", purchaseDate);
    row(purchase, "Price:", money("dbePurchaseValue", "PURCHASE_VALUE"));
    row(purchase, "Quantity:", integer("dbePurchaseQuantity", "PURCHASE_QUANTITY", 9));
    row(purchase, "From:", NewLookupBox(QStringLiteral("dbePurchaseFrom"), QStringLiteral("PURCHASE_FROM"), 150));

    QGroupBox* sell = group("gbSell", "Sell:");
    row(sell, "Selling Value 1:", money("dbeSellValue1", "SELL_VALUE1"));
    row(sell, "Selling Value 2:", money("dbeSellValue2", "SELL_VALUE2"));
    row(sell, "Selling Value 3:", money("dbeSellValue3", "SELL_VALUE3"));

    QGroupBox* custom = group("gbCustom", "Custom:");
    row(custom, "Custom 1:", text("dbeCustom1", "CUSTOM1", 50));
    row(custom, "Custom 2:", text("dbeCustom2", "CUSTOM2", 50));

    QGroupBox* notes = group("gbLinks", "Links / Notes:");
    row(notes, "Web link 1:", link("dbeWebLink1", "WEB_LINK1", dbeWebLink1));
    row(notes, "Web link 2:", link("dbeWebLink2", "WEB_LINK2", dbeWebLink2));
    row(notes, "Description:", memo("dbeDescription", "DESCRIPTION"));
    row(notes, "Note:", memo("dbeNote", "NOTE"));

    // Links and Notes spans columns 1 and 2 of row 1, and row 1 takes the spare height, so the two
    // memos grow with the window while the groups in row 0 keep their heights.
    grid->addWidget(album, 0, 0);
    grid->addWidget(purchase, 0, 1);
    grid->addWidget(sell, 0, 2);
    grid->addWidget(custom, 1, 0);
    grid->addWidget(notes, 1, 1, 1, 2);
    grid->setRowStretch(1, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    return page;
}

QWidget* TfrmVeloraCollectionAddSingle::CreateKeywordsStatusTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsKeywordsStatus"));
    dbgKeywords = new QListView(page);
    dbgKeywords->setObjectName(QStringLiteral("dbgKeywords"));
    // The keyword list shows the keyword link dataset through its model; editing in place is off,
    // so changes go only through the three keyword actions.
    dbgKeywords->setModel(dsKeywordsAlready);
    dbgKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlStatus = new QTreeWidget(page);
    tlStatus->setObjectName(QStringLiteral("tlStatus"));
    tlStatus->setHeaderHidden(true);
    connect(tlStatus, &QTreeWidget::itemChanged, this, Guarded([this](QTreeWidgetItem* AItem, int) {
        // Each status item keeps its status ID in column 0 under Qt::UserRole. An item without an
        // ID, or one whose ID is not in the status list, changes nothing. Locate also moves the
        // status list's current row to the matched ID.
        const QVariant id = AItem->data(0, Qt::UserRole);
        if (id.isNull() || !tabStatusList->Active() || !tabStatusList->Locate(QStringLiteral("ID"), id))
            return;
        const int checked = AItem->checkState(0) == Qt::Checked ? 1 : 0;
        // itemChanged also fires for changes that leave the mark as stored, for example when the
        // tree is filled. Comparing with CHECKED first keeps those changes from setting
        // FbStatusChanged. Example: if the item is unchecked while CHECKED holds 1, the row is set
        // to 0, posted, and the change flag is raised.
        if (tabStatusList->FieldByName(QStringLiteral("CHECKED"))->AsInteger() == checked)
            return;
        // The mark lives in memory only; it is written by the save.
        tabStatusList->Edit();
        tabStatusList->FieldByName(QStringLiteral("CHECKED"))->SetValue(checked);
        tabStatusList->Post();
        FbStatusChanged = true;
    }));
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Already Tagged Keywords:"), page));
    left->addWidget(dbgKeywords);
    auto* keywordButtons = new QHBoxLayout;
    for (QAction* a : { acnKeywordsAdd, acnKeywordsRemove, acnKeywordsEdit }) {
        auto* button = new QToolButton(page);
        button->setDefaultAction(a);
        keywordButtons->addWidget(button);
    }
    keywordButtons->addStretch();
    left->addLayout(keywordButtons);
    connect(dbgKeywords->selectionModel(), &QItemSelectionModel::currentChanged, this,
        Guarded([this](const QModelIndex& ACurrent, const QModelIndex&) {
            // The view's rows count from 0 and RecNo counts from 1, so view row 2 is record 3. The
            // move happens only when the two differ, so a selection that already matches does not
            // move the dataset again.
            if (ACurrent.isValid() && tabKeywordsAlready->Active() && tabKeywordsAlready->RecNo() != ACurrent.row() + 1)
                tabKeywordsAlready->SetRecNo(ACurrent.row() + 1);
        }));
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Status:"), page));
    right->addWidget(tlStatus);
    layout->addLayout(left);
    layout->addLayout(right);
    return page;
}

QWidget* TfrmVeloraCollectionAddSingle::CreateImagesTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsImages"));
    dbgImages = new QListView(page);
    dbgImages->setObjectName(QStringLiteral("dbgImages"));
    // The cards are a view over dsImages, so the card rows and the picture list rows correspond
    // one to one.
    dbgImages->setModel(new TPictureCardModel(dsImages, page));
    dbgImages->setViewMode(QListView::IconMode);
    dbgImages->setIconSize(QSize(120, 120));
    dbgImages->setMovement(QListView::Static);
    dbgImages->setResizeMode(QListView::Adjust);
    dbgImages->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgImages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The picture column is the card; the list's current row follows the card chosen.
    connect(dsImages, &QAbstractItemModel::modelReset, this,
        [this] { dbgImages->setModelColumn(qMax(0, dsImages->ColumnOf(QStringLiteral("IMAGE")))); });
    connect(dbgImages->selectionModel(), &QItemSelectionModel::currentChanged, this,
        Guarded([this](const QModelIndex& ACurrent, const QModelIndex&) {
            // The view moves the picture list only when the user chooses a card. While
            // FFollowingImages is set, the move came from the list itself, and handing it back
            // would make the two sides feed each other.
            if (!FFollowingImages && ACurrent.isValid() && tabImages->Active()
                && tabImages->RecNo() != ACurrent.row() + 1)
                tabImages->SetRecNo(ACurrent.row() + 1);
        }));
    // ARow counts from 0 like the view. A negative row, or one the view does not have yet, leaves
    // the selection alone. The scoped rollback clears FFollowingImages again even when
    // setCurrentIndex throws.
    connect(tabImages, &TDataSet::CurrentRowChanged, this, [this](int ARow) {
        // The card follows the list; that is no choice of the user's to hand back.
        if (ARow >= 0 && dbgImages->model()->rowCount() > ARow) {
            const QScopedValueRollback following(FFollowingImages, true);
            dbgImages->setCurrentIndex(dbgImages->model()->index(ARow, dbgImages->modelColumn()));
        }
        // While the picture list has its controls disabled, the large picture is not redrawn for
        // each row passed.
        if (!tabImages->ControlsDisabled())
            RunGuarded([this] { ShowCurrentPicture(); });
    });
    imgPicture = NewNamedLabel(QStringLiteral("imgPicture"), QString(), page);
    // The large picture never shrinks below 240 pixels, so a picture stays recognisable when the
    // window is small.
    imgPicture->setMinimumSize(240, 240);
    imgPicture->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    // setDefaultAction makes each button follow its action's text, icon and enabled state, so
    // UpdatePictureActions needs only to change the actions.
    for (QAction* a :
        { acnAddPictureFile2, acnRemovePicture2, acnPictureFirst, acnPictureUp, acnPictureDown, acnPictureLast }) {
        auto* button = new QToolButton(page);
        button->setDefaultAction(a);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // The card list sits at the left and the large picture at the right; the picture buttons span
    // both columns below them.
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Image List:"), page), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Image:"), page), 0, 1);
    layout->addWidget(dbgImages, 1, 0);
    layout->addWidget(imgPicture, 1, 1);
    layout->addLayout(buttons, 2, 0, 1, 2);
    return page;
}

void TfrmVeloraCollectionAddSingle::RestorePlacement()
{
    // The defaults apply when there are no settings, no settings file name or no key. For example,
    // with no stored values the window opens at 827 by 666, or larger when the minimum size
    // demands it.
    QSize size = OpeningSize;
    bool maximized = false;
    if (Settings && !Settings->IniGeneralUserSettings.isEmpty()) {
        const TIniFile ini(Settings->IniGeneralUserSettings);
        size = QSize(ini.ReadInteger(PlacementSection, QStringLiteral("Width"), size.width()),
            ini.ReadInteger(PlacementSection, QStringLiteral("Height"), size.height()));
        maximized = ini.ReadBool(PlacementSection, QStringLiteral("Maximized"), false);
    }
    // A stored size smaller than the window's minimum is raised to it. For example, a stored 500
    // by 400 with a minimum of 700 by 600 becomes 700 by 600.
    size = size.expandedTo(minimumSize());
    // The maximised state is cleared before the resize and set again afterwards, so the stored
    // size becomes the normal size that un-maximising returns to.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    resize(size);
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmVeloraCollectionAddSingle::StorePlacement()
{
    if (!Settings || Settings->IniGeneralUserSettings.isEmpty())
        return;
    // When the window is maximised, its normal geometry is stored, so the next showing restores
    // the size it had before maximising. An invalid normal geometry falls back to the current
    // size.
    const QSize size = isMaximized() && normalGeometry().isValid() ? normalGeometry().size() : this->size();
    // A user folder that cannot take the file costs the placement, nothing more.
    try {
        TIniFile ini(Settings->IniGeneralUserSettings);
        ini.BeginUpdate();
        ini.WriteInteger(PlacementSection, QStringLiteral("Width"), size.width());
        ini.WriteInteger(PlacementSection, QStringLiteral("Height"), size.height());
        ini.WriteBool(PlacementSection, QStringLiteral("Maximized"), isMaximized());
        ini.EndUpdate();
    } catch (const EIniError&) { }
}
