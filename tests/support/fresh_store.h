#pragma once

#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>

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

using testsupport::LogCapture;
