#include "output/ExportWindowParts.h"

#include "framework/TesBusyScope.h"
#include "framework/TesSettings.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <climits>
#include <future>
#include <memory>

QRadioButton* ExportRadio(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QRadioButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

QGroupBox* ExportGroup(QWidget* AParent, const QString& ACaption, const QList<QWidget*>& AWidgets)
{
    auto* box = new QGroupBox(ACaption, AParent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* widget : AWidgets) {
        widget->setParent(box);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return box;
}

QAction* ExportAction(QObject* AOwner, const char* AName, const QString& ACaption, const QString& AHint)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    action->setToolTip(AHint);
    return action;
}

QString ExportCountCaption(const QString& ABase, qint64 ACount)
{
    return ABase + QStringLiteral(" (") + QString::number(ACount) + QStringLiteral(")");
}

int CheckedExportOption(const QList<QRadioButton*>& AButtons)
{
    for (int i = 0; i < AButtons.size(); ++i)
        if (AButtons.at(i)->isChecked())
            return i + 1;
    return 1;
}

void CheckExportOption(const QList<QRadioButton*>& AButtons, int AIndex)
{
    if (AIndex >= 1 && AIndex <= AButtons.size())
        AButtons.at(AIndex - 1)->setChecked(true);
}

void SetExportRibbonStyle(TRibbon* ARibbon)
{
    if (!Settings)
        return;
    ARibbon->SetColorScheme(Settings->ColorSchemeName);
    ARibbon->SetRibbonStyle(
        Settings->RibbonStyleName == QLatin1String("2010") ? QStringLiteral("2010") : QStringLiteral("2007"));
}

void MakeExclusiveGroups(QObject* AOwner, const QList<QList<QRadioButton*>>& AGroups)
{
    for (const QList<QRadioButton*>& group : AGroups) {
        auto* buttons = new QButtonGroup(AOwner);
        for (QRadioButton* button : group)
            buttons->addButton(button);
    }
}

void RunExportWorker(
    QProgressBar* AProgress, const std::function<void(std::atomic<qint64>& ACount)>& AWork, std::atomic_bool& AStop)
{
    std::atomic<qint64> count { 0 };
    QThread* worker = QThread::create([&] { AWork(count); });
    QTimer progress;
    progress.setInterval(100);
    QObject::connect(&progress, &QTimer::timeout, AProgress, [&] {
        const qint64 value = count.load(std::memory_order_relaxed);
        if (value > AProgress->maximum())
            AProgress->setMaximum(int(qMin<qint64>(value, INT_MAX)));
        AProgress->setValue(int(qMin<qint64>(value, INT_MAX)));
    });
    progress.start();
    worker->start();
    if (!WaitForWorker(worker, nullptr)) {
        AStop = true;
        worker->wait();
    }
    delete worker;
}

int AskFromWorker(QObject* AContext, const std::function<int()>& AAsk, const std::atomic_bool& AStop, int ADefault)
{
    const auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    QMetaObject::invokeMethod(
        AContext, [answer, AAsk] { answer->set_value(AAsk()); }, Qt::QueuedConnection);
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (AStop.load())
            return ADefault;
    }
    return future.get();
}
