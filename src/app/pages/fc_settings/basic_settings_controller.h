#pragma once

#include "pages/fc_settings/fc_tab_controller.h"

#include <QVariantList>

// The basic tab: return altitude, loiter radius, navigation period, roll and pitch limits, climb
// rate, throttle limits and the board's mounting orientation. Fills itself by copy or request and
// writes through the adapter.
//
// A typed number is written when it reads as a real number and, for the names that only make
// sense positive, is greater than 0; outside the documented range the field asks first. After a
// name that needs a reboot (the orientation) the field says so.
class BasicSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")
    // False until the first copy: at start when the record holds one of the names, else at the
    // record's first change after start.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // ParamOption entries of the orientation dropdown, in code order.
    Q_PROPERTY(QVariantList orientations READ orientations CONSTANT)

public:
    explicit BasicSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    static QVariantList orientations();

    // Whether `value` may be written to the field `id` (the positive-only rule; the range is the
    // field's own question).
    Q_INVOKABLE bool accepts(const QString &id, double value) const;
    // A confirmed entry of the field `id`: written when it reads and is accepted (true), else
    // nothing happens (false).
    Q_INVOKABLE bool submitText(const QString &id, const QString &text);
    // The dropdown's row of the vehicle's orientation value, or -1 when it is no code of the table.
    Q_INVOKABLE int orientationIndex(double value) const;
    // A chosen dropdown row: writes its code (again when it is the current one).
    Q_INVOKABLE void chooseOrientation(int index);

signals:
    void loadedChanged();

protected:
    void copy() override;
    QString writeErrorText(const QString &name) const override;

private:
    bool m_loaded = false;
    bool m_firstCopy = true;
};
