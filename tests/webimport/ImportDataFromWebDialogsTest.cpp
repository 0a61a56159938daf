/*
 * Drives the web-import search dialog and its year dialog against a local TCatalogTestServer,
 * whose address reaches the form through the VELORA_SERVICE_URL environment variable. The fixture
 * starts the server, sets the variable, shows the form and waits for the first load to fill the
 * keyword list. Each test then picks or clears combo entries and compares two things with the
 * server's own Match results: the parameter-count request targets the server recorded, and the
 * NAME_COUNT texts of the form's data sets. The year dialog is modal and blocks its caller, so it
 * is driven from a zero-delay timer that runs inside its event loop.
 */
#include "CatalogTestServer.h"
#include "SettleLayouts.h"
#include "TestMessages.h"
#include "data/DataModuleVeloraList.h"
#include "db/TestDatabase.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LookupComboModel.h"
#include "webimport/FormVeloraImportDataFromWebDownloadOptions.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"
#include "webimport/NimboParamCounts.h"
#include "webimport/NimboSearchRequests.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

// The search-parameter dialog against our own catalogue service on 127.0.0.1 (what it
// asks, in which order, and what its lists show), its acceptance rules and the year
// dialog with the search limit.

namespace {

// Timeout in milliseconds for every qWaitFor in this part of the file.
constexpr int Deadline = 30000;

// Walks the data set from First to Eof and collects its NAME_COUNT texts in row order. An inactive
// data set yields an empty list without being read. The data set's cursor is left at its end.
QStringList NameCounts(TDataSet* AList)
{
    QStringList texts;
    if (!AList->Active())
        return texts;
    for (AList->First(); !AList->Eof(); AList->Next())
        texts.append(AList->FieldByName(QStringLiteral("NAME_COUNT"))->AsString());
    return texts;
}

// Runs AAct on the year dialog as soon as it is shown modally; AAct must close it.
void OnYearDialog(const std::function<void(TfrmVeloraImportDataFromWebDownloadOptions&)>& AAct, bool* AShown)
{
    // The zero-delay timer fires once the caller is inside the modal dialog's event loop, so the
    // dialog can be found through activeModalWidget. If it is not visible within Deadline, AShown
    // stays false and AAct never runs, which leaves the caller's check on AShown to fail.
    QTimer::singleShot(0, [AAct, AShown] {
        const auto dialog = [] {
            // This is queried again on each poll, and the cast gives null while any other widget,
            // or none, is the active modal one.
            return qobject_cast<TfrmVeloraImportDataFromWebDownloadOptions*>(QApplication::activeModalWidget());
        };
        if (!QTest::qWaitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }, Deadline))
            return;
        *AShown = true;
        AAct(*dialog());
    });
}

// Returns the first entry whose text begins with AStart, so "1999" finds "1999 (1200)" and
// "Unknown" finds the unknown-year row. Returns null when no entry matches.
QListWidgetItem* YearEntry(TfrmVeloraImportDataFromWebDownloadOptions& ADialog, const QString& AStart)
{
    for (int i = 0; i < ADialog.lbYears->count(); ++i)
        if (ADialog.lbYears->item(i)->text().startsWith(AStart))
            return ADialog.lbYears->item(i);
    return nullptr;
}

void Tick(TfrmVeloraImportDataFromWebDownloadOptions& ADialog, const QString& AStart, bool AChecked = true)
{
    QListWidgetItem* item = YearEntry(ADialog, AStart);
    // ASSERT in a void helper only returns from the helper. A missing entry fails the test, but
    // the caller carries on.
    ASSERT_NE(item, nullptr) << AStart.toStdString();
    item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

class ImportDataFromWebParams : public ::testing::Test
{
protected:
    // The variable is set before the form is created, so the requests of the form's first load go
    // to this server. An active, non-empty keyword list is taken as the end of that first load,
    // and no test step may start before it.
    void Start(TCatalogTestServer& AServer)
    {
        FServer = &AServer;
        ASSERT_TRUE(AServer.Start());
        qputenv("VELORA_SERVICE_URL", AServer.BaseUrl().toUtf8());
        TestMessages::Reset();
        FForm = std::make_unique<TfrmVeloraImportDataFromWebParams>();
        FForm->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return FForm->cdsNimboKeywords->Active() && FForm->cdsNimboKeywords->RecordCount() > 0; },
            Deadline));
    }
    // The form is destroyed before the variable is removed. The server is a local in the test
    // body, so it is already gone by the time this runs.
    void TearDown() override
    {
        FForm.reset();
        qunsetenv("VELORA_SERVICE_URL");
    }

    // The queries of the parameter-count requests so far.
    QStringList Queries() const
    {
        // Each recorded target begins with the ParamsCountList path. Cutting that prefix leaves
        // only the query, for example "?&p1=76&p2".
        QStringList queries;
        for (const QString& target : FServer->RequestTargets(CatalogPath::ParamsCountList))
            queries.append(target.mid(CatalogPath::ParamsCountList.size()));
        return queries;
    }
    void Pick(QComboBox* ACombo, const QString& AId)
    {
        // The combos are backed by a TLookupComboModel that maps a key to its row. A key not in
        // the list fails here rather than setting row -1.
        auto* model = qobject_cast<TLookupComboModel*>(ACombo->model());
        ASSERT_NE(model, nullptr);
        const int row = model->RowOfKey(AId);
        ASSERT_GE(row, 0) << AId.toStdString();
        ACombo->setCurrentIndex(row);
    }
    // The combo is cleared with a Backspace key press, the way a user would clear it, rather than
    // by setting its index.
    void Clear(QComboBox* ACombo) { QTest::keyClick(ACombo, Qt::Key_Backspace); }
    QString Shown(QComboBox* ACombo) const { return ACombo->currentText(); }

    // Texts the service's lists would show for a search.
    QStringList YearTexts(const QString& ACountry, const QString& AKeyword) const
    {
        // Counts the matching stamps per year and counts those without a year separately. QMap
        // iterates its keys in ascending order and each key is prepended, so the newest year comes
        // first. The unknown-year entry is prepended last, so it goes on top. For example, two
        // stamps of 1985, five of 1999 and one without a year give "Unknown year (1)", "1999 (5)",
        // "1985 (2)".
        QMap<QString, int> counts;
        int unknown = 0;
        for (const TCatalogStamp* stamp : FServer->Match(ACountry, AKeyword, QString()))
            stamp->Year().isEmpty() ? ++unknown : ++counts[stamp->Year()];
        QStringList texts;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            texts.prepend(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value()));
        if (unknown > 0)
            texts.prepend(QStringLiteral("Unknown year (%1)").arg(unknown));
        return texts;
    }
    // AYears is a comma-separated list of year ids, the form in which the cases below expect
    // FParIssuedYears, for example "1999,UnknownYear".
    int Count(const QString& ACountry, const QString& AKeyword = QString(), const QString& AYears = QString()) const
    {
        return int(FServer->Match(ACountry, AKeyword, AYears).size());
    }

    TCatalogTestServer* FServer = nullptr;
    std::unique_ptr<TfrmVeloraImportDataFromWebParams> FForm;
};

TEST_F(ImportDataFromWebParams, EachChangeAsksForTheDependentLists)
{
    TCatalogTestServer server;
    Start(server);
    TfrmVeloraImportDataFromWebParams& form = *FForm;
    // The first load sends a single query, with p1 and p2 empty; p1 and p2 are filled by the steps
    // below.
    EXPECT_EQ(Queries(), QStringList { "?&p1&p2&p3=1" });
    int countries = 0;
    // The country list is expected to hold only the countries with at least one stamp, so only
    // those with a non-zero count are counted.
    for (const TCatalogItem& country : server.Countries())
        countries += Count(country.Number) > 0;
    EXPECT_EQ(form.cdsNimboCountry->RecordCount(), countries);
    EXPECT_TRUE(NameCounts(form.cdsNimboCountry).contains(QStringLiteral("France (%1)").arg(Count("76"))));
    EXPECT_TRUE(NameCounts(form.cdsNimboYears).isEmpty());

    struct TStep
    {
        // Label printed with a failure.
        const char* What;
        std::function<void()> Act;
        // Queries this step alone must add, compared in order.
        QStringList Queries; // asked by this step
        QString Country, Keyword; // what the year list must show
        // Set where the step leaves no country and no keyword, so the year list must be empty
        // rather than match YearTexts.
        bool YearsEmpty = false;
    };
    const TStep steps[] = {
        { "country", [&] { Pick(form.dbeParCountry, "76"); }, { "?&p1=76&p2" }, "76", "" },
        { "keyword", [&] { Pick(form.dbeParKeywords, "3"); }, { "?&p1=76&p2=3" }, "76", "3" },
        // A new country asks for its own keywords first, then for the years of the
        // keyword it still shows.
        { "other country, keyword kept", [&] { Pick(form.dbeParCountry, "21"); }, { "?&p1=21&p2", "?&p1=21&p2=3" },
            "21", "3" },
        { "country cleared, keyword kept", [&] { Clear(form.dbeParCountry); }, { "?&p1&p2", "?&p1&p2=3" }, "", "3" },
        { "keyword cleared", [&] { Clear(form.dbeParKeywords); }, { "?&p1&p2" }, "", "", true },
    };
    // Only the queries added by the current step are compared, taken from the count before it
    // runs. With the first load, the slices add up to eight requests: 1 + 1 + 1 + 2 + 2 + 1.
    for (const TStep& step : steps) {
        const int before = int(Queries().size());
        step.Act();
        EXPECT_EQ(Queries().mid(before), step.Queries) << step.What;
        if (step.YearsEmpty)
            EXPECT_TRUE(NameCounts(form.cdsNimboYears).isEmpty()) << step.What;
        else
            EXPECT_EQ(NameCounts(form.cdsNimboYears), YearTexts(step.Country, step.Keyword)) << step.What;
    }
    // No step asked twice: a refill of a list never counts as the user's change.
    EXPECT_EQ(Queries().size(), 8);
    // With both combos cleared, the keyword list is back to every keyword the server knows, and
    // the country combo shows no text.
    EXPECT_EQ(form.cdsNimboKeywords->RecordCount(), server.Keywords().size());
    EXPECT_TRUE(Shown(form.dbeParCountry).isEmpty());
}

TEST_F(ImportDataFromWebParams, AFailedRequestIsReportedAndTheListsStay)
{
    TCatalogTestServer server;
    Start(server);
    const QStringList countries = NameCounts(FForm->cdsNimboCountry);
    // The fault is armed after the first load, so it hits the request that the country pick makes.
    // Exactly one message starting "Cannot open URL" must appear, the country list keeps its rows,
    // and the form and its combo stay enabled.
    server.SetFaultOnRequest(CatalogPath::ParamsCountList, 1, TCatalogFault::cfServerError);
    Pick(FForm->dbeParCountry, "76");
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("Cannot open URL")))
        << TestMessages::LastText().toStdString();
    EXPECT_EQ(NameCounts(FForm->cdsNimboCountry), countries);
    EXPECT_TRUE(FForm->isEnabled());
    EXPECT_TRUE(FForm->dbeParCountry->isEnabled());
    // The next change works again.
    Pick(FForm->dbeParCountry, "14");
    EXPECT_EQ(NameCounts(FForm->cdsNimboYears), YearTexts("14", ""));
    EXPECT_EQ(TestMessages::Shown().size(), 1);
}

// A slow service never freezes the window: its events run while the request waits,
// and the controls are locked until the lists are refilled, so no second change can
// start inside the first one.
TEST_F(ImportDataFromWebParams, ASlowReplyKeepsTheWindowAliveAndLocked)
{
    TCatalogTestServer server;
    Start(server);
    // The 1500 ms delay holds the count request. The probe fires 200 ms later, which can only
    // happen if events keep running while Pick waits. It records whether Search was disabled at
    // that moment.
    server.SetReplyDelay(CatalogPath::ParamsCountList, 1500);
    bool ticked = false;
    bool searchEnabledMeanwhile = true;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setInterval(200);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ticked = true;
        searchEnabledMeanwhile = FForm->btnSearch->isEnabled();
    });
    probe.start();
    Pick(FForm->dbeParCountry, "76");
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(searchEnabledMeanwhile);
    // Once Pick returns, Search is enabled again and the year list shows the country's years.
    EXPECT_TRUE(FForm->btnSearch->isEnabled());
    EXPECT_EQ(NameCounts(FForm->cdsNimboYears), YearTexts("76", ""));
}

TEST_F(ImportDataFromWebParams, AcceptSearchParamsAndTheLimit)
{
    // The generated catalogue is larger, and the asserts below check that country 14 exceeds
    // NimboSearchLimit while at least one other country stays within it.
    TCatalogTestServer server(TCatalogGenerated { 5000 });
    Start(server);
    TfrmVeloraImportDataFromWebParams& form = *FForm;
    const QString big = QStringLiteral("14");
    QString small;
    // Picks the first country, in the server's order, with between 1 and NimboSearchLimit stamps.
    // The isEmpty test keeps the first one found.
    for (const TCatalogItem& country : server.Countries())
        if (Count(country.Number) > 0 && Count(country.Number) <= NimboSearchLimit && small.isEmpty())
            small = country.Number;
    ASSERT_GT(Count(big), NimboSearchLimit);
    ASSERT_FALSE(small.isEmpty());
    // The unknown-year text is first in the big country's list, so items 1 and 2 are its two
    // newest real years. left(4) takes the year from a text such as "1999 (1200)".
    const QString unknownText = YearTexts(big, "").first();
    ASSERT_TRUE(unknownText.startsWith(QStringLiteral("Unknown")));
    const QStringList bigYears = YearTexts(big, "");
    const QString yearA = bigYears.at(1).left(4), yearB = bigYears.at(2).left(4);

    struct TCase
    {
        const char* What;
        QString Country;
        QString Keyword;
        // Year key to pick in the year combo; an empty value clears the combo.
        QString ComboYear;
        // Passed to AcceptSearchParams to ask for the year dialog even when the count is within
        // the limit.
        bool SelectYears;
        std::function<void(TfrmVeloraImportDataFromWebDownloadOptions&)> InYearDialog; // empty: none expected
        // Whether the form must end with QDialog::Accepted.
        bool Accepted;
        // Expected FParIssuedYears after acceptance; the unknown year appears as "UnknownYear".
        QString Years;
        int StampCount;
        // Expected text of the last message, or empty when none may be shown.
        QString Message;
    };
    // Cancel closes the year dialog without a result. In the "Select Years" case this also refuses
    // the search, with no message.
    const auto cancel = [](TfrmVeloraImportDataFromWebDownloadOptions& d) { d.btnCancel->click(); };
    const TCase cases[] = {
        { "nothing chosen", "", "", "", false, {}, false, "", 0, TesResourceString::SelectCountryOrKeywordFirst() },
        { "small country", small, "", "", false, {}, true, "", Count(small), "" },
        { "small country, Select Years, Cancel", small, "", "", true, cancel, false, "", 0, "" },
        { "big country, two years ticked", big, "", "", false,
            [&](TfrmVeloraImportDataFromWebDownloadOptions& d) {
                // Two ticked years of the big country. Their sum must stay within the limit, which
                // the EXPECT_LE on FStampCount checks for every accepted case.
                Tick(d, yearA);
                Tick(d, yearB);
                d.btnSearch->click();
            },
            true, yearA + "," + yearB, Count(big, "", yearA + "," + yearB), "" },
        // Ticking nothing would fetch every year: refused like any total above the limit.
        { "big country, nothing ticked", big, "", "", false,
            [&](TfrmVeloraImportDataFromWebDownloadOptions& d) {
                // Search with nothing ticked must leave the dialog open, so the lambda cancels it
                // itself to let AcceptSearchParams return.
                d.btnSearch->click();
                EXPECT_TRUE(d.isVisible());
                d.btnCancel->click();
            },
            false, "", 0, TesResourceString::SearchLimitedTo(NimboSearchLimit) },
        { "big country, combo year and the unknown year ticked", big, "", yearA, true,
            [&](TfrmVeloraImportDataFromWebDownloadOptions& d) {
                // The year chosen in the combo is expected first in the result, followed by the
                // ticked unknown year.
                Tick(d, "Unknown");
                d.btnSearch->click();
            },
            true, yearA + ",UnknownYear", Count(big, "", yearA + ",UnknownYear"), "" },
        // The unknown year chosen in the combo asks for those records only.
        { "unknown year in the combo", big, "", CatalogUnknownYearId, false, {}, true, "UnknownYear",
            Count(big, "", "UnknownYear"), "" },
        // The keyword's count replaces the country's.
        { "country and keyword", small, "3", "", false, {}, true, "", Count(small, "3"), "" },
    };
    // Each case starts with no messages and a zero result. The country is picked again only when
    // it differs from the current bound value.
    for (const TCase& c : cases) {
        TestMessages::Reset();
        form.setResult(0);
        if (c.Country.isEmpty())
            Clear(form.dbeParCountry);
        else if (form.dsNimboCountry->BoundValue().toString() != c.Country)
            Pick(form.dbeParCountry, c.Country);
        if (c.Keyword.isEmpty())
            Clear(form.dbeParKeywords);
        else
            Pick(form.dbeParKeywords, c.Keyword);
        if (c.ComboYear.isEmpty())
            Clear(form.dbeParIssuedYear);
        else
            Pick(form.dbeParIssuedYear, c.ComboYear);
        bool shown = false;
        if (c.InYearDialog)
            OnYearDialog(c.InYearDialog, &shown);
        // This blocks while the year dialog is modal, and OnYearDialog's timer acts on the dialog
        // meanwhile.
        form.AcceptSearchParams(c.SelectYears);
        EXPECT_EQ(shown, bool(c.InYearDialog)) << c.What;
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted) << c.What;
        EXPECT_EQ(TestMessages::Shown().isEmpty() ? QString() : TestMessages::LastText(), c.Message) << c.What;
        if (c.Accepted) {
            EXPECT_EQ(form.FParCountry, c.Country) << c.What;
            EXPECT_EQ(form.FParKeywords, c.Keyword) << c.What;
            EXPECT_EQ(form.FParIssuedYears, c.Years) << c.What;
            EXPECT_EQ(form.FStampCount, c.StampCount) << c.What;
            EXPECT_LE(form.FStampCount, NimboSearchLimit) << c.What;
            // Acceptance closes the form, so it is shown again for the next case. A refused case
            // must leave it open.
            form.show();
        } else {
            EXPECT_TRUE(form.isVisible()) << c.What;
        }
    }
}

// Opening the dialog also brings the collection's system countries and keywords up to
// date with the catalogue, after the lists of the dialog are filled.
// The system countries and keywords are refreshed when the dialog opens, after the
// count request and whatever it does: a failed count request is reported once and the
// lists are refreshed all the same.
TEST(ImportDataFromWebParamsLookup, FirstShowRefreshesTheSystemLists)
{
    // Runs twice, with the count request answering and with it failing. Both times the system
    // country with UNIQUE_NUMBER 9001 must appear, and the lookup request must come after the
    // count request.
    for (const bool countsFail : { false, true }) {
        SCOPED_TRACE(countsFail ? "count request fails" : "count request answers");
        TCatalogTestServer server;
        ASSERT_TRUE(server.Start());
        if (countsFail)
            server.SetFault(CatalogPath::ParamsCountList, TCatalogFault::cfServerError);
        qputenv("VELORA_SERVICE_URL", server.BaseUrl().toUtf8());
        TestMessages::Reset();
        TTestVelora velora;
        velora.OpenCopy();
        velora.Settings().NimboLanguage = QStringLiteral("en");
        TDMVeloraList list(&velora.DM());
        list.SetDataSetApplicationStart();
        // The form reaches the list module through this global, which is set only while the form
        // exists and is reset once the inner block has destroyed it.
        DMVeloraList = &list;
        {
            TfrmVeloraImportDataFromWebParams form;
            form.show();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return server.RequestTargets(CatalogPath::LookupList).size() == 1; }, Deadline));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return list.tabCountrySys->Locate(QStringLiteral("UNIQUE_NUMBER"), 9001); }, Deadline));
            const QStringList targets = server.RequestTargets();
            // indexOf with a pattern finds the first matching target, so this compares the first
            // count request with the first lookup request.
            EXPECT_LT(targets.indexOf(QRegularExpression(QStringLiteral("^/Nimbo/NimboStampSearchParamsCountList.*"))),
                targets.indexOf(QRegularExpression(QStringLiteral("^/Nimbo/NimboStampLookupList.*"))));
        }
        DMVeloraList = nullptr;
        // Only the failing run may show a message, and exactly one.
        EXPECT_EQ(TestMessages::Shown().size(), countsFail ? 1 : 0) << TestMessages::LastText().toStdString();
        qunsetenv("VELORA_SERVICE_URL");
    }
}

TEST(NimboCountLists, FillFromReplyParts)
{
    // Fields are encoded the way the server encodes them and joined by commas. "<empty>" stands
    // for an empty field, written with no encoding.
    const auto field = [](const QString& AText) { return TCatalogTestServer::EncodeField(AText); };
    const auto record = [&](const QStringList& AFields) {
        QStringList encoded;
        for (const QString& text : AFields)
            encoded.append(text == QLatin1String("<empty>") ? QString() : field(text));
        return encoded.join(QLatin1Char(','));
    };
    // Countries then keywords, as the first load gets them; each list has one good
    // record and the kinds of bad ones.
    const QString reply = QStringLiteral("[[")
        + QStringList { record({ "76", "France", "France (12)", "12" }), record({ "14", "Austria", "Austria (3)" }),
              record({ "<empty>", "Nowhere", "Nowhere (1)", "1" }), record({ "21", "Belgium", "Belgium (x)", "many" }),
              record({ "83", "Germany", "Germany (40)", "40" }) }
              .join(QStringLiteral("];["))
        + QStringLiteral("];]|[[") + record({ "3", "Birds", "Birds (7)", "7" }) + QStringLiteral("]]");
    QObject owner;
    // Each kind gets its own list, named like the form's data sets, and the lists are owned by the
    // QObject owner.
    TDataSet* countries = CreateNimboCountList(&owner, QStringLiteral("cdsNimboCountry"), TNimboCountKind::nckCountry);
    TDataSet* keywords = CreateNimboCountList(&owner, QStringLiteral("cdsNimboKeywords"), TNimboCountKind::nckKeyword);
    TDataSet* years = CreateNimboCountList(&owner, QStringLiteral("cdsNimboYears"), TNimboCountKind::nckYear);
    // The value returned matches the number of country records left out: Austria has no count
    // field, Nowhere an empty id, and Belgium a non-numeric count. The keyword part has none left
    // out and returns 0.
    EXPECT_EQ(FillNimboCountList(countries, NimboReplyFirstPart(reply), TNimboCountKind::nckCountry), 3);
    EXPECT_EQ(NameCounts(countries), (QStringList { "France (12)", "Germany (40)" }));
    EXPECT_EQ(FillNimboCountList(keywords, NimboReplySecondPart(reply), TNimboCountKind::nckKeyword), 0);
    EXPECT_EQ(NameCounts(keywords), QStringList { "Birds (7)" });
    // The kept record keeps its parts: ID from field 0, NAME from field 1, and REC_COUNT from the
    // count field.
    ASSERT_TRUE(keywords->Locate(QStringLiteral("ID"), QStringLiteral("3")));
    EXPECT_EQ(keywords->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Birds"));
    EXPECT_EQ(keywords->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger(), 7);

    // A reply without "|": no first part, the whole reply is the second. Years take
    // their name from field 0 and are shown newest first; a refill replaces the rows.
    EXPECT_TRUE(NimboReplyFirstPart(QStringLiteral("[[a]]")).isEmpty());
    EXPECT_EQ(NimboReplySecondPart(QStringLiteral("[[a]]")), QStringLiteral("[[a]]"));
    // Filling twice with the same reply leaves two rows, not four. The 1990 record has no count
    // field and is dropped each time.
    for (int fill = 0; fill < 2; ++fill)
        FillNimboCountList(years,
            QStringLiteral("[[") + record({ "1985", "1985 (2)", "2" }) + "];[" + record({ "1999", "1999 (5)", "5" })
                + "];[" + record({ "1990", "1990 (1)" }) + "]]",
            TNimboCountKind::nckYear);
    // 1999 comes before 1985 although it was given after it.
    EXPECT_EQ(NameCounts(years), (QStringList { "1999 (5)", "1985 (2)" }));
    ASSERT_TRUE(years->Locate(QStringLiteral("ID"), QStringLiteral("1985")));
    EXPECT_EQ(years->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("1985"));
}

TEST(ImportDataFromWebDownloadOptions, RunningTotalAndLimit)
{
    TestMessages::Reset();
    QObject owner;
    TDataSet* years = CreateNimboCountList(&owner, QStringLiteral("cdsNimboYears"), TNimboCountKind::nckYear);
    const auto record = [](const QString& AId, const QString& AText, int ACount) {
        return QStringList { TCatalogTestServer::EncodeField(AId), TCatalogTestServer::EncodeField(AText),
            TCatalogTestServer::EncodeField(QString::number(ACount)) }
            .join(QLatin1Char(','));
    };
    // Three year rows: 1998 with 900 records, 1999 with 1200, and the unknown year, id "0", with
    // 35.
    FillNimboCountList(years,
        QStringLiteral("[[") + record("1998", "1998 (900)", 900) + "];[" + record("1999", "1999 (1200)", 1200) + "];["
            + record("0", "Unknown year (35)", 35) + "]]",
        TNimboCountKind::nckYear);

    TfrmVeloraImportDataFromWebDownloadOptions dialog;
    dialog.dsNimboYears = years;
    // This is the total the dialog uses when every year is taken. It is larger than the 2135 the
    // three rows add up to, which the "Select All" step below shows.
    dialog.FRecordCountAll = 3000;
    dialog.show();
    ASSERT_EQ(dialog.lbYears->count(), 3);
    // The unknown-year row is listed first, then the years newest first.
    EXPECT_EQ(dialog.lbYears->item(0)->text(), QStringLiteral("Unknown year (35)"));
    EXPECT_EQ(dialog.lbYears->item(1)->text(), QStringLiteral("1999 (1200)"));
    // The label's colour before any tick, used as the expected colour while the total is within
    // the limit.
    const QColor normal = dialog.palette().color(QPalette::WindowText);

    struct TStep
    {
        const char* What;
        std::function<void()> Act;
        int Total;
        bool Red;
        // Expected SelectedYears, in list order; the unknown year's row is reported as
        // "UnknownYear", not by its id.
        QStringList Years;
    };
    const TStep steps[] = {
        { "two years above the limit", [&] { Tick(dialog, "1999"), Tick(dialog, "1998"); }, 2100, true,
            { "1999", "1998" } },
        { "one unticked", [&] { Tick(dialog, "1998", false); }, 1200, false, { "1999" } },
        { "the unknown year counts from its row", [&] { Tick(dialog, "Unknown"); }, 1235, false,
            { "UnknownYear", "1999" } },
        { "Select All takes the count passed in", [&] { dialog.acnSelectAll->trigger(); }, 3000, true,
            { "UnknownYear", "1999", "1998" } },
        { "Clear All", [&] { dialog.acnClearAll->trigger(); }, 0, false, {} },
    };
    // Worked totals: 1200 + 900 = 2100, shown red; unticking 1998 leaves 1200; the unknown year
    // adds 35 to make 1235; Select All shows 3000, the value passed in, not the 2135 the rows add
    // up to.
    for (const TStep& step : steps) {
        step.Act();
        EXPECT_EQ(dialog.FRecordCount, step.Total) << step.What;
        EXPECT_EQ(dialog.labSelRec->text(), QStringLiteral("%1 selected records").arg(step.Total)) << step.What;
        EXPECT_EQ(dialog.labSelRec->palette().color(QPalette::WindowText), step.Red ? QColor(Qt::red) : normal)
            << step.What;
        EXPECT_EQ(dialog.SelectedYears(), step.Years) << step.What;
    }

    // Search above the limit stays open with the message; nothing ticked counts as every
    // year; a total within the limit closes with OK.
    Tick(dialog, "1999");
    Tick(dialog, "1998");
    dialog.btnSearch->click();
    EXPECT_TRUE(dialog.isVisible());
    // 2100 is refused, and the message names a limit of 2000.
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::SearchLimitedTo(2000));
    dialog.acnClearAll->trigger();
    // With nothing ticked, the search counts the passed-in 3000 and is refused again, which adds a
    // second message.
    dialog.btnSearch->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(TestMessages::Shown().size(), 2);
    Tick(dialog, "1998");
    // 1998 alone is 900, within the limit, so the dialog closes and reports that count.
    dialog.btnSearch->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SearchCount(), 900);
}

} // namespace

// The year dialog at its opening size: three columns, every entry whole, the long
// "Unknown year" and four-figure counts included; the year list of the search dialog
// drops down fifteen rows at most.
TEST(ImportDataFromWebDownloadOptions, ThreeColumnsOfWholeEntries)
{
    // Builds 46 rows: an unknown-year row with a long text, then the years 1950 to 1994 with
    // four-figure counts written with a thousands comma, for example "1950 (1,950)" with count
    // 1950.
    QObject owner;
    TDataSet* years = CreateNimboCountList(&owner, QStringLiteral("cdsNimboYears"), TNimboCountKind::nckYear);
    QStringList records;
    const auto field = [](const QString& AText) { return TCatalogTestServer::EncodeField(AText); };
    records << field(QStringLiteral("0")) + QLatin1Char(',') + field(QStringLiteral("Unknown year (12,345)"))
            + QLatin1Char(',') + field(QStringLiteral("12345"));
    for (int year = 1950; year < 1995; ++year)
        records << field(QString::number(year)) + QLatin1Char(',')
                + field(QStringLiteral("%1 (1,%2)").arg(year).arg(year % 1000, 3, 10, QLatin1Char('0')))
                + QLatin1Char(',') + field(QString::number(1000 + year % 1000));
    FillNimboCountList(years, QStringLiteral("[[") + records.join(QStringLiteral("];[")) + QStringLiteral("]]"),
        TNimboCountKind::nckYear);

    TfrmVeloraImportDataFromWebDownloadOptions dialog;
    dialog.dsNimboYears = years;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.lbYears;
    ASSERT_EQ(list->count(), 46);
    SettleLayouts();
    QSet<int> columns;
    // Each entry is scrolled into view and its left edge is collected. Every cell must be at least
    // as wide as its size hint and end inside the viewport. The distinct left edges give the
    // number of columns.
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        list->scrollToItem(item);
        const QRect cell = list->visualItemRect(item);
        columns << cell.x();
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_GE(cell.width(), list->sizeHintForIndex(list->model()->index(i, 0)).width());
        EXPECT_LE(cell.right(), list->viewport()->width());
    }
    EXPECT_EQ(columns.size(), 3) << list->viewport()->width() << " " << list->gridSize().width() << " "
                                 << list->minimumWidth() << " " << dialog.width();
}

// The year list of the search dialog drops down fifteen rows at most, however many years.
TEST_F(ImportDataFromWebParams, TheYearListDropsDownFifteenRows)
{
    TCatalogTestServer server;
    Start(server);
    QComboBox* combo = FForm->dbeParIssuedYear;
    // The combo's model is replaced by 45 plain year strings. The model is parented to the form.
    auto* model = new QStringListModel(FForm.get());
    QStringList texts;
    for (int i = 0; i < 45; ++i)
        texts << QString::number(1950 + i);
    model->setStringList(texts);
    combo->setModel(model);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    const int rowHeight = view->sizeHintForRow(0);
    // The open list must show between 14 and 15 rows, with 2 px of slack at the top end. A failure
    // prints the number of rows that fit.
    EXPECT_LE(view->viewport()->height(), 15 * rowHeight + 2) << view->viewport()->height() / std::max(rowHeight, 1);
    EXPECT_GE(view->viewport()->height(), 14 * rowHeight);
    combo->hidePopup();
}
