/*
 * Decides when to ask the web service for a newer version, asks it, and fetches and opens the
 * setup program. CheckIfUpdateAvailable gates on the saved interval and reachability, notes the
 * check date, compares the latest code with the own, and on the user's yes goes on to
 * CheckForUpdate, whose dialog downloads and runs the setup through the free functions here.
 * Version codes are digit strings compared as numbers. Opening the setup goes through a
 * replaceable opener, so the desktop can be bypassed.
 */
#include "shell/VeloraUpdateCheck.h"

#include "framework/TesBusyScope.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "framework/TesWeb.h"
#include "platform/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"
#include "shell/FormVeloraUpdateCheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

const char* const CLatestVersionPath = "/Common/CheckUpdate_GetLatestVersion.php";
const char* const CVersionInfoPath = "/Common/CheckUpdate.php";
const char* const CSetupPath = "/Get/product/velora_";

// Built on first use; an empty opener means the desktop opens the file.
TSetupOpener& SetupOpener()
{
    static TSetupOpener LOpener;
    return LOpener;
}

// The system's short date format with the year always written in four digits.
QString LastCheckDateFormat()
{
    QString LFormat = QLocale().dateFormat(QLocale::ShortFormat);
    // For example "M/d/yy" becomes "M/d/yyyy"; a format already holding "yyyy" stays as it is.
    if (!LFormat.contains(QLatin1String("yyyy")))
        LFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return LFormat;
}

} // namespace

QString VersionCodeText(const QString& ACode)
{
    const QString LCode = ACode.trimmed();
    // Only 4 or 5 digits give a text: the last two digits are the build, the one before them the
    // minor number, the rest the major. "1234" gives "1.2 build 34", "12345" gives "12.3 build
    // 45", and "01203" gives "01.2 beta 3", since a leading zero means beta and toInt drops the
    // build's zero.
    if ((LCode.size() != 4 && LCode.size() != 5) || !IsVersionCode(LCode))
        return QString();
    const QString LWord = LCode.startsWith(QLatin1Char('0')) ? QStringLiteral(" beta ") : QStringLiteral(" build ");
    const int LMajorDigits = LCode.size() - 3;
    return LCode.left(LMajorDigits) + QLatin1Char('.') + LCode.mid(LMajorDigits, 1) + LWord
        + QString::number(LCode.right(2).toInt());
}

bool IsVersionCode(const QString& ACode)
{
    const QString LCode = ACode.trimmed();
    // Surrounding blanks are ignored; fewer than 4 characters or any non-digit is not a code.
    if (LCode.size() < 4)
        return false;
    for (const QChar LChar : LCode) {
        if (LChar < QLatin1Char('0') || LChar > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool IsNewerVersionCode(const QString& ANewer, const QString& AOwn)
{
    if (!IsVersionCode(ANewer) || !IsVersionCode(AOwn))
        return false;
    // Compared as numbers of any length: strip leading zeros, then longer is greater.
    auto LStripped = [](const QString& ACode) {
        QString LCode = ACode.trimmed();
        while (LCode.size() > 1 && LCode.startsWith(QLatin1Char('0')))
            LCode.remove(0, 1);
        return LCode;
    };
    const QString LNewer = LStripped(ANewer);
    const QString LOwn = LStripped(AOwn);
    // For example "0100" against "99" becomes "100" against "99": longer wins, so true. Equal
    // codes give false.
    if (LNewer.size() != LOwn.size())
        return LNewer.size() > LOwn.size();
    return LNewer > LOwn;
}

QString LastCheckDateText(const QDate& ADate)
{
    return QLocale().toString(ADate, LastCheckDateFormat());
}

QDate ReadLastCheckDate(const QString& AText)
{
    const QString LText = AText.trimmed();
    QDate LDate = QLocale().toDate(LText, LastCheckDateFormat());
    // A date that the locale format cannot read is tried in ISO form before giving up.
    if (!LDate.isValid())
        LDate = QDate::fromString(LText, Qt::ISODate);
    return LDate;
}

bool IsUpdateCheckDue(int ACheckUpdate, const QString& ALastCheck, const QDate& AToday)
{
    // 4 turns checking off; a blank or unreadable last date makes a check due at once.
    if (ACheckUpdate == 4)
        return false;
    if (ALastCheck.trimmed().isEmpty())
        return true;
    const QDate LLast = ReadLastCheckDate(ALastCheck);
    if (!LLast.isValid())
        return true;
    switch (ACheckUpdate) {
    case 2:
        // Due only from the eighth day after the last check; 3 works the same with 30 days, from
        // the 31st day on.
        return LLast.addDays(7) < AToday;
    case 3:
        return LLast.addDays(30) < AToday;
    default:
        // Any other setting checks once a day: any last date other than today, earlier or later,
        // makes it due.
        return LLast != AToday;
    }
}

void WriteLastCheckDate(const QString& AIniFile, const QDate& ADate)
{
    TIniFile(AIniFile).WriteString(QLatin1String(TesUserSettingsKeys::MainSection),
        QLatin1String(TesUserSettingsKeys::CheckUpdateLast), LastCheckDateText(ADate));
}

QString UpdateServiceUrl(const QString& APath, const QString& AAppVersion)
{
    return ServiceUrl(TWebQuery(APath)
                          .AddValue(QStringLiteral("p1"), QStringLiteral("1"))
                          .AddValue(QStringLiteral("p2"), AAppVersion)
                          .Text());
}

bool ParseUpdateVersionInfo(const QString& AReply, TUpdateVersionInfo& AInfo)
{
    // Reset first, so a failed parse leaves empty fields. Only the text before the first ';'
    // counts; it needs at least four '|'-separated fields, and any past the fourth are ignored.
    AInfo = TUpdateVersionInfo();
    const QString LRow = AReply.section(QLatin1Char(';'), 0, 0).trimmed();
    const QStringList LFields = LRow.split(QLatin1Char('|'));
    if (LFields.size() < 4)
        return false;
    AInfo.Name = LFields.at(0);
    AInfo.Code = LFields.at(1);
    AInfo.Group = LFields.at(2);
    AInfo.FileName = LFields.at(3);
    return true;
}

QString RequestLatestVersion(const QString& AAppVersion)
{
    const QString LUrl = UpdateServiceUrl(QLatin1String(CLatestVersionPath), AAppVersion);
    QByteArray LReply;
    // LReply is captured by reference and read right after, so this relies on RunInBackground
    // returning only once the request has ended.
    RunInBackground([&](const std::atomic_bool& AAbort) {
        LReply = HttpGetText(LUrl, &AAbort, WebReplyLimits(TWebReplyKind::wrkMessage));
    });
    const QString LAnswer = QString::fromUtf8(LReply).trimmed();
    // The answer is accepted only when it is all digits; an empty reply also comes back empty.
    for (const QChar LChar : LAnswer) {
        if (LChar < QLatin1Char('0') || LChar > QLatin1Char('9'))
            return QString();
    }
    return LAnswer;
}

TUpdateVersionInfo RequestVersionInfo(const QString& AAppVersion)
{
    const QString LUrl = UpdateServiceUrl(QLatin1String(CVersionInfoPath), AAppVersion);
    QByteArray LReply;
    RunInBackground([&](const std::atomic_bool& AAbort) {
        LReply = HttpGetText(LUrl, &AAbort, WebReplyLimits(TWebReplyKind::wrkMessage));
    });
    TUpdateVersionInfo LInfo;
    // The parse result is not checked: a reply it cannot read yields an empty TUpdateVersionInfo.
    ParseUpdateVersionInfo(QString::fromUtf8(LReply), LInfo);
    return LInfo;
}

QString SafeSetupFileName(const QString& AServiceFileName)
{
    QString LName = AServiceFileName;
    LName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the last path segment is kept, with either slash: "..\\tmp\\setup.exe" becomes
    // "setup.exe", so the name cannot point outside the download folder.
    LName = LName.section(QLatin1Char('/'), -1);
    QString LClean;
    for (const QChar LChar : LName) {
        if (LChar.category() != QChar::Other_Control)
            LClean += LChar;
    }
    LClean = LClean.trimmed();
    // An empty string tells the caller there is no usable name.
    if (LClean.isEmpty() || LClean == QLatin1String(".") || LClean == QLatin1String(".."))
        return QString();
    return LClean;
}

QString SetupDownloadFolder()
{
    QString LFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Falls back from the Downloads folder to UserStuffPath, then to the home folder; the result
    // always ends in '/'.
    if (LFolder.isEmpty() || !QDir().mkpath(LFolder))
        LFolder = Settings != nullptr ? Settings->UserStuffPath : QString();
    if (LFolder.isEmpty())
        LFolder = QDir::homePath();
    if (!LFolder.endsWith(QLatin1Char('/')))
        LFolder += QLatin1Char('/');
    return LFolder;
}

QString SetupDownloadUrl(const QString& AGroup)
{
    // The group is trimmed and percent-encoded, so a slash or blank in it stays inside one path
    // segment.
    return ServiceUrl(QLatin1String(CSetupPath) + QString::fromUtf8(QUrl::toPercentEncoding(AGroup.trimmed())));
}

void DownloadSetupFile(
    const QString& AUrl, const QString& ATargetPath, const std::atomic_bool* AAbort, const THttpProgress& AProgress)
{
    // The body is kept whole until it has arrived, so nothing but a complete setup ever
    // reaches the disk; it then replaces the file in one step.
    const QByteArray LBody = HttpGetText(AUrl, AAbort, AProgress, WebReplyLimits(TWebReplyKind::wrkSetup));
    const QString LFailure = WriteWholeFile(ATargetPath, LBody);
    // The write error is turned into an exception carrying the target path and the reason.
    if (!LFailure.isEmpty())
        throw std::runtime_error(TesResourceString::SetupFileNotWritten(ATargetPath, LFailure).toStdString());
}

bool OpenSetupFile(const QString& APath)
{
    // An opener set by SetSetupOpener takes the place of the desktop.
    if (SetupOpener())
        return SetupOpener()(APath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(APath));
}

void SetSetupOpener(TSetupOpener AOpener)
{
    // Passing an empty opener gives the file back to the desktop.
    SetupOpener() = std::move(AOpener);
}

TVeloraUpdateCheck::TVeloraUpdateCheck(QWidget* AMainWindow)
    : FMainWindow(AMainWindow)
{ }

void TVeloraUpdateCheck::CheckIfUpdateAvailable()
{
    if (Settings == nullptr || !IsUpdateCheckDue(Settings->CheckUpdate, Settings->LastCheckUpdate, Today()))
        return;
    if (CheckInternetConnection() != icReachable)
        return;
    // Noted before asking, so a failing service is not asked again at every start of the day.
    if (!Settings->IniGeneralUserSettings.isEmpty())
        WriteLastCheckDate(Settings->IniGeneralUserSettings, Today());
    const QString LLatest = GetLatestVersion();
    // An empty or not-newer latest code ends here without a question; only the user's yes opens
    // the update dialog.
    if (!LLatest.isEmpty() && IsNewerVersionCode(LLatest, Settings->AppVersion)
        && TMessageService::Show(TMsgDlgType::mtInformation, TesResourceString::NewerVersionAvailableQuestion(),
               mbYes | mbNo, FMainWindow)
            == mrYes)
        CheckForUpdate();
}

QString TVeloraUpdateCheck::GetLatestVersion()
{
    TWaitCursor LCursor;
    try {
        // The wait cursor lasts for the request; an HTTP error gives an empty string, which the
        // caller treats as no newer version.
        return RequestLatestVersion(Settings != nullptr ? Settings->AppVersion : QString());
    } catch (const EHttpError&) {
        return QString();
    }
}

bool TVeloraUpdateCheck::CheckForUpdate()
{
    switch (CheckInternetConnection()) {
    case icNoAnswer:
        TMessageService::Warning(TesResourceString::ServerUnavailable(), FMainWindow);
        return false;
    case icServiceMessage:
        // This case returns without a warning of its own, unlike icNoAnswer.
        return false;
    default:
        break;
    }
    bool LClose = false;
    {
        TfrmVeloraUpdateCheck LDialog(FMainWindow);
        LDialog.exec();
        LClose = LDialog.FApplicationClose;
    }
    if (LClose && OnCloseApplication)
        OnCloseApplication();
    return LClose;
}
