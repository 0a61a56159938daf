#include "framework/TesCodec.h"

#include <QByteArray>
#include <QStringDecoder>

#include <array>

namespace {

// Our own order of the 64 characters; fixed for ever, since every Resource file and
// every sample file written by the debug page is encoded with it.
constexpr char CRadix64Alphabet[] = "kQ7xWb2NmZ9aTfR4cJ0pHs8LgV1dYu3EnB6iKq5wCtX_oMzPjD.eUrAhFvGlSyOI";
static_assert(sizeof(CRadix64Alphabet) == 65, "the alphabet needs exactly 64 characters");

// Reverse table: character code to 6-bit value, -1 for characters outside the alphabet.
const std::array<int, 128>& Radix64Values()
{
    static const std::array<int, 128> Values = [] {
        std::array<int, 128> Table {};
        Table.fill(-1);
        for (int I = 0; I < 64; ++I)
            Table[static_cast<unsigned char>(CRadix64Alphabet[I])] = I;
        return Table;
    }();
    return Values;
}

bool IsHexDigit(QChar AChar)
{
    const ushort Code = AChar.unicode();
    return (Code >= '0' && Code <= '9') || (Code >= 'a' && Code <= 'f') || (Code >= 'A' && Code <= 'F');
}

bool IsHexQuad(QStringView AText)
{
    if (AText.size() != 4)
        return false;
    for (QChar Char : AText)
        if (!IsHexDigit(Char))
            return false;
    return true;
}

} // namespace

ERadix64Error::ERadix64Error(const QString& AMessage)
    : std::runtime_error(AMessage.toStdString())
    , FMessage(AMessage)
{ }

QString EncodeRadix64(const QString& AText)
{
    const QByteArray Bytes = AText.toUtf8();
    QString Result;
    Result.reserve((Bytes.size() * 4 + 2) / 3);
    quint32 Bits = 0;
    int BitCount = 0;
    for (char Byte : Bytes) {
        Bits = (Bits << 8) | static_cast<unsigned char>(Byte);
        BitCount += 8;
        while (BitCount >= 6) {
            BitCount -= 6;
            Result.append(QLatin1Char(CRadix64Alphabet[(Bits >> BitCount) & 0x3F]));
        }
    }
    // The last 2 or 4 bits are padded with zeros on the right.
    if (BitCount > 0)
        Result.append(QLatin1Char(CRadix64Alphabet[(Bits << (6 - BitCount)) & 0x3F]));
    return Result;
}

bool TryDecodeRadix64(const QString& AText, QString& AResult)
{
    AResult.clear();
    const QString Text = AText.trimmed();
    // 4 characters carry 3 bytes; a rest of 1 character cannot hold a whole byte.
    if (Text.size() % 4 == 1)
        return false;
    const auto& Values = Radix64Values();
    QByteArray Bytes;
    Bytes.reserve(Text.size() * 3 / 4);
    quint32 Bits = 0;
    int BitCount = 0;
    for (QChar Char : Text) {
        const ushort Code = Char.unicode();
        const int Value = Code < 128 ? Values[Code] : -1;
        if (Value < 0)
            return false;
        Bits = (Bits << 6) | static_cast<quint32>(Value);
        BitCount += 6;
        if (BitCount >= 8) {
            BitCount -= 8;
            Bytes.append(static_cast<char>((Bits >> BitCount) & 0xFF));
        }
    }
    // The encoder pads with zero bits; anything else means a damaged or foreign text.
    if ((Bits & ((1u << BitCount) - 1)) != 0)
        return false;
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Decoded = Decoder.decode(Bytes);
    if (Decoder.hasError())
        return false;
    AResult = Decoded;
    return true;
}

QString DecodeRadix64(const QString& AText)
{
    QString Result;
    if (!TryDecodeRadix64(AText, Result)) {
        const QString Shown = AText.trimmed();
        throw ERadix64Error(QStringLiteral("The text \"%1\" is not in the resource file code.")
                                .arg(Shown.size() > 40 ? Shown.left(40) + QStringLiteral("...") : Shown));
    }
    return Result;
}

QString DecodeBase64ToText(const QString& AText)
{
    return QString::fromLatin1(QByteArray::fromBase64(AText.toLatin1()));
}

QString UnescapeWebText(const QString& AText)
{
    const QLatin1String Escape("\\u");
    QString Work = AText;
    // Each escape is looked for in the text as received and replaced everywhere in the
    // working copy, so a character produced by one escape never starts another.
    for (qsizetype Pos = AText.indexOf(Escape); Pos >= 0 && Pos + 6 <= AText.size();
         Pos = AText.indexOf(Escape, Pos + 1)) {
        const QString Hex = AText.mid(Pos + 2, 4);
        if (Hex == QLatin1String("00a0"))
            Work.remove(Escape + Hex);
        else if (IsHexQuad(Hex))
            Work.replace(Escape + Hex, QChar(static_cast<char16_t>(Hex.toUShort(nullptr, 16))));
        // Anything else (a stray "\u" in a name) is kept rather than failing the list.
    }

    if (Work.trimmed().isEmpty())
        return QString();

    Work.replace(QLatin1String("\\/"), QStringLiteral("/"));
    Work.replace(QChar(0x201C), QLatin1Char('"'));
    Work.remove(QLatin1String("\\t"));
    Work.remove(QLatin1String("\\\\"));
    Work.replace(QChar(0x201E), QLatin1Char('"'));
    Work.replace(QChar(0x00BB), QLatin1Char('"'));
    Work.replace(QChar(0x00AB), QLatin1Char('"'));
    if (Work.startsWith(QLatin1Char('\'')))
        Work.replace(QLatin1Char('\''), QLatin1Char('"'));
    if (Work.startsWith(QLatin1Char('~')))
        Work.replace(QLatin1Char('~'), QLatin1Char('"'));
    return Work.trimmed();
}
