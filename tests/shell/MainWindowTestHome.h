#pragma once

#include "TestDatabase.h"
#include "WholeProgramTest.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/ini/IniFile.h"
#include "shell/FormVeloraMain.h"

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>
#include <memory>

// A main window on a copy of a test collection, started quietly, with web services only
// at AServiceUrl on 127.0.0.1 (by default where nobody listens: no update, no refresh).
// SetUp calls PrepareMainWindow, then CreateMainWindow when the test needs no more.
// For the main window's own parts (layout, ribbon, navigation, settings) with their
// states set in code; a user's flow through the program runs in WholeProgramTest, where
// the start, the signals and the windows around are the program's own.
class MainWindowTest : public ::testing::Test
{
protected:
    bool PrepareMainWindow(
        TTestDatabase::TKind AKind = TTestDatabase::tdEmpty, const QByteArray& AServiceUrl = "http://127.0.0.1:1")
    {
        FTessel = std::make_unique<TDMTessel>();
        DMTessel = FTessel.get();
        qputenv("VELORA_SERVICE_URL", AServiceUrl);
        FPath = FVelora.OpenCopy(AKind);
        return PrepareQuietMainWindowStart(FPath);
    }
    TfrmVeloraMain* CreateMainWindow(const QSize& ASize = QSize())
    {
        FWindow = new TfrmVeloraMain;
        frmVeloraMain = FWindow;
        if (ASize.isValid())
            FWindow->resize(ASize);
        FWindow->show();
        return FWindow;
    }
    void TearDown() override
    {
        delete FWindow.data();
        DMTessel = nullptr;
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMTessel> FTessel;
    QPointer<TfrmVeloraMain> FWindow;
    QString FPath;
};
