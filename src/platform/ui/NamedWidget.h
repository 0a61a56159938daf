#pragma once

#include <QLabel>
#include <QString>

#include <utility>

// Every named control of a window carries its name as object name, so tests and
// layouts find it. Builds a TWidget from AArgs and names it.
template <typename TWidget, typename... TArgs> TWidget* NewNamed(const QString& AName, TArgs&&... AArgs)
{
    auto* widget = new TWidget(std::forward<TArgs>(AArgs)...);
    widget->setObjectName(AName);
    return widget;
}

// A named label, wrapping its text when asked.
inline QLabel* NewNamedLabel(const QString& AName, const QString& AText, QWidget* AParent, bool AWordWrap = false)
{
    auto* label = NewNamed<QLabel>(AName, AText, AParent);
    label->setWordWrap(AWordWrap);
    return label;
}
