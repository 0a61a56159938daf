#pragma once

#include <QString>

#include <memory>

class TDMVelora;
class TSettings;

// Collection databases for tests. The templates are made once per build by the program's
// own creation code (velora-db); a test works on a copy of its own, so it may change it
// freely and tests may run in parallel.
class TTestDatabase
{
public:
    enum TKind {
        tdEmpty, // schema, seed rows, countries and keywords
        tdSample // the same with the sample records
    };

    // Copies a template to AFolder/AFileName (default: "Velora Database" in the test's home
    // folder, created when missing) and returns the full path. An existing file is replaced.
    // Throws std::runtime_error when the copy fails.
    static QString Copy(TKind AKind = tdEmpty, const QString& AFileName = QStringLiteral("Velora.fdb"),
        const QString& AFolder = QString());

    // A Firebird file at APath (replaced when present) that holds only the three tables a
    // collection is first read from, COM_DATABASE, STM_STATISTICS and STM_COLLECTION, each
    // with one row in a column X: it opens and counts rows like a collection but is none.
    static QString CreateLookalike(const QString& APath);

    static QString TemplatePath(TKind AKind);
    // The generated Resource folder (Language.dat, DatabaseInfo.dat, SampleData.dat).
    static QString ResourceFolder();
    // The "Velora Database" folder of the test's home folder.
    static QString DefaultFolder();
};

// The program's globals for one test: a fresh Settings, the Resource folder of the build
// and a fresh DMVelora (not connected). Restores the globals to empty when it goes.
class TTestVelora
{
public:
    TTestVelora();
    ~TTestVelora();
    TTestVelora(const TTestVelora&) = delete;
    TTestVelora& operator=(const TTestVelora&) = delete;

    TSettings& Settings() const { return *FSettings; }
    TDMVelora& DM() const { return *FDMVelora; }

    // Copies a template and opens it through SetConnection; returns its path.
    // Throws std::runtime_error when it cannot be opened.
    QString OpenCopy(
        TTestDatabase::TKind AKind = TTestDatabase::tdEmpty, const QString& AFileName = QStringLiteral("Velora.fdb"));

private:
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TDMVelora> FDMVelora;
};
