/*
 * Writes a fixed set of rows into a collection database through a TFbConnection and keeps their
 * IDs in the struct's fields, so tests name records by field and not by number. Fill must run
 * first. It looks up or adds the country, keyword and status rows, then inserts the collection
 * records, then the link rows that point at both. FillTexts uses the record IDs Fill stored to set
 * text columns, and CountOf counts the rows a WHERE clause selects. Every insert goes through the
 * local helpers, which read the new ID back with MAX(ID).
 */
#include "CountsTestCollection.h"

#include "platform/db/FbConnection.h"

#include <QVariant>

#include <stdexcept>

namespace {

// Returns the ID of the row named AName in ATable and inserts the row when there is none. SELECT
// FIRST 1 yields one ID even when several rows share the name. After an insert, MAX(ID) among rows
// of that name picks the newest one. Throws std::runtime_error when even the insert yields no ID,
// so Fill stops instead of storing 0.
int IdOf(TFbConnection& AConnection, const QString& ATable, const QString& AName)
{
    QVariant id
        = AConnection.SelectValue(QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE NAME = ?").arg(ATable), { AName });
    // An invalid variant and an SQL NULL both count as "no row".
    if (!id.isValid() || id.isNull()) {
        AConnection.Execute(QStringLiteral("INSERT INTO %1 (NAME) VALUES (?)").arg(ATable), { AName });
        id = AConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM %1 WHERE NAME = ?").arg(ATable), { AName });
    }
    if (!id.isValid() || id.isNull())
        throw std::runtime_error("no row for " + AName.toStdString());
    return id.toInt();
}

// Inserts one collection record. A null QVariant for ACountry or ACountryName is written as NULL.
// The returned MAX(ID) of the whole table is the new record's ID only while each insert gets a
// larger ID than all earlier ones and nothing else writes in between.
int Record(TFbConnection& AConnection, const QString& AName, const QVariant& ACountry, const QVariant& ACountryName)
{
    AConnection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_ID, COU_NAME) VALUES (?, ?, ?)"),
        { AName, ACountry, ACountryName });
    return AConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toInt();
}

// Writes one link row (COL_ID, AColumn) without checking that either ID exists, which is what lets
// Fill link keywords to a record that is not there.
void Link(TFbConnection& AConnection, const QString& ATable, const QString& AColumn, int ARecord, int AValue)
{
    AConnection.Execute(
        QStringLiteral("INSERT INTO %1 (COL_ID, %2) VALUES (?, ?)").arg(ATable, AColumn), { ARecord, AValue });
}

} // namespace

void TCountsTestCollection::Fill(TFbConnection& AConnection)
{
    const QString country = QStringLiteral("STM_COUNTRY");
    const QString keywords = QStringLiteral("STM_KEYWORDS");
    const QString status = QStringLiteral("STM_STATUS");
    // A row of that name that the database already has is reused, so these IDs differ between
    // databases and must be read from the fields.
    Germany = IdOf(AConnection, country, QStringLiteral("Germany"));
    Austria = IdOf(AConnection, country, QStringLiteral("Austria"));
    Italy = IdOf(AConnection, country, QStringLiteral("Italy"));
    France = IdOf(AConnection, country, QStringLiteral("France"));
    Birds = IdOf(AConnection, keywords, QStringLiteral("Birds"));
    Ships = IdOf(AConnection, keywords, QStringLiteral("Ships"));
    Trains = IdOf(AConnection, keywords, QStringLiteral("Trains"));
    Have = IdOf(AConnection, status, QStringLiteral("Have"));
    Wish = IdOf(AConnection, status, QStringLiteral("Wish"));
    Trade = IdOf(AConnection, status, QStringLiteral("Trade"));

    // A null QVariant, bound as NULL for COU_ID or COU_NAME.
    const QVariant none;
    const QString germany = QStringLiteral("Germany");
    const QString austria = QStringLiteral("Austria");
    // F1 is inserted last, so it holds the largest ID Fill gives out.
    G1 = Record(AConnection, QStringLiteral("G1"), Germany, germany);
    G2 = Record(AConnection, QStringLiteral("G2"), Germany, germany);
    G3 = Record(AConnection, QStringLiteral("G3"), Germany, germany);
    G4 = Record(AConnection, QStringLiteral("G4"), Germany, germany);
    G5 = Record(AConnection, QStringLiteral("G5"), Germany, none);
    G6 = Record(AConnection, QStringLiteral("G6"), Germany, none);
    A1 = Record(AConnection, QStringLiteral("A1"), Austria, austria);
    A2 = Record(AConnection, QStringLiteral("A2"), Austria, austria);
    N1 = Record(AConnection, QStringLiteral("N1"), none, austria);
    U1 = Record(AConnection, QStringLiteral("U1"), none, none);
    T1 = Record(AConnection, QStringLiteral("T1"), Italy, QStringLiteral("Italy"));
    T2 = Record(AConnection, QStringLiteral("T2"), Italy, QStringLiteral("Italy"));
    F1 = Record(AConnection, QStringLiteral("F1"), France, none);

    const QString keyLink = QStringLiteral("STM_COL_KEY_LINK");
    const QString keyId = QStringLiteral("KEY_ID");
    // An ID 1000 above the last record's, which no record has: with F1 = 57 the two links below go
    // to 1057.
    const int gone = F1 + 1000;
    // Pairs listed twice, such as { A1, Birds }, become two rows. These inserts, and those to
    // gone, succeed only when the link table has no unique key on the pair and no foreign key to
    // STM_COLLECTION.
    for (const auto& [record, keyword] : std::initializer_list<std::pair<int, int>> { { G1, Birds }, { G2, Birds },
             { G2, Ships }, { G3, Ships }, { G5, Birds }, { A1, Birds }, { A1, Birds }, { A1, Trains }, { A2, Trains },
             { N1, Trains }, { gone, Birds }, { gone, Ships } })
        Link(AConnection, keyLink, keyId, record, keyword);

    const QString statusLink = QStringLiteral("STM_COL_STA_LINK");
    const QString statusId = QStringLiteral("STA_ID");
    // { G1, Have } is written twice. T1 and T2 get a status but no keyword.
    for (const auto& [record, state] :
        std::initializer_list<std::pair<int, int>> { { G1, Have }, { G1, Have }, { G2, Have }, { G3, Wish },
            { G5, Have }, { A1, Wish }, { A2, Have }, { N1, Wish }, { T1, Trade }, { T2, Trade } })
        Link(AConnection, statusLink, statusId, record, state);
}

// Needs the IDs Fill stored. Each column in AColumns gets one UPDATE per text below. Records in no
// list (G2, G5, G6, N1, F1) are not touched.
void TCountsTestCollection::FillTexts(TFbConnection& AConnection, const QStringList& AColumns) const
{
    const struct
    {
        QString Text;
        QList<int> Records;
    } texts[] = {
        { QStringLiteral(""), { G1, G3, A2, U1 } },
        { QStringLiteral(" "), { G4 } },
        { QStringLiteral("Red"), { A1, T1 } },
        { QStringLiteral("red"), { T2 } },
    };
    for (const QString& column : AColumns)
        for (const auto& text : texts) {
            QStringList ids;
            for (int record : text.Records)
                ids << QString::number(record);
            // The column name is double-quoted, so it must match the stored name's case exactly.
            // The IDs go into the statement text while the text itself is bound: records 5, 7, 8
            // and 14 give "WHERE ID IN (5,7,8,14)".
            AConnection.Execute(QStringLiteral("UPDATE STM_COLLECTION SET \"%1\" = ? WHERE ID IN (%2)")
                                    .arg(column, ids.join(QLatin1Char(','))),
                { text.Text });
        }
}

qint64 TCountsTestCollection::CountOf(TFbConnection& AConnection, const QString& AWhere)
{
    // AWhere is appended right after the alias COL, so it must be empty or begin with a space.
    return AConnection.SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL") + AWhere).toLongLong();
}
