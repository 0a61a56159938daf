#pragma once

#include "platform/ui/ColorScheme.h"
#include "platform/ui/RibbonStyle.h"

#include <QAbstractButton>
#include <QToolButton>

class QFontMetrics;

class QAction;

enum class TRibbonButtonSize {
    rbsLarge, // 32 pixel icon above the caption, a column of its own
    rbsSmall // 16 pixel icon beside the caption, stacked three high
};

// A button of a ribbon group. Bound to a QAction it follows the action's caption, icon,
// enabled and checked state; its tool tip also names the action's shortcut.
// Owned by its group; user-interface thread only.
class TRibbonButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TRibbonButton(TRibbonButtonSize ASize, QWidget* AParent = nullptr);

    TRibbonButtonSize ButtonSize() const { return FSize; }
    void BindAction(QAction* AAction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void UpdateToolTip();

    TRibbonButtonSize FSize;
};

// The caption of a large button as it is drawn: a caption of several words is broken
// at the blank that gives the narrowest two lines, so a row of large buttons keeps its
// captions whole instead of eliding them. A single word stays on one line.
QString LargeButtonCaption(const QString& ACaption, const QFontMetrics& AMetrics);

// The name given to a button bound to an action when the caller gives none:
// "acnSettings" becomes "btnSettings", any other name gets "btn" in front.
QString ButtonNameForAction(const QAction* AAction);

// The application button at the left of the tab row: a round orb in the 2007 look,
// a coloured tab with its caption in the 2010 look. Owned by the ribbon.
class TRibbonApplicationButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TRibbonApplicationButton(QWidget* AParent = nullptr);

    void SetKeyTip(const QString& AKeyTip) { FKeyTip = AKeyTip; }
    QString KeyTip() const { return FKeyTip; }
    void SetRibbonStyle(TRibbonStyle AStyle);
    TRibbonStyle RibbonStyle() const { return FStyle; }
    void SetColorScheme(const TColorScheme& AScheme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TRibbonStyle FStyle = TRibbonStyle::rs2010;
    QString FKeyTip;
    QColor FColor;
    QColor FTextColor;
    QColor FBorder;
};
