/*
 * Builds the about box from fixed labels plus two computed texts: the version shown from the
 * global settings and the database engine line. DatabaseEngineLine asks the open connection for
 * its engine version on every call and falls back to the last answer it got, so the line stays
 * filled when no database is open.
 */
#include "shell/FormVeloraDlgAbout.h"

#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString DatabaseEngineLine()
{
    // Function-local static, kept for the life of the program; before any non-empty answer it
    // stays empty and is passed to the resource string as such.
    static QString lastVersion;
    if (DMVelora != nullptr) {
        const QString version = DatabaseEngineVersion(DMVelora->ADConnection1);
        // An empty answer leaves the kept version as it was rather than blanking it.
        if (!version.isEmpty())
            lastVersion = version;
    }
    return TesResourceString::DatabaseEngineAboutLine(lastVersion);
}

TfrmVeloraDlgAbout::TfrmVeloraDlgAbout(QWidget* AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmVeloraDlgAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Without a settings object both version labels show empty text instead of failing.
    const QString LVersion = Settings != nullptr ? Settings->AppVersionShow : QString();
    auto LLabel = [this](const QString& AName, const QString& AText) {
        auto* LResult = new QLabel(AText, this);
        LResult->setObjectName(AName);
        return LResult;
    };
    labAboutApp = LLabel(QStringLiteral("labAboutApp"), TesResourceString::ApplicationTitle());
    QFont LFont = labAboutApp->font();
    LFont.setBold(true);
    // Scales the inherited size, e.g. a 9 point font becomes 14.4 points.
    LFont.setPointSizeF(LFont.pointSizeF() * 1.6);
    labAboutApp->setFont(LFont);
    labVersion1 = LLabel(QStringLiteral("labVersion1"), LVersion);
    labVersion2 = LLabel(QStringLiteral("labVersion2"), LVersion);
    cxLabel12 = LLabel(QStringLiteral("cxLabel12"), QStringLiteral("About Velora"));
    // Read once at construction; the line does not change while the box stays open.
    cxLabel15 = LLabel(QStringLiteral("cxLabel15"), DatabaseEngineLine());
    cxLabel16 = LLabel(QStringLiteral("cxLabel16"), TesResourceString::AutomaticImportAboutLine());
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Close is the only button; the window flags give a title bar without system buttons.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* LButtons = new QHBoxLayout;
    LButtons->addStretch(1);
    LButtons->addWidget(btnClose);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->addWidget(labAboutApp);
    LLayout->addWidget(labVersion1);
    LLayout->addSpacing(8);
    LLayout->addWidget(cxLabel12);
    LLayout->addWidget(labVersion2);
    LLayout->addWidget(cxLabel15);
    LLayout->addWidget(cxLabel16);
    LLayout->addStretch(1);
    LLayout->addLayout(LButtons);
    setMinimumWidth(420);
}
