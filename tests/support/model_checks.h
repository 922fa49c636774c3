#pragma once
// A model watched by Qt's item model tester from now on: every change it
// announces (a reset, rows inserted or removed, a new order, changed data)
// is checked against the rules views rely on, and a broken rule fails the
// running Qt Test function. The tester goes with the model.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

inline void watchModel(QAbstractItemModel* model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}
