#pragma once

#include "data/parameter_metadata.h"

#include <QException>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <exception>
#include <optional>

class TelemetryService;

// What a field needs of the application: the telemetry service whose record it follows and
// through which it writes, and whether the link to the vehicle is up. Tests pass fakes.
struct ParamFieldEnv {
    TelemetryService *telemetry = nullptr;
    // The current transport exists and reports connected; no function counts as connected.
    std::function<bool()> isLinkUp;
    // How a write reaches the vehicle; TelemetryService::setParameter when empty. A settings tab
    // that writes through the adapter directly hands in its own path here.
    std::function<QFuture<void>(const QString &name, double value)> send;

    // The registry's telemetry service and the connection service's current transport.
    static ParamFieldEnv defaults();
    // Whether the connection service's current transport is up.
    static bool connectionIsUp();
};

// One named value of a choice or one named bit of a mask, as QML reads it.
struct ParamOption {
    Q_GADGET
    Q_PROPERTY(qint64 value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    // "value: label", the tile text of the list editors.
    Q_PROPERTY(QString text READ text)
public:
    qint64 value = 0;
    QString label;
    QString text() const { return QString::number(value) + QStringLiteral(": ") + label; }
    bool operator==(const ParamOption &o) const { return value == o.value && label == o.label; }
};

// Why a write did not happen or was not confirmed.
class ParamWriteError : public QException {
public:
    enum Reason {
        NotPresent,   // the vehicle has none of the field's names
        Invalid,      // not a finite number
        OutOfRange,   // outside the documented range and the caller did not confirm
        NotConnected, // no link to the vehicle
        Refused,      // the vehicle (or its protocol) refused it, or answered with another value
        Unconfirmed,  // the vehicle never answered
    };
    ParamWriteError(Reason reason, QString detail);
    Reason reason() const { return m_reason; }
    const QString &detail() const { return m_detail; }
    // The reason in the current language, with the detail where there is one.
    QString text() const;
    // The reason a finished write failed with, or none (it succeeded, or failed otherwise).
    static std::optional<Reason> reasonOf(QFuture<void> write);
    // What to tell the user of a failed write: text() of a ParamWriteError, else the error's own.
    static QString textOf(const std::exception_ptr &error);
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    ParamWriteError *clone() const override { return new ParamWriteError(*this); }

private:
    Reason m_reason;
    QString m_detail;
    QByteArray m_utf8;
};

// One flight-controller parameter as a settings page edits it.
//
// A field has one or more names: firmware versions spell some parameters differently, and the
// first name the vehicle has wins (reads come from it, writes go to it); while the vehicle has
// none, the first name stands. The value follows the telemetry record's parameter list live.
// Values from the vehicle are untrusted: every whole-number reading goes through
// NumberFormatUtil::truncToInt, so not-a-number, infinities and huge values are clamped, never cast.
//
// `text` is what an entry shows. While `editing` is set, vehicle updates change `value` but never
// `text`, so typing is not overwritten; clearing `editing` shows the value again.
//
// Writes: write() checks, sends through TelemetryService::setParameter and completes when the
// vehicle confirmed; it fails with a ParamWriteError. After a confirmed write the field holds the
// written value until the vehicle's next report. write() shows nothing; submit() and its kin are
// what editors call: they ask before writing outside the documented range, show a failure as an
// error toast and, for a parameter that needs a restart, say so after the write.
class ParamField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page or a ParamFieldSet")

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(Type type READ type CONSTANT)
    // The name in use: the first the vehicle has, else the first.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool present READ present NOTIFY nameChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // The value truncated toward zero, clamped (QML reads it as a number).
    Q_PROPERTY(qint64 wholeValue READ wholeValue NOTIFY valueChanged)
    // A switch: the value is not 0.
    Q_PROPERTY(bool checked READ checked NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)
    // The documentation of the name in use.
    Q_PROPERTY(bool hasMetadata READ hasMetadata NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description NOTIFY nameChanged)
    Q_PROPERTY(QString units READ units NOTIFY nameChanged)
    Q_PROPERTY(bool hasRange READ hasRange NOTIFY nameChanged)
    Q_PROPERTY(double min READ min NOTIFY nameChanged)
    Q_PROPERTY(double max READ max NOTIFY nameChanged)
    // "0.0 - 100.0" with the bounds as shortest texts; empty without a range.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY nameChanged)
    Q_PROPERTY(bool rebootRequired READ rebootRequired NOTIFY nameChanged)
    // ParamOption values: the named values in documentation order, and the named bits ascending.
    Q_PROPERTY(QVariantList options READ options NOTIFY nameChanged)
    Q_PROPERTY(QVariantList bits READ bits NOTIFY nameChanged)
    // The current value's label, or "Unknown (n)".
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY valueLabelChanged)

public:
    // How a page holds the value; the editors pick their look from it.
    enum Type {
        Real,    // a number with a fraction
        Whole,   // a whole number
        Switch,  // on (not 0) or off (0)
        Choice,  // one of the named values
        Bitmask, // named bits
    };
    Q_ENUM(Type)

    // `initial` is the value until the vehicle reports one.
    ParamField(ParamFieldEnv env, QString id, QStringList names, Type type, double initial = 0,
               QObject *parent = nullptr);
    ~ParamField() override;

    const QString &id() const { return m_id; }
    const QStringList &names() const { return m_names; }
    Type type() const { return m_type; }
    const QString &name() const { return m_name; }
    bool present() const { return m_present; }
    double value() const { return m_value; }
    qint64 wholeValue() const;
    bool checked() const { return wholeValue() != 0; }
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool writing() const { return m_writes > 0; }

    // The table entry of the name in use, or nullptr.
    const ParameterMetadataEntry *metadata() const { return m_meta; }
    bool hasMetadata() const { return m_meta != nullptr; }
    QString description() const;
    QString units() const;
    bool hasRange() const { return m_meta && m_meta->hasRange(); }
    double min() const { return m_meta ? m_meta->min : 0; }
    double max() const { return m_meta ? m_meta->max : 0; }
    QString rangeText() const;
    bool rebootRequired() const { return m_meta && m_meta->rebootRequired; }
    QVariantList options() const;
    QVariantList bits() const;
    QString valueLabel() const { return labelOf(m_value); }

    // The label of `value` among the named values; "Unknown (n)" when it has none.
    Q_INVOKABLE QString labelOf(double value) const;
    // Outside the documented range (never without one). Bounds are inside.
    Q_INVOKABLE bool isOutOfRange(double value) const;
    // Bit `bit` of the value (0..63; any other bit is clear).
    Q_INVOKABLE bool bitSet(int bit) const;
    // The value with bit `bit` flipped; every other bit, named or not, kept.
    Q_INVOKABLE double withBitToggled(int bit) const;
    // A typed text as a value: a real number, or for whole-number types an optionally signed
    // whole number. Empty when it does not read.
    static std::optional<double> parse(const QString &text, Type type);

    // Writes `value` (see the class comment). Out of the documented range it fails with
    // OutOfRange unless `rangeConfirmed`. what() of the error is the adapter's text where there
    // is one, else the reason's.
    QFuture<void> write(double value, bool rangeConfirmed = false);
    // As write(), but asks the user first when the value is out of range; a "no" fails with
    // OutOfRange (the only way this call fails so) and shows nothing.
    QFuture<void> writeAsking(double value);

    // The editors' calls: writeAsking, then the feedback described above.
    Q_INVOKABLE void submit(double value);
    // Reads the typed text (the field's own when empty): a text that does not read shows an error
    // toast and leaves the field editing; otherwise ends editing and submits.
    Q_INVOKABLE void submitText(const QString &text = QString());
    Q_INVOKABLE void toggleBit(int bit) { submit(withBitToggled(bit)); }
    Q_INVOKABLE void setChecked(bool on) { submit(on ? 1 : 0); }

    // Follows the record's parameter list on its own (a field outside a ParamFieldSet).
    void follow();
    // Stops following the record (a closing page); the value stays as it was.
    void stop();
    // Reads the record again (the set calls it on each list change; a lone field follows itself).
    void refresh();

signals:
    void nameChanged();
    void valueChanged();
    void valueLabelChanged();
    void textChanged();
    void editingChanged();
    void writingChanged();
    // A submit() ended: written and confirmed, or not (reason's text; empty for a "no").
    void submitted(bool ok, const QString &error);

private:
    void setValue(double value);
    QString formatted() const;
    void resolve();

    ParamFieldEnv m_env;
    QString m_id;
    QStringList m_names;
    Type m_type;
    QString m_name;
    bool m_present = false;
    const ParameterMetadataEntry *m_meta = nullptr;
    double m_value = 0;
    QString m_text;
    bool m_editing = false;
    int m_writes = 0;
    QMetaObject::Connection m_follow;
};

Q_DECLARE_METATYPE(ParamOption)
