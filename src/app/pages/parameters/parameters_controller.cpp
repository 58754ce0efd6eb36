/*
 * Keeps the parameter page's rows, edits and saved sets in step with the telemetry service's live
 * parameter list. The list's change signals and the search text drive m_rows, which holds
 * ascending positions into that list, and the model reads the parameters through them. Edits pass
 * through one ParamField per name and may wait for a confirmation before the write. Saving copies
 * the live list into the database; applying a set compares it with the live list and writes the
 * differences in sequence. onStart connects the list and onClose, which the destructor also calls,
 * disconnects it.
 */
#include "parameters_controller.h"

#include "data/parameter_metadata.h"
#include "models/parameter.h"
#include "models/telemetry_data.h"
#include "pages/parameters/parameter_display.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/number_format_util.h"
#include "utils/ui_util.h"
#include "widgets/params/param_field.h"

#include <reactive/service_registry.h>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The registry is consulted only when no pointer was given, so a caller can supply its own
// service.
template <typename T>
T *orRegistered(T *given) {
    return given ? given : sv::ServiceRegistry::instance().find<T>();
}

QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Fills one "@name" placeholder of a translated text.
QString fill(const QString &text, const char *name, const QString &value) {
    return AppTranslations::fillAtParams(text, {{QString::fromLatin1(name), value}});
}

// These strings are the values of the model's `kind` role, so a change here has to be matched
// wherever that role is read. Number leaves the switch and shares the final return, which gives
// every path a result.
QString kindName(ParameterDisplay::Kind kind) {
    switch (kind) {
        case ParameterDisplay::Kind::Enum: return QStringLiteral("enum");
        case ParameterDisplay::Kind::Bitmask: return QStringLiteral("bitmask");
        case ParameterDisplay::Kind::Number: break;
    }
    return QStringLiteral("number");
}

} // namespace

// One application of a saved set: its changes and how far it got.
struct ParametersController::ApplyRun {
    // The callbacks of one run share this object through a shared_ptr, which keeps it alive
    // between writes. The list is filled once, before the confirmation, and is not computed again
    // afterwards.
    std::vector<ParameterChange> changes;
    // Index of the next change to send. It moves on before the answer arrives, so a failed write
    // is not repeated. Once the run is over, `confirmed` plus the size of `failed` equals the
    // number of changes.
    size_t next = 0;
    int confirmed = 0;
    QStringList failed;
    Completer<void> done;
};

ParametersController::ParametersController(TelemetryService *telemetry, ConnectionState *connection,
                                           DatabaseService *database)
    : m_telemetry(orRegistered(telemetry)), m_connection(orRegistered(connection)), m_database(orRegistered(database)),
      m_searchDebouncer(kSearchQuietMs, this, [this] { refilter(); }) {
    // A row reads its parameter from the live list when it is drawn, so only the cards on
    // screen look up their documentation.
    auto field = [this](auto read) {
        // Wraps a reader of one parameter as a reader of a row. A row is just a position, so one
        // that lies outside the current list gives an invalid QVariant instead of an out-of-bounds
        // access.
        return [this, read](const int &index) -> QVariant {
            const auto &all = list();
            if (index < 0 || index >= all.size())
                return {};
            return read(all.at(index));
        };
    };
    // The documentation is looked up by name on each read and may be null for a parameter without
    // an entry; the readers below have to cope with that.
    auto entry = [](const Parameter &p) { return ParameterMetadata::find(p.name()); };
    m_model = new ParameterRowModel(
        m_rows, this,
        {
            {QByteArrayLiteral("name"), field([](const Parameter &p) { return QVariant(p.name()); })},
            {QByteArrayLiteral("value"), field([](const Parameter &p) { return QVariant(p.value()); })},
            {QByteArrayLiteral("description"), field([](const Parameter &p) { return QVariant(p.description()); })},
            {QByteArrayLiteral("valueText"),
             field([entry](const Parameter &p) { return QVariant(ParameterDisplay::valueText(p.value(), entry(p))); })},
            {QByteArrayLiteral("kind"),
             field([entry](const Parameter &p) { return QVariant(kindName(ParameterDisplay::kindOf(entry(p)))); })},
            {QByteArrayLiteral("rangeText"), field([entry](const Parameter &p) {
                 const ParameterMetadataEntry *e = entry(p);
                 // A null entry also counts as Number, so `e` can still be null after this test.
                 // That is why the choice of range below checks it again before reading e->min and
                 // e->max.
                 if (ParameterDisplay::kindOf(e) != ParameterDisplay::Kind::Number)
                     return QVariant(QString());
                 // MAVLink reports no range (0 and 0): the documented one stands in.
                 const bool own = p.min() != 0.0 || p.max() != 0.0;
                 return QVariant(own || !e ? ParameterDisplay::rangeText(p.min(), p.max())
                                           : ParameterDisplay::rangeText(e->min, e->max));
             })},
            {QByteArrayLiteral("units"), field([entry](const Parameter &p) {
                 const ParameterMetadataEntry *e = entry(p);
                 // The null test has to come first because hasUnits() is called on the entry.
                 // Enums and bit masks show no units even when the documentation has some.
                 if (!e || !e->hasUnits() || ParameterDisplay::kindOf(e) != ParameterDisplay::Kind::Number)
                     return QVariant(QString());
                 return QVariant(QString::fromUtf8(e->units));
             })},
        });
    // listState is computed from the row count, the loading flag and the error text, so a change
    // of any of them has to announce it. Its fourth input, the search text, is announced in
    // setSearchQuery.
    connect(m_model, &ParameterRowModel::countChanged, this, &ParametersController::listStateChanged);
    connect(this, &ParametersController::isLoadingChanged, this, &ParametersController::listStateChanged);
    connect(this, &ParametersController::errorMessageChanged, this, &ParametersController::listStateChanged);
}

ParametersController::~ParametersController() { onClose(); }

// Returns a reference to the live list, not a copy, so its content can differ between two calls.
// It needs a non-null m_telemetry, which is why onClose tests the pointer before calling it.
const sv::ObservableList<Parameter> &ParametersController::list() const {
    return m_telemetry->telemetryData().parameters();
}

// Meant to run once: a second call would connect the slots again, and each appended parameter
// would then be added as two rows.
void ParametersController::onStart() {
    const sv::ObservableListSignals *source = list().notifier();
    connect(source, &sv::ObservableListSignals::inserted, this, &ParametersController::onInserted);
    connect(source, &sv::ObservableListSignals::replaced, this, &ParametersController::onReplaced);
    connect(source, &sv::ObservableListSignals::removed, this, &ParametersController::refilter);
    connect(source, &sv::ObservableListSignals::reset, this, &ParametersController::refilter);
    // The signals report later changes only, so parameters that arrived before the page opened
    // need this first pass to get their rows.
    refilter();
    if (list().isEmpty())
        requestParameters();
}

void ParametersController::onClose() {
    if (m_closed)
        return;
    // The flag makes a second call do nothing, as happens when the page was closed before the
    // destructor runs.
    m_closed = true;
    // Cancelled so that a search typed just before closing does not run a filter pass on a closed
    // page.
    m_searchDebouncer.cancel();
    // The fields are stopped but stay in m_fields. std::as_const keeps the range loop from
    // detaching the shared QHash.
    for (ParamField *field : std::as_const(m_fields))
        field->stop();
    // The null signal and slot arguments remove all four connections made in onStart at once.
    if (m_telemetry)
        disconnect(list().notifier(), nullptr, this, nullptr);
}

QStringList ParametersController::shownNames() const {
    QStringList names;
    for (int index : m_rows)
        names << list().at(index).name();
    return names;
}

QString ParametersController::listState() const {
    // The order of these tests is the priority: a running request hides an old error, and an error
    // hides the rows even when there are some. With no rows, the search text as typed, not the
    // applied one, decides between "empty" and "noResults".
    if (m_isLoading)
        return QStringLiteral("loading");
    if (!m_errorMessage.get().isEmpty())
        return QStringLiteral("error");
    if (m_rows.isEmpty())
        return m_searchQuery.isEmpty() ? QStringLiteral("empty") : QStringLiteral("noResults");
    return QStringLiteral("list");
}

void ParametersController::setSearchQuery(const QString &query) {
    // An unchanged text returns early, so it neither notifies nor restarts the quiet period.
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    emit searchQueryChanged();
    // The state can change before the rows do: with no rows, typing the first character turns
    // "empty" into "noResults" at once, while the filter pass waits for the debouncer.
    emit listStateChanged();
    m_searchDebouncer.trigger();
}

// ---- Filtering

bool ParametersController::matches(const Parameter &parameter, const QString &lowerQuery) {
    // Case-insensitive comparison folds case the way lower-casing both sides would for the
    // firmware's names and English descriptions, without a lower-cased copy of either.
    return parameter.name().contains(lowerQuery, Qt::CaseInsensitive) ||
           parameter.description().contains(lowerQuery, Qt::CaseInsensitive);
}

bool ParametersController::rowMatches(int index) const {
    // Uses the applied query, not the typed one, so parameters arriving during the quiet period
    // are judged by the same text as the rows already shown. The index must be a valid position in
    // the list.
    return m_appliedQuery.isEmpty() || matches(list().at(index), m_appliedQuery);
}

void ParametersController::refilter() {
    // Takes over the typed text as the applied query. A pass started by a removal or a reset of
    // the list does this too, without waiting for the quiet period.
    m_appliedQuery = m_searchQuery.toLower();
    const auto &all = list();
    std::vector<int> target;
    target.reserve(static_cast<size_t>(all.size()));
    for (int i = 0; i < all.size(); ++i)
        if (rowMatches(i))
            target.push_back(i);

    // Both are ascending positions. A few changes go to the view as row changes, so the cards
    // that stay keep their place; a new search that changes most rows is one reset.
    const std::vector<int> &current = m_rows.items();
    // std::set_difference needs both inputs sorted, which holds because rows are kept ascending
    // everywhere. With rows {0, 1, 2, 5} and target {1, 2, 3}, `gone` is {0, 5} and `added` is
    // {3}.
    std::vector<int> gone, added;
    std::set_difference(current.begin(), current.end(), target.begin(), target.end(), std::back_inserter(gone));
    std::set_difference(target.begin(), target.end(), current.begin(), current.end(), std::back_inserter(added));
    if (gone.empty() && added.empty())
        return;
    constexpr size_t kRowChangesAtMost = 32;
    // Both kinds of change count together: 20 removals and 13 insertions make 33, which is over
    // the limit and replaces all rows in one step.
    if (gone.size() + added.size() > kRowChangesAtMost) {
        m_rows.assign(std::move(target));
        return;
    }
    // Each position is found by value with a binary search, so the rows must stay sorted after
    // every removal. Going from the back also leaves the row numbers of the removals still to come
    // unchanged.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), *it);
        m_rows.removeAt(static_cast<int>(at - m_rows.begin()));
    }
    // lower_bound gives the row that keeps the order. In the example above the rows are {1, 2} by
    // now, and 3 goes in at row 2, the end.
    for (int index : added) {
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), index);
        m_rows.insert(static_cast<int>(at - m_rows.begin()), index);
    }
}

// Handles a block of new parameters at positions first to last, with the list already containing
// them.
void ParametersController::onInserted(int first, int last) {
    // Values arriving during a download are appended: only they need a look.
    if (first != list().size() - (last - first + 1)) {
        // Parameters inserted before others shift the positions after them, so the stored rows are
        // worked out again. With 10 parameters after an insert of 8 to 9, 10 - 2 = 8 equals
        // `first` and the quick path applies; an insert at 0 does not pass this test.
        refilter();
        return;
    }
    // Appending keeps the rows ascending, because these positions are higher than those of all
    // earlier parameters.
    for (int i = first; i <= last; ++i)
        if (rowMatches(i))
            m_rows.append(i);
}

void ParametersController::onReplaced(int index) {
    // One search serves both cases: `row` is where the position is shown, or where it would have
    // to be inserted if it is not shown. `at` can be the end, so that is tested before it is read.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), index);
    const int row = static_cast<int>(at - m_rows.begin());
    const bool shown = at != m_rows.end() && *at == index;
    // A replaced parameter may match differently than before, for example through a new
    // description, so its row can appear or vanish as well as be redrawn.
    const bool wanted = rowMatches(index);
    if (shown && wanted)
        m_rows.replaceAt(row, index); // the card shows the new value
    else if (shown)
        m_rows.removeAt(row);
    else if (wanted)
        m_rows.insert(row, index);
}

// ---- Reading and writing

void ParametersController::requestParameters() {
    // Without a connection no request starts and the loading flag is left alone; the error text
    // alone changes the list area.
    if (!m_connection || !m_connection->isConnected()) {
        setErrorMessage(trKey("parameters.error.not_connected"));
        return;
    }
    // Loading is set before the old error is cleared, so the page goes from "error" straight to
    // "loading" and does not show the list state in between.
    setIsLoading(true);
    setErrorMessage(QString());
    whenFinished(m_telemetry->requestParameters([](int, int) {}), this, [this](QFuture<void> f) {
        // The reverse order at the end: the error text is in place before loading ends, so a
        // failure goes from "loading" straight to "error". The progress callback passed above
        // ignores its numbers; the rows grow through the list's own signals.
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            setErrorMessage(error);
        setIsLoading(false);
    });
}

ParamField *ParametersController::editField(const QString &name) {
    // One field per name: each later call for the same parameter gets the same object, whichever
    // editor asks.
    if (ParamField *known = m_fields.value(name))
        return known;
    // Number keeps this default, so a parameter without documentation is edited as a real number.
    ParamField::Type type = ParamField::Real;
    switch (ParameterDisplay::kindOf(ParameterMetadata::find(name))) {
        case ParameterDisplay::Kind::Enum: type = ParamField::Choice; break;
        case ParameterDisplay::Kind::Bitmask: type = ParamField::Bitmask; break;
        case ParameterDisplay::Kind::Number: break;
    }
    // The connection is asked each time the function is called, not once when the field is made,
    // because the field outlives a single connection state.
    ParamFieldEnv env{m_telemetry, [this] { return m_connection && m_connection->isConnected(); }};
    // A name the vehicle has not reported has no position, and its field starts at 0.
    const int index = m_telemetry->telemetryData().parameterIndex(name);
    const double initial = index >= 0 ? list().at(index).value() : 0;
    auto *field = new ParamField(std::move(env), name, {name}, type, initial, this);
    field->follow();
    m_fields.insert(name, field);
    return field;
}

bool ParametersController::isListed(const ParameterMetadataEntry *entry, double value) {
    // Enums and bit masks are compared as whole numbers, so a fraction is cut off before the
    // check.
    const qint64 whole = NumberFormatUtil::truncToInt(value);
    if (entry && entry->hasValues())
        return entry->labelOf(whole) != nullptr;
    if (entry && entry->hasBitmask()) {
        // Builds a mask of all named bits and looks for value bits outside it. With bits 0 and 2
        // named the mask is 5: the value 4 passes, while 6 also sets bit 1 and does not. Zero sets
        // no bit and passes. The 64-bit unsigned one keeps shifts beyond bit 31 valid.
        quint64 named = 0;
        for (const ParameterMetadataBit &b : entry->bitList())
            named |= quint64(1) << b.bit;
        return (static_cast<quint64>(whole) & ~named) == 0;
    }
    return true;
}

QString ParametersController::sheetUnits(ParamField *field) {
    if (!field)
        return {};
    const QString units = field->units();
    if (!field->hasRange())
        return units;
    const QString range = QStringLiteral("(") + field->rangeText() + QStringLiteral(")");
    // The space is added only when units follow, so a range alone has no trailing blank.
    return units.isEmpty() ? range : range + QLatin1Char(' ') + units;
}

// Leaves askUnlisted at false: the value came from an editor's own choices, so only the range can
// lead to a question.
void ParametersController::submitValue(ParamField *field, double value) { writeValue(field, value); }

bool ParametersController::submitNumber(ParamField *field, const QString &text) {
    const std::optional<double> value = ParamField::parse(text, ParamField::Real);
    // A null field is treated like unreadable text: the same toast, and false. Both must be ruled
    // out before the dereferences below.
    if (!field || !value) {
        UiUtil::showErrorSnackBar(trKey("parameters.invalid_value"));
        return false;
    }
    writeValue(field, *value);
    // True means the write was started, not that it succeeded. A question may still be open, and
    // the outcome is reported by toast.
    return true;
}

bool ParametersController::submitWhole(ParamField *field, const QString &text) {
    const std::optional<double> value = ParamField::parse(text, ParamField::Whole);
    if (!field || !value) {
        UiUtil::showErrorSnackBar(trKey("parameters.invalid_value"));
        return false;
    }
    // The last argument asks about values the documentation does not name, since typed text can be
    // any whole number.
    writeValue(field, *value, true);
    return true;
}

void ParametersController::updateParameter(const QString &name, double value) { writeParameter(name, value); }

QFuture<void> ParametersController::writeParameter(const QString &name, double value) {
    // Goes through the cached field, so a write by name gets the same range question and toasts as
    // one from an editor.
    return writeValue(editField(name), value);
}

QFuture<void> ParametersController::writeValue(ParamField *field, double value, bool askUnlisted) {
    // Outside the documented range, or (typed directly) no value or bit the documentation names:
    // the user says whether it goes out anyway.
    QString title, message;
    // From here on `field` is used without a null check, so callers must pass a valid one. At most
    // one question is asked: a value outside the range is not also checked against the named
    // values. An empty title afterwards means that no question is needed.
    const QString name = field->name();
    const QString valueText = NumberFormatUtil::shortest(value);
    if (field->isOutOfRange(value)) {
        title = trKey("parameters.value_out_of_range");
        message = AppTranslations::trParams(QStringLiteral("parameters.value_out_of_range_message"),
                                            {{QStringLiteral("name"), name},
                                             {QStringLiteral("value"), valueText},
                                             {QStringLiteral("min"), NumberFormatUtil::shortest(field->min())},
                                             {QStringLiteral("max"), NumberFormatUtil::shortest(field->max())}});
    } else if (askUnlisted && !isListed(field->metadata(), value)) {
        title = trKey("parameters.value_not_listed");
        message = AppTranslations::trParams(QStringLiteral("parameters.value_not_listed_message"),
                                            {{QStringLiteral("name"), name}, {QStringLiteral("value"), valueText}});
    }
    if (title.isEmpty())
        return confirmedWrite(field, value, false);
    Completer<void> done;
    // The dialog can stay open for any length of time, so the field is held by a QPointer, which
    // turns null if the field is destroyed before the answer.
    QPointer<ParamField> target(field);
    whenFinished(
        UiUtil::showConfirmDialog(title, message), this, [this, done, target, value](QFuture<bool> answer) mutable {
            // Declining completes the future just as a finished write does; a caller waiting on it
            // learns that the matter is over, not how it ended.
            if (!target || !answer.result()) {
                done.complete();
                return;
            }
            // Agreeing to either question passes rangeConfirmed as true. The outer future waits
            // for this write as well, so it does not complete at the answer alone.
            whenFinished(confirmedWrite(target, value, true), this, [done](QFuture<void>) mutable { done.complete(); });
        });
    return done.future();
}

// Sends the value through the field and reports the outcome itself. The returned future completes
// normally even after a failed write, so callers cannot detect the failure from it.
QFuture<void> ParametersController::confirmedWrite(ParamField *field, double value, bool rangeConfirmed) {
    Completer<void> done;
    whenFinished(field->write(value, rangeConfirmed), this, [this, done, field](QFuture<void> f) mutable {
        const std::exception_ptr error = futureException(f);
        if (!error) {
            UiUtil::showSuccessSnackBar(field->rebootRequired() ? trKey("parameters.save.success_reboot")
                                                                : trKey("parameters.save.success"));
            done.complete();
            return;
        }
        const QString text = ParamWriteError::textOf(error);
        UiUtil::showErrorSnackBar(fill(trKey("parameters.update_error"), "error", text));
        // A non-empty error text puts the list area into the "error" state; requestParameters
        // clears it.
        setErrorMessage(text);
        done.complete();
    });
    return done.future();
}

// ---- Saved sets

bool ParametersController::submitSaveName(const QString &typed) {
    // Trimming comes before the empty test, so a name of blanks alone is refused. A name that is
    // too long is shortened without a message: of 60 characters the first 50 are kept.
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        UiUtil::showErrorSnackBar(trKey("parameters.save_name_required"));
        return false;
    }
    saveParameters(name.left(kMaxSetNameLength));
    return true;
}

QFuture<void> ParametersController::saveParameters(const QString &name) {
    Completer<void> done;
    // The shared way out for errors. It holds its own copy of the completer, so it still completes
    // the returned future when a callback runs after this function has returned.
    auto fail = [done](const QString &error) mutable {
        UiUtil::showErrorSnackBar(fill(trKey("parameters.save_error"), "error", error));
        done.complete();
    };
    // Checked before the database is touched, so an empty set is not stored.
    if (list().isEmpty()) {
        UiUtil::showErrorSnackBar(trKey("parameters.save_empty_list"));
        done.complete();
        return done.future();
    }
    if (!m_database) {
        fail(QStringLiteral("no database"));
        return done.future();
    }
    whenFinished(m_database->isParameterSetNameExists(name), this, [this, done, fail, name](QFuture<bool> f) mutable {
        // The error is read before result(), because result() on a failed QFuture rethrows its
        // exception.
        const QString error = futureErrorText(f);
        if (!error.isEmpty())
            return fail(error);
        // A name already in use ends the save with a toast; the existing set is not overwritten.
        if (f.result()) {
            UiUtil::showErrorSnackBar(trKey("parameters.save_name_exists"));
            done.complete();
            return;
        }
        // The list as it is now; values that arrive while the database writes are not in it.
        const QList<Parameter> parameters(list().begin(), list().end());
        whenFinished(m_database->saveParameterSet(DatabaseService::newParameterSetId(), name, parameters), this,
                     [done, fail, name](QFuture<void> saved) mutable {
                         const QString saveError = futureErrorText(saved);
                         if (!saveError.isEmpty())
                             return fail(saveError);
                         UiUtil::showSuccessSnackBar(fill(trKey("parameters.save_success"), "name", name));
                         done.complete();
                     });
    });
    return done.future();
}

QFuture<QList<SavedSetEntry>> ParametersController::getSavedParameterSets() {
    Completer<QList<SavedSetEntry>> done;
    // A missing database and a failed read both give an empty list rather than a failed future, so
    // the caller can use the result without an error check.
    if (!m_database) {
        done.complete(QList<SavedSetEntry>());
        return done.future();
    }
    whenFinished(m_database->getSavedParameterSets(), this, [done](QFuture<QList<SavedSetEntry>> f) mutable {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            UiUtil::showErrorSnackBar(fill(trKey("parameters.load_list_error"), "error", error));
            done.complete(QList<SavedSetEntry>());
            return;
        }
        done.complete(f.result());
    });
    return done.future();
}

void ParametersController::requestSavedSets() {
    whenFinished(getSavedParameterSets(), this, [this](QFuture<QList<SavedSetEntry>> f) {
        const QList<SavedSetEntry> sets = f.result();
        if (sets.isEmpty()) {
            UiUtil::showErrorSnackBar(trKey("parameters.load_empty"));
            return;
        }
        // The signal carries a QVariantList, so each entry is wrapped in a QVariant.
        QVariantList out;
        for (const SavedSetEntry &set : sets)
            out << QVariant::fromValue(set);
        emit savedSetsLoaded(out);
    });
}

void ParametersController::deleteParameterSet(const QString &id, const QString &name) {
    // Works for every outcome because deleteSet completes its future after a refusal and after a
    // failure as well as after a deletion.
    whenFinished(deleteSet(id, name), this, [this](QFuture<void>) { requestSavedSets(); });
}

QFuture<void> ParametersController::deleteSet(const QString &id, const QString &name) {
    Completer<void> done;
    const QFuture<bool> asked = UiUtil::showConfirmDialog(
        trKey("common.delete_confirm_title"), fill(trKey("parameters.delete_confirm_content"), "name", name),
        trKey("common.cancel"), trKey("common.delete"));
    whenFinished(asked, this, [this, done, id](QFuture<bool> answer) mutable {
        // Both a refusal and a missing database end here without a toast.
        if (!answer.result() || !m_database) {
            done.complete();
            return;
        }
        // The store deletes the set's values with it: no value row outlives its set.
        whenFinished(m_database->deleteSavedParameterSet(id), this, [done](QFuture<void> f) mutable {
            const QString error = futureErrorText(f);
            if (error.isEmpty())
                UiUtil::showSuccessSnackBar(trKey("parameters.delete_success"));
            else
                UiUtil::showErrorSnackBar(fill(trKey("parameters.delete_error"), "error", error));
            done.complete();
        });
    });
    return done.future();
}

std::vector<ParameterChange> ParametersController::changesFor(const QList<SavedParameterItem> &items,
                                                              const TelemetryData &current) {
    std::vector<ParameterChange> changes;
    for (const SavedParameterItem &item : items) {
        const int index = current.parameterIndex(item.parameterName);
        if (index < 0)
            continue; // the vehicle does not have it
        // A stored value that is no number is never sent to a vehicle.
        if (!std::isfinite(item.parameterValue)) {
            // This test has to come before the comparison below: a difference with NaN is NaN, and
            // NaN <= tolerance is false, so the value would be taken as a change.
            LogUtil::w(QStringLiteral("参数集合中的值无效，跳过: ") + item.parameterName);
            continue;
        }
        // The limit itself counts as equal. Against a vehicle value of 1.0, a stored 1.0000005 is
        // skipped, while 1.00001 becomes a change.
        if (std::fabs(item.parameterValue - current.parameters().at(index).value()) <= kSameValueTolerance)
            continue;
        changes.push_back({item.parameterName, item.parameterValue});
    }
    return changes;
}

QString ParametersController::confirmationText(const std::vector<ParameterChange> &changes) {
    const int count = static_cast<int>(changes.size());
    QStringList names;
    // With 7 changes the first five names are listed and `more` carries the total, 7. With 5 or
    // fewer `more` stays empty and no extra line appears.
    for (int i = 0; i < std::min(count, kConfirmListedNames); ++i)
        names << QStringLiteral("• ") + changes[static_cast<size_t>(i)].name;
    const QString more = count > kConfirmListedNames ? QStringLiteral("\n") + fill(trKey("parameters.load_and_more"),
                                                                                   "count", QString::number(count))
                                                     : QString();
    return AppTranslations::trParams(QStringLiteral("parameters.load_confirm_content"),
                                     {{QStringLiteral("count"), QString::number(count)},
                                      {QStringLiteral("params"), names.join(QLatin1Char('\n'))},
                                      {QStringLiteral("more"), more}});
}

void ParametersController::loadParameterSet(const QString &id) { applySet(id); }

QFuture<void> ParametersController::applySet(const QString &id) {
    // Shared because the run passes through the database read, the question and each write, all of
    // which call back after this function has returned.
    auto run = std::make_shared<ApplyRun>();
    QFuture<void> future = run->done.future();
    // Each early end must complete the run, or a caller would wait on the future for ever.
    auto stop = [run](const QString &message) {
        UiUtil::showErrorSnackBar(message);
        run->done.complete();
    };
    if (!m_connection || !m_connection->isConnected()) {
        stop(trKey("parameters.load_device_not_connected"));
        return future;
    }
    if (!m_database) {
        stop(trKey("parameters.load_set_empty"));
        return future;
    }
    whenFinished(m_database->loadParameterSet(id), this, [this, run, stop](QFuture<QList<SavedParameterItem>> f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            UiUtil::showErrorSnackBar(fill(trKey("parameters.load_error"), "error", error));
            run->done.complete();
            return;
        }
        const QList<SavedParameterItem> items = f.result();
        if (items.isEmpty())
            return stop(trKey("parameters.load_set_empty"));
        const TelemetryData &current = m_telemetry->telemetryData();
        // Without the vehicle's values every stored row would be skipped as unknown and the set
        // would look unchanged, so an empty list gets its own message.
        if (current.parameters().isEmpty())
            return stop(trKey("parameters.load_current_empty"));
        run->changes = changesFor(items, current);
        // Nothing to write is reported as a success, and no question is asked.
        if (run->changes.empty()) {
            UiUtil::showSuccessSnackBar(trKey("parameters.load_no_changes"));
            run->done.complete();
            return;
        }
        const QFuture<bool> asked =
            UiUtil::showConfirmDialog(trKey("parameters.load_confirm_title"), confirmationText(run->changes),
                                      trKey("common.cancel"), trKey("common.confirm"));
        whenFinished(asked, this, [this, run](QFuture<bool> answer) {
            if (!answer.result()) {
                run->done.complete();
                return;
            }
            // Set after the user has agreed, so the progress card does not cover the question.
            // finishApply clears it.
            setIsApplying(true);
            applyNext(run);
        });
    });
    return future;
}

// One write at a time: the next starts when the vehicle has answered the last one.
void ParametersController::applyNext(const std::shared_ptr<ApplyRun> &run) {
    // The end test comes before the access, so the last callback, with `next` equal to the number
    // of changes, finishes the run.
    if (run->next >= run->changes.size())
        return finishApply(run);
    const ParameterChange change = run->changes[run->next++];
    // Written straight through the telemetry service, not through a ParamField, so single values
    // of a set get no range question; the one question before the run covers them all.
    whenFinished(m_telemetry->setParameter(change.name, change.value), this, [this, run, change](QFuture<void> f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("更新参数 ") + change.name + QStringLiteral(" 失败: ") + error);
            // A failure does not stop the run: the name is kept for the final message and the next
            // change follows at once, without the pause.
            run->failed << change.name;
            applyNext(run);
            return;
        }
        ++run->confirmed;
        // The pause applies after a confirmed write. The lambda holds `run`, which keeps the run
        // alive while the timer waits.
        sv::Scheduler::current().singleShot(kApplyPauseMs, this, [this, run] { applyNext(run); });
    });
}

void ParametersController::finishApply(const std::shared_ptr<ApplyRun> &run) {
    setIsApplying(false);
    // Success is reported only if no write failed. With 3 changes and one failure the warning
    // gives 2 and 1 as its counts, followed by the failed name.
    if (run->failed.isEmpty()) {
        UiUtil::showSuccessSnackBar(fill(trKey("parameters.load_success"), "count", QString::number(run->confirmed)));
    } else {
        const QString counts =
            AppTranslations::trParams(QStringLiteral("parameters.load_partial_error"),
                                      {{QStringLiteral("success"), QString::number(run->confirmed)},
                                       {QStringLiteral("failed"), QString::number(run->failed.size())}});
        UiUtil::showWarningSnackBar(
            counts + QLatin1Char('\n') +
            fill(trKey("parameters.load_failed_names"), "names", run->failed.join(QStringLiteral(", "))));
    }
    // Completed last, so whoever waits on the future finds isApplying already false and the
    // message already requested.
    run->done.complete();
}
