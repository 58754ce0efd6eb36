/*
 * Scans for Bluetooth LE devices through Qt's discovery agent and passes its findings on as
 * BleScanner signals. The agent keeps the list; a newly found device and an update to a known one
 * both send that whole list again, so a listener needs no merging of its own. Agent errors leave
 * as scanFailed with the agent's text.
 */
#include "ble_scanner.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>

namespace {

class QtBleScanner final : public BleScanner {
public:
    QtBleScanner() {
        connect(&m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                [this](const QBluetoothDeviceInfo &) { emit resultsChanged(m_agent.discoveredDevices()); });
        connect(&m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo &, QBluetoothDeviceInfo::Fields) {
                    emit resultsChanged(m_agent.discoveredDevices());
                });
        connect(&m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error) { emit scanFailed(m_agent.errorString()); });
    }

    bool isAdapterOn() const override {
        const QList<QBluetoothHostInfo> adapters = QBluetoothLocalDevice::allDevices();
        if (adapters.isEmpty())
            return false;
        return QBluetoothLocalDevice().hostMode() != QBluetoothLocalDevice::HostPoweredOff;
    }
    void startScan(int timeoutMs) override {
        // Set before start, so that the limit holds for the scan being started.
        m_agent.setLowEnergyDiscoveryTimeout(timeoutMs);
        m_agent.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }
    void stopScan() override {
        if (m_agent.isActive())
            m_agent.stop();
    }

private:
    QBluetoothDeviceDiscoveryAgent m_agent;
};

} // namespace

std::unique_ptr<BleScanner> BleScanner::createDefault() { return std::make_unique<QtBleScanner>(); }
