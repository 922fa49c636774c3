#pragma once
// Checks inside a helper that returns bool. A failed check is recorded as
// QVERIFY or QCOMPARE would record it, and the helper returns false; its
// call site wraps it in QVERIFY, so the test stops there instead of going on
// after the helper.
#include <QTest>

#define VERIFY_OR_FALSE(statement)                                                             \
    do {                                                                                       \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)) \
            return false;                                                                      \
    } while (false)

#define VERIFY2_OR_FALSE(statement, description)                                                        \
    do {                                                                                                \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, description, __FILE__, __LINE__)) \
            return false;                                                                               \
    } while (false)

#define COMPARE_OR_FALSE(actual, expected)                                              \
    do {                                                                                \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)) \
            return false;                                                               \
    } while (false)
