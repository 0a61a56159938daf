/*
 * Tests the record picture list. PictureMoveTarget is checked against a table of moves. A fixture
 * then builds a record dataset that holds the main picture and a list dataset of further pictures
 * sorted by POS, fills both from short texts, runs one change through TRecordPictureList and
 * compares a text rendering of both datasets with the expected one. A second pass refuses each
 * post of a change in turn through the list's BeforePost hook and requires either the untouched
 * state or the complete result. The last test gives ReadJpegPictureFile a good JPEG and several
 * bad files.
 */
#include "collection/RecordPictureList.h"

#include "framework/TesPicture.h"
#include "platform/db/DataSet.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// A record's main picture and its further pictures as the record editor changes them: the
// outcome of each change, and that a change refused part way leaves everything as it was.

namespace {

TEST(PictureMoveTarget, FollowsTheMoveTable)
{
    // Target is what PictureMoveTarget returns for moving picture Pos of Count: the new position,
    // 0 when nothing moves, or -1 when the picture changes places with the main picture.
    struct TCase
    {
        TPictureMove Move;
        int Pos;
        int Count;
        int Target;
    };
    // Moving past either end gives 0, except moving upward from position 1, which gives -1.
    // Position 0 (no current picture) and a position above Count both give 0.
    const TCase cases[] = {
        { pmFirst, 3, 4, 1 },
        { pmFirst, 1, 4, -1 }, // changes places with the main picture
        { pmUp, 3, 4, 2 },
        { pmUp, 1, 4, -1 },
        { pmDown, 2, 4, 3 },
        { pmDown, 4, 4, 0 },
        { pmLast, 2, 4, 4 },
        { pmLast, 4, 4, 0 },
        { pmDown, 1, 1, 0 },
        { pmFirst, 0, 4, 0 }, // no current picture
        { pmUp, 5, 4, 0 },
    };
    for (const TCase& c : cases) {
        // All rows share one expectation, so the trace names the row that fails.
        SCOPED_TRACE(testing::Message() << "move " << c.Move << " from " << c.Pos << " of " << c.Count);
        EXPECT_EQ(PictureMoveTarget(c.Move, c.Pos, c.Count), c.Target);
    }
}

class RecordPictureListTest : public ::testing::Test
{
protected:
    // Fresh datasets for each case.
    void Make()
    {
        FRecord = std::make_unique<TDataSet>();
        FList = std::make_unique<TDataSet>();
        // Both counters are reset with the datasets because the BeforePost hook below reads them
        // through this.
        FPosts = 0;
        FFailAt = 0;
        FRecord->setObjectName(QStringLiteral("tabRecord"));
        FRecord->AddFieldDef(QStringLiteral("ID"), ftLargeInt);
        FRecord->AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
        FRecord->CreateDataSet();
        FList->setObjectName(QStringLiteral("tabImages"));
        FList->AddFieldDef(QStringLiteral("ID"), ftLargeInt);
        FList->AddFieldDef(QStringLiteral("COL_ID"), ftLargeInt);
        FList->AddFieldDef(QStringLiteral("POS"), ftInteger);
        FList->AddFieldDef(QStringLiteral("PRIMAR"), ftInteger);
        FList->AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
        FList->CreateDataSet();
        // State and the moves read the list in POS order through this index.
        FList->AddIndex(QStringLiteral("SortFields"), QStringLiteral("POS"));
        FList->SetIndexName(QStringLiteral("SortFields"));
        // The list refuses the post numbered FFailAt once (0: never).
        FList->BeforePost = [this](TDataSet&) {
            // The counter also rises on Fill's posts, so Fill resets it afterwards. With FFailAt 0
            // the comparison never matches.
            if (++FPosts == FFailAt)
                throw std::runtime_error("refused post");
        };
    }

    // Main picture M (or none for an empty text) and further pictures named by their
    // bytes, each with the position given ("A:1").
    void Fill(const QString& AMain, const QStringList& APictures)
    {
        FRecord->Append();
        // The record gets ID 7 and each list row gets COL_ID 7, which State checks to catch rows
        // that end up with another owner.
        FRecord->FieldByName(QStringLiteral("ID"))->SetValue(7);
        if (!AMain.isEmpty())
            FRecord->FieldByName(QStringLiteral("IMAGE"))->SetValue(AMain.toLatin1());
        FRecord->Post();
        for (const QString& picture : APictures) {
            FList->Append();
            FList->FieldByName(QStringLiteral("COL_ID"))->SetValue(7);
            // For "A:1", section 0 gives the bytes "A" stored as the picture and section 1 gives
            // POS 1. Positions need not be dense or distinct, and some cases rely on that.
            FList->FieldByName(QStringLiteral("IMAGE"))->SetValue(picture.section(QLatin1Char(':'), 0, 0).toLatin1());
            FList->FieldByName(QStringLiteral("POS"))->SetValue(picture.section(QLatin1Char(':'), 1, 1).toInt());
            FList->Post();
        }
        // The record is left in edit mode so the change under test can write the main picture.
        // FPosts restarts so that post 1 is the change's own first post.
        FRecord->Edit();
        FPosts = 0;
    }
    void GoTo(const QString& APicture)
    {
        // Pictures are found by their bytes, so each name in a case must be unique.
        ASSERT_TRUE(FList->Locate(QStringLiteral("IMAGE"), APicture.toLatin1())) << APicture.toStdString();
    }
    // "M | A B C": main picture, then the further pictures by position. Positions must be
    // 1, 2, ... exactly, else the text says which rows break it.
    QString State()
    {
        // An empty main picture renders as " |", as in the case that removes the only main
        // picture.
        QString text = QString::fromLatin1(FRecord->FieldByName(QStringLiteral("IMAGE"))->AsBytes()) + " |";
        // The bookmark is restored at the end so rendering does not move the current picture,
        // which the Current checks made after State depend on.
        const TBookmark current = FList->GetBookmark();
        int expected = 1;
        for (FList->First(); !FList->Eof(); FList->Next(), ++expected) {
            text += QLatin1Char(' ') + QString::fromLatin1(FList->FieldByName(QStringLiteral("IMAGE"))->AsBytes());
            // Example: rows A at POS 2 and B at POS 5 render as " A@2 B@5", since 1 and 2 were
            // expected.
            if (FList->FieldByName(QStringLiteral("POS"))->AsInteger() != expected)
                text += QStringLiteral("@%1").arg(FList->FieldByName(QStringLiteral("POS"))->AsInteger());
            if (FList->FieldByName(QStringLiteral("COL_ID"))->AsInteger() != 7)
                text += QStringLiteral("(owner?)");
        }
        FList->GotoBookmark(current);
        return text;
    }
    // The picture bytes of the list's current row.
    QString Current() const { return QString::fromLatin1(FList->FieldByName(QStringLiteral("IMAGE"))->AsBytes()); }

    std::unique_ptr<TDataSet> FRecord;
    std::unique_ptr<TDataSet> FList;
    int FPosts = 0;
    int FFailAt = 0;
};

enum TStep { stAddMain, stAppend, stRemoveMain, stRemoveCurrent, stFirst, stUp, stDown, stLast };

// Runs one change. The results of RemoveCurrent and MoveCurrent are passed on, and the other
// changes give true. Exceptions from a refused post are not caught here.
bool RunStep(TRecordPictureList& APictures, TStep AStep)
{
    switch (AStep) {
    case stAddMain:
        APictures.AddMain("N");
        return true;
    case stAppend:
        APictures.Append("N");
        return true;
    case stRemoveMain:
        APictures.RemoveMain();
        return true;
    case stRemoveCurrent:
        return APictures.RemoveCurrent();
    case stFirst:
        return APictures.MoveCurrent(pmFirst);
    case stUp:
        return APictures.MoveCurrent(pmUp);
    case stDown:
        return APictures.MoveCurrent(pmDown);
    case stLast:
        return APictures.MoveCurrent(pmLast);
    }
    return false;
}

// One row of the change table: the starting main picture and list in Fill's format, the row made
// current before the change, the change itself, and the expected State text and current picture
// after it.
struct TPictureCase
{
    const char* Name;
    // Empty means the record starts without a main picture.
    const char* Main;
    QStringList Pictures;
    const char* Current; // the list's current row before the step
    TStep Step;
    const char* After;
    const char* CurrentAfter; // empty: not checked
};

// "new main pushes the old one in front" turns M | A B into N | M A B, with M taking position 1
// and current. "up from 1 without main" makes A the main picture and renumbers B to 1. The gapped
// and twin cases must end with dense positions.
const TPictureCase PictureCases[] = {
    { "new main, no picture yet", "", {}, "", stAddMain, "N |", "" },
    { "new main pushes the old one in front", "M", { "A:1", "B:2" }, "B", stAddMain, "N | M A B", "M" },
    { "append", "M", { "A:1", "B:2" }, "A", stAppend, "M | A B N", "N" },
    { "append to gapped positions", "M", { "A:2", "B:5", "C:5" }, "A", stAppend, "M | A B C N", "N" },
    { "remove main, picture 1 takes its place", "M", { "A:1", "B:2", "C:3" }, "C", stRemoveMain, "A | B C", "" },
    { "remove the only main", "M", {}, "", stRemoveMain, " |", "" },
    { "remove current", "M", { "A:1", "B:2", "C:3" }, "B", stRemoveCurrent, "M | A C", "" },
    { "first from 3", "M", { "A:1", "B:2", "C:3" }, "C", stFirst, "M | C A B", "C" },
    { "up from 3", "M", { "A:1", "B:2", "C:3" }, "C", stUp, "M | A C B", "C" },
    { "up from 1 swaps with the main", "M", { "A:1", "B:2" }, "A", stUp, "A | M B", "M" },
    { "first from 1 swaps with the main", "M", { "A:1", "B:2" }, "A", stFirst, "A | M B", "M" },
    { "up from 1 without main", "", { "A:1", "B:2" }, "A", stUp, "A | B", "" },
    { "down from 1", "M", { "A:1", "B:2", "C:3" }, "A", stDown, "M | B A C", "A" },
    { "last from 1", "M", { "A:1", "B:2", "C:3" }, "A", stLast, "M | B C A", "A" },
    { "down on the last does nothing", "M", { "A:1", "B:2", "C:3" }, "C", stDown, "M | A B C", "C" },
    { "last on the last does nothing", "M", { "A:1", "B:2" }, "B", stLast, "M | A B", "B" },
    { "move over twin positions", "M", { "A:1", "B:1", "C:4" }, "C", stUp, "M | A C B", "C" },
};

TEST_F(RecordPictureListTest, EachChangeGivesDensePositions)
{
    for (const TPictureCase& c : PictureCases) {
        SCOPED_TRACE(c.Name);
        Make();
        Fill(QString::fromLatin1(c.Main), c.Pictures);
        // Without a named row, the list stays wherever Fill's appends left it.
        if (*c.Current)
            GoTo(QString::fromLatin1(c.Current));
        TRecordPictureList pictures(FRecord.get(), FList.get());
        // Reading the order leaves the current picture where it was.
        pictures.Order();
        if (*c.Current) {
            EXPECT_EQ(Current(), QString::fromLatin1(c.Current));
        }
        // The step's bool result is not checked; State and Current carry the outcome.
        RunStep(pictures, c.Step);
        EXPECT_EQ(State(), QString::fromLatin1(c.After));
        if (*c.CurrentAfter) {
            EXPECT_EQ(Current(), QString::fromLatin1(c.CurrentAfter));
        }
    }
}

TEST_F(RecordPictureListTest, AChangeRefusedPartWayLeavesEveryPictureAsItWas)
{
    // Each change is refused at each of its posts in turn; whichever post fails, the main
    // picture and the list are as before, and a change that gets through is complete.
    for (const TPictureCase& c : PictureCases) {
        // When a change makes fewer posts than failAt, no post is refused and the complete result
        // is expected instead.
        for (int failAt = 1; failAt <= 5; ++failAt) {
            SCOPED_TRACE(testing::Message() << c.Name << ", post " << failAt << " refused");
            Make();
            Fill(QString::fromLatin1(c.Main), c.Pictures);
            if (*c.Current)
                GoTo(QString::fromLatin1(c.Current));
            // Taken before FFailAt is set. For the gapped cases it keeps the @ markers, so a
            // refused change must also restore the original non-dense positions.
            const QString before = State();
            FFailAt = failAt;
            TRecordPictureList pictures(FRecord.get(), FList.get());
            bool refused = false;
            try {
                RunStep(pictures, c.Step);
            } catch (const std::exception& E) {
                refused = true;
                // The refusal must reach the test as the hook's own exception, not swallowed or
                // replaced.
                EXPECT_STREQ(E.what(), "refused post");
            }
            if (refused) {
                // Only the datasets' contents are compared; the current row after a refusal is not
                // checked.
                EXPECT_EQ(State(), before);
            } else {
                EXPECT_EQ(State(), QString::fromLatin1(c.After));
            }
        }
    }
}

TEST(ReadJpegPictureFile, RefusesWhatIsNoReadableJpeg)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes the bytes to a file in the temporary folder and returns its path. The QFile closes
    // when the lambda returns, so the data is on disk before it is read.
    auto write = [&](const char* AName, const QByteArray& ABytes) {
        QFile file(dir.filePath(QString::fromLatin1(AName)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
        return file.fileName();
    };
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = EncodeJpeg(image, 90);
    QByteArray png;
    {
        // The inner scope closes the written PNG before it is reopened for reading.
        QFile tmp(dir.filePath(QStringLiteral("p.png")));
        ASSERT_TRUE(image.save(&tmp, "PNG"));
    }
    QFile pngFile(dir.filePath(QStringLiteral("p.png")));
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    png = pngFile.readAll();

    // A good JPEG comes back as a JPEG that decodes to the same size.
    const QByteArray stored = ReadJpegPictureFile(write("good.jpg", jpeg));
    QImage back;
    LoadPictureFromBlob(stored, back);
    EXPECT_EQ(back.size(), image.size());
    EXPECT_LE(stored.size(), MaxStoredJpegBytes);

    struct TBad
    {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    };
    // Keeps the first 20 bytes of a real JPEG and pads them with filler. The expected message for
    // this file is "cannot be read" rather than "is not a JPEG picture".
    QByteArray broken = jpeg.left(20);
    broken.append(QByteArray(200, '\x17'));
    const TBad bad[] = {
        { "png.jpg", png, "is not a JPEG picture" },
        { "text.jpg", QByteArray(100, 'x'), "is not a JPEG picture" },
        { "empty.jpg", QByteArray(), "is not a JPEG picture" },
        { "broken.jpg", broken, "cannot be read" },
    };
    for (const TBad& b : bad) {
        SCOPED_TRACE(b.Name);
        try {
            ReadJpegPictureFile(write(b.Name, b.Bytes));
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& E) {
            // The message must give both the reason and the file name.
            EXPECT_NE(QString::fromUtf8(E.what()).indexOf(QString::fromLatin1(b.Says)), -1) << E.what();
            EXPECT_NE(QString::fromUtf8(E.what()).indexOf(QString::fromLatin1(b.Name)), -1) << E.what();
        }
    }
    // A file that does not exist raises the same exception type.
    EXPECT_THROW(ReadJpegPictureFile(dir.filePath(QStringLiteral("missing.jpg"))), EInvalidGraphic);
}

} // namespace
