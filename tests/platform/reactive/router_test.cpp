#include "reactive/router.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string g_log;
// Runs what the router left for the event loop (the close of a route that left).
void drain() { QCoreApplication::sendPostedEvents(); }
struct RcController {
    RcController() { g_log += "create;"; }
    void onClose() { g_log += "close;"; }
};
struct HubService {};

std::vector<sv::RouteDef> table() {
    sv::RouteDef hub{"/fc_calibration", "qrc:/Hub.qml",
                     [](sv::ServiceRegistry &r) { r.put(std::make_unique<HubService>()); }};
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
    EXPECT_FALSE(reg.isRegistered<RcController>()); // out of the registry at once
    EXPECT_EQ(g_log, "create;");                    // closed from the event loop
    drain();
    EXPECT_EQ(g_log, "create;close;");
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
    drain();
    EXPECT_EQ(g_log, "create;close;");
}

// A route controller that can close its own route from inside its own method.
class SelfClosingController : public QObject {
public:
    explicit SelfClosingController(sv::Router &router) : m_router(router) { g_log += "create;"; }
    ~SelfClosingController() override { g_log += "delete;"; }
    void onClose() { g_log += "close;"; }
    // Closes its own route, then keeps working on its own members.
    void finish() {
        m_router.back();
        m_done = m_done + 1;
        g_log += "finished:" + std::to_string(m_done) + ";";
    }

private:
    sv::Router &m_router;
    int m_done = 0;
};

// Registered by a lazily created controller from its start hook.
struct SubController {
    SubController() { g_log += "sub;"; }
    void onClose() { g_log += "subClose;"; }
};
struct LazyParent : QObject {
    sv::ServiceRegistry *registry = nullptr;
    void onStart() { registry->put(std::make_unique<SubController>()); }
};

std::vector<sv::RouteDef> controllerTable(sv::Router &router) {
    sv::RouteDef own{"/own", "qrc:/Own.qml", [&router](sv::ServiceRegistry &r) {
                         r.lazyPut<SelfClosingController>(
                             [&router] { return std::make_unique<SelfClosingController>(router); });
                     }};
    own.controller = sv::routeController<SelfClosingController>();
    sv::RouteDef parent{"/parent", "qrc:/Parent.qml", [](sv::ServiceRegistry &r) {
                            r.lazyPut<LazyParent>([&r] {
                                auto p = std::make_unique<LazyParent>();
                                p->registry = &r;
                                return p;
                            });
                        }};
    parent.controller = sv::routeController<LazyParent>();
    return {{"/home", "qrc:/Home.qml", nullptr}, own, parent};
}

TEST(RouterHandOver, PageGetsItsRoutesControllerAndPagesWithoutOneGetNull) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(controllerTable(router));
    std::vector<QObject *> handed;
    QObject::connect(&router, &sv::Router::pushed,
                     [&](int, const QString &, const QString &, const QVariant &, QObject *c) { handed.push_back(c); });
    QObject::connect(&router, &sv::Router::replacedAll,
                     [&](int, const QString &, const QString &, const QVariant &, QObject *c) { handed.push_back(c); });
    router.offAllNamed("/home");
    router.toNamed("/own");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], nullptr);
    ASSERT_NE(handed[1], nullptr);
    EXPECT_EQ(handed[1], reg.find<SelfClosingController>()); // created lazily, inside the route
    EXPECT_EQ(router.controllerOf(router.stack().back().id), handed[1]);
}

TEST(RouterSafeClose, ControllerClosingItsOwnRouteFinishesItsCallAndIsDeletedAfterThePage) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(controllerTable(router));
    router.offAllNamed("/home");
    router.toNamed("/own");
    auto *page = new QObject;
    QPointer<QObject> pageWatch(page);
    router.attachPage(router.stack().back().id, page);
    QPointer<QObject> controller(reg.find<SelfClosingController>());
    ASSERT_TRUE(controller);

    // The page host removes the page when told, with a leaving transition: it stays a while.
    bool pageAliveAtDelete = true;
    QObject::connect(controller.data(), &QObject::destroyed, [&] { pageAliveAtDelete = !pageWatch.isNull(); });
    static_cast<SelfClosingController *>(controller.data())->finish(); // runs to its end (ASan: no use after free)
    EXPECT_EQ(g_log, "create;finished:1;");
    EXPECT_EQ(router.currentRoute(), "/home");
    EXPECT_FALSE(reg.isRegistered<SelfClosingController>());
    drain();
    EXPECT_TRUE(controller) << "deleted while its page still stands";
    EXPECT_EQ(router.retiringCount(), 1);

    delete page;             // the transition ended
    EXPECT_TRUE(controller); // not from inside the page's destruction either
    drain();
    EXPECT_FALSE(controller);
    EXPECT_FALSE(pageAliveAtDelete);
    EXPECT_EQ(g_log, "create;finished:1;close;delete;");
    EXPECT_EQ(router.retiringCount(), 0);
}

TEST(RouterSafeClose, APageClosingItselfWhileBeingShownIsPoppedAfterItWasAttached) {
    // A page's controller may give up at once (an unusable argument) while the page host is
    // still creating the page: the pop must reach the host after it has shown and attached it.
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(controllerTable(router));
    router.offAllNamed("/home");
    std::vector<std::string> host;
    QObject *page = nullptr;
    QObject::connect(&router, &sv::Router::pushed,
                     [&](int id, const QString &, const QString &, const QVariant &, QObject *) {
                         host.push_back("push");
                         EXPECT_TRUE(router.back()); // from inside the page's creation
                         host.push_back("created");
                         page = new QObject;
                         router.attachPage(id, page);
                     });
    QObject::connect(&router, &sv::Router::popped, [&](int) { host.push_back("pop"); });
    router.toNamed("/own");
    EXPECT_EQ(host, (std::vector<std::string>{"push", "created", "pop"}));
    EXPECT_EQ(router.currentRoute(), "/home");
    drain();
    EXPECT_EQ(router.retiringCount(), 1) << "the controller waits for its page";
    delete page;
    drain();
    EXPECT_EQ(router.retiringCount(), 0);
    EXPECT_FALSE(router.back()) << "the last route stays";
}

TEST(RouterSafeClose, AQueuedCloseDroppedUnrunDeletesNothingAndTheRouterClosesTheRestWhenItGoes) {
    // Qt drops calls still queued when the application object goes, with the event queue locked;
    // a service deleted from there that posts anything would hang the exit.
    g_log.clear();
    sv::ServiceRegistry reg;
    QPointer<QObject> controller;
    {
        sv::Router router(reg);
        router.setRoutes(controllerTable(router));
        router.offAllNamed("/home");
        router.toNamed("/own");
        controller = reg.find<SelfClosingController>();
        ASSERT_TRUE(controller);
        router.back();
        QCoreApplication::removePostedEvents(&router); // the queued close, dropped unrun
        EXPECT_TRUE(controller) << "deleted by a queued call that never ran";
        EXPECT_EQ(g_log, "create;");
    }
    EXPECT_FALSE(controller);
    EXPECT_EQ(g_log, "create;close;delete;");
}

TEST(RouterSafeClose, WhatALazyControllerRegistersClosesWithItsRoute) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(controllerTable(router));
    router.offAllNamed("/home");
    router.toNamed("/parent");
    ASSERT_TRUE(reg.isCreated<LazyParent>());
    ASSERT_TRUE(reg.isRegistered<SubController>());
    EXPECT_EQ(g_log, "sub;");
    router.back();
    EXPECT_FALSE(reg.isRegistered<SubController>());
    drain();
    EXPECT_EQ(g_log, "sub;subClose;");

    // Opening it again builds a fresh sub-controller instead of finding a stale one.
    router.toNamed("/parent");
    EXPECT_EQ(g_log, "sub;subClose;sub;");
}

TEST(RouterSafeClose, OffAllSameRouteAgainGetsNewServicesWhileTheOldOnesWaitForTheirPage) {
    g_log.clear();
    sv::ServiceRegistry reg;
    sv::Router router(reg);
    router.setRoutes(controllerTable(router));
    router.offAllNamed("/own");
    auto *oldPage = new QObject;
    router.attachPage(router.stack().back().id, oldPage);
    QObject *first = reg.find<SelfClosingController>();
    router.offAllNamed("/own");
    QObject *second = reg.find<SelfClosingController>();
    EXPECT_NE(first, second);
    EXPECT_EQ(g_log, "create;create;");
    delete oldPage;
    drain();
    EXPECT_EQ(g_log, "create;create;close;delete;");
}

} // namespace
