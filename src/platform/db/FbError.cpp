/*
 * Builds the engine exceptions. The constructor keeps the message, the failing statement and the
 * engine codes, and makes what() from the message and the statement. FromStatus formats a failed
 * call's status into text through the engine's utility interface, then walks the raw status vector
 * to collect its error codes in order.
 */
#include "platform/db/FbError.h"

#include "platform/db/FbEnvironment.h"

#include <firebird/Interface.h>

namespace {
QByteArray WhatText(const QString& AMessage, const QString& ASql)
{
    // With message "X" and statement "SELECT 1", what() is "X\nSELECT 1"; with no statement it is
    // "X" alone.
    return (ASql.isEmpty() ? AMessage : AMessage + QLatin1Char('\n') + ASql).toUtf8();
}
} // namespace

EFbError::EFbError(const QString& AMessage, const QString& ASql, const QVector<int>& ACodes)
    : std::runtime_error(WhatText(AMessage, ASql).toStdString())
    , FMessage(AMessage)
    , FSql(ASql)
    , FCodes(ACodes)
{ }

EFbError EFbError::FromStatus(Firebird::IStatus* AStatus, const QString& ASql)
{
    // The engine's own wording, with all its lines ("-" prefixed continuations).
    QByteArray buffer(4096, '\0');
    const unsigned length = FbUtil()->formatStatus(buffer.data(), unsigned(buffer.size()), AStatus);
    buffer.truncate(int(qMin<unsigned>(length, unsigned(buffer.size()))));
    QString message = QString::fromUtf8(buffer).trimmed();

    QVector<int> codes;
    const intptr_t* vector = AStatus->getErrors();
    // A null vector ends the walk at once and leaves the error with no codes, so GdsCode() returns
    // 0.
    while (vector && *vector != isc_arg_end) {
        const intptr_t kind = *vector++;
        // Only isc_arg_gds entries are codes; numbers and strings that fill in the message text
        // are stepped over.
        if (kind == isc_arg_gds)
            codes.append(int(*vector));
        // isc_arg_cstring carries a length and a pointer; every other argument one value.
        vector += (kind == isc_arg_cstring) ? 2 : 1;
    }
    // The fallback keeps Message() and what() from ever being empty.
    if (message.isEmpty())
        message = QStringLiteral("Unknown database engine error.");
    return EFbError(message, ASql, codes);
}
