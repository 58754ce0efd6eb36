#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ConnectionService;
class TelemetryService;

// The flight screen's main menu: the way to every other screen. It keeps nothing but what it
// found at opening; the two gated tiles follow the parameter list's completion live.
class MainMenuController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool connectedAtOpen READ connectedAtOpen NOTIFY openChanged)
    Q_PROPERTY(bool parametersComplete READ parametersComplete NOTIFY parametersCompleteChanged)

public:
    enum Tile { Connection, Settings, FlightData, Calibration, Mission, Parameters, FcSettings, Rtsp };
    Q_ENUM(Tile)

    struct Environment {
        std::function<TelemetryService *()> findTelemetry;
        std::function<ConnectionService *()> findConnection;
        // Whether the flight screen's controller is registered (the menu belongs to it).
        std::function<bool()> mainRegistered;
        // Opens a named route.
        std::function<void(const QString &)> navigate;
        // Whether a floating video window is open already.
        std::function<bool()> videoWindowOpen;
        // Dismisses every toast on screen.
        std::function<void()> dismissToasts;
    };

    explicit MainMenuController(QObject *parent = nullptr);
    MainMenuController(Environment environment, QObject *parent = nullptr);
    ~MainMenuController() override;

    // The menu's width for a window: 400 from 600 px up, else 90 % of the window.
    Q_INVOKABLE static double menuWidth(double windowWidth);
    // Grid columns for a menu width: one per full 156 px, never fewer than one.
    Q_INVOKABLE static int columnCount(double menuWidth);
    // Whether the tile waits for the parameter list (dimmed until it is complete).
    Q_INVOKABLE static bool isGated(int tile) { return tile == Calibration || tile == FcSettings; }

    bool isOpen() const { return m_open; }
    bool connectedAtOpen() const { return m_connectedAtOpen; }
    bool parametersComplete() const;

    // Dismisses the toasts and finds the services; false (and a log line) when one is missing.
    Q_INVOKABLE bool open();
    Q_INVOKABLE void close();
    // A tap on a tile: the menu closes, then the tile's action runs.
    Q_INVOKABLE void activate(int tile);

signals:
    void openChanged();
    // The video tile with no window open: the view asks for the stream's address.
    void rtspAddressRequested();
    void parametersCompleteChanged();

private:
    void go(const QString &route);

    Environment m_env;
    QPointer<TelemetryService> m_telemetry;
    QMetaObject::Connection m_paramWatch;
    bool m_open = false;
    bool m_connectedAtOpen = false;
};
