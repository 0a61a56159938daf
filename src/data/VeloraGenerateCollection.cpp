/*
 * Fills the collection with generated records for trying the program at scale. It reads the system
 * countries, keywords and non-group statuses, and builds every name and series with its sort text
 * once. It then draws each record's values from a seeded TRandom and writes the record row and its
 * keyword and status links through three prepared inserts. IDs come from one block reserved on the
 * ID generator before the loop, so each record's ID is known before its links are written.
 * Transactions are committed every BatchSize records and at the end, and the index statistics are
 * recomputed once all records are in.
 */
#include "data/VeloraGenerateCollection.h"

#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDerivedColumns.h"
#include "data/VeloraIndexStatistics.h"
#include "framework/TesPicture.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <algorithm>
#include <random>

namespace {

// One lookup row; Id stays a QVariant so it goes into the inserts with the type the engine
// returned.
struct TLookupRow
{
    QVariant Id;
    QString Name;
};

// Column 0 gives Id and column 1 gives Name; QVector::value yields an empty QVariant for a missing
// column instead of failing.
QVector<TLookupRow> ReadLookup(TFbConnection* AConnection, const QString& ASql)
{
    QVector<TLookupRow> rows;
    for (const QVector<QVariant>& row : AConnection->Select(ASql).Rows)
        rows << TLookupRow { row.value(0), row.value(1).toString() };
    return rows;
}

const QStringList& Subjects()
{
    static const QStringList words { QStringLiteral("Penny Black"), QStringLiteral("Queen Victoria"),
        QStringLiteral("King George"), QStringLiteral("Coat of Arms"), QStringLiteral("Edelweiss"),
        QStringLiteral("Lighthouse"), QStringLiteral("Steam Locomotive"), QStringLiteral("Olympic Games"),
        QStringLiteral("Christmas"), QStringLiteral("Europa"), QStringLiteral("Red Cross"), QStringLiteral("Airmail"),
        QStringLiteral("Harbour"), QStringLiteral("Mountain Railway"), QStringLiteral("Butterfly"),
        QStringLiteral("Orchid"), QStringLiteral("Sailing Ship"), QStringLiteral("Town Hall"),
        QStringLiteral("Composer"), QStringLiteral("Space Flight"), QStringLiteral("Football"), QStringLiteral("Owl"),
        QStringLiteral("Castle"), QStringLiteral("Bridge"), QStringLiteral("Definitive"),
        QStringLiteral("Postal Museum"), QStringLiteral("Zeppelin"), QStringLiteral("Stamp Day"),
        QStringLiteral("Independence"), QStringLiteral("Folk Costume"), QStringLiteral("Wildlife"),
        QStringLiteral("Cathedral"), QStringLiteral("Painting"), QStringLiteral("Tram"), QStringLiteral("Ski Jump") };
    return words;
}

const QStringList& Details()
{
    static const QStringList words { QString(), QStringLiteral("Anniversary"), QStringLiteral("Issue"),
        QStringLiteral("Overprint"), QStringLiteral("Centenary"), QStringLiteral("Jubilee"),
        QStringLiteral("Surcharge"), QStringLiteral("Souvenir Sheet"), QStringLiteral("Charity"),
        QStringLiteral("Booklet") };
    return words;
}

const QStringList& SeriesNames()
{
    static const QStringList words { QString(), QStringLiteral("Definitives"), QStringLiteral("The Famous People"),
        QStringLiteral("Flora and Fauna"), QStringLiteral("Europa CEPT"), QStringLiteral("Christmas Stamps"),
        QStringLiteral("A Year of Sport"), QStringLiteral("Architecture"), QStringLiteral("Transport"),
        QStringLiteral("Art and Culture"), QStringLiteral("The Royal Family"), QStringLiteral("Landscapes") };
    return words;
}

// An empty entry in these lists is stored as NULL through TextOrNull, so it leaves its column
// empty. Colors has 8 entries, so on average one record in eight has no colour. Lists without an
// empty entry always fill their column.
const QStringList Colors { QString(), QStringLiteral("Red"), QStringLiteral("Blue"), QStringLiteral("Green"),
    QStringLiteral("Black"), QStringLiteral("Multicolor"), QStringLiteral("Brown"), QStringLiteral("Violet") };
const QStringList Formats { QStringLiteral("Stamp"), QStringLiteral("Block"), QStringLiteral("Sheet"),
    QStringLiteral("Cover"), QStringLiteral("Postcard") };
const QStringList Emissions { QStringLiteral("Commemorative"), QStringLiteral("Definitive"), QStringLiteral("Charity"),
    QStringLiteral("Airmail"), QStringLiteral("Official") };
const QStringList Perforations { QString(), QStringLiteral("11"), QStringLiteral("12 1/2"), QStringLiteral("13 x 14"),
    QStringLiteral("14"), QStringLiteral("Imperforate") };
const QStringList PrintingTypes { QString(), QStringLiteral("Offset"), QStringLiteral("Recess"),
    QStringLiteral("Photogravure"), QStringLiteral("Lithography") };
const QStringList Conditions { QStringLiteral("MNH"), QStringLiteral("MH"), QStringLiteral("Used"),
    QStringLiteral("CTO") };
const QStringList Denominations { QStringLiteral("1 c"), QStringLiteral("5 c"), QStringLiteral("10 c"),
    QStringLiteral("1 d"), QStringLiteral("2 1/2 d"), QStringLiteral("1 Fr"), QStringLiteral("50 Rp"),
    QStringLiteral("0.70 EUR"), QStringLiteral("100 L") };
const QStringList Albums { QString(), QStringLiteral("Album 1"), QStringLiteral("Album 2"),
    QStringLiteral("Stock Book"), QStringLiteral("Europe") };

// A few small JPEG pictures, drawn once and shared by every record that gets one.
QVector<QByteArray> MakePictures()
{
    QVector<QByteArray> pictures;
    const QColor colors[] = { QColor(180, 40, 40), QColor(30, 80, 160), QColor(40, 120, 60), QColor(120, 60, 140),
        QColor(150, 110, 40), QColor(60, 60, 60) };
    // Six colours give six pictures. A record with a picture takes the one at its loop index
    // modulo six, so the same few encoded images repeat across the collection.
    for (const QColor& color : colors) {
        QImage image(160, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(10, 10, 140, 180, color);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawEllipse(35, 45, 90, 110);
        painter.drawLine(20, 175, 140, 175);
        painter.end();
        pictures << EncodeJpeg(image, 80);
    }
    return pictures;
}

// Wraps a Mersenne Twister seeded from the options, so the same seed with the same lookup rows
// draws the same values. The GUIDs and the added date are not drawn from it and differ between
// runs.
class TRandom
{
public:
    explicit TRandom(quint32 ASeed)
        : FEngine(ASeed)
    { }
    // A whole number from ALow to AHigh, both included.
    int Between(int ALow, int AHigh) { return std::uniform_int_distribution<int>(ALow, AHigh)(FEngine); }
    // True with chance AShare: draws lie in [0, 1), so a share of 0 never hits and a share of 1
    // always does.
    bool Chance(double AShare) { return std::uniform_real_distribution<double>(0.0, 1.0)(FEngine) < AShare; }
    // Uniform pick from a list that must not be empty.
    template <typename T> const T& Pick(const QVector<T>& AItems) { return AItems.at(Between(0, AItems.size() - 1)); }
    const QString& Pick(const QStringList& AItems) { return AItems.at(Between(0, AItems.size() - 1)); }

private:
    std::mt19937 FEngine;
};

// A catalogue number as catalogues print them: mostly digits, sometimes a letter after
// them or before them, now and then blank.
QString CatalogNumber(TRandom& ARandom, int AMax)
{
    // Kind 0 to 19 decides the shape. Kind 0 gives a blank (1 in 20), 1 to 3 a number with a
    // suffix a to d (3 in 20), 4 a prefix A to D (1 in 20), and the rest plain digits. For kind 2,
    // number 345 and letter draw 1, the result is "345b". Every non-blank result holds a run of 1
    // to 4 digits, so its catalogue key is that number.
    const int kind = ARandom.Between(0, 19);
    if (kind == 0)
        return QString();
    const QString number = QString::number(ARandom.Between(1, AMax));
    if (kind <= 3)
        return number + QChar(QLatin1Char('a' + ARandom.Between(0, 3)));
    if (kind == 4)
        return QChar(QLatin1Char('A' + ARandom.Between(0, 3))) + number;
    return number;
}

// Maps the empty entries of the value lists to NULL instead of an empty string.
QVariant TextOrNull(const QString& AText)
{
    return AText.isEmpty() ? QVariant() : QVariant(AText);
}

} // namespace

TGenerateCollectionResult GenerateCollection(TFbConnection* AConnection, const TGenerateCollectionOptions& AOptions,
    const std::function<void(qint64)>& AProgress)
{
    TGenerateCollectionResult result;
    // No connection, a closed one, or a Count of zero or below writes nothing and returns the
    // counts at zero.
    if (!AConnection || !AConnection->Connected() || AOptions.Count <= 0)
        return result;

    const QVector<TLookupRow> countries
        = ReadLookup(AConnection, QStringLiteral("SELECT ID, NAME FROM STM_COUNTRY WHERE SYS = 1 ORDER BY ID"));
    const QVector<TLookupRow> keywords
        = ReadLookup(AConnection, QStringLiteral("SELECT ID, NAME FROM STM_KEYWORDS WHERE SYS = 1 ORDER BY ID"));
    const QVector<TLookupRow> statuses = ReadLookup(
        AConnection, QStringLiteral("SELECT ID, NAME FROM STM_STATUS WHERE SYS = 1 AND IS_GROUP = 0 ORDER BY ID"));
    // Each record needs a country and draws from the status list; keywords may be missing, and
    // then records get no keyword links.
    if (countries.isEmpty() || statuses.isEmpty())
        throw EError(QStringLiteral("The database holds no system countries or statuses to build records from."));

    // Names and series repeat across a collection; their sort texts are made once.
    QStringList names;
    // 35 subjects times 10 details, each with and without a leading "The ", give 700 names; the
    // empty detail gives the bare subject.
    for (const QString& subject : Subjects())
        for (const QString& detail : Details()) {
            names << (detail.isEmpty() ? subject : subject + QLatin1Char(' ') + detail);
            names << QStringLiteral("The ") + names.last();
        }
    // Sort texts are computed once per name through NameSortText, which uses the omit words of
    // Settings. A "The " name therefore sorts without it only when "The" is among those words.
    // nameSorts stays index-aligned with names.
    QVector<QVariant> nameSorts;
    for (const QString& name : names)
        nameSorts << QVariant(NameSortText(name));
    QVector<QVariant> seriesSorts;
    // The empty series gives a NULL sort text.
    for (const QString& series : SeriesNames())
        seriesSorts << TextOrNull(NameSortText(series));
    // Pictures are drawn and encoded only when some share is asked for; an empty list also keeps
    // withPicture false below.
    const QVector<QByteArray> pictures = AOptions.PictureShare > 0 ? MakePictures() : QVector<QByteArray>();

    TRandom random(AOptions.Seed);
    // Every record of the run gets today at midnight as RECORD_ADDED.
    const QDateTime added(QDate::currentDate(), QTime(0, 0));
    // At least 1, so the commit test below never takes a modulo by zero.
    const int batchSize = std::max(1, AOptions.BatchSize);

    std::unique_ptr<TFbTransaction> transaction = AConnection->StartTransaction();
    // The 30 placeholders match the 30 values appended per record below, in the same order.
    std::unique_ptr<TFbStatement> insertRecord = AConnection->Prepare(
        QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, NAME_SORT, COU_ID, COU_NAME, SERIES, SERIES_SORT, "
                       "ISSUED_YEAR, ISSUED_DATE, DENOMINATION, PRINT_RUN, COLOR, EMISSION, FORMAT, PERFORATION, "
                       "PRINTING_TYPE, CONDITION, MICHEL_NUMBER, MICHEL_NUMBER_K, STANLEY_GIBBONS_NUMBER, "
                       "STANLEY_GIBBONS_NUMBER_K, SCOTT_NUMBER, SCOTT_NUMBER_K, CATALOG_NUMBER, LOCATION_ALBUM, "
                       "QUANTITY, RECORD_ADDED, UNIQUE_GUID, NIMBO_IMAGE_EXISTS, IMAGE) VALUES (?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        transaction.get());
    std::unique_ptr<TFbStatement> insertKeyword = AConnection->Prepare(
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), transaction.get());
    std::unique_ptr<TFbStatement> insertStatus = AConnection->Prepare(
        QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), transaction.get());

    // One block of record IDs for the whole run; the key trigger fills only a missing ID.
    const qint64 firstId
        = AConnection->GenId(QStringLiteral("STM_COLLECTION_ID_GEN"), AOptions.Count) - AOptions.Count + 1;

    // One list reused for every record and cleared before each fill.
    QVariantList values;
    values.reserve(30);
    for (qint64 index = 0; index < AOptions.Count; ++index) {
        // IDs run from firstId upward. With the generator at 100 and Count 5, GenId's result is
        // 105 and firstId is 101, so the run takes 101 to 105.
        const qint64 id = firstId + index;
        // The same index picks the name and its precomputed sort text, keeping NAME_SORT in step
        // with NAME.
        const int nameIndex = random.Between(0, names.size() - 1);
        const int seriesIndex = random.Between(0, SeriesNames().size() - 1);
        // Country ID and name come from one lookup row, so COU_NAME matches COU_ID.
        const TLookupRow& country = random.Pick(countries);
        const int year = random.Between(1840, 2025);
        // Half the records get a full issue date inside the drawn year; days stop at 28 so that
        // every month gives a valid date.
        const QVariant issued
            = random.Chance(0.5) ? QVariant(QDate(year, random.Between(1, 12), random.Between(1, 28))) : QVariant();
        const QString michel = CatalogNumber(random, 9000);
        const QString gibbons = CatalogNumber(random, 5000);
        const QString scott = CatalogNumber(random, 4000);
        // Chance is drawn only when pictures exist, so with a zero share each record uses one draw
        // fewer and the same seed yields different values.
        const bool withPicture = !pictures.isEmpty() && random.Chance(AOptions.PictureShare);

        values.clear();
        // PRINT_RUN is 1 to 500 times 10000, so 10000 to 5000000. The keys use ckEmptyWithoutRun:
        // a blank number gives NULL and "B345" gives 345. NIMBO_IMAGE_EXISTS is 1 with a picture
        // and NULL otherwise. The draws inside this chain run left to right, because C++17
        // sequences the operands of <<, so reordering entries changes what a seed produces.
        values << id << names.at(nameIndex) << nameSorts.at(nameIndex) << country.Id << country.Name
               << TextOrNull(SeriesNames().at(seriesIndex)) << seriesSorts.at(seriesIndex) << year << issued
               << random.Pick(Denominations) << QVariant(qlonglong(random.Between(1, 500)) * 10000)
               << TextOrNull(random.Pick(Colors)) << random.Pick(Emissions) << random.Pick(Formats)
               << TextOrNull(random.Pick(Perforations)) << TextOrNull(random.Pick(PrintingTypes))
               << random.Pick(Conditions) << TextOrNull(michel) << CatalogNumberKey(michel, ckEmptyWithoutRun)
               << TextOrNull(gibbons) << CatalogNumberKey(gibbons, ckEmptyWithoutRun) << TextOrNull(scott)
               << CatalogNumberKey(scott, ckEmptyWithoutRun)
               << TextOrNull(random.Chance(0.3) ? QString::number(random.Between(1, 99999)) : QString())
               << TextOrNull(random.Pick(Albums)) << random.Between(1, 4) << added
               << QUuid::createUuid().toString(QUuid::WithBraces).toUpper() << (withPicture ? QVariant(1) : QVariant())
               << (withPicture ? QVariant(pictures.at(int(index % pictures.size()))) : QVariant());
        insertRecord->Execute(*transaction, values);
        // Counts only records written with a picture.
        result.Pictures += withPicture ? 1 : 0;

        // Up to 3 distinct keywords, or fewer when the list is shorter. The min cap ends the retry
        // loop: with 2 keywords and a drawn count of 3 it stops at 2. A repeated pick is drawn
        // again, not linked twice.
        if (!keywords.isEmpty()) {
            const int keywordCount = random.Between(0, 3);
            QVector<int> chosen;
            while (chosen.size() < std::min(keywordCount, int(keywords.size()))) {
                const int pick = random.Between(0, keywords.size() - 1);
                if (!chosen.contains(pick))
                    chosen << pick;
            }
            for (int pick : chosen)
                insertKeyword->Execute(*transaction, { keywords.at(pick).Id, id });
            result.KeywordLinks += chosen.size();
        }
        // 0 to 2 distinct statuses, drawn the same way as the keywords.
        const int statusCount = random.Between(0, 2);
        QVector<int> chosenStatuses;
        while (chosenStatuses.size() < std::min(statusCount, int(statuses.size()))) {
            const int pick = random.Between(0, statuses.size() - 1);
            if (!chosenStatuses.contains(pick))
                chosenStatuses << pick;
        }
        for (int pick : chosenStatuses)
            insertStatus->Execute(*transaction, { id, statuses.at(pick).Id });
        result.StatusLinks += chosenStatuses.size();

        ++result.Records;
        // Commits after every batchSize records and after the last one. With Count 50000 and batch
        // 20000 it commits at 20000, 40000 and 50000, and it opens a new transaction only while
        // records remain. AProgress hears the running total after each commit.
        if (result.Records % batchSize == 0 || result.Records == AOptions.Count) {
            transaction->Commit();
            if (AProgress)
                AProgress(result.Records);
            if (result.Records < AOptions.Count)
                transaction = AConnection->StartTransaction();
        }
    }
    // The prepared statements are released before the transaction they were prepared with. The
    // statistics are recomputed once after all inserts, because the collection grew by Count
    // records.
    insertRecord.reset();
    insertKeyword.reset();
    insertStatus.reset();
    transaction.reset();
    UpdateIndexStatistics(AConnection);
    return result;
}
