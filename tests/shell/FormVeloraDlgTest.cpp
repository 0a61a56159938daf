/*
 * Checks the welcome dialog's caption texts, tip layout, image and close result, and checks the
 * about dialog's version labels against the update-check window's own version label. The about
 * test sets the version strings in the test settings and opens a copy of the database before
 * either dialog is built. That way the labels the dialogs fill in show those values, and the
 * engine line can report the open database's version.
 */
#include "TestDatabase.h"
#include "framework/TesSettings.h"
#include "shell/FormVeloraDlgAbout.h"
#include "shell/FormVeloraDlgFirstStart.h"
#include "shell/FormVeloraUpdateCheck.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The welcome and about dialogs.

TEST(FormVeloraDlg, TheWelcomeTipShowsItsTwoSentencesOnTwoLines)
{
    TfrmVeloraDlgFirstStart dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Welcome to Velora 2014"));
    EXPECT_EQ(dialog.labCaption->text(), QStringLiteral("Velora 2014 starting tips"));
    // Splitting on the newline proves the tip holds exactly two lines, one per sentence, rather
    // than one joined line.
    EXPECT_EQ(dialog.labTip->text().split(QLatin1Char('\n')),
        (QStringList { QStringLiteral("Velora has three main windows: Home, Collection and Statistic."),
            QStringLiteral("To navigate through them use the buttons as marked in the picture below.") }));
    EXPECT_TRUE(dialog.labTip->wordWrap());
    EXPECT_FALSE(dialog.cxImage5->pixmap().isNull());
    EXPECT_FALSE(dialog.labTipA->text().isEmpty());
    dialog.btnClose->click();
    // Close is expected to accept the dialog rather than reject it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FormVeloraDlg, TheAboutBoxShowsTheVersionAsTheUpdateCheckDoes)
{
    TTestVelora velora;
    velora.Settings().AppVersion = QStringLiteral("1017");
    velora.Settings().AppVersionShow = QStringLiteral("2014 - 1.0 build 17");
    velora.OpenCopy();

    TfrmVeloraDlgAbout about;
    TfrmVeloraUpdateCheck update;
    update.tmrFormShow->stop(); // only its first line is compared; no request is made
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.labAboutApp->text(), QStringLiteral("Velora 2014"));
    EXPECT_EQ(about.labVersion1->text(), QStringLiteral("2014 - 1.0 build 17"));
    EXPECT_EQ(about.labVersion2->text(), about.labVersion1->text());
    // The update-check window must show the same version string as both about labels.
    EXPECT_EQ(update.labYourVersion->text(), about.labVersion1->text());
    EXPECT_EQ(about.cxLabel12->text(), QStringLiteral("About Velora"));
    // The engine is named by the version it reports over the open database.
    EXPECT_TRUE(about.cxLabel15->text().startsWith(QStringLiteral("Database powered by Firebird Database Engine v3.")));
    EXPECT_EQ(about.cxLabel16->text(), QStringLiteral("Automatic import powered by Nimbo - free online database."));
    about.btnClose->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}
