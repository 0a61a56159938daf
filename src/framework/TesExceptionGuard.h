#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Keeps exceptions from leaving slots, timers and event handlers, where Qt cannot pass
// them on. An ordinary error (any std::exception but the programming and memory errors)
// is shown to the user with its message; a fatal one (std::logic_error, std::bad_alloc,
// anything not derived from std::exception) also writes a crash report file and tells
// the user where it is. User-interface thread only, except WriteCrashReport.
class TExceptionGuard
{
public:
    // The folder that receives crash reports. Without one set here, the user folder of
    // Settings, and before that is known the temporary folder.
    static void SetCrashReportFolder(const QString& AFolder);
    static QString CrashReportFolder();

    // Handles the exception being caught right now (call inside a catch block). AWhere
    // names the place for the crash report. Never throws.
    static void HandleCurrentException(const QString& AWhere = QString());

    // Writes a crash report with the error text and the place; returns its path, or an
    // empty text when no file could be written. Any thread.
    static QString WriteCrashReport(const QString& AError, const QString& AWhere);

    // Writes a crash report when the program is about to be ended by an exception that
    // nothing caught (std::terminate), then lets it end.
    static void InstallTerminateHandler();
};

// Runs AFunction; an exception it raises is handled by TExceptionGuard.
void RunGuarded(const std::function<void()>& AFunction, const QString& AWhere = QString());

namespace TesExceptionGuardDetail {
template <typename TFunction, typename TTuple, typename TSequence> struct TPrefixInvocable;
template <typename TFunction, typename TTuple, std::size_t... I>
struct TPrefixInvocable<TFunction, TTuple, std::index_sequence<I...>>
    : std::is_invocable<TFunction&, std::tuple_element_t<I, TTuple>...>
{
};

template <typename TFunction, typename TTuple, std::size_t... I>
void CallIndexed(TFunction& AFunction, TTuple&& AArguments, std::index_sequence<I...>)
{
    AFunction(std::get<I>(std::move(AArguments))...);
}

// Signals may pass more arguments than a slot takes (Qt adds a private one of its own):
// call with the longest leading part of them that the function accepts.
template <std::size_t N, typename TFunction, typename TTuple>
void CallWithLeading(TFunction& AFunction, TTuple&& AArguments)
{
    using TPlain = std::remove_reference_t<TTuple>;
    if constexpr (TPrefixInvocable<TFunction, TPlain, std::make_index_sequence<N>>::value) {
        CallIndexed(AFunction, std::move(AArguments), std::make_index_sequence<N>());
    } else {
        static_assert(N > 0, "Guarded: the function cannot be called with these arguments");
        if constexpr (N > 0)
            CallWithLeading<N - 1>(AFunction, std::move(AArguments));
    }
}
} // namespace TesExceptionGuardDetail

// Wraps a function for connect() and timers: Guarded([this] { Reload(); }).
template <typename TFunction> auto Guarded(TFunction AFunction)
{
    return [AFunction = std::move(AFunction)](auto&&... AArguments) mutable {
        RunGuarded([&] {
            TesExceptionGuardDetail::CallWithLeading<sizeof...(AArguments)>(
                AFunction, std::forward_as_tuple(std::forward<decltype(AArguments)>(AArguments)...));
        });
    };
}

// The same for a member function: Guarded(this, &TfrmVeloraCollection::acnDeleteExecute).
template <typename TObject, typename TResult, typename... TArguments>
auto Guarded(TObject* AObject, TResult (TObject::*AMethod)(TArguments...))
{
    return [AObject, AMethod](TArguments... AArguments) { RunGuarded([&] { (AObject->*AMethod)(AArguments...); }); };
}

// The program's application object: no exception leaves an event handler.
class TGuardedApplication : public QApplication
{
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
