#pragma once

#include <QString>

#include <stdexcept>

// Why an acquisition or a device call failed: the device said no (its own status
// text), the user stopped it, or the picture would be larger than one acquisition
// may take.
enum class TScanErrorKind { sekDevice, sekCancelled, sekTooLarge };

// Raised by every call of the scanner layer. what() is the text shown to users:
// for sekDevice the scanner library's own text for the status ("Error during
// device I/O", "Document feeder out of documents", ...).
class EScanError : public std::runtime_error
{
public:
    EScanError(TScanErrorKind AKind, int AStatus, const QString& AMessage);

    // An error for a status code of the scanner library, with its own text.
    static EScanError FromStatus(int AStatus);
    // The user's stop: carries the library's text for a cancelled operation.
    static EScanError Cancelled();

    TScanErrorKind Kind() const { return FKind; }
    // The scanner library's status code (SANE_Status); 0 when the error is our own.
    int Status() const { return FStatus; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    TScanErrorKind FKind;
    int FStatus;
};

// The scanner library's text for a status code.
QString ScanStatusText(int AStatus);
