/*
 * Turns a report template and a data source into a prepared report of pages holding positioned
 * items. TReportEngine::Prepare makes one TLayoutRun, whose Run compiles the bands, reorders the
 * records by their group keys through TOrderedSource, and then walks the records. On each record
 * it closes groups, opens headers and places the master band, ending with the footers and the
 * summary. PlaceBand puts each band at the cursor FY and splits it across columns and pages.
 * NewPage and FinishPage add the title, page header and page footer. FContext carries the current
 * record, line, page and sum scope into every expression, and FAggregates holds the running sums.
 */
#include "platform/report/ReportEngine.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"
#include "platform/report/ReportEvaluator.h"
#include "platform/report/ReportTextLayout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

namespace {

// Tolerance for comparing heights and positions, so rounding never pushes a band that fits exactly
// onto the next column.
constexpr qreal Epsilon = 0.001;

// The records of a source in the order the report prints them: the source's own order,
// or an order put on it.
class TOrderedSource : public IReportDataSource
{
public:
    // Keeps only a reference, so the source must outlive the run.
    explicit TOrderedSource(const IReportDataSource& ASource)
        : FSource(ASource)
    { }

    void SetOrder(std::vector<int> AOrder) { FOrder = std::move(AOrder); }

    int RecordCount() const override { return FSource.RecordCount(); }
    int FieldIndex(const QString& AFieldName) const override { return FSource.FieldIndex(AFieldName); }
    QVariant Value(int ARecord, int AField) const override
    {
        // With an order set, report row i reads source row FOrder[i], and rows out of range read
        // as -1. For example, the order {2, 0, 1} makes row 0 read source row 2. An empty order
        // reads rows as they are.
        if (!FOrder.empty())
            ARecord = ARecord >= 0 && ARecord < int(FOrder.size()) ? FOrder[size_t(ARecord)] : -1;
        return FSource.Value(ARecord, AField);
    }
    QString DisplayFormat(int AField) const override { return FSource.DisplayFormat(AField); }

private:
    const IReportDataSource& FSource;
    std::vector<int> FOrder;
};

// Group keys compare as the database orders them: empty values first, numbers and dates
// by value, texts by letters and then by case. Only texts that are equal to the letter
// compare equal, as a group ends wherever its key's text changes.
int CompareGroupKeys(const QVariant& ALeft, const QVariant& ARight)
{
    // Every integer and floating type maps to one number kind, so 2 and 2.0 compare by value.
    auto kind = [](const QVariant& AValue) {
        switch (AValue.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            return ftFloat;
        case QMetaType::QDate:
            return ftDate;
        case QMetaType::QDateTime:
            return ftDateTime;
        case QMetaType::QTime:
            return ftTime;
        default:
            return ftString;
        }
    };
    const TFieldType left = kind(ALeft);
    // Keys of two different kinds are both compared as texts.
    const TFieldType type = left == kind(ARight) ? left : ftString;
    const int c = CompareFieldValues(type, ALeft, ARight, TIndexOrder::Engine);
    // When the field comparison finds two non-null texts equal, QString::compare decides. Only
    // texts that are identical therefore give 0.
    if (c != 0 || type != ftString || ALeft.isNull() || ARight.isNull())
        return c;
    return QString::compare(ALeft.toString(), ARight.toString());
}

// Style indexes both FResult.Styles and FLayouts. Text is set only for text objects, and
// PictureField stays -1 unless a picture names a field.
struct TCompiledObject
{
    const TReportObject* Object = nullptr;
    int Style = 0;
    std::unique_ptr<TReportExpressionText> Text;
    int PictureField = -1;
};

// Condition is set only for group header bands.
struct TCompiledBand
{
    const TReportBand* Band = nullptr;
    std::vector<TCompiledObject> Objects;
    std::unique_ptr<TReportExpressionText> Condition;
};

// A band laid out at its own origin, ready to be put on a page.
struct TBandBlock
{
    std::vector<TReportItem> Items;
    qreal Height = 0;
};

class TLayoutRun
{
public:
    TLayoutRun(const TReportTemplate& ATemplate, const IReportDataSource& ASource, const std::atomic<bool>* ACancel,
        const TReportEngine::TProgress& AProgress, const QDateTime& ANow)
        : FTemplate(ATemplate)
        , FRows(ASource)
        , FSource(FRows)
        , FCancel(ACancel)
        , FProgress(AProgress)
    {
        // Expressions read through FRows, so they see records in group order rather than in the
        // handed-over order.
        FContext.Source = &FRows;
        FContext.Aggregates = &FAggregates;
        FContext.Now = ANow;
        FResult.Name = ATemplate.Name;
        const TReportPageSetup& page = ATemplate.Page;
        // For example, a 210 wide page with margins of 10 and 10, 2 columns and a gap of 5 gives
        // (210 - 20 - 5) / 2 = 92.5 per column.
        FColumnWidth
            = (page.Width - page.MarginLeft - page.MarginRight - page.ColumnGap * (page.Columns - 1)) / page.Columns;
    }

    TPreparedReport Run()
    {
        // Compile may stop early when cancelled; Cancelled() right after it turns that into a
        // cancelled result.
        Compile();
        if (Cancelled() || !OrderByGroups()) {
            FResult.Cancelled = true;
            return std::move(FResult);
        }
        NewPage();
        // Without a master data band no records are walked. Only the title, page bands, group
        // footers and summary print.
        const int count = FMaster ? FSource.RecordCount() : 0;
        const size_t levels = FGroups.size();
        // values and previous are swapped after each record, so previous holds the last record's
        // group texts without copying them.
        std::vector<QString> values(levels), previous(levels);
        for (int record = 0; record < count; ++record) {
            if (Cancelled()) {
                FResult.Cancelled = true;
                return std::move(FResult);
            }
            FContext.Record = record;
            for (size_t level = 0; level < levels; ++level)
                values[level] = FGroups[level].Header->Condition->Evaluate(FContext);
            // changed becomes the outermost level whose key differs, or levels when none does. On
            // the first record it stays 0, so every header prints. For example, keys going from
            // (A, 1) to (A, 2) give 1: the level 1 footer closes and the level 1 header opens.
            size_t changed = 0;
            if (record > 0) {
                changed = levels;
                for (size_t level = 0; level < levels; ++level)
                    if (values[level] != previous[level]) {
                        changed = level;
                        break;
                    }
                // Footers are evaluated on the previous record, the last one of the groups they
                // close.
                FContext.Record = record - 1;
                PlaceGroupFooters(changed);
                FContext.Record = record;
            }
            if (changed < levels)
                KeepHeadersWithFirstRow(changed);
            for (size_t level = changed; level < levels; ++level) {
                // StartNewPage turns the page only after the first record and only when the page
                // already holds data.
                if (FGroups[level].Header->Band->StartNewPage && record > 0 && !PageEmpty())
                    NewPage();
                // Scope 0 is the whole report and scope level + 1 is a group, so this restarts the
                // sums of this group and of every group inside it.
                FAggregates.ResetFrom(int(level) + 1);
                PlaceBand(*FGroups[level].Header, true);
                // Line counts rows within the innermost group just opened, starting from 1;
                // RecordNo counts through the whole report and never resets.
                FContext.Line = 0;
            }
            std::swap(values, previous);
            ++FContext.Line;
            ++FContext.RecordNo;
            // The row is added to the sums before its band is laid out, so the master row's totals
            // include itself.
            FAggregates.Add(FSource, record);
            PlaceBand(*FMaster, true);
        }
        if (count > 0) {
            FContext.Record = count - 1;
            // After the last record every group is closed, from the innermost to level 0, while
            // evaluating on that record.
            PlaceGroupFooters(0);
        }
        if (FSummary) {
            // The summary starts in the first column at the lowest point reached on the page and
            // spans the full width instead of one column.
            FColumn = 0;
            FY = FMaxY;
            PlaceBand(*FSummary, false);
        }
        FinishPage();
        ResolveTotalPages();
        return std::move(FResult);
    }

private:
    // The flag is only polled and guards no other data, so a relaxed load is enough.
    bool Cancelled() const { return FCancel && FCancel->load(std::memory_order_relaxed); }

    // A group gathers all of its records: rows come in the order they were handed over,
    // which need not keep a group's records together, so they are ordered by the group
    // keys first, outermost group first, and keep the handed-over order within a group.
    // False when cancelled meanwhile.
    bool OrderByGroups()
    {
        if (FGroups.empty() || !FMaster)
            return true;
        const int count = FRows.RecordCount();
        const size_t levels = FGroups.size();
        // Keys are computed once per record and level into one flat array at record * levels +
        // level. Cancellation is checked every 1024 records.
        std::vector<QVariant> keys(size_t(count) * levels);
        for (int record = 0; record < count; ++record) {
            if ((record & 1023) == 0 && Cancelled())
                return false;
            FContext.Record = record;
            for (size_t level = 0; level < levels; ++level)
                keys[size_t(record) * levels + level] = FGroups[level].Header->Condition->SortValue(FContext);
        }
        // After the keys are read, no record is current.
        FContext.Record = -1;
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        // The stable sort keeps the handed-over order among records whose keys are all equal.
        std::stable_sort(order.begin(), order.end(), [&keys, levels](int ALeft, int ARight) {
            for (size_t level = 0; level < levels; ++level) {
                const int c
                    = CompareGroupKeys(keys[size_t(ALeft) * levels + level], keys[size_t(ARight) * levels + level]);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
        FRows.SetOrder(std::move(order));
        return !Cancelled();
    }

    // Closes the groups from the innermost down to AFirstLevel; each footer's sums are
    // its own group's.
    void PlaceGroupFooters(size_t AFirstLevel)
    {
        // Counts down from the innermost level to AFirstLevel inclusive, skipping groups without a
        // footer. For example, with 3 groups and AFirstLevel 1, level 2 closes and then level 1.
        for (size_t level = FGroups.size(); level-- > AFirstLevel;)
            if (FGroups[level].Footer) {
                FContext.Scope = int(level) + 1;
                PlaceBand(*FGroups[level].Footer, true);
            }
        FContext.Scope = 0;
    }

    struct TGroup
    {
        TCompiledBand* Header = nullptr;
        TCompiledBand* Footer = nullptr;
    };

    // The compiled bands point into FTemplate's bands and objects and are owned by FBands. Group
    // headers and footers are collected in file order to be paired afterwards.
    void Compile()
    {
        const QString& dataSet = FTemplate.DataSetName;
        std::vector<TCompiledBand*> headers, footers;
        FBands.reserve(FTemplate.Bands.size());
        int objects = 0;
        for (const TReportBand& band : FTemplate.Bands) {
            auto compiled = std::make_unique<TCompiledBand>();
            compiled->Band = &band;
            for (const TReportObject& object : band.Objects) {
                // A template of many thousand objects takes a while to compile: Stop counts here too.
                if ((++objects & 4095) == 0 && Cancelled())
                    return;
                TCompiledObject item;
                item.Object = &object;
                item.Style = AddStyle(object);
                if (object.Kind == TReportObjectKind::Text)
                    item.Text = std::make_unique<TReportExpressionText>(
                        object.Text, dataSet, &FSource, object.NumberFormat, object.DateFormat, &FAggregates);
                if (object.Kind == TReportObjectKind::Picture && !object.PictureField.isEmpty()) {
                    // A picture field the dataset lacks throws EReportError, which leaves Prepare.
                    item.PictureField = FSource.FieldIndex(object.PictureField);
                    if (item.PictureField < 0)
                        throw EReportError(
                            QStringLiteral("The report uses the field \"%1\", which the dataset \"%2\" does not have.")
                                .arg(object.PictureField, dataSet));
                }
                compiled->Objects.push_back(std::move(item));
            }
            if (band.Kind == TReportBandKind::GroupHeader) {
                // A condition not starting with '[' is wrapped in brackets, so Customer becomes
                // [Customer].
                QString condition = band.Condition.trimmed();
                if (!condition.startsWith(QLatin1Char('[')))
                    condition = QLatin1Char('[') + condition + QLatin1Char(']');
                compiled->Condition = std::make_unique<TReportExpressionText>(condition, dataSet, &FSource);
            }
            // For the single bands, a later band of the same kind replaces an earlier one.
            switch (band.Kind) {
            case TReportBandKind::ReportTitle:
                FTitle = compiled.get();
                break;
            case TReportBandKind::PageHeader:
                FPageHeader = compiled.get();
                break;
            case TReportBandKind::PageFooter:
                FPageFooter = compiled.get();
                break;
            case TReportBandKind::Summary:
                FSummary = compiled.get();
                break;
            case TReportBandKind::MasterData:
                FMaster = compiled.get();
                break;
            case TReportBandKind::GroupHeader:
                headers.push_back(compiled.get());
                break;
            case TReportBandKind::GroupFooter:
                footers.push_back(compiled.get());
                break;
            }
            FBands.push_back(std::move(compiled));
        }
        // More footers than headers is an error; fewer leaves the outer groups without footers.
        if (footers.size() > headers.size())
            throw EReportError(QStringLiteral("The report template '%1' has a group footer without its group header.")
                                   .arg(FTemplate.Name));
        // Groups nest in file order; footers close them from the innermost outwards.
        for (TCompiledBand* header : headers)
            FGroups.push_back({ header, nullptr });
        // Footers pair with headers in reverse. For example, headers H1 and H2 with footers F1 and
        // F2 give F1 to H2 and F2 to H1. Headers H1 and H2 with the single footer F1 give F1 to H2
        // and leave H1 without one.
        for (size_t i = 0; i < footers.size(); ++i)
            FGroups[headers.size() - 1 - i].Footer = footers[i];
        // One scope per group plus one for the whole report.
        FAggregates.SetScopes(int(FGroups.size()) + 1);
    }

    // Every object gets its own style. FLayouts grows alongside it and holds a text layout only
    // for text objects.
    int AddStyle(const TReportObject& AObject)
    {
        TReportStyle style;
        style.Font = AObject.Font;
        style.TextColor = AObject.TextColor;
        style.Frame = AObject.Frame;
        style.FrameWidth = AObject.FrameWidth;
        style.FrameColor = AObject.FrameColor;
        style.Fill = AObject.Fill;
        style.Fit = AObject.Fit;
        style.Alignment = AObject.Alignment;
        style.NumberFormat = AObject.NumberFormat;
        FResult.Styles.push_back(style);
        FLayouts.push_back(AObject.Kind == TReportObjectKind::Text ? Layout(AObject.Font) : nullptr);
        return int(FResult.Styles.size()) - 1;
    }

    // Layouts are shared per equal font by linear search. The returned pointers stay valid as the
    // vector grows because each layout sits in its own unique_ptr.
    const TReportTextLayout* Layout(const TReportFont& AFont)
    {
        for (const auto& [font, layout] : FFontLayouts)
            if (font == AFont)
                return layout.get();
        FFontLayouts.emplace_back(AFont, std::make_unique<TReportTextLayout>(AFont));
        return FFontLayouts.back().second.get();
    }

    // Evaluates the band's texts on the current FContext. With AGrow, texts marked AutoGrow may
    // make the band taller; the page header and footer are laid out without it, so they keep their
    // height.
    TBandBlock LayoutBand(const TCompiledBand& ABand, bool AGrow)
    {
        TBandBlock block;
        block.Height = ABand.Band->Height;
        block.Items.reserve(ABand.Objects.size());
        for (const TCompiledObject& compiled : ABand.Objects) {
            const TReportObject& object = *compiled.Object;
            TReportItem item;
            item.Kind = object.Kind;
            item.Style = compiled.Style;
            item.Rect = object.Rect;
            if (object.Kind == TReportObjectKind::Text) {
                const QString text = compiled.Text->Evaluate(FContext);
                // A hidden empty text adds nothing and leaves the band height unchanged.
                if (object.HideIfEmpty && compiled.Text->ShowsNothing(FContext, text))
                    continue;
                bool whole = false;
                const bool number = compiled.Text->NumberValue(FContext, &item.Number, &whole);
                if (number) {
                    item.NumberKind = whole ? TReportNumberKind::Whole : TReportNumberKind::Fraction;
                    // Numbers may switch to a smaller derived style and are never word wrapped.
                    item.Style = NumberStyle(compiled.Style, text, item.Rect.width());
                }
                // The layout comes from item.Style, which may be the number's smaller style rather
                // than the object's own.
                const TReportTextLayout& layout = *FLayouts[size_t(item.Style)];
                const qreal needed
                    = layout.Layout(text, item.Rect.width(), object.Alignment, object.WordWrap && !number, item.Lines);
                // A grown text stretches the band to its bottom. Any other text keeps its box and
                // has its lines fitted into it.
                if (object.AutoGrow && AGrow && needed > item.Rect.height()) {
                    item.Rect.setHeight(needed);
                    block.Height = qMax(block.Height, item.Rect.bottom());
                } else {
                    FitLines(item, layout, needed, object.Alignment);
                }
            } else if (object.Kind == TReportObjectKind::Picture) {
                // A picture field is read only while a record is current. An empty result falls
                // back to the template's own picture, and an item with no picture, frame or fill
                // is dropped.
                if (compiled.PictureField >= 0 && FContext.Record >= 0)
                    item.Picture = FSource.Value(FContext.Record, compiled.PictureField).toByteArray();
                if (item.Picture.isEmpty())
                    item.Picture = object.PictureData;
                if (item.Picture.isEmpty() && object.Frame == rfNone && !object.Fill.isValid())
                    continue;
            }
            block.Items.push_back(std::move(item));
        }
        return block;
    }

    // A number is never wrapped or cut: a piece of it, or one with an ellipsis, reads as
    // another number. One wider than its box is set on one line in the largest size of its
    // font that fits; its neighbours and the band keep their places. Returns the style.
    int NumberStyle(int AStyle, const QString& AText, qreal ABoxWidth)
    {
        // The usable width is the box less the padding on both sides. A number that fits, or a box
        // with no usable width, keeps its style.
        const qreal inner = ABoxWidth - 2 * TReportTextLayout::PaddingX;
        const qreal natural = FLayouts[size_t(AStyle)]->TextWidth(AText);
        if (natural <= inner + Epsilon || inner <= 0)
            return AStyle;
        // Sizes step by the reference font's pixels, so each size is measured only once.
        TReportFont font = FResult.Styles[size_t(AStyle)].Font;
        int pixels = qMax(1, qRound(font.PointSize * ReportReferenceDpi / 72.0));
        // The size is first scaled by the width ratio. For example, 20 pixels with a text 150 wide
        // in an inner width of 100 starts at 13, and the loop then steps down until the text fits
        // or 1 pixel is reached.
        pixels = qMax(1, int(pixels * inner / natural));
        for (;; --pixels) {
            font.PointSize = pixels * 72.0 / ReportReferenceDpi;
            if (pixels == 1 || Layout(font)->TextWidth(AText) <= inner + Epsilon)
                break;
        }
        // Caches one derived style per source style and pixel size. A value of 0 means it is not
        // made yet, since a derived style is always appended after its source and so never has
        // index 0.
        int& style = FNumberStyles[{ AStyle, pixels }];
        if (style == 0) {
            TReportStyle smaller = FResult.Styles[size_t(AStyle)];
            smaller.Font = font;
            FResult.Styles.push_back(smaller);
            FLayouts.push_back(Layout(font));
            style = int(FResult.Styles.size()) - 1;
        }
        return style;
    }

    // A text that keeps its box: aligned vertically, lines that would leave the box dropped.
    static void FitLines(TReportItem& AItem, const TReportTextLayout& ALayout, qreal ANeeded, Qt::Alignment AAlignment)
    {
        // A text shorter than its box is moved down for bottom or centred alignment. For example,
        // a box 20 high with 12 needed and centred gets an offset of 4.
        const qreal height = AItem.Rect.height();
        qreal offset = 0;
        if (ANeeded < height) {
            if (AAlignment & Qt::AlignBottom)
                offset = height - ANeeded;
            else if (AAlignment & Qt::AlignVCenter)
                offset = (height - ANeeded) / 2;
        }
        // Drops trailing lines whose descent passes the box bottom less its padding, but always
        // keeps the first line.
        size_t keep = AItem.Lines.size();
        while (keep > 1
            && AItem.Lines[keep - 1].Baseline + ALayout.Descent() > height - TReportTextLayout::PaddingY + Epsilon)
            --keep;
        AItem.Lines.resize(keep);
        for (TReportTextLine& line : AItem.Lines)
            line.Baseline += offset;
    }

    // Parts of a block above ACut and the rest below it, the rest moved up to start at 0.
    std::pair<TBandBlock, TBandBlock> Split(TBandBlock&& ABlock, qreal ACut) const
    {
        // The part is exactly ACut high. Items wholly above it stay, items wholly below move up, a
        // straddling multi-line text is split between lines, and any other straddling item moves
        // whole to the top of the rest.
        TBandBlock part, rest;
        part.Height = ACut;
        for (TReportItem& item : ABlock.Items) {
            QRectF& rect = item.Rect;
            // Top and bottom are ordered first, since a rect's top may lie below its bottom.
            const qreal top = qMin(rect.top(), rect.bottom()), bottom = qMax(rect.top(), rect.bottom());
            if (bottom <= ACut + Epsilon) {
                part.Items.push_back(std::move(item));
            } else if (top >= ACut - Epsilon) {
                rect.translate(0, -ACut);
                rest.Height = qMax(rest.Height, bottom - ACut);
                rest.Items.push_back(std::move(item));
            } else if (item.Kind == TReportObjectKind::Text && item.Lines.size() > 1) {
                const TReportTextLayout& layout = *FLayouts[size_t(item.Style)];
                size_t keep = 0;
                while (keep < item.Lines.size() && top + item.Lines[keep].Baseline + layout.Descent() <= ACut + Epsilon)
                    ++keep;
                // When no line fits above the cut, or every line does, the text moves whole
                // instead of leaving an empty piece.
                if (keep == 0 || keep == item.Lines.size()) {
                    MoveToRestTop(std::move(item), rest);
                    continue;
                }
                TReportItem below = item;
                below.Lines.assign(item.Lines.begin() + qsizetype(keep), item.Lines.end());
                item.Lines.resize(keep);
                rect.setBottom(ACut);
                // Shifts the lower lines so the first of them sits where a box's first line would,
                // ascent plus padding from the top. The lower box is the original height less that
                // shift.
                const qreal shift = below.Lines.front().Baseline - layout.Ascent() - TReportTextLayout::PaddingY;
                for (TReportTextLine& line : below.Lines)
                    line.Baseline -= shift;
                below.Rect = QRectF(rect.left(), 0, rect.width(), bottom - top - shift);
                rest.Height = qMax(rest.Height, below.Rect.height());
                part.Items.push_back(std::move(item));
                rest.Items.push_back(std::move(below));
            } else {
                MoveToRestTop(std::move(item), rest);
            }
        }
        return { std::move(part), std::move(rest) };
    }

    static void MoveToRestTop(TReportItem&& AItem, TBandBlock& ARest)
    {
        const qreal top = qMin(AItem.Rect.top(), AItem.Rect.bottom());
        AItem.Rect.translate(0, -top);
        ARest.Height = qMax(ARest.Height, qMax(AItem.Rect.top(), AItem.Rect.bottom()));
        ARest.Items.push_back(std::move(AItem));
    }

    // Example: with a column width of 92.5 and a gap of 5, column 1 starts at MarginLeft + 97.5.
    // Bands not in columns always start at MarginLeft.
    qreal ColumnX(bool AInColumns) const
    {
        return FTemplate.Page.MarginLeft + (AInColumns ? FColumn * (FColumnWidth + FTemplate.Page.ColumnGap) : 0);
    }

    void Emit(TBandBlock&& ABlock, qreal AX, qreal AY)
    {
        std::vector<TReportItem>& items = FResult.Pages.back().Items;
        for (TReportItem& item : ABlock.Items) {
            item.Rect.translate(AX, AY);
            items.push_back(std::move(item));
        }
    }

    // Empty means the first column with nothing placed below its top yet.
    bool PageEmpty() const { return FColumn == 0 && FY <= FColumnTop + Epsilon; }

    void PlaceBand(const TCompiledBand& ABand, bool AInColumns)
    {
        // A band that fits is placed at FY. One that cannot break, is not at a column top and
        // would fit a whole column moves on unsplit. Anything else is split at the space left, and
        // the rest carries into the next column or page.
        TBandBlock block = LayoutBand(ABand, true);
        const qreal fullHeight = FPageDataHeight;
        for (;;) {
            const qreal available = FBottom - FY;
            if (block.Height <= available + Epsilon) {
                const qreal height = block.Height;
                Emit(std::move(block), ColumnX(AInColumns), FY);
                FY += height;
                FMaxY = qMax(FMaxY, FY);
                return;
            }
            const bool fresh = FY <= FColumnTop + Epsilon;
            if (!ABand.Band->CanBreak && !fresh && block.Height <= fullHeight + Epsilon) {
                NextColumnOrPage(AInColumns);
                continue;
            }
            // The space left is clamped at 0, since FY may already lie past FBottom.
            auto [part, rest] = Split(std::move(block), qMax<qreal>(0, available));
            if (part.Items.empty() && fresh) {
                // Not even a piece fits on an empty page: print it clipped rather than
                // turning pages for ever.
                part.Items = std::move(rest.Items);
                rest.Items.clear();
            }
            Emit(std::move(part), ColumnX(AInColumns), FY);
            // After a split, the column counts as full down to FBottom.
            FY = FBottom;
            FMaxY = FBottom;
            if (rest.Items.empty())
                return;
            NextColumnOrPage(AInColumns);
            block = std::move(rest);
        }
    }

    // A group header never ends a column alone: when the headers that start here and the
    // group's first row do not fit together, they start in the next column or page.
    void KeepHeadersWithFirstRow(size_t AFirstLevel)
    {
        // At the top of a column moving on cannot help, so nothing is measured.
        if (PageEmpty() || FY <= FColumnTop + Epsilon)
            return;
        qreal needed = 0;
        for (size_t level = AFirstLevel; level < FGroups.size(); ++level) {
            if (FGroups[level].Header->Band->StartNewPage)
                return; // it turns the page itself
            // These layouts only measure heights on the current record and are thrown away.
            needed += LayoutBand(*FGroups[level].Header, true).Height;
        }
        needed += LayoutBand(*FMaster, true).Height;
        // The headers and row move on only when they do not fit here but would fit in a fresh
        // column.
        if (needed > FBottom - FY + Epsilon && needed <= FPageDataHeight + Epsilon)
            NextColumnOrPage(true);
    }

    void NextColumnOrPage(bool AInColumns)
    {
        // Bands not in columns, and the last column, go on to a new page.
        if (AInColumns && FColumn + 1 < FTemplate.Page.Columns) {
            ++FColumn;
            FY = FColumnTop;
            return;
        }
        NewPage();
    }

    void NewPage()
    {
        // The previous page gets its footer before the new one starts. Page numbers count from 1.
        if (!FResult.Pages.empty())
            FinishPage();
        const TReportPageSetup& setup = FTemplate.Page;
        TReportPage page;
        page.Size = QSizeF(setup.Width, setup.Height);
        FResult.Pages.push_back(std::move(page));
        FContext.Page = int(FResult.Pages.size());
        FColumn = 0;
        FY = setup.MarginTop;
        const qreal footer = FPageFooter ? FPageFooter->Band->Height : 0;
        // FBottom reserves the page footer's fixed height above the bottom margin.
        FBottom = setup.Height - setup.MarginBottom - footer;
        // The title prints only on page 1 and is cut to the space above FBottom. The page header
        // is laid out without growth, so it keeps its height.
        if (FContext.Page == 1 && FTitle) {
            TBandBlock block = LayoutBand(*FTitle, true);
            const qreal height = qMin(block.Height, FBottom - FY);
            Emit(std::move(block), setup.MarginLeft, FY);
            FY += height;
        }
        if (FPageHeader) {
            TBandBlock block = LayoutBand(*FPageHeader, false);
            const qreal height = block.Height;
            Emit(std::move(block), setup.MarginLeft, FY);
            FY += height;
        }
        // Example: height 297, margins 10 and 10, footer 15 and header 20 give FBottom 272 and
        // data height 272 - 10 - 20 = 242, the space of a page without the title.
        FPageDataHeight = FBottom - setup.MarginTop - (FPageHeader ? FPageHeader->Band->Height : 0);
        FColumnTop = FY;
        FMaxY = FY;
    }

    void FinishPage()
    {
        // The footer sits at a fixed place above the bottom margin. Progress is then reported with
        // the number of pages finished so far.
        if (FPageFooter) {
            const TReportPageSetup& setup = FTemplate.Page;
            Emit(LayoutBand(*FPageFooter, false), setup.MarginLeft,
                setup.Height - setup.MarginBottom - FPageFooter->Band->Height);
        }
        if (FProgress)
            FProgress(int(FResult.Pages.size()));
    }

    // Texts that print the page count were laid out with a mark in its place.
    void ResolveTotalPages()
    {
        // Only the changed line is laid out again, without wrapping, to recompute its X, so
        // centred or right-aligned totals stay aligned; its box and height are not redone.
        const QString total = QString::number(FResult.PageCount());
        const QString& mark = TReportExpressionText::TotalPagesMark;
        for (TReportPage& page : FResult.Pages)
            for (TReportItem& item : page.Items) {
                if (item.Kind != TReportObjectKind::Text)
                    continue;
                for (TReportTextLine& line : item.Lines) {
                    if (!line.Text.contains(mark))
                        continue;
                    line.Text.replace(mark, total);
                    const TReportStyle& style = FResult.Styles[size_t(item.Style)];
                    std::vector<TReportTextLine> relaid;
                    FLayouts[size_t(item.Style)]->Layout(line.Text, item.Rect.width(), style.Alignment, false, relaid);
                    line.X = relaid.front().X;
                }
            }
    }

    const TReportTemplate& FTemplate;
    // Declared before FSource, which the constructor binds to it, because members are initialised
    // in declaration order.
    TOrderedSource FRows;
    const IReportDataSource& FSource; // FRows
    const std::atomic<bool>* FCancel;
    // Refers to the caller's callback, which lives for the length of the Prepare call.
    const TReportEngine::TProgress& FProgress;
    TReportAggregates FAggregates;
    TReportContext FContext;
    TPreparedReport FResult;

    std::vector<std::unique_ptr<TCompiledBand>> FBands;
    std::vector<std::pair<TReportFont, std::unique_ptr<TReportTextLayout>>> FFontLayouts;
    std::vector<const TReportTextLayout*> FLayouts; // per style
    std::map<std::pair<int, int>, int> FNumberStyles; // a style and a smaller pixel size: the style of numbers set so
    TCompiledBand* FTitle = nullptr;
    TCompiledBand* FPageHeader = nullptr;
    TCompiledBand* FPageFooter = nullptr;
    TCompiledBand* FSummary = nullptr;
    TCompiledBand* FMaster = nullptr;
    std::vector<TGroup> FGroups;

    qreal FColumnWidth = 0;
    int FColumn = 0;
    // FY is the cursor on the page. FColumnTop is the top of the data area below the page header.
    // FMaxY is the lowest point used on the page across all columns. FBottom is the top of the
    // footer area.
    qreal FY = 0;
    qreal FColumnTop = 0;
    qreal FMaxY = 0;
    qreal FBottom = 0;
    qreal FPageDataHeight = 0;
};

} // namespace

TPreparedReport TReportEngine::Prepare(const TReportTemplate& ATemplate, const IReportDataSource& ASource,
    const std::atomic<bool>* ACancel, const TProgress& AProgress, const QDateTime& ANow)
{
    // Each call makes its own run. Template errors thrown while compiling pass on to the caller.
    return TLayoutRun(ATemplate, ASource, ACancel, AProgress, ANow).Run();
}
