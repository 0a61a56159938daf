#pragma once

#include "data/SampleDataFormat.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

// Reading of the readable resource sources (languages.txt, countries.txt, keywords.txt,
// samples.json) and writing of the encoded files the program reads. Every mistake in
// a source stops the build with the file, line and reason: a Resource file that the
// program would read differently from its source is worse than no build.

class ESourceError : public std::runtime_error
{
public:
    explicit ESourceError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString())
    { }
};

// A "number|name" entry of the country or keyword list.
struct TLookupEntry
{
    int Number = 0;
    QString Name;
};

// A sample record with the facts the picture needs besides the record itself.
struct TSampleSource
{
    TSampleRecord Record;
    QString CountryName;
    QString Motif;
};

struct TResourceSources
{
    QStringList Languages; // decoded lines "code|own name[|English name]"
    QVector<TLookupEntry> Countries;
    QVector<TLookupEntry> Keywords;
    QVector<TSampleSource> Samples;
};

// Reads and checks the four sources in AFolder; throws ESourceError.
TResourceSources ReadResourceSources(const QString& AFolder);

// The decoded lines of DatabaseInfo.dat: "COUNTRY", its entries, "KEYWORDS", its entries.
QStringList DatabaseInfoLines(const TResourceSources& ASources);

// Writes ALines, each encoded with EncodeRadix64, as a CR LF text file (atomically);
// throws ESourceError when the file cannot be written.
void WriteEncodedLines(const QString& AFileName, const QStringList& ALines);
