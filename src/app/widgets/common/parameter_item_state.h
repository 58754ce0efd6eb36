#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The edit rules of ParameterItem.qml: the editor's value, the number field's text and whether
// the user is typing. It writes nothing; each value the user sets is reported through `changed`.
//
// - The field shows a whole value as an integer ("3", "-2"), any other rounded to one decimal.
// - A commit (Enter, or leaving the field after tapping it) parses the text: not a number puts the
//   formatted value back; a number other than the editor's value becomes the value and is reported
//   (the text stays as typed); the same number reports nothing. The editor's value is the
//   reference, so 3.68 shown as "3.7" reports 3.7 when the field is tapped and left.
// - A new record value from the owner is taken only while the user is not typing.
class ParameterItemState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // The value truncated toward zero, clamped (the dropdown's selected code).
    Q_PROPERTY(qint64 wholeValue READ wholeValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    // The owner's record value; setting it follows the rule above.
    Q_PROPERTY(double recordValue READ recordValue WRITE setRecordValue NOTIFY recordValueChanged)

public:
    explicit ParameterItemState(QObject *parent = nullptr);

    double value() const { return m_value; }
    qint64 wholeValue() const;
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool editing() const { return m_editing; }
    double recordValue() const { return m_record; }
    void setRecordValue(double value);

    static QString format(double value);

    // The user tapped the field.
    Q_INVOKABLE void beginEdit();
    // Enter, or focus lost (only while editing: a field never tapped commits nothing on leaving).
    Q_INVOKABLE void commit();
    Q_INVOKABLE void focusLost();
    // The plus and minus buttons: the value moves by `delta` and is reported.
    Q_INVOKABLE void step(double delta);
    // A dropdown entry (also the one already chosen) is reported.
    Q_INVOKABLE void choose(qint64 code);

signals:
    void valueChanged();
    void textChanged();
    void editingChanged();
    void recordValueChanged();
    // The user set a value.
    void changed(double value);

private:
    void setValue(double value);
    void setEditing(bool editing);

    double m_value = 0;
    double m_record = 0;
    bool m_hasRecord = false;
    QString m_text = QStringLiteral("0");
    bool m_editing = false;
};
