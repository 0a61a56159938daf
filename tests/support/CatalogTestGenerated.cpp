/*
 * Builds a catalogue of stamp rows from a fixed seed, so the same stamp count always gives the
 * same rows. Each row has 22 cells: cells 0 to 20 become a stamp's fields and cell 21 is the
 * picture flag the server reads. About 45 percent of the stamps go to the first country and the
 * rest are spread over the others. The random draws happen in a fixed order per row, so adding,
 * removing or reordering a draw changes every row after it.
 */
#include "CatalogTestServer.h"

#include <QDate>

// A made-up catalogue of thousands of stamps, the same for the same count: the first
// country carries almost half of them, so one country alone is above the search limit
// while the others are below it.

namespace {

const char* const Subjects[]
    = { "Blue Tit", "Edelweiss", "Harbour", "Lighthouse", "Château", "Zürich Lake", "Mountain Hut", "Kingfisher",
          "Sailing Ship", "Old Bridge", "Cathedral", "Marathon", "Violin", "Owl", "Tulips", "Steam Engine" };
const char* const Series[] = { "Birds", "Flowers", "Ports", "Landmarks", "Sport", "Music", "Transport", "" };
const char* const Formats[] = { "Single stamp", "Souvenir sheet", "Booklet stamp" };
const char* const Emissions[] = { "Commemorative", "Definitive", "Christmas" };

} // namespace

QList<QStringList> GenerateCatalogStampRows(
    const TCatalogGenerated& AGenerated, const QList<TCatalogItem>& ACountries, const QList<TCatalogItem>& AKeywords)
{
    QList<QStringList> rows;
    quint32 seed = 20140101u;
    // A linear congruential step. The low eight bits are dropped before the value is reduced into
    // the range 0 to ARange - 1.
    const auto next = [&seed](quint32 ARange) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % ARange;
    };
    for (int index = 0; index < AGenerated.StampCount; ++index) {
        const QString number = QString::number(500001 + index);
        // Needs at least two countries, because the other branch draws over ACountries.size() - 1.
        // A draw below 45 out of 100 picks the first country.
        const int countryIndex = next(100) < 45 ? 0 : 1 + int(next(quint32(ACountries.size() - 1)));
        // Rows with index 12, 25, 38 and so on have no year and no issue date. The year is still
        // drawn for them, which keeps the later draws aligned.
        const bool withYear = index % 13 != 12;
        const int year = 1950 + int(next(61));
        const QDate issued(year, 1 + int(next(12)), 1 + int(next(28)));
        QStringList keywords;
        // One to three keyword draws are made and repeats are dropped, so a stamp can end up with
        // fewer keywords than were drawn.
        const int keywordCount = 1 + int(next(3));
        for (int k = 0; k < keywordCount; ++k) {
            const QString keyword = AKeywords.at(int(next(quint32(AKeywords.size())))).Number;
            if (!keywords.contains(keyword))
                keywords.append(keyword);
        }
        QString name = QString::fromUtf8(Subjects[next(16)]);
        if (index % 7 == 0)
            name = QStringLiteral("The ") + name;
        const QString michel = QString::number(100 + index);
        rows.append({ number, name + QStringLiteral(" %1").arg(index % 50 + 1), ACountries.at(countryIndex).Number,
            QString::fromUtf8(Series[next(8)]), QString(), michel,
            index % 3 == 0 ? QString() : QStringLiteral("SG ") + michel, withYear ? QString::number(year) : QString(),
            withYear ? issued.toString(QStringLiteral("yyyy-MM-dd")) : QString(), QStringLiteral("Post"), QString(),
            QString(), index % 4 == 0 ? QString::number(100000 * (1 + int(next(50)))) : QString(),
            QString::fromUtf8(Formats[next(3)]), QString::fromUtf8(Emissions[next(3)]), QStringLiteral("14"),
            QStringLiteral("Offset"), QString(), QStringLiteral("multicolour"), QStringLiteral("1 EUR"),
            keywords.join(QLatin1Char('|')), index % 25 == 0 ? QStringLiteral("1") : QStringLiteral("0") });
    }
    return rows;
}
