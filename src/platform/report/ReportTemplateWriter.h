#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Writes a template in the format LoadReportTemplate reads: reading the written file gives
// back the same page, bands and objects. The template's Name is not stored; it is the
// file's name.
QByteArray WriteReportTemplate(const TReportTemplate& ATemplate);

// Writes the file atomically: the old file stays whole when writing fails. A template
// that would not load again is not written. Throws EReportError with a message naming
// the file and the cause.
void SaveReportTemplate(const TReportTemplate& ATemplate, const QString& AFileName);
