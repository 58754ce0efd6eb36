/*
 * Checks registration, lookup, lazy creation and scoped teardown of services by letting the
 * service types append to one shared trace string. A scoped registration belongs to the scope that
 * is current when it is made, so the tests set a scope, register, and mostly go back to kNoScope
 * before looking anything up. Tests that compare the trace clear it first, because it outlives a
 * single test.
 */
#include "reactive/service_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string g_trace;

// Has neither onStart nor onClose, so registering it shows that both hooks are optional.
struct Plain {
    int value = 0;
};
struct WithLifecycle {
    explicit WithLifecycle(std::string n) : name(std::move(n)) {}
    void onStart() { g_trace += "start:" + name + ";"; }
    void onClose() { g_trace += "close:" + name + ";"; }
    std::string name;
};
// Without an onStart, the constructor's trace entry is what shows the moment of creation.
struct Controller {
    Controller() { g_trace += "create;"; }
    void onClose() { g_trace += "closeController;"; }
};

TEST(ServiceRegistry, StartRunsOnRegistrationAndASecondRegistrationKeepsTheFirst) {
    g_trace.clear();
    sv::ServiceRegistry r;
    auto *first = r.putPermanent(std::make_unique<WithLifecycle>("one"));
    auto *second = r.putPermanent(std::make_unique<WithLifecycle>("two"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(r.find<WithLifecycle>()->name, "one");
    EXPECT_EQ(g_trace, "start:one;"); // the dropped object was never started
    EXPECT_EQ(r.find<Plain>(), nullptr);
}

TEST(ServiceRegistry, ScopedAndLazyRegistrationsCloseWithTheirScopePermanentOnesStay) {
    g_trace.clear();
    sv::ServiceRegistry r;
    const auto scope = r.openScope();
    r.setCurrentScope(scope);
    r.putPermanent(std::make_unique<Plain>());
    r.put(std::make_unique<WithLifecycle>("page"));
    // Only the factory is stored here, but the scope is fixed now: the object is created after the
    // scope is switched off and is still closed with it.
    r.lazyPut<Controller>([] { return std::make_unique<Controller>(); });
    r.setCurrentScope(sv::ServiceRegistry::kNoScope);

    EXPECT_TRUE(r.isRegistered<Controller>());
    EXPECT_FALSE(r.isCreated<Controller>());
    EXPECT_EQ(g_trace, "start:page;");
    ASSERT_NE(r.find<Controller>(), nullptr);
    EXPECT_EQ(g_trace, "start:page;create;");
    EXPECT_EQ(r.find<Controller>(), r.find<Controller>());

    r.closeScope(scope);
    EXPECT_EQ(g_trace, "start:page;create;closeController;close:page;"); // reverse order
    EXPECT_FALSE(r.isRegistered<Controller>());
    EXPECT_FALSE(r.isRegistered<WithLifecycle>());
    EXPECT_NE(r.find<Plain>(), nullptr);
}

TEST(ServiceRegistry, LazyThatIsNeverLookedUpIsNeverCreated) {
    g_trace.clear();
    sv::ServiceRegistry r;
    const auto scope = r.openScope();
    r.setCurrentScope(scope);
    r.lazyPut<Controller>([] { return std::make_unique<Controller>(); });
    r.closeScope(scope);
    EXPECT_EQ(g_trace, "");
}

struct Child {
    void onClose() { g_trace += "closeChild;"; }
};
// Registers another service from its own onStart, which tests a registration nested inside a lazy
// creation.
struct LazyOwner {
    sv::ServiceRegistry *r = nullptr;
    void onStart() { r->put(std::make_unique<Child>()); }
};

TEST(ServiceRegistry, LazyCreatedLaterStillRegistersIntoItsOwnScope) {
    g_trace.clear();
    sv::ServiceRegistry r;
    const auto scope = r.openScope();
    r.setCurrentScope(scope);
    r.lazyPut<LazyOwner>([&r] {
        auto o = std::make_unique<LazyOwner>();
        // onStart dereferences r, so it must be set before the factory hands the object over.
        o->r = &r;
        return o;
    });
    r.setCurrentScope(sv::ServiceRegistry::kNoScope);
    ASSERT_NE(r.find<LazyOwner>(), nullptr); // looked up from outside the scope
    // Creating the owner must leave the caller's current scope as it was, even though Child went
    // into the owner's scope.
    EXPECT_EQ(r.currentScope(), sv::ServiceRegistry::kNoScope);
    EXPECT_TRUE(r.isRegistered<Child>());
    r.closeScope(scope);
    EXPECT_FALSE(r.isRegistered<Child>());
    EXPECT_EQ(g_trace, "closeChild;");
}

TEST(ServiceRegistry, DetachedScopeIsGoneAtOnceAndClosedWhenItsHolderSaysSo) {
    g_trace.clear();
    sv::ServiceRegistry r;
    const auto scope = r.openScope();
    r.setCurrentScope(scope);
    r.put(std::make_unique<WithLifecycle>("page"));
    r.lazyPut<Controller>([] { return std::make_unique<Controller>(); });
    // Forces the creation, so that the detached set holds a real controller to close.
    r.find<Controller>();
    r.setCurrentScope(sv::ServiceRegistry::kNoScope);
    {
        sv::DetachedServices held = r.detachScope(scope);
        EXPECT_FALSE(r.isRegistered<WithLifecycle>());
        EXPECT_EQ(held.names(), (QStringList{"Controller", "WithLifecycle"}));
        // The type is free again: a new registration is kept, not the held one.
        r.put(std::make_unique<WithLifecycle>("next"));
        EXPECT_EQ(r.find<WithLifecycle>()->name, "next");
        EXPECT_EQ(g_trace, "start:page;create;start:next;");
    }
    // Leaving the block destroyed the holder, and only then did the detached services close, last
    // registered first. "next" belongs to the registry and stays open.
    EXPECT_EQ(g_trace, "start:page;create;start:next;closeController;close:page;");
}

TEST(ServiceRegistry, RegistrationOrderNamesTypes) {
    sv::ServiceRegistry r;
    r.putPermanent(std::make_unique<Plain>());
    r.putPermanent(std::make_unique<WithLifecycle>("x"));
    // The type names come without their enclosing namespace.
    EXPECT_EQ(r.registrationOrder(), (QStringList{"Plain", "WithLifecycle"}));
}

} // namespace
