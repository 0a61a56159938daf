/*
 * Builds a skin name from the stored ribbon style and colour, and converts the sort omit words
 * between their stored text and a word list. ParseSortOmitWords and JoinSortOmitWords share one
 * rule for blanks (IsWordBlank) and the same quoting with doubled quotes, so a list that is joined
 * and then parsed again gives back its non-empty words.
 */
#include "framework/TesSettings.h"

#include <algorithm>

// Null until main creates the object; IsRunningUnderDebugger writes to it only when it is set.
TSettings* Settings = nullptr;

namespace {

// Control characters count as blanks, as in the word lists of older files.
bool IsWordBlank(QChar AChar)
{
    // Covers every code up to the space character, control codes included, plus the Unicode spaces
    // that isSpace knows.
    return AChar.unicode() <= ' ' || AChar.isSpace();
}

} // namespace

QString ColorSchemeNameOf(int ARibbonStyle, int AColorScheme)
{
    using namespace TesSettingsRange;
    static const char* const Colors[] = { "Blue", "Silver", "Black" };
    // Example: style 1 and scheme 3 give "Office2007Black"; scheme 0 or 4 falls back to 1 and
    // gives Blue, which keeps the index into Colors between 0 and 2.
    if (AColorScheme < ColorSchemeFirst || AColorScheme > ColorSchemeLast)
        AColorScheme = ColorSchemeDefault;
    return QStringLiteral("Office") + RibbonStyleNameOf(ARibbonStyle)
        + QLatin1String(Colors[AColorScheme - ColorSchemeFirst]);
}

QString RibbonStyleNameOf(int ARibbonStyle)
{
    using namespace TesSettingsRange;
    if (ARibbonStyle != RibbonStyle2007 && ARibbonStyle != RibbonStyle2010)
        ARibbonStyle = RibbonStyleDefault;
    return ARibbonStyle == RibbonStyle2007 ? QStringLiteral("2007") : QStringLiteral("2010");
}

QString DefaultSortOmitWords()
{
    return QStringLiteral("the;a;an;de;het;een;die;der;das;des;dem;ein;eines;einer;einen;la;le;les;un;une;el;las;"
                          "los;las;un;una;unos;unas;o;a;os;as;um;uma;uns;umas;en;et;il;lo;uno;gli");
}

QStringList ParseSortOmitWords(const QString& AText)
{
    const QChar quote = QLatin1Char('"');
    const QChar delimiter = QLatin1Char(';');
    const int n = AText.size();
    QStringList words;
    int i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsWordBlank(AText[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString word;
        // A quoted word ends at the first single quote, and an unclosed one takes the rest of the
        // text. Example: "O""Neil" gives O"Neil.
        if (AText[i] == quote) {
            // Up to the closing quote (or the end); a doubled quote stands for one.
            for (++i; i < n; ++i) {
                if (AText[i] != quote) {
                    word += AText[i];
                } else if (i + 1 < n && AText[i + 1] == quote) {
                    word += quote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            // Stops at a blank or ";", so a quote inside an unquoted word is kept as it is.
            while (i < n && !IsWordBlank(AText[i]) && AText[i] != delimiter)
                word += AText[i++];
        }
        if (!word.isEmpty())
            words.append(word);
        skipBlanks();
        // This also consumes a ";" found where a word would start, as in ";;", which keeps the
        // loop moving; the empty word between the two is dropped.
        if (i < n && AText[i] == delimiter) {
            ++i;
            skipBlanks();
        }
    }
    return words;
}

QString JoinSortOmitWords(const QStringList& AWords)
{
    const QChar quote = QLatin1Char('"');
    QStringList parts;
    for (const QString& word : AWords) {
        if (word.isEmpty())
            continue;
        // A word holding a quote is quoted too, because an unquoted word that starts with a quote
        // would be read back as quoted text.
        const bool needsQuotes = word.contains(QLatin1Char(';')) || word.contains(quote)
            || std::any_of(word.begin(), word.end(), IsWordBlank);
        if (!needsQuotes) {
            parts.append(word);
            continue;
        }
        QString inner = word;
        inner.replace(quote, QStringLiteral("\"\""));
        parts.append(quote + inner + quote);
    }
    return parts.join(QLatin1Char(';'));
}
