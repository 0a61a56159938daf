/*
 * A gtest fixture whose SetUp opens a fresh copy of the empty template through TTestVelora. It
 * then looks up or adds the countries, keywords and statuses it needs, and inserts five records
 * with their keyword and status links. IdOf, Record and Link all run on Connection(), the DMVelora
 * connection FVelora opened, so the order matters: IDs first, then records, then links. Tests use
 * the stored ID fields rather than fixed numbers.
 */
#pragma once

#include "data/DataModuleVelora.h"
#include "TestDatabase.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// A small collection on a real database, made to show how records without a value, empty
// texts, case variants, a value that reads "all", keywords and statuses are grouped:
//
//  record | country | series | year | color | keywords | statuses
//  R1     | Austria | Birds  | 1990 | Red   | K1       | Have
//  R2     | Austria | birds  | 1990 | red   | K1       | Wish
//  R3     | Germany | ''     | 1991 | RED   | K2       | Have
//  R4     | -       | NULL   | NULL | NULL  | -        | -
//  R5     | Germany | all    | 1991 | Blue  | K1, K2   | Trade
class ViewByListTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copies tdEmpty to the default file name and connects DMVelora; a failure throws out of
        // SetUp.
        FVelora.OpenCopy();
        Austria = IdOf(QStringLiteral("STM_COUNTRY"), QStringLiteral("Austria"));
        Germany = IdOf(QStringLiteral("STM_COUNTRY"), QStringLiteral("Germany"));
        // K1 and K2 are the keywords Birds and Ships.
        K1 = IdOf(QStringLiteral("STM_KEYWORDS"), QStringLiteral("Birds"));
        K2 = IdOf(QStringLiteral("STM_KEYWORDS"), QStringLiteral("Ships"));
        Have = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Have"));
        Wish = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Wish"));
        Trade = IdOf(QStringLiteral("STM_STATUS"), QStringLiteral("Trade"));

        // R2 differs from R1 only in the case of series and color. R3's series is an empty string,
        // not NULL, and R5's series is the text "all".
        R1 = Record(Austria, QStringLiteral("Austria"), QStringLiteral("Birds"), 1990, QStringLiteral("Red"));
        R2 = Record(Austria, QStringLiteral("Austria"), QStringLiteral("birds"), 1990, QStringLiteral("red"));
        R3 = Record(Germany, QStringLiteral("Germany"), QString(""), 1991, QStringLiteral("RED"));
        // Null variants for every column, so R4 is written with COU_ID, COU_NAME, SERIES,
        // ISSUED_YEAR and COLOR all NULL, and it gets no links.
        R4 = Record(QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
        R5 = Record(Germany, QStringLiteral("Germany"), QStringLiteral("all"), 1991, QStringLiteral("Blue"));
        // R5 has both keywords, so it counts under each of them.
        Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"),
            { { R1, K1 }, { R2, K1 }, { R3, K2 }, { R5, K1 }, { R5, K2 } });
        Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"),
            { { R1, Have }, { R2, Wish }, { R3, Have }, { R5, Trade } });
    }

    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }
    QVariant Value(const QString& ASql) const { return Connection()->SelectValue(ASql); }

    // Adds a missing country or keyword, but never a missing status: the STM_STATUS rows must
    // already exist.
    int IdOf(const QString& ATable, const QString& AName)
    {
        QVariant Id
            = Connection()->SelectValue(QStringLiteral("SELECT ID FROM %1 WHERE NAME = ?").arg(ATable), { AName });
        // Only an invalid variant counts as missing; an SQL NULL is not.
        if (!Id.isValid() && ATable != QLatin1String("STM_STATUS")) {
            Connection()->Execute(QStringLiteral("INSERT INTO %1 (NAME) VALUES (?)").arg(ATable), { AName });
            Id = Connection()->SelectValue(QStringLiteral("SELECT ID FROM %1 WHERE NAME = ?").arg(ATable), { AName });
        }
        // EXPECT rather than ASSERT, so after a failure SetUp goes on with ID 0.
        EXPECT_TRUE(Id.isValid()) << AName.toStdString();
        return Id.toInt();
    }

    int Record(const QVariant& ACountry, const QVariant& ACountryName, const QVariant& ASeries, const QVariant& AYear,
        const QVariant& AColor)
    {
        // NAME is always 'Stamp'; every other column is bound, and a null variant is written as
        // NULL.
        Connection()->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_ID, COU_NAME, SERIES, ISSUED_YEAR, "
                                             "COLOR) VALUES ('Stamp', ?, ?, ?, ?, ?)"),
            { ACountry, ACountryName, ASeries, AYear, AColor });
        // The largest ID in the table, which is the new record's only while IDs grow with each
        // insert.
        return Value(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toInt();
    }

    // Writes one row per pair (record ID, linked ID) in list order, with no check for duplicates
    // or missing rows.
    void Link(const QString& ATable, const QString& AColumn, const QList<QPair<int, int>>& ALinks)
    {
        for (const auto& Pair : ALinks)
            Connection()->Execute(QStringLiteral("INSERT INTO %1 (COL_ID, %2) VALUES (?, ?)").arg(ATable, AColumn),
                { Pair.first, Pair.second });
    }

    TTestVelora FVelora;
    int Austria = 0, Germany = 0, K1 = 0, K2 = 0, Have = 0, Wish = 0, Trade = 0;
    int R1 = 0, R2 = 0, R3 = 0, R4 = 0, R5 = 0;
};
