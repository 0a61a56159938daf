#pragma once

#include <QString>

#include <stdexcept>

// Text codecs of the program: the 6-bit code of the Resource files (Language.dat,
// DatabaseInfo.dat, SampleData.dat and the sample file of the debug page) and the
// decoders of the catalogue service's list fields.
//
// Free functions without state; safe to call from any thread at the same time.

// Raised by DecodeRadix64 for text that no EncodeRadix64 call can have produced.
class ERadix64Error : public std::runtime_error
{
public:
    explicit ERadix64Error(const QString& AMessage);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// The UTF-8 bytes of the text packed 6 bits per character (most significant bit
// first; 3 bytes give 4 characters, a last 1 or 2 bytes give 2 or 3 characters,
// no padding). The 64 characters are letters, digits, "_" and "."; the output never
// holds ";", "|", "-", "," or white space, so it can stand between field separators
// and never forms the "-----" record end of a sample file.
QString EncodeRadix64(const QString& AText);

// The reverse of EncodeRadix64. Blanks, CR and LF around the text are ignored, so a
// line read with its line end still decodes.
// Throws ERadix64Error for a character outside the alphabet, an impossible length,
// stray bits after the last byte, or bytes that are not valid UTF-8.
QString DecodeRadix64(const QString& AText);

// Non-throwing form of DecodeRadix64: false (and AResult emptied) where
// DecodeRadix64 would throw.
bool TryDecodeRadix64(const QString& AText, QString& AResult);

// A field of a catalogue list reply: standard Base64 decoded to bytes, each byte taken
// as the character of the same code (0 to 255). Characters outside the Base64
// alphabet are skipped, as the service's own decoder does.
QString DecodeBase64ToText(const QString& AText);

// Normalises a name sent by the catalogue service: "\uXXXX" escapes become their
// character ("\u00a0" disappears), escaped slashes, tabs and backslashes are cleaned,
// typographic quote marks become plain double quotes, and the result is trimmed.
// An "\u" whose next four characters are not hexadecimal stays as it stands.
QString UnescapeWebText(const QString& AText);
