#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

class QPrinter;
class QWidget;

// Prints the pages of a prepared report (the printer's page range when it has one) onto
// its full paper. Returns an empty text on success, else the message for the user.
QString PrintReport(const TPreparedReport& AReport, QPrinter& APrinter);

// Prints on the system's default printer without asking.
QString PrintReportOnDefaultPrinter(const TPreparedReport& AReport);

// Shows the print dialog first. Returns false when the user closed it without printing;
// AError is set when printing failed.
bool PrintReportWithDialog(const TPreparedReport& AReport, QWidget* AParent, QString* AError);
