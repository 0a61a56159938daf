#include "platform/db/FbService.h"

#include "platform/db/FbEngine.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Firebird;

namespace {
// Services always run as the engine's administrator through the embedded provider.
IService* AttachServiceManager(const TFbConnectionParams& AParams, TFbStatus& AStatus)
{
    IXpbBuilder* spb = FbUtil()->getXpbBuilder(AStatus.W(), IXpbBuilder::SPB_ATTACH, nullptr, 0);
    AStatus.Check();
    spb->insertString(AStatus.W(), isc_spb_user_name, AParams.UserName.toUtf8().constData());
    spb->insertString(AStatus.W(), isc_spb_password, AParams.Password.toUtf8().constData());
    spb->insertString(AStatus.W(), isc_spb_config, "Providers=Engine12");
    IService* service = nullptr;
    if (!AStatus.Failed()) {
        IProvider* provider = FbMaster()->getDispatcher();
        service = provider->attachServiceManager(
            AStatus.W(), "service_mgr", spb->getBufferLength(AStatus.W()), spb->getBuffer(AStatus.W()));
        provider->release();
    }
    spb->dispose();
    AStatus.Check();
    return service;
}

// Starts the service action AStart has built and passes its output on line by line
// until it ends; the engine reports a failure of the action in the status of the query.
void RunService(const TFbConnectionParams& AParams, IXpbBuilder* AStart, const TFbServiceProgress& AProgress)
{
    TFbStatus status;
    IService* service = AttachServiceManager(AParams, status);
    auto finish = [&] {
        TFbStatus detachStatus;
        service->detach(detachStatus.W());
        if (detachStatus.Failed())
            service->release();
    };
    try {
        service->start(status.W(), AStart->getBufferLength(status.W()), AStart->getBuffer(status.W()));
        status.Check();
        const unsigned char items[] = { isc_info_svc_line };
        QByteArray buffer(16384, '\0');
        bool done = false;
        while (!done) {
            service->query(status.W(), 0, nullptr, sizeof(items), items, unsigned(buffer.size()),
                reinterpret_cast<unsigned char*>(buffer.data()));
            status.Check();
            const auto* p = reinterpret_cast<const unsigned char*>(buffer.constData());
            const auto* end = p + buffer.size();
            bool more = false;
            while (p < end && *p != isc_info_end) {
                const unsigned char item = *p++;
                if (item != isc_info_svc_line || p + 2 > end) {
                    more = item == isc_info_truncated || item == isc_info_data_not_ready;
                    break;
                }
                const int length = p[0] | (p[1] << 8);
                p += 2;
                if (length == 0) {
                    done = true; // the service has no more output: it ended
                    break;
                }
                if (AProgress)
                    AProgress(QString::fromUtf8(reinterpret_cast<const char*>(p), qMin<int>(length, int(end - p))));
                p += length;
                more = true;
            }
            if (!more)
                done = true;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

IXpbBuilder* NewStart(TFbStatus& AStatus)
{
    IXpbBuilder* spb = FbUtil()->getXpbBuilder(AStatus.W(), IXpbBuilder::SPB_START, nullptr, 0);
    AStatus.Check();
    return spb;
}

// A name beside ATarget for the work in progress.
QString WorkFile(const QString& ATarget)
{
    return ATarget + QStringLiteral(".part");
}

// Puts the finished work file in place of the target in one step.
void ReplaceWith(const QString& AWorkFile, const QString& ATarget)
{
    if (std::rename(QFile::encodeName(AWorkFile).constData(), QFile::encodeName(ATarget).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(AWorkFile);
        throw EFbError(QStringLiteral("Cannot replace the file \"%1\": %2").arg(ATarget, reason));
    }
}

// The engine's last words of a complete restore (verbose output).
const char* const RestoreCompletionLine = "finishing, closing, and going home";

// A restore from a backup file that ends too soon asks for the next volume on the
// process's standard input, outside the service, and the service then ends as if it had
// succeeded. The program never reads there; with a terminal behind it the restore would
// even wait for a key. It gets an empty input once for all.
void DetachStandardInput()
{
    static const bool detached = [] {
        const int empty = ::open("/dev/null", O_RDONLY);
        if (empty < 0)
            return false;
        const bool ok = ::dup2(empty, STDIN_FILENO) >= 0;
        if (empty != STDIN_FILENO)
            ::close(empty);
        return ok;
    }();
    Q_UNUSED(detached);
}

// Runs the service and raises its failure also where the engine reports none: an
// "ERROR:" line of its output, or (with ACompletionLine) output that stops before the
// line the service writes at its very end.
void Run(const TFbConnectionParams& AParams, const QString& AWorkFile, const QString& ATarget,
    const std::function<void(IXpbBuilder*, TFbStatus&)>& ABuild, const TFbServiceProgress& AProgress,
    const QString& ACompletionLine = QString())
{
    QFile::remove(AWorkFile); // a leftover of an earlier failure
    QStringList errors;
    bool completed = ACompletionLine.isEmpty();
    const TFbServiceProgress watch = [&](const QString& ALine) {
        if (ALine.contains(QStringLiteral("ERROR:")))
            errors << ALine.trimmed();
        if (!completed && ALine.contains(ACompletionLine))
            completed = true;
        if (AProgress)
            AProgress(ALine);
    };
    TFbStatus status;
    IXpbBuilder* start = NewStart(status);
    try {
        ABuild(start, status);
        status.Check();
        RunService(AParams, start, watch);
        if (!errors.isEmpty())
            throw EFbError(errors.join(QLatin1Char('\n')));
        if (!completed)
            throw EFbError(
                QStringLiteral("The service stopped before its end: the backup file is incomplete or damaged."));
    } catch (...) {
        start->dispose();
        QFile::remove(AWorkFile);
        throw;
    }
    start->dispose();
    if (!QFileInfo::exists(AWorkFile))
        throw EFbError(QStringLiteral("The service ended without writing \"%1\".").arg(AWorkFile));
    ReplaceWith(AWorkFile, ATarget);
}
} // namespace

void FbBackup(const TFbConnectionParams& ADatabase, const QString& ABackupFile, const TFbServiceProgress& AProgress)
{
    const QString work = WorkFile(ABackupFile);
    Run(
        ADatabase, work, ABackupFile,
        [&](IXpbBuilder* AStart, TFbStatus& AStatus) {
            AStart->insertTag(AStatus.W(), isc_action_svc_backup);
            AStart->insertString(AStatus.W(), isc_spb_dbname, QFile::encodeName(ADatabase.Database).constData());
            AStart->insertString(AStatus.W(), isc_spb_bkp_file, QFile::encodeName(work).constData());
            AStart->insertTag(AStatus.W(), isc_spb_verbose);
        },
        AProgress);
}

void FbRestore(const QString& ABackupFile, const TFbConnectionParams& ATarget, const TFbServiceProgress& AProgress)
{
    if (!QFileInfo::exists(ABackupFile))
        throw EFbError(QStringLiteral("The backup file \"%1\" does not exist.").arg(ABackupFile));
    DetachStandardInput();
    const QString work = WorkFile(ATarget.Database);
    Run(
        ATarget, work, ATarget.Database,
        [&](IXpbBuilder* AStart, TFbStatus& AStatus) {
            AStart->insertTag(AStatus.W(), isc_action_svc_restore);
            AStart->insertString(AStatus.W(), isc_spb_bkp_file, QFile::encodeName(ABackupFile).constData());
            AStart->insertString(AStatus.W(), isc_spb_dbname, QFile::encodeName(work).constData());
            AStart->insertInt(AStatus.W(), isc_spb_options, isc_spb_res_create);
            AStart->insertTag(AStatus.W(), isc_spb_verbose);
        },
        AProgress, QString::fromLatin1(RestoreCompletionLine));
}
