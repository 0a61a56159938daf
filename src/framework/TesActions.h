#pragma once

#include "framework/TesExceptionGuard.h"
#include "platform/ui/NamedWidget.h"

#include <QAction>

#include <initializer_list>
#include <type_traits>
#include <utility>

// A named action of AOwner whose trigger runs AHandler (a member function of AOwner or any
// callable) with no exception leaving the handler.
template <typename TOwner, typename THandler>
QAction* NewGuardedAction(TOwner* AOwner, const char* AName, const char* ACaption, THandler AHandler)
{
    QAction* action = NewNamedAction(AOwner, QString::fromLatin1(AName), QString::fromLatin1(ACaption));
    if constexpr (std::is_member_function_pointer_v<THandler>)
        QObject::connect(action, &QAction::triggered, AOwner, Guarded(AOwner, AHandler));
    else
        QObject::connect(action, &QAction::triggered, AOwner, Guarded(std::move(AHandler)));
    return action;
}

// The main window's ribbon carries stand-in actions by name for the group windows; each
// stand-in in AMain named in ABindings follows the window's own action (enabled,
// checkable, checked) and runs it. Names AMain lacks are skipped.
void BindStandInActions(QObject* AMain, std::initializer_list<std::pair<const char*, QAction*>> ABindings);
