#pragma once

#include <QAbstractItemModelTester>

#include <memory>

class QAbstractItemModel;

// Watches AModel for as long as the returned tester lives and ends the test run at the
// first broken model rule. Qt's tester in its default mode only logs outside a QTest run,
// so a broken model would pass; every test that checks a model goes through here.
std::unique_ptr<QAbstractItemModelTester> WatchModel(QAbstractItemModel* AModel);
