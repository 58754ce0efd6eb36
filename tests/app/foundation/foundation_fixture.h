/*
 * Gives tests a key-value store of their own and a recording of one log category, both undone when
 * the test or the capture object ends.
 */
#pragma once

#include "support/qt_printers.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>
#include <QtMessageHandler>

#include <gtest/gtest.h>

#include <QStringList>

// A fresh key-value store in a temporary folder for each test.
class FreshStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    }
    void TearDown() override { StorageUtil::setFilePathOverride(QString()); }
    QTemporaryDir dir;
};

// Captures the records of the "Orvandel" log while alive.
class LogCapture {
public:
    LogCapture() {
        s_records = &records;
        // A message handler is a plain function and cannot capture, so it reaches records through
        // the static pointer. Other messages are swallowed meanwhile, and only one capture may be
        // alive at a time.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (s_records && ctx.category && QLatin1String(ctx.category) == QLatin1String("Orvandel"))
                s_records->append(msg);
        });
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        s_records = nullptr;
    }
    QStringList records;

private:
    static inline QStringList *s_records = nullptr;
    QtMessageHandler m_previous;
};
