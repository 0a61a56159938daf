// What the Collection window keeps between runs: its options in section "Collection"
// of General.ini, and the column layouts of its four views in the two layout files.

#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QGuiApplication>

namespace {

// Reads and writes the Collection window's options and its grid column layouts.
// LoadSaveLayoutSettings reads the options from the general user ini file into the detail panel,
// card views, view buttons and sort lists when given 1, and writes them back in one batch when
// given 0. LoadSaveGridLayouts moves each view's column layout between the views and the user or
// default layout file, according to its action code. Each step catches its own ini or standard
// exceptions, so stored settings cannot stop the window.
const QString Section = QStringLiteral("Collection");

// Splits on ';', then trims each item and drops any that are blank. For example, " NAME;
// ;COUNTRY;" gives ["NAME", "COUNTRY"], which is the form the sort lists are joined back into on
// save.
QStringList SplitList(const QString& AText)
{
    QStringList items;
    for (const QString& item : AText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    }
    return items;
}

} // namespace

// The action code 1 reads and 0 writes; any other value, or a missing Settings object, does
// nothing.
void TfrmVeloraCollection::LoadSaveLayoutSettings(int AAction)
{
    if ((AAction != 0 && AAction != 1) || !Settings)
        return;
    // Without a usable file the options read as their defaults and are not stored.
    TIniFile ini(Settings->IniGeneralUserSettings);
    if (AAction == 1) {
        const bool details = ini.ReadBool(Section, QStringLiteral("DETAILS"), true);
        panRightDetail->setVisible(details);
        acnShowDetail->setChecked(details);
        tvListCardDetails->SetCardAutoWidth(ini.ReadBool(Section, QStringLiteral("CARD1_AUTO_WIDTH"), false));
        tvListCardPicture->SetCardAutoWidth(ini.ReadBool(Section, QStringLiteral("CARD2_AUTO_WIDTH"), false));
        // The grid-line keys are numbered from the view index plus one, and a missing key means
        // lines are shown.
        for (int view = cvDetail; view <= cvCardPicture; ++view)
            SetGridLines(view, ini.ReadBool(Section, QStringLiteral("DETAIL%1_SHOW_GRID_LINES").arg(view + 1), true));
        SetIndicator(cvDetail, ini.ReadBool(Section, QStringLiteral("DETAIL1_SHOW_INDICATOR"), false));
        SetIndicator(cvDetailPicture, ini.ReadBool(Section, QStringLiteral("DETAIL2_SHOW_INDICATOR"), false));
        // With no stored keys the page sorts by NAME ascending and has no descending field.
        FSortFields
            = SplitList(ini.ReadString(Section, QStringLiteral("MAIN_DATASET_SORT_FIELDS"), QStringLiteral("NAME")));
        FSortAscFields = SplitList(
            ini.ReadString(Section, QStringLiteral("MAIN_DATASET_SORT_ASC_FIELDS"), QStringLiteral("NAME")));
        FSortDescFields
            = SplitList(ini.ReadString(Section, QStringLiteral("MAIN_DATASET_SORT_DESC_FIELDS"), QString()));

        // Every view button up, then the stored view down; a value outside the four
        // views leaves the designed view showing with no button down.
        for (QAction* button :
            { acnGridViewDetail, acnGridViewDetailPicture, acnGridViewCardDetailPicture, acnGridViewCardPicture })
            button->setChecked(false);
        // A missing VIEW key selects the Detail Picture view.
        const int view = ini.ReadInteger(Section, QStringLiteral("VIEW"), cvDetailPicture);
        if (view >= cvDetail && view <= cvCardPicture)
            SetActiveView(view);
        // Only the views from cvDetailPicture to cvCardPicture have a picture size. Their keys use
        // the view index itself, not index plus one. A stored size outside the small-to-large
        // range is ignored, and the view keeps its current size.
        for (int picture = cvDetailPicture; picture <= cvCardPicture; ++picture) {
            const int size = ini.ReadInteger(Section, QStringLiteral("PICTURE%1_SIZE").arg(picture), PictureSizeSmall);
            if (size >= PictureSizeSmall && size <= PictureSizeLarge)
                SetPictureSize(picture, size);
        }
        return;
    }

    // An empty file path writes nothing; reading an empty path still happens above and yields only
    // defaults.
    if (Settings->IniGeneralUserSettings.isEmpty())
        return;
    // A user folder that cannot take the file costs the options of this run, nothing more.
    try {
        ini.BeginUpdate();
        ini.WriteBool(Section, QStringLiteral("DETAILS"), !panRightDetail->isHidden());
        ini.WriteBool(Section, QStringLiteral("CARD1_AUTO_WIDTH"), tvListCardDetails->CardAutoWidth());
        ini.WriteBool(Section, QStringLiteral("CARD2_AUTO_WIDTH"), tvListCardPicture->CardAutoWidth());
        for (int view = cvDetail; view <= cvCardPicture; ++view)
            ini.WriteBool(Section, QStringLiteral("DETAIL%1_SHOW_GRID_LINES").arg(view + 1), GridLines(view));
        ini.WriteBool(Section, QStringLiteral("DETAIL1_SHOW_INDICATOR"), Indicator(cvDetail));
        ini.WriteBool(Section, QStringLiteral("DETAIL2_SHOW_INDICATOR"), Indicator(cvDetailPicture));
        ini.WriteString(Section, QStringLiteral("MAIN_DATASET_SORT_FIELDS"), FSortFields.join(QLatin1Char(';')));
        ini.WriteString(Section, QStringLiteral("MAIN_DATASET_SORT_ASC_FIELDS"), FSortAscFields.join(QLatin1Char(';')));
        ini.WriteString(
            Section, QStringLiteral("MAIN_DATASET_SORT_DESC_FIELDS"), FSortDescFields.join(QLatin1Char(';')));
        // The active view is stored as its index, which the read accepts only within the four
        // views.
        ini.WriteInteger(Section, QStringLiteral("VIEW"), FActiveView);
        for (int picture = cvDetailPicture; picture <= cvCardPicture; ++picture)
            ini.WriteInteger(Section, QStringLiteral("PICTURE%1_SIZE").arg(picture), qMax(0, PictureSize(picture)));
        ini.EndUpdate();
    } catch (const EIniError&) { }
}

// Each view gets its own section in a layout file, so the four layouts sit side by side in the
// same file.
QString TfrmVeloraCollection::GridLayoutSection(int AView)
{
    return QStringLiteral("frmVeloraCollection.") + CollectionViewName(AView);
}

void TfrmVeloraCollection::LoadSaveGridLayouts(int AAction)
{
    if (!Settings)
        return;
    // The wait cursor covers every save and restore in one call, including the failed ones.
    const TWaitCursor wait;
    const QString custom = Settings->IniGridUserSettings;
    const QString defaults = Settings->IniGridUserSettingsDefault;
    // Layout storage never stops the window: a view whose layout cannot be stored or
    // read keeps the layout it has.
    auto guarded = [](const std::function<void()>& AWork) {
        try {
            AWork();
        } catch (const std::exception&) { }
    };
    auto save = [this, &guarded](int AView, const QString& AFile) {
        guarded([&] {
            if (const ICollectionGridView* view = GridView(AView))
                view->SaveLayout(AFile, GridLayoutSection(AView));
        });
    };
    auto restore = [this, &guarded](int AView, const QString& AFile) {
        guarded([&] {
            if (ICollectionGridView* view = GridView(AView))
                view->RestoreLayout(AFile, GridLayoutSection(AView));
        });
    };
    // Action 0 saves all four views to the user file. Action 1 first saves the current layouts as
    // the defaults and then applies the user's stored ones, so the defaults file always holds the
    // layouts as built. Action 2 puts only the active view back to those defaults.
    switch (AAction) {
    case 0:
        for (int view = cvDetail; view <= cvCardPicture; ++view)
            save(view, custom);
        break;
    case 1:
        for (int view = cvDetail; view <= cvCardPicture; ++view)
            save(view, defaults);
        for (int view = cvDetail; view <= cvCardPicture; ++view)
            restore(view, custom);
        break;
    case 2:
        restore(FActiveView, defaults);
        // The footer is set again after a restore, because the restored layout may differ from
        // what the footer was shown for.
        SetFooterVisible();
        break;
    default:
        break;
    }
}
