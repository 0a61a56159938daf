#pragma once

#include "platform/ui/RibbonButton.h"

#include <QFrame>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

// A captioned group of a ribbon tab. Large buttons take a column each; small buttons,
// labels and combo boxes stack three high in a column and start a new one when full
// or after a large button. Owned by its tab; menus given to its buttons stay owned by
// the caller (one menu may serve buttons on several tabs). User-interface thread only.
class TRibbonGroup : public QFrame
{
    Q_OBJECT
public:
    explicit TRibbonGroup(const QString& ACaption, QWidget* AParent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& ACaption);

    // A button bound to the action. Without a name the button is named after the
    // action (see ButtonNameForAction).
    TRibbonButton* AddLargeButton(QAction* AAction, const QString& AObjectName = QString());
    TRibbonButton* AddSmallButton(QAction* AAction, const QString& AObjectName = QString());
    // The button runs the action; its arrow opens the menu.
    TRibbonButton* AddSplitButton(QAction* AAction, QMenu* AMenu, TRibbonButtonSize ASize = TRibbonButtonSize::rbsLarge,
        const QString& AObjectName = QString());
    // A header button with no action of its own: any click opens the menu. Its caption
    // and icon can be changed later (a drop-down that shows the current choice).
    TRibbonButton* AddDropDownButton(
        const QString& ACaption, const QIcon& AIcon, QMenu* AMenu, TRibbonButtonSize ASize, const QString& AObjectName);
    // A combo box with its label in front, one small row high.
    QComboBox* AddComboBox(const QString& ALabel, const QString& AObjectName, int AWidth = 220);
    QLabel* AddLabel(const QString& ACaption, const QString& AObjectName);

private:
    void Bind(TRibbonButton* AButton, QAction* AAction);
    TRibbonButton* NewButton(TRibbonButtonSize ASize, const QString& AObjectName);
    void Place(QWidget* AWidget, TRibbonButtonSize ASize);

    QHBoxLayout* FItems;
    QVBoxLayout* FSmallColumn = nullptr;
    int FSmallRows = 0;
    QLabel* FCaption;
};
