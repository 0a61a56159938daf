#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class QAction;
class QGroupBox;
class QObject;
class QRadioButton;
class QWidget;
class TRibbon;

// Small parts that the export windows build their option groups and ribbons from.
// User-interface thread only.

QRadioButton* ExportRadio(QWidget* AParent, const char* AName, const QString& ACaption);
// A group box with the widgets one below the other.
QGroupBox* ExportGroup(QWidget* AParent, const QString& ACaption, const QList<QWidget*>& AWidgets);
QAction* ExportAction(QObject* AOwner, const char* AName, const QString& ACaption, const QString& AHint);
// "Main Form Items (30)".
QString ExportCountCaption(const QString& ABase, qint64 ACount);
// The number (from 1) of the checked button of a group; 1 when none is.
int CheckedExportOption(const QList<QRadioButton*>& AButtons);
// Checks button AIndex (from 1); an index outside the group leaves it as it was.
void CheckExportOption(const QList<QRadioButton*>& AButtons, int AIndex);
// The colour scheme and ribbon style of the settings.
void SetExportRibbonStyle(TRibbon* ARibbon);
// Makes each list of buttons an exclusive group of its own.
void MakeExclusiveGroups(QObject* AOwner, const QList<QList<QRadioButton*>>& AGroups);

// Runs AWork on a thread of its own while the window stays usable, moving AProgress to
// the count AWork publishes every 100 ms. When the program quits meanwhile, AStop is set
// and the work is waited for.
void RunExportWorker(class QProgressBar* AProgress, const std::function<void(std::atomic<qint64>& ACount)>& AWork,
    std::atomic_bool& AStop);

// Asks, from a worker, a question that the user-interface thread shows through AContext;
// while it waits it watches AStop, and a stop or a context that is gone answers ADefault.
int AskFromWorker(QObject* AContext, const std::function<int()>& AAsk, const std::atomic_bool& AStop, int ADefault);
