#pragma once

#include "services/database/database_service.h"

#include <sqlite/sqlite_db.h>

#include <QCoreApplication>
#include <QFuture>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

// The result of a database future (its error is thrown).
template <typename T>
T await(QFuture<T> f) {
    f.waitForFinished();
    return f.result();
}
inline void await(QFuture<void> f) { f.waitForFinished(); }

// The error text of a failed future, empty when it succeeded.
template <typename T>
std::string errorOf(QFuture<T> f) {
    try {
        f.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)f.result();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

// A service on a file in a fresh temporary folder.
class DbTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("databases/flight_records.db")); }
    DatabaseService &service() {
        if (!m_service)
            m_service = std::make_unique<DatabaseService>(path());
        return *m_service;
    }
    void reopen() { m_service.reset(); }
    // A second, plain connection to the same file, for looking behind the service.
    std::unique_ptr<sv::sql::Connection> raw() { return sv::sql::Connection::open(path()); }
    static long long scalar(sv::sql::Connection &db, const char *sql) {
        sv::sql::Statement s = db.prepare(sql);
        return s.step() ? s.int64(0) : -1;
    }
    static QStringList names(sv::sql::Connection &db, const char *type) {
        sv::sql::Statement s = db.prepare("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                          "ORDER BY name");
        s.bind(1, QString::fromLatin1(type));
        QStringList out;
        while (s.step())
            out << s.text(0);
        return out;
    }
    static void processEvents() { QCoreApplication::processEvents(); }

    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_service;
};

} // namespace dbtest
