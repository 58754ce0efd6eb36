#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

// An error that is its text, usable as a C++ exception and as the failure of a QFuture. A derived
// class names itself as the template argument, so that rethrowing and cloning keep its type:
//   class MyError : public TextError<MyError> { public: using TextError::TextError; };
template <typename Derived>
class TextError : public QException {
public:
    explicit TextError(const QString &text) : m_text(text), m_utf8(text.toUtf8()) {}
    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw static_cast<const Derived &>(*this); }
    QException *clone() const override { return new Derived(static_cast<const Derived &>(*this)); }

private:
    QString m_text;
    QByteArray m_utf8;
};
