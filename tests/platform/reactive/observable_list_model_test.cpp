/*
 * Checks how a Qt item model presents an observable list. The tests change the list, never the
 * model, and then watch which row signals the model emits and what its rows return. Signal spies
 * count and locate the changes in forward order; in reversed order a mirror built from the signals
 * alone must match the list read backwards. The last test covers syncList, which edits a list
 * towards a target content, and counts the resulting inserts, removes and changes through the same
 * model signals.
 */
#include "reactive/observable_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The two properties supply the role names "label" and "value" used below. The sync test compares
// whole items with the equality operator, while its key is the label alone.
struct Point {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(int value MEMBER value)
public:
    QString label;
    int value = 0;
    bool operator==(const Point &) const = default;
};

// Every signal a view sees from the model, in order.
struct ModelLog {
    // The spies count from construction on, so a log has to be created after the starting content
    // is in place and before the change under test.
    explicit ModelLog(QAbstractItemModel &m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          changed(&m, &QAbstractItemModel::dataChanged), reset(&m, &QAbstractItemModel::modelReset) {}
    QSignalSpy inserted, removed, changed, reset;
};

// Looks a role number up by its name, the reverse of how roleNames() is keyed. An unknown name
// gives -1, which is no role, so a misspelt name shows up as a failed value check.
int role(const QAbstractItemModel &m, const char *name) { return m.roleNames().key(name, -1); }

TEST(ObservableListModel, EachListChangeIsExactlyOneRowChangeAndOnlyClearResets) {
    sv::ObservableList<Point> list;
    // Appended before the model and the spies exist, so this row is in the model but in none of
    // the counts below.
    list.append({"a", 1});
    sv::ObservableListModel<Point> model(list);
    ModelLog log(model);
    QSignalSpy count(&model, &sv::ObservableListModelBase::countChanged);

    list.append({"b", 2}); // one point appended: one insert of row 1
    ASSERT_EQ(log.inserted.size(), 1);
    EXPECT_EQ(log.inserted[0][1].toInt(), 1);
    EXPECT_EQ(log.inserted[0][2].toInt(), 1);
    EXPECT_EQ(model.count(), 2);

    list.replaceAt(0, {"a2", 10}); // one item replaced: one change of row 0
    ASSERT_EQ(log.changed.size(), 1);
    EXPECT_EQ(log.changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(log.changed[0][1].toModelIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0), role(model, "label")).toString(), "a2");

    // The list goes from a2, b to a2, mid, b, and removing two items from index 0 leaves only b
    // with value 2. The second argument is a count, while the signal names the first and last row,
    // here 0 and 1.
    list.insert(1, {"mid", 5});
    list.removeRange(0, 2);
    ASSERT_EQ(log.inserted.size(), 2);
    ASSERT_EQ(log.removed.size(), 1);
    EXPECT_EQ(log.removed[0][1].toInt(), 0);
    EXPECT_EQ(log.removed[0][2].toInt(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), role(model, "value")).toInt(), 2);
    EXPECT_EQ(log.reset.size(), 0);
    // The append, the insert and the range removal each changed the number of rows; the
    // replacement did not, so it is missing from this count.
    EXPECT_EQ(count.size(), 3);

    list.clear();
    EXPECT_EQ(log.reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ObservableListModel, RolesAreTheGadgetsPropertiesPlusModelDataAndExtras) {
    sv::ObservableList<Point> list;
    list.append({"x", 7});
    sv::ObservableListModel<Point> model(list, nullptr,
                                         {{"doubled", [](const Point &p) { return QVariant(p.value * 2); }}});
    const QModelIndex at = model.index(0);
    EXPECT_EQ(model.data(at, role(model, "label")).toString(), "x");
    EXPECT_EQ(model.data(at, role(model, "doubled")).toInt(), 14);
    EXPECT_EQ(model.data(at, role(model, "modelData")).value<Point>().value, 7);
    // Row 5 does not exist in a model of one row, so the answer is an invalid variant.
    EXPECT_FALSE(model.data(model.index(5), role(model, "label")).isValid());

    sv::ObservableList<int> plain;
    plain.append(3);
    sv::ObservableListModel<int> plainModel(plain);
    // An int has no properties to turn into roles, which leaves a single one; the value itself is
    // read through the display role.
    EXPECT_EQ(plainModel.roleNames().size(), 1);
    EXPECT_EQ(plainModel.data(plainModel.index(0), Qt::DisplayRole).toInt(), 3);
}

TEST(ObservableListModel, ListDestroyedBeforeTheModelLeavesItEmpty) {
    auto list = std::make_unique<sv::ObservableList<int>>();
    list->append(1);
    sv::ObservableListModel<int> model(*list);
    // The model was built on a reference to this list, so it has to notice the destruction and
    // answer as an empty model from then on.
    list.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

// A reversed model shows the last item first. A mirror that only follows the model's row signals
// (reading the rows they name) must end up equal to the list read backwards after every change.
TEST(ObservableListModel, ReversedOrderKeepsAMirrorOfTheRowSignalsInStep) {
    sv::ObservableList<QString> list;
    list.append("a");
    list.append("b");
    sv::ObservableListModel<QString> model(list, nullptr, {}, sv::ListOrder::Reversed);
    // Checks the model's own consistency at each signal and aborts on a violation, which the
    // mirror comparison alone could miss.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto rowText = [&](int row) { return model.data(model.index(row), Qt::DisplayRole).toString(); };

    QStringList mirror;
    for (int r = 0; r < model.rowCount(); ++r)
        mirror << rowText(r);
    // Rows are inserted in ascending order, so each one lands at its final index even when a
    // signal names several rows.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        for (int r = first; r <= last; ++r)
            mirror.insert(r, rowText(r));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int first, int last) { mirror.remove(first, last - first + 1); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int r = from.row(); r <= to.row(); ++r)
            mirror[r] = rowText(r);
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        mirror.clear();
        for (int r = 0; r < model.rowCount(); ++r)
            mirror << rowText(r);
    });
    auto backwards = [&] {
        QStringList out;
        for (int i = list.size() - 1; i >= 0; --i)
            out << list.at(i);
        return out;
    };

    EXPECT_EQ(mirror, (QStringList{"b", "a"}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    list.append("c"); // the newest item is row 0
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(mirror, backwards());

    // The steps build on each other and their order matters. From a, b, c the list becomes first,
    // a, b, c, then first, a, mid, b, c, then a, mid, b, c, and the range removal leaves a, c.
    // Both ends are then replaced, d is appended, and after the clear only e remains, which the
    // checks after the loop rely on.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"insert at the front", [&] { list.insert(0, "first"); }},
        {"insert in the middle", [&] { list.insert(2, "mid"); }},
        {"drop the oldest", [&] { list.removeAt(0); }},
        {"remove two from the middle", [&] { list.removeRange(1, 2); }},
        {"replace the newest", [&] { list.replaceAt(list.size() - 1, "c2"); }},
        {"replace the oldest", [&] { list.replaceAt(0, "a2"); }},
        {"append again", [&] { list.append("d"); }},
        {"clear", [&] { list.clear(); }},
        {"append to an empty list", [&] { list.append("e"); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        EXPECT_EQ(mirror, backwards());
        EXPECT_EQ(model.count(), list.size());
    }
    ASSERT_NE(model.itemAt(0), nullptr);
    EXPECT_EQ(*model.itemAt(0), "e");
    EXPECT_EQ(model.itemAt(1), nullptr);
}

} // namespace

// Syncing a list to a new content: the right content, with row changes only (never a reset), and
// no more of them than the difference needs.
TEST(ObservableListSync, ReachesTheTargetWithRowChangesOnly) {
    struct Case {
        const char *name;
        std::vector<Point> before, after;
        int inserts, removes, changes;
    };
    // Items are matched by label. A new value under the same label is one change, as with b going
    // from 2 to 3. Moving c to the front counts as one remove and one insert, since no move is
    // reported, and a and b stay untouched.
    const std::vector<Case> cases = {
        {"same content", {{"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 2}}, 0, 0, 0},
        {"one appended", {{"a", 1}}, {{"a", 1}, {"b", 2}}, 1, 0, 0},
        {"one value changed", {{"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 3}}, 0, 0, 1},
        {"one gone from the middle", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"a", 1}, {"c", 3}}, 0, 1, 0},
        {"last moved to the front", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"c", 3}, {"a", 1}, {"b", 2}}, 1, 1, 0},
        {"all new", {{"a", 1}}, {{"x", 1}, {"y", 2}}, 2, 1, 0},
        {"emptied", {{"a", 1}, {"b", 2}}, {}, 0, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sv::ObservableList<Point> list;
        // The content is set before the model is attached, because assign() notifies as a reset
        // and would spoil the zero resets expected below.
        list.assign(c.before);
        sv::ObservableListModel<Point> model(list);
        ModelLog log(model);
        sv::syncList(list, c.after, [](const Point &p) { return p.label; });
        ASSERT_EQ(list.size(), static_cast<int>(c.after.size()));
        for (int i = 0; i < list.size(); ++i)
            EXPECT_TRUE(list.at(i) == c.after[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(log.inserted.size(), c.inserts);
        EXPECT_EQ(log.removed.size(), c.removes);
        EXPECT_EQ(log.changed.size(), c.changes);
        EXPECT_EQ(log.reset.size(), 0);
    }
}

#include "observable_list_model_test.moc"
