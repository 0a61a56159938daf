/*
 * Routes exceptions that escape slots, event handlers and guarded functions to one handler.
 * DescribeCurrentException rethrows the active exception to sort it into an ordinary error, shown
 * as a message, or a fatal one. A fatal error also goes through WriteCrashReport into a text file,
 * and the file's path is put into the message. The folder setting is kept under a mutex so that
 * reports can be written from any thread. GHandling stops a second guard message box from opening
 * while one is up. The terminate handler writes the same kind of report, prints to stderr and
 * aborts.
 */
#include "framework/TesExceptionGuard.h"

#include "framework/TesFunctions.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformInfo.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QMutex>
#include <QSysInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <iostream>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace {
// Guards only GCrashReportFolder.
QMutex GFolderMutex;
QString GCrashReportFolder;
bool GHandling = false; // a message box of the guard is open

// __cxa_demangle returns a malloc'ed buffer or null, so std::free is used, and it does nothing on
// null. If demangling fails, the raw name is kept.
QString Demangle(const char* AName)
{
    int Status = 0;
    char* Name = abi::__cxa_demangle(AName, nullptr, nullptr, &Status);
    const QString Result = QString::fromLatin1(Status == 0 && Name ? Name : AName);
    std::free(Name);
    return Result;
}

struct TCaught
{
    QString Text;
    bool Fatal = true;
};

// This must run inside a catch block, because the bare throw rethrows the exception being handled.
// The clause order matters: bad_alloc and logic_error must come before std::exception, which would
// otherwise take them as ordinary errors.
TCaught DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc& Error) {
        return { TesResourceString::OutOfMemory(), true };
    } catch (const std::logic_error& Error) {
        // The demangled type goes in front of what(), e.g. "std::out_of_range: <what() text>".
        return { QStringLiteral("%1: %2").arg(Demangle(typeid(Error).name()), QString::fromUtf8(Error.what())), true };
    } catch (const std::exception& Error) {
        return { QString::fromUtf8(Error.what()), false };
    } catch (...) {
        return { TesResourceString::UnknownError(), true };
    }
}

void OnTerminate()
{
    QString Text = TesResourceString::EndedByUnhandledError();
    // current_exception is null when terminate runs with no active exception. Then only the base
    // text is used.
    if (std::exception_ptr Current = std::current_exception()) {
        try {
            // The rethrow inside the try gives DescribeCurrentException the active exception it
            // needs.
            std::rethrow_exception(Current);
        } catch (...) {
            Text += QLatin1Char(' ') + DescribeCurrentException().Text;
        }
    }
    const QString Path = TExceptionGuard::WriteCrashReport(Text, QStringLiteral("terminate"));
    std::cerr << Text.toStdString() << '\n';
    if (!Path.isEmpty())
        std::cerr << "A crash report was written to " << QuotedStr(Path).toStdString() << '\n';
    // abort ends the process without running static destructors or atexit handlers.
    std::abort();
}
} // namespace

void TExceptionGuard::SetCrashReportFolder(const QString& AFolder)
{
    QMutexLocker Lock(&GFolderMutex);
    GCrashReportFolder = AFolder;
}

QString TExceptionGuard::CrashReportFolder()
{
    QMutexLocker Lock(&GFolderMutex);
    if (!GCrashReportFolder.isEmpty())
        return GCrashReportFolder;
    // Settings is a global pointer that may not exist yet, so it is tested before use.
    if (Settings && !Settings->UserStuffPath.isEmpty())
        return Settings->UserStuffPath;
    return QDir::tempPath();
}

QString TExceptionGuard::WriteCrashReport(const QString& AError, const QString& AWhere)
{
    const QDateTime Now = QDateTime::currentDateTime();
    QStringList Lines;
    Lines << QStringLiteral("Velora crash report") << QStringLiteral("Time: %1").arg(Now.toString(Qt::ISODateWithMs))
          << QStringLiteral("Program: %1 %2")
                 .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
          << QStringLiteral("System: %1 (%2)").arg(QSysInfo::prettyProductName(), GetOSVersionText())
          << QStringLiteral("Components: %1").arg(PlatformDescription())
          << QStringLiteral("Where: %1").arg(AWhere.isEmpty() ? QStringLiteral("-") : AWhere)
          << QStringLiteral("Error: %1").arg(AError);

    // The milliseconds part keeps two reports written in the same second from sharing one name.
    const QString FileName
        = QStringLiteral("Velora crash report %1.txt").arg(Now.toString(QStringLiteral("yyyy-MM-dd hhmmss-zzz")));
    // The temporary folder is tried second when the chosen folder cannot be made or written. It
    // may be the same folder tried twice.
    for (const QString& Folder : { CrashReportFolder(), QDir::tempPath() }) {
        if (!QDir().mkpath(Folder))
            continue;
        const QString Path = QDir(Folder).filePath(FileName);
        // An empty result from WriteWholeFile means the file was written. Any other result moves
        // on to the next folder.
        if (WriteWholeFile(Path, (Lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()).isEmpty())
            return Path;
    }
    return QString();
}

void TExceptionGuard::HandleCurrentException(const QString& AWhere)
{
    // The exception is described before the try, so the catch below can still print the text.
    const TCaught Caught = DescribeCurrentException();
    try {
        if (!Caught.Fatal) {
            TMessageService::Error(Caught.Text);
            return;
        }
        const QString Path = WriteCrashReport(Caught.Text, AWhere);
        const QString Text = TesResourceString::SeriousError(Caught.Text, Path);
        // An error raised while the guard's own message box runs goes only to the report.
        if (GHandling)
            return;
        // The flag covers the modal message box. A fatal error inside it only writes its report.
        GHandling = true;
        TMessageService::Error(Text);
        GHandling = false;
    } catch (...) {
        GHandling = false;
        std::cerr << "Velora: " << Caught.Text.toStdString() << '\n';
    }
}

void TExceptionGuard::InstallTerminateHandler()
{
    // Replaces the terminate handler for the whole process.
    std::set_terminate(&OnTerminate);
}

void RunGuarded(const std::function<void()>& AFunction, const QString& AWhere)
{
    try {
        AFunction();
    } catch (...) {
        TExceptionGuard::HandleCurrentException(AWhere);
    }
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{ }

// Every event delivery passes through here. An exception from a handler is reported with the event
// type number and the receiver's class and object name, and the event then counts as not handled.
bool TGuardedApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        const QString Where
            = QStringLiteral("event %1 for %2 '%3'")
                  .arg(AEvent ? int(AEvent->type()) : -1)
                  .arg(AReceiver ? QString::fromLatin1(AReceiver->metaObject()->className()) : QString(),
                      AReceiver ? AReceiver->objectName() : QString());
        TExceptionGuard::HandleCurrentException(Where);
        return false;
    }
}
