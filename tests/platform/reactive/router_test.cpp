#include "reactive/router.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string g_log;
struct RcController {
    RcController() { g_log += "create;"; }
    void onClose() { g_log += "close;"; }
};
struct HubService {};

std::vector<sv::RouteDef> table() {
    sv::RouteDef hub{"/fc_calibration", "qrc:/Hub.qml", [](sv::ServiceRegistry &r) {
                         r.put(std::make_unique<HubService>());
                     }};
    hub.children.push_back({"/rc", "qrc:/Rc.qml", [](sv::ServiceRegistry &r) {
                                r.lazyPut<RcController>([] { return std::make_unique<RcController>(); });
                            }});
    hub.children.push_back({"/", "qrc:/Odd.qml", nullptr});
    return {{"/home", "qrc:/Home.qml", nullptr}, hub};
}

TEST(Router, ChildRoutesAreNamedUnderTheirParentWithDoubledSlashesCollapsed) {
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(table());
    QStringList names;
    for (const auto &r : router.routes())
        names << r.name;
    EXPECT_EQ(names, (QStringList{"/home", "/fc_calibration", "/fc_calibration/rc", "/fc_calibration/"}));
    EXPECT_EQ(sv::Router::joinRouteName("/settings/", "/about"), "/settings/about");
}

TEST(Router, ChildRunsOnlyItsOwnBindingAndItsLazyControllerClosesWhenItLeaves) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(table());
    ASSERT_TRUE(router.toNamed("/home"));
    ASSERT_TRUE(router.toNamed("/fc_calibration/rc"));
    EXPECT_FALSE(reg.isRegistered<HubService>());
    EXPECT_TRUE(reg.isRegistered<RcController>());
    EXPECT_EQ(g_log, "");
    reg.find<RcController>();
    EXPECT_EQ(g_log, "create;");
    EXPECT_TRUE(router.back());
    EXPECT_EQ(g_log, "create;close;");
    EXPECT_FALSE(reg.isRegistered<RcController>());
    EXPECT_FALSE(router.back()); // the last page stays
    EXPECT_EQ(router.currentRoute(), "/home");
}

TEST(Router, OffAllClosesEveryEntryAndUnknownRoutesAreRefused) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(table());
    int replaced = 0;
    QObject::connect(&router, &sv::Router::replacedAll, [&] { ++replaced; });
    router.toNamed("/fc_calibration/rc", 42);
    EXPECT_EQ(router.arguments().toInt(), 42);
    reg.find<RcController>();
    EXPECT_FALSE(router.toNamed("/nowhere"));
    ASSERT_TRUE(router.offAllNamed("/home"));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(router.depth(), 1);
    EXPECT_EQ(g_log, "create;close;");
}

} // namespace
