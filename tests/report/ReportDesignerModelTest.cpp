/*
 * Tests of the report designer model, which builds, edits, saves and reopens report templates.
 * Each test drives the model only through its commands and then reads `Template()` back. Templates
 * are compared by their `WriteReportTemplate` bytes, reloaded with `LoadReportTemplate`, and laid
 * out with `TReportEngine::Prepare` to check where objects print. Undo and redo go through the
 * model's `UndoStack()`, whose clean state decides `IsModified()`. `SetSaveTarget` decides where
 * `Save` writes a template opened from a folder it may not write to.
 */
#include "platform/report/ReportDesignerModel.h"

#include "ReportTestSupport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplateWriter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to real
// content without a separate check.
QByteArray ReadAll(const QString& AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Band kinds in template order, so an ordering can be compared in one expectation.
std::vector<TReportBandKind> Kinds(const TReportTemplate& ATemplate)
{
    std::vector<TReportBandKind> result;
    for (const TReportBand& band : ATemplate.Bands)
        result.push_back(band.Kind);
    return result;
}

TEST(ReportDesignerModel, ANewTemplateIsAnEmptyA4PortraitPageWithArialTexts)
{
    TReportDesignerModel model;
    model.NewReport();
    EXPECT_TRUE(model.Template().Bands.empty());
    EXPECT_EQ(QSizeF(model.Template().Page.Width, model.Template().Page.Height), QSizeF(210, 297));
    EXPECT_EQ(model.Template().DataSetName, QStringLiteral("frDBDataset"));
    EXPECT_TRUE(model.FileName().isEmpty());
    EXPECT_FALSE(model.Save()) << "a template without a file needs Save As";
    // Positions snap to whole millimetres here: 3.4 rounds down to 3 and 2.6 rounds up to 3, as
    // the expected top-left (3, 3) shows.
    const TReportObject text = TReportDesignerModel::NewObject(TReportObjectKind::Text, QPointF(3.4, 2.6));
    EXPECT_EQ(text.Font.Family, QStringLiteral("Arial"));
    EXPECT_EQ(text.Font.PointSize, 10);
    EXPECT_EQ(text.Rect.topLeft(), QPointF(3, 3));
}

// A report made only through the designer's commands is saved, opened again and prints
// the same objects on the same pages.
TEST(ReportDesignerModel, ATemplateBuiltWithCommandsSavesReloadsAndPrints)
{
    TReportDesignerModel model;
    model.NewReport();
    // `AddBand` returns the index the band was given, not a count: the master band goes in at 0,
    // and later kinds are placed in front of it by kind.
    const int master = model.AddBand(TReportBandKind::MasterData, 6.3);
    model.AddBand(TReportBandKind::PageHeader, 8);
    const int title = model.AddBand(TReportBandKind::ReportTitle, 12);
    EXPECT_EQ(Kinds(model.Template()),
        std::vector<TReportBandKind>(
            { TReportBandKind::ReportTitle, TReportBandKind::PageHeader, TReportBandKind::MasterData }));
    EXPECT_EQ(title, 0);
    EXPECT_EQ(master, 0) << "the first band added";
    // After the title and the page header are inserted in front of it, the master band has shifted
    // from 0 to 2, and every later call must use that index. Its height of 6.3 was snapped to 6.
    const int masterNow = 2; // after the title and the page header
    EXPECT_EQ(model.Band(masterNow).Height, 6) << "snapped to the grid";

    // The field gets the dataset-qualified text and a default 30 by 5 rect. The point (0.4, 0.6)
    // snaps to (0, 1), which gives the rect (0, 1, 30, 5) checked below.
    const int name = model.AddField(masterNow, QStringLiteral("NAME"), QPointF(0.4, 0.6));
    const int country = model.AddField(masterNow, QStringLiteral("COU_NAME"), QPointF(60, 0));
    EXPECT_EQ(model.Object({ masterNow, name }).Text, QStringLiteral("[frDBDataset.\"NAME\"]"));
    EXPECT_EQ(model.Object({ masterNow, name }).Rect, QRectF(0, 1, 30, 5));
    model.SetObjectRect({ masterNow, name }, QRectF(0, 0, 55, 6));
    model.MoveObject({ masterNow, country }, masterNow, QPointF(70, 0));
    TReportObject bold = model.Object({ masterNow, country });
    bold.Font.Bold = true;
    bold.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    bold.Frame = rfBottom;
    model.SetObjectProperties({ masterNow, country }, bold);
    // A text placed in the title band and moved down into the page header.
    const int heading = model.AddObject(title, TReportDesignerModel::NewObject(TReportObjectKind::Text, QPointF(5, 2)));
    TReportObject headingText = model.Object({ title, heading });
    headingText.Text = QStringLiteral("Country");
    model.SetObjectProperties({ title, heading }, headingText);
    // Moving to band 1 returns the object's new reference, {1, 0}, because it becomes the first
    // object of the page header. The old reference into the title band is no longer valid.
    const TReportObjectRef moved = model.MoveObject({ title, heading }, 1, QPointF(70, 1));
    EXPECT_EQ(moved, TReportObjectRef({ 1, 0 }));
    EXPECT_TRUE(model.Template().Bands[0].Objects.empty());
    model.AddObject(1, TReportDesignerModel::NewObject(TReportObjectKind::Line, QPointF(0, 7)));
    TReportPageSetup page = model.Template().Page;
    page.MarginLeft = 20;
    page.Columns = 2;
    page.ColumnGap = 4;
    model.SetPageSetup(page);
    model.SetBandHeight(masterNow, 7);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("Built.vrpt"));
    // `SaveAs` also takes the template name from the file's base name, "Built", and marks the
    // state clean.
    model.SaveAs(fileName);
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(model.FileName(), fileName);
    EXPECT_EQ(model.Template().Name, QStringLiteral("Built"));

    const TReportTemplate reloaded = LoadReportTemplate(fileName);
    // The layout is checked on both the in-memory template and the reloaded one, so anything the
    // file fails to keep shows up as a difference in pages, not only in fields.
    ExpectSameTemplate(model.Template(), reloaded);
    const TReportTableSource source = CollectionLikeSource();
    const TPreparedReport built = TReportEngine::Prepare(model.Template(), source);
    const TPreparedReport report = TReportEngine::Prepare(reloaded, source);
    ExpectSamePages(built, report);

    // Below the title and the page header, 40 rows of 7 mm in two columns fit on one page.
    EXPECT_EQ(report.PageCount(), 1);
    const std::vector<TPlacedText> names = PlacedTextsStartingWith(report, QStringLiteral("Stamp "));
    ASSERT_EQ(names.size(), 40u);
    // x is the 20 mm left margin. y is 10 plus the 12 mm title and the 8 mm page header, where the
    // first master row starts; the rect keeps the 55 by 6 size set earlier.
    EXPECT_EQ(names[0].Rect, QRectF(20, 10 + 12 + 8, 55, 6));
    const std::vector<TPlacedText> headings = PlacedTextsStartingWith(report, QStringLiteral("Country"));
    ASSERT_EQ(headings.size(), 1u);
    // The heading was moved to (70, 1) in the page header. With the 20 mm margin that gives x 90,
    // and y is 1 mm below the 10 + 12 at which the page header starts.
    EXPECT_EQ(headings[0].Rect, QRectF(90, 10 + 12 + 1, 30, 5));
    const std::vector<TPlacedText> countries = PlacedTextsStartingWith(report, QStringLiteral("Austria"));
    ASSERT_EQ(countries.size(), 20u);
    // The country field sits at 70 in the band, so with the 20 mm margin it prints at x 90 on the
    // first master row.
    EXPECT_EQ(countries[0].Rect.topLeft(), QPointF(90, 10 + 12 + 8));
    for (const TReportItem& item : report.Pages[0].Items) {
        if (item.Kind == TReportObjectKind::Text) {
            // Style indexes point into the report's shared style list. Every text placed here came
            // from `NewObject` or `AddField`, so each should resolve to Arial.
            EXPECT_EQ(report.Styles.at(size_t(item.Style)).Font.Family, QStringLiteral("Arial")) << "new texts";
        }
    }
}

TEST(ReportDesignerModel, BandsTakeTheirPlaceByKindAndGroupsNest)
{
    TReportDesignerModel model;
    const std::vector<std::pair<TReportBandKind, int>> steps {
        { TReportBandKind::MasterData, 0 },
        { TReportBandKind::Summary, 1 },
        { TReportBandKind::GroupHeader, 0 }, // outer group
        { TReportBandKind::GroupFooter, 2 },
        { TReportBandKind::GroupHeader, 1 }, // inner group: after the outer header
        { TReportBandKind::GroupFooter, 3 }, // its footer before the outer footer
        { TReportBandKind::PageFooter, 5 },
        { TReportBandKind::ReportTitle, 0 },
        { TReportBandKind::PageHeader, 1 },
    };
    for (const auto& [kind, expected] : steps) {
        SCOPED_TRACE(int(kind));
        // Traced: master 0; summary after it at 1; outer header before master at 0; outer footer
        // after master at 2; inner header inside the outer one at 1; inner footer at 3, ahead of
        // the outer footer; page footer at 5, before the summary; title at 0; page header at 1.
        EXPECT_EQ(model.AddBand(kind, 5), expected);
    }
}

// Each command is one undo step: undoing gives back exactly the template before it,
// redoing exactly the one after it.
TEST(ReportDesignerModel, EveryCommandUndoesAndRedoesExactly)
{
    TReportDesignerModel model;
    // Opening the shipped template makes its loaded state the clean one, which is why
    // `IsModified()` is false again once every step is undone.
    model.SetTemplate(LoadReportTemplate(QStringLiteral(VELORA_RESOURCE_DIR "/Reports/List.vrpt")),
        QStringLiteral(VELORA_RESOURCE_DIR "/Reports/List.vrpt"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Saving later goes into the temporary folder, so the shipped file is never overwritten.
    model.SetSaveTarget(SaveReportIntoFolder(folder.path()));
    // Band 2, object 0 of the shipped template; several steps below edit this same object so their
    // undo entries stack on it.
    const TReportObjectRef first { 2, 0 };
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "add band", [&] { model.AddBand(TReportBandKind::Summary, 10); } },
        { "add field", [&] { model.AddField(4, QStringLiteral("QUANTITY"), QPointF(3, 1)); } },
        { "add picture", [&] { model.AddObject(4, TReportDesignerModel::NewObject(TReportObjectKind::Picture, {})); } },
        { "move", [&] { model.MoveObject(first, 2, QPointF(2, 1)); } },
        { "move to another band",
            [&] {
                model.MoveObject({ 4, 0 }, 0, QPointF(100, 2));
            } },
        { "resize", [&] { model.SetObjectRect(first, QRectF(2, 1, 20, 4)); } },
        { "properties",
            [&] {
                TReportObject object = model.Object(first);
                object.Text = QStringLiteral("changed");
                object.Font.Italic = true;
                object.Fill = QColor(Qt::yellow);
                model.SetObjectProperties(first, object);
            } },
        { "resize band", [&] { model.SetBandHeight(2, 9); } },
        { "band properties",
            [&] {
                TReportBand band = model.Band(2);
                band.CanBreak = false;
                model.SetBandProperties(2, band);
            } },
        { "delete object",
            [&] {
                model.RemoveObject({ 1, 3 });
            } },
        { "page setup",
            [&] {
                TReportPageSetup page = model.Template().Page;
                std::swap(page.Width, page.Height);
                model.SetPageSetup(page);
            } },
        { "delete band", [&] { model.RemoveBand(1); } },
    };
    QSignalSpy changed(&model, &TReportDesignerModel::Changed);
    // `states[i]` is the template before step i and `states[i + 1]` the one after it. Undo and
    // redo are checked against these snapshots byte for byte.
    std::vector<QByteArray> states { WriteReportTemplate(model.Template()) };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const int before = model.UndoStack()->count();
        step();
        EXPECT_EQ(model.UndoStack()->count(), before + 1);
        states.push_back(WriteReportTemplate(model.Template()));
        // A step that left the bytes equal would make its undo check pass trivially, so each step
        // must be seen to change something.
        EXPECT_NE(states.back(), states[states.size() - 2]) << "the step changed nothing";
    }
    EXPECT_EQ(changed.count(), int(steps.size()));
    EXPECT_TRUE(model.IsModified());
    // The `i-- > 0` form counts down to 0 without wrapping the unsigned index past zero.
    for (size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE(std::string("undo ") + steps[i].first);
        model.UndoStack()->undo();
        EXPECT_EQ(WriteReportTemplate(model.Template()), states[i]);
    }
    EXPECT_FALSE(model.IsModified());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(std::string("redo ") + steps[i].first);
        model.UndoStack()->redo();
        EXPECT_EQ(WriteReportTemplate(model.Template()), states[i + 1]);
    }
    // Saved, the last state is the clean one; undoing from there is a change again.
    ASSERT_TRUE(model.Save());
    EXPECT_FALSE(model.IsModified());
    model.UndoStack()->undo();
    EXPECT_TRUE(model.IsModified());
}

TEST(ReportDesignerModel, TypingIntoOneObjectIsOneUndoStep)
{
    TReportDesignerModel model;
    const int band = model.AddBand(TReportBandKind::MasterData, 5);
    const int object = model.AddObject(band, TReportDesignerModel::NewObject(TReportObjectKind::Text, {}));
    const QByteArray empty = WriteReportTemplate(model.Template());
    for (const char* typed : { "N", "Na", "Nam", "Name" }) {
        TReportObject changed = model.Object({ band, object });
        changed.Text = typed;
        model.SetObjectProperties({ band, object }, changed, QStringLiteral("text"));
    }
    // The undo count is 3: adding the band, adding the object, and one step for all four texts.
    // Consecutive edits with the same "text" key on the same object merge into the earlier step.
    EXPECT_EQ(model.UndoStack()->count(), 3);
    TReportObject bold = model.Object({ band, object });
    bold.Font.Bold = true;
    model.SetObjectProperties({ band, object }, bold, QStringLiteral("bold"));
    // A different key starts a new step even on the same object.
    EXPECT_EQ(model.UndoStack()->count(), 4) << "another property is another step";
    model.UndoStack()->undo();
    EXPECT_FALSE(model.Object({ band, object }).Font.Bold);
    EXPECT_EQ(model.Object({ band, object }).Text, QStringLiteral("Name"));
    model.UndoStack()->undo();
    // The second undo removes the whole merged typing step at once, giving back the template as it
    // was before "N".
    EXPECT_EQ(WriteReportTemplate(model.Template()), empty);
    model.UndoStack()->redo();
    EXPECT_EQ(model.Object({ band, object }).Text, QStringLiteral("Name"));
}

// Templates shipped in the program's folder may not be writable: saving one lands in the
// user's folder under the same name, and the program's file stays as it was.
TEST(ReportDesignerModel, ATemplateFromTheProgramFolderIsSavedIntoTheUserFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("Program/Resource/Reports")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("User/Reports")));
    const QString programFile = base.filePath(QStringLiteral("Program/Resource/Reports/List.vrpt"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELORA_RESOURCE_DIR "/Reports/List.vrpt"), programFile));
    const QByteArray shipped = ReadAll(programFile);
    // The file and its folder are made read-only to stand for a folder the program cannot write
    // to.
    QFile::setPermissions(programFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(base.filePath(QStringLiteral("Program/Resource/Reports")),
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString userFolder = base.filePath(QStringLiteral("User/Reports"));

    TReportDesignerModel model;
    model.SetSaveTarget(SaveReportIntoFolder(userFolder));
    model.Open(programFile);
    const QString userFile = QDir(userFolder).filePath(QStringLiteral("List.vrpt"));
    // Opening from outside the user folder points the save target at a file of the same name in
    // the user folder.
    EXPECT_EQ(model.SaveTarget(), userFile);
    model.SetBandHeight(2, 8);
    QSignalSpy renamed(&model, &TReportDesignerModel::FileNameChanged);
    // The save goes to the user copy, and the model adopts that file name, which emits
    // `FileNameChanged` once.
    ASSERT_TRUE(model.Save());
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(model.FileName(), userFile);
    EXPECT_FALSE(model.IsModified());
    EXPECT_EQ(ReadAll(programFile), shipped);
    EXPECT_EQ(LoadReportTemplate(userFile).Bands[2].Height, 8);

    // Opened from the user's folder, it is saved in place.
    model.Open(userFile);
    EXPECT_EQ(model.SaveTarget(), userFile);
    // Write access is given back so `QTemporaryDir` can remove the folder when it goes out of
    // scope.
    QFile::setPermissions(base.filePath(QStringLiteral("Program/Resource/Reports")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ReportDesignerModel, FailuresLeaveTheDocumentAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString broken = folder.filePath(QStringLiteral("Broken.vrpt"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only an opening root element is written, so the file cannot be parsed.
        file.write("<velora-report version=\"1\">");
    }
    TReportDesignerModel model;
    model.AddBand(TReportBandKind::MasterData, 5);
    const QByteArray before = WriteReportTemplate(model.Template());
    // A failed `Open` throws before it replaces anything, so the template, its modified flag and
    // the one-entry undo stack all survive.
    EXPECT_THROW(model.Open(broken), EReportError);
    EXPECT_EQ(WriteReportTemplate(model.Template()), before);
    EXPECT_TRUE(model.IsModified());
    EXPECT_EQ(model.UndoStack()->count(), 1);

    // A group header still without its condition cannot be saved; the edit stays unsaved.
    model.AddBand(TReportBandKind::GroupHeader, 5);
    // The failed `SaveAs` leaves no file behind and does not adopt the new name, so the document
    // still has no file.
    EXPECT_THROW(model.SaveAs(folder.filePath(QStringLiteral("Group.vrpt"))), EReportError);
    EXPECT_TRUE(model.IsModified());
    EXPECT_TRUE(model.FileName().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Group.vrpt"))));
}

} // namespace
