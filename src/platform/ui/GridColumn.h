#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <limits>

class QAbstractItemModel;

// How a cell is edited, and for pictures and check boxes also how it is drawn.
enum class TGridEditorKind { Text, Memo, Integer, Float, Date, CheckBox, Combo, Lookup, Hyperlink, Picture };

// What the footer shows under a column.
enum class TGridFooterKind { None, Count, Sum };

// One column of a table view or one row of a card view, defined by the model field it
// shows. Plain data: the views copy it and keep their own state (order, width,
// visibility) from there on.
struct TGridColumn
{
    QString FieldName;
    QString Caption;
    int Width = 100; // table: column width; card picture row: width of the picture area (0: the whole card)
    bool Visible = true;
    // The user may show and hide it (listed in the column chooser); the technical
    // columns of a view (keys, sort keys) are not.
    bool Chooseable = true;
    bool Sortable = true;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Number format such as ",0.00;-,0.00" for Integer and Float values; empty: as is.
    QString DisplayFormat;
    TGridEditorKind EditorKind = TGridEditorKind::Text;
    TGridFooterKind FooterKind = TGridFooterKind::None;
    QString FooterFormat; // empty: the column's DisplayFormat
    int LineCount = 1; // card views: height of the row in text lines
    bool ReadOnly = false;
    // Integer editors: the lowest and highest value a user may type; the editor can also be
    // left empty. A keystroke that leaves the range is refused, a sign too where the lowest
    // value is not below zero.
    int MinValue = std::numeric_limits<int>::min() + 1;
    int MaxValue = std::numeric_limits<int>::max();
    // Editors that take typed text (text, memo, link, the typed line of a drop-down): the
    // most characters the field holds; a keystroke past it is refused. 0: no limit.
    int MaxLength = 0;
    // Combo editors: the values offered (free drop-down lists).
    QStringList PickItems;
    // Lookup editors: the list, its key field (the value stored) and the field shown.
    QPointer<QAbstractItemModel> LookupModel;
    QString LookupKeyField;
    QString LookupListField;
    // The model field the chosen key is stored in when the column shows a copy of the
    // list's text instead (a country name beside its ID); empty: the column's own field.
    QString LookupDataField;
    // An ellipsis button on the editor, beside its own drop-down, and what a click on it
    // does (the argument is the button's index: 1; 0 stands for the drop-down itself).
    // Empty: the editor has no button.
    std::function<void(int AButtonIndex)> OnEditorButtonClick;
    QString EditorButtonHint;
};

// Formats a number with a Delphi-style pattern: up to three sections separated by ";"
// (positive, negative, zero), "0" a digit always shown, "#" a digit shown when
// significant, "," anywhere in the digits turns on thousands grouping, "." the decimal
// point, any other character is literal, and so is any text in single or double quotes
// (a currency symbol such as "Rs." after the number). A negative section carries its
// own sign.
QString GridFormatFloat(const QString& AFormat, double AValue);
// The most decimals GridFormatFloat shows for AValue; -1 when AFormat shows no digits of
// it, or shows it as it comes (an empty format).
int GridFormatDecimals(const QString& AFormat, double AValue);

// The text a cell shows for a value: numbers through the column's display format,
// dates without a time of midnight, Booleans and pictures as nothing.
QString GridDisplayText(const TGridColumn& AColumn, const QVariant& AValue);

// Model column that shows a field: for a dataset model by field name, for any other
// model by the horizontal header's UserRole or, failing that, its display text
// (both without regard to case). -1 when the model has no such column.
int GridModelColumn(const QAbstractItemModel* AModel, const QString& AFieldName);
