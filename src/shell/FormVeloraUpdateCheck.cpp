/*
 * Builds the version dialog and fills it in once it is open. The constructor lays out the labels
 * and buttons, hides "Update Now" and starts a single-shot timer. Its timeout can only arrive once
 * an event loop runs, so RequestVersions runs after exec has shown the dialog. RequestVersions
 * fetches the version row under a wait cursor, stores it in the fields and calls ShowVersions.
 * ShowVersions compares the row with Settings->AppVersion and sets the heading, the latest-version
 * label and whether "Update Now" is visible. btnUpdateNowClick hands the file name and group to
 * the download dialog. When that dialog reports that the program must close, this dialog sets
 * FApplicationClose and accepts, so its caller can act on the flag.
 */
#include "shell/FormVeloraUpdateCheck.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesSettings.h"
#include "framework/VeloraLinks.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/WaitCursor.h"
#include "shell/FormVeloraUpdateCheckUpdate.h"
#include "shell/VeloraUpdateCheck.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmVeloraUpdateCheck::TfrmVeloraUpdateCheck(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmVeloraUpdateCheck"));
    setWindowTitle(QStringLiteral("Check for Update"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    labHeading = NewNamedLabel(QStringLiteral("labHeading"), QStringLiteral("Checking for Update"), this);
    QFont LFont = labHeading->font();
    LFont.setBold(true);
    LFont.setPointSizeF(LFont.pointSizeF() * 1.3);
    labHeading->setFont(LFont);
    labYourVersion = NewNamedLabel(
        QStringLiteral("labYourVersion"), Settings != nullptr ? Settings->AppVersionShow : QString(), this);
    labLatestVersion = NewNamedLabel(QStringLiteral("labLatestVersion"), QString(), this);
    btnUpdateNow = NewNamed<QPushButton>(QStringLiteral("btnUpdateNow"), QStringLiteral("Update Now"), this);
    btnUpdateNow->setVisible(false);
    btnHomepage = NewNamed<QPushButton>(QStringLiteral("btnHomepage"), QStringLiteral("Homepage"), this);
    btnClose = NewNamed<QPushButton>(QStringLiteral("btnClose"), QStringLiteral("Close"), this);

    auto* LVersions = new QGridLayout;
    LVersions->addWidget(new QLabel(QStringLiteral("Your version:"), this), 0, 0);
    LVersions->addWidget(labYourVersion, 0, 1);
    LVersions->addWidget(new QLabel(QStringLiteral("Latest version:"), this), 1, 0);
    LVersions->addWidget(labLatestVersion, 1, 1);
    LVersions->setColumnStretch(1, 1);
    auto* LButtons = new QHBoxLayout;
    LButtons->addWidget(btnUpdateNow);
    LButtons->addStretch(1);
    LButtons->addWidget(btnHomepage);
    LButtons->addWidget(btnClose);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->addWidget(labHeading);
    LLayout->addLayout(LVersions);
    LLayout->addStretch(1);
    LLayout->addLayout(LButtons);
    setMinimumWidth(420);

    // The two click handlers run through Guarded. Close is wired straight to reject, which needs
    // no guard.
    connect(btnUpdateNow, &QPushButton::clicked, this, Guarded([this] { btnUpdateNowClick(); }));
    connect(btnHomepage, &QPushButton::clicked, this, Guarded([this] { btnHomepageClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded([this] { RequestVersions(); }));
    // Started in the constructor, but it fires only once exec runs the dialog's event loop, so the
    // request happens with the dialog visible.
    tmrFormShow->start();
}

void TfrmVeloraUpdateCheck::RequestVersions()
{
    // RequestVersions is public. Stopping the timer keeps a direct call made before the timeout
    // from being followed by a second request.
    tmrFormShow->stop();
    // Held for the whole method, so the cursor covers the request and the filling of the labels.
    TWaitCursor LWait;
    // A failed request leaves "Checking for Update" and reaches the error guard.
    const TUpdateVersionInfo LInfo = RequestVersionInfo(Settings != nullptr ? Settings->AppVersion : QString());
    FNewerVersionName = LInfo.Name;
    FNewerVersion = LInfo.Code;
    FNewerVersionGroup = LInfo.Group;
    FNewerVersionFileName = LInfo.FileName;
    ShowVersions();
}

void TfrmVeloraUpdateCheck::ShowVersions()
{
    // Reset first, so that a repeated call starts from "not newer" and the button follows the new
    // row.
    FIsNewerVersion = false;
    const QString LOwn = Settings != nullptr ? Settings->AppVersion : QString();
    const QString LGroup = FNewerVersionGroup.trimmed();
    // All three conditions must hold. For example, with valid codes but a blank group, the
    // latest-version label keeps its earlier text (empty at first), the heading says "No newer
    // version available" and the button stays hidden.
    if (IsVersionCode(FNewerVersion) && IsVersionCode(LOwn) && !LGroup.isEmpty()) {
        if (IsNewerVersionCode(FNewerVersion, LOwn)) {
            FIsNewerVersion = true;
            labLatestVersion->setText(LGroup + QStringLiteral(" - ") + VersionCodeText(FNewerVersion));
        } else {
            // An equal or older service version is shown as the program's own displayed version.
            labLatestVersion->setText(labYourVersion->text());
        }
    }
    labHeading->setText(FIsNewerVersion ? QStringLiteral("A newer version is available")
                                        : QStringLiteral("No newer version available"));
    btnUpdateNow->setVisible(FIsNewerVersion);
}

void TfrmVeloraUpdateCheck::btnUpdateNowClick()
{
    bool LClose = false;
    {
        // Scoped so that the download dialog is destroyed, which sets its abort flag, before this
        // dialog accepts. Its result is copied out first.
        TfrmVeloraUpdateCheckUpdate LDialog(this);
        LDialog.FNewerVersionFileName = FNewerVersionFileName;
        LDialog.FNewerVersionGroup = FNewerVersionGroup;
        LDialog.exec();
        LClose = LDialog.FApplicationClose;
    }
    if (LClose) {
        FApplicationClose = true;
        // Ends this dialog's exec. The caller reads FApplicationClose.
        accept();
    }
}

void TfrmVeloraUpdateCheck::btnHomepageClick()
{
    OpenLinkOrTell(HomepageUrl(), this);
}
