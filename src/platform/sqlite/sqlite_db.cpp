/*
 * Turns failures of SQLite's open, prepare, bind, step and exec calls into Error exceptions that
 * carry the extended code and a message. A Connection owns the database handle and its cached
 * statements, and a Transaction issues BEGIN, COMMIT and ROLLBACK through that connection. A
 * Statement is used in a cycle: bind, step, read the columns while a row is ready, then reset
 * before binding again.
 */
#include "sqlite_db.h"

#include <sqlite3.h>

#include <QAnyStringView>
#include <QUrl>

#include <cmath>

namespace sv::sql {

namespace {
[[noreturn]] void throwFrom(sqlite3 *db, int rc) {
    // The handle knows the extended code and the specific message; without one, only the general
    // text for rc is left.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw Error(code, message);
}
} // namespace

bool Error::isDamage() const {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Error::isWriteRefused() const {
    const int primary = m_code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

bool Error::isFull() const { return (m_code & 0xff) == SQLITE_FULL; }

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db) {
    const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throwFrom(db, rc);
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

// The moved-from statement is left with null, which sqlite3_finalize ignores, so the handle is
// finalized once.
Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

void Statement::fail(int rc) const { throwFrom(m_db, rc); }

Statement &Statement::bindInteger(int index, long long value) {
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bind(int index, double value) {
    if (const int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone once this returns. A null
    // QString is stored as empty text; NULL needs bindNull().
    if (const int rc =
            sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement &Statement::bindQuantity(int index, double value) {
    return std::isfinite(value) ? bind(index, value) : bindNull(index);
}

Statement &Statement::bindNull(int index) {
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's error, then back to a usable state for the next use.
    const int code = sqlite3_extended_errcode(m_db);
    // Copied before the reset, because the message buffer belongs to the connection and later
    // calls may overwrite it.
    std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_stmt);
    throw Error(code, message);
}

void Statement::run() {
    // If a step throws, the reset below is skipped: step() has rewound the statement, but its
    // bindings stay until the next reset().
    while (step()) {
    }
    reset();
}

void Statement::reset() {
    // sqlite3_reset keeps the bindings, so without the second call a parameter left unbound next
    // time would reuse its old value. Its result repeats the last step's error, which step() has
    // already thrown.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }
bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
bool Statement::isText(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT; }
long long Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }
double Statement::realOrNaN(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL ? std::nan("") : sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const {
    // The text is fetched before its size because this call may convert the value to UTF-8, and
    // the byte count must be that of the converted form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

bool Statement::textEquals(int column, const QString &value) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int n = sqlite3_column_bytes(m_stmt, column);
    // A NULL column equals a null QString but not an empty one.
    if (!p)
        return value.isNull();
    return QAnyStringView::equal(QUtf8StringView(p, n), value);
}

std::unique_ptr<Connection> Connection::open(const QString &path, Mode mode) {
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // SQLite takes no mutex of its own for this connection, so callers must keep it to one thread
    // at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray name = file;
    switch (mode) {
        case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
        case Mode::Immutable:
            // The path as a URI (encoded, so that '?' or '#' in a folder name stay part of it).
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            // A folder named "a?b" becomes "a%3Fb", so only the question mark added here starts
            // the URI's parameters.
            name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
            break;
    }
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // A failed open usually still yields a handle, which must be closed, but only after its
        // error has been read.
        sqlite3_close_v2(db);
        throw Error(code, message + " (" + file.toStdString() + ")");
    }
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<Connection>(new Connection(db));
}

// The cache is emptied by hand because members are destroyed only after this body has run.
// sqlite3_close_v2 puts off the real close while a statement from prepare() is still alive.
Connection::~Connection() {
    m_cache.clear(); // statements first
    sqlite3_close_v2(m_db);
}

void Connection::exec(const char *sql) {
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(sqlite3_extended_errcode(m_db), message);
    }
}

// Hold one lease per SQL text at a time: two would share a single Statement, and the end of either
// would reset the other. If preparing throws, nothing is added to the cache.
StatementLease Connection::cached(const char *sql) {
    auto it = m_cache.find(sql);
    if (it == m_cache.end())
        it = m_cache.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return StatementLease(*it->second);
}

int64_t Connection::changes() const { return sqlite3_changes64(m_db); }
bool Connection::isReadOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

int Connection::userVersion() {
    Statement s(m_db, "PRAGMA user_version");
    return s.step() ? static_cast<int>(s.int64(0)) : 0;
}

QString Connection::queryText(const char *sql) {
    Statement s(m_db, sql);
    return s.step() ? s.text(0) : QString();
}

// If BEGIN throws, the object was never constructed and its destructor does not run, so no
// rollback is tried.
Transaction::Transaction(Connection &db, Mode mode) : m_db(db) {
    switch (mode) {
        case Mode::Deferred: db.exec("BEGIN DEFERRED"); break;
        case Mode::Immediate: db.exec("BEGIN IMMEDIATE"); break;
        case Mode::Exclusive: db.exec("BEGIN EXCLUSIVE"); break;
    }
}

Transaction::~Transaction() {
    // SQLite may already have rolled back by itself after some errors, such as a full disk;
    // autocommit is then on again and there is nothing to undo. The C function is called directly
    // because exec() would throw from a destructor.
    if (m_open && sqlite3_get_autocommit(m_db.handle()) == 0)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    m_db.exec("COMMIT");
    // Reached only when COMMIT succeeded; after a failure such as a busy database m_open stays
    // true and the destructor rolls back.
    m_open = false;
}

} // namespace sv::sql
