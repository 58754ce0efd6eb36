#pragma once

#include <QObject>
#include <QString>

// Short toasts with a translated title ("success", "error", "info" for 2 s, "warning" for 3 s).
// Any code may raise one; the shell's toast overlay shows what this object announces.
class UiUtil : public QObject {
    Q_OBJECT
public:
    static UiUtil &instance();

    static void showSuccessSnackBar(const QString &message) { instance().show(QStringLiteral("success"), message); }
    static void showErrorSnackBar(const QString &message) { instance().show(QStringLiteral("error"), message); }
    static void showInfoSnackBar(const QString &message) { instance().show(QStringLiteral("info"), message); }
    static void showWarningSnackBar(const QString &message) { instance().show(QStringLiteral("warning"), message); }

    static int durationMs(const QString &kind) { return kind == QLatin1String("warning") ? 3000 : 2000; }

    Q_INVOKABLE void show(const QString &kind, const QString &message);

signals:
    // title is the kind's translated text at the moment of the request.
    void toastRequested(const QString &kind, const QString &title, const QString &message, int durationMs);

private:
    UiUtil() = default;
};
