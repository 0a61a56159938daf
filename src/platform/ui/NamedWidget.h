#pragma once

#include <QAction>
#include <QLabel>
#include <QString>

#include <type_traits>
#include <utility>

// Every named control of a window carries its name as object name, so tests and
// layouts find it. Builds a TWidget from AArgs and names it. A label shows its text as
// plain text: much of what labels show comes from outside (the catalogue, files, the
// database) and must never be taken as markup; a label meant for markup says so itself.
template <typename TWidget, typename... TArgs> TWidget* NewNamed(const QString& AName, TArgs&&... AArgs)
{
    auto* widget = new TWidget(std::forward<TArgs>(AArgs)...);
    widget->setObjectName(AName);
    if constexpr (std::is_base_of_v<QLabel, TWidget>)
        widget->setTextFormat(Qt::PlainText);
    return widget;
}

// Names an object made elsewhere (a widget, a layout's child, a timer) and hands it back.
template <typename TObject> TObject* Named(TObject* AObject, const QString& AName)
{
    AObject->setObjectName(AName);
    return AObject;
}

// A named action, checkable when asked.
inline QAction* NewNamedAction(QObject* AOwner, const QString& AName, const QString& ACaption, bool ACheckable = false)
{
    auto* action = NewNamed<QAction>(AName, ACaption, AOwner);
    action->setCheckable(ACheckable);
    return action;
}

// A named label, wrapping its text when asked.
inline QLabel* NewNamedLabel(const QString& AName, const QString& AText, QWidget* AParent, bool AWordWrap = false)
{
    auto* label = NewNamed<QLabel>(AName, AText, AParent);
    label->setWordWrap(AWordWrap);
    return label;
}
