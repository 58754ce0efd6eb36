#pragma once

#include "widgets/params/param_field.h"
#include "widgets/params/param_field_set.h"

#include <reactive/scheduler.h>

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <span>

// Shows a failed parameter write of a settings tab as one error toast: "fc.error.update_param"
// with "{error}" replaced by the error's text.
class FcErrorHandler {
public:
    static QString message(const QString &errorText);
    static void handleError(const QString &errorText);
    static void handleError(const std::exception_ptr &error);
};

// One tab of the flight-controller settings page: its parameters as a field set, how it fills
// itself when the page opens, how it follows the record's parameter list, and the path its writes
// take to the vehicle.
//
// Initial fill (start()):
//  - CopyOrRequest: when the record holds any of the tab's names, the fields read them at once;
//    otherwise the tab requests requestNames() one by one, a 50 ms pause after each (the page's
//    full-list request, when one runs, is waited for instead).
//  - CopyOnly: reads what the record holds and never asks the vehicle.
//  - FullList: reads what the record holds; with an empty record asks for the whole list (unless
//    the page already did).
// In every kind the tab then follows the record: on each change of the parameter list the fields
// read again and copy() runs. After close() no listener, timer or pending load step reaches the tab.
//
// Writes: the fields write through writeParameter(), which takes the tab's path:
//  - Adapter: TelemetryService::protocolAdapter()->setParameter;
//  - Service: TelemetryService::setParameter.
// Both fail with ParamWriteError::NotConnected, sending nothing, while the link is down (the service
// path also while no protocol is set up).
class FcTabController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    Q_PROPERTY(ParamFieldSet *fields READ fields CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum class Fill { CopyOrRequest, CopyOnly, FullList };
    enum class WritePath { Adapter, Service };
    struct Options {
        Fill fill = Fill::CopyOnly;
        WritePath path = WritePath::Service;
        // Logged in front of the error's text when a load step fails ("加载基本设置错误: ").
        QString loadErrorText;
    };

    static constexpr int kRequestPauseMs = 50;

    FcTabController(ParamFieldEnv env, std::span<const ParamFieldSpec> table, Options options,
                    QObject *parent = nullptr);
    ~FcTabController() override;

    ParamFieldSet *fields() const { return m_fields; }
    bool loading() const { return m_loading; }
    bool isOpen() const { return m_open; }
    const Options &options() const { return m_options; }
    TelemetryService *telemetry() const { return m_env.telemetry; }
    const ParamFieldEnv &env() const { return m_env; }

    // The page opens: the initial fill, then following the list. `fullListRequested`: the page
    // has just asked for the whole list, so the tab waits for it instead of asking on its own.
    void start(bool fullListRequested);
    // The page closes: stops following the list, cancels timers and pending load steps.
    void close();

    // One write through the tab's path; see the class comment. Fields use it; a tab that keeps a
    // map of names calls it directly.
    QFuture<void> writeParameter(const QString &name, double value);

signals:
    void loadingChanged();

protected:
    // The names a load requests, in order: by default the first name of each field.
    virtual QStringList requestNames() const;
    // Whether a parameter of this name belongs to the tab (the copy-or-request test): by default
    // any name of any field. Tabs with a name rule (a prefix) override it.
    virtual bool isOwnName(const QString &name) const;
    // After the fields read the record again: tabs that keep more than fields copy it here.
    virtual void copy() {}
    // The full-list request of a FullList tab failed (after loading ended); the error's text.
    virtual void fullListFailed(const QString &errorText) { Q_UNUSED(errorText); }
    // Keeps a timer or periodic task of the tab; close() cancels it.
    void keep(sv::TimerHandle handle);
    void setLoading(bool loading);

private:
    void load(QStringList names, int index);
    bool anyOwnParameter() const;

    ParamFieldEnv m_env;
    Options m_options;
    ParamFieldSet *m_fields = nullptr;
    bool m_loading = false;
    bool m_open = false;
    bool m_started = false;
    QMetaObject::Connection m_listener;
    std::vector<sv::TimerHandle> m_timers;
};
