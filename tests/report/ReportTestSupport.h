#pragma once

#include "PdfText.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QRectF>
#include <QString>

#include <vector>

// A text item as it stands on a page: its lines joined with blanks.
struct TPlacedText
{
    int Page = 0; // from 0
    QString Text;
    QRectF Rect; // millimetres on the page
};

std::vector<TPlacedText> PlacedTexts(const TPreparedReport& AReport);
// The placed texts that begin with APrefix, in page and position order.
std::vector<TPlacedText> PlacedTextsStartingWith(const TPreparedReport& AReport, const QString& APrefix);

// The columns of the program's report dataset that our templates print, 40 records in
// two countries.
TReportTableSource CollectionLikeSource();

// Field by field, with the place of the first difference in the failure.
void ExpectSameTemplate(const TReportTemplate& AExpected, const TReportTemplate& AActual);
// Same pages: sizes, items, their places, lines, pictures and looks.
void ExpectSamePages(const TPreparedReport& AExpected, const TPreparedReport& AActual);
