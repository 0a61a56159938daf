#pragma once

#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "output/ExportCore.h"
#include "platform/db/FbConnection.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

// What the export tests share: the files they read and write, a record with a picture, an
// empty collection file with a temporary folder, and the window they show.

// The bytes of a file; "<missing>" when it cannot be read.
inline QByteArray ReadAll(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void WriteFile(const QString& APath, const QByteArray& ABytes)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

// Clicks the visible button that carries AAction in AWindow, as a user does.
inline void ClickActionButton(QWidget* AWindow, QAction* AAction)
{
    for (QToolButton* button : AWindow->findChildren<QToolButton*>())
        if (button->defaultAction() == AAction && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            return;
        }
    ADD_FAILURE() << "no visible button for " << AAction->objectName().toStdString();
}

// The names of every file in AFolder, hidden ones too: a failed write leaves nothing
// beside the older files.
inline QStringList FilesIn(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The settings files of the text and HTML exports in the temporary home, none saved yet,
// and no message shown; false when the home cannot be made.
inline bool UseFreshExportSettings()
{
    if (!ForceUserStuffPath(*Settings))
        return false;
    Settings->IniExportTXTUserSettings = Settings->UserStuffPath + QStringLiteral("ExportTXT.ini");
    Settings->IniExportHTMLUserSettings = Settings->UserStuffPath + QStringLiteral("ExportHTML.ini");
    QFile::remove(Settings->IniExportTXTUserSettings);
    QFile::remove(Settings->IniExportHTMLUserSettings);
    TestMessages::Reset();
    return true;
}

// A record with the given ID (null: the generator's), name, country (none when empty) and
// picture (none when null).
inline void AddPictureRecord(
    const QVariant& AId, const QString& AName, const QString& ACountry, const QByteArray& APicture)
{
    DMVelora->ADConnection1->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, COU_ID, COU_NAME, IMAGE) "
                                                    "VALUES (?, ?, ?, ?, ?)"),
        { AId, AName, ACountry.isEmpty() ? QVariant() : QVariant(7),
            ACountry.isEmpty() ? QVariant() : QVariant(ACountry),
            APicture.isNull() ? QVariant() : QVariant(APicture) });
}

// A new export window of type T on AHandOver, shown; AWindow's earlier one is deleted.
template <typename T> T* ShowExportWindow(T*& AWindow, const TOutputHandOver& AHandOver)
{
    delete AWindow;
    AWindow = new T;
    AWindow->SetHandOver(AHandOver);
    AWindow->show();
    return AWindow;
}

// An empty collection file, a temporary folder and the export field list.
class TExportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy(TTestDatabase::tdEmpty);
        ASSERT_TRUE(FFolder.isValid());
        FList = ExportFieldList();
    }

    TFbConnection& Connection() const { return *DMVelora->ADConnection1; }

    TTestVelora FVelora;
    QTemporaryDir FFolder;
    QVector<TExportField> FList;
};

// The same with fresh settings files of the exports, for the export windows.
class TExportWindowFixture : public TExportFixture
{
protected:
    void SetUp() override
    {
        TExportFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(UseFreshExportSettings());
        }
    }
};
