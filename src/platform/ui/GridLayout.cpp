/*
 * Saves a table or card view's column layout (card rows for cards) to an INI section and reads it
 * back, skipping what it cannot use. Save erases the section, then writes one "Column." key per
 * column with its position, width and visibility, plus the keys of that view kind. Restore parses
 * those keys into a map by upper-case field name. It applies width and visibility field by field,
 * then rebuilds the order through StoredOrder so that fields the section lacks keep their place.
 * Both open the file inside BeginUpdate; only save writes and calls EndUpdate.
 */
#include "platform/ui/GridLayout.h"

#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

// Matched case-insensitively when reading, so "column.Name" counts too; the field name is whatever
// follows the prefix.
const QString ColumnPrefix = QStringLiteral("Column.");

struct TStoredColumn
{
    int Position = 0;
    int Width = 0;
    bool Visible = true;
};

// For example, position 3, width 120 and visible give "3,120,1", exactly the shape ReadColumns
// accepts back.
QString ColumnValue(int APosition, int AWidth, bool AVisible)
{
    return QStringLiteral("%1,%2,%3").arg(APosition).arg(AWidth).arg(AVisible ? 1 : 0);
}

// The stored columns of a section by field name (upper case); malformed lines skipped.
std::map<QString, TStoredColumn> ReadColumns(const TIniFile& AIni, const QString& ASection)
{
    // Keyed by upper-case name so lookups ignore case; when two keys name one field in different
    // case, emplace keeps the first one read.
    std::map<QString, TStoredColumn> columns;
    for (const QString& key : AIni.ReadSection(ASection)) {
        if (!key.startsWith(ColumnPrefix, Qt::CaseInsensitive))
            continue;
        const QStringList parts = AIni.ReadString(ASection, key, QString()).split(QLatin1Char(','));
        // A value with too few or too many parts, such as "3,120", is dropped whole rather than
        // half applied.
        if (parts.size() != 3)
            continue;
        bool okPosition = false, okWidth = false, okVisible = false;
        TStoredColumn column;
        column.Position = parts[0].trimmed().toInt(&okPosition);
        column.Width = parts[1].trimmed().toInt(&okWidth);
        // Any nonzero integer counts as visible, so "3,120,2" is read as visible.
        column.Visible = parts[2].trimmed().toInt(&okVisible) != 0;
        if (!okPosition || !okWidth || !okVisible)
            continue;
        columns.emplace(key.mid(ColumnPrefix.size()).toUpper(), column);
    }
    return columns;
}

// Field names in their stored order.
QStringList StoredOrder(const std::map<QString, TStoredColumn>& AColumns, const QStringList& AFields)
{
    // Only fields that are both stored and in AFields are sorted here; the stable sort keeps their
    // current view order when positions are equal.
    QList<std::pair<int, QString>> order;
    for (const QString& field : AFields) {
        const auto found = AColumns.find(field.toUpper());
        if (found != AColumns.end())
            order << std::make_pair(found->second.Position, field);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    QStringList fields;
    for (const auto& entry : order)
        fields << entry.second;
    // A field the section lacks (added to the design since) stays next to the field
    // it follows in the view now.
    QString previous;
    // For example, view order [A, B, C] with A stored at 1, B at 0 and C not stored: sorting gives
    // [B, A]. C follows B in the view, so it goes in after B, giving [B, C, A]. A missing first
    // field goes to the front.
    for (const QString& field : AFields) {
        if (AColumns.find(field.toUpper()) == AColumns.end())
            fields.insert(previous.isEmpty() ? 0 : fields.indexOf(previous) + 1, field);
        previous = field;
    }
    return fields;
}

QStringList SplitList(const QString& AText)
{
    QStringList list;
    // For example, "A; ;B;" gives [A, B]: empty and blank parts are dropped and the rest trimmed.
    for (const QString& part : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    }
    return list;
}

} // namespace

void SaveGridLayout(const TGridTableView& AView, const QString& AIniPath, const QString& ASection)
{
    if (AIniPath.isEmpty())
        return;
    TIniFile ini(AIniPath);
    ini.BeginUpdate();
    ini.EraseSection(ASection);
    // A column's position is its index in the visual order, or -1 if it is absent there, which
    // sorts it to the front on restore.
    const QStringList order = AView.VisualFieldOrder();
    for (int i = 0; i < AView.ColumnCount(); ++i) {
        const TGridColumn column = AView.Column(i);
        ini.WriteString(ASection, ColumnPrefix + column.FieldName,
            ColumnValue(order.indexOf(column.FieldName), column.Width, column.Visible));
    }
    // Written even when empty, so restore can tell an empty sort (key present) from a section that
    // has no sort keys.
    ini.WriteString(ASection, QStringLiteral("SortFields"), AView.SortFields().join(QLatin1Char(';')));
    ini.WriteString(ASection, QStringLiteral("SortAscFields"), AView.SortAscFields().join(QLatin1Char(';')));
    ini.WriteString(ASection, QStringLiteral("SortDescFields"), AView.SortDescFields().join(QLatin1Char(';')));
    ini.EndUpdate();
}

bool RestoreGridLayout(TGridTableView& AView, const QString& AIniPath, const QString& ASection)
{
    if (AIniPath.isEmpty())
        return false;
    // One read of the file for all the keys; nothing is written.
    TIniFile ini(AIniPath);
    ini.BeginUpdate();
    // A missing section returns false before anything in the view has been changed.
    if (!ini.SectionExists(ASection))
        return false;
    const auto stored = ReadColumns(ini, ASection);
    QStringList fields;
    for (int i = 0; i < AView.ColumnCount(); ++i)
        fields << AView.Column(i).FieldName;
    for (const QString& field : fields) {
        const auto found = stored.find(field.toUpper());
        if (found == stored.end())
            continue;
        // A stored width of zero or less keeps the design width; the stored visibility is applied
        // either way.
        if (found->second.Width > 0)
            AView.SetColumnWidth(field, found->second.Width);
        AView.SetColumnVisible(field, found->second.Visible);
    }
    // The order is rebuilt from the view's current visual order after widths and visibility are
    // set, so unstored fields stay beside their present neighbours.
    AView.SetVisualFieldOrder(StoredOrder(stored, AView.VisualFieldOrder()));
    // Sort lists are applied only when the SortFields key exists; if it is present but empty,
    // empty lists are passed.
    if (ini.ValueExists(ASection, QStringLiteral("SortFields"))) {
        AView.SetSortLists(SplitList(ini.ReadString(ASection, QStringLiteral("SortFields"), QString())),
            SplitList(ini.ReadString(ASection, QStringLiteral("SortAscFields"), QString())),
            SplitList(ini.ReadString(ASection, QStringLiteral("SortDescFields"), QString())));
    }
    return true;
}

void SaveGridLayout(const TGridCardView& AView, const QString& AIniPath, const QString& ASection)
{
    if (AIniPath.isEmpty())
        return;
    TIniFile ini(AIniPath);
    ini.BeginUpdate();
    ini.EraseSection(ASection);
    for (int i = 0; i < AView.ColumnCount(); ++i) {
        const TGridColumn row = AView.Column(i);
        // Card rows store their index in column order as the position; there is no separate visual
        // order here.
        ini.WriteString(ASection, ColumnPrefix + row.FieldName, ColumnValue(i, row.Width, row.Visible));
    }
    ini.WriteInteger(ASection, QStringLiteral("CardWidth"), AView.CardWidth());
    ini.EndUpdate();
}

bool RestoreGridLayout(TGridCardView& AView, const QString& AIniPath, const QString& ASection)
{
    if (AIniPath.isEmpty())
        return false;
    // One read of the file for all the keys; nothing is written.
    TIniFile ini(AIniPath);
    ini.BeginUpdate();
    if (!ini.SectionExists(ASection))
        return false;
    const auto stored = ReadColumns(ini, ASection);
    const QStringList fields = AView.RowFieldOrder();
    for (const QString& field : fields) {
        const auto found = stored.find(field.toUpper());
        if (found == stored.end())
            continue;
        // Unlike table columns, a stored width of zero is applied to a card row; only negative
        // widths are ignored.
        if (found->second.Width >= 0)
            AView.SetRowWidth(field, found->second.Width);
        AView.SetRowVisible(field, found->second.Visible);
    }
    AView.SetRowFieldOrder(StoredOrder(stored, fields));
    const int cardWidth = ini.ReadInteger(ASection, QStringLiteral("CardWidth"), 0);
    // An absent, zero or negative CardWidth keeps the view's current card width.
    if (cardWidth > 0)
        AView.SetCardWidth(cardWidth);
    return true;
}
