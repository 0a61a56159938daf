#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TFbConnection;

// Which downloaded fields go into the collection. Every switch is on unless the user
// turned it off in the review; FbDescription is never offered and stays on.
struct TNimboImportFields
{
    bool FbName = true;
    bool FbCountry = true;
    bool FbSeries = true;
    bool FbMichelNo = true;
    bool FbStanleyNo = true;
    bool FbIssuedYear = true;
    bool FbIssuedDate = true;
    bool FbExpiryYear = true;
    bool FbExpiryDate = true;
    bool FbFormat = true;
    bool FbEmission = true;
    bool FbPerforation = true;
    bool FbPrintingType = true;
    bool FbSize = true;
    bool FbColor = true;
    bool FbDenomination = true;
    bool FbPrintRun = true;
    bool FbKeywords = true;
    bool FbDescription = true;

    // The switch of a field code of cdsImportStampFields ("01" to "22"); null for a code
    // that has none.
    bool* Switch(const QString& ACode);
    bool SwitchOf(const QString& ACode) const;
};

// The offered fields in their fixed order: code and caption.
struct TNimboImportFieldInfo
{
    const char* Code;
    const char* Caption;
};
const QList<TNimboImportFieldInfo>& NimboImportFieldInfos();
// Captions of the offered fields whose switch is off, in the fixed order.
QStringList IgnoredFieldCaptions(const TNimboImportFields& AFields);

// An import-table year ("1975", "", "19x5") as the collection's INTEGER: null when it is
// empty or not a whole number.
QVariant ImportYearValue(const QVariant& AText);
// A date of the import table ("yyyy-mm-dd"): null for 4 characters or fewer (a year
// alone) and for text that is not a real date.
QVariant ImportDateValue(const QVariant& AText);

struct TNimboImportResult
{
    bool Ok = false;
    int Inserted = 0; // records committed
    qint64 FirstId = 0; // ID of the first new record (0 when none)
    QString ErrorText; // the whole message for the user when the import failed
};

// Inserts every row AImportTable shows (its filter and order as they stand) as a new
// record of the collection on AConnection: the switched-on columns, the catalogue
// number, catalogue codes and picture always, the derived columns of every writer, and
// a keyword link for each number of KEYWORDS_ID that AKeywordsSys (system keywords with
// ID and UNIQUE_NUMBER) holds. ACountries (ID, NAME) gives COU_NAME; without it the
// row's own COU_NAME is taken. Records and links go in one transaction: on any failure
// nothing of this import remains, and the import table keeps its rows. A value that
// does not convert (an empty catalogue number, a year that is no number, a date that is
// no date) is written as NULL, so one odd row never fails the whole import.
// The caller brings the index statistics up to date afterwards. AProgress (optional) is
// told the number of rows prepared so far. AFormName names the window in the message.
// User-interface thread (it uses datasets).
TNimboImportResult ImportNimboRows(TFbConnection& AConnection, TDataSet* AImportTable,
    const TNimboImportFields& AFields, const TDataSet* ACountries, const TDataSet* AKeywordsSys,
    const QString& AFormName, const std::function<void(int)>& AProgress = {});
