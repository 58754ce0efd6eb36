/*
 * Checks properties declared by macro on a small QObject, first through the meta-object and then
 * from QML. Both routes must reach the same setter, so a write that changes nothing emits no
 * signal, except for the first assignment, which notifies even when it equals the initial value.
 * The read-only property can be read and watched from outside but changes only through the class's
 * own methods.
 */
#include "reactive/observable_property.h"

#include <QMetaProperty>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Declared with the macros from another header: moc must expand them to see the properties.
class Gauge : public QObject {
    Q_OBJECT
    SV_PROPERTY(double, level, setLevel, 1.5)
    SV_PROPERTY(QString, unit, setUnit, QStringLiteral("V"))
    SV_READONLY_PROPERTY(int, count, setCount, 0)

public:
    // The class's own way to change its read-only property.
    void bump() { setCount(count() + 1); }
    // Assigns the value the property starts with, which lets the test tell the first assignment
    // from a later equal one.
    void reset() { setCount(0); }
};

// The meta-object sees each property with its getter, change signal and (for SV_PROPERTY) WRITE;
// a write through it follows the observable rule.
TEST(ObservableProperty, MetaObjectSeesPropertiesAndWritesFollowTheObservableRule) {
    Gauge g;
    const QMetaObject *mo = g.metaObject();
    struct Case {
        const char *name;
        bool writable;
        QVariant initial;
    };
    for (const Case &c : {Case{"level", true, 1.5}, Case{"unit", true, QStringLiteral("V")}, Case{"count", false, 0}}) {
        const int index = mo->indexOfProperty(c.name);
        ASSERT_GE(index, 0) << c.name;
        const QMetaProperty p = mo->property(index);
        EXPECT_EQ(p.isWritable(), c.writable) << c.name;
        ASSERT_TRUE(p.hasNotifySignal()) << c.name;
        EXPECT_EQ(p.notifySignal().name(), QByteArray(c.name) + "Changed");
        EXPECT_EQ(p.read(&g), c.initial) << c.name;
    }

    QSignalSpy changed(&g, &Gauge::levelChanged);
    const QMetaProperty level = mo->property(mo->indexOfProperty("level"));
    // Each pair is a value to write and the total number of signals afterwards. The first 1.5
    // equals the initial value and still counts, the second does not, and going to 2.0 and back
    // adds one each.
    const std::vector<std::pair<double, int>> steps = {{1.5, 1}, {1.5, 1}, {2.0, 2}, {2.0, 2}, {1.5, 3}};
    for (const auto &[value, expected] : steps) {
        // The write reports success even when the value is equal and no signal follows.
        EXPECT_TRUE(level.write(&g, value));
        EXPECT_EQ(changed.size(), expected) << "after writing " << value;
        EXPECT_EQ(g.level(), value);
    }

    QSignalSpy counted(&g, &Gauge::countChanged);
    const QMetaProperty count = mo->property(mo->indexOfProperty("count"));
    // Without a setter known to the meta-object the write is refused and the value stays 0. It
    // also does not use up the first assignment, as the signal count after the two resets shows.
    EXPECT_FALSE(count.write(&g, 7));
    EXPECT_EQ(g.count(), 0);
    g.reset();
    g.reset();
    EXPECT_EQ(counted.size(), 1) << "the first assignment notifies even when equal, the next one not";
    g.bump();
    EXPECT_EQ(count.read(&g), 1);
    EXPECT_EQ(counted.size(), 2);
}

// QML bindings follow the properties; QML writes go through the setter and cannot write a
// read-only property.
TEST(ObservableProperty, QmlBindsToThePropertiesAndWritesOnlyTheWritableOnes) {
    Gauge g;
    QQmlEngine engine;
    // The gauge is declared before the engine, so it is destroyed after the engine and the
    // bindings that read it.
    engine.rootContext()->setContextProperty(QStringLiteral("gauge"), &g);
    QQmlComponent component(&engine);
    // The bound string reads all three properties, so a change signal from any of them
    // re-evaluates it. Assigning to the read-only one throws in QML, and the catch turns that into
    // a return value of false.
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "    property string shown: gauge.level + ' ' + gauge.unit + ' #' + gauge.count\n"
                      "    function setLevel(v) { gauge.level = v }\n"
                      "    function setCount(v) { try { gauge.count = v; return true } catch (e) { return false } }\n"
                      "}\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    EXPECT_EQ(probe->property("shown").toString(), "1.5 V #0");

    g.setUnit(QStringLiteral("A"));
    g.bump();
    // The text is already up to date without running an event loop, since bindings are
    // re-evaluated while the signal is emitted.
    EXPECT_EQ(probe->property("shown").toString(), "1.5 A #1");

    QSignalSpy changed(&g, &Gauge::levelChanged);
    // Functions declared in QML without types take and return QVariant, so the arguments have to
    // be passed as that type.
    QMetaObject::invokeMethod(probe.get(), "setLevel", Q_ARG(QVariant, 3.25));
    EXPECT_EQ(g.level(), 3.25);
    EXPECT_EQ(changed.size(), 1);
    QMetaObject::invokeMethod(probe.get(), "setLevel", Q_ARG(QVariant, 3.25));
    EXPECT_EQ(changed.size(), 1) << "an equal write from QML notifies nobody";
    EXPECT_EQ(probe->property("shown").toString(), "3.25 A #1");

    QVariant ok;
    QMetaObject::invokeMethod(probe.get(), "setCount", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, 9));
    EXPECT_FALSE(ok.toBool()) << "QML cannot write a read-only property";
    EXPECT_EQ(g.count(), 1);
}

} // namespace

#include "observable_property_test.moc"
