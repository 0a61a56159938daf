/*
 * Tests that drive the report designer window with synthesized mouse, key and drag-and-drop
 * events, then check the model, its undo stack and the scene items that show it. A fixture builds
 * a designer holding one master-data band with one text object, shows it and waits until it is on
 * screen. Its helpers turn scene millimetres into viewport pixels and send stepwise drags. Message
 * boxes go through TestMessages: after Reset, Queue supplies the answer to the next question, and
 * Shown and LastText report what was displayed. Later tests cover the page setup dialog, saving
 * into a separate user folder and opening every shipped template.
 */
#include "TestMessages.h"
#include "platform/report/ReportDesignerPageSetup.h"
#include "platform/report/ReportDesignerPropertyPanel.h"
#include "platform/report/ReportDesignerScene.h"
#include "platform/report/ReportDesignerWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test starts from band Band holding object 0, a text whose top left is (10, 5) in band
// coordinates; the tests expect its size to be 30 x 5.
class ReportDesigner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Model = Designer.Model();
        Band = Model->AddBand(TReportBandKind::MasterData, 40);
        Model->AddObject(Band, TReportDesignerModel::NewObject(TReportObjectKind::Text, QPointF(10, 5)));
        // Viewport pixel positions come from the view's mapping, so the window must be exposed
        // first; the assertion ends SetUp if it never appears.
        Designer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Designer));
    }

    // Marking the undo stack clean leaves the model unmodified when the fixture ends, whatever
    // edits the test made.
    void TearDown() override { Model->UndoStack()->setClean(); }

    QWidget* Viewport() const { return Designer.View()->viewport(); }
    QPoint ToView(const QPointF& AScenePos) const { return Designer.View()->mapFromScene(AScenePos); }
    // The horizontal scale of the view transform, taken as pixels per scene millimetre; this
    // assumes equal scaling on both axes and no rotation.
    qreal PixelsPerMillimetre() const { return Designer.View()->transform().m11(); }

    // A drag with the left button held, in a few steps as a hand would move.
    void Drag(const QPoint& AFrom, const QPoint& ATo)
    {
        // Each event names the left button as its cause and AButtons as the buttons held, so moves
        // carry a held left button and the release carries none.
        auto send = [this](QEvent::Type AType, const QPoint& AAt, Qt::MouseButtons AButtons) {
            QMouseEvent event(AType, AAt, Viewport()->mapToGlobal(AAt), Qt::LeftButton, AButtons, Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &event);
        };
        send(QEvent::MouseButtonPress, AFrom, Qt::LeftButton);
        // Four moves at quarter steps; QPoint division rounds each coordinate, so an offset of
        // (47, 12) passes (12, 3), (24, 6), (35, 9) and lands exactly on (47, 12).
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, AFrom + (ATo - AFrom) * step / 4, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, ATo, Qt::NoButton);
    }

    // EXPECT_NE records a missing child but does not stop the test, so callers still assert on the
    // returned pointer before using it.
    template <typename T> T* Child(const char* AName) const
    {
        T* child = Designer.findChild<T*>(QLatin1String(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }

    TReportDesigner Designer;
    TReportDesignerModel* Model = nullptr;
    int Band = -1;
};

// Exact comparison with the rounded value: 50.0 passes, 50.3 fails, so a rect passes only if every
// edge and size sits on a whole millimetre.
bool IsWholeMillimetres(const QRectF& ARect)
{
    for (const qreal value : { ARect.x(), ARect.y(), ARect.width(), ARect.height() })
        if (value != std::round(value))
            return false;
    return true;
}

TEST_F(ReportDesigner, DraggingAnObjectMovesItToTheNearestMillimetre)
{
    TReportObjectItem* item = Designer.Scene()->ObjectItem({ Band, 0 });
    ASSERT_NE(item, nullptr);
    // The grab point is the middle of the 30 x 5 box, away from the corner where the resize test
    // grabs its handle.
    const QPoint from = ToView(item->mapToScene(QPointF(15, 2.5)));
    // 12.4 mm to the right and 3.3 mm down: neither lands on the grid by itself.
    const QPoint offset(qRound(12.4 * PixelsPerMillimetre()), qRound(3.3 * PixelsPerMillimetre()));
    // The pointer can only move whole pixels, so the expected position is worked back from the
    // rounded offset. At 4 pixels per mm, 12.4 mm becomes 50 px = 12.5 mm, and 10 + 12.5 rounds to
    // 23; 3.3 mm becomes 13 px = 3.25 mm, and 5 + 3.25 rounds to 8.
    const QPointF moved = QPointF(offset) / PixelsPerMillimetre();
    const QPointF expected(std::round(10 + moved.x()), std::round(5 + moved.y()));
    Drag(from, from + offset);
    // qWaitFor keeps the event loop running until the model shows a change, for up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Object({ Band, 0 }).Rect.topLeft() != QPointF(10, 5); }, 30000));
    const QRectF rect = Model->Object({ Band, 0 }).Rect;
    EXPECT_EQ(rect.topLeft(), expected);
    EXPECT_EQ(rect.size(), QSizeF(30, 5));
    // After the fixture's band and object, a count of 3 leaves room for one command only, so the
    // four intermediate moves must not each push one.
    EXPECT_EQ(Model->UndoStack()->count(), 3) << "the move is one step";
    Model->UndoStack()->undo();
    EXPECT_EQ(Model->Object({ Band, 0 }).Rect.topLeft(), QPointF(10, 5));
    // Checks the scene item as well as the model, since undo must move the drawn item back too.
    EXPECT_EQ(Designer.Scene()->ObjectItem({ Band, 0 })->pos(), QPointF(10, 5)) << "the page shows the undo";
}

TEST_F(ReportDesigner, AnObjectDroppedOverAnotherBandMovesIntoIt)
{
    const int footer = Model->AddBand(TReportBandKind::PageFooter, 12);
    ASSERT_EQ(footer, Band + 1);
    TReportObjectItem* item = Designer.Scene()->ObjectItem({ Band, 0 });
    ASSERT_NE(item, nullptr);
    const QPoint from = ToView(item->mapToScene(QPointF(1, 1)));
    // From 5 mm into the data band to 3 mm into the footer, 4 mm further right.
    const QPointF target = Designer.Scene()->BandRect(footer).topLeft() + QPointF(14, 3);
    // Adding the difference between the target and the object's origin, both in view pixels, keeps
    // the 1 mm grab offset, so the object's origin lands on the target.
    const QPoint to = from + ToView(target) - ToView(item->mapToScene(QPointF(0, 0)));
    Drag(from, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Band(footer).Objects.size() == 1; }, 30000));
    EXPECT_TRUE(Model->Band(Band).Objects.empty());
    // The rect is in the footer's own coordinates and keeps the 30 x 5 size.
    EXPECT_EQ(Model->Object({ footer, 0 }).Rect, QRectF(14, 3, 30, 5));
    // The selection follows the object to its new reference in the footer.
    EXPECT_EQ(Designer.Scene()->SelectedObject(), TReportObjectRef({ footer, 0 })) << "it stays selected";
    Model->UndoStack()->undo();
    // One undo returns the object to the data band and its old place.
    EXPECT_EQ(Model->Object({ Band, 0 }).Rect, QRectF(10, 5, 30, 5));
}

TEST_F(ReportDesigner, DraggingAHandleResizesOnTheGrid)
{
    // Selecting first makes the item show its handles; the assertion confirms that the scene
    // applied the selection.
    Designer.Scene()->SelectObject({ Band, 0 });
    TReportObjectItem* item = Designer.Scene()->ObjectItem({ Band, 0 });
    ASSERT_TRUE(item->isSelected());
    // The bottom right handle, pulled 7.3 mm right and 4.6 mm down.
    const QPoint from = ToView(item->mapToScene(QPointF(30, 5)));
    const QPoint offset(qRound(7.3 * PixelsPerMillimetre()), qRound(4.6 * PixelsPerMillimetre()));
    // The corner follows the pointer to the nearest grid point.
    const QPointF pointer = item->parentItem()->mapFromScene(Designer.View()->mapToScene(from + offset));
    Drag(from, from + offset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Object({ Band, 0 }).Rect.size() != QSizeF(30, 5); }, 30000));
    const QRectF rect = Model->Object({ Band, 0 }).Rect;
    EXPECT_EQ(rect, QRectF(QPointF(10, 5), QPointF(std::round(pointer.x()), std::round(pointer.y()))))
        << rect.width() << " x " << rect.height();
    // 30 + 7.3 = 37.3 rounds to 37 and 5 + 4.6 = 9.6 rounds to 10, provided the pixel rounding
    // moves neither value past a half.
    EXPECT_EQ(rect.size(), QSizeF(37, 10)) << "pulled 7.3 mm right and 4.6 mm down";
}

TEST_F(ReportDesigner, DraggingABandsBottomEdgeSetsItsHeightOnTheGrid)
{
    const QRectF band = Designer.Scene()->BandRect(Band);
    // Grabbed at the middle of the band's bottom edge, in scene coordinates.
    const QPoint from = ToView(QPointF(band.center().x(), band.bottom()));
    Drag(from, from + QPoint(0, qRound(-12.3 * PixelsPerMillimetre())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Band(Band).Height != 40; }, 30000));
    // 40 - 12.3 = 27.7 mm, which the grid rounds to 28.
    EXPECT_EQ(Model->Band(Band).Height, 28);
    EXPECT_EQ(Designer.Scene()->BandRect(Band).height(), 28);
}

TEST_F(ReportDesigner, AFieldDroppedOnABandBecomesAFieldText)
{
    Designer.SetFieldNames({ QStringLiteral("NAME"), QStringLiteral("COU_NAME") });
    auto* fields = Child<QListWidget>("lstReportFields");
    ASSERT_NE(fields, nullptr);
    // mimeData returns a new object owned by the caller, so unique_ptr frees it; the three events
    // only borrow it.
    std::unique_ptr<QMimeData> data(fields->model()->mimeData({ fields->model()->index(1, 0) }));
    ASSERT_NE(data, nullptr);
    const QRectF band = Designer.Scene()->BandRect(Band);
    const QPoint at = ToView(band.topLeft() + QPointF(50.3, 20.2));
    // Enter, move and drop in the order a real drag delivers them; the move must be accepted for
    // the view to take the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Band(Band).Objects.size() == 2; }, 30000));
    const TReportObject& field = Model->Object({ Band, 1 });
    EXPECT_EQ(field.Text, QStringLiteral("[frDBDataset.\"COU_NAME\"]"));
    // The drop point at 50.3, 20.2 mm snaps to whole millimetres; the tolerance of 1 allows for
    // pixel rounding.
    EXPECT_TRUE(IsWholeMillimetres(field.Rect));
    EXPECT_NEAR(field.Rect.left(), 50, 1);
    EXPECT_NEAR(field.Rect.top(), 20, 1);
    EXPECT_EQ(Designer.Scene()->SelectedObject(), TReportObjectRef({ Band, 1 })) << "the new field is selected";
}

TEST_F(ReportDesigner, TheToolboxPlacesAnObjectWhereTheBandIsClicked)
{
    QAction* rectangle = nullptr;
    // The toolbox action is found by its caption among the designer's actions; if several match,
    // the last one is used.
    for (QAction* action : Designer.actions())
        if (action->text() == QStringLiteral("Rectangle"))
            rectangle = action;
    ASSERT_NE(rectangle, nullptr);
    // Triggering arms the tool; the click below places the object.
    rectangle->trigger();
    QTest::mouseClick(
        Viewport(), Qt::LeftButton, {}, ToView(Designer.Scene()->BandRect(Band).topLeft() + QPointF(60.2, 30.1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model->Band(Band).Objects.size() == 2; }, 30000));
    const TReportObject& object = Model->Object({ Band, 1 });
    EXPECT_EQ(object.Kind, TReportObjectKind::Rectangle);
    EXPECT_EQ(object.Frame, rfAll);
    EXPECT_TRUE(IsWholeMillimetres(object.Rect));
    EXPECT_NEAR(object.Rect.left(), 60, 1);
    // The tool unchecks itself after one placement.
    EXPECT_FALSE(rectangle->isChecked()) << "one click places one object";
}

// What is edited in the property panel is a command; undoing it shows the old value again.
TEST_F(ReportDesigner, PropertyEditsAreCommandsAndUndoShowsTheOldValues)
{
    Designer.Scene()->SelectObject({ Band, 0 });
    auto* text = Child<QPlainTextEdit>("edtReportText");
    auto* bold = Child<QCheckBox>("chkReportBold");
    auto* align = Child<QComboBox>("cbxReportAlign");
    auto* frameBottom = Child<QCheckBox>("chkReportFrame3");
    auto* wrap = Child<QCheckBox>("chkReportWrap");
    ASSERT_TRUE(text && bold && align && frameBottom && wrap);
    // The baseline lets the count check below ignore the fixture's own commands.
    const int steps = Model->UndoStack()->count();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Total"));
    bold->click();
    align->setCurrentIndex(2);
    frameBottom->click();
    wrap->click();
    const TReportObject& object = Model->Object({ Band, 0 });
    EXPECT_EQ(object.Text, QStringLiteral("Total"));
    EXPECT_TRUE(object.Font.Bold);
    EXPECT_EQ(object.Alignment, Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(object.Frame, rfBottom);
    EXPECT_FALSE(object.WordWrap);
    // Text, bold, alignment, frame and wrap give five steps, so the five typed characters must
    // merge into one.
    EXPECT_EQ(Model->UndoStack()->count(), steps + 5) << "typing the text is one step";
    // Keys that also delete objects stay with the text box while it has the focus.
    text->setFocus();
    // Backspace removes the final "l" and Delete at Home removes the "T", leaving "ota"; the
    // object count shows neither key reached the scene.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_Delete);
    ASSERT_EQ(Model->Band(Band).Objects.size(), 1u);
    EXPECT_EQ(Model->Object({ Band, 0 }).Text, QStringLiteral("ota"));
    // The first undo takes back both deletions as one step, since five more undos then reach the
    // state before any edit.
    Model->UndoStack()->undo();
    for (int i = 0; i < 5; ++i)
        Model->UndoStack()->undo();
    // The panel widgets follow the model when commands are undone.
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_FALSE(bold->isChecked());
    EXPECT_EQ(align->currentIndex(), 0);
    EXPECT_FALSE(frameBottom->isChecked());
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(Model->Object({ Band, 0 }).Text, QString());
}

// The boxes show two decimals; changing one of them must not round the others.
TEST_F(ReportDesigner, EditingOneSideOfAnObjectKeepsTheOthersExact)
{
    // These fractions are exact in binary, so the comparison is exact, and they have more than two
    // decimals, so anything rounded to the displayed 10.13 or 5.38 would fail it.
    Model->SetObjectRect({ Band, 0 }, QRectF(10.125, 5.375, 30.125, 4.0625));
    Designer.Scene()->SelectObject({ Band, 0 });
    auto* width = Child<QDoubleSpinBox>("edtReportWidth");
    ASSERT_NE(width, nullptr);
    width->setValue(40);
    EXPECT_EQ(Model->Object({ Band, 0 }).Rect, QRectF(10.125, 5.375, 40, 4.0625));
}

TEST_F(ReportDesigner, OnlyPicturesAreEmbeddedAndOtherFilesAreRefusedWithAMessage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A failed open is only recorded; the path is returned anyway.
    auto write = [&](const QString& AName, const QByteArray& AData) {
        QFile file(folder.filePath(AName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return file.fileName();
    };
    // A 4 x 3 image encoded as PNG in memory; the same bytes are the expected PictureData for
    // every case.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    const int picture
        = Model->AddObject(Band, TReportDesignerModel::NewObject(TReportObjectKind::Picture, QPointF(50, 1)));
    Designer.Scene()->SelectObject({ Band, picture });
    auto* panel = Designer.findChild<TReportDesignerPropertyPanel*>();
    ASSERT_NE(panel, nullptr);
    struct TCase
    {
        QString File;
        bool Embedded;
        const char* Message;
    };
    // The valid picture comes first, so every later refusal must leave its bytes in place; the
    // other cases are non-image content under a .png name, an empty file and a path never written.
    const std::vector<TCase> cases {
        { write(QStringLiteral("stamp.png"), png), true, "" },
        { write(QStringLiteral("notes.png"), "not a picture"), false, "is not a picture the program can show" },
        { write(QStringLiteral("empty.png"), QByteArray()), false, "cannot be loaded" },
        { folder.filePath(QStringLiteral("gone.png")), false, "cannot be loaded" },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.File.toStdString());
        // Reset before each case so the message count covers this case alone.
        TestMessages::Reset();
        EXPECT_EQ(panel->LoadPicture(test.File), test.Embedded);
        EXPECT_EQ(Model->Object({ Band, picture }).PictureData, png) << "the last good picture stays";
        if (test.Embedded) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty());
        } else {
            ASSERT_EQ(TestMessages::Shown().size(), 1);
            // The message must name the file as well as the reason from the case.
            EXPECT_TRUE(TestMessages::LastText().contains(test.File)) << TestMessages::LastText().toStdString();
            EXPECT_TRUE(TestMessages::LastText().contains(QString::fromUtf8(test.Message)))
                << TestMessages::LastText().toStdString();
        }
    }
}

// Closing with unsaved changes asks first: Yes saves, No drops them, Cancel stays.
TEST_F(ReportDesigner, ClosingWithUnsavedChangesAsksFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("Closing.vrpt"));
    // A saved file on disk lets each answer's effect be read back from it.
    Model->SaveAs(fileName);
    // Each tuple: the queued answer, whether the window stays visible, and the band height the
    // file should hold afterwards.
    const std::vector<std::tuple<int, bool, qreal>> answers {
        { mrCancel, true, 40 },
        { mrNo, false, 40 },
        { mrYes, false, 25 },
    };
    for (const auto& [answer, staysOpen, savedHeight] : answers) {
        SCOPED_TRACE(answer);
        // No and Yes close the window, so it is shown again for the next answer.
        Designer.show();
        // Changing the height gives the model an unsaved change to ask about.
        Model->SetBandHeight(Band, 25);
        TestMessages::Reset();
        TestMessages::Queue(answer);
        // reject is the close path that must ask before closing.
        Designer.reject();
        EXPECT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(Designer.isVisible(), staysOpen);
        // Cancel and No leave the file at 40 mm; Yes writes 25.
        EXPECT_EQ(LoadReportTemplate(fileName).Bands[size_t(Band)].Height, savedHeight);
        // Undo and save again so the next answer starts from a 40 mm file with no pending change.
        Model->UndoStack()->undo();
        Model->SaveAs(fileName);
    }
    TestMessages::Reset();
    Designer.show();
    // With no change since the last save, closing neither asks nor stays open.
    Designer.reject();
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << "nothing to ask about";
    EXPECT_FALSE(Designer.isVisible());
}

// The Band menu, as the toolbar opens it: the captions it offers enabled. With AChoose,
// that entry is clicked.
QStringList OfferedBands(TReportDesigner& ADesigner, const QString& AChoose = QString())
{
    // The toolbar button is found by its default action's caption; if several match, the last one
    // is kept.
    QToolButton* button = nullptr;
    for (QToolButton* candidate : ADesigner.findChildren<QToolButton*>())
        if (candidate->defaultAction() && candidate->defaultAction()->text() == QStringLiteral("Band"))
            button = candidate;
    EXPECT_NE(button, nullptr);
    if (!button)
        return {};
    QStringList offered;
    // The zero-delay timer runs from the event loop while the click below is being handled, which
    // is when the menu is open; an ASSERT inside the lambda only leaves the lambda.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 30000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        // Collects enabled captions in menu order and remembers the entry to click.
        for (QAction* action : menu->actions()) {
            if (action->isEnabled())
                offered << action->text();
            if (action->text() == AChoose)
                chosen = action;
        }
        // Clicking an entry or closing the menu ends the popup, which lets the click on the button
        // return.
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(QApplication::activePopupWidget());
    return offered;
}

// The Band menu offers only the bands the template can still hold, and a save that a
// rule refuses names the rule.
TEST_F(ReportDesigner, TheBandMenuOffersOnlyBandsTheTemplateCanHold)
{
    // Report Title is offered before any exists; once chosen, the next call no longer offers it.
    EXPECT_EQ(OfferedBands(Designer, QStringLiteral("Report Title")),
        (QStringList { "Report Title", "Page Header", "Group Header", "Page Footer", "Report Summary" }));
    EXPECT_EQ(OfferedBands(Designer), (QStringList { "Page Header", "Group Header", "Page Footer", "Report Summary" }));
    // With a group header present, Group Footer is offered; once one is added, it disappears from
    // the list again.
    const int header = Model->AddBand(TReportBandKind::GroupHeader, 10, QStringLiteral("[frDBDataset.\"COU_NAME\"]"));
    EXPECT_EQ(OfferedBands(Designer, QStringLiteral("Group Footer")),
        (QStringList { "Page Header", "Group Header", "Group Footer", "Page Footer", "Report Summary" }));
    EXPECT_EQ(OfferedBands(Designer), (QStringList { "Page Header", "Group Header", "Page Footer", "Report Summary" }));

    // Without its header the footer breaks a rule: the save says which.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("Groups.vrpt"));
    Model->SaveAs(fileName);
    // The saved bytes are kept to show that a refused save leaves the file untouched; an
    // unreadable file gives an empty array.
    const QByteArray saved = [&] {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Removing the header leaves its footer without one.
    Model->RemoveBand(header);
    TestMessages::Reset();
    Designer.findChild<QAction*>(QStringLiteral("acnReportSave"))->trigger();
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    const QString message = TestMessages::LastText();
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be saved"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("more group footers than group headers"))) << message.toStdString();
    // The refusal must state the rule, not describe the file as damaged.
    EXPECT_FALSE(message.contains(QStringLiteral("damaged"))) << message.toStdString();
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved) << "the file stays as it was";
}

TEST(ReportDesignerPageSetup, PaperAndOrientationSetTheSizeAndImpossiblePagesAreRefused)
{
    // A default page setup opens as A4, as the first check confirms.
    TReportPageSetupDialog dialog(TReportPageSetup {});
    auto* paper = dialog.findChild<QComboBox*>(QStringLiteral("cbxPaper"));
    auto* orientation = dialog.findChild<QComboBox*>(QStringLiteral("cbxOrientation"));
    auto* leftMargin = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("edtMargin0"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(paper && orientation && leftMargin && ok);
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    struct TStep
    {
        std::function<void()> Change;
        QSizeF Size;
        bool Acceptable;
    };
    // Each step changes one widget and gives the expected page size and whether OK may be pressed.
    // A 195 mm left margin is refused on the 210 mm landscape A5 width and also on the 148 mm
    // portrait width, until 20 mm makes the page possible again.
    const std::vector<TStep> steps {
        { [&] { orientation->setCurrentIndex(1); }, QSizeF(297, 210), true },
        { [&] { paper->setCurrentText(QStringLiteral("A5")); }, QSizeF(210, 148), true },
        { [&] { leftMargin->setValue(195); }, QSizeF(210, 148), false },
        { [&] { orientation->setCurrentIndex(0); }, QSizeF(148, 210), false },
        { [&] { leftMargin->setValue(20); }, QSizeF(148, 210), true },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].Change();
        // PageSetup reflects the widgets even while OK is disabled.
        const TReportPageSetup page = dialog.PageSetup();
        EXPECT_EQ(QSizeF(page.Width, page.Height), steps[i].Size);
        EXPECT_EQ(ok->isEnabled(), steps[i].Acceptable);
    }
    EXPECT_EQ(dialog.PageSetup().MarginLeft, 20);
}

} // namespace

namespace {

// The template is copied into a Program folder, while the save target points to a separate User
// folder.
TEST(ReportDesignerTemplates, SaveWritesWhereTheCallerSaysAndAnnouncesTheFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir base(root.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("Program")) && base.mkpath(QStringLiteral("User")));
    const QString programFile = base.filePath(QStringLiteral("Program/Album.vrpt"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELORA_RESOURCE_DIR "/Reports/Album.vrpt"), programFile));
    TReportDesigner designer;
    designer.SetSaveTarget(SaveReportIntoFolder(base.filePath(QStringLiteral("User"))));
    ASSERT_TRUE(designer.OpenTemplate(programFile));
    // Band 0 goes from the copied template's 10 mm to 12 mm, which marks the window modified.
    designer.Model()->SetBandHeight(0, 12);
    EXPECT_TRUE(designer.isWindowModified());
    // The first argument of TemplateSaved is the path that was written.
    QSignalSpy saved(&designer, &TReportDesigner::TemplateSaved);
    ASSERT_TRUE(designer.Save());
    const QString userFile = base.filePath(QStringLiteral("User/Album.vrpt"));
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), userFile);
    EXPECT_FALSE(designer.isWindowModified());
    EXPECT_EQ(LoadReportTemplate(userFile).Bands[0].Height, 12);
    // The copy opened from Program keeps its 10 mm, so the save went only to User.
    EXPECT_EQ(LoadReportTemplate(programFile).Bands[0].Height, 10);
}

TEST(ReportDesignerTemplates, ShippedTemplatesOpenWithAnItemForEveryBandAndObject)
{
    TReportDesigner designer;
    const QDir folder(QStringLiteral(VELORA_RESOURCE_DIR "/Reports"));
    // Every file with the template extension in the shipped folder is opened in turn with the same
    // designer.
    for (const QString& file : folder.entryList({ QLatin1Char('*') + ReportTemplateExtension }, QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(designer.OpenTemplate(folder.filePath(file)));
        // Opening alone must leave the model unmodified, and the title must show the template's
        // display name.
        EXPECT_FALSE(designer.Model()->IsModified());
        EXPECT_TRUE(designer.windowTitle().contains(ReportTemplateDisplayName(file)));
        const TReportTemplate& reportTemplate = designer.Model()->Template();
        for (int band = 0; band < int(reportTemplate.Bands.size()); ++band) {
            const TReportBandItem* bandItem = designer.Scene()->BandItem(band);
            ASSERT_NE(bandItem, nullptr);
            EXPECT_EQ(designer.Scene()->BandRect(band).height(), reportTemplate.Bands[size_t(band)].Height);
            for (int object = 0; object < int(reportTemplate.Bands[size_t(band)].Objects.size()); ++object) {
                const TReportObjectItem* item = designer.Scene()->ObjectItem({ band, object });
                ASSERT_NE(item, nullptr);
                // Each object item is a child of its band item, and its rect matches the
                // template's, so band-relative coordinates are kept.
                EXPECT_EQ(item->parentItem(), bandItem);
                EXPECT_EQ(item->ObjectRect(), reportTemplate.Bands[size_t(band)].Objects[size_t(object)].Rect);
            }
        }
    }
}

} // namespace
