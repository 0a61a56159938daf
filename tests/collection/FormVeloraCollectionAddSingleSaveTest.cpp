/*
 * Tests of what the record editor writes to the database when it saves or deletes: column values,
 * catalogue number keys, the change stamp, keyword links, status links and pictures. The
 * CollectionAddSingleSave fixture adds SQL counting helpers. It also adds a temporary folder for
 * generated JPEG files and a way to tell stored pictures apart by colour. Hooks on the editor
 * (FOnChoosePictureFile, FOnPickKeywords) replace its file and keyword dialogs so actions run
 * without user input. Most tests first set up rows directly through Connection and trigger
 * acnCancel so the editor reloads them. They then make edits, trigger a save or delete action and
 * compare the stored rows and the editor's flags. Temporary database triggers raising exceptions
 * are used to make the engine refuse a write, and TestMessages queues answers to questions and
 * records the messages shown.
 */
#include "CollectionAddSingleFixture.h"
#include "ModelTester.h"
#include "browse/CollectionLoader.h"
#include "browse/ViewByList.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "data/VeloraMarks.h"
#include "framework/TesPicture.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>

// What the record editor writes when it saves or deletes a record, with its keyword links,
// pictures and status links, on a copy of the sample collection.

namespace {

class CollectionAddSingleSave : public CollectionAddSingle
{
protected:
    void SetUp() override
    {
        CollectionAddSingle::SetUp();
        // PictureFile writes into FFolder, so every test needs a valid temporary folder.
        ASSERT_TRUE(FFolder.isValid());
    }

    // Looks up the lookup combo for a column by name among the editor's LookupBoxes pairs; nullptr
    // means the column has no lookup box, and callers then use a line edit by that name.
    QComboBox* Box(const char* AColumn) const
    {
        for (const auto& [column, box] : FEditor->LookupBoxes())
            if (column == QLatin1String(AColumn))
                return box;
        return nullptr;
    }
    // ASql must contain exactly one "?" placeholder, bound to AId; the first column of the first
    // row is read as a count.
    qint64 Count(const QString& ASql, qint64 AId) const
    {
        return Connection()->SelectValue(ASql, { AId }).toLongLong();
    }
    qint64 KeywordLinks(qint64 AId) const
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), AId);
    }
    qint64 StatusLinks(qint64 AId) const
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE COL_ID = ?"), AId);
    }
    // "1:A 2:B": the stored further pictures of AId by position, each named by its colour.
    QString StoredPictures(qint64 AId) const
    {
        // The result lists positions and colours in POS order, e.g. "1:red 2:blue"; with no rows
        // it is an empty string.
        QStringList parts;
        TDataSet rows;
        rows.SetConnection(Connection());
        // AId is formatted into the text because it is a number, not a string.
        rows.SetSQL(QStringLiteral("SELECT POS, IMAGE FROM STM_IMAGE WHERE COL_ID = %1 ORDER BY POS").arg(AId));
        rows.Open();
        for (rows.First(); !rows.Eof(); rows.Next())
            parts << QStringLiteral("%1:%2")
                         .arg(rows.FieldByName(QStringLiteral("POS"))->AsInteger())
                         .arg(ColourName(rows.FieldByName(QStringLiteral("IMAGE"))->AsBytes()));
        return parts.join(QLatin1Char(' '));
    }
    // A null IMAGE gives an empty byte array, which ColourName reports as "-".
    QString StoredMain(qint64 AId) const { return ColourName(Stored(AId, QStringLiteral("IMAGE")).toByteArray()); }
    // Pictures are told apart by their colour, which survives the JPEG encoding.
    static QString ColourName(const QByteArray& AJpeg)
    {
        if (AJpeg.isEmpty())
            return QStringLiteral("-");
        QImage image;
        LoadPictureFromBlob(AJpeg, image);
        // Only the centre pixel is sampled. The 200 and 60 thresholds leave room for the small
        // colour shifts JPEG encoding brings; a pixel matching none of the three colours gives
        // "?".
        const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
        if (colour.red() > 200 && colour.green() < 60)
            return QStringLiteral("red");
        if (colour.green() > 200 && colour.red() < 60)
            return QStringLiteral("green");
        if (colour.blue() > 200 && colour.red() < 60)
            return QStringLiteral("blue");
        return QStringLiteral("?");
    }
    // A plain 320 by 240 picture of one colour, saved as JPEG at quality 90, so ColourName can
    // identify it after it is stored.
    QString PictureFile(const char* AName, Qt::GlobalColor AColour)
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(AColour);
        const QString path = FFolder.filePath(QString::fromLatin1(AName));
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(image.save(path, "JPG", 90));
        return path;
    }
    void AddMainFrom(const QString& APath)
    {
        // The hook stands in for the file dialog, so the action reads APath directly; AddMainFrom
        // goes through the main-picture action, AppendFrom through the action for further
        // pictures.
        FEditor->FOnChoosePictureFile = [APath] { return APath; };
        FEditor->acnAddImageFromFile->trigger();
    }
    void AppendFrom(const QString& APath)
    {
        FEditor->FOnChoosePictureFile = [APath] { return APath; };
        FEditor->acnAddPictureFile2->trigger();
    }
    QTreeWidgetItem* StatusItem(const QString& AName) const
    {
        // Searches nested items too and takes the first exact match; nullptr when no item has that
        // name.
        const QList<QTreeWidgetItem*> items
            = FEditor->tlStatus->findItems(AName, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    qint64 StatusId(const QString& AName) const
    {
        // IS_GROUP = 0 keeps a status group of the same name from being picked.
        return Connection()
            ->SelectValue(QStringLiteral("SELECT ID FROM STM_STATUS WHERE NAME = ? AND IS_GROUP = 0"), { AName })
            .toLongLong();
    }
    qint64 AnyKeyword() const
    {
        // The smallest keyword id stands for any keyword the sample collection has.
        return Connection()->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS")).toLongLong();
    }
    void Link(qint64 ARecord, qint64 AKeyword) const
    {
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), { ARecord, AKeyword });
    }

    // The catalogue-change stamp of AId put far back, so a new stamp always shows.
    QVariant AgeStamp(qint64 AId) const
    {
        // Puts the stamp at a fixed old time, so any save that stamps the record gives a value
        // that differs; the value is then read back so comparisons use the stored form.
        Connection()->Execute(
            QStringLiteral(
                "UPDATE STM_COLLECTION SET RECORD_LAST_NIMBO_DATA_EDIT = '2000-01-01 00:00:00' WHERE ID = ?"),
            { AId });
        return Stored(AId, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"));
    }

    QTemporaryDir FFolder;
};

TEST_F(CollectionAddSingleSave, WhatChangedDecidesTheViewByReloadTheStampAndTheKeys)
{
    // Each case sets a view-by mode and a column to type into, then checks whether the save sets
    // FChanged and whether it moves the stamp.
    struct TCase
    {
        const char* Name;
        int ViewBy;
        const char* Column; // lookup box or line edit of the column typed into
        const char* Value;
        bool ReloadViewBy; // FChanged
        bool Stamped; // RECORD_LAST_NIMBO_DATA_EDIT
    };
    // Read together: only a column matching the view-by sets FChanged (group by group, series by
    // series), and colour and group leave the stamp alone while series, format, name and
    // denomination move it.
    const TCase cases[] = {
        { "colour by group", vbGroup, "COLOR", "Deep Ochre", false, false },
        { "group by group", vbGroup, "GROUP_NAME", "Group Seven", true, false },
        { "series by series", vbSeries, "SERIES", "Birds Of Prey", true, true },
        { "format by colour", vbColor, "FORMAT", "Souvenir Sheet", false, true },
        { "name without view-by", -1, "dbeName", "Renamed Stamp", false, true },
        { "denomination by album", vbAlbum, "dbeDenomination", "3 Kr", false, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        OpenEdit(1);
        // -1 stands for no view-by mode.
        FEditor->FiViewBy = c.ViewBy;
        const qint64 id = CurrentId();
        const QVariant stamp = AgeStamp(id);
        // Combo columns are typed through the combo's own line edit; other columns through the
        // line edit named in the case.
        if (QComboBox* box = Box(c.Column))
            Type(box->lineEdit(), QString::fromLatin1(c.Value));
        else
            Type(Edit(c.Column), QString::fromLatin1(c.Value));

        FEditor->acnSaveAndClose->trigger();
        // On a successful save and close the editor hides; staying visible means the save failed.
        ASSERT_FALSE(FEditor->isVisible());

        EXPECT_EQ(FEditor->FChanged, c.ReloadViewBy);
        EXPECT_EQ(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")) != stamp, c.Stamped);
        // For combo columns the lookup list for that column must be active after the save and
        // contain the typed value.
        if (QComboBox* box = Box(c.Column)) {
            // The column's lookup list was opened again and offers the new value.
            const TDataSet* list = nullptr;
            // The list is picked by column name, with FORMAT as the remaining choice.
            for (const auto& [column, other] : FEditor->LookupBoxes())
                if (other == box)
                    list = DMVeloraList->List(
                        TDMVeloraList::TLookupList(c.Column == QLatin1String("COLOR") ? TDMVeloraList::llColor
                                : c.Column == QLatin1String("GROUP_NAME")             ? TDMVeloraList::llGroup
                                : c.Column == QLatin1String("SERIES")                 ? TDMVeloraList::llSeries
                                                                                      : TDMVeloraList::llFormat));
            ASSERT_TRUE(list && list->Active());
            EXPECT_TRUE(
                const_cast<TDataSet*>(list)->Locate(QString::fromLatin1(c.Column), QString::fromLatin1(c.Value)));
        }
    }
}

TEST_F(CollectionAddSingleSave, CatalogueKeysHoldTheFirstRunOfUpToNineDigitsOrStayEmpty)
{
    struct TCase
    {
        const char* Number;
        QVariant Key;
    };
    // Expected keys: "No. 42a" gives 42, the first run of digits; nine digits are kept whole; ten
    // digits, letters only and empty text all leave the key null.
    const TCase cases[] = {
        { "No. 42a", 42 },
        { "123456789", 123456789 },
        { "1234567890", QVariant() },
        { "abc", QVariant() }, // letters only: empty, also for Michel
        { "", QVariant() },
    };
    OpenEdit(0);
    const qint64 id = CurrentId();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Number);
        // The same text goes into all three catalogue number edits before each save.
        for (const char* control : { "dbeMichelNumber", "dbeStanleyGibbonsNumber", "dbeScottNumber" })
            Type(Edit(control), QString::fromLatin1(c.Number));
        FEditor->acnSave->trigger();
        for (const char* key : { "MICHEL_NUMBER_K", "STANLEY_GIBBONS_NUMBER_K", "SCOTT_NUMBER_K" }) {
            const QVariant stored = Stored(id, QString::fromLatin1(key));
            // Null-ness is compared first, so a null key and a 0 key are not confused; the value
            // is only compared when a key is expected.
            EXPECT_EQ(stored.isNull(), c.Key.isNull()) << key << " " << stored.toString().toStdString();
            if (!c.Key.isNull()) {
                EXPECT_EQ(stored.toLongLong(), c.Key.toLongLong()) << key;
            }
        }
    }
}

TEST_F(CollectionAddSingleSave, CheckedStatusesReplaceTheLinksAndGiveTheSystemIndexText)
{
    // The record is opened first; its status links are then added behind the editor's back.
    OpenEdit(2);
    const qint64 id = CurrentId();
    // Links the save must replace, whatever they were.
    for (const char* name : { "Wish", "For replace" })
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { id, StatusId(name) });
    // Without this reload the editor would still show the marks it read before the links were
    // inserted.
    FEditor->acnCancel->trigger(); // reloads the marks from the file
    ASSERT_EQ(StatusItem(QStringLiteral("Wish"))->checkState(0), Qt::Checked);

    // Both links added above are unchecked and two other statuses checked, so every old link must
    // be removed and two new ones made.
    StatusItem(QStringLiteral("Wish"))->setCheckState(0, Qt::Unchecked);
    StatusItem(QStringLiteral("For replace"))->setCheckState(0, Qt::Unchecked);
    StatusItem(QStringLiteral("Trade"))->setCheckState(0, Qt::Checked);
    StatusItem(QStringLiteral("Have"))->setCheckState(0, Qt::Checked);
    FEditor->acnSave->trigger();

    // After the save, the pending flag is expected cleared and the flag reporting a change to the
    // caller set.
    EXPECT_TRUE(FEditor->FFinalStatusChanged);
    EXPECT_FALSE(FEditor->FbStatusChanged);
    EXPECT_EQ(CurrentId(), id);
    // The page's STATUS_ID field is expected to hold this text for the two checked statuses.
    EXPECT_EQ(Page()->FieldByName(QStringLiteral("STATUS_ID"))->AsString(), QStringLiteral("1,3"));
    EXPECT_EQ(StatusLinks(id), 2);
    // The IN list is built with arg because the ids are numbers read just before.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE COL_ID = ? AND STA_ID IN (%1, %2)")
                        .arg(StatusId(QStringLiteral("Have")))
                        .arg(StatusId(QStringLiteral("Trade"))),
                  id),
        2);
}

TEST_F(CollectionAddSingleSave, ARefusedSaveWritesNothingAndKeepsEveryEditForTheRetry)
{
    OpenEdit(1);
    const qint64 id = CurrentId();
    const qint64 keyword = AnyKeyword();
    // The extra link guarantees the record has at least one keyword for acnKeywordsRemove to take
    // away.
    Link(id, keyword);
    FEditor->acnCancel->trigger();
    const qint64 links = KeywordLinks(id);
    ASSERT_EQ(FEditor->tabKeywordsAlready->RecordCount(), links);
    const QVariant name = Stored(id, QStringLiteral("NAME"));
    const QString main = StoredMain(id);

    // The keyword links refuse to go: the record's row is applied first, then the save fails.
    Connection()->ExecuteScript(QStringLiteral("CREATE EXCEPTION TST_KEEP_LINK 'links stay';\n"
                                               "SET TERM ^ ;\n"
                                               "CREATE TRIGGER TST_KEEP_LINK FOR STM_COL_KEY_LINK BEFORE DELETE AS\n"
                                               "BEGIN EXCEPTION TST_KEEP_LINK; END^\n"
                                               "SET TERM ; ^\n"));
    // Four kinds of edit go into one save: a column value, a keyword removal, an added further
    // picture and a toggled status.
    Type(FEditor->dbeName, QStringLiteral("Retried Name"));
    FEditor->acnKeywordsRemove->trigger();
    AppendFrom(PictureFile("blue.jpg", Qt::blue));
    const qint64 statusLinks = StatusLinks(id);
    QTreeWidgetItem* toggled = StatusItem(QStringLiteral("For replace"));
    const bool wasChecked = toggled->checkState(0) == Qt::Checked;
    toggled->setCheckState(0, wasChecked ? Qt::Unchecked : Qt::Checked);
    // Reset first, so LastText below is the message of this save.
    TestMessages::Reset();

    FEditor->acnSaveAndClose->trigger();

    EXPECT_TRUE(FEditor->isVisible());
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("links stay")))
        << TestMessages::LastText().toStdString();
    // Although the record's row is applied first, every stored value must be unchanged, so the
    // save is expected to write all or nothing.
    EXPECT_EQ(Stored(id, QStringLiteral("NAME")), name);
    EXPECT_EQ(KeywordLinks(id), links);
    EXPECT_EQ(StoredPictures(id), QString());
    EXPECT_EQ(StoredMain(id), main);
    EXPECT_EQ(StatusLinks(id), statusLinks);
    // Every edit is still in the editor.
    EXPECT_EQ(FEditor->dbeName->text(), QStringLiteral("Retried Name"));
    // The editor's own lists must still hold the unsaved edits, and the page stays in edit state
    // so the same save can be retried.
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), links - 1);
    EXPECT_EQ(FEditor->tabImages->RecordCount(), 1);
    EXPECT_EQ(StatusItem(QStringLiteral("For replace"))->checkState(0), wasChecked ? Qt::Unchecked : Qt::Checked);
    EXPECT_TRUE(FEditor->FbKeywordsChanged);
    EXPECT_TRUE(FEditor->FbStatusChanged);
    EXPECT_EQ(Page()->State(), dsEdit);

    // Mended: the same edits go in.
    Connection()->ExecuteScript(QStringLiteral("DROP TRIGGER TST_KEEP_LINK;\n"));
    FEditor->acnSaveAndClose->trigger();
    EXPECT_FALSE(FEditor->isVisible());
    EXPECT_EQ(Stored(id, QStringLiteral("NAME")), QVariant(QStringLiteral("Retried Name")));
    EXPECT_EQ(KeywordLinks(id), links - 1);
    EXPECT_EQ(StoredPictures(id), QStringLiteral("1:blue"));
    // The status link count moves by one in the direction of the toggle made above.
    EXPECT_EQ(StatusLinks(id), wasChecked ? statusLinks - 1 : statusLinks + 1);
    EXPECT_TRUE(FEditor->FFinalKeywordsChanged);
}

TEST_F(CollectionAddSingleSave, KeywordRemovalsWaitForTheSaveAndStampTheRecord)
{
    OpenEdit(0);
    const qint64 id = CurrentId();
    const qint64 keyword = AnyKeyword();
    Link(id, keyword);
    FEditor->acnCancel->trigger();
    const qint64 links = KeywordLinks(id);
    ASSERT_EQ(FEditor->tabKeywordsAlready->RecordCount(), links);
    const QVariant stamp = AgeStamp(id);

    // Removed, then cancelled: the link stays.
    FEditor->acnKeywordsRemove->trigger();
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), links - 1);
    FEditor->acnCancel->trigger();
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), links);
    EXPECT_EQ(KeywordLinks(id), links);

    // Removed and saved with the list viewed by keywords.
    FEditor->FiViewBy = vbKeywords;
    FEditor->acnKeywordsRemove->trigger();
    FEditor->acnSaveAndClose->trigger();
    ASSERT_FALSE(FEditor->isVisible());
    EXPECT_EQ(KeywordLinks(id), links - 1);
    EXPECT_TRUE(FEditor->FChanged);
    EXPECT_TRUE(FEditor->FFinalKeywordsChanged);
    EXPECT_NE(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")), stamp);
}

TEST_F(CollectionAddSingleSave, TaggedKeywordsReplaceTheLinksOnlyWhenSavedAfterOK)
{
    OpenEdit(2);
    const qint64 id = CurrentId();
    const qint64 first = AnyKeyword();
    // The largest keyword id differs from the smallest only if there are two keywords, which the
    // ASSERT below requires.
    const qint64 second = Connection()->SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_KEYWORDS")).toLongLong();
    ASSERT_NE(first, second);
    // All links of the record are removed and just the first keyword linked, so the editor starts
    // with exactly one.
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { id });
    Link(id, first);
    FEditor->acnCancel->trigger();
    ASSERT_EQ(FEditor->tabKeywordsAlready->RecordCount(), 1);
    auto linked = [&](qint64 AKeyword) {
        return Connection()
            ->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ? AND KEY_ID = ?"),
                { id, AKeyword })
            .toLongLong();
    };

    // The picker starts with the record's keywords; Cancel there changes nothing.
    bool started = false;
    // Returning false stands for the picker's Cancel; started records whether the picker opened
    // with the record's keywords ticked and the second one not.
    FEditor->FOnPickKeywords = [&](TfrmVeloraMultiSelectKeywords& APicker) {
        started = APicker.Selected(first) == 1 && APicker.Selected(second) == 0;
        APicker.ClickCheck(second);
        return false;
    };
    FEditor->acnKeywordsAdd->trigger();
    EXPECT_TRUE(started);
    EXPECT_FALSE(FEditor->FbKeywordsChanged);
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), 1);

    // OK with the second keyword added and the first dropped, then the editor's Cancel.
    FEditor->FOnPickKeywords = [&](TfrmVeloraMultiSelectKeywords& APicker) {
        APicker.ClickCheck(second);
        APicker.ClickCheck(first);
        return true;
    };
    FEditor->acnKeywordsAdd->trigger();
    ASSERT_EQ(FEditor->tabKeywordsAlready->RecordCount(), 1);
    EXPECT_EQ(FEditor->tabKeywordsAlready->FieldByName(QStringLiteral("KEY_ID"))->AsLargeInt(), second);
    // The editor's Cancel must drop the picked change, so the database still links only the first
    // keyword.
    FEditor->acnCancel->trigger();
    EXPECT_EQ(linked(first), 1);
    EXPECT_EQ(linked(second), 0);

    // The same with both kept, saved by "Yes" on closing while the list is viewed by
    // keywords: the answer saves all that a save without question does.
    FEditor->FiViewBy = vbKeywords;
    // After the Cancel the editor is back to the first keyword only; ticking the second makes both
    // linked.
    FEditor->FOnPickKeywords = [&](TfrmVeloraMultiSelectKeywords& APicker) {
        APicker.ClickCheck(second);
        return true;
    };
    FEditor->acnKeywordsAdd->trigger();
    EXPECT_EQ(FEditor->tabKeywordsAlready->RecordCount(), 2);
    const QVariant stamp = AgeStamp(id);
    // The queued Yes answers the question asked when closing with unsaved changes.
    TestMessages::Queue(mrYes);
    FEditor->close();
    ASSERT_FALSE(FEditor->isVisible());
    EXPECT_NE(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")), stamp);
    EXPECT_EQ(linked(first), 1);
    EXPECT_EQ(linked(second), 1);
    EXPECT_TRUE(FEditor->FChanged);
    EXPECT_TRUE(FEditor->FFinalKeywordsChanged);
    // The list of keywords in use was read again and holds the new one.
    ASSERT_TRUE(DMVeloraList->tabKeywordsInColl->Active());
    EXPECT_TRUE(DMVeloraList->tabKeywordsInColl->Locate(QStringLiteral("ID"), second));
}

TEST_F(CollectionAddSingleSave, PicturesFromFilesKeepTheirOrderAndStampOnlyOwnPictures)
{
    // A new record, without any picture.
    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    // The returned tester is kept for the whole test, so the picture grid's model is watched
    // during every change below.
    const auto cardsTester = WatchModel(FEditor->dbgImages->model());
    const qint64 id = CurrentId();
    Type(FEditor->dbeName, QStringLiteral("Pictured"));
    FEditor->acnSave->trigger();
    // The record is stored once before any picture is added, so picture saves update an existing
    // row.
    ASSERT_EQ(Stored(id, QStringLiteral("NAME")), QVariant(QStringLiteral("Pictured")));
    const QVariant stamp = AgeStamp(id);

    // A first picture is the main picture; a second one pushes it in front of the list.
    AddMainFrom(PictureFile("red.jpg", Qt::red));
    EXPECT_TRUE(FEditor->tabImages->IsEmpty());
    AddMainFrom(PictureFile("green.jpg", Qt::green));
    AppendFrom(PictureFile("blue.jpg", Qt::blue));
    EXPECT_TRUE(FEditor->FbImagesChanged);

    // A file that is no JPEG picture is told and changes nothing.
    QFile fake(FFolder.filePath(QStringLiteral("fake.jpg")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QByteArray(500, 'x'));
    fake.close();
    TestMessages::Reset();
    AddMainFrom(fake.fileName());
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("is not a JPEG picture")));
    // The refused file must leave the list at its two pictures.
    EXPECT_EQ(FEditor->tabImages->RecordCount(), 2);

    FEditor->acnSave->trigger();
    EXPECT_EQ(StoredMain(id), QStringLiteral("green"));
    EXPECT_EQ(StoredPictures(id), QStringLiteral("1:red 2:blue"));
    EXPECT_NE(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")), stamp);
    // Both list pictures must be stored with PRIMAR = 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ? AND PRIMAR = 0"), id), 2);

    // Picture 1 up changes places with the main picture; the main picture then goes.
    ASSERT_TRUE(FEditor->tabImages->Locate(QStringLiteral("POS"), 1));
    FEditor->acnPictureUp->trigger();
    FEditor->acnRemoveImage->trigger();
    FEditor->acnSave->trigger();
    EXPECT_EQ(StoredMain(id), QStringLiteral("green"));
    EXPECT_EQ(StoredPictures(id), QStringLiteral("1:blue"));

    // A record whose picture came from the web catalogue: a new picture does not stamp it.
    Page()->FieldByName(QStringLiteral("NIMBO_IMAGE_EXISTS"))->SetValue(1);
    FEditor->acnSaveAndClose->trigger();
    ASSERT_FALSE(FEditor->isVisible());
    ASSERT_EQ(Stored(id, QStringLiteral("NIMBO_IMAGE_EXISTS")).toInt(), 1);
    ASSERT_TRUE(Page()->Locate(QStringLiteral("ID"), id));
    // RecNo is 1-based, OpenEdit takes the 0-based row.
    OpenEdit(Page()->RecNo() - 1);
    const QVariant stampBefore = AgeStamp(id);
    // A new main picture pushes green to the front of the list, giving 1:green 2:blue, while the
    // stamp must stay as it was.
    AddMainFrom(PictureFile("red2.jpg", Qt::red));
    FEditor->acnSave->trigger();
    EXPECT_EQ(StoredMain(id), QStringLiteral("red"));
    EXPECT_EQ(StoredPictures(id), QStringLiteral("1:green 2:blue"));
    EXPECT_EQ(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")), stampBefore);

    // Stored pictures are no change any more: moving on asks nothing and writes nothing.
    Settings->ConformationEditingOneByOne = true;
    TestMessages::Reset();
    FEditor->acnFirst->trigger();
    FEditor->acnNext->trigger();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(Stored(id, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")), stampBefore);
}

TEST_F(CollectionAddSingleSave, APictureActionRefusedPartWayIsToldAndKeepsThePictures)
{
    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    const qint64 id = CurrentId();
    Type(FEditor->dbeName, QStringLiteral("Refusing Pictures"));
    AddMainFrom(PictureFile("red.jpg", Qt::red));
    AppendFrom(PictureFile("green.jpg", Qt::green));
    FEditor->acnSave->trigger();
    ASSERT_EQ(StoredPictures(id), QStringLiteral("1:green"));

    // The picture list refuses its second post: the old main picture is in the list by
    // then, and the other pictures are being moved down.
    int posts = 0;
    // The hook throws on the second post of the picture list, part way through moving the pictures
    // for a new main picture.
    FEditor->tabImages->BeforePost = [&posts](TDataSet&) {
        if (++posts == 2)
            throw std::runtime_error("list refused");
    };
    TestMessages::Reset();
    AddMainFrom(PictureFile("blue.jpg", Qt::blue));
    // The hook is removed at once, so the later save is not refused.
    FEditor->tabImages->BeforePost = nullptr;

    // The message is expected to name the posting error, the dataset and the thrown text.
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("Error at Posting Data.")));
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("tabImages")));
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("list refused")));
    // The main picture is still red and the list still only green, and no pending picture change
    // is left.
    EXPECT_EQ(ColourName(Page()->FieldByName(QStringLiteral("IMAGE"))->AsBytes()), QStringLiteral("red"));
    ASSERT_EQ(FEditor->tabImages->RecordCount(), 1);
    EXPECT_EQ(ColourName(FEditor->tabImages->FieldByName(QStringLiteral("IMAGE"))->AsBytes()), QStringLiteral("green"));
    EXPECT_FALSE(FEditor->FbImagesChanged);

    // Saving now must store the same pictures as before the refused action.
    FEditor->acnSaveAndClose->trigger();
    ASSERT_FALSE(FEditor->isVisible());
    EXPECT_EQ(StoredMain(id), QStringLiteral("red"));
    EXPECT_EQ(StoredPictures(id), QStringLiteral("1:green"));
}

// Dates are typed as a user types them: into an empty field, over a date with the old
// text selected, cleared, or refused in words when the text is no date.
TEST_F(CollectionAddSingleSave, TypedDatesAreTheDatesStored)
{
    // The window's first load is over, so no reload takes the new record away.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // Waits until the show timer is off, no load is pending and none is running.
            return !FWindow->tmrFormShow->isActive() && !FWindow->Loader()->LoadPending()
                && FWindow->Loader()->FInProgress == 0;
        },
        30000));
    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    const qint64 id = CurrentId();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FEditor));
    // Activation is asked for again on each poll until the window has it, so the typed keys reach
    // the editor.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            if (!FEditor->isActiveWindow())
                FEditor->activateWindow();
            return FEditor->isActiveWindow();
        },
        30000))
        << FEditor->isEnabled() << FEditor->isWindow();
    Type(FEditor->dbeName, QStringLiteral("Dated"));
    // typeDate climbs from the date edit to its PC1 page, clicks that page's tab, waits for the
    // edit to be visible, focuses it and selects its text with Ctrl+A. The keys then replace the
    // text, or Delete clears it when AKeys is empty.
    const auto typeDate = [this](const char* AControl, const QString& AKeys) {
        auto* edit = FEditor->findChild<TNullableDateEdit*>(QString::fromLatin1(AControl));
        ASSERT_NE(edit, nullptr);
        QWidget* page = edit->parentWidget();
        while (page && FEditor->PC1->indexOf(page) < 0)
            page = page->parentWidget();
        ASSERT_NE(page, nullptr);
        QTabBar* tabs = FEditor->PC1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(FEditor->PC1->indexOf(page)).center());
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->isVisible(); }, 30000));
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (AKeys.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, AKeys);
    };
    // First round: "1999-13" is refused, so EXPIRY_DATE stays null. Second round: "" clears
    // POSTMARK_DATE, "1871-02-30" is refused so ISSUED_DATE keeps 1871-07-01, and "19991231" is
    // read as 1999-12-31.
    const struct
    {
        const char* Control;
        const char* Column;
        const char* First; // typed into the new record
        QDate FirstStored;
        const char* Second; // typed over the stored date
        QDate SecondStored;
    } fields[] = {
        { "dbePurchaseDate", "PURCHASE_DATE", "1999-03-15", QDate(1999, 3, 15), "2005-06-07", QDate(2005, 6, 7) },
        { "dbePostmarkDate", "POSTMARK_DATE", "2020-05-17", QDate(2020, 5, 17), "", QDate() },
        { "dbeIssuedDate", "ISSUED_DATE", "1871-7-1", QDate(1871, 7, 1), "1871-02-30", QDate(1871, 7, 1) },
        { "dbeExpiryDate", "EXPIRY_DATE", "1999-13", QDate(), "19991231", QDate(1999, 12, 31) },
    };
    for (const bool second : { false, true }) {
        TestMessages::Reset();
        for (const auto& field : fields)
            typeDate(field.Control, QString::fromLatin1(second ? field.Second : field.First));
        FEditor->acnSave->trigger();
        // The two texts that are no date were refused, each in its own words.
        ASSERT_EQ(TestMessages::Shown().size(), 1) << TestMessages::LastText().toStdString();
        EXPECT_TRUE(
            TestMessages::LastText().startsWith(second ? "'1871-02-30' is not a date" : "'1999-13' is not a date"))
            << TestMessages::LastText().toStdString();
        for (const auto& field : fields) {
            SCOPED_TRACE(std::string(field.Control) + (second ? ", typed over" : ", typed new"));
            const QDate expected = second ? field.SecondStored : field.FirstStored;
            const QVariant stored = Stored(id, field.Column);
            EXPECT_EQ(stored.isNull() ? QDate() : stored.toDate(), expected);
            const QString shown = FEditor->findChild<TNullableDateEdit*>(QString::fromLatin1(field.Control))->text();
            // The edit must show the stored date in ISO form, or nothing when it is null.
            EXPECT_EQ(shown, expected.isValid() ? expected.toString(Qt::ISODate) : QString());
        }
    }
}

TEST_F(CollectionAddSingleSave, DeleteRemovesTheRecordWithItsLinksOrNothing)
{
    struct TCase
    {
        const char* Name;
        bool Ask;
        int Answer;
        bool Refused; // the engine refuses the delete
        bool Deleted;
    };
    // Cases: no question deletes; No keeps the record; Yes deletes; a refusal by the engine keeps
    // everything.
    const TCase cases[] = {
        { "no question", false, 0, false, true },
        { "question, No", true, mrNo, false, false },
        { "question, Yes", true, mrYes, false, true },
        { "refused", false, 0, true, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Settings->ConformationDelete = c.Ask;
        // The trigger raises an exception on any delete from STM_COLLECTION.
        if (c.Refused)
            Connection()->ExecuteScript(QStringLiteral("CREATE EXCEPTION TST_KEEP 'record stays';\n"
                                                       "SET TERM ^ ;\n"
                                                       "CREATE TRIGGER TST_KEEP FOR STM_COLLECTION BEFORE DELETE AS\n"
                                                       "BEGIN EXCEPTION TST_KEEP; END^\n"
                                                       "SET TERM ; ^\n"));
        OpenEdit(1);
        const qint64 id = CurrentId();
        Link(id, AnyKeyword());
        // A status link and a further picture row are added, so a delete must take them along with
        // the keyword link.
        Connection()->Execute(
            QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { id, StatusId("Have") });
        Connection()->Execute(QStringLiteral("INSERT INTO STM_IMAGE (COL_ID, POS, PRIMAR) VALUES (?, 1, 0)"), { id });
        // The editor reloads, so its state matches the rows just inserted.
        FEditor->acnCancel->trigger();
        const qint64 stored = StoredCount();
        // The Collection window's loader count before the delete, compared once the editor has
        // closed.
        const qint64 counted = FWindow->Loader()->FRecCount;
        const qint64 links = KeywordLinks(id);
        const qint64 pictures = Count(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ?"), id);
        const qint64 statusLinks = StatusLinks(id);
        TestMessages::Reset();
        // An answer is queued only when the delete asks.
        if (c.Ask)
            TestMessages::Queue(c.Answer);

        FEditor->acnDelete->trigger();

        EXPECT_EQ(StoredCount(), c.Deleted ? stored - 1 : stored);
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ?"), id), c.Deleted ? 0 : pictures);
        EXPECT_EQ(KeywordLinks(id), c.Deleted ? 0 : links);
        EXPECT_EQ(StatusLinks(id), c.Deleted ? 0 : statusLinks);
        if (c.Refused) {
            EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("record stays")));
            // Trigger and exception are dropped, so the next case starts without them.
            Connection()->ExecuteScript(QStringLiteral("DROP TRIGGER TST_KEEP;\nDROP EXCEPTION TST_KEEP;\n"));
        }
        // The editor stays, on the record that became current (or still on this one).
        ASSERT_TRUE(FEditor->isVisible());
        // The current record changes only when the delete went through.
        EXPECT_EQ(CurrentId() != id, c.Deleted);
        EXPECT_EQ(Page()->State(), dsEdit);
        EXPECT_EQ(FEditor->dbeName->text(), Page()->FieldByName(QStringLiteral("NAME"))->AsString());

        FEditor->close();
        ASSERT_FALSE(FEditor->isVisible());
        // The Collection window counts again once the editor is gone.
        if (c.Deleted) {
            // The loader's count must drop by one, waiting up to 30 seconds for it to recount.
            EXPECT_TRUE(QTest::qWaitFor([&] { return FWindow->Loader()->FRecCount == counted - 1; }, 30000))
                << FWindow->Loader()->FRecCount;
        }
        // The next case opens the editor only after the window's loader is idle.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !FWindow->Loader()->LoadPending() && FWindow->Loader()->FInProgress == 0; }, 30000));
    }
    Settings->ConformationDelete = false;
}

// The program's own deletes take a record's keyword links first, in the same transaction,
// so none of them can leave a link without its record: the keyword links stay known
// whole, and the next keyword count over a large collection need neither read the records
// nor check the links again. The window and the editor are built alone: what their
// deletes write is the point here, not what the main window does around them.
TEST_F(CollectionAddSingleSave, EveryDeleteKeepsTheKeywordLinksKnownWhole)
{
    // No delete question is asked on either path.
    Settings->ConformationDelete = false;
    const struct
    {
        const char* Path;
        std::function<void()> Delete;
    } paths[] = {
        { "Delete Stamps",
            [this] {
                // Selects row 1 in the Collection window and deletes it there.
                SelectRows({ 1 });
                FWindow->acnDelete->trigger();
            } },
        { "the editor's Delete",
            [this] {
                // The lambda cannot return an ASSERT failure to the test, so
                // ASSERT_NO_FATAL_FAILURE carries it out.
                ASSERT_NO_FATAL_FAILURE(OpenEdit(1));
                FEditor->acnDelete->trigger();
                FEditor->close();
            } },
    };
    TFbConnection* connection = Connection();
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Path);
        // Row 1 is read again on each path, since the first delete leaves another record at row 1.
        const qint64 id = IdOfRow(1);
        Link(id, AnyKeyword());
        // A check with no findings and the links known whole are required before the delete, and
        // the mark is read for comparison.
        ASSERT_EQ(RunVeloraMarkCheck(connection, TVeloraMark::KeyLinks), 0);
        ASSERT_TRUE(VeloraKeyLinksKnownWhole(connection));
        const qint64 mark = ReadVeloraKeyLinkMark(connection);

        ASSERT_NO_FATAL_FAILURE(path.Delete());
        EXPECT_EQ(Stored(id, "ID"), QVariant());
        EXPECT_EQ(KeywordLinks(id), 0);
        // The mark must stay the same, so the delete did not mark the keyword links as needing a
        // new check.
        EXPECT_EQ(ReadVeloraKeyLinkMark(connection), mark);
        EXPECT_TRUE(VeloraKeyLinksKnownWhole(connection));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !FWindow->Loader()->LoadPending() && FWindow->Loader()->FInProgress == 0; }, 30000));
    }
}

TEST_F(CollectionAddSingleSave, DeletingANewRecordWritesNothingAndTheLastRecordClosesTheEditor)
{
    const qint64 stored = StoredCount();
    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    // The page row count is taken with the unsaved new record on it.
    const int rows = Page()->RecordCount();
    Type(FEditor->dbeName, QStringLiteral("Never Stored"));
    // The unsaved new record is deleted: the stored count must stay, while the page loses one row.
    FEditor->acnDelete->trigger();
    EXPECT_EQ(StoredCount(), stored);
    EXPECT_EQ(Page()->RecordCount(), rows - 1);
    ASSERT_TRUE(FEditor->isVisible());
    // FCancel is set before closing, as CloseEditor in the layout tests does.
    FEditor->FCancel = true;
    FEditor->close();

    // Deleting every record of the page, one after the other: the last one closes the editor.
    OpenEdit(0);
    const int page = Page()->RecordCount();
    // The loop stops early once the editor hides, and never deletes more than the page's record
    // count.
    for (int i = 0; i < page && FEditor->isVisible(); ++i)
        FEditor->acnDelete->trigger();
    EXPECT_FALSE(FEditor->isVisible());
    EXPECT_TRUE(FEditor->FChanged);
    // Every deleted record of the page must be counted, and the stored total drops by the same
    // number.
    EXPECT_EQ(FEditor->FDeletedCount, page);
    EXPECT_EQ(StoredCount(), stored - page);
}

} // namespace

namespace {

// A search that finds one record, that record deleted from the editor: the editor closes
// on the empty page without asking the database for the links of a record that is gone.
TEST_F(CollectionAddSingleSave, DeletingTheOnlyRecordOfASearchClosesTheEditorWithoutAnError)
{
    // The record at row 0 gets a name that only it has, so the search below finds exactly that
    // record.
    const qint64 id = IdOfRow(0);
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Zebra Alone' WHERE ID = ?"), { id });
    QTest::keyClicks(FWindow->dbeFilterString, QStringLiteral("Zebra Alone"));
    QTest::keyClick(FWindow->dbeFilterString, Qt::Key_Return);
    // Waits until the search load and its count are both finished before reading the page.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !FWindow->Loader()->LoadPending() && !FWindow->Loader()->Counting(); }, 30000));
    ASSERT_EQ(Page()->RecordCount(), 1);
    const qint64 stored = StoredCount();
    OpenEdit(0);
    TestMessages::Reset();
    FEditor->acnDelete->trigger();
    // After deleting the only record the editor must hide by itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FEditor->isVisible(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !FWindow->Loader()->LoadPending() && FWindow->Loader()->FInProgress == 0; }, 30000));
    EXPECT_EQ(StoredCount(), stored - 1);
    EXPECT_EQ(FEditor->FDeletedCount, 1);
    // No message shown during the delete may be an error.
    for (const TestMessages::TShown& shown : TestMessages::Shown())
        EXPECT_NE(shown.Type, TMsgDlgType::mtError) << shown.Text.toStdString();
}

} // namespace
