/*
 * Checks the observable value and the observable list without any model or QML on top. A value
 * only reports whether an assignment should be announced, and its owner emits the signal; a list
 * announces its own changes through a notifier object. The tests connect listeners first, apply
 * changes and then compare what was heard, including order and row numbers.
 */
#include "reactive/observable.h"
#include "reactive/observable_list.h"

#include <QObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small owner in the style every observable record uses.
class Holder : public QObject {
    Q_OBJECT
public:
    // The value is stored before the signal goes out, so a listener that reads it sees the new
    // one.
    void setValue(int v) {
        if (m_value.assign(v))
            emit valueChanged();
    }
    sv::Observable<int> m_value{0};
signals:
    void valueChanged();
};

TEST(Observable, FirstSetNotifiesEvenWhenEqualLaterEqualSetsDoNot) {
    Holder h;
    int calls = 0;
    QObject::connect(&h, &Holder::valueChanged, [&] { ++calls; });
    // Setting 0 on a value that starts at 0 counts once, repeating it does not, and 5 and the
    // return to 0 add one each.
    const std::vector<std::pair<int, int>> steps = {{0, 1}, {0, 1}, {5, 2}, {5, 2}, {0, 3}};
    for (const auto &[value, expected] : steps) {
        h.setValue(value);
        EXPECT_EQ(calls, expected) << "after setting " << value;
    }
}

TEST(Observable, ListenersRunSynchronouslyInRegistrationOrderAndDieWithTheirContext) {
    Holder h;
    std::string trace;
    auto *ctx = new QObject;
    QObject::connect(&h, &Holder::valueChanged, ctx, [&] { trace += "a"; });
    QObject::connect(&h, &Holder::valueChanged, &h, [&] { trace += "b"; });
    QObject::connect(&h, &Holder::valueChanged, &h, [&] { trace += "c"; });
    h.setValue(1);
    EXPECT_EQ(trace, "abc");
    // Deleting the context drops its connection, so the second change adds only "bc" to the trace.
    delete ctx;
    h.setValue(2);
    EXPECT_EQ(trace, "abcbc");
}

TEST(ObservableList, EveryInPlaceChangeNotifiesOnceWithItsRows) {
    sv::ObservableList<int> list;
    std::vector<std::string> events;
    auto *s = list.notifier();
    QObject::connect(s, &sv::ObservableListSignals::inserted,
                     [&](int a, int b) { events.push_back("ins " + std::to_string(a) + "-" + std::to_string(b)); });
    QObject::connect(s, &sv::ObservableListSignals::removed,
                     [&](int a, int b) { events.push_back("rm " + std::to_string(a) + "-" + std::to_string(b)); });
    QObject::connect(s, &sv::ObservableListSignals::replaced,
                     [&](int i) { events.push_back("rep " + std::to_string(i)); });
    QObject::connect(s, &sv::ObservableListSignals::reset, [&] { events.push_back("reset"); });
    int changed = 0;
    QObject::connect(s, &sv::ObservableListSignals::changed, [&] { ++changed; });

    // The list grows to 0, 1, 2, becomes 0, 11, 20 through the replacement and the in-place edit,
    // and loses its first item. The eight effective calls give eight events and eight general
    // change signals; the empty removal gives neither. Clearing and assigning both arrive as a
    // reset, without row numbers.
    list.append(1);
    list.append(2);
    list.insert(0, 0);
    list.replaceAt(2, 20);
    list.modifyAt(1, [](int &v) { v += 10; });
    list.removeAt(0);
    list.removeRange(0, 0); // nothing to remove: no notification
    list.clear();
    list.assign({7, 8});

    EXPECT_EQ(events, (std::vector<std::string>{"ins 0-0", "ins 1-1", "ins 0-0", "rep 2", "rep 1", "rm 0-0", "reset",
                                                "reset"}));
    EXPECT_EQ(changed, 8);
    EXPECT_EQ(list.items(), (std::vector<int>{7, 8}));
}

} // namespace

#include "observable_test.moc"
