/*
 * Builds Qt's model tester in fatal mode, which aborts on a broken rule.
 */
#include "ModelTester.h"

std::unique_ptr<QAbstractItemModelTester> WatchModel(QAbstractItemModel* AModel)
{
    return std::make_unique<QAbstractItemModelTester>(AModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
}
