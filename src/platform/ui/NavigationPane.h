#pragma once

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>

class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TNavigationPane;

// One group of the navigation pane: a caption and icon on its button and a group
// control that shows the panel it was given while the group is active.
// Made and owned by TNavigationPane (TNavigationPane::AddGroup).
class TNavigationGroup : public QObject
{
    Q_OBJECT
public:
    QString Caption() const { return FCaption; }
    QIcon Icon() const { return FIcon; }
    int Index() const;
    TNavigationPane* Pane() const { return FPane; }
    // Named after the group with "Control" appended ("nbgHome" -> "nbgHomeControl").
    QWidget* Control() const { return FControl; }
    QToolButton* Button() const { return FButton; }

    // Moves the panel into the group control and lets it fill it. A panel shown before
    // is hidden and taken out of the layout, but stays a child of the control: the pane
    // now owns it, so a panel must not be deleted by its former parent afterwards.
    void SetPanel(QWidget* APanel);
    QWidget* Panel() const { return FPanel; }

private:
    friend class TNavigationPane;
    TNavigationGroup(TNavigationPane* APane, const QString& ACaption, const QIcon& AIcon);

    TNavigationPane* FPane;
    QString FCaption;
    QIcon FIcon;
    QWidget* FControl = nullptr;
    QVBoxLayout* FControlLayout = nullptr;
    QToolButton* FButton = nullptr;
    QPointer<QWidget> FPanel;
};

// A navigation pane in the manner of a mail program: the active group's control on top,
// one button per group below it, and a button that folds the pane to a narrow bar of
// group icons. There is no header and no overflow panel. Exactly one group is active
// once a group exists; ActiveGroupChanged is sent once for each real change.
//
// Owns its groups and their controls. User-interface thread only.
class TNavigationPane : public QFrame
{
    Q_OBJECT
public:
    explicit TNavigationPane(QWidget* AParent = nullptr);

    TNavigationGroup* AddGroup(const QString& AObjectName, const QString& ACaption, const QIcon& AIcon = QIcon());
    QList<TNavigationGroup*> Groups() const { return FGroups; }
    TNavigationGroup* Group(int AIndex) const;

    TNavigationGroup* ActiveGroup() const { return FActive; }
    int ActiveGroupIndex() const;
    void SetActiveGroup(TNavigationGroup* AGroup);
    // An index out of range (a start group read from a hand-edited file) changes nothing: false.
    bool SetActiveGroupIndex(int AIndex);

    void SetCollapsed(bool ACollapsed);
    bool IsCollapsed() const { return FCollapsed; }
    // The narrowest the pane may be made by a splitter; also the width of the folded bar.
    void SetMinimumPaneWidth(int AWidth);
    int MinimumPaneWidth() const { return FMinimumWidth; }

    // Unknown names fall back to the default scheme.
    void SetColorScheme(const QString& AName);

    // An expanded pane asks for room for the panels of the groups (a tree, a check list)
    // even when the first panel it shows is a narrow one: the splitter gives the pane its
    // width once, when the window first shows, and later panels are clipped otherwise.
    QSize sizeHint() const override;
    QString ColorSchemeName() const { return FSchemeName; }

signals:
    void ActiveGroupChanged(TNavigationGroup* AGroup);
    void CollapsedChanged(bool ACollapsed);

private:
    void UpdateButtons();
    // Sets the pane's share of the splitter it sits in to AWidth; its neighbour takes or
    // gives the difference. Nothing outside a splitter.
    void GiveSplitterWidth(int AWidth);

    QStackedWidget* FControls;
    QVBoxLayout* FButtonLayout;
    QButtonGroup* FButtonGroup;
    QToolButton* FCollapseButton;
    QList<TNavigationGroup*> FGroups;
    TNavigationGroup* FActive = nullptr;
    bool FCollapsed = false;
    int FMinimumWidth = 50;
    int FExpandedWidth = 0;
    QString FSchemeName;
};
