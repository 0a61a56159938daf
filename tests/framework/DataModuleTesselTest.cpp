/*
 * Checks the shared resource module TDMTessel as a freshly built object. Each image list must hold
 * drawn pixmaps at the list's size, and the fixed indexes that pickers rely on must hold. Each
 * grid style sheet may name only styles the module defines. Every export filter must cache, show
 * progress and never prompt, and the skin setting must signal only on a real change.
 */
#include "framework/DataModuleTessel.h"

#include <QDate>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A picture that failed to load renders as a fully transparent pixmap.
bool HasVisiblePixels(const QPixmap& APixmap)
{
    // Converting to QImage lets the alpha of each pixel be read. The scan stops at the first pixel
    // with any opacity, so an empty 0×0 pixmap yields false.
    const QImage Image = APixmap.toImage();
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (qAlpha(Image.pixel(X, Y)) > 0)
                return true;
    return false;
}

TEST(DataModuleTessel, ImageListsHoldDrawnPicturesAtTheirSize)
{
    TDMTessel Module;
    // The five drawn lists are checked together; ImageList16Temp is left out because it starts
    // empty.
    for (const TImageList* List : { &Module.MainImageList, &Module.ImageList16, &Module.ImageList32,
             &Module.ImageListStatus16, &Module.ImageListStatus32 }) {
        ASSERT_GT(List->Count(), 0) << List->Name().toStdString();
        for (int I = 0; I < List->Count(); ++I) {
            // Each pixmap must match its list's declared size exactly, not merely fit inside it.
            EXPECT_EQ(List->Pixmap(I).size(), List->Size()) << List->Name().toStdString() << ' ' << I;
            EXPECT_TRUE(HasVisiblePixels(List->Pixmap(I))) << List->Name().toStdString() << ' ' << I;
        }
    }
    // Pickers refer to these by number.
    EXPECT_EQ(Module.ImageList16.IndexOf(QStringLiteral("sort-descending")), 7);
    EXPECT_EQ(Module.ImageList16.IndexOf(QStringLiteral("sort-ascending")), 8);
    EXPECT_EQ(Module.ImageListStatus32.IndexOf(QStringLiteral("status-trade-on")), TDMTessel::siTradeOn);
    // Indexes out of range, one past the end here and negative below, give null results instead of
    // failing.
    EXPECT_TRUE(Module.ImageList16.Pixmap(Module.ImageList16.Count()).isNull());
    EXPECT_TRUE(Module.ImageList16.Icon(-1).isNull());
    // The temporary list starts empty yet already carries its 16×16 size.
    EXPECT_EQ(Module.ImageList16Temp.Count(), 0);
    EXPECT_EQ(Module.ImageList16Temp.Size(), QSize(16, 16));
}

TEST(DataModuleTessel, StyleSheetsReferToExistingStyles)
{
    TDMTessel Module;
    const QStringList Styles = Module.StyleNames();
    for (const char* Sheet : { "dbgTableView", "dbgBandTableView", "dbgCardView" }) {
        // An empty part means the sheet leaves that area unstyled; any non-empty part must name a
        // style listed by StyleNames.
        const TGridStyleSheet StyleSheet = Module.StyleSheet(QString::fromLatin1(Sheet));
        EXPECT_EQ(StyleSheet.Name, QString::fromLatin1(Sheet));
        for (const QString& Part :
            { StyleSheet.Background, StyleSheet.Content, StyleSheet.ContentEven, StyleSheet.ContentOdd,
                StyleSheet.Header, StyleSheet.Inactive, StyleSheet.IncSearch, StyleSheet.CaptionRow })
            EXPECT_TRUE(Part.isEmpty() || Styles.contains(Part)) << Sheet << ' ' << Part.toStdString();
    }
    EXPECT_EQ(Module.Style(QStringLiteral("csRowIncSearch")).Color, QColor(254, 177, 101));
    EXPECT_FALSE(Module.Style(QStringLiteral("csRowNone")).Color.isValid()); // font only
    EXPECT_EQ(Module.Style(QStringLiteral("csBlackSmall")).Font.pixelSize(), 9);
    EXPECT_TRUE(Module.Style(QStringLiteral("scVerticalGridGroup")).Font.bold());
    // An unknown name gives a style whose Name is empty instead of failing.
    EXPECT_TRUE(Module.Style(QStringLiteral("no such style")).Name.isEmpty());
}

TEST(DataModuleTessel, ExportFiltersNeverAskBeforeOverwriting)
{
    TDMTessel Module;
    // An empty filter list would pass this loop, so the named lookups below also confirm that
    // filters exist.
    for (const TReportExportFilter& Filter : Module.ExportFilters()) {
        EXPECT_TRUE(Filter.UseFileCache) << Filter.Name.toStdString();
        EXPECT_TRUE(Filter.ShowProgress) << Filter.Name.toStdString();
        EXPECT_FALSE(Filter.OverwritePrompt) << Filter.Name.toStdString();
    }
    const TReportExportFilter* Csv = Module.ExportFilter(QStringLiteral("frxCSVExport"));
    ASSERT_NE(Csv, nullptr);
    EXPECT_EQ(Csv->Options.value(QStringLiteral("Separator")).toString(), QStringLiteral(";"));
    ASSERT_NE(Module.ExportFilter(QStringLiteral("frxPDFExport")), nullptr);
    EXPECT_EQ(
        Module.ExportFilter(QStringLiteral("frxPDFExport"))->Options.value(QStringLiteral("Quality")).toInt(), 95);
    // Looking up a name the module does not define returns nullptr.
    EXPECT_EQ(Module.ExportFilter(QStringLiteral("frxNone")), nullptr);
}

TEST(DataModuleTessel, SkinAndDateFormat)
{
    TDMTessel Module;
    EXPECT_EQ(Module.SkinName(), QStringLiteral("Office2010Blue"));
    QSignalSpy Changed(&Module, &TDMTessel::SkinChanged);
    Module.SetSkinName(QStringLiteral("Office2010Black"));
    // The second call sets the name already in place, so the spy must count only the first change.
    Module.SetSkinName(QStringLiteral("Office2010Black"));
    EXPECT_EQ(Changed.count(), 1);
    // DateFormat writes year, month and day with zero-padded month and day.
    EXPECT_EQ(Module.DateFormat.FormatDate(QDate(2014, 2, 3)), QStringLiteral("2014-02-03"));
}

} // namespace
