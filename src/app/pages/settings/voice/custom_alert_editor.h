#pragma once

#include "models/custom_alert.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The working copy of the custom alert dialog: the fields as typed, checked when a field's sheet
// is confirmed and when the alert is saved. Nothing reaches the stored list from here; the voice
// settings page takes the finished alert.
//
// The parameter stays the text it was stored with until another entry is chosen: an alert made
// while the interface was Chinese keeps its Chinese name. The drop-down shows the entry that name
// stands for in either language.
class CustomAlertEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the voice settings page")
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QStringList parameterOptions READ parameterOptions NOTIFY changed)
    Q_PROPERTY(QString selectedParameter READ selectedParameter NOTIFY changed)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QString threshold READ threshold WRITE setThreshold NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)

public:
    explicit CustomAlertEditor(QObject *parent = nullptr);

    // A new alert: the translated defaults, air speed, greater than, threshold "0".
    void startNew();
    // A copy of an existing alert; its on/off state is kept on save.
    void startEdit(const CustomAlert &alert);

    bool editing() const { return m_editing; }
    QString name() const { return m_name; }
    QStringList parameterOptions() const { return m_parameterOptions; }
    QString selectedParameter() const { return m_selectedParameter; }
    int parameterIndex() const { return m_parameterIndex; }
    int typeIndex() const { return static_cast<int>(m_type); }
    QString threshold() const { return m_threshold; }
    QString message() const { return m_message; }

    void setName(const QString &v);
    // Chooses an entry of parameterOptions (out-of-range positions are ignored).
    void setParameterIndex(int index);
    void setTypeIndex(int index);
    void setThreshold(const QString &v);
    void setMessage(const QString &v);

    // A field's sheet confirmed: true when its text is acceptable, else an error toast.
    Q_INVOKABLE bool confirmName() const;
    Q_INVOKABLE bool confirmThreshold() const;
    Q_INVOKABLE bool confirmMessage() const;
    // The finished alert, or none after an error toast (a field empty, a threshold that is no number).
    std::optional<CustomAlert> finish() const;

    // A decimal number with optional sign, fraction and exponent; white space around it is
    // ignored, inside it is not. Infinite or overflowing values are no numbers.
    static std::optional<double> parseThreshold(const QString &text);
    // "Air Speed > 10.0".
    static QString describe(const CustomAlert &alert);

signals:
    void changed();

private:
    void reset(const CustomAlert &alert, bool editing);

    bool m_editing = false;
    bool m_enabled = true;
    QString m_name;
    QStringList m_parameterOptions;
    QString m_selectedParameter;
    int m_parameterIndex = -1;
    CustomAlertType m_type = CustomAlertType::greaterThan;
    QString m_threshold;
    QString m_message;
};
