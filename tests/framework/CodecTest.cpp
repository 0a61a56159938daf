/*
 * Tests the text codecs: Radix64 encoding with its throwing and non-throwing decoders, Base64
 * decoding into one character per byte, and the unescaping of escaped web text. DecodeRadix64
 * raises ERadix64Error on damaged input, while TryDecodeRadix64 returns false and clears its
 * output, so the round trips and the damaged cases run through both. TTextCase rows feed the
 * table-driven tests, and each row's Why is shown through SCOPED_TRACE.
 */
#include "framework/TesCodec.h"

#include <QSet>

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Why labels failures through SCOPED_TRACE. The damaged Radix64 cases leave Expected empty and do
// not use it.
struct TTextCase
{
    const char* Why;
    QString Input;
    QString Expected;
};

} // namespace

TEST(CodecRadix64, RoundTripsEveryKindOfText)
{
    QString Long;
    // 5000 letters cycling from a to z; for example, I = 27 gives 'b'.
    for (int I = 0; I < 5000; ++I)
        Long.append(QChar(u'a' + I % 26));
    // The empty text, one to four ASCII characters, two- to four-byte UTF-8, separators, line ends
    // and inner blanks must all come back unchanged.
    const QString Texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("ab"),
        QStringLiteral("abc"),
        QStringLiteral("abcd"),
        QStringLiteral("Österreich|Austria|Österreich"),
        QStringLiteral("Ελλάδα"),
        QStringLiteral("日本"),
        QStringLiteral("Rocket \U0001F680 stamp"),
        QStringLiteral("field;with|every-separator, and\r\nline ends\t"),
        QStringLiteral("  blanks kept inside the text  "),
        Long,
    };
    for (const QString& Text : Texts) {
        SCOPED_TRACE(Text.left(40).toStdString());
        const QString Encoded = EncodeRadix64(Text);
        EXPECT_EQ(DecodeRadix64(Encoded), Text);
        QString Decoded;
        EXPECT_TRUE(TryDecodeRadix64(Encoded, Decoded));
        EXPECT_EQ(Decoded, Text);
    }
}

// Files written by earlier builds and by the debug page must stay readable, so the
// alphabet and bit order may never change.
TEST(CodecRadix64, KeepsItsFixedCodeTable)
{
    EXPECT_EQ(EncodeRadix64(QStringLiteral("Velora")), QStringLiteral("s5sodhZB"));
    EXPECT_EQ(EncodeRadix64(QStringLiteral("Österreich")), QStringLiteral("jvVeu2s.Y5stgAn"));
    EXPECT_EQ(DecodeRadix64(QStringLiteral("s2BqmbbrV8sz")), QStringLiteral("The Queen"));
}

TEST(CodecRadix64, OutputUsesAll64SafeCharactersOnly)
{
    // Every code point up to U+2FFF gives 1 to 3 UTF-8 bytes of every bit pattern.
    QString Everything;
    // Starts at 1 and skips lone surrogate halves, which have no UTF-8 form of their own.
    for (char16_t Code = 1; Code < 0x3000; ++Code)
        if (!QChar::isSurrogate(Code))
            Everything.append(QChar(Code));
    const QString Encoded = EncodeRadix64(Everything);
    QSet<QChar> Used;
    for (QChar Char : Encoded) {
        Used.insert(Char);
        // None of the separators ; | - , may appear, nor any whitespace, and every character must
        // be ASCII, below 128.
        ASSERT_FALSE(Char == u';' || Char == u'|' || Char == u'-' || Char == u',' || Char.isSpace())
            << "unsafe character " << Char.toLatin1();
        ASSERT_LT(Char.unicode(), 128);
    }
    // Exactly 64 distinct characters shows that this input reaches the whole alphabet.
    EXPECT_EQ(Used.size(), 64);
    EXPECT_FALSE(Encoded.contains(QStringLiteral("-----")));
}

TEST(CodecRadix64, IgnoresLineEndsAndBlanksAroundTheText)
{
    const QString Encoded = EncodeRadix64(QStringLiteral("Deutschland"));
    EXPECT_EQ(DecodeRadix64(Encoded + QStringLiteral("\r\n")), QStringLiteral("Deutschland"));
    EXPECT_EQ(DecodeRadix64(QStringLiteral("  ") + Encoded + QStringLiteral(" \n")), QStringLiteral("Deutschland"));
    // Blanks and a line end alone decode to the empty string.
    EXPECT_EQ(DecodeRadix64(QStringLiteral(" \r\n")), QString());
}

TEST(CodecRadix64, DamagedTextIsACleanError)
{
    const TTextCase Cases[] = {
        { "separator inside", QStringLiteral("s5so;dhZB"), {} },
        { "dash from a record end", QStringLiteral("-----"), {} },
        { "blank inside", QStringLiteral("s5so dhZB"), {} },
        { "character outside ASCII", QStringLiteral("s5soä"), {} },
        { "one character cannot hold a byte", QStringLiteral("s5sod"), {} },
        { "stray bits after the last byte", QStringLiteral("kQ"), {} },
        { "bytes that are not UTF-8 (a lone lead byte)", QStringLiteral("jj"), {} },
        { "Base64 is not this code", QStringLiteral("SGVsbG8="), {} },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Result starts out non-empty, so the check below proves that a failed decode clears the
        // output instead of leaving it as it was.
        QString Result = QStringLiteral("left over");
        EXPECT_FALSE(TryDecodeRadix64(Case.Input, Result));
        EXPECT_TRUE(Result.isEmpty());
        // The throwing decoder must reject the same input, with a non-empty message.
        try {
            DecodeRadix64(Case.Input);
            ADD_FAILURE() << "no error raised";
        } catch (const ERadix64Error& Error) {
            EXPECT_FALSE(Error.Message().isEmpty());
        }
    }
}

TEST(CodecBase64Text, DecodesOneCharacterPerByte)
{
    // Each decoded byte becomes the one character with the same code. The two UTF-8 bytes in
    // "w6k=" stay two characters instead of joining into one, and escape text stays literal.
    const TTextCase Cases[] = {
        { "empty field", QString(), QString() },
        { "plain ASCII", QStringLiteral("SGVsbG8="), QStringLiteral("Hello") },
        { "Latin-1 byte stays one character", QString::fromLatin1(QByteArray("Caf\xe9").toBase64()),
            QStringLiteral("Caf\u00e9") },
        { "UTF-8 bytes are not combined", QStringLiteral("w6k="), QStringLiteral("\u00c3\u00a9") },
        { "line breaks inside are skipped", QStringLiteral("SGVs\r\nbG8="), QStringLiteral("Hello") },
        { "escape text passes through", QString::fromLatin1(QByteArray("Caf\\u00e9").toBase64()),
            QStringLiteral("Caf\\u00e9") },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(DecodeBase64ToText(Case.Input), Case.Expected);
    }
}

TEST(CodecUnescapeWebText, NormalisesServiceNames)
{
    // UnescapeWebText trims the text and replaces each valid backslash-u escape, surrogate pairs
    // included. It drops no-break spaces, tabs and doubled backslashes, unescapes slashes, and
    // turns typographic quotes and a leading apostrophe or tilde into straight quotes. Escapes
    // that are too short or not hexadecimal are left as they are.
    const TTextCase Cases[] = {
        { "empty", QString(), QString() },
        { "trimmed", QStringLiteral("  Malta \t"), QStringLiteral("Malta") },
        { "escape of an accented e", QStringLiteral("Caf\\u00e9 du Nord"), QStringLiteral("Caf\u00e9 du Nord") },
        { "upper-case hexadecimal", QStringLiteral("\\u00C9cole"), QStringLiteral("\u00c9cole") },
        { "every occurrence replaced", QStringLiteral("\\u00e9t\\u00e9"), QStringLiteral("\u00e9t\u00e9") },
        { "no-break space escape disappears", QStringLiteral("Saint\\u00a0Lucia"), QStringLiteral("SaintLucia") },
        { "only no-break spaces give empty", QStringLiteral(" \\u00a0\\u00a0 "), QString() },
        { "surrogate pair joins", QStringLiteral("Rocket \\ud83d\\ude80"), QStringLiteral("Rocket \U0001F680") },
        { "escaped slash", QStringLiteral("AC\\/DC"), QStringLiteral("AC/DC") },
        { "escaped tab removed", QStringLiteral("Tab\\tbed"), QStringLiteral("Tabbed") },
        { "double backslash removed", QStringLiteral("Back\\\\slash"), QStringLiteral("Backslash") },
        { "typographic quotes", QStringLiteral("\u201eGothic\u201c \u00bbLine\u00ab"),
            QStringLiteral("\"Gothic\" \"Line\"") },
        { "escaped quotes are normalised too", QStringLiteral("\\u201eOpera\\u201c"), QStringLiteral("\"Opera\"") },
        { "leading apostrophe turns all", QStringLiteral("'Queen's Head'"), QStringLiteral("\"Queen\"s Head\"") },
        { "inner apostrophe kept", QStringLiteral("Queen's Head"), QStringLiteral("Queen's Head") },
        { "leading tilde turns all", QStringLiteral("~Moon~ landing"), QStringLiteral("\"Moon\" landing") },
        { "inner tilde kept", QStringLiteral("Moon ~ landing"), QStringLiteral("Moon ~ landing") },
        { "escape found in the received text only", QStringLiteral("\\u005cu0041"), QStringLiteral("\\u0041") },
        { "too short an escape stays", QStringLiteral("Tail \\u12"), QStringLiteral("Tail \\u12") },
        // A stray "\u" must not cost the whole list; the rest of the name still decodes.
        { "non-hexadecimal escape stays", QStringLiteral("C:\\users \\u00e9"), QStringLiteral("C:\\users \u00e9") },
        { "half-hexadecimal escape stays", QStringLiteral("\\u00g1x"), QStringLiteral("\\u00g1x") },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(UnescapeWebText(Case.Input), Case.Expected);
    }
}
