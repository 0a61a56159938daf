/*
 * Tests the card view against a real dataset of stamp records. The fixture fills the dataset,
 * wraps it in a model watched by Qt's model tester, and shows a card view of three rows: a
 * picture, a two-line name and year, and a country, with ID as the key field. A subclass records
 * each row it paints, so tests can check that painting stays to the cards in sight and that each
 * picture is decoded once per row and size. Other tests cover hit testing, keyboard and mouse
 * moves of the current card and selection order, caption drags that reorder or hide rows, and
 * in-place editors writing through the model.
 */
#include "platform/ui/GridCardView.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Encodes a solid image of one colour as PNG bytes in memory, so a blob field or the picture cache
// gets real picture data without files; the size is 60 by 40 unless another is given.
QByteArray Png(const QColor& AColor, const QSize& ASize = QSize(60, 40))
{
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the cards it paints, so a test can see what a paint costs.
class TCountingCardView : public TGridCardView
{
public:
    // Holds the distinct rows painted since Paint() last cleared it, so a row painted twice is
    // counted once.
    std::set<int> Painted;
    // Counts every PaintCard call and is never cleared, so repeated paints of one row show up here
    // but not in Painted.
    int PaintCalls = 0;

protected:
    void PaintCard(QPainter& APainter, int ARow, const QRect& ARect) override
    {
        ++PaintCalls;
        Painted.insert(ARow);
        // Calls the real painting so that the picture cache and its decode count are used as in
        // normal drawing.
        TGridCardView::PaintCard(APainter, ARow, ARect);
    }
};

// A real dataset of ARows stamps with a picture each, shown by a card view of a given
// size in a shown window.
class GridCardViewTest : public ::testing::Test
{
protected:
    // Fill must run before Show: it builds the schema, appends and commits ARows records, and only
    // then creates the model and its tester over the filled dataset.
    void Fill(int ARows)
    {
        ds.setObjectName(QStringLiteral("tabCollectionList"));
        ds.AddFieldDef(QStringLiteral("ID"), ftInteger);
        ds.AddFieldDef(QStringLiteral("NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("NAME_YEAR"), ftString, 80);
        ds.AddFieldDef(QStringLiteral("COU_NAME"), ftString, 50);
        ds.AddFieldDef(QStringLiteral("IMAGE"), ftBlob);
        ds.CreateDataSet();
        // The loop shares these two encoded pictures among all rows, odd rows red and even rows
        // blue. So any decode count above two shows that the cache works per record, not per
        // distinct byte array.
        const QByteArray red = Png(Qt::red), blue = Png(Qt::blue);
        ds.DisableControls();
        for (int i = 0; i < ARows; ++i) {
            ds.Append();
            ds.FieldByName("ID")->SetAsInteger(i + 1);
            ds.FieldByName("NAME")->SetAsString(QStringLiteral("Stamp %1").arg(i + 1));
            // The year suffix is the row index modulo 100. For i = 4 the text is "Stamp 5 (194)".
            // COU_NAME is never set and stays empty for every record.
            ds.FieldByName("NAME_YEAR")->SetAsString(QStringLiteral("Stamp %1 (19%2)").arg(i + 1).arg(i % 100));
            ds.FieldByName("IMAGE")->SetValue(i % 2 ? red : blue);
            ds.Post();
        }
        ds.EnableControls();
        // Committing makes the appended records the baseline, so the edit test's ChangeCount and
        // UpdateStatus checks see only its own edits.
        ds.CommitUpdates();
        model = std::make_unique<TDataSetModel>(&ds);
        // With fatal reporting, the first breach of the item model contract aborts the test,
        // during filling checks and during every later model change.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Each call replaces the previous view, because assigning the unique_ptr destroys the old one.
    // So a loop of cases always starts from an unscrolled view with default card settings.
    void Show(int AWidth, int AHeight)
    {
        view = std::make_unique<TCountingCardView>();
        TGridColumn picture;
        picture.FieldName = QStringLiteral("IMAGE");
        picture.EditorKind = TGridEditorKind::Picture;
        picture.LineCount = 6;
        picture.Width = 100;
        view->AddRow(picture);
        TGridColumn name;
        name.FieldName = QStringLiteral("NAME_YEAR");
        name.Caption = QStringLiteral("Name & Year");
        name.LineCount = 2;
        view->AddRow(name);
        TGridColumn country;
        country.FieldName = QStringLiteral("COU_NAME");
        country.Caption = QStringLiteral("Country");
        view->AddRow(country);
        view->SetKeyFieldName(QStringLiteral("ID"));
        view->SetModel(model.get());
        // With no frame, nothing takes width or height from the viewport but its scroll bar.
        view->setFrameShape(QFrame::NoFrame);
        view->resize(AWidth, AHeight);
        view->show();
        // An ASSERT in a void helper returns only from Show. The calling test goes on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Paints the viewport now and returns the rows painted.
    std::set<int> Paint()
    {
        view->Painted.clear();
        // repaint paints at once, unlike update, so Painted is complete when it returns.
        view->viewport()->repaint();
        return view->Painted;
    }

    TDataSet ds;
    std::unique_ptr<TDataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<TCountingCardView> view;
};

// Every card row hit-tests to its own card and field, whatever the card width, the
// view width and the scroll position; the gaps between cards hit nothing.
TEST_F(GridCardViewTest, HitTestsLandOnTheRightCardAndRow)
{
    Fill(60);
    struct TCase
    {
        int ViewWidth;
        int CardWidth;
        bool AutoWidth;
        int ExpectedPerLine;
    };
    // Each case gives the view width, card width, auto width and the cards per line expected. A
    // 600-wide view with 150-wide cards fits 3. A 100-wide view, narrower than one card, still
    // shows 1. With auto width, 150 is stretched wider to fill the line.
    const TCase cases[] = { { 600, 150, false, 3 }, { 600, 400, false, 1 }, { 360, 150, false, 2 },
        { 100, 150, false, 1 }, { 600, 150, true, 3 } };
    for (const TCase& c : cases) {
        Show(c.ViewWidth, 400);
        view->SetCardWidth(c.CardWidth);
        view->SetCardAutoWidth(c.AutoWidth);
        const int viewportWidth = view->viewport()->width();
        EXPECT_EQ(view->CardsPerLine(), c.ExpectedPerLine) << c.ViewWidth << " " << c.CardWidth;
        if (c.AutoWidth) {
            EXPECT_GT(view->CardSize().width(), c.CardWidth);
        }
        // The scroll offsets are the top, an arbitrary middle offset and the bottom. The maximum
        // is read when the list is built, after the card width is set.
        for (int scroll : { 0, 137, view->verticalScrollBar()->maximum() }) {
            view->verticalScrollBar()->setValue(scroll);
            for (int row : { 0, 1, 2, 7, 31, 59 }) {
                const QRect card = view->CardRect(row);
                // Cards scrolled fully out of the viewport are skipped, since hit testing takes
                // viewport points.
                if (!card.intersects(view->viewport()->rect()))
                    continue;
                // Points are taken one pixel inside each corner; QRect's bottomRight is the last
                // pixel of the card.
                EXPECT_EQ(view->HitTest(card.topLeft() + QPoint(1, 1)).Row, row);
                EXPECT_EQ(view->HitTest(card.bottomRight() - QPoint(1, 1)).Row, row);
                for (const char* field : { "IMAGE", "NAME_YEAR", "COU_NAME" }) {
                    const QRect rowRect = view->CardRowRect(row, QString::fromLatin1(field));
                    ASSERT_FALSE(rowRect.isEmpty());
                    EXPECT_TRUE(card.contains(rowRect));
                    // Each row rect is tested at its centre and both corners, so adjacent rows of
                    // a card must not share a pixel.
                    for (const QPoint& point : { rowRect.center(), rowRect.topLeft(), rowRect.bottomRight() }) {
                        const TGridCardHit hit = view->HitTest(point);
                        EXPECT_EQ(hit.Row, row) << field << " scroll " << scroll;
                        EXPECT_EQ(hit.FieldName, QString::fromLatin1(field)) << " scroll " << scroll;
                    }
                }
                // Just right of and below the card lies the gap to the next one.
                if (card.right() + 2 < viewportWidth) {
                    // The gap check on the right is skipped for a card whose right edge is within
                    // two pixels of the viewport's edge.
                    EXPECT_EQ(view->HitTest(QPoint(card.right() + 2, card.center().y())).Row, -1);
                }
                // Below the last line of cards this point is empty space rather than a gap, and it
                // must miss as well.
                EXPECT_EQ(view->HitTest(QPoint(card.center().x(), card.bottom() + 2)).Row, -1);
            }
        }
    }
    // Below the last card and left of the first there is nothing.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // This uses the view left by the last case: auto width, three cards per line, scrolled to the
    // bottom.
    EXPECT_EQ(view->HitTest(QPoint(2, 2)).Row, -1);
    // A hidden row takes no room and is never hit.
    view->SetRowVisible("NAME_YEAR", false);
    // A hidden row has an empty rect, and the rows below it move up into its place.
    EXPECT_TRUE(view->CardRowRect(0, "NAME_YEAR").isEmpty());
    view->verticalScrollBar()->setValue(0);
    // After the shift, the country row's new centre must hit the country field, not the hidden
    // name row.
    EXPECT_EQ(view->HitTest(view->CardRowRect(0, "COU_NAME").center()).FieldName, "COU_NAME");
}

TEST_F(GridCardViewTest, PaintsOnlyTheCardsInSight)
{
    Fill(1000);
    Show(620, 400);
    view->SetCardWidth(150);
    const int perLine = view->CardsPerLine();
    // This counts the whole card lines that fit in 400 pixels, plus two partly shown lines. For
    // cards 150 high: 400 / 150 = 2, plus 2 gives 4 lines.
    const int linesInSight = 400 / view->CardSize().height() + 2;

    std::set<int> painted = Paint();
    ASSERT_FALSE(painted.empty());
    // At the top, painting must begin with the first card.
    EXPECT_EQ(*painted.begin(), 0);
    EXPECT_LE(int(painted.size()), perLine * linesInSight);

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    painted = Paint();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(*painted.rbegin(), 999);
    // With 3 cards per line and 4 lines, no row below 1000 − 12 = 988 may be painted at the
    // bottom.
    EXPECT_GE(*painted.begin(), 1000 - perLine * linesInSight);
    EXPECT_LE(int(painted.size()), perLine * linesInSight);
}

// Pictures are decoded once per row and size, however often the cards are painted
// and scrolled; a new size decodes again.
TEST_F(GridCardViewTest, PicturesAreDecodedOnceAcrossPaintsAndScrolls)
{
    Fill(300);
    Show(620, 400);
    TGridPictureCache* cache = view->PictureCache();
    Paint();
    std::set<int> seen = view->Painted;
    // The cache is keyed per record, so the first paint decodes once per row painted, although
    // only two distinct byte arrays exist.
    const int firstDecodes = cache->DecodeCount();
    EXPECT_EQ(firstDecodes, int(seen.size()));

    QScrollBar* bar = view->verticalScrollBar();
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass scrolls over the top quarter of the range in steps of a third of a page, so
        // most cards are painted several times at shifting positions.
        for (int value = 0; value <= bar->maximum() / 4; value += bar->pageStep() / 3) {
            bar->setValue(value);
            Paint();
            seen.insert(view->Painted.begin(), view->Painted.end());
        }
        bar->setValue(0);
        Paint();
    }
    // Three passes of repeated paints decode nothing new: the count equals the distinct rows ever
    // painted.
    EXPECT_EQ(cache->DecodeCount(), int(seen.size()));

    // Narrowing the picture row changes the size asked of the cache, so each row in sight decodes
    // once more.
    view->SetRowWidth("IMAGE", 60);
    Paint();
    EXPECT_EQ(cache->DecodeCount(), int(seen.size() + view->Painted.size()));

    // A picture replaced in the data is decoded again; the others are not.
    const int before = cache->DecodeCount();
    // The bar was left at 0 by the last pass, so the first record is in sight. Replacing its
    // picture costs exactly one decode on the next paint.
    ds.First();
    ds.Edit();
    ds.FieldByName("IMAGE")->SetValue(Png(Qt::green, QSize(30, 30)));
    ds.Post();
    Paint();
    EXPECT_EQ(cache->DecodeCount(), before + 1);
}

TEST(GridPictureCache, BadPicturesGiveTheNoPictureImage)
{
    TGridPictureCache cache;
    const QSize size(80, 80);
    // This is the reference every bad input must equal pixel for pixel at the same size.
    const QImage none = TGridPictureCache::NoPicture(size);
    QByteArray truncated = Png(Qt::red);
    truncated.truncate(truncated.size() / 3);
    // The three inputs are empty bytes, plain text and a PNG cut to a third. Invalidating key 7
    // after each one makes the next input decode afresh instead of being served from the cache.
    for (const QByteArray& bytes : { QByteArray(), QByteArray("not a picture at all"), truncated }) {
        const QImage image = cache.Picture(QStringLiteral("7"), size, bytes);
        EXPECT_EQ(image, none);
        cache.Invalidate(QStringLiteral("7"));
    }
    // A good picture fits the size asked, keeping its shape.
    const QImage good = cache.Picture(QStringLiteral("8"), size, Png(Qt::red, QSize(200, 100)));
    // A 200 by 100 picture in an 80 by 80 box is scaled by 0.4, giving 80 by 40.
    EXPECT_EQ(good.size(), QSize(80, 40));
    EXPECT_EQ(good.pixelColor(10, 10), QColor(Qt::red));
    // A bad picture is not decoded again on every paint.
    const int decodes = cache.DecodeCount();
    for (int i = 0; i < 5; ++i)
        cache.Picture(QStringLiteral("9"), size, QByteArray("garbage"));
    // Five requests for key 9 add a single decode: a failed result is cached under its key like a
    // good one.
    EXPECT_EQ(cache.DecodeCount(), decodes + 1);
}

TEST(GridPictureCache, StaysWithinItsBudget)
{
    // Room for about two pictures of 100 by 100.
    TGridPictureCache cache(2 * 100 * 100 * 4 + 100);
    // The budget of 2 × 100 × 100 × 4 = 80000 bytes plus 100 holds two RGB32 pictures of 100 by
    // 100, so adding a third must evict one.
    const QByteArray bytes = Png(Qt::blue, QSize(100, 100));
    for (int key = 0; key < 5; ++key)
        cache.Picture(QString::number(key), QSize(100, 100), bytes);
    // Five distinct keys decode five times, evicting the older entries as they go.
    EXPECT_EQ(cache.DecodeCount(), 5);
    // The most recent ones are still there, the oldest went.
    cache.Picture(QStringLiteral("4"), QSize(100, 100), bytes);
    // Key 4, the most recent, is still cached and costs no decode.
    EXPECT_EQ(cache.DecodeCount(), 5);
    cache.Picture(QStringLiteral("0"), QSize(100, 100), bytes);
    // Key 0, the oldest, was evicted and is decoded again.
    EXPECT_EQ(cache.DecodeCount(), 6);
}

TEST_F(GridCardViewTest, KeyboardAndMouseMoveTheCurrentCardAndKeepTheSelectionOrder)
{
    Fill(20);
    Show(500, 400);
    // The view is shown fresh before the width is set, so CardsPerLine reflects this width.
    view->SetCardWidth(150); // three per line
    ASSERT_EQ(view->CardsPerLine(), 3);
    view->setFocus();
    // The spy counts emissions of CurrentRowChanged, one per change of the current card.
    QSignalSpy current(view.get(), &TGridCardView::CurrentRowChanged);
    EXPECT_EQ(view->CurrentRow(), 0);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Down);
    // Right moves from 0 to 1, and Down moves a whole line of three, from 1 to 4.
    EXPECT_EQ(view->CurrentRow(), 4);
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(view->CurrentRow(), 19);
    // The last card is in sight after the move.
    EXPECT_TRUE(view->viewport()->rect().contains(view->CardRect(19)));
    QTest::keyClick(view.get(), Qt::Key_Down);
    // Down on the last card stays put and emits no signal.
    EXPECT_EQ(view->CurrentRow(), 19);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->CurrentRow(), 0);
    // Four changes are counted: Right, Down, End and Home. The Down at the last card adds none.
    EXPECT_EQ(current.count(), 4);

    auto click = [&](int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        // Clicks land at a card's centre in viewport coordinates, where the mouse events are
        // delivered.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, AModifiers, view->CardRect(ARow).center());
    };
    click(5);
    click(1, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    // The selection keeps the order of the clicks, not row order: a plain click on 5, then Ctrl on
    // 1, then Ctrl on 3.
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 5, 1, 3 }));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 5, 3 }));
    // Ctrl-clicking a selected card deselects it, yet it still becomes the current card.
    EXPECT_EQ(view->CurrentRow(), 1);
    click(4);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    // A plain click on 4 starts a new selection. Each Shift+Left moves one card left and appends
    // it, giving 3 and then 2.
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 4, 3, 2 }));

    // The selection follows its records when rows go.
    ds.First();
    ds.Delete();
    // Deleting the first record shifts every selected row up by one, keeping the order of
    // selection.
    EXPECT_EQ(view->SelectedRowsInOrder(), QList<int>({ 3, 2, 1 }));
}

// The user moves card rows by dragging their captions, and hides one by dragging it
// onto the open chooser, which then offers it again.
TEST_F(GridCardViewTest, CaptionsDragToMoveAndHideRows)
{
    Fill(10);
    Show(500, 400);
    QSignalSpy changed(view.get(), &TGridCardView::ColumnsChanged);
    // The lambda presses 5 pixels inside the field's row on the first card, moves 30 pixels down,
    // then moves to the target and releases there.
    auto drag = [&](const QString& AField, const QPoint& ATo) {
        const QPoint from = view->CardRowRect(0, AField).topLeft() + QPoint(5, 5);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), from + QPoint(0, 30));
        QTest::mouseMove(view->viewport(), ATo);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, ATo);
    };
    // Dropping on the picture row's centre puts the country row before the picture row.
    drag("COU_NAME", view->CardRowRect(0, "IMAGE").center());
    EXPECT_EQ(view->RowFieldOrder(), QStringList({ "COU_NAME", "IMAGE", "NAME_YEAR" }));
    drag("COU_NAME", view->CardRowRect(0, "NAME_YEAR").center());
    // Dropping the first row on the name row's centre puts it after the name row.
    EXPECT_EQ(view->RowFieldOrder(), QStringList({ "IMAGE", "NAME_YEAR", "COU_NAME" }));
    // One ColumnsChanged is emitted per move.
    EXPECT_EQ(changed.count(), 2);

    view->SetColumnChooserVisible(true);
    TGridColumnChooser* chooser = view->ColumnChooser();
    // The chooser is placed 50 pixels right of the view, so its centre lies outside the viewport.
    chooser->move(view->mapToGlobal(QPoint(view->width() + 50, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    // The chooser lists nothing while every row is shown.
    EXPECT_TRUE(chooser->ListedFields().isEmpty());
    // The chooser's global centre is mapped into viewport coordinates, where the drag lambda sends
    // its events.
    drag("NAME_YEAR", view->viewport()->mapFromGlobal(chooser->frameGeometry().center()));
    EXPECT_FALSE(view->RowVisible("NAME_YEAR"));
    EXPECT_EQ(chooser->ListedFields(), QStringList({ "NAME_YEAR" }));
    // Showing a listed field from the chooser makes its row visible in the cards again.
    chooser->ShowListedColumn("NAME_YEAR");
    EXPECT_TRUE(view->RowVisible("NAME_YEAR"));
}

TEST_F(GridCardViewTest, EditFieldWritesThroughTheModel)
{
    Fill(10);
    Show(500, 400);
    // EditField opens an editor on the third card and returns it, or null when that field cannot
    // be edited there.
    QLineEdit* editor = qobject_cast<QLineEdit*>(view->EditField(2, "COU_NAME"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(view->CardRowRect(2, "COU_NAME").contains(editor->geometry()));
    editor->setText(QStringLiteral("Liechtenstein"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(view->ActiveEditor(), nullptr);
    // Card row 2 is record 3 here, so the edit on the third card is read back at RecNo 3.
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("COU_NAME")->AsString(), "Liechtenstein");
    EXPECT_EQ(ds.UpdateStatus(), usModified);

    // Escape drops the edit.
    editor = qobject_cast<QLineEdit*>(view->EditField(4, "COU_NAME"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Nowhere"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // ChangeCount is still 1, so the escaped edit wrote nothing.
    EXPECT_EQ(ds.ChangeCount(), 1);

    // A value the dataset refuses is reported with its field and changes nothing.
    TGridColumn id;
    id.FieldName = QStringLiteral("ID");
    id.Caption = QStringLiteral("Auto Index");
    // A row added after the model is set can be edited at once.
    view->AddRow(id);
    QSignalSpy failed(view.get(), &TGridCardView::EditFailed);
    editor = qobject_cast<QLineEdit*>(view->EditField(5, "ID"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("not a number"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(failed.count(), 1);
    // EditFailed carries the card row first and the field name second.
    EXPECT_EQ(failed.first().at(0).toInt(), 5);
    EXPECT_EQ(failed.first().at(1).toString(), "ID");
    EXPECT_EQ(ds.ChangeCount(), 1);

    // Pictures and read-only rows have no in-place editor.
    EXPECT_EQ(view->EditField(1, "IMAGE"), nullptr);
    ds.FieldByName("COU_NAME")->SetReadOnly(true);
    EXPECT_EQ(view->EditField(1, "COU_NAME"), nullptr);
    EXPECT_EQ(view->EditField(1, "NO_SUCH_FIELD"), nullptr);
}

} // namespace
