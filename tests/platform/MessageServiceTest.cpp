/*
 * Checks the boxes that TMessageService opens. The first test uses the TestMessages answerer,
 * which takes queued answers and records every box. The other two clear the answerer with
 * SetAnswerer({}) so a real QMessageBox opens. A zero-delay timer, queued before the call, fires
 * inside the box's modal loop, reads the active modal widget and clicks a button to close it. A
 * local struct's destructor calls TestMessages::Install, so later tests get the answerer back even
 * when an assertion returns early.
 */
#include "TestMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MessageService, AnswererSeesEveryBoxAndAnswersQuestions)
{
    // Only the first Confirm gets the queued mrNo; the test expects the second, with nothing
    // queued, to return true.
    TestMessages::Queue(mrNo);
    EXPECT_FALSE(TMessageService::Confirm(QStringLiteral("Are you sure that you want to go?")));
    EXPECT_TRUE(TMessageService::Confirm(QStringLiteral("Again?")));
    TMessageService::Error(QStringLiteral("Broken."));
    ASSERT_EQ(TestMessages::Shown().size(), 3);
    EXPECT_EQ(TestMessages::Shown()[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(TestMessages::Shown()[2].Type, TMsgDlgType::mtError);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Broken."));
}

// The plain box: no icon, the application's name as caption, Yes and No.
TEST(MessageService, ACustomQuestionIsAPlainBoxWithoutIcon)
{
    TMessageService::SetAnswerer({});
    struct TRestore
    {
        // Runs on every exit from the test, including a failed ASSERT.
        ~TRestore() { TestMessages::Install(); }
    } restore;
    QString title;
    // Starts as Critical so the NoIcon check fails if the callback never found the box.
    QMessageBox::Icon icon = QMessageBox::Critical;
    bool iconPixmapEmpty = false;
    // Runs once Ask has entered the box's modal event loop, because a modal box blocks the caller
    // until it is answered.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        icon = box->icon();
        iconPixmapEmpty = box->iconPixmap().isNull();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(TMessageService::Ask(QStringLiteral("Database successfully created.")));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_TRUE(iconPixmapEmpty);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

// A message of any length opens a box that fits the screen, with OK on it: a long text
// scrolls inside the box, whole. A short one shows as before, without a scroll bar.
TEST(MessageService, ALongMessageScrollsInsideABoxThatFitsTheScreen)
{
    TMessageService::SetAnswerer({});
    struct TRestore
    {
        ~TRestore() { TestMessages::Install(); }
    } restore;
    QString lines;
    // Grows until the text holds at least 61440 characters (60 * 1024).
    for (int line = 1; lines.size() < 60 * 1024; ++line)
        lines += QStringLiteral("Line %1 of a notice from the catalogue service.\n").arg(line);
    QString words;
    while (words.size() < 60 * 1024)
        words += QStringLiteral("a long notice without line breaks ");
    struct TCase
    {
        const char* What;
        QString Text;
        bool Scrolls;
    };
    const TCase cases[] = {
        { "60 KB of short lines", lines, true },
        { "60 KB in one paragraph", words, true },
        { "a short message", QStringLiteral("The catalogue service is closed today."), false },
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        bool seen = false;
        QRect box, ok;
        QString shown;
        bool scrolls = false;
        int scrollRange = -1, textHeight = 0, viewHeight = 0;
        QTimer::singleShot(0, [&] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!message)
                return;
            // Sizes are read once the box is on the screen and has laid itself out.
            seen = QTest::qWaitForWindowExposed(message);
            // Handles pending layout requests first, so the geometry below is the laid-out size
            // and not a first guess.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            box = message->frameGeometry();
            QAbstractButton* button = message->button(QMessageBox::Ok);
            // Maps the button to global coordinates, the same system as the screen's available
            // geometry.
            ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            shown = message->text();
            // A visible scroll area marks the long-text layout; there the label inside holds the
            // text.
            if (auto* area = message->findChild<QScrollArea*>(); area && area->isVisible()) {
                scrolls = true;
                scrollRange = area->verticalScrollBar()->maximum();
                viewHeight = area->viewport()->height();
                if (auto* label = qobject_cast<QLabel*>(area->widget()); label && label->isVisible()) {
                    textHeight = label->height();
                    shown = label->text();
                }
            }
            button->click();
        });
        TMessageService::Information(c.Text);
        ASSERT_TRUE(seen);
        EXPECT_EQ(shown, c.Text);
        EXPECT_TRUE(screen.contains(box)) << box.height() << " px tall on a screen of " << screen.height();
        EXPECT_TRUE(screen.contains(ok));
        EXPECT_EQ(scrolls, c.Scrolls);
        if (c.Scrolls) {
            // The whole text is laid out, and every line can be scrolled into view.
            EXPECT_GT(textHeight, viewHeight);
            // For 61440 characters this asks for at least 61440 / 200 = 307 line spacings, so the
            // label holds the whole text and not a cut part.
            EXPECT_GE(textHeight, QFontMetrics(QApplication::font()).lineSpacing() * (c.Text.size() / 200));
            // The scroll maximum plus the visible height must reach the label's bottom, so the
            // last line can be scrolled into view.
            EXPECT_GE(scrollRange + viewHeight, textHeight);
        }
    }
}
