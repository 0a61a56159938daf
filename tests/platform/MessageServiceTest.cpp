#include "TestMessages.h"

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
