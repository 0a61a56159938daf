#include "MainWindowTestHome.h"
#include "TestDatabase.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraExportDataToHTML.h"
#include "output/FormVeloraExportDataToTXT.h"
#include "output/FormVeloraExportImages.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/NavigationPane.h"
#include "shell/FormVeloraMain.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

// The main window as the switchboard between the areas, on a real collection database.

namespace {

class MainWindowAreas : public MainWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareMainWindow());
        CreateMainWindow();
    }
};

} // namespace

// The web import writes into the Collection window's page without knowing the window: a
// bulk insert is not counted record by record, and the reload after it counts them all.
TEST_F(MainWindowAreas, TheImportWritesIntoTheCollectionPageThroughTheMainWindow)
{
    ITesMainWindow* main = VeloraMainWindow;
    ASSERT_EQ(main, FWindow.data());
    EXPECT_EQ(main->CollectionPage(), nullptr); // the Collection window is made on first use

    FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(FWindow->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));
    ICollectionPage* page = main->CollectionPage();
    ASSERT_EQ(page, static_cast<ICollectionPage*>(collection));
    ASSERT_EQ(collection->Loader()->FRecCount, 0);

    page->SetMultiInsert(true);
    TDataSet* records = page->PageDataSet();
    for (const char* name : { "First", "Second", "Third" }) {
        records->Append();
        records->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
        records->Post();
    }
    QStringList errors;
    ASSERT_TRUE(ApplyUpdatesAndCommit(*DMVelora->ADConnection1, { records }, errors).Ok);
    EXPECT_EQ(collection->Loader()->FRecCount, 0);
    page->SetMultiInsert(false);
    page->ReloadAfterImport();
    EXPECT_EQ(collection->Loader()->FRecCount, 3);
    EXPECT_EQ(records->RecordCount(), 3);
}

// The one record editor of the run serves the ribbon's "Add Stamp Manually" and "Edit Stamp"
// on the Collection window's page, showing after showing.
TEST_F(MainWindowAreas, TheRibbonsAddAndEditOpenTheResidentRecordEditor)
{
    auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(VeloraMainWindow->ResidentEditor());
    ASSERT_NE(editor, nullptr);
    FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    auto* collection = qobject_cast<TfrmVeloraCollection*>(FWindow->GroupWindow(TfrmVeloraMain::giCollection));
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->FormShown(); }, 30000));

    auto* add = FWindow->findChild<QAction*>(QStringLiteral("acnCollectionAdd"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 30000));
    EXPECT_EQ(editor->DataSet(), collection->tabCollectionList);
    EXPECT_EQ(collection->tabCollectionList->State(), dsInsert);
    QTest::keyClicks(editor->dbeName, QStringLiteral("Penny Black"));
    editor->acnSaveAndClose->trigger();
    ASSERT_FALSE(editor->isVisible());
    EXPECT_EQ(DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT NAME FROM STM_COLLECTION")),
        QVariant(QStringLiteral("Penny Black")));

    auto* edit = FWindow->findChild<QAction*>(QStringLiteral("acnCollectionEdit"));
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }, 30000));
    EXPECT_EQ(editor->dbeName->text(), QStringLiteral("Penny Black"));
    editor->acnCancelAndClose->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(qobject_cast<TfrmVeloraCollectionAddSingle*>(VeloraMainWindow->ResidentEditor()), editor);
}

// The Collection window's hand-over opens the text export window, modal, with the
// hand-over's counts; it is gone once it closes.
TEST_F(MainWindowAreas, TheTextExportOpensWithTheHandOver)
{
    TOutputHandOver handOver;
    handOver.MainFormItems = 4;
    handOver.AllItems = 9;
    handOver.ExportFields = { QStringLiteral("NAME") };
    QPointer<TfrmVeloraExportDataToTXT> seen;
    QString caption;
    // The window runs its own event loop: a timer looks for it there and closes it once
    // its preview is in, or gives up after a generous deadline.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfrmVeloraExportDataToTXT*>(widget))
                if (window->isVisible() && !window->memPreview->toPlainText().isEmpty()) {
                    poll.stop();
                    seen = window;
                    caption = window->rbPar11->text();
                    window->acnCancelClose->trigger();
                    return;
                }
        if (clock.elapsed() > 30000) {
            poll.stop();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    poll.start();
    EXPECT_TRUE(VeloraMainWindow->OpenOutputWindow(owExportText, handOver));
    EXPECT_EQ(caption, QStringLiteral("Main Form Items (4)"));
    EXPECT_TRUE(seen.isNull());
}

// The HTML and picture export windows open modally with the Collection window's counts and
// are gone when they close.
TEST_F(MainWindowAreas, TheHtmlAndPictureExportsOpenWithTheHandOver)
{
    TOutputHandOver handOver;
    handOver.MainFormItems = 5;
    handOver.AllItems = 9;
    for (const TOutputWindow kind : { owExportHtml, owExportImages }) {
        QString caption;
        QPointer<QDialog> seen;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* html = qobject_cast<TfrmVeloraExportDataToHTML*>(modal)) {
                caption = html->rbPar11->text();
                seen = html;
                html->acnCancelClose->trigger();
            } else if (auto* images = qobject_cast<TfrmVeloraExportImages*>(modal)) {
                caption = images->rbPar11->text();
                seen = images;
                images->acnCancelClose->trigger();
            } else if (clock.elapsed() > 30000 && modal) {
                modal->close();
            } else {
                return;
            }
            poll.stop();
        });
        poll.start();
        EXPECT_TRUE(VeloraMainWindow->OpenOutputWindow(kind, handOver));
        EXPECT_EQ(caption, QStringLiteral("Main Form Items (5)")) << kind;
        EXPECT_TRUE(seen.isNull());
    }
}

// A picture clicked on the Home tab opens in the picture window, with its caption.
TEST_F(MainWindowAreas, AHomePictureOpensInThePictureWindow)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    FWindow->ShowPicture(jpeg, QStringLiteral("Penny Black  (1840)"));
    QPointer<TfrmVeloraDlgPicture> viewer;
    ASSERT_TRUE(QTest::qWaitFor(
        [&viewer] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TfrmVeloraDlgPicture*>(top); dialog && dialog->isVisible())
                    viewer = dialog;
            return !viewer.isNull();
        },
        30000));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Penny Black  (1840)"));
    viewer->close();
}
