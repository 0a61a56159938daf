/*
 * Keeps the user text both as QString and as std::string for what().
 */
#include "framework/TesTypes.h"

EError::EError(const QString& AMessage)
    : std::runtime_error(AMessage.toStdString())
    , FMessage(AMessage)
{ }
