#include "calibration_harness.h"
#include "pages/calibration/compass/compass_calibration_controller.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
#include "routes/app_pages.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QPointer>

#include <gtest/gtest.h>

namespace {

template <typename T>
void visitTwice(sv::Router &router, sv::ServiceRegistry &registry, const char *route) {
    SCOPED_TRACE(route);
    ASSERT_TRUE(router.toNamed(QString::fromLatin1(route)));
    // Created when the route opens, inside its scope, and handed to the page.
    QPointer<T> first = registry.find<T>();
    ASSERT_TRUE(first);
    EXPECT_EQ(router.controllerOf(router.stack().back().id), first.data());
    EXPECT_NE(router.route(QString::fromLatin1(route))->page, AppPages::placeholderPage());
    ASSERT_TRUE(router.back());
    caltest::Harness::settle();
    EXPECT_FALSE(first); // closed and deleted with the route
    EXPECT_EQ(registry.find<T>(), nullptr);
    ASSERT_TRUE(router.toNamed(QString::fromLatin1(route)));
    QPointer<T> second = registry.find<T>();
    ASSERT_TRUE(second);
    ASSERT_TRUE(router.back());
}

// Each calibration route creates its controller when the page first asks for it and removes it
// when the route closes: every visit starts from a new controller.
TEST(CalibrationRoutesTest, EveryVisitGetsANewControllerClosedWithItsRoute) {
    caltest::Harness h;
    sv::ServiceRegistry &registry = sv::ServiceRegistry::instance();
    registry.putPermanentUnowned(h.telemetry.get());
    sv::Router router(registry);
    router.setRoutes(AppPages::routes());
    ASSERT_TRUE(router.toNamed(QStringLiteral("/fc_calibration")));
    visitTwice<AccelerometerCalibrationController>(router, registry, "/fc_calibration/accelerometer");
    visitTwice<LevelCalibrationController>(router, registry, "/fc_calibration/level");
    visitTwice<AirspeedCalibrationController>(router, registry, "/fc_calibration/airspeed");
    visitTwice<RCCalibrationController>(router, registry, "/fc_calibration/rc");
    visitTwice<CompassCalibrationController>(router, registry, "/fc_calibration/compass");
}

} // namespace
