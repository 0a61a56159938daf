/*
 * Builds the framework module's shared resources when it is constructed. It registers the
 * library's compiled-in resources, then renders each action icon into three image lists and each
 * status icon into two. It then fills the grid-style and style-sheet maps by name and lists the
 * report export filters. The resources must be registered before CreateImageLists reads the
 * ":/framework/icons/" files. TImageList keeps pictures and their names in two parallel lists that
 * are appended and cleared together, so an index addresses both. The lookups Style, StyleSheet and
 * ExportFilter give an empty result for an unknown name.
 */
#include "framework/DataModuleTessel.h"

#include "platform/ui/UiFont.h"

#include <QDate>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

// Null until main() assigns the module; code reaching it earlier gets a null pointer.
TDMTessel* DMTessel = nullptr;

// Resources of a static library must be registered by hand; outside any namespace.
static void InitFrameworkResources()
{
    Q_INIT_RESOURCE(framework);
}

TImageList::TImageList(const QString& AName, const QSize& ASize)
    : FName(AName)
    , FSize(ASize)
{ }

int TImageList::AddSvg(const QString& APictureName, QSvgRenderer& ARenderer)
{
    // The pixmap takes the list's own size, and render() scales the SVG to fill it. One renderer
    // therefore yields 16- and 32-pixel pictures alike.
    QPixmap Pixmap(FSize);
    Pixmap.fill(Qt::transparent);
    // An invalid renderer, such as one whose file is absent, still adds a transparent entry. The
    // indexes that follow stay aligned with TImageIndex.
    if (ARenderer.isValid()) {
        QPainter Painter(&Pixmap);
        ARenderer.render(&Painter);
    }
    return Add(APictureName, Pixmap);
}

int TImageList::Add(const QString& APictureName, const QPixmap& APixmap)
{
    FPixmaps.append(APixmap);
    FPictureNames.append(APictureName);
    // The new entry is the last one: the first Add returns 0, the third returns 2.
    return Count() - 1;
}

void TImageList::Clear()
{
    FPixmaps.clear();
    FPictureNames.clear();
}

QPixmap TImageList::Pixmap(int AIndex) const
{
    // A negative or too-large index yields a null pixmap instead of an out-of-range access.
    return AIndex >= 0 && AIndex < Count() ? FPixmaps.at(AIndex) : QPixmap();
}

QIcon TImageList::Icon(int AIndex) const
{
    const QPixmap Picture = Pixmap(AIndex);
    return Picture.isNull() ? QIcon() : QIcon(Picture);
}

int TImageList::IndexOf(const QString& APictureName) const
{
    // Gives -1 when the name is absent, and the first position when a name was added twice.
    return static_cast<int>(FPictureNames.indexOf(APictureName));
}

QString TFormatSettings::FormatDate(const QDate& ADate) const
{
    // Only ShortDateFormat is used; Locale and DateSeparator play no part here.
    return ADate.toString(ShortDateFormat);
}

TDMTessel::TDMTessel(QObject* AParent)
    : QObject(AParent)
    , MainImageList(QStringLiteral("MainImageList"), QSize(32, 32))
    , ImageList16(QStringLiteral("ImageList16"), QSize(16, 16))
    , ImageList32(QStringLiteral("ImageList32"), QSize(32, 32))
    , ImageListStatus16(QStringLiteral("ImageListStatus16"), QSize(16, 16))
    , ImageListStatus32(QStringLiteral("ImageListStatus32"), QSize(32, 32))
    , MainImageListTemp(QStringLiteral("MainImageListTemp"), QSize(32, 32))
    , ImageList16Temp(QStringLiteral("ImageList16Temp"), QSize(16, 16))
    , ImageList32Temp(QStringLiteral("ImageList32Temp"), QSize(32, 32))
    , FSkinName(DefaultSkinName())
{
    setObjectName(QStringLiteral("DMTessel"));
    InitFrameworkResources();
    // escGroupBox has a border and plain text; escGroupBoxNoLines has no border and bold text.
    escGroupBox = { QStringLiteral("escGroupBox"), true, false };
    escGroupBoxNoLines = { QStringLiteral("escGroupBoxNoLines"), false, true };
    CreateImageLists();
    CreateStyles();
    CreateExportFilters();
}

void TDMTessel::SetSkinName(const QString& ASkinName)
{
    // Setting the current name again emits no SkinChanged.
    if (ASkinName == FSkinName)
        return;
    FSkinName = ASkinName;
    emit SkinChanged(FSkinName);
}

void TDMTessel::CreateImageLists()
{
    // In TImageIndex order.
    static const char* const Pictures[]
        = { "add", "edit", "delete", "refresh", "save", "search", "filter", "sort-descending", "sort-ascending",
              "select-all", "clear-all", "database", "web-download", "print", "export", "settings", "help", "close" };
    // The array's position is the picture's index. "sort-descending" is 8th (index 7) and so
    // matches iiSortDescending; reordering the array would shift every numbered reference.
    for (const char* Picture : Pictures) {
        const QString Name = QString::fromLatin1(Picture);
        QSvgRenderer Renderer(QStringLiteral(":/framework/icons/%1.svg").arg(Name));
        MainImageList.AddSvg(Name, Renderer);
        ImageList16.AddSvg(Name, Renderer);
        ImageList32.AddSvg(Name, Renderer);
    }
    // In TStatusImageIndex order.
    static const char* const StatusPictures[] = { "status-have-off", "status-wish-off", "status-trade-off",
        "status-have-on", "status-wish-on", "status-trade-on" };
    // The order here must stay siHaveOff through siTradeOn: the three "off" pictures at 0–2, then
    // the "on" ones at 3–5.
    for (const char* Picture : StatusPictures) {
        const QString Name = QString::fromLatin1(Picture);
        QSvgRenderer Renderer(QStringLiteral(":/framework/icons/%1.svg").arg(Name));
        ImageListStatus16.AddSvg(Name, Renderer);
        ImageListStatus32.AddSvg(Name, Renderer);
    }
}

void TDMTessel::CreateStyles()
{
    QFont Normal = UiFont();
    // A fixed pixel size keeps grid rows the same height whatever the screen's scaling. Bold and
    // Small are copies of this font, so they inherit it.
    Normal.setPixelSize(11);
    QFont Bold = Normal;
    Bold.setBold(true);
    QFont Small = Normal;
    Small.setPixelSize(9);

    // Windows' caption gradient colours have no counterpart in Qt's palette; these are
    // their usual values, light enough for black text.
    const QColor ActiveCaptionGradient(185, 209, 234);
    const QColor InactiveCaptionGradient(215, 228, 242);
    // The highlight colour is read once, at construction; a later change to the application
    // palette does not reach csRowSelection.
    const QColor HotLight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);

    const TGridStyle Styles[] = {
        { QStringLiteral("scWhite"), Qt::white, Qt::black, Normal },
        { QStringLiteral("csRowSelection"), HotLight, Qt::white, Normal },
        { QStringLiteral("csRowInactive"), QColor(242, 242, 242), QColor(), Normal },
        { QStringLiteral("csRowIncSearch"), QColor(254, 177, 101), QColor(), Normal },
        { QStringLiteral("csRowSortField"), QColor(242, 242, 242), QColor(), Normal },
        { QStringLiteral("csRowNone"), QColor(), QColor(), Normal },
        { QStringLiteral("csGrey"), QColor(229, 229, 229), QColor(), Bold },
        { QStringLiteral("scBlackBold"), Qt::white, QColor(), Bold },
        { QStringLiteral("scCardCaptions"), ActiveCaptionGradient, QColor(), Normal },
        { QStringLiteral("scCardDetails"), InactiveCaptionGradient, QColor(), Normal },
        { QStringLiteral("csRed"), QColor(255, 151, 151), QColor(), Normal },
        { QStringLiteral("csGreen"), QColor(187, 242, 181), QColor(), Normal },
        { QStringLiteral("csBlackSmall"), QColor(), QColor(), Small },
        { QStringLiteral("scVerticalGridGroup"), ActiveCaptionGradient, QColor(), Bold },
    };
    // Keyed by name; a second style with the same name would replace the first.
    for (const TGridStyle& Style : Styles)
        FStyles.insert(Style.Name, Style);

    const QString White = QStringLiteral("scWhite");
    const QString Inactive = QStringLiteral("csRowInactive");
    const QString IncSearch = QStringLiteral("csRowIncSearch");
    // Field order is Name, Background, Content, ContentEven, ContentOdd, Header, Inactive,
    // IncSearch, CaptionRow. Both table views use white for every part up to Header.
    FStyleSheets.insert(QStringLiteral("dbgTableView"),
        { QStringLiteral("dbgTableView"), White, White, White, White, White, Inactive, IncSearch, QString() });
    FStyleSheets.insert(QStringLiteral("dbgBandTableView"),
        { QStringLiteral("dbgBandTableView"), White, White, White, White, White, Inactive, IncSearch, QString() });
    // The card view leaves even, odd, header and incremental-search parts empty, and gives its
    // caption row csRowSortField.
    FStyleSheets.insert(QStringLiteral("dbgCardView"),
        { QStringLiteral("dbgCardView"), White, White, QString(), QString(), QString(), Inactive, QString(),
            QStringLiteral("csRowSortField") });
}

TGridStyle TDMTessel::Style(const QString& AName) const
{
    // An unknown name yields a default-constructed style: empty name, invalid colours and a
    // default font.
    return FStyles.value(AName);
}

TGridStyleSheet TDMTessel::StyleSheet(const QString& AName) const
{
    // An unknown name yields a sheet whose style names are all empty.
    return FStyleSheets.value(AName);
}

void TDMTessel::CreateExportFilters()
{
    // UseFileCache, ShowProgress and OverwritePrompt keep the struct's defaults for every filter;
    // only Options differ.
    auto Add = [this](const char* AName, const char* AFormat, const char* AExtension, QVariantMap AOptions = {}) {
        TReportExportFilter Filter;
        Filter.Name = QString::fromLatin1(AName);
        Filter.Format = QString::fromLatin1(AFormat);
        Filter.FileExtension = QString::fromLatin1(AExtension);
        Filter.Options = std::move(AOptions);
        FExportFilters.append(Filter);
    };
    Add("frxPDFExport", "PDF", "pdf", { { QStringLiteral("Quality"), 95 } });
    Add("frxXLSExport", "XLS", "xls");
    Add("frxXMLExport", "XML", "xml");
    // Mail settings live in the filter's own settings file, not the system mail interface.
    Add("frxMailExport", "Mail", "", { { QStringLiteral("UseIniFile"), true }, { QStringLiteral("UseMAPI"), false } });
    Add("frxODSExport", "ODS", "ods");
    Add("frxODTExport", "ODT", "odt");
    Add("frxDBFExport", "DBF", "dbf");
    // BIFF and XLS both write ".xls", so the extension alone does not identify a filter.
    Add("frxBIFFExport", "BIFF", "xls");
    Add("frxHTMLExport", "HTML", "html",
        { { QStringLiteral("FixedWidth"), true }, { QStringLiteral("PicturesFormat"), QStringLiteral("PNG") } });
    Add("frxRTFExport", "RTF", "rtf", { { QStringLiteral("PicturesFormat"), QStringLiteral("PNG") } });
    Add("frxBMPExport", "BMP", "bmp");
    Add("frxJPEGExport", "JPEG", "jpg");
    Add("frxTIFFExport", "TIFF", "tif");
    Add("frxGIFExport", "GIF", "gif");
    Add("frxSimpleTextExport", "Text", "txt",
        { { QStringLiteral("Frames"), false }, { QStringLiteral("DeleteEmptyColumns"), true } });
    Add("frxCSVExport", "CSV", "csv",
        { { QStringLiteral("Separator"), QStringLiteral(";") }, { QStringLiteral("ForceQuotes"), false } });
}

const TReportExportFilter* TDMTessel::ExportFilter(const QString& AName) const
{
    // This is a linear search returning the first match. The pointer addresses the element inside
    // FExportFilters and stays usable only while that list is left unchanged.
    for (const TReportExportFilter& Filter : FExportFilters)
        if (Filter.Name == AName)
            return &Filter;
    return nullptr;
}
