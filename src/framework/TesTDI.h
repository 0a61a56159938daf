#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// What the tab host needs of a window it docks. The host only gives the window its page
// (SetTabParent); the other operations are there for windows that manage themselves.
class ITesTDIChildForm
{
public:
    virtual ~ITesTDIChildForm() = default;
    // Whether the window may close now (its close query).
    virtual bool AllowClose() = 0;
    // Saves what the window holds in edit, as leaving the edited row does; runs before the
    // program closes and before the open collection is left for another. False while an
    // edit is still held (a failed save has told the user why).
    virtual bool SavePendingEdits() = 0;
    // Brings a free-standing window to the front, or shows a hidden one in the normal state.
    virtual void ActivateEx() = 0;
    virtual QWidget* GetTabParent() const = 0;
    virtual void SetTabParent(QWidget* AParent) = 0;
    virtual QWidget* GetMinimizedParent() const = 0;
    virtual void SetMinimizedParent(QWidget* AParent) = 0;
};

// What the main window needs of the window of a navigation group (Home, Collection,
// Statistics): a navigation panel to move into the navigation pane, and an activation
// that reloads when the window's own rules say so (or always, when forced).
class ITesGroupWindow
{
public:
    virtual ~ITesGroupWindow() = default;
    virtual void FormActivate(bool AForceRefresh) = 0;
    // The panel shown in the navigation pane while the group is active; may be null.
    virtual QWidget* NavigationPanel() const = 0;
    // Another group window's status tree now checks these statuses (IDs in tree order).
    virtual void StatusChecksChanged(const QList<int>& ACheckedIds) { }

    // The status groups or statuses were changed and saved elsewhere: rebuild what shows
    // them, and reload when the chosen statuses no longer give the same records.
    virtual void StatusListChanged() { }
    // Another window rebuilt its status tree: this window rebuilds its own (checks kept).
    virtual void StatusTreeRebuilt() { }
};

// Base of the windows that live on a hidden page of the main window's tab host.
// FormShow runs only on the first show of the window; hiding and showing it again
// (switching groups) does not run it again.
//
// Ownership: the tab host makes the window, parents it to a page of its own and keeps it
// until exit, one per class. User-interface thread only.
class TTesTDIChildForm : public QWidget, public ITesTDIChildForm
{
    Q_OBJECT
public:
    explicit TTesTDIChildForm(QWidget* AOwner = nullptr);

    // By default a window may close once its pending edits are saved.
    bool AllowClose() override;
    bool SavePendingEdits() override { return true; }
    void ActivateEx() override;
    QWidget* GetTabParent() const override { return FTabParent; }
    void SetTabParent(QWidget* AParent) override { FTabParent = AParent; }
    QWidget* GetMinimizedParent() const override { return FMinimizedParent; }
    void SetMinimizedParent(QWidget* AParent) override { FMinimizedParent = AParent; }

    bool IsDoneShowing() const { return FIsDoneShowing; }

protected:
    // The window's own first-show work.
    virtual void FormShow() { }
    void showEvent(QShowEvent* AEvent) override;

    QPointer<QWidget> FTabParent;
    bool FIsDoneShowing = false;
    QPointer<QWidget> FMinimizedParent;
    bool FIsDocked = false;
};
