#pragma once

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QString>

#include <gtest/gtest.h>

// A collection file that every test of a suite reads: the suite's SetUpTestSuite makes it
// (MakeSuiteFile) and fills it on the connection that gives; each test then has a
// connection to it (FConnection). TSuite is the suite's own class, so that each suite
// keeps its file.
template <typename TSuite> class SuiteDatabaseTest : public ::testing::Test
{
protected:
    // A copy of AKind named AFileName in the test's home, kept for the suite, with
    // AConnection opened on it.
    static void MakeSuiteFile(TTestDatabase::TKind AKind, const QString& AFileName, TFbConnection& AConnection)
    {
        SuitePath() = TTestDatabase::Copy(AKind, AFileName);
        AConnection.SetParams(TDMVelora::ConnectionParams(SuitePath()));
        AConnection.Open();
    }
    static void TearDownTestSuite() { SuitePath().clear(); }
    static QString& SuitePath()
    {
        static QString path;
        return path;
    }

    void SetUp() override
    {
        FConnection.SetParams(TDMVelora::ConnectionParams(SuitePath()));
        FConnection.Open();
    }
    void TearDown() override { FConnection.Close(); }

    TFbConnection FConnection;
};
