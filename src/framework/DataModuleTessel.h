#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDate;
class QSvgRenderer;

// A fixed-size list of pictures addressed by index, as buttons, grids and pickers use
// them. Each entry also has a name so that code can find a picture without magic numbers.
class TImageList
{
public:
    TImageList() = default;
    TImageList(const QString& AName, const QSize& ASize);

    QString Name() const { return FName; }
    QSize Size() const { return FSize; }
    int Count() const { return static_cast<int>(FPixmaps.size()); }
    // Renders an SVG picture at the list's size and appends it (a transparent picture
    // when the renderer holds none); returns its index. One renderer serves every list.
    int AddSvg(const QString& APictureName, QSvgRenderer& ARenderer);
    int Add(const QString& APictureName, const QPixmap& APixmap);
    void Clear();
    // A null pixmap / icon for an index out of range.
    QPixmap Pixmap(int AIndex) const;
    QIcon Icon(int AIndex) const;
    int IndexOf(const QString& APictureName) const;

private:
    QString FName;
    QSize FSize;
    QList<QPixmap> FPixmaps;
    QStringList FPictureNames;
};

// A named look for grid cells and rows. A style without colour ("font only") leaves the
// background to the grid.
struct TGridStyle
{
    QString Name;
    QColor Color; // invalid: keep the grid's own background
    QColor TextColor; // invalid: keep the grid's own text colour
    QFont Font;
};

// Which style a grid uses for each of its parts; names refer to TDMTessel::Style.
struct TGridStyleSheet
{
    QString Name;
    QString Background;
    QString Content;
    QString ContentEven;
    QString ContentOdd;
    QString Header;
    QString Inactive; // selection while the grid has no focus
    QString IncSearch; // the part that matches the incremental search
    QString CaptionRow; // card views: the caption row
};

// The look of group boxes and similar framed editors.
struct TEditStyle
{
    QString Name;
    bool Border = true;
    bool BoldText = false;
};

// Settings of one export filter of the report engine, kept as plain configuration: the
// report layer reads them when it offers and runs its exports.
struct TReportExportFilter
{
    QString Name; // "frxPDFExport" ...
    QString Format; // "PDF", "XLS" ...
    QString FileExtension; // without the dot
    bool UseFileCache = true;
    bool ShowProgress = true;
    bool OverwritePrompt = false;
    QVariantMap Options; // format-specific: "Quality", "Separator", "PicturesFormat" ...
};

// The program's own date format for dates written as text for its own use (web import).
struct TFormatSettings
{
    QLocale Locale = QLocale::system();
    QChar DateSeparator = QLatin1Char('-');
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd"); // QDate::toString syntax
    QString FormatDate(const QDate& ADate) const;
};

// The framework data module: skin, shared image lists, grid styles and style sheets,
// report export filter settings and the program's date format. Created once by main()
// before the other data modules and reached through the global DMTessel; tests create
// their own. User-interface thread only (it holds pixmaps).
class TDMTessel : public QObject
{
    Q_OBJECT
public:
    // Indexes of the pictures in MainImageList, ImageList16 and ImageList32. Grids and
    // pickers refer to ImageList16 entries 7 (descending) and 8 (ascending) by number.
    enum TImageIndex : int {
        iiAdd = 0,
        iiEdit,
        iiDelete,
        iiRefresh,
        iiSave,
        iiSearch,
        iiFilter,
        iiSortDescending, // 7
        iiSortAscending, // 8
        iiSelectAll,
        iiClearAll,
        iiDatabase,
        iiWebDownload,
        iiPrint,
        iiExport,
        iiSettings,
        iiHelp,
        iiClose,
    };
    // Indexes in ImageListStatus16 and ImageListStatus32.
    enum TStatusImageIndex : int { siHaveOff = 0, siWishOff, siTradeOff, siHaveOn, siWishOn, siTradeOn };

    explicit TDMTessel(QObject* AParent = nullptr);

    static QString DefaultSkinName() { return QStringLiteral("Office2010Blue"); }
    QString SkinName() const { return FSkinName; }
    void SetSkinName(const QString& ASkinName);

    TFormatSettings DateFormat;

    TImageList MainImageList;
    TImageList ImageList16;
    TImageList ImageList32;
    TImageList ImageListStatus16;
    TImageList ImageListStatus32;
    // Working lists that windows fill for their own use.
    TImageList MainImageListTemp;
    TImageList ImageList16Temp;
    TImageList ImageList32Temp;

    TEditStyle escGroupBox;
    TEditStyle escGroupBoxNoLines;

    // The style of that name; a style named "" (no colours, default font) when unknown.
    TGridStyle Style(const QString& AName) const;
    QStringList StyleNames() const { return FStyles.keys(); }
    TGridStyleSheet StyleSheet(const QString& AName) const;
    QStringList StyleSheetNames() const { return FStyleSheets.keys(); }

    const QList<TReportExportFilter>& ExportFilters() const { return FExportFilters; }
    // A filter by component name ("frxPDFExport") or null.
    const TReportExportFilter* ExportFilter(const QString& AName) const;

signals:
    void SkinChanged(const QString& ASkinName);

private:
    void CreateImageLists();
    void CreateStyles();
    void CreateExportFilters();

    QString FSkinName;
    QMap<QString, TGridStyle> FStyles;
    QMap<QString, TGridStyleSheet> FStyleSheets;
    QList<TReportExportFilter> FExportFilters;
};

// The one framework data module of the running program; set by main().
extern TDMTessel* DMTessel;
