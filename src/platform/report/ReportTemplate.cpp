/*
 * Turns template XML into a TReportTemplate and checks the rules a template must keep before it is
 * used. TTemplateReader walks the document with one QXmlStreamReader. Read checks the root and the
 * version and hands each page and band element to its reader, and ReadBand hands each child to the
 * reader of its object kind. The typed attribute helpers read the element the stream stands on and
 * turn any bad value into an EReportError through Damaged. Once the stream is done, the same
 * ReportTemplateBrokenRule that saving uses judges the whole template, so a file that parses can
 * still be refused. LoadReportTemplate adds file opening and a size cap around
 * ParseReportTemplate, and ReportTemplateCanAddBand allows only band counts that the broken-rule
 * check accepts.
 */
#include "platform/report/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// What is wrong with a page, as a phrase; empty when nothing is.
QString BrokenPageRule(const TReportPageSetup& APage)
{
    // The largest paper a PDF file (200 inches) and so our printing take.
    constexpr qreal MaxPageLength = 5080;
    if (APage.Width > MaxPageLength || APage.Height > MaxPageLength)
        return QStringLiteral("the page is %1 × %2 mm, but a page can be at most %3 mm (200 inches) wide and high, "
                              "the largest a PDF file or printer takes")
            .arg(APage.Width)
            .arg(APage.Height)
            .arg(MaxPageLength);
    // The column count is checked before the column width below divides by it, so a count of 0
    // never reaches that division.
    if (APage.Columns < 1 || APage.Columns > 20)
        return QStringLiteral("the page cannot have %1 columns").arg(APage.Columns);
    // Each direction must keep more than 10 mm between its margins: a 30 mm wide page with margins
    // of 10 and 10 leaves exactly 10 and is refused. The 20 mm minimum holds whatever the margins
    // are.
    if (APage.Width < 20 || APage.Height < 20 || APage.MarginLeft + APage.MarginRight >= APage.Width - 10
        || APage.MarginTop + APage.MarginBottom >= APage.Height - 10)
        return QStringLiteral("the page is too small for its margins");
    // The width left to one column once the margins and the gaps between columns are taken off. An
    // A4 page 210 wide with margins of 10, two columns and a gap of 5 gives (210 − 20 − 5) / 2 =
    // 92.5 mm.
    const qreal columnWidth
        = (APage.Width - APage.MarginLeft - APage.MarginRight - APage.ColumnGap * (APage.Columns - 1)) / APage.Columns;
    // With 20 columns and a gap of 5 on that page, (190 − 95) / 20 = 4.75 falls under 5 and the
    // page is refused.
    if (columnWidth < 5)
        return QStringLiteral("%1 columns do not fit on the page").arg(APage.Columns);
    return QString();
}

// Files with a higher version are refused whole rather than read in part; files without a version
// are called damaged.
constexpr int CurrentFormatVersion = 1;
const QString RootElement = QStringLiteral("velora-report");

// Reads one file; every fault becomes an EReportError naming the file and the line.
class TTemplateReader
{
public:
    // AName only labels the messages and becomes the template's Name; the XML comes from AXml
    // alone.
    TTemplateReader(const QByteArray& AXml, const QString& AName)
        : FXml(AXml)
        , FName(AName)
    { }

    TReportTemplate Read()
    {
        TReportTemplate result;
        result.Name = FName;
        // Without our root element it is somebody else's file, whatever else is wrong.
        if (!FXml.readNextStartElement() || FXml.name() != RootElement)
            throw EReportError(QStringLiteral("'%1' is not a Velora report template.").arg(FName));
        // An absent version reads as 0 and so is reported as missing; a value that is not a whole
        // number is reported by IntAttr instead.
        const int version = IntAttr(QStringLiteral("version"), 0);
        if (version < 1)
            Damaged(QStringLiteral("the format version is missing"));
        if (version > CurrentFormatVersion)
            throw EReportError(QStringLiteral(
                "The report template '%1' was made for a newer version of the program (format %2) and cannot be read.")
                                   .arg(FName)
                                   .arg(version));
        // An absent or empty dataset attribute keeps the struct's default name.
        const QString dataSet = Attr(QStringLiteral("dataset"));
        if (!dataSet.isEmpty())
            result.DataSetName = dataSet;

        bool hasPage = false;
        // readNextStartElement stops at the root's end tag or at an XML error. Children are taken
        // in file order, so bands keep that order and a second page element replaces the first.
        while (FXml.readNextStartElement()) {
            if (FXml.name() == QLatin1String("page")) {
                result.Page = ReadPage();
                hasPage = true;
            } else if (FXml.name() == QLatin1String("band")) {
                result.Bands.push_back(ReadBand());
            } else {
                Unknown();
            }
        }
        // This separates a loop that ended on broken XML from one that reached the end tag, and
        // reports the parser's own message.
        if (FXml.hasError())
            Damaged(FXml.errorString());
        if (!hasPage)
            Damaged(QStringLiteral("the page settings are missing"));
        // Runs only after all bands are read, because the rules count bands across the whole
        // template.
        CheckBands(result);
        return result;
    }

private:
    // The line number is the stream's current line, that of the element being read when the fault
    // is found.
    [[noreturn]] void Damaged(const QString& AWhat)
    {
        throw EReportError(QStringLiteral("The report template '%1' is damaged: %2 (line %3).")
                               .arg(FName, AWhat)
                               .arg(FXml.lineNumber()));
    }

    [[noreturn]] void Unknown() { Damaged(QStringLiteral("unknown element <%1>").arg(FXml.name())); }

    // An absent attribute reads as an empty string. Has tells an absent attribute from one that is
    // present but empty, which the typed readers need to pick their defaults.
    QString Attr(const QString& AName) const { return FXml.attributes().value(AName).toString(); }
    bool Has(const QString& AName) const { return FXml.attributes().hasAttribute(AName); }

    // Defaults pass through unchecked. A given value must parse as a finite number within ±10000,
    // so a value such as 1e9 is refused as damage.
    qreal RealAttr(const QString& AName, qreal ADefault)
    {
        if (!Has(AName))
            return ADefault;
        bool ok = false;
        const qreal value = Attr(AName).toDouble(&ok);
        if (!ok || !qIsFinite(value) || value < -10000 || value > 10000)
            Damaged(QStringLiteral("\"%1\" is not a length for %2").arg(Attr(AName), AName));
        return value;
    }

    // A length is a RealAttr that may not be below zero; coordinates such as x and y use RealAttr
    // directly and may be negative.
    qreal LengthAttr(const QString& AName, qreal ADefault)
    {
        const qreal value = RealAttr(AName, ADefault);
        if (value < 0)
            Damaged(QStringLiteral("%1 must not be negative").arg(AName));
        return value;
    }

    // toInt refuses fractions such as "1.5", stray characters and values beyond int, and each of
    // these is reported as damage.
    int IntAttr(const QString& AName, int ADefault)
    {
        if (!Has(AName))
            return ADefault;
        bool ok = false;
        const int value = Attr(AName).toInt(&ok);
        if (!ok)
            Damaged(QStringLiteral("\"%1\" is not a number for %2").arg(Attr(AName), AName));
        return value;
    }

    // Only the exact lowercase words count, so "True" or "1" is damage. The last line throws, so
    // nothing is returned after it.
    bool BoolAttr(const QString& AName, bool ADefault)
    {
        if (!Has(AName))
            return ADefault;
        const QString value = Attr(AName);
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        Damaged(QStringLiteral("\"%1\" is neither true nor false for %2").arg(value, AName));
    }

    // Any form QColor::fromString accepts is read, including "#rrggbb" and "#aarrggbb" as the
    // writer produces them.
    QColor ColorAttr(const QString& AName, const QColor& ADefault)
    {
        if (!Has(AName))
            return ADefault;
        const QColor color = QColor::fromString(Attr(AName));
        if (!color.isValid())
            Damaged(QStringLiteral("\"%1\" is not a colour for %2").arg(Attr(AName), AName));
        return color;
    }

    // Values are matched exactly against the keys, case included. An absent attribute gives
    // ADefault, and an unknown value throws.
    template <typename T> T Choice(const QString& AName, const std::map<QString, T>& AChoices, T ADefault)
    {
        if (!Has(AName))
            return ADefault;
        const auto it = AChoices.find(Attr(AName));
        if (it == AChoices.end())
            Damaged(QStringLiteral("\"%1\" is not a value for %2").arg(Attr(AName), AName));
        return it->second;
    }

    TReportPageSetup ReadPage()
    {
        TReportPageSetup page;
        // The named paper only gives the defaults for width and height, so an explicit width or
        // height overrides it. An unknown paper name is still damage.
        static const std::map<QString, QPageSize::PageSizeId> papers {
            { QStringLiteral("A3"), QPageSize::A3 },
            { QStringLiteral("A4"), QPageSize::A4 },
            { QStringLiteral("A5"), QPageSize::A5 },
            { QStringLiteral("Letter"), QPageSize::Letter },
            { QStringLiteral("Legal"), QPageSize::Legal },
        };
        const QSizeF paper
            = QPageSize::size(Choice(QStringLiteral("paper"), papers, QPageSize::A4), QPageSize::Millimeter);
        page.Width = LengthAttr(QStringLiteral("width"), paper.width());
        page.Height = LengthAttr(QStringLiteral("height"), paper.height());
        static const std::map<QString, bool> orientations { { QStringLiteral("portrait"), false },
            { QStringLiteral("landscape"), true } };
        // The swap comes after width and height are read, so a file stores the portrait form:
        // paper "A4" with orientation "landscape" gives 297 × 210.
        if (Choice(QStringLiteral("orientation"), orientations, false))
            std::swap(page.Width, page.Height);
        // Absent margins keep the struct's 10 mm defaults.
        page.MarginLeft = LengthAttr(QStringLiteral("margin-left"), page.MarginLeft);
        page.MarginTop = LengthAttr(QStringLiteral("margin-top"), page.MarginTop);
        page.MarginRight = LengthAttr(QStringLiteral("margin-right"), page.MarginRight);
        page.MarginBottom = LengthAttr(QStringLiteral("margin-bottom"), page.MarginBottom);
        page.Columns = IntAttr(QStringLiteral("columns"), 1);
        page.ColumnGap = LengthAttr(QStringLiteral("column-gap"), 0);
        // A page the program does not take (larger than any paper, margins wider than it)
        // is no damage to the file: CheckBands refuses it for what it is.
        FXml.skipCurrentElement();
        // Any child elements of page were skipped above without being checked.
        return page;
    }

    TReportBand ReadBand()
    {
        static const std::map<QString, TReportBandKind> kinds {
            { QStringLiteral("report-title"), TReportBandKind::ReportTitle },
            { QStringLiteral("page-header"), TReportBandKind::PageHeader },
            { QStringLiteral("group-header"), TReportBandKind::GroupHeader },
            { QStringLiteral("master-data"), TReportBandKind::MasterData },
            { QStringLiteral("group-footer"), TReportBandKind::GroupFooter },
            { QStringLiteral("page-footer"), TReportBandKind::PageFooter },
            { QStringLiteral("summary"), TReportBandKind::Summary },
        };
        // The kind is required, so the MasterData fallback given to Choice below is never used; an
        // unknown kind is still damage.
        if (!Has(QStringLiteral("kind")))
            Damaged(QStringLiteral("a band without kind"));
        TReportBand band;
        band.Kind = Choice(QStringLiteral("kind"), kinds, TReportBandKind::MasterData);
        band.Height = LengthAttr(QStringLiteral("height"), 0);
        band.CanBreak = BoolAttr(QStringLiteral("can-break"), false);
        band.Condition = Attr(QStringLiteral("condition"));
        band.StartNewPage = BoolAttr(QStringLiteral("start-new-page"), false);
        // Only an empty condition is caught here. A condition of spaces passes and is refused
        // later by ReportTemplateBrokenRule, which trims it.
        if (band.Kind == TReportBandKind::GroupHeader && band.Condition.isEmpty())
            Damaged(QStringLiteral("a group header without condition"));
        // The loop ends at the band's end tag. Each object reader must leave the stream just past
        // its own end tag, or this loop falls out of step.
        while (FXml.readNextStartElement()) {
            const auto name = FXml.name();
            if (name == QLatin1String("text"))
                band.Objects.push_back(ReadText());
            else if (name == QLatin1String("picture"))
                band.Objects.push_back(ReadPicture());
            else if (name == QLatin1String("line"))
                band.Objects.push_back(ReadLine());
            else if (name == QLatin1String("rect"))
                band.Objects.push_back(ReadRectangle());
            else
                Unknown();
        }
        return band;
    }

    // Shared by text, picture and rectangle objects, not lines. Frame width and colour default to
    // the struct's values, and an absent fill stays an invalid colour, meaning no fill.
    void ReadBox(TReportObject& AObject)
    {
        AObject.Name = Attr(QStringLiteral("name"));
        AObject.Rect = QRectF(RealAttr(QStringLiteral("x"), 0), RealAttr(QStringLiteral("y"), 0),
            LengthAttr(QStringLiteral("width"), 0), LengthAttr(QStringLiteral("height"), 0));
        AObject.Frame = ReadFrame();
        AObject.FrameWidth = LengthAttr(QStringLiteral("frame-width"), AObject.FrameWidth);
        AObject.FrameColor = ColorAttr(QStringLiteral("frame-color"), AObject.FrameColor);
        AObject.Fill = ColorAttr(QStringLiteral("fill"), QColor());
    }

    // Absent, empty or "none" gives no frame, and "all" gives every side. Otherwise a comma list
    // of side names is ORed together: "left, bottom" gives 1 | 8 = 9.
    int ReadFrame()
    {
        const QString text = Attr(QStringLiteral("frame"));
        if (text.isEmpty() || text == QLatin1String("none"))
            return rfNone;
        if (text == QLatin1String("all"))
            return rfAll;
        static const std::map<QString, int> sides {
            { QStringLiteral("left"), rfLeft },
            { QStringLiteral("top"), rfTop },
            { QStringLiteral("right"), rfRight },
            { QStringLiteral("bottom"), rfBottom },
        };
        int frame = rfNone;
        // Each piece is trimmed before lookup. An empty piece, as in "left,", or "all" inside a
        // list is damage, while a repeated side changes nothing.
        for (const QString& side : text.split(QLatin1Char(','))) {
            const auto it = sides.find(side.trimmed());
            if (it == sides.end())
                Damaged(QStringLiteral("\"%1\" is not a frame side").arg(side));
            frame |= it->second;
        }
        return frame;
    }

    TReportObject ReadText()
    {
        TReportObject object;
        object.Kind = TReportObjectKind::Text;
        ReadBox(object);
        // A present attribute replaces the family even when empty; an absent one keeps the struct
        // default.
        if (Has(QStringLiteral("font")))
            object.Font.Family = Attr(QStringLiteral("font"));
        object.Font.PointSize = RealAttr(QStringLiteral("font-size"), object.Font.PointSize);
        // Checked after reading, so the default of 10 also passes through the same range of 1 to
        // 500 points.
        if (object.Font.PointSize < 1 || object.Font.PointSize > 500)
            Damaged(QStringLiteral("the font size %1 is out of range").arg(object.Font.PointSize));
        object.Font.Bold = BoolAttr(QStringLiteral("bold"), false);
        object.Font.Italic = BoolAttr(QStringLiteral("italic"), false);
        object.Font.Underline = BoolAttr(QStringLiteral("underline"), false);
        static const std::map<QString, Qt::Alignment> horizontal {
            { QStringLiteral("left"), Qt::AlignLeft },
            { QStringLiteral("center"), Qt::AlignHCenter },
            { QStringLiteral("right"), Qt::AlignRight },
        };
        static const std::map<QString, Qt::Alignment> vertical {
            { QStringLiteral("top"), Qt::AlignTop },
            { QStringLiteral("center"), Qt::AlignVCenter },
            { QStringLiteral("bottom"), Qt::AlignBottom },
        };
        // The horizontal and vertical choices are ORed into one flag set; absent attributes give
        // left and top.
        object.Alignment = Choice(QStringLiteral("align"), horizontal, Qt::Alignment(Qt::AlignLeft))
            | Choice(QStringLiteral("valign"), vertical, Qt::Alignment(Qt::AlignTop));
        object.WordWrap = BoolAttr(QStringLiteral("wrap"), true);
        object.AutoGrow = BoolAttr(QStringLiteral("auto-grow"), false);
        object.HideIfEmpty = BoolAttr(QStringLiteral("hide-if-empty"), false);
        object.NumberFormat = Attr(QStringLiteral("number-format"));
        object.DateFormat = Attr(QStringLiteral("date-format"));
        object.TextColor = ColorAttr(QStringLiteral("color"), object.TextColor);
        // Reads up to the element's end tag and turns character references such as &#13; back into
        // the characters the writer escaped. Any child element inside the text is an error.
        object.Text = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (FXml.hasError())
            Damaged(FXml.errorString());
        return object;
    }

    TReportObject ReadPicture()
    {
        TReportObject object;
        object.Kind = TReportObjectKind::Picture;
        ReadBox(object);
        object.PictureField = Attr(QStringLiteral("field"));
        static const std::map<QString, TReportPictureFit> fits {
            { QStringLiteral("keep-aspect"), TReportPictureFit::KeepAspect },
            { QStringLiteral("stretch"), TReportPictureFit::Stretch },
            { QStringLiteral("center"), TReportPictureFit::Center },
        };
        object.Fit = Choice(QStringLiteral("fit"), fits, TReportPictureFit::KeepAspect);
        // Trimmed so that the writer's leading and trailing line breaks do not count; text of
        // whitespace only leaves the picture data empty.
        const QString data = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        if (FXml.hasError())
            Damaged(FXml.errorString());
        if (!data.isEmpty()) {
            // Line breaks and indentation inside the Base64 text are the XML's, not the data's.
            QByteArray base64 = data.toLatin1();
            base64.removeIf([](char AChar) { return AChar == ' ' || AChar == '\n' || AChar == '\r' || AChar == '\t'; });
            // With AbortOnBase64DecodingErrors any character outside the Base64 alphabet fails the
            // decoding, and the result's bool test reports that failure.
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                Damaged(QStringLiteral("the embedded picture is not Base64"));
            object.PictureData = *decoded;
        }
        return object;
    }

    TReportObject ReadLine()
    {
        TReportObject object;
        object.Kind = TReportObjectKind::Line;
        // Lines have no box: their two end points come straight from x1, y1, x2 and y2, and each
        // may be negative.
        const qreal x1 = RealAttr(QStringLiteral("x1"), 0), y1 = RealAttr(QStringLiteral("y1"), 0);
        const qreal x2 = RealAttr(QStringLiteral("x2"), 0), y2 = RealAttr(QStringLiteral("y2"), 0);
        object.Rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)); // not normalised: the line's direction
        // Here "width" is the stroke width, stored in FrameWidth, not a box width.
        object.FrameWidth = LengthAttr(QStringLiteral("width"), object.FrameWidth);
        object.FrameColor = ColorAttr(QStringLiteral("color"), object.FrameColor);
        // Child elements of a line are skipped without being checked.
        FXml.skipCurrentElement();
        return object;
    }

    TReportObject ReadRectangle()
    {
        TReportObject object;
        object.Kind = TReportObjectKind::Rectangle;
        ReadBox(object);
        // A rectangle without a frame attribute is framed on all sides, unlike other boxes. An
        // explicit frame of "none" still gives no frame, which is why the writer always writes
        // frame.
        if (!Has(QStringLiteral("frame")))
            object.Frame = rfAll;
        FXml.skipCurrentElement();
        return object;
    }

    void CheckBands(const TReportTemplate& ATemplate)
    {
        // A broken rule is reported as "cannot be used" without a line number, since it concerns
        // the whole template rather than one spot.
        const QString rule = ReportTemplateBrokenRule(ATemplate);
        if (!rule.isEmpty())
            throw EReportError(QStringLiteral("The report template '%1' cannot be used. %2").arg(FName, rule));
    }

    QXmlStreamReader FXml;
    QString FName;
};

} // namespace

// Parse messages name AFileName as given; only after a successful parse is Name replaced by the
// display name.
TReportTemplate LoadReportTemplate(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(
            QStringLiteral("Cannot open the report template '%1': %2.").arg(AFileName, file.errorString()));
    // A template is a few kilobytes; anything huge is not one of ours.
    constexpr qint64 maxSize = 64 * 1024 * 1024;
    // The 64 MiB cap is checked on the file size before any byte is read.
    if (file.size() > maxSize)
        throw EReportError(QStringLiteral("'%1' is not a Velora report template.").arg(AFileName));
    TReportTemplate result = ParseReportTemplate(file.readAll(), AFileName);
    result.Name = ReportTemplateDisplayName(AFileName);
    return result;
}

TReportTemplate ParseReportTemplate(const QByteArray& AXml, const QString& AName)
{
    // A fresh reader per call, so nothing carries over from one parse to the next.
    return TTemplateReader(AXml, AName).Read();
}

namespace {

int BandCount(const TReportTemplate& ATemplate, TReportBandKind AKind)
{
    return int(std::count_if(ATemplate.Bands.begin(), ATemplate.Bands.end(),
        [AKind](const TReportBand& ABand) { return ABand.Kind == AKind; }));
}

// The bands a template holds once at most, with their names in the rule's sentence.
const std::pair<TReportBandKind, const char*> SingleBands[] = {
    { TReportBandKind::ReportTitle, "report title" },
    { TReportBandKind::PageHeader, "page header" },
    { TReportBandKind::MasterData, "master data band" },
    { TReportBandKind::PageFooter, "page footer" },
    { TReportBandKind::Summary, "summary" },
};

} // namespace

// Follows the counting rules of ReportTemplateBrokenRule, so a band allowed here never breaks
// them. With two group headers and one group footer, one more footer may be added.
bool ReportTemplateCanAddBand(const TReportTemplate& ATemplate, TReportBandKind AKind)
{
    switch (AKind) {
    case TReportBandKind::GroupHeader:
        return true;
    case TReportBandKind::GroupFooter:
        return BandCount(ATemplate, TReportBandKind::GroupFooter) < BandCount(ATemplate, TReportBandKind::GroupHeader);
    default:
        return BandCount(ATemplate, AKind) == 0;
    }
}

// Checks in a fixed order and returns only the first broken rule: page, single bands, footer
// count, group conditions, then room for records.
QString ReportTemplateBrokenRule(const TReportTemplate& ATemplate)
{
    QString pageRule = BrokenPageRule(ATemplate.Page);
    if (!pageRule.isEmpty()) {
        // The page phrase starts in lowercase for use inside a sentence; here it becomes a
        // sentence of its own, so "the page is too small for its margins" turns into "The page is
        // too small for its margins.".
        pageRule[0] = pageRule[0].toUpper();
        return pageRule + QLatin1Char('.');
    }
    for (const auto& [kind, name] : SingleBands)
        if (BandCount(ATemplate, kind) > 1)
            return QStringLiteral("A report template holds one %1 at most.").arg(QLatin1String(name));
    if (BandCount(ATemplate, TReportBandKind::GroupFooter) > BandCount(ATemplate, TReportBandKind::GroupHeader))
        return QStringLiteral("A group footer needs a group header of its own, and this template has more group "
                              "footers than group headers.");
    for (const TReportBand& band : ATemplate.Bands)
        if (band.Kind == TReportBandKind::GroupHeader && band.Condition.trimmed().isEmpty())
            return QStringLiteral("A group header needs the field it groups by.");
    const TReportPageSetup& page = ATemplate.Page;
    qreal fixed = 0;
    for (const TReportBand& band : ATemplate.Bands)
        if (band.Kind == TReportBandKind::PageHeader || band.Kind == TReportBandKind::PageFooter)
            fixed += band.Height;
    // Only page header and footer heights count. On A4 with 10 mm margins the limit is 297 − 20 −
    // 5 = 272, so a header of 20 with a footer of 252 is already refused.
    if (fixed >= page.Height - page.MarginTop - page.MarginBottom - 5)
        return QStringLiteral("The page header and page footer must leave room on the page for the records.");
    return QString();
}

QString ReportTemplateDisplayName(const QString& AFileName)
{
    // fileName drops the folder first, so an extension inside a folder name is left alone. Removal
    // is case-sensitive, so ".VRPT" stays.
    QString name = QFileInfo(AFileName).fileName();
    name.remove(ReportTemplateExtension, Qt::CaseSensitive);
    return name;
}
