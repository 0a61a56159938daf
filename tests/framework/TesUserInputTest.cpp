#include "framework/TesUserInput.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// While work blocks user input, a click reaches only the allowed window, and clicks aimed
// elsewhere are gone for good, not delivered after the work.

TEST(TesUserInput, OnlyTheAllowedWindowTakesClicksAndOthersAreDropped)
{
    QWidget main;
    auto* grid = new QPushButton(QStringLiteral("grid"), &main);
    new QVBoxLayout(&main);
    main.layout()->addWidget(grid);
    QDialog box(&main);
    auto* stop = new QPushButton(QStringLiteral("Stop"), &box);
    main.show();
    box.show();
    int gridClicks = 0;
    int stopClicks = 0;
    QObject::connect(grid, &QPushButton::clicked, [&] { ++gridClicks; });
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stopClicks; });

    {
        const TUserInputBlock block(&box);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->rect().center());
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
        ProcessEventsWithoutUserInput(&box);
    }
    EXPECT_EQ(gridClicks, 0);
    EXPECT_EQ(stopClicks, 1);

    // Once the block is gone the grid answers again, once per click.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->rect().center());
    EXPECT_EQ(gridClicks, 1);
}
