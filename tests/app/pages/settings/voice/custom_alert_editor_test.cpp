/*
 * Checks how CustomAlertEditor turns typed fields into a CustomAlert and an alert back into text.
 * Two plain tests feed tables to its static helpers, describe() and parseThreshold(). The fixture
 * tests open the editor with startNew() or startEdit(), change fields, and call finish(), which
 * gives either an alert or nothing plus a toast with the reason. Parameters are picked by position
 * but stored by name, so the language in force when the editor opens matters.
 */
#include "pages/settings/voice/custom_alert_editor.h"
#include "support/fresh_store.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// English is set around each test because toast texts and parameter names come from the shared
// translations.
class EditorTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    }
    void TearDown() override {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        FreshStore::TearDown();
    }
    // The error toasts shown so far, as their messages.
    QStringList toasts() const {
        // The third argument of the signal carries the text. Clearing the spy starts the list
        // afresh, which lets one test check two rounds of refusals.
        QStringList out;
        for (const QList<QVariant> &call : spy)
            out << call.at(2).toString();
        return out;
    }
    // Spy and editor are members, so both exist before SetUp() sets the language. Each test
    // therefore opens the editor with startNew() or startEdit() before using it.
    QSignalSpy spy{&UiUtil::instance(), &UiUtil::toastRequested};
    CustomAlertEditor editor;
};

// Whole numbers gain one decimal (12 gives 12.0) and fractions keep their digits. Very large and
// very small values use an exponent without padding, so 1e-7 must not read 1e-07.
TEST(CustomAlertText, ThresholdTextAndDescription) {
    struct Case {
        double threshold;
        CustomAlertType type;
        const char *text;
    } cases[] = {
        {12, CustomAlertType::greaterThan, "Air Speed > 12.0"},
        {3.85, CustomAlertType::lessThan, "Air Speed < 3.85"},
        {1e21, CustomAlertType::equals, "Air Speed = 1e+21"},
        {1e-7, CustomAlertType::greaterThan, "Air Speed > 1e-7"},
        {0, CustomAlertType::greaterThan, "Air Speed > 0.0"},
        {-0.5, CustomAlertType::lessThan, "Air Speed < -0.5"},
    };
    for (const Case &c : cases) {
        CustomAlert alert;
        alert.parameter = QStringLiteral("Air Speed");
        alert.type = c.type;
        alert.threshold = c.threshold;
        EXPECT_EQ(CustomAlertEditor::describe(alert), QLatin1String(c.text)) << c.threshold;
    }
}

// White space around the number is dropped, but white space inside it is refused. A sign, a
// leading dot and a trailing dot are accepted; a decimal comma, hexadecimal, inf and nan are not.
// 1e999 is refused because it exceeds the range of a double.
TEST(CustomAlertText, ThresholdParsing) {
    struct Case {
        const char *text;
        // Empty means the text must be refused, which keeps a refusal distinct from a valid 0.
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0}, {" 12 ", 12.0}, {"\t3.85\n", 3.85}, {"-4", -4.0}, {"+.5", 0.5}, {"1e21", 1e21}, {"1E-7", 1e-7},
        {"7.", 7.0},  {"1 2", {}},    {"abc", {}},        {"", {}},     {"   ", {}},  {"1,5", {}},    {"inf", {}},
        {"nan", {}},  {"1e999", {}},  {"0x10", {}},       {"--1", {}},  {"1e", {}},   {".", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomAlertEditor::parseThreshold(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(EditorTest, NewAlertSavedUnchangedIsTheEnglishDefault) {
    editor.startNew();
    EXPECT_FALSE(editor.editing());
    EXPECT_EQ(editor.threshold(), QStringLiteral("0"));
    EXPECT_EQ(editor.parameterIndex(), 0);
    // The order is part of the contract, since parameterIndex() is a position in this list: 0 is
    // Air Speed, 4 is CELL, and 7 is the last valid index.
    EXPECT_EQ(editor.parameterOptions(), (QStringList{"Air Speed", "Ground Speed", "Absolute Altitude",
                                                      "Relative Altitude", "CELL", "CUR", "RSSI", "Satellites"}));
    const std::optional<CustomAlert> alert = editor.finish();
    ASSERT_TRUE(alert);
    CustomAlert expected;
    expected.name = QStringLiteral("Custom Alert");
    expected.parameter = QStringLiteral("Air Speed");
    expected.type = CustomAlertType::greaterThan;
    expected.threshold = 0;
    // The placeholders are stored as they stand; saving does not fill them in.
    expected.message = QStringLiteral("Warning: {parameter} value is {value}");
    expected.enabled = true;
    EXPECT_EQ(*alert, expected);
    EXPECT_EQ(CustomAlertEditor::describe(*alert), QStringLiteral("Air Speed > 0.0"));
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(EditorTest, FieldChecksAndSaveRefusals) {
    editor.startNew();
    // Sheets: each field's own refusal.
    editor.setName(QString());
    EXPECT_FALSE(editor.confirmName());
    editor.setMessage(QString());
    EXPECT_FALSE(editor.confirmMessage());
    editor.setThreshold(QStringLiteral("1 2"));
    EXPECT_FALSE(editor.confirmThreshold());
    editor.setThreshold(QStringLiteral(" 12 "));
    EXPECT_TRUE(editor.confirmThreshold());
    // Three refusals give three messages; the accepted " 12 " adds none.
    EXPECT_EQ(toasts(), (QStringList{"Please enter an alert name", "Please enter a message", "Invalid Value"}));

    // Save: an empty field first, then a threshold that is no number.
    spy.clear();
    // Name and message are still empty from the checks above while the threshold is valid, so this
    // refusal is about the missing fields.
    EXPECT_FALSE(editor.finish());
    editor.setName(QStringLiteral("Low"));
    editor.setMessage(QStringLiteral("low {value}"));
    // An empty threshold counts as a field not filled in, while "abc" below is filled in but
    // invalid, hence the two different messages.
    editor.setThreshold(QString());
    EXPECT_FALSE(editor.finish());
    editor.setThreshold(QStringLiteral("abc"));
    EXPECT_FALSE(editor.finish());
    EXPECT_EQ(toasts(), (QStringList{"Please fill in the name, threshold and message",
                                     "Please fill in the name, threshold and message", "Invalid Value"}));
    // The name and message set earlier survive the refused saves, so correcting the threshold
    // alone is enough.
    editor.setThreshold(QStringLiteral(" 12 "));
    const auto alert = editor.finish();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->threshold, 12.0);
}

TEST_F(EditorTest, EditingKeepsTheStoredParameterNameAndOnOffState) {
    CustomAlert chinese;
    chinese.name = QStringLiteral("低速");
    // The Chinese name for Air Speed, so the English list must find it at position 0.
    chinese.parameter = QStringLiteral("空速");
    chinese.type = CustomAlertType::lessThan;
    chinese.threshold = 3.85;
    chinese.message = QStringLiteral("警告");
    // Differs from the default of a new alert, so an edit that lost the stored switch would be
    // noticed.
    chinese.enabled = false;

    editor.startEdit(chinese);
    EXPECT_TRUE(editor.editing());
    EXPECT_EQ(editor.threshold(), QStringLiteral("3.85"));
    // Shown as the English entry it stands for, stored unchanged.
    EXPECT_EQ(editor.parameterIndex(), 0);
    auto saved = editor.finish();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, chinese);

    // Choosing an entry stores the name of the language the dialog opened in.
    editor.setParameterIndex(4);
    editor.setTypeIndex(2);
    // finish() does not end the edit: the same opened alert is changed and finished a second time.
    saved = editor.finish();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->parameter, QStringLiteral("CELL"));
    EXPECT_EQ(saved->type, CustomAlertType::equals);
    EXPECT_FALSE(saved->enabled);

    // A name no language knows selects nothing and is kept.
    chinese.parameter = QStringLiteral("Wind");
    editor.startEdit(chinese);
    // With -1 no entry is selected, so saving has no new name to store and must fall back on the
    // old one.
    EXPECT_EQ(editor.parameterIndex(), -1);
    editor.setParameterIndex(8); // out of range: ignored
    EXPECT_EQ(editor.finish()->parameter, QStringLiteral("Wind"));
}

} // namespace
