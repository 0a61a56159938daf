/*
 * Installs an answerer that records each message shown and answers it from a queue or a default.
 * The shown list and the queue are file-level globals. The test main clears them through Reset
 * before every test.
 */
#include "TestMessages.h"

#include <QQueue>

namespace {
QList<TestMessages::TShown> g_shown;
QQueue<int> g_answers;
} // namespace

void TestMessages::Install()
{
    TMessageService::SetAnswerer([](TMsgDlgType AType, const QString& AText, int AButtons) {
        g_shown.append({ AType, AText, AButtons });
        // Queued answers are used in order, whatever buttons the box has.
        if (!g_answers.isEmpty())
            return g_answers.dequeue();
        // The answer a user gets by pressing Enter.
        if ((AButtons & mbDefaultNo) && (AButtons & mbNo))
            return int(mrNo);
        // Yes|No with DefaultNo got mrNo above; Yes|No gets mrYes here; a box without Yes gets
        // mrOk.
        if (AButtons & mbYes)
            return int(mrYes);
        return int(mrOk);
    });
}

void TestMessages::Reset()
{
    g_shown.clear();
    g_answers.clear();
}

void TestMessages::Queue(int AModalResult)
{
    g_answers.enqueue(AModalResult);
}

const QList<TestMessages::TShown>& TestMessages::Shown()
{
    return g_shown;
}

QString TestMessages::LastText()
{
    return g_shown.isEmpty() ? QString() : g_shown.last().Text;
}
