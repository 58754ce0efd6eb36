#pragma once

#include "pages/main/dialogs/flight_dialogs.h"
#include "pages/main/status_bar/status_item_manager.h"
#include "pages/main/status_bar/status_item_model.h"
#include "pages/main/status_bar/status_item_sort_controller.h"
#include "utils/map_util.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

class AppState;
class TelemetryData;
class TelemetryService;

// A threshold pair [good, warning] of a coloured value; reversed: lower is
// better.
struct StatusThresholds {
    double good;
    double warning;
    bool reversed = false;
};

// The flight screen's status bar: the configurable items (built from the record
// and AppState in the user's order and visibility), the fixed RC, GPS, arm and
// mode elements, and the dialogs they open. Each fixed element notifies only on
// its own fields. Mode changes and arming go to TelemetryService; display
// choices to AppState.
class StatusBarController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(StatusItemModel *items READ items CONSTANT)
    Q_PROPERTY(StatusItemManager *manager READ manager CONSTANT)
    Q_PROPERTY(FlightDialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(StatusItemSortController *sortDialog READ sortDialog NOTIFY sortDialogChanged)
    Q_PROPERTY(int rcValue READ rcValue NOTIFY rcChanged)
    Q_PROPERTY(QColor rcColor READ rcColor NOTIFY rcChanged)
    Q_PROPERTY(int satelliteCount READ satelliteCount NOTIFY gpsChanged)
    Q_PROPERTY(QColor gpsColor READ gpsColor NOTIFY gpsChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY armChanged)
    Q_PROPERTY(QColor armColor READ armColor NOTIFY armChanged)
    Q_PROPERTY(QString flightMode READ flightMode NOTIFY modeChanged)
    Q_PROPERTY(QString modeIcon READ modeIcon NOTIFY modeChanged)
    Q_PROPERTY(QColor modeColor READ modeColor NOTIFY modeChanged)

public:
    using Thresholds = StatusThresholds;
    static constexpr Thresholds kBattery{12.0, 11.2};
    static constexpr Thresholds kCellVoltage{3.8, 3.5};
    static constexpr Thresholds kCurrent{10.0, 20.0, true};
    static constexpr Thresholds kSatellites{10, 6};
    static constexpr Thresholds kSignal{80, 60};

    // `store`: where the items' order and visibility live (default: the settings
    // store).
    explicit StatusBarController(AppState *appState = nullptr, StatusItemStore *store = nullptr,
                                 QObject *parent = nullptr);
    ~StatusBarController() override;

    // Starts following the service's record (once the flight screen's services
    // are up).
    void attach(TelemetryService *telemetry);

    // good = theme primary, warning = theme secondary, bad = theme error;
    // not-a-number is bad.
    static QColor statusColor(double value, const Thresholds &thresholds);
    static QString flightModeIcon(const QString &mode);
    static QColor flightModeColor(const QString &mode);
    // A mode name as shown: the record's placeholder for no known mode in the
    // user's language.
    static QString shownMode(const QString &mode);
    // Horizontal form: side insets and the end gap by screen width.
    Q_INVOKABLE static int sideInset(double width) { return width >= 600 ? 16 : 12; }
    Q_INVOKABLE static int endGap(double width) { return width >= 800 ? 22 : 12; }
    // Vertical form: rows of three cells.
    Q_INVOKABLE static int verticalRows(int itemCount) { return (itemCount + 2) / 3; }

    StatusItemModel *items() { return &m_items; }
    StatusItemManager *manager() { return &m_manager; }
    FlightDialogs *dialogs() { return &m_dialogs; }
    StatusItemSortController *sortDialog() const { return m_sortDialog.get(); }

    int rcValue() const;
    QColor rcColor() const { return statusColor(rcValue(), kSignal); }
    int satelliteCount() const;
    QColor gpsColor() const { return statusColor(satelliteCount(), kSatellites); }
    bool armed() const;
    QColor armColor() const;
    QString flightMode() const;
    QString modeIcon() const { return flightModeIcon(flightMode()); }
    QColor modeColor() const { return flightModeColor(flightMode()); }

    // The configurable items as they are built now (all visible ones, in order).
    std::vector<StatusItemData> generateStatusItems() const;

    // A tap on a configurable item runs its action (none for most).
    Q_INVOKABLE void tapItem(const QString &id);
    Q_INVOKABLE void showModeSelector();
    Q_INVOKABLE void showArmDialog();
    Q_INVOKABLE void showRcSignalSelector();
    Q_INVOKABLE void showAltitudeSelector();
    Q_INVOKABLE void showSpeedSelector();
    Q_INVOKABLE void showCellsSelector();
    // The sort dialog on a fresh working copy.
    Q_INVOKABLE void showSortDialog();

signals:
    void sortDialogChanged();
    void rcChanged();
    void gpsChanged();
    void armChanged();
    void modeChanged();

private:
    // Every shown item anew (a new layout, a display choice, a new record).
    void rebuildItems();
    // One item of StatusItemManager::items() after a change of a field it shows.
    void refreshItem(int item);
    void refreshTrackItems();
    StatusItemData makeItem(int item) const;
    void reloadLayout();
    void recountTrack();
    QString protocol() const;

    AppState *m_app;
    QPointer<TelemetryService> m_telemetry;
    TelemetryData *m_data = nullptr;
    StatusItemManager m_manager;
    StatusItemModel m_items;
    FlightDialogs m_dialogs;
    std::unique_ptr<StatusItemSortController, void (*)(StatusItemSortController *)> m_sortDialog;
    QStringList m_order;
    StatusItemManager::Visibility m_visibility;
    // The model row of each item of StatusItemManager::items(); -1: not shown.
    std::array<int, StatusItemManager::kItemCount> m_rowOfItem;
    TrackDistance m_track;
};
