/*
 * Builds the search-parameter dialog: combos for country, keyword and year, each backed by a count
 * list of ID, REC_COUNT and NAME_COUNT filled from the web service. Each showing starts a one-shot
 * timer; its handler loads the countries and keywords, then refreshes the system lookup data.
 * After that, each country or keyword pick reruns the count request. Picks that arrive while a
 * request runs are queued and handled in a loop. Search and Select Years check the choices and
 * total the record count, opening the year dialog when asked or when the total is over
 * NimboSearchLimit. On success the choices and count go into the F-fields and the dialog closes
 * Accepted.
 */
#include "webimport/FormVeloraImportDataFromWebParams.h"

#include "data/DataModuleVeloraList.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesWeb.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ComboDropDown.h"
#include "platform/ui/LookupComboModel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "webimport/FormVeloraImportDataFromWebDownloadOptions.h"
#include "webimport/NimboParamCounts.h"
#include "webimport/NimboSearchRequests.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// Object names of two of the combos; the same strings serve as the change tags passed to
// RequestParamCounts.
const QString CountryControl = QStringLiteral("dbeParCountry");
const QString KeywordControl = QStringLiteral("dbeParKeywords");

QComboBox* NewCountCombo(const QString& AName, int ADropDownWidth, QWidget* AParent)
{
    auto* combo = NewNamed<QComboBox>(AName, AParent);
    combo->setEditable(false);
    // Shows fifteen rows in the drop-down, whose list may be wider than the combo itself.
    SetDropDownRows(combo, 15);
    combo->view()->setMinimumWidth(ADropDownWidth);
    combo->setMinimumWidth(260);
    return combo;
}

// The count of the row of AList whose ID is AId, read without moving the list.
bool CountOf(TDataSet* AList, const QString& AId, int& ACount)
{
    if (!AList->Active())
        return false;
    // The bookmark is taken before Locate moves the cursor, and restored afterwards so the combo
    // bound to the list keeps its row.
    const TBookmark mark = AList->GetBookmark();
    TDisableControlsScope detached(AList);
    const bool found = AList->Locate(QStringLiteral("ID"), AId);
    if (found)
        ACount = AList->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger();
    if (AList->BookmarkValid(mark))
        AList->GotoBookmark(mark);
    return found;
}

} // namespace

TfrmVeloraImportDataFromWebParams::TfrmVeloraImportDataFromWebParams(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraImportDataFromWebParams"));
    setWindowTitle(QStringLiteral("Search Parameters"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* panel = NewNamed<QWidget>(QStringLiteral("pnlMain"), this);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    auto* heading = NewNamedLabel(QStringLiteral("labHeading"), QStringLiteral("Search Parameters:"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    dbeParCountry = NewCountCombo(CountryControl, 320, panel);
    dbeParKeywords = NewCountCombo(KeywordControl, 300, panel);
    dbeParIssuedYear = NewCountCombo(QStringLiteral("dbeParIssuedYear"), 150, panel);
    btnSelectYears = NewNamed<QPushButton>(QStringLiteral("btnSelectYears"), QStringLiteral("Select Years"), panel);
    btnSelectYears->setToolTip(QStringLiteral("Select Years"));
    btnSelectYears->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    // The link points at the service's base URL, escaped for HTML.
    const QString site = ServiceBaseUrl();
    labNimboLink = NewNamedLabel(QStringLiteral("labNimboLink"),
        QStringLiteral("Stamp information provided by <a href=\"%1\">Nimbo</a>").arg(site.toHtmlEscaped()), panel);
    labNimboLink->setTextFormat(Qt::RichText);
    labNimboLink->setOpenExternalLinks(true);
    labNimboLink->setCursor(Qt::PointingHandCursor);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(dbeParIssuedYear, 1);
    yearRow->addWidget(btnSelectYears);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Country:"), dbeParCountry);
    form->addRow(QStringLiteral("Keyword:"), dbeParKeywords);
    form->addRow(QStringLiteral("Year of Issue:"), yearRow);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(heading);
    panelLayout->addLayout(form);
    panelLayout->addWidget(labNimboLink);

    btnSearch = NewNamed<QPushButton>(QStringLiteral("btnSearch"), QStringLiteral("Search"), this);
    btnCancel = NewNamed<QPushButton>(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    btnSearch->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // One-shot timer with a 1 ms interval, so the first count request runs from the event loop
    // after showEvent has returned.
    tmrFormShow->setInterval(1);

    // Must come after the combos are built and before the connects below, which use dsNimboCountry
    // and dsNimboKeywords.
    FormCreate();

    connect(tmrFormShow, &QTimer::timeout, this, Guarded([this] { tmrFormShowTimer(); }));
    // Only country and keyword picks trigger a new count request; a year pick does not.
    connect(dsNimboCountry, &TLookupComboModel::BoundValueChanged, this, [this] { ComboChanged(CountryControl); });
    connect(dsNimboKeywords, &TLookupComboModel::BoundValueChanged, this, [this] { ComboChanged(KeywordControl); });
    connect(btnSearch, &QPushButton::clicked, this, Guarded([this] { AcceptSearchParams(false); }));
    connect(btnSelectYears, &QPushButton::clicked, this, Guarded([this] { AcceptSearchParams(true); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    // These event filters let Backspace and Delete clear the combos.
    for (QComboBox* combo : { dbeParCountry, dbeParKeywords, dbeParIssuedYear })
        combo->installEventFilter(this);
}

TfrmVeloraImportDataFromWebParams::~TfrmVeloraImportDataFromWebParams()
{
    // The models follow their lists; detach the combos first so no pick is reported
    // while the window goes.
    for (QComboBox* combo : { dbeParCountry, dbeParKeywords, dbeParIssuedYear })
        combo->blockSignals(true);
}

void TfrmVeloraImportDataFromWebParams::FormCreate()
{
    cdsNimboCountry = CreateNimboCountList(this, QStringLiteral("cdsNimboCountry"), TNimboCountKind::nckCountry);
    cdsNimboKeywords = CreateNimboCountList(this, QStringLiteral("cdsNimboKeywords"), TNimboCountKind::nckKeyword);
    cdsNimboYears = CreateNimboCountList(this, QStringLiteral("cdsNimboYears"), TNimboCountKind::nckYear);
    // Binds each list to its combo, with ID as the key and NAME_COUNT as the shown text.
    const auto attach = [this](TDataSet* AList, QComboBox* ACombo, const QString& AName) {
        auto* model = new TLookupComboModel(AList, QStringLiteral("ID"), QStringLiteral("NAME_COUNT"), this);
        model->setObjectName(AName);
        model->AttachComboBox(ACombo);
        return model;
    };
    dsNimboCountry = attach(cdsNimboCountry, dbeParCountry, QStringLiteral("dsNimboCountry"));
    dsNimboKeywords = attach(cdsNimboKeywords, dbeParKeywords, QStringLiteral("dsNimboKeywords"));
    dsNimboYears = attach(cdsNimboYears, dbeParIssuedYear, QStringLiteral("dsNimboYears"));
}

void TfrmVeloraImportDataFromWebParams::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Every showing reloads the counts through the timer.
    tmrFormShow->start();
}

void TfrmVeloraImportDataFromWebParams::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // The system countries and keywords are refreshed whatever the count request does;
    // its failure is reported afterwards.
    std::exception_ptr countsFailed;
    try {
        // An empty change tag with a first load asks for the countries and the keywords in one
        // reply.
        RequestParamCounts(QString(), true);
    } catch (...) {
        countsFailed = std::current_exception();
    }
    if (DMVeloraList)
        DMVeloraList->NimboUpdateLookupData(false);
    // Rethrows after the lookup refresh, so the error reaches the Guarded timer slot.
    if (countsFailed)
        std::rethrow_exception(countsFailed);
}

bool TfrmVeloraImportDataFromWebParams::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            // Clearing the country or the keyword is a change of value like a pick.
            if (AWatched == dbeParCountry)
                dsNimboCountry->SetBoundValue(QVariant());
            else if (AWatched == dbeParKeywords)
                dsNimboKeywords->SetBoundValue(QVariant());
            else if (AWatched == dbeParIssuedYear)
                dsNimboYears->SetBoundValue(QVariant());
            else
                return QDialog::eventFilter(AWatched, AEvent);
            // The key is consumed here, so the combo does not handle it itself. Clearing the year
            // starts no count request, since dsNimboYears is not connected to ComboChanged.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

bool TfrmVeloraImportDataFromWebParams::Chosen(const QComboBox* ACombo)
{
    // A combo counts as chosen only when it has a current index and its shown text is not blank.
    return ACombo->currentIndex() >= 0 && !ACombo->currentText().trimmed().isEmpty();
}

QString TfrmVeloraImportDataFromWebParams::ChosenKey(const QComboBox* ACombo, const TLookupComboModel* AModel)
{
    // The trimmed ID of the chosen row, or an empty string when nothing is chosen.
    return Chosen(ACombo) ? AModel->KeyValue(ACombo->currentIndex()).toString().trimmed() : QString();
}

QString TfrmVeloraImportDataFromWebParams::Fetch(const QString& AQuery)
{
    QString reply;
    const QString target = NimboSearchPath::ParamsCountList + AQuery;
    // The lambda captures locals by reference, so this relies on RunInBackground returning only
    // after the lambda has run. The reply is the service's text for ParamsCountList followed by
    // the query.
    RunInBackground([&reply, &target] { reply = NimboRequest(target); });
    return reply;
}

void TfrmVeloraImportDataFromWebParams::ComboChanged(const QString& AChangedControl)
{
    // While a request runs, only the latest change tag is kept; RequestParamCounts picks it up
    // when the request ends.
    if (FRequestRunning) {
        FPendingChange = AChangedControl;
        return;
    }
    RunGuarded([this, AChangedControl] { RequestParamCounts(AChangedControl, false); });
}

void TfrmVeloraImportDataFromWebParams::RequestParamCounts(const QString& AChangedControl, bool AFirstLoad)
{
    // A call made while a request runs only records its tag; the running loop below handles it.
    if (FRequestRunning) {
        FPendingChange = AChangedControl;
        return;
    }
    QString changed = AChangedControl;
    bool firstLoad = AFirstLoad;
    // Repeats until no change arrived during the last pass. For example, if a country is picked
    // and then a keyword is picked mid-request, a second pass runs with the keyword's tag and
    // firstLoad false.
    for (;;) {
        FRequestRunning = true;
        FPendingChange.clear();
        try {
            RunParamCounts(changed, firstLoad);
        } catch (...) {
            // On failure the flag and any queued change are dropped, so the next pick starts
            // afresh; the error then goes on to the caller.
            FRequestRunning = false;
            FPendingChange.clear();
            throw;
        }
        FRequestRunning = false;
        // A change made while the service was asked is asked for now, so the lists
        // always follow the latest values.
        if (FPendingChange.isEmpty())
            return;
        changed = FPendingChange;
        firstLoad = false;
    }
}

void TfrmVeloraImportDataFromWebParams::RunParamCounts(const QString& AChangedControl, bool AFirstLoad)
{
    TBusyScope busy(this);
    TDisableControlsScope countries(cdsNimboCountry);
    TDisableControlsScope keywords(cdsNimboKeywords);
    TDisableControlsScope years(cdsNimboYears);

    const bool countryChosen = Chosen(dbeParCountry);
    const bool keywordChosen = Chosen(dbeParKeywords);
    const QString country = ChosenKey(dbeParCountry, dsNimboCountry);
    const QString keyword = ChosenKey(dbeParKeywords, dsNimboKeywords);
    // Only a country change is singled out; a keyword change and the first load are told apart by
    // what is chosen.
    const bool countryChanged = AChangedControl == CountryControl;

    // A change of the country always asks for the keywords and years of the country alone.
    QString reply
        = Fetch(BuildParamCountQuery(country, keywordChosen && !countryChanged ? keyword : QString(), AFirstLoad));

    // First load: the reply has two parts, the countries and then the keywords; the year list is
    // left as it is.
    if (AFirstLoad) {
        FillNimboCountList(cdsNimboCountry, NimboReplyFirstPart(reply), TNimboCountKind::nckCountry);
        FillNimboCountList(cdsNimboKeywords, NimboReplySecondPart(reply), TNimboCountKind::nckKeyword);
    } else if (!countryChosen && !keywordChosen) {
        // Nothing chosen: the reply to a query with no country or keyword is taken whole as the
        // keyword list.
        FillNimboCountList(cdsNimboKeywords, reply, TNimboCountKind::nckKeyword);
        // The refilled list may show the keyword again that the country's list lacked.
        if (Chosen(dbeParKeywords)) {
            // The keyword still shown after the refill is asked for on its own, with p1 empty and
            // p2 set to it, to fill the years.
            const QString shown = ChosenKey(dbeParKeywords, dsNimboKeywords);
            reply = Fetch(TWebQuery(QString(), true)
                              .AddValue(QStringLiteral("p1"), QString())
                              .AddValue(QStringLiteral("p2"), shown)
                              .Text());
            FillNimboCountList(cdsNimboYears, reply, TNimboCountKind::nckYear);
        } else {
            // With no keyword, the year list is emptied.
            FillNimboCountList(cdsNimboYears, QString(), TNimboCountKind::nckYear);
        }
    } else if (countryChosen && (!keywordChosen || countryChanged)) {
        // Country chosen with no keyword, or the country just changed: the first part of the reply
        // holds the country's keywords.
        FillNimboCountList(cdsNimboKeywords, NimboReplyFirstPart(reply), TNimboCountKind::nckKeyword);
        // If the refilled list still shows a keyword, a new request for country and keyword
        // replaces the reply, and its second part fills the years. Otherwise the second part of
        // the first reply does.
        if (Chosen(dbeParKeywords))
            reply = Fetch(BuildParamCountQuery(country, ChosenKey(dbeParKeywords, dsNimboKeywords), false));
        FillNimboCountList(cdsNimboYears, NimboReplySecondPart(reply), TNimboCountKind::nckYear);
    } else if (keywordChosen && !countryChanged) {
        // Keyword chosen and country unchanged: the reply for the country (if any) plus the
        // keyword is taken whole as the year list.
        FillNimboCountList(cdsNimboYears, reply, TNimboCountKind::nckYear);
    } else {
        // The country was cleared while a keyword stays: all keywords, and the years of
        // the keyword alone.
        FillNimboCountList(cdsNimboKeywords, reply, TNimboCountKind::nckKeyword);
        // The first request, made with the country's tag, left out the keyword and had no country,
        // so it returned all keywords; this second request uses the keyword alone.
        reply = Fetch(BuildParamCountQuery(QString(), keyword, false));
        FillNimboCountList(cdsNimboYears, reply, TNimboCountKind::nckYear);
    }
}

bool TfrmVeloraImportDataFromWebParams::AcceptSearchParams(bool ASelectYears)
{
    const bool countryChosen = Chosen(dbeParCountry);
    const bool keywordChosen = Chosen(dbeParKeywords);
    // At least a country or a keyword must be chosen.
    if (!countryChosen && !keywordChosen) {
        TMessageService::Information(TesResourceString::SelectCountryOrKeywordFirst(), this);
        dbeParCountry->setFocus();
        return false;
    }
    QStringList years;
    int count = 0;
    if (countryChosen)
        CountOf(cdsNimboCountry, ChosenKey(dbeParCountry, dsNimboCountry), count);
    // When the keyword is found, its count overwrites the country's, so with both chosen the
    // keyword list's count is the one used.
    if (keywordChosen)
        CountOf(cdsNimboKeywords, ChosenKey(dbeParKeywords, dsNimboKeywords), count);
    QString comboYear;
    int comboYearCount = 0;
    if (Chosen(dbeParIssuedYear)) {
        const QString id = ChosenKey(dbeParIssuedYear, dsNimboYears);
        // A year found in the list replaces the count with that year's count and becomes the first
        // entry of the year list.
        if (CountOf(cdsNimboYears, id, comboYearCount)) {
            count = comboYearCount;
            // The entry of the records without a year asks for exactly those; sending no
            // year would fetch every year behind a count of a few.
            comboYear = IsNimboUnknownYear(id, dbeParIssuedYear->currentText()) ? NimboUnknownYear : id;
            years.append(comboYear);
        }
    }

    // The year dialog opens when Select Years is clicked, and also on its own when the count is
    // above the limit.
    if (ASelectYears || count > NimboSearchLimit) {
        TfrmVeloraImportDataFromWebDownloadOptions dialog(this);
        dialog.dsNimboYears = cdsNimboYears;
        // The dialog fills itself from cdsNimboYears when shown; FRecordCountAll is the count so
        // far, used when all or none are ticked.
        dialog.FRecordCountAll = count;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QStringList ticked = dialog.SelectedYears();
        // With nothing ticked, the count and the combo's year stay as they were.
        if (!ticked.isEmpty()) {
            // Example: combo year 1990 with 40 records, and 1991 (30) and 1992 (50) ticked, gives
            // a count of 80 + 40 = 120 and years 1990, 1991, 1992.
            count = dialog.FRecordCount;
            for (const QString& year : ticked)
                if (!years.contains(year))
                    years.append(year);
            // The combo's year is sent too; its records add to the ticked ones.
            if (!comboYear.isEmpty() && !ticked.contains(comboYear))
                count += comboYearCount;
        }
        // Checked again, because the combined count can still be above the limit; the dialog then
        // stays open.
        if (count > NimboSearchLimit) {
            TMessageService::Information(TesResourceString::SearchLimitedTo(NimboSearchLimit), this);
            return false;
        }
    }

    // Years are sent joined by commas; the string is empty when no year was chosen, and then every
    // year is fetched.
    FParIssuedYears = years.join(QLatin1Char(','));
    FParCountry = countryChosen ? ChosenKey(dbeParCountry, dsNimboCountry) : QString();
    FParKeywords = keywordChosen ? ChosenKey(dbeParKeywords, dsNimboKeywords) : QString();
    // The record count the search is expected to fetch, as checked against NimboSearchLimit above.
    FStampCount = count;
    done(QDialog::Accepted);
    return true;
}

void TfrmVeloraImportDataFromWebParams::btnCancelClick()
{
    done(QDialog::Rejected);
}
