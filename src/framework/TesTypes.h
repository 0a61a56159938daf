#pragma once

#include <QString>

#include <stdexcept>

// What MngUserSettings does with General.ini.
enum TUserSettingsAction { gaSave = 0, gaLoad = 1, gaDefault = 2 };

// The program's own error: raised with a text meant for the user (a failed save,
// a refused operation) and shown as it is by whoever catches it.
class EError : public std::runtime_error
{
public:
    explicit EError(const QString& AMessage);
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
