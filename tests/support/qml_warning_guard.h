#pragma once

#include <QObject>

namespace testsupport {

// Makes every warning printed while screens are tested a failure: a ReferenceError, a TypeError,
// "Cannot read property", a binding loop or a layout complaint of the QML engine, and any other
// warning of Qt or of our code. A warning inside a test function fails that function; one printed
// outside every test function (while a test file loads, or after the last one) fails the run.
// Only the understood warnings of Qt itself listed in qml_warning_guard.cpp are let through.
//
// The test library installs its own message handler when the first test starts and passes no
// message on, so the guard puts itself back on top once a test function is running.
class QmlWarningGuard : public QObject {
public:
    // Call once the application object exists (a quick test's applicationAvailable()).
    static void install();
    // The program's exit code: `testResult`, or 1 when a warning was printed outside every test
    // function (each is listed on stderr).
    static int finish(int testResult);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace testsupport

// A quick test's main (as QUICK_TEST_MAIN_WITH_SETUP) whose exit code also counts the warnings
// printed outside every test function. Needs <QtQuickTest> and QUICK_TEST_SOURCE_DIR.
#define SKYVANE_QUICK_TEST_MAIN(name, SetupClass)                                                                      \
    int main(int argc, char **argv) {                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        SetupClass setup;                                                                                              \
        const int result = quick_test_main_with_setup(argc, argv, #name, QUICK_TEST_SOURCE_DIR, &setup);               \
        return testsupport::QmlWarningGuard::finish(result);                                                           \
    }
