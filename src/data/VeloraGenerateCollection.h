#pragma once

#include <QtGlobal>

#include <functional>

class TFbConnection;

struct TGenerateCollectionOptions
{
    qint64 Count = 0;
    // Share of the records (0 to 1) that get a picture.
    double PictureShare = 0.0;
    // The same seed gives the same collection.
    quint32 Seed = 1;
    // Records per transaction.
    int BatchSize = 20000;
};

struct TGenerateCollectionResult
{
    qint64 Records = 0;
    qint64 KeywordLinks = 0;
    qint64 StatusLinks = 0;
    qint64 Pictures = 0;
};

// Adds made-up but realistic records to the collection open on AConnection, for trying
// the program and measuring it on large collections: the database's own system countries
// and keywords, 0 to 3 keywords and 0 to 2 system statuses per record, names, series,
// years 1840 to 2025, catalogue numbers with their integer keys, sort texts as every
// writer of the program makes them (NameSortText, CatalogNumberKey), and a picture on the
// given share of records. Prepared statements in large transactions; the stored record
// total is kept by the database's triggers as for any insert. AProgress (may be empty)
// hears the records written so far after each transaction.
//
// Raises EError when the database has no system countries or statuses, and the engine's
// error when an insert fails; the transactions committed before stay. Any thread that may
// use the connection; reads Settings for the sort texts.
TGenerateCollectionResult GenerateCollection(TFbConnection* AConnection, const TGenerateCollectionOptions& AOptions,
    const std::function<void(qint64)>& AProgress = {});
