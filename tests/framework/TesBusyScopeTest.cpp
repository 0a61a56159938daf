#include "framework/TesBusyScope.h"

#include "framework/FormVeloraDlgLoading.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <ctime>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct TFormFixture
{
    QWidget Form;
    QPushButton* btnOk = new QPushButton(&Form);
    QPushButton* btnLocked = new QPushButton(&Form);
    TFormFixture() { btnLocked->setEnabled(false); }
};

TEST(TesBusyScope, NestedScopesShareOneBoxAndUndoEverything)
{
    TFormFixture Main;
    TFormFixture Child;
    QPointer<TfrmVeloraDlgLoading> Box;
    {
        TBusyScope Outer(&Main.Form, &Child.Form);
        Box = Outer.Dialog();
        ASSERT_TRUE(Box);
        EXPECT_TRUE(Box->isVisible());
        EXPECT_EQ(TBusyScope::Current(), &Outer);
        EXPECT_FALSE(Main.btnOk->isEnabled());
        EXPECT_FALSE(Child.btnOk->isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TBusyScope Inner(&Main.Form);
            EXPECT_EQ(Inner.Dialog(), Box.data());
            EXPECT_EQ(TBusyScope::Current(), &Inner);
        }
        EXPECT_TRUE(Box); // still the outer scope's
        EXPECT_FALSE(Main.btnOk->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(Box);
    EXPECT_EQ(TBusyScope::Current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Main.btnOk->isEnabled());
    EXPECT_TRUE(Child.btnOk->isEnabled());
    EXPECT_FALSE(Main.btnLocked->isEnabled());
}

TEST(TesBusyScope, ExceptionUndoesNestedScopes)
{
    TFormFixture Main;
    QPointer<TfrmVeloraDlgLoading> Box;
    try {
        TBusyScope Outer(&Main.Form);
        Box = Outer.Dialog();
        TBusyScope Inner(&Main.Form);
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) { }
    EXPECT_FALSE(Box);
    EXPECT_EQ(TBusyScope::Current(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Main.btnOk->isEnabled());
    EXPECT_FALSE(Main.btnLocked->isEnabled());
}

TEST(TesBusyScope, WaitForThreadKeepsTheWindowAliveWithoutSpinning)
{
    TBusyScope Scope(nullptr);
    const int FirstFrame = Scope.Dialog()->ShownFrame();
    bool TimerRan = false;
    QTimer::singleShot(20, [&TimerRan] { TimerRan = true; });

    QThread* Worker = QThread::create([] { QThread::msleep(300); });
    Worker->start();
    const std::clock_t CpuBefore = std::clock();
    EXPECT_TRUE(WaitForWorker(Worker, Scope.Dialog()));
    const double CpuSeconds = double(std::clock() - CpuBefore) / CLOCKS_PER_SEC;
    EXPECT_TRUE(Worker->isFinished());
    EXPECT_TRUE(TimerRan); // events were handled while waiting
    EXPECT_NE(Scope.Dialog()->ShownFrame(), FirstFrame); // the wheel turned
    EXPECT_LT(CpuSeconds, 0.15); // a spinning wait would burn the whole 0.3 s
    delete Worker;

    // A worker that has already ended, or never started, does not block.
    QThread Idle;
    EXPECT_TRUE(WaitForWorker(&Idle, nullptr));
}

TEST(TesBusyScope, WaitForFutureAndForFlag)
{
    QFuture<int> Future = QtConcurrent::run([] {
        QThread::msleep(50);
        return 7;
    });
    EXPECT_TRUE(WaitForWorker(Future, nullptr));
    EXPECT_EQ(Future.result(), 7);

    bool Done = false;
    QTimer::singleShot(60, [&Done] { Done = true; });
    EXPECT_TRUE(WaitUntil([&Done] { return Done; }, nullptr));
    EXPECT_TRUE(Done);
}

} // namespace
