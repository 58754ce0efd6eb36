/*
 * Runs saved parameter sets through the controller, a database and a simulated vehicle: saving
 * under a name, comparing a set with the vehicle's values, applying the differences and deleting.
 * Most operations are asynchronous, so a test either runs the returned future to its end or waits
 * for a question, toast or signal. Questions and writes pile up in the harness during a test,
 * which is why later steps expect running totals, while toasts are cleared where only new ones
 * matter.
 */
#include "parameters_harness.h"

#include "utils/future_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using paramtest::Harness;

namespace {

class ParameterSets : public ::testing::Test {
protected:
    // Gives the vehicle P0 to P9 with the values 0 to 9, which the counts of 10 further down rely
    // on. They are set before the page opens because opening with an empty list sends a request.
    void SetUp() override {
        for (int i = 0; i < 10; ++i)
            h.param(QStringLiteral("P%1").arg(i), i);
        h.open();
    }
    QList<SavedSetEntry> sets() { return h.run(h.database->getSavedParameterSets()).result(); }
    // Ids are generated on saving, so tests find them by name; an unknown name gives an empty
    // string.
    QString idOf(const QString &name) {
        for (const SavedSetEntry &s : sets())
            if (s.name == name)
                return s.id;
        return {};
    }
    // Saves the current list under `name`, then changes the vehicle's values.
    QString saveThenChange(const QString &name, const std::function<void()> &change) {
        // The save has to finish before the change, or the set could pick up the new values. Its
        // success toast is cleared afterwards so that a test sees only its own.
        h.run(h.controller->saveParameters(name));
        change();
        h.ui.toasts.clear();
        return idOf(name);
    }

    Harness h;
};

TEST_F(ParameterSets, SaveNamesAreTrimmedUniqueCaseSensitiveAndNotBlank) {
    struct Case {
        const char *typed;
        bool closes;
        const char *toast;
    };
    // The rows build on each other: the second is refused because the first was stored as "Plane
    // A" after trimming. That clash still closes the dialog and is reported by toast only, whereas
    // a blank name keeps the dialog open.
    const Case cases[] = {
        {" Plane A ", true, "success: Parameters saved successfully: Plane A"},
        {"Plane A", true, "error: Parameter set name already exists"},
        {"plane a", true, "success: Parameters saved successfully: plane a"},
        {"   ", false, "error: Please enter parameter set name"},
        {"", false, "error: Please enter parameter set name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        h.ui.toasts.clear();
        EXPECT_EQ(h.controller->submitSaveName(QString::fromUtf8(c.typed)), c.closes);
        h.until([&] { return !h.ui.toasts.isEmpty(); });
        // Lets the database finish this row's work before the next row tests its name against what
        // is stored.
        h.database->waitForIdle();
        EXPECT_EQ(h.ui.lines(), QStringList{QString::fromUtf8(c.toast)});
    }
    QStringList names;
    for (const SavedSetEntry &s : sets()) {
        names << s.name;
        EXPECT_EQ(s.count, 10);
        EXPECT_TRUE(s.id.startsWith(QStringLiteral("param_"))) << s.id.toStdString();
    }
    // Sorted so that the check does not depend on the order in which the database returns sets;
    // capitals sort before small letters.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Plane A", "plane a"}));
}

TEST_F(ParameterSets, SavingAnEmptyListIsRefused) {
    h.writer.clear();
    h.ui.toasts.clear();
    h.run(h.controller->saveParameters(QStringLiteral("Empty")));
    EXPECT_EQ(h.ui.lines(), QStringList{"error: Parameter list is empty, cannot save"});
    EXPECT_TRUE(sets().isEmpty());
}

TEST_F(ParameterSets, ChangesSkipMissingNamesAndValuesWithinAMillionth) {
    auto item = [](const char *name, double value) {
        SavedParameterItem i;
        i.parameterName = QString::fromLatin1(name);
        i.parameterValue = value;
        return i;
    };
    // The vehicle holds P1 = 1, P2 = 2 and P3 = 3 from SetUp, so the differences are 1e-6, 2e-6
    // and 27.
    const QList<SavedParameterItem> items = {
        item("P1", 1 + 1e-6),     // within: skipped
        item("P2", 2 + 2e-6),     // beyond: written
        item("GONE", 5),          // the vehicle has none: skipped
        item("P3", 30),           // written
        item("P4", std::nan("")), // no number: never written
    };
    const auto changes = ParametersController::changesFor(items, h.telemetry->telemetryData());
    // Changes keep the order of the saved items and carry the exact saved value, not a rounded
    // one.
    const std::vector<ParameterChange> expected = {{QStringLiteral("P2"), 2 + 2e-6}, {QStringLiteral("P3"), 30}};
    EXPECT_EQ(changes, expected);
}

TEST_F(ParameterSets, TheQuestionListsFiveNamesThenHowManyInAll) {
    auto changes = [](int n) {
        std::vector<ParameterChange> out;
        for (int i = 0; i < n; ++i)
            out.push_back({QStringLiteral("P%1").arg(i), 1});
        return out;
    };
    // Exactly five changes are listed in full with no closing line. The text is compared
    // literally, including the space after the last name.
    EXPECT_EQ(ParametersController::confirmationText(changes(5)),
              QStringLiteral("Found 5 parameters different from current values, continue loading?\n\n"
                             "Parameters to update:\n• P0\n• P1\n• P2\n• P3\n• P4 "));
    EXPECT_EQ(ParametersController::confirmationText(changes(7)),
              QStringLiteral("Found 7 parameters different from current values, continue loading?\n\n"
                             "Parameters to update:\n• P0\n• P1\n• P2\n• P3\n• P4 \n"
                             "... and 7 more parameters"));
}

TEST_F(ParameterSets, ApplyingWritesOneAtATimeAndNamesTheFailures) {
    // The set keeps 0 to 9 while the vehicle moves to 100 to 109, so all ten parameters differ.
    const QString id = saveThenChange(QStringLiteral("Known good"), [&] {
        for (int i = 0; i < 10; ++i)
            h.param(QStringLiteral("P%1").arg(i), 100 + i);
    });
    ASSERT_FALSE(id.isEmpty());
    h.failing << QStringLiteral("P4");
    // The future cannot be run to its end yet, because applying waits for the answer to its
    // question.
    QFuture<void> applied = h.controller->applySet(id);
    h.until([&] { return !h.ui.questions.isEmpty(); });
    EXPECT_EQ(h.ui.questions.last().title, QStringLiteral("Confirm Load Parameters"));
    EXPECT_TRUE(h.ui.questions.last().message.contains(QStringLiteral("... and 10 more parameters")));
    EXPECT_TRUE(h.writes().isEmpty()); // nothing before the answer
    h.ui.answer(true);
    h.until([&] { return h.controller->isApplying(); });
    // One write is out; the next waits for its answer and then 50 ms.
    h.until([&] { return h.writes().size() == 1; });
    // The loop handles events without advancing the test clock, so a second write here would mean
    // that the pause between writes is not kept.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(h.writes().size(), 1);
    h.run(applied);
    EXPECT_FALSE(h.controller->isApplying());
    QStringList expected;
    // arg() replaces both %1 markers, giving "set:P0=0" to "set:P9=9". P4 is among them, since a
    // refused write was still sent, and the writes after it go on.
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("set:P%1=%1").arg(i);
    EXPECT_EQ(h.writes(), expected);
    EXPECT_EQ(h.ui.lines(), QStringList{"warning: Some parameters failed to load! Success: 9, Failed: 1\n"
                                        "Not updated: P4"});
    // Applied again: only the refused one still differs.
    h.failing.clear();
    h.ui.toasts.clear();
    // The nine accepted writes brought the vehicle's values in line with the set, so only P4 is
    // left, at 104 instead of 4. The totals grow from 10 to 11 writes and from one question to
    // two.
    QFuture<void> again = h.controller->applySet(id);
    h.until([&] { return h.ui.questions.size() == 2; });
    h.ui.answer(true);
    h.run(again);
    EXPECT_EQ(h.writes().size(), 11);
    EXPECT_EQ(h.ui.lines(), QStringList{"success: Parameters loaded successfully! Updated 1 parameters"});
}

TEST_F(ParameterSets, ApplyingStopsEarlyWhenThereIsNothingToDo) {
    const QString changed = saveThenChange(QStringLiteral("Changed"), [&] { h.param(QStringLiteral("P1"), 5); });
    // Saved after P1 became 5, so this set equals the vehicle while "Changed" still holds P1 = 1.
    // Saving the two in the other order would make both differ.
    const QString same = saveThenChange(QStringLiteral("Same"), [] {});

    // Not connected: refused before anything is read.
    h.connection.setIsConnected(false);
    h.run(h.controller->applySet(changed));
    h.connection.setIsConnected(true);
    // All values equal: nothing asked, nothing written.
    h.run(h.controller->applySet(same));
    // An id without rows.
    h.run(h.controller->applySet(QStringLiteral("param_0_0")));
    // A cancelled question writes nothing.
    h.ui.answerEach(false);
    h.run(h.controller->applySet(changed));
    // Three messages for four calls: the cancelled question leaves no toast. It is also the only
    // question, because the other three calls end before asking.
    EXPECT_EQ(h.ui.lines(), (QStringList{"error: Device not connected, cannot load parameters",
                                         "success: All parameter values are the same, no update needed",
                                         "error: Parameter set is empty"}));
    EXPECT_EQ(h.ui.questions.size(), 1);
    EXPECT_TRUE(h.writes().isEmpty());
    // The vehicle's list emptied (link lost and back): nothing to compare with.
    h.writer.clear();
    h.ui.toasts.clear();
    h.run(h.controller->applySet(changed));
    EXPECT_EQ(h.ui.lines(), QStringList{"error: Current parameter list is empty, please refresh first"});
}

TEST_F(ParameterSets, DeletingAsksRemovesTheValuesAndShowsTheListAgain) {
    const QString id = saveThenChange(QStringLiteral("Old"), [] {});
    // Makes sure the set has value rows beforehand, so that the empty result at the end proves
    // their removal.
    ASSERT_EQ(h.run(h.database->loadParameterSet(id)).result().size(), 10);
    // Created before the first delete, so that the reload after "Cancel" is counted from zero.
    QSignalSpy listed(h.controller.get(), &ParametersController::savedSetsLoaded);

    // "Cancel": nothing deleted, the list shows again.
    h.controller->deleteParameterSet(id, QStringLiteral("Old"));
    h.until([&] { return !h.ui.questions.isEmpty(); });
    EXPECT_EQ(h.ui.questions.last().title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(h.ui.questions.last().message,
              QStringLiteral("Are you sure you want to delete parameter set \"Old\"?\nThis action cannot be undone."));
    EXPECT_EQ(h.ui.questions.last().confirmText, QStringLiteral("Delete"));
    h.ui.answer(false);
    // A cancelled delete shows no toast to wait for, so the reloaded list is the sign that it has
    // finished.
    h.until([&] { return listed.count() == 1; });
    EXPECT_EQ(sets().size(), 1);

    // "Delete": the set and every value row of it are gone; the empty list says so.
    h.controller->deleteParameterSet(id, QStringLiteral("Old"));
    // The first question is still recorded, so the new one is the second.
    h.until([&] { return h.ui.questions.size() == 2; });
    h.ui.answer(true);
    // Waits for both messages: the delete itself and the reload that finds no sets left.
    h.until([&] { return h.ui.toasts.size() == 2; });
    EXPECT_EQ(h.ui.lines(),
              (QStringList{"success: Parameter set deleted successfully", "error: No saved parameter sets"}));
    EXPECT_TRUE(sets().isEmpty());
    EXPECT_TRUE(h.run(h.database->loadParameterSet(id)).result().isEmpty());
}

} // namespace
