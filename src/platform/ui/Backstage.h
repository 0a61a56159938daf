#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One page of the backstage view; the caller fills it with its own layout and controls.
// Made and owned by TBackstageView (TBackstageView::AddPage).
class TBackstagePage : public QWidget
{
    Q_OBJECT
public:
    QString Caption() const { return FCaption; }

private:
    friend class TBackstageView;
    TBackstagePage(const QString& ACaption, QWidget* AParent);
    QString FCaption;
};

// The application's full-window menu: a left column with the page captions and, below
// them, plain buttons bound to actions; the active page fills the rest. It lies over
// its host widget (the window's client area) while open and follows the host's size.
// Escape, the ribbon's application button or any of its action buttons close it.
//
// A child of the host; owns its pages and buttons, not the actions.
// User-interface thread only.
class TBackstageView : public QWidget
{
    Q_OBJECT
public:
    explicit TBackstageView(QWidget* AHost);

    TBackstagePage* AddPage(const QString& ACaption, const QString& AObjectName);
    QList<TBackstagePage*> Pages() const { return FPages; }
    // Buttons always come after the pages, whatever order they were added in.
    // Clicking one closes the view first, then triggers the action, so that a dialog
    // the action opens is not covered by the view.
    QToolButton* AddButton(QAction* AAction, const QString& AObjectName = QString());

    void SetActivePage(TBackstagePage* APage);
    TBackstagePage* ActivePage() const;

    void Popup();
    void CloseUp();
    bool IsOpen() const { return FOpen; }

    // A widget inside the host whose bottom edge is the view's top edge: a ribbon that
    // lies in the same host keeps its application button and tabs visible, so the user
    // can click the way out. Without one the view covers the whole host.
    void SetUncoveredAbove(QWidget* AWidget) { FUncoveredAbove = AWidget; }

    // Unknown names fall back to the default scheme.
    void SetColorScheme(const QString& AName);
    QString ColorSchemeName() const { return FSchemeName; }

signals:
    void Opened();
    void Closed();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QWidget* FMenu;
    QVBoxLayout* FMenuLayout;
    QButtonGroup* FPageButtons;
    QStackedWidget* FContent;
    QList<TBackstagePage*> FPages;
    QString FSchemeName;
    QPointer<QWidget> FUncoveredAbove;
    bool FOpen = false;

    void FollowHost();
};
