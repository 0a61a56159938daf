#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

// A report template: the page, its bands and the objects on them, all lengths in
// millimetres. Templates are our own XML files; they hold layout and field references
// only, no script. A template is plain data: load it on any thread, share it read-only.

// The one file extension of report templates; lists of templates and the chooser's names
// are built on it.
inline const QString ReportTemplateExtension = QStringLiteral(".vrpt");

// A template or a report that cannot be used: the text is meant for the user.
class EReportError : public std::runtime_error
{
public:
    explicit EReportError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString())
        , FMessage(AMessage)
    { }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

enum class TReportBandKind { ReportTitle, PageHeader, GroupHeader, MasterData, GroupFooter, PageFooter, Summary };

enum class TReportObjectKind { Text, Picture, Line, Rectangle };

enum class TReportPictureFit { KeepAspect, Stretch, Center };

// Which sides of an object's box get a frame line.
enum TReportFrameSide { rfNone = 0, rfLeft = 1, rfTop = 2, rfRight = 4, rfBottom = 8, rfAll = 15 };

struct TReportFont
{
    QString Family = QStringLiteral("Liberation Sans");
    qreal PointSize = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const TReportFont& AOther) const
    {
        return Family == AOther.Family && PointSize == AOther.PointSize && Bold == AOther.Bold
            && Italic == AOther.Italic && Underline == AOther.Underline;
    }
};

struct TReportObject
{
    TReportObjectKind Kind = TReportObjectKind::Text;
    QString Name;
    QRectF Rect; // millimetres, relative to the band's top left corner

    // Text: the text with [expressions]; Qt::Alignment flags for the box.
    QString Text;
    TReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    bool AutoGrow = false; // the box grows downwards to take all of its text
    bool HideIfEmpty = false;
    QString NumberFormat; // "#,##0.00" style, for fractional numbers; empty: as they come
    QString DateFormat; // Qt date pattern; empty: the locale's short format
    QColor TextColor = Qt::black;

    int Frame = rfNone;
    qreal FrameWidth = 0.2; // millimetres
    QColor FrameColor = Qt::black;
    QColor Fill; // invalid: no fill

    // Picture: a field of the dataset, or the embedded bytes when the field is empty.
    QString PictureField;
    QByteArray PictureData;
    TReportPictureFit Fit = TReportPictureFit::KeepAspect;

    // Line: from Rect's top left to its bottom right, FrameWidth and FrameColor.
};

struct TReportBand
{
    TReportBandKind Kind = TReportBandKind::MasterData;
    qreal Height = 0; // millimetres
    // A band that does not fit into what is left of the page is cut at the page end
    // instead of being moved whole to the next page.
    bool CanBreak = false;
    // Group bands: the field whose change starts a new group, as [dataset."FIELD"].
    QString Condition;
    // Group headers: start each group on a new page (not the first one).
    bool StartNewPage = false;
    std::vector<TReportObject> Objects;
};

struct TReportPageSetup
{
    qreal Width = 210; // millimetres, already turned for landscape
    qreal Height = 297;
    qreal MarginLeft = 10;
    qreal MarginTop = 10;
    qreal MarginRight = 10;
    qreal MarginBottom = 10;
    int Columns = 1; // master data and group bands flow through this many columns
    qreal ColumnGap = 0;
};

struct TReportTemplate
{
    QString Name; // the file name without the extension
    QString DataSetName = QStringLiteral("frDBDataset");
    TReportPageSetup Page;
    std::vector<TReportBand> Bands; // in file order
};

// Reads a template file. Throws EReportError with a message that names the file and says
// what is wrong (not a report template, broken XML, an unknown element or value).
TReportTemplate LoadReportTemplate(const QString& AFileName);
TReportTemplate ParseReportTemplate(const QByteArray& AXml, const QString& AName = QString());

// Whether ATemplate can hold one more band of AKind: one report title, page header,
// master data band, page footer and summary each; any number of group headers; a group
// footer only for a group header that has none yet.
bool ReportTemplateCanAddBand(const TReportTemplate& ATemplate, TReportBandKind AKind);
// The rule of report templates that ATemplate breaks, as a sentence for the user; empty
// when it keeps them all. Loading and saving refuse a template that breaks one.
QString ReportTemplateBrokenRule(const TReportTemplate& ATemplate);

// The chooser's name of a template file: the file name with every occurrence of the
// template extension removed ("list.vrpt.vrpt" is "list").
QString ReportTemplateDisplayName(const QString& AFileName);
