/*
 * Exercises the state behind an editable number field, which holds a record value, the text shown
 * for it and whether the user is typing. Edits enter through beginEdit, setText, commit,
 * focusLost, step and choose, and accepted numbers leave through the changed signal. Most checks
 * compare the collected reports and the final text, since a value can be shown without being
 * reported.
 */
#include "widgets/common/parameter_item_state.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

namespace {

// A state holding the record value `record`, with every report collected.
struct Item {
    // The record value is set before the signal is connected, so reports holds only what the
    // test's own actions cause.
    explicit Item(double record) {
        state.setRecordValue(record);
        QObject::connect(&state, &ParameterItemState::changed, [this](double v) { reports.push_back(v); });
    }
    ParameterItemState state;
    std::vector<double> reports;
};

} // namespace

TEST(ParameterItemState, FormatsWholeValuesAsIntegersAndOthersWithOneDecimal) {
    EXPECT_EQ(ParameterItemState::format(3.0), "3");
    EXPECT_EQ(ParameterItemState::format(-2.0), "-2");
    EXPECT_EQ(ParameterItemState::format(3.68), "3.7");
    // 0.25 is exact in binary, so this is a true tie and pins down that the half is rounded away
    // from zero.
    EXPECT_EQ(ParameterItemState::format(0.25), "0.3");
    EXPECT_EQ(Item(5).state.text(), "5");
}

// Each row starts from a record value, runs one user action and lists the expected reports and
// text. The rounding row matters most: 3.68 is shown as "3.7", so leaving the field after a tap
// commits 3.7, a number that differs from the record. Without the tap, leaving commits nothing and
// 3.68 stays.
TEST(ParameterItemState, CommitTable) {
    struct Case {
        const char *what;
        double record;
        std::function<void(ParameterItemState &)> act;
        std::vector<double> reports;
        QString text;
    };
    const std::vector<Case> cases = {
        {"not a number resets the text",
         5,
         [](ParameterItemState &s) {
             s.beginEdit();
             s.setText("abc");
             s.commit();
         },
         {},
         "5"},
        {"the same number reports nothing",
         5,
         [](ParameterItemState &s) {
             s.beginEdit();
             s.setText("5");
             s.commit();
         },
         {},
         "5"},
        {"a new number reports and keeps the typed text",
         5,
         [](ParameterItemState &s) {
             s.beginEdit();
             s.setText("7.25");
             s.commit();
         },
         {7.25},
         "7.25"},
        {"tap and leave a rounded value reports the shown one",
         3.68,
         [](ParameterItemState &s) {
             s.beginEdit();
             s.focusLost();
         },
         {3.7},
         "3.7"},
        {"leaving a field never tapped commits nothing", 3.68, [](ParameterItemState &s) { s.focusLost(); }, {}, "3.7"},
        {"plus reports at once, past any bound", 5, [](ParameterItemState &s) { s.step(1); }, {6}, "6"},
        {"minus while typing reports too",
         5,
         [](ParameterItemState &s) {
             s.beginEdit();
             s.step(-1);
         },
         {4},
         "4"},
        {"a dropdown entry is reported even when already chosen",
         2,
         [](ParameterItemState &s) { s.choose(2); },
         {2},
         "2"},
    };
    for (const Case &c : cases) {
        // A fresh item per row, so no edit mode or report carries over.
        Item item(c.record);
        c.act(item.state);
        EXPECT_EQ(item.reports, c.reports) << c.what;
        EXPECT_EQ(item.state.text(), c.text) << c.what;
    }
}

TEST(ParameterItemState, ANewRecordValueIsTakenOnlyWhileNotTyping) {
    Item item(5);
    item.state.beginEdit();
    item.state.setText("8");
    item.state.setRecordValue(6); // the owner rebuilds while the user types
    EXPECT_EQ(item.state.text(), "8");
    // The 6 is not only hidden but not taken: value() stays at 5 while the edit is open.
    EXPECT_EQ(item.state.value(), 5);
    item.state.commit();
    EXPECT_EQ(item.reports, std::vector<double>{8});

    // The commit has closed the edit, so this record value replaces both text and value.
    item.state.setRecordValue(9);
    EXPECT_EQ(item.state.text(), "9");
    EXPECT_EQ(item.state.value(), 9);
    EXPECT_EQ(item.state.wholeValue(), 9);
    // The same record value again does not replace what the user typed since.
    item.state.setText("10");
    // No edit is open here, so typing mode is not what protects the "10". It survives because 9
    // equals the record value already held.
    item.state.setRecordValue(9);
    EXPECT_EQ(item.state.text(), "10");
}
