/*
 * Sets up, once per process, a private per-user lock folder for the Firebird client and points
 * FIREBIRD_LOCK at it. FbMaster and FbLockFolder both run that setup first, so the variable is in
 * place before the first call into the client library.
 */
#include "platform/db/FbEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <firebird/Interface.h>
#include <mutex>
#include <unistd.h>

namespace {
std::once_flag GEnvironmentOnce;
QString GLockFolder;

// Tries the runtime folder, then the generic cache, then a temp-dir folder named with the user's
// id.
QString ChooseLockFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/velora-") + QString::number(getuid());
    return base + QStringLiteral("/firebird-lock");
}
} // namespace

void FbPrepareEnvironment()
{
    // call_once makes concurrent first callers run this exactly once, and later calls return
    // immediately.
    std::call_once(GEnvironmentOnce, [] {
        GLockFolder = ChooseLockFolder();
        QDir().mkpath(GLockFolder);
        // Private to the user: another account's server must not share or block our locks.
        QFile::setPermissions(GLockFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(GLockFolder));
    });
}

QString FbLockFolder()
{
    FbPrepareEnvironment();
    return GLockFolder;
}

Firebird::IMaster* FbMaster()
{
    FbPrepareEnvironment();
    return Firebird::fb_get_master_interface();
}

Firebird::IUtil* FbUtil()
{
    return FbMaster()->getUtilInterface();
}
