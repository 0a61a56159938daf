// The main window's ribbon, backstage view and navigation pane.
#include "framework/DataModuleTessel.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns an empty icon while DMTessel is null, so actions can still be built without the data
// module and simply show no picture.
QIcon Icon(int AIndex)
{
    return DMTessel ? DMTessel->ImageList32.Icon(AIndex) : QIcon();
}

// A negative image index, the default, leaves the action without an icon. Any index from zero up
// goes through Icon, so it is still empty while DMTessel is null. NewNamedAction supplies the
// owner and object name that later findChildren and FAreaActions lookups depend on.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption, int AImageIndex = -1)
{
    QAction* action = NewNamedAction(AOwner, AName, ACaption);
    if (AImageIndex >= 0)
        action->setIcon(Icon(AImageIndex));
    return action;
}

// A null entry in AActions becomes a separator, so callers mark breaks inline, as the export menu
// does between its text and image formats. The menu is parented to AOwner, which is how
// CreateRibbon can later find it by name with findChild.
QMenu* NewMenu(QWidget* AOwner, const QString& AName, const QList<QAction*>& AActions)
{
    auto* menu = new QMenu(AOwner);
    menu->setObjectName(AName);
    for (QAction* action : AActions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    return menu;
}

// The button copies the action's icon and text once, when it is created. Clicking it triggers the
// action. Each changed signal from the action copies only the enabled state back, so disabling the
// action disables the button too.
QPushButton* NewBackstageButton(QAction* AAction, const QString& AName, QWidget* AParent)
{
    auto* button = new QPushButton(AAction->icon(), AAction->text(), AParent);
    button->setObjectName(AName);
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    QObject::connect(
        AAction, &QAction::changed, button, [button, AAction] { button->setEnabled(AAction->isEnabled()); });
    return button;
}

// The pictures of the four views of the Collection window, drawn at 32 pixels: rows of
// a table, rows with a picture cell, a card with text lines, a card with a picture.
QIcon ViewIcon(int AView)
{
    // The transparent fill comes first so the corners outside the drawn shapes let the background
    // show through.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(QStringLiteral("#2b579a"));
    const QColor paper(QStringLiteral("#e8f0fb"));
    const QColor picture(QStringLiteral("#f2a93b"));
    painter.setPen(QPen(ink, 1.5));
    // Index 0 and any negative index draw plain table rows, and 1 adds picture cells. Every index
    // from 2 up takes the card branch, where only 3 gets a full picture and any other index draws
    // a picture strip with text lines.
    if (AView <= 1) {
        painter.setBrush(paper);
        painter.drawRect(QRectF(3.5, 5.5, 25, 21));
        // Three inner lines split the 21-pixel frame into four rows 5.25 high, at y 10.75, 16.0
        // and 21.25, which is 5.5 plus 5.25, 10.5 and 15.75.
        for (int row = 1; row < 4; ++row)
            painter.drawLine(QPointF(3.5, 5.5 + row * 5.25), QPointF(28.5, 5.5 + row * 5.25));
        if (AView == 1) {
            // Each picture cell starts 1.5 below its row's top, at 7 against 5.5. It is 3.25 high,
            // so it ends at 10.25, half a pixel above the next row line at 10.75.
            for (int row = 0; row < 4; ++row)
                painter.fillRect(QRectF(5, 7 + row * 5.25, 6, 3.25), picture);
        }
    } else {
        for (int card = 0; card < 2; ++card) {
            // The two cards are 11.5 wide and the second is shifted by 13.5. The first spans x 3.5
            // to 15 and the second 17 to 28.5, which leaves a 2-pixel gap and ends inside the
            // 32-pixel square.
            const QRectF frame(3.5 + card * 13.5, 4.5, 11.5, 23);
            painter.setBrush(paper);
            painter.drawRoundedRect(frame, 1.5, 1.5);
            if (AView == 3) {
                // The picture fills the card with a 2-pixel margin on three sides and leaves 6
                // pixels free at the bottom.
                painter.fillRect(frame.adjusted(2, 2, -2, -6), picture);
            } else {
                painter.fillRect(QRectF(frame.left() + 2, frame.top() + 2, frame.width() - 4, 6), picture);
                for (int line = 0; line < 3; ++line)
                    painter.drawLine(QPointF(frame.left() + 2, frame.top() + 11 + line * 4),
                        QPointF(frame.right() - 2, frame.top() + 11 + line * 4));
            }
        }
    }
    // The painter is ended explicitly so all drawing is finished before the pixmap becomes the
    // icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Creates an action owned by the main window and records it in FAreaActions under its object name.
// UpdateViewButtons and the grid's context menu later fetch these actions by that name, so the
// name passed here is the key they must spell exactly.
QAction* TfrmVeloraMain::AreaAction(const QString& AObjectName, const QString& ACaption, int AImageIndex)
{
    QAction* action = NewAction(this, AObjectName, ACaption, AImageIndex);
    // The Collection and Statistics windows bring the real work; until then nothing runs.
    action->setEnabled(false);
    FAreaActions.insert(AObjectName, action);
    return action;
}

// Builds the window's fixed actions and wires each one to its handler through Guarded.
// CreateRibbon, CreateBackstage and CreateNavigation only place these actions, and the last two
// dereference them through icon() and text(), so this method must run before all three.
void TfrmVeloraMain::CreateActions()
{
    using II = TDMTessel::TImageIndex;
    acnSettings = NewAction(this, QStringLiteral("acnSettings"), QStringLiteral("Settings"), II::iiSettings);
    acnDataCountry = NewAction(this, QStringLiteral("acnDataCountry"), QStringLiteral("Country"), II::iiEdit);
    acnDataKeywords = NewAction(this, QStringLiteral("acnDataKeywords"), QStringLiteral("Keywords"), II::iiEdit);
    acnDataStatus = NewAction(this, QStringLiteral("acnDataStatus"), QStringLiteral("Status"), II::iiEdit);
    acnDatabaseManage
        = NewAction(this, QStringLiteral("acnDatabaseManage"), QStringLiteral("Manage Database"), II::iiDatabase);
    acnDatabaseBackup = NewAction(this, QStringLiteral("acnDatabaseBackup"), QStringLiteral("Backup"), II::iiSave);
    acnDatabaseRestore
        = NewAction(this, QStringLiteral("acnDatabaseRestore"), QStringLiteral("Restore"), II::iiRefresh);
    acnExit = NewAction(this, QStringLiteral("acnExit"), QStringLiteral("Exit"), II::iiClose);
    acnExit->setShortcut(ExitShortcut());
    acnModuleHome = NewAction(this, QStringLiteral("acnModuleHome"), QStringLiteral("Home"), II::iiDatabase);
    acnModuleCollection
        = NewAction(this, QStringLiteral("acnModuleCollection"), QStringLiteral("Collection"), II::iiSearch);
    acnModuleStatistics
        = NewAction(this, QStringLiteral("acnModuleStatistics"), QStringLiteral("Statistics"), II::iiFilter);
    for (QAction* module : { acnModuleHome, acnModuleCollection, acnModuleStatistics })
        module->setCheckable(true);
    acnHelpFile = NewAction(this, QStringLiteral("acnHelpFile"), QStringLiteral("Help"), II::iiHelp);
    acnHelpFile->setShortcut(QKeySequence(Qt::Key_F1));
    acnOnlineSupport
        = NewAction(this, QStringLiteral("acnOnlineSupport"), QStringLiteral("Online Support"), II::iiWebDownload);
    acnContactUs = NewAction(this, QStringLiteral("acnContactUs"), QStringLiteral("Contact Us"), II::iiEdit);
    acnHomepage = NewAction(this, QStringLiteral("acnHomepage"), QStringLiteral("Homepage"), II::iiWebDownload);
    acnAbout = NewAction(this, QStringLiteral("acnAbout"), QStringLiteral("About"), II::iiHelp);

    connect(acnDataCountry, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDataCountryExecute));
    connect(acnDataKeywords, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDataKeywordsExecute));
    connect(acnDataStatus, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDataStatusExecute));
    connect(acnSettings, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnSettingsExecute));
    connect(acnAbout, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnAboutExecute));

    connect(acnDatabaseManage, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDatabaseManageExecute));
    connect(acnDatabaseBackup, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDatabaseBackupExecute));
    connect(acnDatabaseRestore, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnDatabaseRestoreExecute));
    connect(acnExit, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnExitExecute));
    connect(acnHelpFile, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnHelpFileExecute));
    connect(acnOnlineSupport, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnOnlineSupportExecute));
    connect(acnContactUs, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnContactUsExecute));
    connect(acnHomepage, &QAction::triggered, this, Guarded(this, &TfrmVeloraMain::acnHomepageExecute));
    // A module's position in this list is the navigation group index it activates: Home 0,
    // Collection 1, Statistics 2. This matches the order in which CreateNavigation adds nbgHome,
    // nbgCollections and nbgStatistics, so reordering one list without the other sends a module to
    // the wrong group. Each lambda captures its own copy of index.
    const QList<QAction*> modules { acnModuleHome, acnModuleCollection, acnModuleStatistics };
    for (int index = 0; index < modules.size(); ++index)
        connect(modules.at(index), &QAction::triggered, this, Guarded([this, index] {
            NavBar->SetActiveGroupIndex(index);
            UpdateModuleButtons(nullptr);
        }));
    // Every QAction found at this point as a direct child is also added to the window itself, so
    // its shortcut, such as F1 for help, works anywhere in the active window. Area actions are
    // created later, in CreateRibbon, and are not part of this pass.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        addAction(action);
}

// Builds four tabs: Home, Collection and Statistics, each opening with its own Modules drop-down
// over the shared mnuModules, plus the Data tab. Collection and Statistics commands are area
// actions made here, all disabled at first. The Collection grid's context menu is then assembled
// from them by name. This method needs CreateActions to have run first.
void TfrmVeloraMain::CreateRibbon()
{
    using II = TDMTessel::TImageIndex;
    Ribbon = new TRibbon(this);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    Ribbon->SetApplicationButton(QStringLiteral("Edit"), QStringLiteral("E"));
    Ribbon->QuickAccessToolBar()->setObjectName(QStringLiteral("tbQuickBar"));
    Ribbon->AddQuickAccessAction(acnSettings);
    Ribbon->AddQuickAccessAction(acnDatabaseManage);
    Ribbon->SetHelpAction(acnHelpFile);

    // One menu serves all three Modules drop-downs, so each module action exists once however many
    // tabs show it.
    mnuModules
        = NewMenu(this, QStringLiteral("mnuModules"), { acnModuleHome, acnModuleCollection, acnModuleStatistics });
    // Each module tab gets its own drop-down button, captioned and drawn with Home's text and icon
    // when it is created. All of these buttons are collected in FModuleButtons.
    auto addModules = [this](TRibbonTab* ATab) {
        TRibbonGroup* group = ATab->AddGroup(QStringLiteral("Modules"));
        TRibbonButton* button = group->AddDropDownButton(acnModuleHome->text(), acnModuleHome->icon(), mnuModules,
            TRibbonButtonSize::rbsLarge, QStringLiteral("btnBarSubModule"));
        FModuleButtons << button;
    };

    rtModulHome = Ribbon->AddTab(QStringLiteral("rtModulHome"), QStringLiteral("Home"), QStringLiteral("H"));
    addModules(rtModulHome);
    TRibbonGroup* support = rtModulHome->AddGroup(QStringLiteral("Support"));
    support->AddLargeButton(acnHelpFile);
    support->AddLargeButton(acnOnlineSupport);
    TRibbonGroup* about = rtModulHome->AddGroup(QStringLiteral("About"));
    about->AddLargeButton(acnAbout);
    about->AddLargeButton(acnHomepage);
    rtModulHome->AddGroup(QStringLiteral("Exit"))->AddLargeButton(acnExit);

    rtModulCollections
        = Ribbon->AddTab(QStringLiteral("rtModulCollections"), QStringLiteral("Collection"), QStringLiteral("C"));
    addModules(rtModulCollections);
    TRibbonGroup* edit = rtModulCollections->AddGroup(QStringLiteral("Edit"));
    edit->AddLargeButton(AreaAction(
        QStringLiteral("acnCollectionAddAutomatic"), QStringLiteral("Add Stamps Automatically"), II::iiWebDownload));
    // addManual is both the split button's main action and the first menu entry, so clicking the
    // button or choosing the entry runs the same command.
    QAction* addManual
        = AreaAction(QStringLiteral("acnCollectionAdd"), QStringLiteral("Add Stamp Manually"), II::iiAdd);
    edit->AddSplitButton(addManual,
        NewMenu(this, QStringLiteral("mnuCollectionAdd"),
            { addManual, AreaAction(QStringLiteral("acnCollectionClone"), QStringLiteral("Clone Existing Stamp")) }));
    QAction* editStamp = AreaAction(QStringLiteral("acnCollectionEdit"), QStringLiteral("Edit Stamp"), II::iiEdit);
    editStamp->setShortcut(ExitShortcut());
    edit->AddSplitButton(editStamp,
        NewMenu(this, QStringLiteral("mnuCollectionEdit"),
            { editStamp, AreaAction(QStringLiteral("acnCollectionEditKeyword"), QStringLiteral("Edit Keyword")),
                AreaAction(QStringLiteral("acnCollectionEditStatus"), QStringLiteral("Edit Status")),
                AreaAction(QStringLiteral("acnCollectionEditMulti"), QStringLiteral("Edit Multi Stamps")),
                AreaAction(
                    QStringLiteral("acnCollectionEditMultiTable"), QStringLiteral("Edit Multi Stamps (Table)")) }));
    edit->AddLargeButton(
        AreaAction(QStringLiteral("acnCollectionDelete"), QStringLiteral("Delete Stamps"), II::iiDelete));
    rtModulCollections->AddGroup(QStringLiteral("Printing"))
        ->AddLargeButton(
            AreaAction(QStringLiteral("acnCollectionPrintPreview"), QStringLiteral("Print Preview"), II::iiPrint));
    TRibbonGroup* filter = rtModulCollections->AddGroup(QStringLiteral("Filter and Sort"));
    filter->AddLargeButton(
        AreaAction(QStringLiteral("acnCollectionAdvancedFilter"), QStringLiteral("Advanced Filter"), II::iiFilter));
    filter->AddSmallButton(AreaAction(QStringLiteral("acnCollectionClearFilter"), QStringLiteral("Clear Filter")));
    filter->AddSmallButton(AreaAction(QStringLiteral("acnCollectionFilterBuilder"), QStringLiteral("Filter Builder")));
    filter->AddSmallButton(AreaAction(QStringLiteral("acnCollectionAdvancedSort"), QStringLiteral("Advanced Sort")));
    TRibbonGroup* view = rtModulCollections->AddGroup(QStringLiteral("View"));
    const QList<QAction*> viewActions {
        AreaAction(QStringLiteral("acnCollectionGridViewDetail"), QStringLiteral("Detail")),
        AreaAction(QStringLiteral("acnCollectionGridViewDetailPicture"), QStringLiteral("Detail and Image")),
        AreaAction(QStringLiteral("acnCollectionGridViewCardDetailPicture"), QStringLiteral("Card Detail")),
        AreaAction(QStringLiteral("acnCollectionGridViewCardPicture"), QStringLiteral("Card Image")),
    };
    // The list position is the index passed to ViewIcon, so this order must match its drawings: 0
    // Detail as plain rows, 1 Detail and Image as rows with pictures, 2 Card Detail as cards with
    // text, 3 Card Image as cards with a picture.
    for (int index = 0; index < viewActions.size(); ++index)
        viewActions.at(index)->setIcon(ViewIcon(index));
    // The drop-down starts with Detail's caption and icon, and UpdateViewButtons replaces them
    // with those of whichever view is checked.
    btnBarSubView = view->AddDropDownButton(viewActions.first()->text(), viewActions.first()->icon(),
        NewMenu(this, QStringLiteral("mnuCollectionView"), viewActions), TRibbonButtonSize::rbsLarge,
        QStringLiteral("btnBarSubView"));
    const QList<QAction*> sizeActions { AreaAction(QStringLiteral("acnCollectionImageSmall"), QStringLiteral("Small")),
        AreaAction(QStringLiteral("acnCollectionImageMedium"), QStringLiteral("Medium")),
        AreaAction(QStringLiteral("acnCollectionImageLarge"), QStringLiteral("Large")) };
    btnSubCollectionPictureSize = view->AddDropDownButton(QStringLiteral("Image Size"), QIcon(),
        NewMenu(this, QStringLiteral("mnuCollectionImageSize"), sizeActions), TRibbonButtonSize::rbsSmall,
        QStringLiteral("btnSubCollectionPictureSize"));
    // The Collection window moves the stand-ins as its view changes; the drop-downs follow.
    for (QAction* action : viewActions + sizeActions)
        connect(action, &QAction::changed, this, &TfrmVeloraMain::UpdateViewButtons);
    // This runs once here, after both drop-downs exist, so they are right before any changed
    // signal arrives. With every area action still disabled and none checked, the caption stays
    // Detail and the Image Size drop-down starts disabled.
    UpdateViewButtons();
    view->AddSmallButton(AreaAction(QStringLiteral("acnCollectionPrintView"), QStringLiteral("Print Current View")));
    // The null entry puts a separator between the text formats and the two image formats.
    view->AddDropDownButton(QStringLiteral("Export View"), QIcon(),
        NewMenu(this, QStringLiteral("mnuCollectionExportView"),
            { AreaAction(QStringLiteral("acnCollectionExportExcel"), QStringLiteral("Export to Excel (*.xlsx)")),
                AreaAction(QStringLiteral("acnCollectionExportXML"), QStringLiteral("Export to XML")),
                AreaAction(QStringLiteral("acnCollectionExportHTML"), QStringLiteral("Export to HTML")), nullptr,
                AreaAction(QStringLiteral("acnCollectionExportJPG"), QStringLiteral("Export to JPG Image")),
                AreaAction(QStringLiteral("acnCollectionExportBMP"), QStringLiteral("Export to BMP Image")) }),
        TRibbonButtonSize::rbsSmall, QStringLiteral("btnCollectionExportView"));
    TRibbonGroup* customization = rtModulCollections->AddGroup(QStringLiteral("Customization"));
    customization->AddDropDownButton(QStringLiteral("Customize Table"), Icon(II::iiSettings),
        NewMenu(this, QStringLiteral("mnuCollectionCustomize"),
            { AreaAction(QStringLiteral("acnCollectionColumnCustomization"), QStringLiteral("Column Customization")),
                AreaAction(QStringLiteral("acnCollectionShowGridLines"), QStringLiteral("Show Grid Lines")),
                AreaAction(QStringLiteral("acnCollectionShowIndicator"), QStringLiteral("Show Indicator")),
                AreaAction(QStringLiteral("acnCollectionAutoWidth"), QStringLiteral("Auto Width")),
                AreaAction(QStringLiteral("acnCollectionRestoreDefaults"), QStringLiteral("Restore Defaults")) }),
        TRibbonButtonSize::rbsLarge, QStringLiteral("btnCollectionCustomizeTable"));
    customization->AddSmallButton(AreaAction(QStringLiteral("acnCollectionShowDetail"), QStringLiteral("Show Detail")));
    rtModulCollections->AddGroup(QStringLiteral("Nimbo"))
        ->AddLargeButton(
            AreaAction(QStringLiteral("acnCollectionGoToNimbo"), QStringLiteral("Go to Nimbo"), II::iiWebDownload));

    // Looks up an area action by name. A name that AreaAction never registered yields a null
    // pointer, so the names below must match the ones above exactly.
    auto area = [this](const char* AName) { return FAreaActions.value(QString::fromLatin1(AName)); };
    // The context menu reuses the ribbon's action objects, so enabling, disabling or relabelling
    // one affects both places at once.
    PopupMenuCollectionGrid = new QMenu(this);
    PopupMenuCollectionGrid->setObjectName(QStringLiteral("PopupMenuCollectionGrid"));
    PopupMenuCollectionGrid->addSection(QStringLiteral("Edit"));
    for (const char* name : { "acnCollectionAddAutomatic", "acnCollectionAdd", "acnCollectionClone",
             "acnCollectionEdit", "acnCollectionEditKeyword", "acnCollectionEditStatus", "acnCollectionEditMulti",
             "acnCollectionEditMultiTable", "acnCollectionDelete" })
        PopupMenuCollectionGrid->addAction(area(name));
    PopupMenuCollectionGrid->addSection(QStringLiteral("View"));
    // The image-size menu is found by its object name and shared with the ribbon drop-down.
    // addMenu returns the submenu's entry, which gets its caption here.
    PopupMenuCollectionGrid->addMenu(findChild<QMenu*>(QStringLiteral("mnuCollectionImageSize")))
        ->setText(QStringLiteral("Image Size"));
    PopupMenuCollectionGrid->addSection(QStringLiteral("Customization"));
    for (const char* name : { "acnCollectionColumnCustomization", "acnCollectionShowGridLines",
             "acnCollectionShowIndicator", "acnCollectionAutoWidth", "acnCollectionRestoreDefaults" })
        PopupMenuCollectionGrid->addAction(area(name));

    rtModulStatistics
        = Ribbon->AddTab(QStringLiteral("rtModulStatistics"), QStringLiteral("Statistics"), QStringLiteral("S"));
    addModules(rtModulStatistics);
    TRibbonGroup* charts = rtModulStatistics->AddGroup(QStringLiteral("View"));
    charts->AddLargeButton(AreaAction(QStringLiteral("acnStatisticsBar"), QStringLiteral("Bar Diagram")));
    charts->AddLargeButton(AreaAction(QStringLiteral("acnStatisticsColumn"), QStringLiteral("Column Diagram")));
    charts->AddLargeButton(AreaAction(QStringLiteral("acnStatisticsLine"), QStringLiteral("Line Diagram")));
    charts->AddLargeButton(AreaAction(QStringLiteral("acnStatisticsPie"), QStringLiteral("Pie Diagram")));
    TRibbonGroup* search = rtModulStatistics->AddGroup(QStringLiteral("Search"));
    search->AddLargeButton(
        AreaAction(QStringLiteral("acnStatisticsAdvancedFilter"), QStringLiteral("Advanced Filter"), II::iiFilter));
    search->AddSmallButton(AreaAction(QStringLiteral("acnStatisticsClearFilter"), QStringLiteral("Clear Filter")));
    rtModulStatistics->AddGroup(QStringLiteral("Printing"))
        ->AddLargeButton(
            AreaAction(QStringLiteral("acnStatisticsPrintPreview"), QStringLiteral("Print Preview"), II::iiPrint));

    // The Data tab has no Modules drop-down. Its lookup and database buttons use the fixed actions
    // wired in CreateActions, while its export entries are disabled area actions.
    rtData = Ribbon->AddTab(QStringLiteral("rtData"), QStringLiteral("Data"), QStringLiteral("D"));
    TRibbonGroup* lookups = rtData->AddGroup(QStringLiteral("Lookup Data"));
    lookups->AddLargeButton(acnDataCountry);
    lookups->AddLargeButton(acnDataKeywords);
    lookups->AddLargeButton(acnDataStatus);
    btnSubExportData
        = rtData->AddGroup(QStringLiteral("Export"))
              ->AddDropDownButton(QStringLiteral("Export Data"), Icon(II::iiExport),
                  NewMenu(this, QStringLiteral("mnuExportData"),
                      { AreaAction(QStringLiteral("acnExportTXT"), QStringLiteral("TXT...")),
                          AreaAction(QStringLiteral("acnExportHTML"), QStringLiteral("HTML...")),
                          AreaAction(QStringLiteral("acnExportImages"), QStringLiteral("Export Images...")) }),
                  TRibbonButtonSize::rbsLarge, QStringLiteral("btnSubExportData"));
    TRibbonGroup* database = rtData->AddGroup(QStringLiteral("Database"));
    database->AddLabel(QStringLiteral("Change Database:"), QStringLiteral("labChangeDatabase"));
    cbDatabaseList = database->AddComboBox(QStringLiteral("Current:"), QStringLiteral("cbDatabaseList"), 320);
    database->AddLargeButton(acnDatabaseManage);
}

// Copies the caption and icon of the first checked view onto the View drop-down, checking in the
// order Detail, Detail and Image, Card Detail, Card Image. If only Card Image is checked, the loop
// passes three names and takes Card Image. If none is checked, the button keeps its last caption
// and icon. This runs on each changed signal of a view or size action.
void TfrmVeloraMain::UpdateViewButtons()
{
    static const char* const views[] = { "acnCollectionGridViewDetail", "acnCollectionGridViewDetailPicture",
        "acnCollectionGridViewCardDetailPicture", "acnCollectionGridViewCardPicture" };
    for (const char* name : views) {
        QAction* view = FAreaActions.value(QString::fromLatin1(name));
        if (view && view->isChecked()) {
            btnBarSubView->setText(view->text());
            btnBarSubView->setIcon(view->icon());
            break;
        }
    }
    // A drop-down whose every size is out of use (the Detail view has no pictures) is
    // disabled itself, rather than opening onto disabled items.
    bool anySize = false;
    // anySize becomes true once any size action exists and is enabled. For example, Small disabled
    // and Medium enabled gives true, and the drop-down stays usable.
    for (const char* name : { "acnCollectionImageSmall", "acnCollectionImageMedium", "acnCollectionImageLarge" }) {
        QAction* size = FAreaActions.value(QString::fromLatin1(name));
        anySize = anySize || (size && size->isEnabled());
    }
    btnSubCollectionPictureSize->setEnabled(anySize);
}

// Builds two backstage pages, Database and Help, and adds Settings and Exit buttons, all on the
// actions from CreateActions. It needs Ribbon from CreateRibbon, because the view is attached to
// it. The About labels start empty except the import line, which is set once here.
void TfrmVeloraMain::CreateBackstage()
{
    BackstageView = new TBackstageView(centralWidget());
    BackstageView->setObjectName(QStringLiteral("BackstageView"));
    Ribbon->SetBackstageView(BackstageView);

    bspDatabase = BackstageView->AddPage(QStringLiteral("Database"), QStringLiteral("bspDatabase"));
    auto* databaseLayout = new QVBoxLayout(bspDatabase);
    auto* manage = new QGroupBox(QStringLiteral("Database"), bspDatabase);
    manage->setObjectName(QStringLiteral("grpDatabase"));
    auto* manageLayout = new QVBoxLayout(manage);
    manageLayout->addWidget(NewBackstageButton(acnDatabaseManage, QStringLiteral("btnEditManageDatabase"), manage));
    manageLayout->addWidget(NewBackstageButton(acnDatabaseBackup, QStringLiteral("btnEditBackup"), manage));
    manageLayout->addWidget(NewBackstageButton(acnDatabaseRestore, QStringLiteral("btnEditRestore"), manage));
    auto* change = new QGroupBox(QStringLiteral("Change Database"), bspDatabase);
    change->setObjectName(QStringLiteral("grpChangeDatabase"));
    auto* changeLayout = new QGridLayout(change);
    auto* available = new QLabel(QStringLiteral("Available Databases:"), change);
    available->setObjectName(QStringLiteral("labAvailableDatabases"));
    cbEditDatabaseList = new QComboBox(change);
    cbEditDatabaseList->setObjectName(QStringLiteral("cbEditDatabaseList"));
    cbEditDatabaseList->setMinimumWidth(420);
    btnEditOpen = new QPushButton(QStringLiteral("Open"), change);
    btnEditOpen->setObjectName(QStringLiteral("btnEditOpen"));
    // Row 0 holds the caption across both columns, and row 1 puts the database combo and the Open
    // button side by side.
    changeLayout->addWidget(available, 0, 0, 1, 2);
    changeLayout->addWidget(cbEditDatabaseList, 1, 0);
    changeLayout->addWidget(btnEditOpen, 1, 1);
    databaseLayout->addWidget(manage);
    databaseLayout->addWidget(change);
    databaseLayout->addStretch();

    bspHelp = BackstageView->AddPage(QStringLiteral("Help"), QStringLiteral("bspHelp"));
    auto* helpLayout = new QVBoxLayout(bspHelp);
    auto* supportBox = new QGroupBox(QStringLiteral("Support"), bspHelp);
    supportBox->setObjectName(QStringLiteral("grpSupport"));
    auto* supportLayout = new QVBoxLayout(supportBox);
    supportLayout->addWidget(NewBackstageButton(acnHelpFile, QStringLiteral("btnEditHelp"), supportBox));
    supportLayout->addWidget(NewBackstageButton(acnOnlineSupport, QStringLiteral("btnEditOnlineSupport"), supportBox));
    supportLayout->addWidget(NewBackstageButton(acnContactUs, QStringLiteral("btnEditContactUs"), supportBox));
    supportLayout->addWidget(NewBackstageButton(acnHomepage, QStringLiteral("btnEditHomepage"), supportBox));
    auto* aboutBox = new QGroupBox(QStringLiteral("About"), bspHelp);
    aboutBox->setObjectName(QStringLiteral("grpAbout"));
    auto* aboutLayout = new QVBoxLayout(aboutBox);
    // Creates each label inside aboutBox and appends it to aboutLayout, so the labels stack in
    // call order.
    auto label = [aboutBox, aboutLayout](const QString& AName, const QString& AText) {
        auto* result = new QLabel(AText, aboutBox);
        result->setObjectName(AName);
        aboutLayout->addWidget(result);
        return result;
    };
    labAboutApp = label(QStringLiteral("labAboutApp"), QString());
    labVersion1 = label(QStringLiteral("labVersion1"), QString());
    labVersion2 = label(QStringLiteral("labVersion2"), QString());
    labAboutEngine = label(QStringLiteral("labAboutEngine"), QString());
    labAboutImport = label(QStringLiteral("labAboutImport"), TesResourceString::AutomaticImportAboutLine());
    helpLayout->addWidget(supportBox);
    helpLayout->addWidget(aboutBox);
    helpLayout->addStretch();

    BackstageView->AddButton(acnSettings, QStringLiteral("btnEditSettings"));
    BackstageView->AddButton(acnExit, QStringLiteral("btnEditExit"));
    // FillAboutTexts runs through Guarded on every Opened signal, so the About texts are refilled
    // each time the backstage opens rather than once.
    connect(BackstageView, &TBackstageView::Opened, this, Guarded([this] { FillAboutTexts(); }));
}

// Groups are added in the order Home, Collection, Statistics, which gives them the indices 0 to 2
// that the module actions pass to SetActiveGroupIndex. Their icons come from the module actions,
// so CreateActions must have run first. NavBar is created here with no parent.
void TfrmVeloraMain::CreateNavigation()
{
    NavBar = new TNavigationPane;
    NavBar->setObjectName(QStringLiteral("NavBar"));
    nbgHome = NavBar->AddGroup(QStringLiteral("nbgHome"), QStringLiteral("Home"), acnModuleHome->icon());
    nbgCollections
        = NavBar->AddGroup(QStringLiteral("nbgCollections"), QStringLiteral("Collection"), acnModuleCollection->icon());
    nbgStatistics
        = NavBar->AddGroup(QStringLiteral("nbgStatistics"), QStringLiteral("Statistics"), acnModuleStatistics->icon());
}
