#pragma once

#include "pages/fc_settings/fc_tab_controller.h"
#include "pages/fc_settings/osd_item.h"

#include <reactive/observable_list.h>
#include <reactive/observable_list_model.h>
#include <reactive/observable_property.h>

#include <QAbstractItemModel>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The OSD tab of the settings page and the controller of the OSD layout editor.
//
// It keeps the vehicle's OSD parameters ("OSD_", "OSD1_", "OSD2_") in the record's order, the
// position parameters of screen 1 among them, and the elements those make (OsdItem::derive); all
// three are rebuilt on every change of the record's parameter list, with row-level changes only.
// It keeps no values of its own: a write shows once the vehicle reports the parameter back.
//
// Initial fill: what the record holds; with an empty record one request for the whole list,
// unless the settings page just sent one. Writes go through TelemetryService::setParameter; a
// value outside the documented range is asked about first; a failure's text lands in
// errorMessage and is shown as a toast. `isLoading` holds while the list is requested or any
// write is pending.
//
// Made by the settings page; the layout editor's route makes one of its own (and start()s it)
// only when none is registered.
class OsdSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page or the OSD editor's route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // Row models (gadget roles: name, value, description, min, max, type; OsdItem's roles for items).
    Q_PROPERTY(QAbstractItemModel *osdParameters READ osdParameterModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *osdItemParams READ osdItemParamModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *osdItems READ osdItemModel CONSTANT)
    // Counts up on every change of osdParameters: a binding that reads values by name re-reads on it.
    Q_PROPERTY(int revision READ revision NOTIFY osdParametersChanged)
    SV_READONLY_PROPERTY(bool, isParametersLoaded, setIsParametersLoaded, false)
    SV_PROPERTY(bool, isHdMode, setIsHdMode, false)
    Q_PROPERTY(OsdItem selectedItem READ selectedItem NOTIFY selectedItemChanged)
    Q_PROPERTY(bool hasSelectedItem READ hasSelectedItem NOTIFY selectedItemChanged)
    // OSD_OPTIONS: the value truncated (clamped) to a whole number, and as shown ("5.0", "5.7").
    Q_PROPERTY(int optionsValue READ optionsValue NOTIFY osdParametersChanged)
    Q_PROPERTY(QString optionsText READ optionsText NOTIFY osdParametersChanged)

public:
    static constexpr int kOptionBits = 8;
    using Navigate = std::function<void(const QString &route)>;

    // `navigate`: opens a route; the registry's router when empty.
    explicit OsdSettingsController(ParamFieldEnv env, QObject *parent = nullptr, Navigate navigate = {});

    bool isLoading() const { return loading() || m_pendingWrites > 0; }
    const QString &errorMessage() const { return m_errorMessage; }
    const sv::ObservableList<Parameter> &osdParameters() const { return m_osdParameters; }
    const sv::ObservableList<Parameter> &osdItemParams() const { return m_osdItemParams; }
    const sv::ObservableList<OsdItem> &osdItems() const { return m_osdItems; }
    QAbstractItemModel *osdParameterModel() const { return m_osdParameterModel; }
    QAbstractItemModel *osdItemParamModel() const { return m_osdItemParamModel; }
    QAbstractItemModel *osdItemModel() const { return m_osdItemModel; }
    int revision() const { return m_revision; }
    const OsdItem &selectedItem() const { return m_selected; }
    bool hasSelectedItem() const { return m_selected.valid(); }

    // The first OSD parameter of exactly this name, or none.
    std::optional<Parameter> getParameter(const QString &name) const;
    // For QML: whether getParameter finds it, and the record (a default one when it does not).
    Q_INVOKABLE bool hasParameter(const QString &name) const { return getParameter(name).has_value(); }
    Q_INVOKABLE Parameter parameter(const QString &name) const { return getParameter(name).value_or(Parameter()); }
    // The element of that name among osdItems(), or an invalid item.
    Q_INVOKABLE OsdItem item(const QString &name) const;

    // Writes one parameter (see the class comment). Completes once the vehicle confirmed; fails
    // with a ParamWriteError (OutOfRange after the user's "no", NotConnected without a link, ...).
    QFuture<void> updateParameter(const QString &name, double value);
    // For QML: updateParameter without the result (failures show as described).
    Q_INVOKABLE void setParameter(const QString &name, double value);

    // OSD_OPTIONS bits 0..7 of optionsValue(); writing sets or clears one bit, or all.
    Q_INVOKABLE bool optionBit(int bit) const;
    Q_INVOKABLE void setOptionBit(int bit, bool on);
    Q_INVOKABLE void resetOptions();
    int optionsValue() const;
    QString optionsText() const;

    Q_INVOKABLE void selectItem(const OsdItem &item);
    Q_INVOKABLE void clearSelection() { selectItem(OsdItem()); }
    Q_INVOKABLE void toggleOsdMode() { setIsHdMode(!isHdMode()); }
    // Opens the layout editor ("/osd_canvas") over the settings page.
    Q_INVOKABLE void navigateToOsdCanvas();

signals:
    void isLoadingChanged();
    void errorMessageChanged();
    // osdParameters changed (a member added, removed or reported with another value).
    void osdParametersChanged();
    void selectedItemChanged();

protected:
    bool isOwnName(const QString &name) const override;
    void copy() override;
    void fullListFailed(const QString &errorText) override;

private:
    void rebuild();
    void setErrorMessage(const QString &text);
    void writeStarted();
    void writeEnded();
    ParamField *writerFor(const QString &name);

    Navigate m_navigate;
    sv::ObservableList<Parameter> m_osdParameters;
    sv::ObservableList<Parameter> m_osdItemParams;
    sv::ObservableList<OsdItem> m_osdItems;
    sv::ObservableListModel<Parameter> *m_osdParameterModel;
    sv::ObservableListModel<Parameter> *m_osdItemParamModel;
    sv::ObservableListModel<OsdItem> *m_osdItemModel;
    QHash<QString, ParamField *> m_writers;
    OsdItem m_selected;
    QString m_errorMessage;
    int m_pendingWrites = 0;
    int m_revision = 0;
    bool m_wasLoading = false;
};
