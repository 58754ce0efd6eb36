#pragma once

#include <reactive/observable_property.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The feedback page's form check, owned by the page: the title and the description must hold more
// than white space; the contact may be empty or else must be an e-mail address, taken exactly as
// typed (a leading or trailing space makes it invalid). Each field's message is a text key, empty
// when the field is fine; messages change only when the form is checked again.
class FeedbackFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    SV_READONLY_PROPERTY(QString, titleError, setTitleError, QString())
    SV_READONLY_PROPERTY(QString, contentError, setContentError, QString())
    SV_READONLY_PROPERTY(QString, contactError, setContactError, QString())

public:
    using QObject::QObject;

    static bool isValidEmail(const QString &text);

    // Sets the three messages; true when the form may be submitted.
    Q_INVOKABLE bool validate(const QString &title, const QString &content, const QString &contact);
};
