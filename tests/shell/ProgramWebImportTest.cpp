#include "CatalogTestServer.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/TesBusyScope.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "shell/FormVeloraMain.h"
#include "shell/NimboProgressPanel.h"
#include "webimport/FormVeloraImportDataFromWeb.h"
#include "webimport/FormVeloraImportDataFromWebParams.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <memory>

// The web import as the user has it in the program: "Add Stamps Automatically" on the
// ribbon, the search parameters, the download, the review and the import, against our
// own catalogue service on 127.0.0.1.

namespace {

// Germany's records in the catalogue service's data set.
const QString Germany = QStringLiteral("83");

class ProgramWebImport : public WholeProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        TestMessages::Reset();
    }

    // The sample collection, holding the catalogue numbers of AHeld as records of its own
    // (they were imported before), opened in the Collection window.
    void Open(const QStringList& AHeld = {})
    {
        QString path;
        ASSERT_NO_THROW(path = TTestDatabase::Copy(TTestDatabase::tdSample));
        if (!AHeld.isEmpty()) {
            TFbConnection connection;
            connection.SetParams(TDMVelora::ConnectionParams(path));
            connection.Open();
            for (const QString& number : AHeld)
                connection.Execute(
                    QStringLiteral("INSERT INTO STM_COLLECTION (NAME, UNIQUE_NUMBER) VALUES ('Imported before', ?)"),
                    { number.toLongLong() });
            connection.Close();
        }
        ASSERT_TRUE(StartProgramOn(path, FServer.BaseUrl().toUtf8()));
        FCollection = OpenCollection();
        ASSERT_NE(FCollection, nullptr);
    }

    // Runs AStep on the modal T once it shows and the program waits on no work of its own.
    // A step started inside such a wait (a request behind the loading box) would hold the
    // wait up while it waited itself for the work to end.
    template <typename T> void WhenShownAndIdle(std::function<void(T&)> AStep)
    {
        auto deadline = std::make_shared<QDeadlineTimer>(30000);
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, deadline, self, AStep] {
            auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
            if (shown && shown->isVisible() && !TBusyScope::Current())
                return AStep(*shown);
            if (deadline->hasExpired())
                return ADD_FAILURE() << "no idle " << T::staticMetaObject.className() << " showed";
            if (auto again = self.lock())
                Later([again] { (*again)(); }, 10);
        };
        Later([poll] { (*poll)(); });
    }

    QAction* AddAutomatically() const
    {
        return MainWindow()->findChild<QAction*>(QStringLiteral("acnCollectionAddAutomatic"));
    }

    // The search-parameter dialog has filled its lists and asks nothing more.
    static bool ParamsSettled(TfrmVeloraImportDataFromWebParams& AParams)
    {
        return WaitFor([&AParams] {
            return !TBusyScope::Current() && AParams.dbeParCountry->count() > 0 && AParams.dbeParKeywords->count() > 0
                && AParams.isEnabled() && AParams.dbeParCountry->isEnabled();
        });
    }

    // Opens ACombo's list with a click and clicks the entry that starts with AText.
    ::testing::AssertionResult ChooseWithMouse(QComboBox* ACombo, const QString& AText)
    {
        const int index = ACombo->findText(AText, Qt::MatchStartsWith);
        if (index < 0)
            return ::testing::AssertionFailure() << "the list has no " << AText.toStdString();
        if (auto clicked = Click(ACombo); !clicked)
            return clicked;
        QAbstractItemView* list = ACombo->view();
        if (!WaitFor([list] { return list->isVisible(); }, 5000))
            return ::testing::AssertionFailure() << "the list did not open";
        return ClickItem(list, list->model()->index(index, ACombo->modelColumn()));
    }

    TCatalogTestServer FServer;
    TfrmVeloraCollection* FCollection = nullptr;
};

// After a country or a keyword is chosen with the mouse the lists are asked for again
// with the dialog's controls locked; the focus comes back to the box, so Backspace and
// Delete clear it at once, as they do before any choice.
TEST_F(ProgramWebImport, BackspaceAndDeleteClearABoxChosenWithTheMouse)
{
    Open();
    bool done = false;
    WhenShownAndIdle<TfrmVeloraImportDataFromWebParams>([&](TfrmVeloraImportDataFromWebParams& AParams) {
        const auto finish = [&] {
            done = true;
            AParams.reject();
        };
        if (!ParamsSettled(AParams)) {
            ADD_FAILURE() << "the lists did not come";
            return finish();
        }
        struct TCase
        {
            QComboBox* Combo;
            QString Choice;
            int Key;
        };
        const TCase cases[] = {
            { AParams.dbeParCountry, QStringLiteral("Germany"), Qt::Key_Backspace },
            { AParams.dbeParKeywords, QStringLiteral("Birds"), Qt::Key_Delete },
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Combo->objectName().toStdString());
            const int asked = int(FServer.RequestTargets(CatalogPath::ParamsCountList).size());
            EXPECT_TRUE(ChooseWithMouse(c.Combo, c.Choice));
            EXPECT_TRUE(ParamsSettled(AParams));
            EXPECT_TRUE(c.Combo->currentText().startsWith(c.Choice)) << c.Combo->currentText().toStdString();
            EXPECT_GT(FServer.RequestTargets(CatalogPath::ParamsCountList).size(), asked);
            EXPECT_TRUE(WaitFor([&c] { return QApplication::focusWidget() == c.Combo; }, 5000))
                << "the focus is on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
            const int before = int(FServer.RequestTargets(CatalogPath::ParamsCountList).size());
            EXPECT_TRUE(Key(c.Key));
            EXPECT_TRUE(WaitFor([&c] { return c.Combo->currentText().isEmpty(); }, 5000))
                << c.Combo->currentText().toStdString();
            // Clearing is a change of value: the lists follow it.
            EXPECT_TRUE(ParamsSettled(AParams));
            EXPECT_GT(FServer.RequestTargets(CatalogPath::ParamsCountList).size(), before);
            EXPECT_TRUE(WaitFor([&c] { return QApplication::focusWidget() == c.Combo; }, 5000));
        }
        finish();
    });
    ASSERT_TRUE(ClickAction(AddAutomatically()));
    ASSERT_TRUE(WaitFor([&done] { return done; }));
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// Every downloaded record is in the collection already and the user declines to import
// them again: the program says that nothing new was imported, and the panel at the
// bottom shows the finished download (nothing runs), ready to open the rows again.
TEST_F(ProgramWebImport, DecliningToImportRecordsAgainSaysNothingNewWasImported)
{
    QStringList held;
    for (const TCatalogStamp* stamp : FServer.Match(Germany, QString(), QString()))
        held.append(stamp->Number());
    ASSERT_EQ(held.size(), 5);
    Open(held);
    const qint64 records
        = DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong();

    WhenShownAndIdle<TfrmVeloraImportDataFromWebParams>([this](TfrmVeloraImportDataFromWebParams& AParams) {
        EXPECT_TRUE(ParamsSettled(AParams));
        EXPECT_TRUE(ChooseWithMouse(AParams.dbeParCountry, QStringLiteral("Germany")));
        EXPECT_TRUE(ParamsSettled(AParams));
        if (!Click(AParams.btnSearch))
            AParams.reject();
    });
    bool reviewed = false;
    WhenShownAndIdle<TfrmVeloraImportDataFromWeb>([this, &reviewed](TfrmVeloraImportDataFromWeb& AReview) {
        reviewed = true;
        EXPECT_TRUE(WaitFor([&AReview] { return !AReview.tmrFormShow->isActive(); }));
        EXPECT_EQ(AReview.StatusText(), QStringLiteral("5 Records"));
        EXPECT_TRUE(AReview.StatusColumnVisible());
        auto* checks = AReview.findChild<QToolBar*>(QStringLiteral("tbCheck"));
        EXPECT_TRUE(checks && Click(checks->widgetForAction(AReview.acnCheckAll)));
        EXPECT_TRUE(WaitFor([&AReview] { return AReview.StatusText().endsWith(QLatin1String("5 Selected Records")); }));
        TestMessages::Queue(mrNo);
        if (!ClickAction(AReview.acnSaveClose, AReview.dxRibbon))
            AReview.reject();
    });
    ASSERT_TRUE(ClickAction(AddAutomatically()));
    TfrmVeloraMain* main = MainWindow();
    ASSERT_TRUE(WaitFor([&reviewed] { return reviewed && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(WaitFor([main] { return main->panNimboProgress->isVisible(); }, 5000));

    ASSERT_EQ(TestMessages::Shown().size(), 2) << TestMessages::LastText().toStdString();
    EXPECT_EQ(TestMessages::Shown()[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(TestMessages::Shown()[0].Text, TesResourceString::ImportRecordsAgainQuestion(5));
    EXPECT_EQ(TestMessages::Shown()[1].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(TestMessages::Shown()[1].Text, TesResourceString::NothingNewImported());
    EXPECT_EQ(DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toLongLong(),
        records);

    // The finished look: green, the count, no moving bar, the rows offered again.
    EXPECT_EQ(main->panGizmoNimboProgress->Color1(), QColor(170, 255, 170));
    EXPECT_EQ(main->labDownloading->text(), QStringLiteral("Download Finished:  5 Records Downloaded"));
    EXPECT_FALSE(main->NimboSearchProgressBar->isVisible());
    EXPECT_EQ(main->btnNimboSearchShow->text(), QStringLiteral("Open Search Result"));
    EXPECT_EQ(DMVeloraTemp->cdsImportStampData->RecordCount(), 5);

    // "Open Search Result" shows the same rows again.
    bool again = false;
    WhenShownAndIdle<TfrmVeloraImportDataFromWeb>([&again](TfrmVeloraImportDataFromWeb& AReview) {
        again = WaitFor([&AReview] { return AReview.StatusText().startsWith(QLatin1String("5 Records")); });
        AReview.reject();
    });
    ASSERT_TRUE(Click(main->btnNimboSearchShow));
    EXPECT_TRUE(WaitFor([&again] { return again && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(again);
}

} // namespace
