// Flight and saved-set statements of the flight database.
#include "database_store.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

using sv::sql::Statement;
using sv::sql::StatementLease;
using sv::sql::Transaction;

namespace {

// Marks a missing quantity in the structs handed out. It compares unequal to everything, itself
// included, so callers have to test for it with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Without a time zone argument the result is in the machine's local time; the stored milliseconds
// carry no zone of their own.
QDateTime localTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// A REAL column that may hold NULL (a NaN when written) or the text "NaN".
double realOrNaN(const Statement &s, int column) {
    // The type is tested before the value is read, because SQLite gives 0.0 for a NULL or for a
    // text that is not a number, and that would look like a real reading. Whatever text is stored
    // counts as NaN; the word itself is not compared.
    if (s.isNull(column) || s.isText(column))
        return kNaN;
    return s.real(column);
}

// The twenty values of a data point, in FlightDataPoint order, from column `c` on.
constexpr const char *kPointColumns =
    "timestamp, latitude, longitude, altitude, relative_altitude, ground_speed, air_speed, heading, pitch, roll, "
    "yaw, battery_voltage, battery_current, battery_remaining, flight_mode, armed, satellite_count, rssi, "
    "link_quality, vertical_speed, distance_from_home";

// Reads points; repeated flight-mode texts share one string.
class PointReader {
public:
    // Column c is the timestamp and the others follow at fixed offsets, so these numbers and
    // kPointColumns must change together. getAllFlightRecords passes 1, as its column 0 holds the
    // flight id; getFlightRecord passes 0.
    FlightDataPoint read(const Statement &s, int c) {
        FlightDataPoint p;
        p.timestampMs = s.int64(c);
        p.position = QGeoCoordinate(s.real(c + 1), s.real(c + 2));
        // The measured quantities read back NaN where they were missing.
        p.altitude = s.realOrNaN(c + 3);
        p.relativeAltitude = s.realOrNaN(c + 4);
        p.groundSpeed = s.realOrNaN(c + 5);
        p.airSpeed = s.realOrNaN(c + 6);
        p.heading = s.realOrNaN(c + 7);
        p.pitch = s.realOrNaN(c + 8);
        p.roll = s.realOrNaN(c + 9);
        p.yaw = s.realOrNaN(c + 10);
        p.batteryVoltage = s.realOrNaN(c + 11);
        p.batteryCurrent = s.realOrNaN(c + 12);
        p.batteryRemaining = static_cast<int>(s.int64(c + 13));
        // The text is fetched only when it differs from the row before. Copies of a QString share
        // their data, so 3000 rows that change once from one mode to another need two strings, not
        // 3000.
        if (!s.textEquals(c + 14, m_mode))
            m_mode = s.text(c + 14);
        p.flightMode = m_mode;
        // Exactly 1 reads as armed; another number reads as false.
        p.armed = s.int64(c + 15) == 1;
        p.satelliteCount = static_cast<int>(s.int64(c + 16));
        p.rssi = static_cast<int>(s.int64(c + 17));
        p.linkQuality = static_cast<int>(s.int64(c + 18));
        p.verticalSpeed = s.realOrNaN(c + 19);
        p.distanceFromHome = s.realOrNaN(c + 20);
        return p;
    }

private:
    // Carries the last mode text from row to row, so one reader has to live through the whole
    // loop; a new one for each row would share nothing.
    QString m_mode;
};

// id, start_time, duration, max_altitude, max_speed, distance from column 0.
FlightRecordSummary readSummary(const Statement &s) {
    // The three queries read through here begin with the same six columns.
    // getFlightRecordSummaries adds its count behind them as column 6, which it reads itself.
    FlightRecordSummary r;
    r.id = s.text(0);
    r.startTime = localTime(s.int64(1));
    r.duration = static_cast<int>(s.int64(2));
    r.maxAltitude = s.real(3);
    r.maxSpeed = s.real(4);
    r.distance = s.real(5);
    return r;
}

// Starts a full record from its summary. The list of points stays empty until the caller fills it
// from a second query.
FlightRecord withoutPoints(const FlightRecordSummary &s) {
    FlightRecord r;
    r.id = s.id;
    r.startTime = s.startTime;
    r.duration = s.duration;
    r.maxAltitude = s.maxAltitude;
    r.maxSpeed = s.maxSpeed;
    r.distance = s.distance;
    return r;
}

// Points come in the order they were written, which is their time order unless a clock
// stepped back; then they are put in time order (ties keep the order of writing).
void intoTimeOrder(QList<FlightDataPoint> &points) {
    // Strictly less, as the standard algorithms require: with <=, two equal timestamps would
    // already count as out of order.
    auto earlier = [](const FlightDataPoint &a, const FlightDataPoint &b) { return a.timestampMs < b.timestampMs; };
    // The usual case costs one pass and no sort: 100, 200, 200 is left as it is, while 100, 300,
    // 200 becomes 100, 200, 300.
    if (!std::is_sorted(points.cbegin(), points.cend(), earlier))
        std::stable_sort(points.begin(), points.end(), earlier);
}

// Pads with a zero to two digits: 7 gives "07" and 12 stays "12".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

// Put together from plain numbers, so the form does not depend on the system's locale. Seconds are
// dropped, not rounded: 09:05:59 still gives 09:05.
QString DatabaseStore::savedTimeText(qint64 ms) {
    const QDateTime t = localTime(ms);
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::number(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day()) +
           QLatin1Char(' ') + two(h.hour()) + QLatin1Char(':') + two(h.minute());
}

// ---- flights ----

void DatabaseStore::createFlightRecord(const QString &id, const QString &name, qint64 startMs, qint64 endMs,
                                       qint64 nowMs) {
    // OR REPLACE lets a second create with the same id succeed, but as a fresh row whose duration,
    // maxima and distance are back at 0. A create must therefore come before the flight's updates,
    // not after them.
    StatementLease s = m_db->cached(
        "INSERT OR REPLACE INTO flight_records (id, name, start_time, end_time, duration, max_altitude, max_speed, "
        "distance, created_at) VALUES (?, ?, ?, ?, 0, 0.0, 0.0, 0.0, ?)");
    s->bind(1, id).bind(2, name).bind(3, startMs).bind(4, endMs).bind(5, nowMs);
    s->run();
}

void DatabaseStore::saveFlightDataPoint(const QString &flightId, const FlightDataPoint &p) { insertPoint(flightId, p); }

void DatabaseStore::saveFlightDataPoints(const QList<PendingFlightPoint> &points) {
    // When insertPoint throws, the function is left before the commit and the points inserted so
    // far are undone. The caller can then hand in the whole list again without doubling rows. One
    // commit for the list is also far cheaper than one per point.
    Transaction t(*m_db);
    for (const PendingFlightPoint &p : points)
        insertPoint(p.flightId, p.point);
    t.commit();
}

// A quantity that is not a finite number (a sensor without a reading) is stored as NULL; the
// point keeps its position and every other value.
void DatabaseStore::insertPoint(const QString &flightId, const FlightDataPoint &p) {
    // Columns, question marks and bind numbers match by position. The flight id takes 1, so the
    // value at offset n of kPointColumns is bound at n + 2: the timestamp (0) at 2,
    // distance_from_home (20) at 22. A new column has to be added to this statement, the binds,
    // kPointColumns and PointReader alike.
    StatementLease s = m_db->cached(
        "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, relative_altitude, "
        "ground_speed, air_speed, heading, pitch, roll, yaw, battery_voltage, battery_current, battery_remaining, "
        "flight_mode, armed, satellite_count, rssi, link_quality, vertical_speed, distance_from_home) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s->bind(1, flightId)
        .bind(2, p.timestampMs)
        .bind(3, p.position.latitude())
        .bind(4, p.position.longitude())
        .bindQuantity(5, p.altitude)
        .bindQuantity(6, p.relativeAltitude)
        .bindQuantity(7, p.groundSpeed)
        .bindQuantity(8, p.airSpeed)
        .bindQuantity(9, p.heading)
        .bindQuantity(10, p.pitch)
        .bindQuantity(11, p.roll)
        .bindQuantity(12, p.yaw)
        .bindQuantity(13, p.batteryVoltage)
        .bindQuantity(14, p.batteryCurrent)
        .bind(15, p.batteryRemaining)
        .bind(16, p.flightMode)
        .bind(17, p.armed)
        .bind(18, p.satelliteCount)
        .bind(19, p.rssi)
        .bind(20, p.linkQuality)
        .bindQuantity(21, p.verticalSpeed)
        .bindQuantity(22, p.distanceFromHome);
    s->run();
}

void DatabaseStore::updateFlightMetadata(const QString &id, qint64 endMs, int duration, double maxAltitude,
                                         double maxSpeed, double distance) {
    // An UPDATE that matches no row is not an error in SQL: for an unknown id nothing changes and
    // nothing is thrown. The row has to be created first.
    StatementLease s = m_db->cached("UPDATE flight_records SET end_time = ?, duration = ?, max_altitude = ?, "
                                    "max_speed = ?, distance = ? WHERE id = ?");
    // The bind numbers follow the question marks, where the id comes last, not the order of the
    // arguments.
    s->bind(1, static_cast<int64_t>(endMs)).bind(2, duration).bind(3, maxAltitude).bind(4, maxSpeed);
    s->bind(5, distance).bind(6, id);
    s->run();
}

QList<FlightRecord> DatabaseStore::getAllFlightRecords() {
    Transaction snapshot(*m_db, Transaction::Mode::Deferred); // flights and points seen at one moment
    QList<FlightRecord> records;
    // From flight id to position in the list. Positions are kept rather than pointers, because
    // appending can move the elements.
    QHash<QString, qsizetype> index;
    {
        // Newest start first. Flights with the same start time come with the later inserted row
        // first, so the order is settled for them too.
        StatementLease s = m_db->cached("SELECT id, start_time, duration, max_altitude, max_speed, distance "
                                        "FROM flight_records ORDER BY start_time DESC, rowid DESC");
        while (s->step()) {
            records.append(withoutPoints(readSummary(*s)));
            index.insert(records.last().id, records.size() - 1);
        }
    }
    if (!records.isEmpty()) {
        // All points in one pass over the flight index, grouped by flight in the order written
        // (no sort inside SQLite), then put in time order per flight.
        static const std::string sql = std::string("SELECT flight_id, ") + kPointColumns +
                                       " FROM flight_data_points WHERE flight_id IN (SELECT id FROM flight_records)"
                                       " ORDER BY flight_id, id";
        // The SQL text is built once, at the first call, and kept for later ones. Its ordering by
        // flight_id is what lets the loop below look a flight up once per group instead of once
        // per row.
        StatementLease s = m_db->cached(sql.c_str());
        PointReader reader;
        QString currentId;
        // Points into the list of records, which is not resized while the rows are read, so the
        // pointer stays valid.
        FlightRecord *current = nullptr;
        while (s->step()) {
            // A different id begins the next flight's group: rows A, A, B cause two lookups. The
            // null test covers the first row, when there is no flight yet to append to.
            if (!current || !s->textEquals(0, currentId)) {
                currentId = s->text(0);
                // For an id it does not hold, value() would give 0 and so the first flight. The IN
                // condition and the common snapshot rule that out: a point without a flight row is
                // not returned.
                current = &records[index.value(currentId)];
            }
            current->dataPoints.append(reader.read(*s, 1));
        }
        for (FlightRecord &r : records)
            intoTimeOrder(r.dataPoints);
    }
    snapshot.commit();
    return records;
}

std::optional<FlightRecord> DatabaseStore::getFlightRecord(const QString &id) {
    // A deferred transaction takes its read view at the first SELECT and asks for no write lock.
    // The flight, the count and the points below therefore agree, even if another connection
    // writes in between.
    Transaction snapshot(*m_db, Transaction::Mode::Deferred);
    // Stays empty for an unknown id; the point queries are then skipped.
    std::optional<FlightRecord> record;
    {
        StatementLease s = m_db->cached("SELECT id, start_time, duration, max_altitude, max_speed, distance "
                                        "FROM flight_records WHERE id = ?");
        s->bind(1, id);
        if (s->step())
            record = withoutPoints(readSummary(*s));
    }
    if (record) {
        {
            // Counting first gives the list its full size in one allocation, instead of letting it
            // grow step by step through a long flight.
            StatementLease count = m_db->cached("SELECT count(*) FROM flight_data_points WHERE flight_id = ?");
            count->bind(1, id);
            if (count->step())
                record->dataPoints.reserve(static_cast<qsizetype>(count->int64(0)));
        }
        static const std::string sql =
            std::string("SELECT ") + kPointColumns + " FROM flight_data_points WHERE flight_id = ? ORDER BY id";
        StatementLease s = m_db->cached(sql.c_str());
        s->bind(1, id);
        PointReader reader;
        while (s->step())
            record->dataPoints.append(reader.read(*s, 0));
        intoTimeOrder(record->dataPoints);
    }
    snapshot.commit();
    return record;
}

void DatabaseStore::deleteFlightRecord(const QString &id) {
    // Points and flight row go in one transaction, so a failure between the two statements leaves
    // both in place. An unknown id deletes nothing and is no error.
    Transaction t(*m_db);
    m_db->cached("DELETE FROM flight_data_points WHERE flight_id = ?")->bind(1, id).run();
    m_db->cached("DELETE FROM flight_records WHERE id = ?")->bind(1, id).run();
    t.commit();
}

FlightRecordPage DatabaseStore::getFlightRecordSummaries(int offset, int limit) {
    // The window count is worked out before LIMIT and OFFSET apply, so each row carries the number
    // of all flights. With 45 flights, limit 20 and offset 40, five rows come back and each of
    // them says 45.
    FlightRecordPage page;
    StatementLease s =
        m_db->cached("SELECT id, start_time, duration, max_altitude, max_speed, distance, count(*) OVER () "
                     "FROM flight_records ORDER BY start_time DESC, rowid DESC LIMIT ? OFFSET ?");
    // A negative limit means no limit to SQLite; the start-up clean-up asks for all summaries that
    // way. A negative offset counts as 0.
    s->bind(1, limit < 0 ? -1 : limit).bind(2, offset < 0 ? 0 : offset);
    while (s->step()) {
        page.summaries.append(readSummary(*s));
        page.totalCount = static_cast<int>(s->int64(6));
    }
    // Without a row there is no window count to read. Offset 60 with 45 flights ends up here, and
    // so do a limit of 0 and an empty table.
    if (page.summaries.isEmpty()) { // past the end: the count alone
        StatementLease c = m_db->cached("SELECT count(*) FROM flight_records");
        if (c->step())
            page.totalCount = static_cast<int>(c->int64(0));
    }
    return page;
}

// ---- saved sets ----

QList<SavedSetEntry> DatabaseStore::setEntries(const char *sql) {
    // Both callers must select id, name, item count and creation time in this order. The count is
    // the one stored with the set, so no items are read.
    QList<SavedSetEntry> entries;
    StatementLease s = m_db->cached(sql);
    while (s->step()) {
        SavedSetEntry e;
        e.id = s->text(0);
        e.name = s->text(1);
        e.count = static_cast<int>(s->int64(2));
        e.timestamp = s->int64(3);
        e.savedTime = savedTimeText(e.timestamp);
        entries.append(e);
    }
    return entries;
}

void DatabaseStore::saveWaypointSet(const QString &id, const QString &name, const QList<Waypoint> &items,
                                    qint64 nowMs) {
    // Saving under an id already in use replaces that set: its header row, then the old items out,
    // then the new ones in. The transaction keeps a failure halfway from leaving a header with the
    // wrong items.
    Transaction t(*m_db);
    m_db->cached("INSERT OR REPLACE INTO saved_waypoints (id, name, waypoint_count, created_at) VALUES (?, ?, ?, ?)")
        ->bind(1, id)
        .bind(2, name)
        .bind(3, static_cast<int64_t>(items.size()))
        .bind(4, nowMs)
        .run();
    m_db->cached("DELETE FROM saved_waypoint_items WHERE waypoint_set_id = ?")->bind(1, id).run();
    // One statement serves all the items. Each pass binds all twelve parameters again, so no value
    // of the item before is carried over.
    StatementLease insert = m_db->cached(
        "INSERT INTO saved_waypoint_items (waypoint_set_id, sequence_number, command, latitude, longitude, altitude, "
        "param1, param2, param3, param4, current, autocontinue) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Waypoint &w = items.at(i);
        // The place in the list, counted from 0, becomes the sequence number; loadWaypointSet
        // sorts by it to restore the order.
        insert->bind(1, id)
            .bind(2, static_cast<int64_t>(i))
            .bind(3, w.command)
            .bind(4, w.position.latitude())
            .bind(5, w.position.longitude())
            .bind(6, w.altitude)
            .bind(7, w.param1) // a NaN is stored as NULL
            .bind(8, w.param2)
            .bind(9, w.param3)
            .bind(10, w.param4)
            .bind(11, w.current)
            .bind(12, w.autocontinue);
        insert->run();
    }
    t.commit();
}

QList<SavedSetEntry> DatabaseStore::getSavedWaypointSets() {
    return setEntries("SELECT id, name, waypoint_count, created_at FROM saved_waypoints "
                      "ORDER BY created_at DESC, rowid DESC");
}

QList<SavedWaypointItem> DatabaseStore::loadWaypointSet(const QString &setId) {
    QList<SavedWaypointItem> items;
    // Equal sequence numbers are settled by row id. An unknown set and a set saved without items
    // both give an empty list.
    StatementLease s = m_db->cached(
        "SELECT id, waypoint_set_id, sequence_number, command, latitude, longitude, altitude, param1, param2, "
        "param3, param4, current, autocontinue FROM saved_waypoint_items WHERE waypoint_set_id = ? "
        "ORDER BY sequence_number, id");
    s->bind(1, setId);
    while (s->step()) {
        SavedWaypointItem it;
        it.id = s->int64(0);
        it.waypointSetId = s->text(1);
        it.sequenceNumber = static_cast<int>(s->int64(2));
        it.command = static_cast<int>(s->int64(3));
        it.latitude = s->real(4);
        it.longitude = s->real(5);
        it.altitude = s->real(6);
        // The four parameters can be NULL, from a NaN when saved. Read as plain numbers they would
        // turn into 0, which is a value of its own.
        it.param1 = realOrNaN(*s, 7);
        it.param2 = realOrNaN(*s, 8);
        it.param3 = realOrNaN(*s, 9);
        it.param4 = realOrNaN(*s, 10);
        it.current = s->int64(11) == 1;
        it.autocontinue = s->int64(12) == 1;
        items.append(it);
    }
    return items;
}

void DatabaseStore::deleteSavedWaypointSet(const QString &setId) {
    // Items and header are removed together or not at all.
    Transaction t(*m_db);
    m_db->cached("DELETE FROM saved_waypoint_items WHERE waypoint_set_id = ?")->bind(1, setId).run();
    m_db->cached("DELETE FROM saved_waypoints WHERE id = ?")->bind(1, setId).run();
    t.commit();
}

bool DatabaseStore::isWaypointSetNameExists(const QString &name) {
    StatementLease s = m_db->cached("SELECT 1 FROM saved_waypoints WHERE name = ? LIMIT 1");
    s->bind(1, name);
    // step() tells whether there is a row, which is the whole answer here; no column is read.
    return s->step();
}

void DatabaseStore::saveParameterSet(const QString &id, const QString &name, const QList<Parameter> &parameters,
                                     qint64 nowMs) {
    // The same steps as in saveWaypointSet: header, old items out, new items in, all in one
    // transaction.
    Transaction t(*m_db);
    m_db->cached("INSERT OR REPLACE INTO saved_parameters (id, name, parameter_count, created_at) VALUES (?, ?, ?, ?)")
        ->bind(1, id)
        .bind(2, name)
        .bind(3, static_cast<int64_t>(parameters.size()))
        .bind(4, nowMs)
        .run();
    m_db->cached("DELETE FROM saved_parameter_items WHERE parameter_set_id = ?")->bind(1, id).run();
    StatementLease insert = m_db->cached(
        "INSERT INTO saved_parameter_items (parameter_set_id, parameter_name, parameter_value, parameter_type, "
        "parameter_description, parameter_min, parameter_max) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Parameter &p : parameters) {
        insert->bind(1, id).bind(2, p.name());
        // The value column may not be NULL, which is what SQLite makes of a NaN: keep it as the
        // text "NaN", read back as NaN.
        if (std::isnan(p.value()))
            insert->bind(3, QStringLiteral("NaN"));
        else
            insert->bind(3, p.value());
        // A NaN min or max needs no text form: it is stored as NULL, and loadParameterSet reads it
        // back as NaN.
        insert->bind(4, p.type()).bind(5, p.description()).bind(6, p.min()).bind(7, p.max());
        insert->run();
    }
    t.commit();
}

QList<SavedSetEntry> DatabaseStore::getSavedParameterSets() {
    return setEntries("SELECT id, name, parameter_count, created_at FROM saved_parameters "
                      "ORDER BY created_at DESC, rowid DESC");
}

QList<SavedParameterItem> DatabaseStore::loadParameterSet(const QString &setId) {
    QList<SavedParameterItem> items;
    // Sorted by name, not in the order of saving: a set saved as B, A is loaded as A, B.
    StatementLease s = m_db->cached(
        "SELECT id, parameter_set_id, parameter_name, parameter_value, parameter_type, parameter_description, "
        "parameter_min, parameter_max FROM saved_parameter_items WHERE parameter_set_id = ? "
        "ORDER BY parameter_name, id");
    s->bind(1, setId);
    while (s->step()) {
        SavedParameterItem it;
        it.id = s->int64(0);
        it.parameterSetId = s->text(1);
        it.parameterName = s->text(2);
        // Undoes the text form that saveParameterSet gives a NaN value; an ordinary number passes
        // through unchanged.
        it.parameterValue = realOrNaN(*s, 3);
        it.parameterType = static_cast<int>(s->int64(4));
        it.parameterDescription = s->text(5);
        it.parameterMin = realOrNaN(*s, 6);
        it.parameterMax = realOrNaN(*s, 7);
        items.append(it);
    }
    return items;
}

void DatabaseStore::deleteSavedParameterSet(const QString &setId) {
    Transaction t(*m_db);
    m_db->cached("DELETE FROM saved_parameter_items WHERE parameter_set_id = ?")->bind(1, setId).run();
    m_db->cached("DELETE FROM saved_parameters WHERE id = ?")->bind(1, setId).run();
    t.commit();
}

bool DatabaseStore::isParameterSetNameExists(const QString &name) {
    StatementLease s = m_db->cached("SELECT 1 FROM saved_parameters WHERE name = ? LIMIT 1");
    s->bind(1, name);
    return s->step();
}
