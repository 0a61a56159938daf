#pragma once

#include <QString>

class QWidget;

// The part of the main window that the windows of the collection, web import and output
// areas may reach. The main window implements it and registers itself in
// VeloraMainWindow for its lifetime; it is null before the main window exists and after
// it is gone (and in tests that make no main window), so callers check it.
// User-interface thread only.
class ITesMainWindow
{
public:
    virtual ~ITesMainWindow() = default;
    // The two text panels of the status bar (0 and 1); other panels are ignored.
    virtual void SetStatusBarText(int APanel, const QString& AText) = 0;
    // The database label at the bottom right ("Current Database :  name").
    virtual void SetDatabaseLabel(const QString& AText) = 0;
    // Makes the window on the active page reload.
    virtual void RefreshActiveForm() = 0;
    // Whether a web download runs; with AShowMessage the user is told why the action waits.
    virtual bool Downloading(bool AShowMessage) = 0;
    // The single-record editor made once at start; null until it exists.
    virtual QWidget* ResidentEditor() const = 0;
    // The main window itself, as owner and centre of dialogs.
    virtual QWidget* MainWidget() = 0;
};

inline ITesMainWindow* VeloraMainWindow = nullptr;
