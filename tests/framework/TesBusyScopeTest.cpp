#include "framework/TesBusyScope.h"

#include "framework/FormVeloraDlgLoading.h"
#include "framework/TesSystem.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <ctime>
#include <functional>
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

// Disabling the controls takes the focus from the one the user was in; when they come
// back, so does the focus, and keys go on to where the user left them. Also when the work
// fails, and not to a control that went meanwhile.
TEST(TesBusyScope, TheFocusGoesBackToTheControlTheUserWasIn)
{
    struct TCase
    {
        const char* What;
        std::function<void(QWidget*)> Work;
    };
    const TCase cases[] = {
        { "busy scope", [](QWidget* AForm) { TBusyScope busy(AForm); } },
        { "nested busy scopes",
            [](QWidget* AForm) {
                TBusyScope outer(AForm);
                TBusyScope inner(AForm);
            } },
        { "failed work",
            [](QWidget* AForm) {
                try {
                    TBusyScope busy(AForm);
                    throw std::runtime_error("request failed");
                } catch (const std::runtime_error&) { }
            } },
        { "disabled controls", [](QWidget* AForm) { TDisabledFormControls disabled(AForm); } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* first = new QLineEdit(&form);
        auto* second = new QLineEdit(&form);
        layout->addWidget(first);
        layout->addWidget(second);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        second->setFocus();
        ASSERT_TRUE(second->hasFocus());
        c.Work(&form);
        EXPECT_EQ(form.focusWidget(), second);
        // The loading box took the activation; a desktop gives it back to the form (the
        // offscreen platform has no window manager to do it), whose first control would
        // take the focus were none kept.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_TRUE(second->hasFocus());
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, QStringLiteral("ab"));
        EXPECT_EQ(second->text(), QStringLiteral("ab"));
    }

    // A control that went during the work leaves the focus where the window puts it.
    QWidget form;
    auto* gone = new QLineEdit(&form);
    form.show();
    gone->setFocus();
    {
        TBusyScope busy(&form);
        delete gone;
    }
    EXPECT_EQ(form.focusWidget(), nullptr);
}

TEST(TesBusyScope, WaitForThreadKeepsTheWindowAliveWithoutSpinning)
{
    TBusyScope Scope(nullptr);
    // The first paint of the box loads fonts and styles; that is no part of the wait.
    Scope.Dialog()->repaint();
    QCoreApplication::processEvents();
    bool TimerRan = false;
    QTimer::singleShot(20, [&TimerRan] { TimerRan = true; });
    // The wheel has twelve frames, so the frame at the end may be the first one again:
    // watch the frames shown during the wait instead.
    QSet<int> FramesSeen { Scope.Dialog()->ShownFrame() };
    QTimer FrameProbe;
    QObject::connect(&FrameProbe, &QTimer::timeout, [&] { FramesSeen.insert(Scope.Dialog()->ShownFrame()); });
    FrameProbe.start(5);

    QThread* Worker = QThread::create([] { QThread::msleep(400); });
    Worker->start();
    // Processor time of this thread alone: other tests on a loaded machine do not count.
    const auto ThreadCpuSeconds = [] {
        timespec Now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
        return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
    };
    const double CpuBefore = ThreadCpuSeconds();
    EXPECT_TRUE(WaitForWorker(Worker, Scope.Dialog()));
    const double CpuSeconds = ThreadCpuSeconds() - CpuBefore;
    EXPECT_TRUE(Worker->isFinished());
    EXPECT_TRUE(TimerRan); // events were handled while waiting
    EXPECT_GT(FramesSeen.size(), 1); // the wheel turned
    EXPECT_LT(CpuSeconds, 0.2); // a spinning wait would burn the whole 0.4 s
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
