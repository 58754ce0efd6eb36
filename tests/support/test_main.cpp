// GoogleTest main for tests that need a Qt application object (event loop, timers, sockets).
#include "test_env.h"

#include <QGuiApplication>

#include <gmock/gmock.h>

#include <cstdlib>

int main(int argc, char **argv) {
    testenv::isolateUserDirs();
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("SkyvaneTest"));
    QCoreApplication::setApplicationName(QStringLiteral("skyvane-test"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
