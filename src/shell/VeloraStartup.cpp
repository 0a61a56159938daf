#include "shell/VeloraStartup.h"

#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraBackupRestore.h"
#include "framework/TesBusyScope.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/TesUserSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/net/HttpClient.h"
#include "shell/FormVeloraDlgStartSelectDatabase.h"
#include "shell/FormVeloraMain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace {
// Fixed for every run and installation: instances find each other by it.
const char* const VeloraInstanceId = "velora-4f6c2d1e-8b3a-4c57-9e21-7a5d0b6f93c4";
bool GProgramEndRequested = false;
} // namespace

TStartDecision DecideStart(const QString& ANamedDatabase, bool AFileExists, bool AConnected)
{
    if (AConnected)
        return TStartDecision::sdMainWindow;
    if (ANamedDatabase.trimmed().isEmpty() || !AFileExists)
        return TStartDecision::sdFirstStart;
    return TStartDecision::sdMainWindowWithoutDatabase;
}

TStartDecision OpenStartDatabase()
{
    const bool connected = DMVelora->SetConnection(QString());
    // Work files of a backup or restore that was killed half-way are of no more use.
    RemoveLeftoverWorkFiles();
    // SetConnection has built the path of Database.ini; read the name it tried.
    QString named;
    if (!Settings->IniDatabaseUserSettings.isEmpty())
        named = TIniFile(Settings->IniDatabaseUserSettings)
                    .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString())
                    .trimmed();
    return DecideStart(named, !named.isEmpty() && QFileInfo(named).isFile(), connected);
}

bool RunFirstStart()
{
    // The dialog may write the sample records, whose sort texts drop the leading words.
    LoadSortOmitWords(*Settings);
    TfrmVeloraDlgStartSelectDatabase dialog;
    const bool ok = dialog.exec() == QDialog::Accepted && !GProgramEndRequested;
    Settings->ApplicationLanguage = QStringLiteral("en");
    Settings->NimboLanguage = QStringLiteral("en");
    return ok;
}

void SetVersionTexts(TSettings& ASettings)
{
    ASettings.AppGroup = TesResourceString::ProductGroup();
    ASettings.ApplicationID = TesResourceString::ProductApplicationID();
    ASettings.AppVersion = TesResourceString::ProductVersion();
    ASettings.AppVersionShow = TesResourceString::ProductVersionShow();
    ASettings.OSVersion = GetOSVersionText();
}

TWindowLayout DecideWindowLayout(const QSize& AScreen, bool ASavedMaximized, const QRect& ASaved)
{
    QSize defaultSize(1400, 880);
    bool smallScreen = false;
    if (AScreen.width() < 1920 || AScreen.height() < 1080) {
        defaultSize = QSize(1200, 770);
        if (AScreen.width() < 1300 || AScreen.height() < 850) {
            defaultSize = QSize(AScreen.width() - 15, AScreen.height() - 15);
            smallScreen = true;
        }
    }

    TWindowLayout layout;
    layout.ClientSize = defaultSize;
    if (ASavedMaximized) {
        layout.Maximized = true;
        return layout;
    }
    const bool savedFits = ASaved.height() > 600 && ASaved.width() > 1000
        && AScreen.width() >= ASaved.left() + ASaved.width() && AScreen.height() >= ASaved.top() + ASaved.height();
    if (savedFits) {
        layout.ClientSize = ASaved.size();
        layout.Centred = ASaved.left() == 0 && ASaved.top() == 0;
        layout.Position = ASaved.topLeft();
        return layout;
    }
    layout.Maximized = smallScreen;
    return layout;
}

QString VeloraInstanceName()
{
    const QString home = QDir(QDir::homePath()).canonicalPath();
    const QByteArray digest
        = QCryptographicHash::hash((home.isEmpty() ? QDir::homePath() : home).toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(16);
    return QString::fromLatin1(VeloraInstanceId) + QLatin1Char('-') + QString::fromLatin1(digest);
}

void ActivateTopWindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (!candidate->isVisible() || candidate->windowType() == Qt::ToolTip
                || candidate->windowType() == Qt::Popup)
                continue;
            if (candidate->objectName() == QStringLiteral("frmVeloraMain")) {
                window = candidate;
                break;
            }
            if (!window)
                window = candidate;
        }
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

bool ProgramEndRequested()
{
    return GProgramEndRequested;
}

void ForgetProgramEndRequest()
{
    GProgramEndRequested = false;
    AllowHttpRequests();
}

void CloseProgramOnRequest()
{
    GProgramEndRequested = true;
    // A slow or silent service must not hold the program; nothing after this asks one.
    AbortAllHttpRequests();
    // Long work restores its data and controls when it ends; it is not cut short.
    if (TBusyScope::Current()) {
        QTimer::singleShot(200, QCoreApplication::instance(), &CloseProgramOnRequest);
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // One dialog at a time: the one below may be the one that opened it. The record
        // editor keeps its record rather than asking about it.
        if (auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(modal))
            editor->CloseOnProgramEnd();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QTimer::singleShot(0, QCoreApplication::instance(), &CloseProgramOnRequest);
        return;
    }
    if (frmVeloraMain)
        frmVeloraMain->CloseWithoutAsking();
    else
        QCoreApplication::quit();
}
