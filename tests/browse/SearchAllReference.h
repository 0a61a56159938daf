#pragma once

#include <QString>

// The search over all fields as the program has always written it, word for word: each
// text field and the record number compared from its start with ABegins, the catalogue
// numbers anywhere with AContains (both a LIKE pattern with its ESCAPE clause), without
// regard to case. The reference the tests hold the program's statements to.
inline QString SearchAllReference(const QString& ABegins, const QString& AContains)
{
    const QString a = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + ABegins;
    const QString b = QStringLiteral(" COLLATE UNICODE_CI LIKE ") + AContains;
    return QStringLiteral("((COL.NAME ") + a + QStringLiteral(") OR (COL.COU_NAME ") + a
        + QStringLiteral(") OR (COL.SERIES ") + a + QStringLiteral(") OR (COL.COLOR ") + a
        + QStringLiteral(") OR (COL.FORMAT ") + a + QStringLiteral(") OR (COL.EMISSION ") + a
        + QStringLiteral(") OR (COL.MICHEL_NUMBER ") + b + QStringLiteral(") OR (COL.STANLEY_GIBBONS_NUMBER ") + b
        + QStringLiteral(") OR (COL.SCOTT_NUMBER ") + b + QStringLiteral(") OR (COL.CATALOG_NUMBER ") + b
        + QStringLiteral(") OR (COL.INDEX_CUSTOM ") + a + QStringLiteral(") OR (COL.CUSTOM1 ") + a
        + QStringLiteral(") OR (COL.CUSTOM2 ") + a + QStringLiteral(") OR ((RIGHT('0000000' || COL.ID, 7)) ") + a
        + QStringLiteral(")) ");
}
