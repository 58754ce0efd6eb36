#pragma once

#include "models/saved_sets.h"
#include "widgets/params/param_field.h"

#include <reactive/debouncer.h>
#include <reactive/observable_list_model.h>
#include <reactive/observable_property.h>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

struct ParameterMetadataEntry;
class ConnectionState;
class DatabaseService;
class Parameter;
class TelemetryData;
class TelemetryService;

// The rows of the parameter list: each row holds the position of a parameter in the live
// TelemetryData::parameters() list, which the model reads when a card is drawn (no copy of the
// list is kept). Roles: `name`, `value`, `description`, `valueText`, `kind` ("number", "enum",
// "bitmask"), `rangeText`, `units`.
using ParameterRowModel = sv::ObservableListModel<int>;

// One value of a saved set that differs from the vehicle's: what applying the set writes.
struct ParameterChange {
    QString name;
    double value = 0;
    bool operator==(const ParameterChange &o) const { return name == o.name && value == o.value; }
};

// The parameter list page: the vehicle's parameters as they arrive, filtered by name or
// description, one write per edit, and the saved parameter sets (save, list, delete, apply).
class ParametersController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    Q_PROPERTY(QObject *parameters READ parametersModel CONSTANT)
    // What the list area shows: "loading", "error", "empty" (no parameters at all),
    // "noResults" (the search matches nothing) or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listStateChanged)
    SV_READONLY_PROPERTY(bool, isLoading, setIsLoading, false)
    // The text shown instead of the list; empty when none.
    SV_READONLY_PROPERTY(QString, errorMessage, setErrorMessage, QString())
    // The search text as typed (not trimmed); the list follows 300 ms after the last change.
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // A saved set is being written (the page shows a progress card that cannot be dismissed).
    SV_READONLY_PROPERTY(bool, isApplying, setIsApplying, false)

public:
    static constexpr int64_t kSearchQuietMs = 300;
    static constexpr int64_t kApplyPauseMs = 50;
    // Saved values this close to the vehicle's are not written again.
    static constexpr double kSameValueTolerance = 1e-6;
    static constexpr int kMaxSetNameLength = 50;
    static constexpr int kConfirmListedNames = 5;

    // Each service: the registered one when not given.
    explicit ParametersController(TelemetryService *telemetry = nullptr, ConnectionState *connection = nullptr,
                                  DatabaseService *database = nullptr);
    ~ParametersController() override;

    // Filters the current list and asks for the list when it is empty.
    void onStart();
    // Stops following the list and the search.
    void onClose();

    ParameterRowModel *parametersModel() const { return m_model; }
    const sv::ObservableList<int> &rows() const { return m_rows; }
    // The parameters shown, in list order (tests).
    QStringList shownNames() const;
    QString listState() const;
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);

    // Asks the vehicle for its whole list; not connected: the list area says so.
    Q_INVOKABLE void requestParameters();
    // The editors. Each works on the field of one parameter (kept while the page lives), whose
    // documentation gives the range, the named values and the named bits. A write asks first
    // when the value lies outside the documented range; its toast follows the vehicle's answer,
    // and a failure also replaces the list with its text until the next request.
    Q_INVOKABLE ParamField *editField(const QString &name);
    // A value an editor chose (a tile, a bit).
    Q_INVOKABLE void submitValue(ParamField *field, double value);
    // The numeric sheet's OK: a text that is no finite number gives a toast and false (the sheet
    // stays open); otherwise the write starts and true closes the sheet.
    Q_INVOKABLE bool submitNumber(ParamField *field, const QString &text);
    // The direct entry of the enum and bit-mask dialogs: a whole number. One that is no named
    // value, or sets a bit the documentation does not name, asks first.
    Q_INVOKABLE bool submitWhole(ParamField *field, const QString &text);
    // The numeric sheet's suffix: "(min - max) units", the units alone, or "".
    Q_INVOKABLE static QString sheetUnits(ParamField *field);
    // The editors' change callback by name: a write of `value` to the parameter `name`.
    Q_INVOKABLE void updateParameter(const QString &name, double value);
    QFuture<void> writeParameter(const QString &name, double value);
    QFuture<void> writeValue(ParamField *field, double value, bool askUnlisted = false);

    // Saved sets. The save dialog hands over the typed name: false (and a toast) when nothing is
    // left after trimming, so the dialog stays open; otherwise the set is saved under the trimmed
    // name and true closes the dialog.
    Q_INVOKABLE bool submitSaveName(const QString &typed);
    QFuture<void> saveParameters(const QString &name);
    // Reads the saved sets; the answer comes with savedSetsLoaded, or a toast when there are none.
    Q_INVOKABLE void requestSavedSets();
    QFuture<QList<SavedSetEntry>> getSavedParameterSets();
    // Asks, deletes the set and its values, then shows the list again (whatever the answer).
    Q_INVOKABLE void deleteParameterSet(const QString &id, const QString &name);
    QFuture<void> deleteSet(const QString &id, const QString &name);
    // Writes the set's values that differ from the vehicle's, one at a time, after a question.
    Q_INVOKABLE void loadParameterSet(const QString &id);
    QFuture<void> applySet(const QString &id);

    // The changes applying `items` to `current` makes: rows the vehicle does not report, rows
    // within kSameValueTolerance of its value and rows that hold no number are left out.
    static std::vector<ParameterChange> changesFor(const QList<SavedParameterItem> &items,
                                                   const TelemetryData &current);
    // The question's text for a list of changes (the first five names, then how many in all).
    static QString confirmationText(const std::vector<ParameterChange> &changes);
    // Whether a parameter matches a lower-cased, non-empty query.
    static bool matches(const Parameter &parameter, const QString &lowerQuery);
    // Whether a whole value is one the documentation names: a named value of an enum, or only
    // named bits of a bit mask (always true for a plain number).
    static bool isListed(const ParameterMetadataEntry *entry, double value);
    // The whole filter pass: the rows become exactly the matching positions.
    void refilter();

signals:
    void listStateChanged();
    void searchQueryChanged();
    // The saved sets, newest first (SavedSetEntry values); only sent when there is at least one.
    void savedSetsLoaded(const QVariantList &sets);

private:
    struct ApplyRun;

    const sv::ObservableList<Parameter> &list() const;
    QFuture<void> confirmedWrite(ParamField *field, double value, bool rangeConfirmed);
    void onInserted(int first, int last);
    void onReplaced(int index);
    bool rowMatches(int index) const;
    void applyNext(const std::shared_ptr<ApplyRun> &run);
    void finishApply(const std::shared_ptr<ApplyRun> &run);

    TelemetryService *m_telemetry;
    ConnectionState *m_connection;
    DatabaseService *m_database;
    sv::ObservableList<int> m_rows;
    ParameterRowModel *m_model;
    QString m_searchQuery;
    QString m_appliedQuery; // lower-cased; what the rows are filtered by
    sv::Debouncer m_searchDebouncer;
    QHash<QString, ParamField *> m_fields;
    bool m_closed = false;
};
