#pragma once

#include <QString>
#include <QVector>

#include <stdexcept>

namespace Firebird {
class IStatus;
}

// Well-known engine error codes (values from the engine's iberror.h), so callers
// can react to a specific failure without including the engine headers.
namespace FbGds {
constexpr int Deadlock = 335544336; // first code of an update conflict
constexpr int LockConflict = 335544345; // lock conflict on no wait transaction
constexpr int UpdateConflict = 335544451; // update conflicts with concurrent update
constexpr int LockTimeout = 335544510; // lock time-out on wait transaction
constexpr int ForeignKey = 335544466; // violation of FOREIGN KEY constraint
constexpr int UniqueKey = 335544665; // violation of PRIMARY or UNIQUE KEY constraint
constexpr int NotNull = 335544347; // validation error (NOT NULL and CHECK)
constexpr int StringTruncation = 335544914; // string right truncation (with arith_except first)
constexpr int ArithExcept = 335544321; // arithmetic exception, numeric overflow, or string truncation
constexpr int IoError = 335544344; // I/O error during file operation
constexpr int BadDbFormat = 335544323; // file is not a valid database
constexpr int SqlError = 335544569; // dynamic SQL error (syntax and unknown names)
constexpr int AlreadyOpened = 335545107; // database already opened with engine instance (another process)
constexpr int InstanceConflict = 335544984; // database probably already opened by another engine instance
constexpr int Aborted = -1; // our own: the caller's abort flag stopped the work
} // namespace FbGds

// A failure reported by the embedded engine (or by this layer around it).
// Message() is the engine's own formatted text; Sql() is the statement that
// failed, when there was one. what() holds both, message first.
class EFbError : public std::runtime_error
{
public:
    EFbError(const QString& AMessage, const QString& ASql = QString(), const QVector<int>& ACodes = {});

    // Builds the error from a failed engine call's status vector.
    static EFbError FromStatus(Firebird::IStatus* AStatus, const QString& ASql = QString());

    QString Message() const { return FMessage; }
    QString Sql() const { return FSql; }
    // First error code of the status vector, 0 when the error did not come from the engine.
    int GdsCode() const { return FCodes.isEmpty() ? 0 : FCodes.first(); }
    // Every error code of the status vector, in order.
    const QVector<int>& GdsCodes() const { return FCodes; }
    bool HasGdsCode(int ACode) const { return FCodes.contains(ACode); }

private:
    QString FMessage;
    QString FSql;
    QVector<int> FCodes;
};
