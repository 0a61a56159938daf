/*
 * Tests of the single-record editor, run through the fixture: OpenEdit opens it on a row of the
 * Collection window's page, Type enters text, and actions are triggered as a user would trigger
 * them. TestMessages queues the answers to dialogs and records each dialog shown, so a test can
 * check which questions were asked. Stored(id, column) and StoredCount are checked for what
 * reached the file, apart from what the editor and the page show. RefuseName makes saves of the
 * name Refused fail, which drives every failure path. A second fixture starts with no connection
 * and checks that the window offers no record action.
 */
#include "collection/FormVeloraCollectionAddSingle.h"

#include "CollectionAddSingleFixture.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/RecordBinding.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesFolders.h"
#include "framework/TesMainWindow.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridTableView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

// The single-record editor on a copy of the sample collection, opened from the Collection
// window as a user opens it: what it shows, where its moves go and what reaches the file.

namespace {

// Each case makes one move with acnNext from row 1 and checks the question, the move and what
// reached the file. For example, "changed, Cancel" asks, gets Cancel, stays put and stores
// nothing.
TEST_F(CollectionAddSingle, NavigationDecidesByChangeAnswerAndSaveResult)
{
    // None queues no answer, for the cases where no dialog should need one.
    enum TAnswer { None, Yes, No, Cancel };
    struct TCase
    {
        const char* Name;
        bool Change;
        bool Ask; // ConformationEditingOneByOne
        TAnswer Answer;
        bool SaveFails;
        // Moves expects the current id to change, Stored expects the typed name in the file, and
        // Questioned expects a confirmation dialog to have been shown.
        bool Moves;
        bool Stored;
        bool Questioned;
    };
    const TCase cases[] = {
        { "unchanged", false, true, None, false, true, false, false },
        { "changed, silent save", true, false, None, false, true, true, false },
        { "changed, Yes", true, true, Yes, false, true, true, true },
        { "changed, No", true, true, No, false, true, false, true },
        { "changed, Cancel", true, true, Cancel, false, false, false, true },
        { "changed, silent save fails", true, false, None, true, false, false, false },
        { "changed, Yes, save fails", true, true, Yes, true, false, false, true },
    };
    // Done once before the loop, so each case with SaveFails types Refused and gets its save
    // turned down.
    RefuseName();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Settings->ConformationEditingOneByOne = c.Ask;
        // The editor is reopened for each case, because each case closes it at its end.
        OpenEdit(1);
        const qint64 id = CurrentId();
        const QVariant before = Stored(id, QStringLiteral("NAME"));
        // Each typed name carries its case name, so a value left over from an earlier case cannot
        // match this one.
        const QString typed = c.SaveFails ? Refused : QStringLiteral("Edited %1").arg(c.Name);
        if (c.Change)
            Type(FEditor->dbeName, typed);
        // Clears the dialogs shown earlier, so the check below sees only those raised by this
        // move.
        TestMessages::Reset();
        if (c.Answer != None)
            TestMessages::Queue(c.Answer == Yes ? mrYes : c.Answer == No ? mrNo : mrCancel);

        FEditor->acnNext->trigger();

        // Only confirmation dialogs count as a question. In "changed, silent save fails" a message
        // with "refused" is shown, yet Questioned is false, so that message is not a confirmation.
        const bool questioned = std::any_of(TestMessages::Shown().begin(), TestMessages::Shown().end(),
            [](const TestMessages::TShown& AShown) { return AShown.Type == TMsgDlgType::mtConfirmation; });
        EXPECT_EQ(questioned, c.Questioned);
        EXPECT_EQ(CurrentId() != id, c.Moves);
        // Compares against the value read before the edit, so a "No" answer or a failed save must
        // leave the file untouched.
        EXPECT_EQ(Stored(id, QStringLiteral("NAME")), c.Stored ? QVariant(typed) : before);
        if (c.SaveFails) {
            EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("refused")));
        }
        if (!c.Moves && c.Change) {
            // The editor stays on the record with the edit, ready for another try.
            EXPECT_EQ(FEditor->dbeName->text(), typed);
            // The page must still be in edit on that record, not returned to browse.
            EXPECT_TRUE(Page()->State() == dsEdit);
        }
        if (c.Moves) {
            // After a move the editor shows the new current record's name as the page holds it.
            EXPECT_EQ(FEditor->dbeName->text(), Page()->FieldByName(QStringLiteral("NAME"))->AsString());
        }
        // FCancel ends the case without the close-time question. The repeated Stored check then
        // shows that closing wrote no pending edit.
        FEditor->FCancel = true;
        FEditor->close();
        ASSERT_FALSE(FEditor->isVisible());
        // Nothing left pending that a later save could write.
        EXPECT_EQ(Stored(id, QStringLiteral("NAME")), c.Stored ? QVariant(typed) : before);
    }
}

TEST_F(CollectionAddSingle, AFailedSaveIsRetriedAfterTheMendAndDroppedEditsNeverReachTheFile)
{
    RefuseName();
    OpenEdit(0);
    const qint64 id = CurrentId();
    const QVariant before = Stored(id, QStringLiteral("NAME"));
    // A refused Save and Close keeps the editor open with the rejected text still in it.
    Type(FEditor->dbeName, Refused);
    FEditor->acnSaveAndClose->trigger();
    EXPECT_TRUE(FEditor->isVisible());
    EXPECT_EQ(FEditor->dbeName->text(), Refused);

    // The user mends the name: the same record is saved with it and the editor closes.
    Type(FEditor->dbeName, QStringLiteral("Mended"));
    FEditor->acnSaveAndClose->trigger();
    EXPECT_FALSE(FEditor->isVisible());
    // The retry writes to the same id, so the failed attempt did not create another record.
    EXPECT_EQ(Stored(id, QStringLiteral("NAME")), QVariant(QStringLiteral("Mended")));

    // A failed save dropped with "No" on the way to the next record stays out of the file,
    // also when another record is saved afterwards.
    OpenEdit(0);
    // Set after opening, so both moves below ask a question. The queued answers are No, then Yes.
    Settings->ConformationEditingOneByOne = true;
    Type(FEditor->dbeName, Refused);
    // This save is refused; the No answer then drops the edit on the way to the next record.
    FEditor->acnSave->trigger();
    TestMessages::Queue(mrNo);
    FEditor->acnNext->trigger();
    ASSERT_NE(CurrentId(), id);
    // A change on the second record, saved with Yes. The check after it shows that this later save
    // did not carry the dropped name into record id.
    Type(FEditor->dbeDenomination, QStringLiteral("5 c"));
    TestMessages::Queue(mrYes);
    FEditor->acnNext->trigger();
    EXPECT_EQ(Stored(id, QStringLiteral("NAME")), QVariant(QStringLiteral("Mended")));
    // Checks the premise that the sample name was never Refused, so the checks above can tell the
    // two apart.
    EXPECT_NE(before, QVariant(Refused));
}

TEST_F(CollectionAddSingle, SaveAndNewAfterAFailedSaveStaysOnTheRecord)
{
    RefuseName();
    FWindow->acnAddSingle->trigger();
    // Polls for up to 30000 ms until the editor shows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    // The new record's id, the page's row count and the stored count are captured before any save,
    // to show a refused save adds nothing.
    const qint64 newId = CurrentId();
    const int rows = Page()->RecordCount();
    const qint64 stored = StoredCount();
    Type(FEditor->dbeName, Refused);

    // Refused: the same new record stays, with no extra row, the text kept and nothing stored.
    FEditor->acnSaveAndNew->trigger();
    EXPECT_EQ(CurrentId(), newId);
    EXPECT_EQ(Page()->RecordCount(), rows);
    EXPECT_EQ(FEditor->dbeName->text(), Refused);
    EXPECT_EQ(StoredCount(), stored);

    Type(FEditor->dbeName, QStringLiteral("Second Try"));
    // With an accepted name, Save and New stores under newId and starts a further insert with an
    // empty name.
    FEditor->acnSaveAndNew->trigger();
    EXPECT_EQ(Stored(newId, QStringLiteral("NAME")), QVariant(QStringLiteral("Second Try")));
    EXPECT_EQ(Page()->State(), dsInsert);
    EXPECT_NE(CurrentId(), newId);
    EXPECT_TRUE(FEditor->dbeName->text().isEmpty());

    // The empty new record goes with "Cancel and Close"; the saved one stays.
    FEditor->acnCancelAndClose->trigger();
    EXPECT_FALSE(FEditor->isVisible());
    EXPECT_EQ(StoredCount(), stored + 1);
}

TEST_F(CollectionAddSingle, CancelPutsBackEveryFieldAndLeavesNothingPending)
{
    OpenEdit(2);
    const qint64 id = CurrentId();
    const QString name = FEditor->dbeName->text();
    const QVariant year = Stored(id, QStringLiteral("ISSUED_YEAR"));
    Type(FEditor->dbeName, QStringLiteral("Changed Name"));
    // Edit is a fixture helper that finds a line edit by its object name.
    Type(Edit("dbeIssuedYear"), QStringLiteral("1999"));
    // The second editor of the year follows the first.
    EXPECT_EQ(Edit("dbeIssuedYear2")->text(), QStringLiteral("1999"));
    auto* overprint = FEditor->findChild<QCheckBox*>(QStringLiteral("dbeOverprint"));
    // A checkbox change adds a third kind of field to the edits that Cancel must undo.
    overprint->click();

    FEditor->acnCancel->trigger();
    EXPECT_EQ(FEditor->dbeName->text(), name);
    // Cancel clears the binding's modified flag and the page's update status but leaves the page
    // in edit on the same record.
    EXPECT_FALSE(FEditor->FBinding->Modified());
    EXPECT_EQ(Page()->UpdateStatus(), usUnmodified);
    EXPECT_EQ(Page()->State(), dsEdit);

    // Closing after the cancel has nothing to ask and nothing to write.
    TestMessages::Reset();
    FEditor->close();
    EXPECT_FALSE(FEditor->isVisible());
    // With nothing changed after the cancel, close raises no dialog at all.
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(Stored(id, QStringLiteral("NAME")), QVariant(name));
    EXPECT_EQ(Stored(id, QStringLiteral("ISSUED_YEAR")), year);
}

TEST_F(CollectionAddSingle, ClosingByTheCaptionButtonAsksWhateverTheSetting)
{
    struct TCase
    {
        int Answer;
        bool Closes;
        bool Stored;
    };
    // Cancel keeps the editor open, No closes without storing, and Yes closes and stores.
    for (const TCase& c :
        { TCase { mrCancel, false, false }, TCase { mrNo, true, false }, TCase { mrYes, true, true } }) {
        SCOPED_TRACE(c.Answer);
        OpenEdit(0);
        const qint64 id = CurrentId();
        const QVariant before = Stored(id, QStringLiteral("DENOMINATION"));
        // The text includes the answer, so each case writes its own value.
        Type(FEditor->dbeDenomination, QStringLiteral("Closing %1").arg(c.Answer));
        TestMessages::Reset();
        TestMessages::Queue(c.Answer);
        FEditor->close();
        // Exactly one dialog, whatever the confirmation setting holds here.
        EXPECT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(FEditor->isVisible(), !c.Closes);
        if (!c.Closes) {
            // Only the Cancel case is still open; FCancel closes it without a second question.
            FEditor->FCancel = true;
            FEditor->close();
        }
        EXPECT_EQ(Stored(id, QStringLiteral("DENOMINATION")),
            c.Stored ? QVariant(QStringLiteral("Closing %1").arg(c.Answer)) : before);
    }
}

TEST_F(CollectionAddSingle, ControlsKeepTheirColumnsLimitsAndLists)
{
    struct TCase
    {
        const char* Control;
        const char* Column;
        int Limit; // characters, or digits of a number
        QStringList Items;
        // ItemsOnly marks a combo that keeps only values from its own list.
        bool ItemsOnly;
    };
    const QStringList none;
    const TCase cases[] = {
        { "dbeName", "NAME", 200, none, false },
        { "dbeSeries", "SERIES", 200, none, false },
        { "dbeIssuedYear", "ISSUED_YEAR", 4, none, false },
        { "dbeDenomination", "DENOMINATION", 150, none, false },
        { "dbePrintRun", "PRINT_RUN", 18, none, false },
        { "dbeColor", "COLOR", 150, none, false },
        { "dbeMichelNumber", "MICHEL_NUMBER", 20, none, false },
        { "dbeCatalogNumber", "CATALOG_NUMBER", 20, none, false },
        { "dbeCondition", "CONDITION", 10, { "Mint", "Excellent", "Very good", "Good", "Average", "Poor" }, false },
        { "dbeHinged", "HINGED", 20, { "Heavily Hinged", "Hinged", "Hinged Lightly", "Never Hinged" }, false },
        { "dbeGumCondition", "GUM_CONDITION", 20, { "Good", "Average", "Poor" }, false },
        { "dbePostmarkCity", "POSTMARK_CITY", 150, none, false },
        { "dbeExpiryYear", "EXPIRY_YEAR", 4, none, false },
        { "dbeSize", "SIZE", 50, none, false },
        { "dbeShape", "SHAPE", 20, { "Circular", "Oval", "Pentagonal", "Rectangular", "Rhomb", "Triangular", "Other" },
            true },
        { "dbeMaterial", "MATERIAL", 20,
            { "Composite", "Gold", "Metallic Foil", "Paper", "Plastic", "Silver", "Wood", "Other" }, true },
        { "dbePrintingType", "PRINTING_TYPE", 100, none, false },
        { "dbeIndexCustom", "INDEX_CUSTOM", 30, none, false },
        { "dbeLocationAlbum", "LOCATION_ALBUM", 100, none, false },
        { "dbeLocationAlbumPage", "LOCATION_ALBUM_PAGE", 9, none, false },
        { "dbePurchaseValue", "PURCHASE_VALUE", 9, none, false },
        { "dbePurchaseFrom", "PURCHASE_FROM", 150, none, false },
        { "dbeCustom2", "CUSTOM2", 50, none, false },
        { "dbeNote", "NOTE", 4000, none, false },
    };
    OpenEdit(0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Control);
        QWidget* widget = FEditor->findChild<QWidget*>(QString::fromLatin1(c.Control));
        ASSERT_NE(widget, nullptr);
        // Each control's column must be among the fields the binding handles.
        EXPECT_TRUE(FEditor->FBinding->Fields().contains(QString::fromLatin1(c.Column)));
        auto* combo = qobject_cast<QComboBox*>(widget);
        // For a combo the limits are checked on its line edit.
        QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(widget);
        // An items-only combo is checked by maxLength alone, because typed text is tested by the
        // focus-out check below.
        if (c.ItemsOnly) {
            EXPECT_EQ(line->maxLength(), c.Limit);
        } else if (line && line->property("maxDigits").isValid()) {
            // One digit more than the column takes is refused as it is typed.
            Type(line, QString(c.Limit + 1, QLatin1Char('7')));
            // For example, the year takes 4 digits: five 7s are typed and four remain.
            EXPECT_EQ(line->text().count(QLatin1Char('7')), c.Limit);
        } else if (line) {
            // Five characters too many are typed. For NAME, 205 go in and 200 are kept.
            Type(line, QString(c.Limit + 5, QLatin1Char('x')));
            EXPECT_EQ(line->text().size(), c.Limit);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            // The memo is filled with setPlainText rather than typed, and still keeps only the
            // limit: 4000 of 4005 for NOTE.
            memo->setPlainText(QString(c.Limit + 5, QLatin1Char('x')));
            EXPECT_EQ(memo->toPlainText().size(), c.Limit);
        }
        if (!c.Items.isEmpty()) {
            ASSERT_NE(combo, nullptr);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, c.Items);
            // The grid and card editors offer the same choices.
            EXPECT_EQ(CollectionPickItems(QString::fromLatin1(c.Column)), c.Items);
            // Qz is in none of the lists, so only a free combo can keep it.
            Type(combo->lineEdit(), QStringLiteral("Qz"));
            // A list that takes only its items refuses the text once the user leaves it.
            QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(combo, &focusOut);
            // Free combos keep Qz after leaving; items-only combos drop it.
            EXPECT_EQ(combo->currentText() == QStringLiteral("Qz"), !c.ItemsOnly);
        }
    }
    FEditor->FCancel = true;
    FEditor->close();
}

TEST_F(CollectionAddSingle, ALookupBoxKeepsAValueItsListLacksAndOpensItsListOnUse)
{
    OpenEdit(0);
    const qint64 id = CurrentId();
    QLineEdit* series = FEditor->dbeSeries->lineEdit();
    // Both values start lower case, so the capitalisation on leaving can be seen.
    Type(series, QStringLiteral("unlisted series"));
    Type(FEditor->dbeName, QStringLiteral("penny Black"));
    // Leaving the box capitalises the first letter only. The focus events go where Qt sends
    // them: to the series box, not its line.
    for (QWidget* left : { static_cast<QWidget*>(FEditor->dbeSeries), static_cast<QWidget*>(FEditor->dbeName) }) {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(left, &focusOut);
    }
    // Only the first letter changes: "unlisted series" becomes "Unlisted series", and the rest of
    // "penny Black" stays as typed.
    EXPECT_EQ(series->text(), QStringLiteral("Unlisted series"));
    EXPECT_EQ(FEditor->dbeName->text(), QStringLiteral("Penny Black"));
    FEditor->acnSave->trigger();
    EXPECT_EQ(Stored(id, QStringLiteral("SERIES")), QVariant(QStringLiteral("Unlisted series")));

    // Moving away and back reloads the record from the page, so the unlisted value must come back
    // from the file.
    FEditor->acnNext->trigger();
    FEditor->acnPrior->trigger();
    ASSERT_EQ(CurrentId(), id);
    EXPECT_EQ(FEditor->dbeSeries->currentText(), QStringLiteral("Unlisted series"));
    // The list opens when the box is first used, and the value shown stays.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // Focus-in fills the list on first use. The count check shows items arrived, and the next
    // checks show the shown value and the modified flag stay as they were.
    QCoreApplication::sendEvent(FEditor->dbeSeries, &focusIn);
    EXPECT_GT(FEditor->dbeSeries->count(), 0);
    EXPECT_EQ(FEditor->dbeSeries->currentText(), QStringLiteral("Unlisted series"));
    EXPECT_FALSE(FEditor->FBinding->Modified());
}

TEST_F(CollectionAddSingle, TheEditorAndTheCollectionWindowShareTheCurrentRecord)
{
    OpenEdit(0);
    // Opening the editor puts the shared page into edit.
    EXPECT_EQ(Page()->State(), dsEdit);
    // The name of row 1 is read from the page before moving, to compare with what the editor shows
    // afterwards.
    const QString nameOf1 = Page()->RowValue(1, Page()->FieldByName(QStringLiteral("NAME"))->Index()).toString();
    FEditor->acnNext->trigger();
    EXPECT_EQ(Page()->CurrentRow(), 1);
    EXPECT_EQ(FEditor->dbeName->text(), nameOf1);
    // The grid's current row follows the editor's move.
    EXPECT_EQ(FWindow->tvListDetails->currentIndex().row(), 1);

    // No wrap-around: Last, then Next, stays on the last record.
    FEditor->acnLast->trigger();
    const int last = Page()->RecordCount() - 1;
    EXPECT_EQ(Page()->CurrentRow(), last);
    FEditor->acnNext->trigger();
    EXPECT_EQ(Page()->CurrentRow(), last);
    FEditor->acnFirst->trigger();
    EXPECT_EQ(Page()->CurrentRow(), 0);

    // A move made on the page while the editor shows is followed.
    Page()->Cancel();
    Page()->SetRecNo(3);
    const QString nameOf2 = Page()->FieldByName(QStringLiteral("NAME"))->AsString();
    EXPECT_EQ(FEditor->dbeName->text(), nameOf2);
    EXPECT_EQ(Page()->State(), dsEdit);
}

TEST_F(CollectionAddSingle, ADoubleClickOpensTheRecordAndACloneCopiesAllButItsIdentity)
{
    const int row = 1;
    const qint64 sourceId = Page()->RowValue(row, Page()->FieldByName(QStringLiteral("ID"))->Index()).toLongLong();
    // The first click of the two has made the record current.
    FWindow->tvListDetails->setCurrentIndex(FWindow->dsCollectionList->index(row, 0));
    FWindow->tvListOnDblClick(cvDetail, row, QStringLiteral("NAME"), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    EXPECT_EQ(CurrentId(), sourceId);
    FEditor->acnCancelAndClose->trigger();
    ASSERT_FALSE(FEditor->isVisible());

    // Gives the source a UNIQUE_NUMBER, so the check below can show the clone does not copy it.
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET UNIQUE_NUMBER = 4711 WHERE ID = ?"), { sourceId });
    // The source's keyword link count, to compare with the links the clone starts with.
    const qint64 keywordLinks
        = Connection()
              ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { sourceId })
              .toLongLong();
    // Positions the page so the clone is made from sourceId, as the checks below require.
    Page()->SetRecNo(row + 1);
    FWindow->acnAddSingleClone->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    const qint64 cloneId = CurrentId();
    // On failure, the text of the last message is printed.
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    EXPECT_NE(cloneId, sourceId);
    EXPECT_EQ(Page()->State(), dsInsert);
    EXPECT_EQ(FEditor->dbeName->text(), Stored(sourceId, QStringLiteral("NAME")).toString());
    // The keyword links are copied, and each copy points at the clone's id, not the source's.
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), keywordLinks);
    for (FEditor->tabKeywordsAlready->First(); !FEditor->tabKeywordsAlready->Eof(); FEditor->tabKeywordsAlready->Next())
        EXPECT_EQ(FEditor->tabKeywordsAlready->FieldByName(QStringLiteral("COL_ID"))->AsLargeInt(), cloneId);

    FEditor->acnSaveAndClose->trigger();
    ASSERT_FALSE(FEditor->isVisible());
    // These columns are compared with the source after the save, so they were copied into the
    // stored clone.
    for (const char* column : { "NAME", "COU_ID", "SERIES", "ISSUED_YEAR" })
        EXPECT_EQ(Stored(cloneId, QString::fromLatin1(column)), Stored(sourceId, QString::fromLatin1(column)))
            << column;
    // The copy is a record of its own: new GUID, added today, never edited.
    EXPECT_TRUE(Stored(cloneId, QStringLiteral("UNIQUE_NUMBER")).isNull());
    EXPECT_NE(Stored(cloneId, QStringLiteral("UNIQUE_GUID")), Stored(sourceId, QStringLiteral("UNIQUE_GUID")));
    EXPECT_EQ(Stored(cloneId, QStringLiteral("RECORD_ADDED")).toDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(Stored(cloneId, QStringLiteral("RECORD_LAST_EDIT")).isNull());
}

TEST_F(CollectionAddSingle, WebLinksOpenOnlyAsWebOrMailLinks)
{
    QList<QUrl> opened;
    // Replaces the link opener with one that records each URL, so the test opens nothing itself.
    FEditor->FOnOpenLink = [&opened](const QUrl& AUrl) {
        opened << AUrl;
        return true;
    };
    OpenEdit(0);
    struct TCase
    {
        const char* Text;
        bool Opens;
    };
    // Web addresses, a bare www host and mailto links open; a file URL, a plain path, a javascript
    // URL and empty text do not.
    for (const TCase& c : { TCase { "https://stamps.example/1", true }, TCase { "www.example.com", true },
             TCase { "mailto:dealer@example.com", true }, TCase { "file:///etc/passwd", false },
             TCase { "/usr/bin/xterm", false }, TCase { "javascript:alert(1)", false }, TCase { "", false } }) {
        SCOPED_TRACE(c.Text);
        opened.clear();
        TestMessages::Reset();
        Type(FEditor->dbeWebLink1, QString::fromLatin1(c.Text));
        FEditor->OpenLink(FEditor->dbeWebLink1);
        EXPECT_EQ(opened.size(), c.Opens ? 1 : 0);
        const bool told = !TestMessages::Shown().isEmpty();
        // A refused link brings a message only when there was text; empty text is refused
        // silently.
        EXPECT_EQ(told, !c.Opens && c.Text[0] != '\0');
    }
    FEditor->FCancel = true;
    FEditor->close();
}

} // namespace

namespace {

// The program runs without a collection when its file could not be opened (another
// program holds it): nothing can be stored, so no record action is offered.
class CollectionWithoutDatabase : public CollectionWindowTest
{
protected:
    // Prepares the user folders but opens no collection.
    void SetUp() override
    {
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        // The whole fixture rests on the connection being closed here.
        ASSERT_FALSE(DMVelora->ADConnection1->Connected());
        OpenWindow(QSize(1200, 800));
    }
    TQuietMainWindow FHost;
};

TEST_F(CollectionWithoutDatabase, RecordActionsAreOffAndOpenNoEditor)
{
    // Every record action that would read or write records must be disabled.
    for (QAction* action : { FWindow->acnAddSingle, FWindow->acnAddSingleClone, FWindow->acnEditSingle,
             FWindow->acnDelete, FWindow->acnEditKeywords, FWindow->acnEditMulti, FWindow->acnEditMultiTable })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    FWindow->acnAddSingle->trigger();
    // Triggering the disabled action opens no editor and shows no message.
    EXPECT_FALSE(FWindow->SingleEditor()->isVisible());
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

// The collection goes while a new record is in the editor: Save and Close says that it
// cannot store the record and keeps the editor open with what was typed.
TEST_F(CollectionAddSingle, ASaveWithoutACollectionSaysWhyAndKeepsTheEditorOpen)
{
    // Uses the normal fixture; the collection is closed only after the editor opens.
    const qint64 stored = StoredCount();
    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    // Closes the page under the open editor holding a new record.
    Page()->Close();
    TestMessages::Reset();
    Type(FEditor->dbeName, QStringLiteral("Kept Stamp"));
    FEditor->acnSaveAndClose->trigger();
    EXPECT_TRUE(FEditor->isVisible());
    EXPECT_EQ(FEditor->dbeName->text(), QStringLiteral("Kept Stamp"));
    // Exactly one dialog, an error, and the store count shows that nothing was written.
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtError);
    EXPECT_EQ(StoredCount(), stored);
}

} // namespace
