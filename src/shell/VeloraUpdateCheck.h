#pragma once

#include "platform/net/HttpClient.h"

#include <QDate>
#include <QString>

#include <atomic>
#include <functional>

class QWidget;

// The update check without its windows: when it is due, what the update service answers,
// how versions are shown, and the safe download of the setup program.

// --- Version codes ("1017"): digits only, compared as integers.

// The shown text of a code: "1.0 build 32" for 1032, "10.1 build 23" for 10123, with
// " beta " in place of " build " for a code that begins with "0". Empty for any code that
// does not have 4 or 5 digits.
QString VersionCodeText(const QString& ACode);
// Whether the trimmed text is a version code of at least 4 digits.
bool IsVersionCode(const QString& ACode);
// Whether ANewer is a version code greater than AOwn (both codes of at least 4 digits).
bool IsNewerVersionCode(const QString& ANewer, const QString& AOwn);

// --- The schedule of the automatic check.

// The date as CHECK_UPDATE_LAST stores it: the system's short date format, always with a
// four-digit year (a two-digit year could not be read back without guessing the century).
QString LastCheckDateText(const QDate& ADate);
// Reads CHECK_UPDATE_LAST: the form LastCheckDateText writes, or an ISO date. Anything
// else gives an invalid date.
QDate ReadLastCheckDate(const QString& AText);
// Whether the automatic check is due on AToday for the schedule ACheckUpdate (1 daily,
// 2 weekly, 3 monthly, 4 never) and the stored last check. Never for schedule 4; always
// when the last check is empty or cannot be read (so a changed date format cannot stop
// the checks for good); else daily when it is not today, weekly when it is more than 7
// days ago, monthly when more than 30. A schedule out of range counts as daily.
bool IsUpdateCheckDue(int ACheckUpdate, const QString& ALastCheck, const QDate& AToday);
// Writes today's date as CHECK_UPDATE_LAST into section Main of AIniFile directly, leaving
// every other key as it is.
void WriteLastCheckDate(const QString& AIniFile, const QDate& ADate);

// --- The update service.

// "p1=1&p2=<version>" after the path of a request.
QString UpdateServiceUrl(const QString& APath, const QString& AAppVersion);

struct TUpdateVersionInfo
{
    QString Name;
    QString Code;
    QString Group;
    QString FileName;
};
// The version row of the version information reply: the text before the first ";",
// trimmed, with its fields separated by "|". False, leaving AInfo empty, for a row of
// fewer than four fields.
bool ParseUpdateVersionInfo(const QString& AReply, TUpdateVersionInfo& AInfo);

// The latest version code of the service, or an empty text when the answer is not a code
// (after trimming, anything but digits counts as no answer). Raises EHttpError.
QString RequestLatestVersion(const QString& AAppVersion);
// The version row of the service (empty fields when the row is too short). Raises EHttpError.
TUpdateVersionInfo RequestVersionInfo(const QString& AAppVersion);

// --- The setup download.

// The name the setup is saved under: only the last part of what the service named (no
// folders, in either kind of slash), without control characters. Empty when nothing
// usable is left (an empty name, "." or "..").
QString SafeSetupFileName(const QString& AServiceFileName);
// The user's Downloads folder with a trailing "/", created when missing; the user folder
// when there is no Downloads folder to be had.
QString SetupDownloadFolder();
// The download address of a version group: "/Get/product/velora_" and the group.
QString SetupDownloadUrl(const QString& AGroup);

// Downloads AUrl into ATargetPath. The file appears only when the whole body arrived with
// a success status: a failure, a reply cut short or an abort leaves an earlier file of
// that name as it was and no partial file behind. Reports progress to AProgress on the
// calling thread. Raises EHttpError for transport failures and aborts, and
// std::runtime_error when the file cannot be written. Any thread.
void DownloadSetupFile(
    const QString& AUrl, const QString& ATargetPath, const std::atomic_bool* AAbort, const THttpProgress& AProgress);

// Hands a downloaded setup program to the desktop (its default opener). Returns whether
// the desktop took it. Tests replace it, so no program is started by a test run.
using TSetupOpener = std::function<bool(const QString& APath)>;
bool OpenSetupFile(const QString& APath);
void SetSetupOpener(TSetupOpener AOpener);

// --- The three steps the main window runs.

// Owned by the main window (one for its lifetime); user-interface thread. The main window
// runs CheckIfUpdateAvailable once after start-up, and the settings window's "Check for
// Update ..." button runs CheckForUpdate. When a setup program was handed over,
// OnCloseApplication is called: the main window then closes without asking.
class TVeloraUpdateCheck
{
public:
    explicit TVeloraUpdateCheck(QWidget* AMainWindow);

    // The scheduled check: when due and the service is reachable, notes today's date in
    // General.ini, asks for the latest version and offers more information when it is
    // newer than the program's.
    void CheckIfUpdateAvailable();
    // The latest version code, or an empty text; failures count as no answer.
    QString GetLatestVersion();
    // The check on demand: the version dialog. Returns whether the program must close
    // because the setup was handed over (OnCloseApplication has then run).
    bool CheckForUpdate();

    std::function<void()> OnCloseApplication;
    // The day the schedule counts from; today unless a test sets it.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

private:
    QWidget* FMainWindow;
};
