#pragma once

#include <QString>
#include <QVector>

// The rows of the details pane's grid, grouped in categories. Only where each field
// stands is written here: captions come from the table of collection fields, editor
// kinds and lookup lists from the Detail view's columns.

struct TDetailsCategory
{
    QString Name; // component name of the category row
    QString Caption;
    QStringList Fields; // the record columns shown under it, in order
    // The rows' captions, one per field, for a card that names its rows itself (the
    // multi-edit table's); the details pane's rows take DetailsRowCaption.
    QStringList RowCaptions = {};
};
// The Collection window's details pane.
const QVector<TDetailsCategory>& DetailsCategories();
// The read-only record card beside the multi-edit table: a list of its own, the
// description among the notes.
const QVector<TDetailsCategory>& MultiEditTableDetailsCategories();

// Component name of the row of a field: "vgDetails" and the field, the auto index as
// "vgDetailsINDEX_AUTO".
QString DetailsRowName(const QString& AFieldName);
// The caption of a field's row: the collection field's caption where the field is in that
// table (the country row shows COU_NAME, the field of COU_ID), else AViewCaption; the few
// fields the views do not show or name otherwise have their own.
QString DetailsRowCaption(const QString& AFieldName, const QString& AViewCaption);
// The same with the Detail view's caption of the field: what the Collection window's
// details pane shows, for the panes that show a record the same way.
QString DetailsRowCaption(const QString& AFieldName);
// Rows that a double click never opens.
bool DetailsRowNeverEdited(const QString& ARowName);

// The caption under the picture: the name, with the year in brackets when there is one;
// nothing without a name.
QString DetailsNameYear(const QString& AName, const QString& AYearText);
