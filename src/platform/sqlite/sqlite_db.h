#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A small RAII layer over SQLite's C API: one connection, prepared statements with bound
// parameters (values never become SQL text), and transactions as scopes. Every failure throws
// sv::sql::Error with SQLite's own message. Not thread-safe: a connection and its statements
// belong to one thread at a time.
namespace sv::sql {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; } // SQLite's extended result code
    // The file is not a database, or its pages are damaged.
    bool isDamage() const;
    // Writing is refused by the file system or the file's permissions (read-only file or
    // folder, a journal that cannot be created).
    bool isWriteRefused() const;
    // The disk or the file system is full.
    bool isFull() const;

private:
    int m_code;
};

class Statement {
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;

    // Parameters count from 1. A NaN double is stored as NULL (SQLite's own rule).
    // Integers of any width; bool as 1 or 0.
    template <typename I>
    requires std::is_integral_v<I> Statement &bind(int index, I value) {
        return bindInteger(index, static_cast<long long>(value));
    }
    Statement &bind(int index, double value);
    // A measured quantity: NULL when it is not a finite number (NaN or an infinity).
    Statement &bindQuantity(int index, double value);
    Statement &bind(int index, const QString &value);
    Statement &bindNull(int index);

    // One step: true when a row is ready, false when the statement is done.
    bool step();
    // Steps to the end (for statements without rows), then resets.
    void run();
    // Back to the start with every parameter cleared.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;
    long long int64(int column) const;
    double real(int column) const;      // NULL reads as 0.0; callers check isNull where it matters
    double realOrNaN(int column) const; // NULL (a missing quantity) reads as NaN
    QString text(int column) const;
    // Compares a text column with a value without building a QString.
    bool textEquals(int column, const QString &value) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    Statement &bindInteger(int index, long long value);
    [[noreturn]] void fail(int rc) const;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A statement borrowed from a connection's cache; reset when the lease ends so that no read
// stays open between uses.
class StatementLease {
public:
    explicit StatementLease(Statement &s) : m_s(&s) {}
    ~StatementLease() { m_s->reset(); }
    StatementLease(const StatementLease &) = delete;
    StatementLease &operator=(const StatementLease &) = delete;
    Statement *operator->() const { return m_s; }
    Statement &operator*() const { return *m_s; }

private:
    Statement *m_s;
};

class Connection {
public:
    enum class Mode {
        ReadWrite, // created when missing
        ReadOnly,  // never writes the file; a WAL file still needs its shared-memory file
        Immutable, // read-only without any lock or side file: for a file no one else changes
    };
    static std::unique_ptr<Connection> open(const QString &path, Mode mode = Mode::ReadWrite);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs fixed SQL without parameters (schema, pragmas). Never pass outside text here.
    void exec(const char *sql);
    Statement prepare(const char *sql) { return Statement(m_db, sql); }
    // A prepared statement kept for the life of the connection, keyed by its SQL text.
    StatementLease cached(const char *sql);

    int64_t changes() const;
    bool isReadOnly() const;
    int userVersion();
    // The single text result of a pragma or query without parameters ("PRAGMA journal_mode=WAL").
    QString queryText(const char *sql);

    sqlite3 *handle() const { return m_db; }

private:
    explicit Connection(sqlite3 *db) : m_db(db) {}
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_cache;
    sqlite3 *m_db;
};

// A transaction as a scope: rolled back when the scope ends without commit(), also by an
// exception.
class Transaction {
public:
    enum class Mode { Deferred, Immediate, Exclusive };
    explicit Transaction(Connection &db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_db;
    bool m_open = true;
};

} // namespace sv::sql
