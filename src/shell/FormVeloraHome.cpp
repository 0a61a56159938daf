/*
 * Builds the Home page: quick links on the left of a splitter, a list of the newest records that
 * have a picture on the right, and a navigation-pane header panel that is kept hidden for the host
 * to place. Every action goes out through IVeloraHomeHost (group activation, fixed actions, pane
 * collapse, picture display, status bar), and a null host turns them into no-ops. Loading is
 * deferred by one-shot timers: the first show loads the list, the database summary and the
 * statistics once, while each FormActivate reloads the summary and statistics and reloads the list
 * only when needed. Both datasets use the data module's main connection and read nothing while it
 * is closed.
 */
#include "shell/FormVeloraHome.h"

#include "data/DataModuleVelora.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFunctions.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSystem.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width of a card and size of its picture in the recently-added strip.
constexpr int CCardWidth = 445;
// Thumbnails are scaled to fit 180 by 135, keeping their aspect ratio.
const QSize CThumbnailSize(180, 135);
// Keeps each card's raw picture bytes for the double-click; Qt::UserRole holds the record ID.
constexpr int CPictureRole = Qt::UserRole + 1;

// A quick link: a label with a hand cursor, underlined while the mouse is over it.
class THomeLinkLabel : public QLabel
{
public:
    THomeLinkLabel(const QString& ACaption, std::function<void()> AClick, QWidget* AParent)
        : QLabel(ACaption, AParent)
        , FClick(std::move(AClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void enterEvent(QEnterEvent* AEvent) override
    {
        SetUnderline(true);
        QLabel::enterEvent(AEvent);
    }
    void leaveEvent(QEvent* AEvent) override
    {
        SetUnderline(false);
        QLabel::leaveEvent(AEvent);
    }
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        QLabel::mouseReleaseEvent(AEvent);
        // The base handler runs first; the click fires on any release delivered to the label, and
        // Qt delivers a release to the widget that took the press.
        if (FClick)
            RunGuarded(FClick);
    }

private:
    void SetUnderline(bool AValue)
    {
        // Changes a copy of the label's font and sets it back, so only this label is underlined.
        QFont LFont = font();
        LFont.setUnderline(AValue);
        setFont(LFont);
    }
    std::function<void()> FClick;
};

bool Connected()
{
    // True only with a data module whose main connection reports connected; every load checks this
    // first.
    return DMVelora != nullptr && DMVelora->ADConnection1->Connected();
}

QLabel* SectionHeading(const QString& AText, QWidget* AParent)
{
    auto* LLabel = new QLabel(AText, AParent);
    QFont LFont = LLabel->font();
    LFont.setBold(true);
    LFont.setPointSizeF(LFont.pointSizeF() * 1.2);
    LLabel->setFont(LFont);
    return LLabel;
}

} // namespace

TfrmVeloraHome::TfrmVeloraHome(IVeloraHomeHost* AHost, QWidget* AParent)
    : QWidget(AParent)
    , FHost(AHost)
{
    setObjectName(QStringLiteral("frmVeloraHome"));
    setWindowTitle(QStringLiteral("Home"));

    // Both datasets belong to the page and get their connection and SQL just before each open.
    tabLatestAddes = new TDataSet(this);
    tabLatestAddes->setObjectName(QStringLiteral("tabLatestAddes"));
    tabLatestAddes->UpdateTableName = QStringLiteral("STM_COLLECTION");
    tabLatestAddes->KeyFields = QStringLiteral("ID");
    tabStatistics = new TDataSet(this);
    tabStatistics->setObjectName(QStringLiteral("tabStatistics"));
    tabStatistics->UpdateTableName = QStringLiteral("STM_STATISTICS");
    tabStatistics->KeyFields = QStringLiteral("ID");

    // The panel the main window shows in its navigation pane.
    pnlNavBar = new QWidget(this);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    labNavBarHeader = new QLabel(QStringLiteral("Home"), pnlNavBar);
    labNavBarHeader->setObjectName(QStringLiteral("labNavBarHeader"));
    imgbtnNavBar = new QToolButton(pnlNavBar);
    imgbtnNavBar->setObjectName(QStringLiteral("imgbtnNavBar"));
    imgbtnNavBar->setAutoRaise(true);
    // The pane gives the panel its whole height; the header keeps to the top of it.
    auto* navHeaderRow = new QHBoxLayout;
    navHeaderRow->addWidget(labNavBarHeader, 1);
    navHeaderRow->addWidget(imgbtnNavBar);
    auto* navLayout = new QVBoxLayout(pnlNavBar);
    navLayout->addLayout(navHeaderRow);
    navLayout->addStretch(1);
    pnlNavBar->hide();
    // Kept in FNavBarControl; the panel stays hidden here.
    FNavBarControl = pnlNavBar;
    // Uses pressed, so the pane toggles on mouse press rather than on release.
    connect(imgbtnNavBar, &QToolButton::pressed, this, Guarded([this] { imgbtnNavBarClick(); }));

    splRecentlyAdded = new QSplitter(Qt::Horizontal, this);
    splRecentlyAdded->setObjectName(QStringLiteral("splRecentlyAdded"));
    // Neither side can be dragged to nothing; the links side takes spare width, while the list
    // keeps its minimum of CCardWidth.
    splRecentlyAdded->setChildrenCollapsible(false);
    splRecentlyAdded->addWidget(CreateQuickLinks());
    splRecentlyAdded->addWidget(CreateRecentlyAdded());
    splRecentlyAdded->setStretchFactor(0, 1);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->addWidget(splRecentlyAdded);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // A one-shot timer of 1 ms runs the loading after the current event returns, so the page
    // appears before the queries run.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded([this] { tmrFormShowTimer(); }));
    tmrFormActive = new QTimer(this);
    tmrFormActive->setObjectName(QStringLiteral("tmrFormActive"));
    tmrFormActive->setSingleShot(true);
    tmrFormActive->setInterval(1);
    connect(tmrFormActive, &QTimer::timeout, this, Guarded([this] { tmrFormActiveTimer(); }));

    // Records the database at construction; LoadLatestAdded updates both values, and the
    // activation timer compares the file path with the one open now.
    FDatabaseName = DMVelora != nullptr ? DMVelora->FDatabaseName : QString();
    FDatabaseFile = (DMVelora != nullptr ? DMVelora->DatabaseFile() : QString());
}

TfrmVeloraHome::~TfrmVeloraHome() = default;

QLabel* TfrmVeloraHome::AddLink(const QString& AName, const QString& ACaption, std::function<void()> AClick)
{
    auto* LLink = new THomeLinkLabel(ACaption, std::move(AClick), this);
    LLink->setObjectName(AName);
    // Also kept in FLinks under its object name.
    FLinks.insert(AName, LLink);
    return LLink;
}

QWidget* TfrmVeloraHome::CreateQuickLinks()
{
    using H = IVeloraHomeHost;
    auto* LScroll = new QScrollArea(this);
    LScroll->setObjectName(QStringLiteral("sbQuickLinks"));
    LScroll->setWidgetResizable(true);
    auto* LPage = new QWidget(LScroll);
    auto* LLayout = new QVBoxLayout(LPage);
    auto* LTitle = SectionHeading(QStringLiteral("Velora - Quick Links"), LPage);
    LTitle->setObjectName(QStringLiteral("labTitle"));
    LLayout->addWidget(LTitle);

    // Group numbers go to the host unchanged: the collection links pass 1 and More Statistics
    // passes 2.
    auto LGroup = [this](H::TCollectionRequest ARequest, int AGroup) {
        return [this, ARequest, AGroup] {
            if (FHost != nullptr)
                FHost->ActivateGroup(AGroup, ARequest);
        };
    };
    auto LAction = [this](H::THomeAction AAction) {
        return [this, AAction] {
            if (FHost != nullptr)
                FHost->RunAction(AAction);
        };
    };
    // Each section is appended to the page in call order; the inner layout it returns puts links
    // below the heading.
    auto LSection = [&](const QString& AName, const QString& AHeading, QStyle::StandardPixmap AIcon) {
        auto* LBox = new QWidget(LPage);
        LBox->setObjectName(AName);
        auto* LBoxLayout = new QVBoxLayout(LBox);
        auto* LHeadingRow = new QHBoxLayout;
        auto* LPicture = new QLabel(LBox);
        LPicture->setPixmap(style()->standardIcon(AIcon).pixmap(24, 24));
        LHeadingRow->addWidget(LPicture);
        LHeadingRow->addWidget(SectionHeading(AHeading, LBox), 1);
        LBoxLayout->addLayout(LHeadingRow);
        LLayout->addWidget(LBox);
        return LBoxLayout;
    };

    QVBoxLayout* LManage = LSection(
        QStringLiteral("grpManageCollections"), QStringLiteral("Manage Collections"), QStyle::SP_DirHomeIcon);
    LManage->addWidget(
        AddLink(QStringLiteral("lnkBrowseCollections"), QStringLiteral("Browse Collections"), LGroup(H::crNone, 1)));
    LManage->addWidget(
        AddLink(QStringLiteral("lnkAddSingleRecord"), QStringLiteral("Add Single Record"), LGroup(H::crAddSingle, 1)));
    LManage->addWidget(AddLink(QStringLiteral("lnkAddRecordsAutomatic"),
        QStringLiteral("Add Records Using Automatic Import"), LGroup(H::crAddAutomatic, 1)));
    LManage->addWidget(
        AddLink(QStringLiteral("lnkSearchRecords"), QStringLiteral("Search Records"), LGroup(H::crAdvancedSearch, 1)));

    QVBoxLayout* LDatabase
        = LSection(QStringLiteral("grpCurrentDatabase"), QStringLiteral("Current Database"), QStyle::SP_DriveHDIcon);
    auto LValue = [LPage](const char* AName) {
        auto* LLabel = new QLabel(LPage);
        LLabel->setObjectName(QLatin1String(AName));
        LLabel->setTextFormat(Qt::PlainText); // names and paths from the database list
        LLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Hidden until LoadDatabaseInfo has set the values, so empty rows never show values from
        // before loading.
        LLabel->setVisible(false); // shown once the summary has been loaded
        return LLabel;
    };
    labDatabaseNameValue = LValue("labDatabaseNameValue");
    labDatabaseSizeValue = LValue("labDatabaseSizeValue");
    labLastBackupValue = LValue("labLastBackupValue");
    auto* LSummary = new QFormLayout;
    LSummary->addRow(QStringLiteral("Database Name:"), labDatabaseNameValue);
    LSummary->addRow(QStringLiteral("Database Size:"), labDatabaseSizeValue);
    LSummary->addRow(QStringLiteral("Last Backup:"), labLastBackupValue);
    LDatabase->addLayout(LSummary);
    LDatabase->addWidget(
        AddLink(QStringLiteral("lnkCreateBackup"), QStringLiteral("Create Backup ..."), LAction(H::haDatabaseBackup)));
    LDatabase->addWidget(AddLink(
        QStringLiteral("lnkRestoreBackup"), QStringLiteral("Restore Backup ..."), LAction(H::haDatabaseRestore)));

    QVBoxLayout* LStatistics
        = LSection(QStringLiteral("grpStatistics"), QStringLiteral("Statistics"), QStyle::SP_FileDialogDetailedView);
    labStatistics = new QLabel(LPage);
    labStatistics->setTextFormat(Qt::PlainText);
    labStatistics->setObjectName(QStringLiteral("labStatistics"));
    LStatistics->addWidget(labStatistics);
    LStatistics->addWidget(
        AddLink(QStringLiteral("lnkMoreStatistics"), QStringLiteral("More Statistics"), LGroup(H::crNone, 2)));

    QVBoxLayout* LHelp = LSection(QStringLiteral("grpHelp"), QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    LHelp->addWidget(AddLink(QStringLiteral("lnkGetHelp"), QStringLiteral("Get Help ..."), LAction(H::haHelpFile)));
    LHelp->addWidget(
        AddLink(QStringLiteral("lnkOnlineSupport"), QStringLiteral("Online Support ..."), LAction(H::haOnlineSupport)));
    LHelp->addWidget(AddLink(QStringLiteral("lnkAbout"), QStringLiteral("About ..."), LAction(H::haAbout)));

    // The stretch keeps the sections packed at the top when the page is taller than its content.
    LLayout->addStretch(1);
    LScroll->setWidget(LPage);
    return LScroll;
}

QWidget* TfrmVeloraHome::CreateRecentlyAdded()
{
    auto* LPanel = new QWidget(this);
    LPanel->setObjectName(QStringLiteral("pnlRecentlyAdded"));
    auto* LLayout = new QVBoxLayout(LPanel);
    LLayout->addWidget(SectionHeading(QStringLiteral("Recently Added"), LPanel));
    cvLatestAdded = new QListWidget(LPanel);
    cvLatestAdded->setObjectName(QStringLiteral("cvLatestAdded"));
    cvLatestAdded->setViewMode(QListView::ListMode);
    cvLatestAdded->setIconSize(CThumbnailSize);
    // Every card has the same size hint, so uniform sizes let the view skip measuring each item.
    cvLatestAdded->setUniformItemSizes(true);
    cvLatestAdded->setSpacing(4);
    cvLatestAdded->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cvLatestAdded->setMinimumWidth(CCardWidth);
    LLayout->addWidget(cvLatestAdded, 1);
    connect(cvLatestAdded, &QListWidget::itemDoubleClicked, this,
        Guarded([this](QListWidgetItem* AItem) { cvLatestAddedDblClick(AItem); }));
    return LPanel;
}

// Example: NAME 'Penny' with ISSUED_YEAR 1900 shows as 'Penny  (1900)'; a null name with year 1900
// gives '  (1900)', trimmed to '(1900)'. At most 25 records are read, newest ID first, and only
// those with a picture.
QString TfrmVeloraHome::LatestAddedSql()
{
    // The year is cast wide enough for any INTEGER, and a record without a year shows its
    // name alone, so no stored value can make the list fail.
    return QStringLiteral("SELECT FIRST 25   ID,   IMAGE,   CASE WHEN ISSUED_YEAR IS NULL THEN COALESCE(NAME, '') "
                          "ELSE TRIM(COALESCE(NAME, '') || '  (' || CAST(ISSUED_YEAR AS VARCHAR(11)) || ')') END "
                          "AS NAME_YEAR FROM   STM_COLLECTION WHERE   NOT(IMAGE IS NULL) ORDER BY   ID DESC ");
}

void TfrmVeloraHome::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // Qt shows a child again each time its tab page comes back; only the first show loads,
    // later returns go through FormActivate and its refresh rules.
    if (FFormShow || tmrFormShow->isActive())
        return;
    // Clears the host's status-bar texts before the first load starts.
    if (FHost != nullptr)
        FHost->ClearStatusBarTexts();
    tmrFormShow->start();
}

void TfrmVeloraHome::tmrFormShowTimer()
{
    // Stopping a single-shot timer that has just fired does no harm.
    tmrFormShow->stop();
    SetPinPicture();
    LoadLatestAdded();
    LoadDatabaseInfo();
    LoadStatistics();
    // Set only after all three loads; if one throws, the flag stays false, so the next show tries
    // again and FormActivate keeps ignoring calls.
    FFormShow = true;
}

void TfrmVeloraHome::FormActivate(bool AForce)
{
    if (!FFormShow)
        return;
    // Stored for the timer's run; TClear resets it when that run ends.
    FForceRefresh = AForce;
    if (FHost != nullptr)
        FHost->ClearStatusBarTexts();
    SetPinPicture();
    // Restarting a single-shot timer that has not yet fired restarts it, so several activations in
    // quick succession load once.
    tmrFormActive->start();
}

void TfrmVeloraHome::tmrFormActiveTimer()
{
    tmrFormActive->stop();
    // TClear's destructor clears the force flag on every exit, including when a load throws.
    struct TClear
    {
        TfrmVeloraHome* FForm;
        ~TClear() { FForm->FForceRefresh = false; }
    } LClear { this };
    TWaitCursor LCursor;
    LoadDatabaseInfo();
    LoadStatistics();
    ProcessEventsWithoutUserInput();
    // The list dataset can be closed while the connection is open, for example after a first show
    // that ran while no database was connected.
    const bool LClosedOnOpenConnection = !tabLatestAddes->Active() && Connected();
    // The full path decides: two collections may share a file name in different folders.
    const bool LOtherDatabase = (DMVelora != nullptr ? DMVelora->DatabaseFile() : QString()) != FDatabaseFile;
    const bool LRecordAdded = FHost != nullptr && FHost->HomeLatestAddedRefresh();
    // The list is reloaded only for one of four reasons: it was never opened on a live connection,
    // another file is open, a forced refresh was asked for, or the host reports an added record.
    if (LClosedOnOpenConnection || LOtherDatabase || FForceRefresh || LRecordAdded)
        LoadLatestAdded();
}

void TfrmVeloraHome::LoadLatestAdded()
{
    if (!Connected())
        return;
    TWaitCursor LCursor;
    // The list is disabled during loading; TEnable enables it again on every exit, including a
    // throw.
    cvLatestAdded->setEnabled(false);
    struct TEnable
    {
        QWidget* FView;
        ~TEnable() { FView->setEnabled(true); }
    } LEnable { cvLatestAdded };
    // The dataset is closed before its connection is set, since the data module's connection may
    // now point to another database.
    tabLatestAddes->Close();
    tabLatestAddes->SetConnection(DMVelora->ADConnection1);
    tabLatestAddes->SetSQL(LatestAddedSql());
    tabLatestAddes->Open();
    FillCards();
    // Records which database the list now shows, for the next comparison in the activation timer.
    FDatabaseName = DMVelora->FDatabaseName;
    FDatabaseFile = (DMVelora != nullptr ? DMVelora->DatabaseFile() : QString());
    if (FHost != nullptr)
        FHost->SetHomeLatestAddedRefresh(false);
}

void TfrmVeloraHome::FillCards()
{
    // Each picture is decoded and scaled once here; painting only draws the kept pixmap.
    cvLatestAdded->clear();
    // The fields are looked up once; the loop only reads them for each row.
    TField* LId = tabLatestAddes->FieldByName(QStringLiteral("ID"));
    TField* LImage = tabLatestAddes->FieldByName(QStringLiteral("IMAGE"));
    TField* LNameYear = tabLatestAddes->FieldByName(QStringLiteral("NAME_YEAR"));
    for (tabLatestAddes->First(); !tabLatestAddes->Eof(); tabLatestAddes->Next()) {
        auto* LItem = new QListWidgetItem(LNameYear->AsString(), cvLatestAdded);
        // The ID goes in Qt::UserRole and the raw picture in CPictureRole, where the double-click
        // finds it.
        LItem->setData(Qt::UserRole, LId->AsVariant());
        const QByteArray LBlob = LImage->AsBytes();
        LItem->setData(CPictureRole, LBlob);
        QImage LPicture;
        try {
            LoadPictureFromBlob(LBlob, LPicture);
        } catch (const std::exception&) {
            LPicture = QImage(); // a damaged picture shows an empty card, not an error
        }
        if (!LPicture.isNull())
            LItem->setIcon(QIcon(
                QPixmap::fromImage(LPicture.scaled(CThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        // Every card gets the same size: 425 by 143 pixels (CCardWidth - 20 by 135 + 8).
        LItem->setSizeHint(QSize(CCardWidth - 20, CThumbnailSize.height() + 8));
    }
}

void TfrmVeloraHome::LoadDatabaseInfo()
{
    QString name = DMVelora != nullptr ? DMVelora->FDatabaseName : QString();
    // A file that did not open is named as such, never as the collection in use.
    if (!Connected())
        name = FHost != nullptr && !FHost->RequestedDatabaseName().trimmed().isEmpty()
            ? TesResourceString::DatabaseNotOpenLabel(FHost->RequestedDatabaseName())
            : QString();
    labDatabaseNameValue->setText(name.trimmed());
    QString LSize;
    // "Never" also stands when no database is connected or the info dataset has no open row.
    QString LLastBackup = QStringLiteral("Never");
    if (Connected()) {
        const qint64 LBytes = GetFileSizeByName(DMVelora->DatabaseFile());
        // A negative size means the file size could not be read, and the size label then stays
        // blank.
        if (LBytes >= 0)
            LSize = FormatByteSize(LBytes);
        TDataSet* LInfo = DMVelora->tabDatabaseInfo;
        if (LInfo->Active() && !LInfo->IsEmpty()) {
            TField* LField = LInfo->FieldByName(QStringLiteral("DATABASE_LAST_BACKUP"));
            if (!LField->IsNull())
                LLastBackup = QLocale().toString(LField->AsDateTime().date(), QLocale::ShortFormat);
        }
    }
    labDatabaseSizeValue->setText(LSize);
    labLastBackupValue->setText(LLastBackup);
    labDatabaseNameValue->setVisible(true);
    labDatabaseSizeValue->setVisible(true);
    labLastBackupValue->setVisible(true);
}

void TfrmVeloraHome::LoadStatistics()
{
    if (!Connected())
        return;
    TWaitCursor LCursor;
    tabStatistics->Close();
    tabStatistics->SetConnection(DMVelora->ADConnection1);
    tabStatistics->SetSQL(QStringLiteral("SELECT   * FROM   STM_STATISTICS "));
    tabStatistics->Open();
    // Reads the first row of STM_STATISTICS; for example 1200 and 35 give "1200 Records from 35
    // Countries".
    const qlonglong LRecords = tabStatistics->FieldByName(QStringLiteral("REC_COUNT"))->AsLargeInt();
    const qlonglong LCountries = tabStatistics->FieldByName(QStringLiteral("COUNTRY_COUNT"))->AsLargeInt();
    labStatistics->setText(QStringLiteral("%1 Records from %2 Countries").arg(LRecords).arg(LCountries));
}

void TfrmVeloraHome::SetPinPicture()
{
    // Without a host the pane counts as expanded.
    const bool LCollapsed = FHost != nullptr && FHost->NavigationPaneCollapsed();
    // imgUnpin while the pane is collapsed, imgPin while it is expanded.
    imgbtnNavBar->setIcon(
        style()->standardIcon(LCollapsed ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton));
    imgbtnNavBar->setToolTip(LCollapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
}

void TfrmVeloraHome::imgbtnNavBarClick()
{
    if (FHost == nullptr)
        return;
    // Flips the host's state and updates the icon at once, without waiting for an activation.
    FHost->SetNavigationPaneCollapsed(!FHost->NavigationPaneCollapsed());
    SetPinPicture();
}

void TfrmVeloraHome::cvLatestAddedDblClick(QListWidgetItem* AItem)
{
    // A null item or host is ignored; the host gets the raw picture bytes and the card caption.
    if (AItem != nullptr && FHost != nullptr)
        FHost->ShowPicture(AItem->data(CPictureRole).toByteArray(), AItem->text());
}
