/*
 * Builds the scanner layer's errors, each holding a kind, the library's status code and the text
 * users see; a status code gets its text from ScanStatusText.
 */
#include "platform/scan/ScanError.h"

#include <sane/sane.h>

EScanError::EScanError(TScanErrorKind AKind, int AStatus, const QString& AMessage)
    : std::runtime_error(AMessage.toStdString())
    , FKind(AKind)
    , FStatus(AStatus)
{ }

EScanError EScanError::FromStatus(int AStatus)
{
    // Only a cancelled status counts as the user's stop; every other code, success included,
    // becomes a device error.
    const TScanErrorKind kind
        = AStatus == SANE_STATUS_CANCELLED ? TScanErrorKind::sekCancelled : TScanErrorKind::sekDevice;
    return EScanError(kind, AStatus, ScanStatusText(AStatus));
}

EScanError EScanError::Cancelled()
{
    return EScanError(TScanErrorKind::sekCancelled, SANE_STATUS_CANCELLED, ScanStatusText(SANE_STATUS_CANCELLED));
}

QString ScanStatusText(int AStatus)
{
    // sane_strstatus needs no initialised library and is safe from any thread: it only
    // picks a constant text.
    const char* text = sane_strstatus(static_cast<SANE_Status>(AStatus));
    return text != nullptr ? QString::fromUtf8(text) : QStringLiteral("Unknown SANE status code %1").arg(AStatus);
}
