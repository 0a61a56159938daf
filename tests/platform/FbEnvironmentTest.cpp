/*
 * Checks how the embedded engine is set up once a connection uses it. Its lock files go to the
 * folder named by FbLockFolder, under the user's home; the FIREBIRD_LOCK variable points there,
 * and the folder carries no group or other permissions. A server-style path must fail without the
 * network provider's error, which shows that only the embedded engine was tried.
 */
#include "platform/db/FbEnvironment.h"

#include "FbTestDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(FbEnvironment, EngineKeepsItsLocksInAPrivateFolderOfTheUser)
{
    TFbConnection connection;
    // Creating a database starts the engine, so its lock folder exists and holds files afterwards.
    connection.ExecuteScript(FbTestScript(FbTestPath(QStringLiteral("env"))));

    const QString folder = FbLockFolder();
    EXPECT_TRUE(folder.startsWith(QDir::homePath())) << folder.toStdString(); // the test's runtime folder
    EXPECT_EQ(QString::fromLocal8Bit(qgetenv("FIREBIRD_LOCK")), folder);
    const QFileInfo info(folder);
    ASSERT_TRUE(info.isDir());
    // All six group and other permission bits must be clear.
    EXPECT_EQ(info.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther | QFileDevice::ExeOther),
        QFileDevice::Permissions());
    // The engine really uses it.
    EXPECT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST(FbEnvironment, OnlyTheEmbeddedEngineIsAsked)
{
    // A server address would need the network provider, which is never loaded.
    TFbConnection connection;
    // The host-and-path form that a server connection would use.
    connection.SetParams({ QStringLiteral("127.0.0.1:") + FbTestPath(QStringLiteral("remote")) });
    try {
        connection.Open();
        FAIL() << "opened through a server";
    } catch (const EFbError& error) {
        constexpr int NetworkError = 335544721; // what the network provider reports
        // Any error is accepted except this code, which would show that the network provider was
        // tried.
        EXPECT_FALSE(error.HasGdsCode(NetworkError)) << error.what();
    }
    EXPECT_FALSE(connection.Connected());
}
