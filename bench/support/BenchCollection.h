#pragma once

#include <memory>

class TSettings;
class TDMVelora;

// The collection a benchmark measures: the file that VELORA_BENCH_DB names (made by
// `velora-db generate`), opened by the program's own data module as at start, with
// message boxes written to standard error instead of shown. It owns the globals
// Settings and DMVelora while it lives; make it after the QApplication, and make the
// other data modules after it so that they go first.
class TBenchCollection
{
public:
    TBenchCollection();
    ~TBenchCollection();
    TBenchCollection(const TBenchCollection&) = delete;
    TBenchCollection& operator=(const TBenchCollection&) = delete;

    // False, with the reason on standard error, when no collection is named or it does
    // not open.
    bool Open();
    TDMVelora* DataModule() const { return FDataModule.get(); }

private:
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TDMVelora> FDataModule;
};
