/*
 * Guards the two directions of a transport: inbound blocks are handed to the receiver with its
 * exceptions caught and turned into text, and outbound sends are checked for a usable link first.
 */
#include "connection_interface.h"

#include "utils/log_util.h"

#include <exception>

void ConnectionInterface::handleData(const QByteArray &bytes) {
    QString error;
    if (!deliver(bytes, &error))
        LogUtil::d(QStringLiteral("数据解析错误：") + error);
}

bool ConnectionInterface::deliver(const QByteArray &bytes, QString *error) {
    // No receiver counts as success: the block is dropped without a log line.
    if (!m_onDataReceived)
        return true;
    try {
        m_onDataReceived(bytes);
        return true;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    } catch (...) {
        *error = QStringLiteral("unknown error");
    }
    return false;
}

bool ConnectionInterface::readyToSend(bool hasSocket) const {
    if (!isConnected()) {
        LogUtil::d(QStringLiteral("未连接，无法发送数据"));
        return false;
    }
    if (!hasSocket) {
        LogUtil::d(QStringLiteral("无法发送数据：Socket未初始化"));
        return false;
    }
    return true;
}
