/*
 * GoogleTest printers for QString, QByteArray and QVariant. The two text types share one escaper
 * that quotes the bytes and escapes control characters. They differ only in whether bytes from
 * 0x80 up pass through. QVariant is printed through QDebug.
 */
#include "QtPrinters.h"

#include <QDebug>

#include <cstdio>

namespace {

void PrintEscaped(const QByteArray& AUtf8OrBytes, bool AKeepHighBytes, std::ostream* AOut)
{
    *AOut << '"';
    for (const char C : AUtf8OrBytes) {
        const auto Byte = static_cast<unsigned char>(C);
        switch (C) {
        case '"':
            *AOut << "\\\"";
            break;
        case '\\':
            *AOut << "\\\\";
            break;
        case '\n':
            *AOut << "\\n";
            break;
        case '\r':
            *AOut << "\\r";
            break;
        case '\t':
            *AOut << "\\t";
            break;
        default:
            // For example, 0x01 prints as \x01, and 0xE9 in a QByteArray as \xE9.
            if (Byte < 0x20 || Byte == 0x7f || (Byte >= 0x80 && !AKeepHighBytes)) {
                // Eight bytes hold the backslash, x, two hex digits and the terminating zero.
                char Hex[8];
                std::snprintf(Hex, sizeof Hex, "\\x%02X", Byte);
                *AOut << Hex;
            } else {
                *AOut << C;
            }
        }
    }
    *AOut << '"';
}

} // namespace

void PrintTo(const QString& AText, std::ostream* AOut)
{
    // Bytes from 0x80 up are parts of UTF-8 sequences here: shown as the characters.
    PrintEscaped(AText.toUtf8(), true, AOut);
}

void PrintTo(const QByteArray& ABytes, std::ostream* AOut)
{
    // Raw bytes need not be UTF-8, so high bytes are escaped.
    PrintEscaped(ABytes, false, AOut);
}

void PrintTo(const QVariant& AValue, std::ostream* AOut)
{
    QString Text;
    // The QDebug temporary writes into Text when it is destroyed at the end of this statement;
    // nospace drops its separating spaces.
    QDebug(&Text).nospace() << AValue;
    *AOut << Text.toStdString();
}
