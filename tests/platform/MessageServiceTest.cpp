#include "TestMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MessageService, AnswererSeesEveryBoxAndAnswersQuestions)
{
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
        ~TRestore() { TestMessages::Install(); }
    } restore;
    QString title;
    QMessageBox::Icon icon = QMessageBox::Critical;
    bool iconPixmapEmpty = false;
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
