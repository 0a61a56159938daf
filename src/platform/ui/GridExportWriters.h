#pragma once

#include "platform/ui/GridExportTable.h"

#include <QString>

// Writers of a computed grid table. Each writes the whole file under a temporary name
// and puts it in place only when complete, so a failure leaves an existing file as it
// was. They return an empty text on success, else the message for the user.

// An HTML page with one table: a header row of captions, then the rows; texts escaped.
QString WriteGridHtml(const TGridExportTable& ATable, const QString& AFileName, const QString& ATitle = QString());
// <grid><columns><column field caption/>...</columns><rows><row><cell field>text</cell>...
QString WriteGridXml(const TGridExportTable& ATable, const QString& AFileName);
// An XLSX workbook with one sheet: captions in the first row, displayed texts below.
QString WriteGridXlsx(const TGridExportTable& ATable, const QString& AFileName);
