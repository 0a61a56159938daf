/*
 * Reports the Qt version in use at run time through qVersion().
 */
#include "platform/PlatformInfo.h"

#include <QtGlobal>

QString PlatformDescription()
{
    return QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
}
