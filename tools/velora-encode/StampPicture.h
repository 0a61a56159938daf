#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The pictures of the sample records, drawn by the encoder at build time: a perforated
// stamp with a background colour taken from the record, a simple motif, the
// denomination, the name and the country. The same record always gives the same
// picture on the same fonts. Needs a QGuiApplication (the offscreen platform will do).

struct TSampleSource;

// Names of the motifs a sample may ask for.
QStringList StampMotifs();

// The picture as a JPEG file of 200 x 240 pixels and under 20000 bytes.
QByteArray DrawStampPicture(const TSampleSource& ASample);
