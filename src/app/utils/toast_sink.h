#pragma once

#include <QString>

#include <functional>

enum class ToastKind { success, error, info, warning };

// Where background code (decoders, services) hands a short toast. The toast overlay of the
// interface installs the handler; the overlay picks the translated title, colour and duration
// from the kind. With no handler installed the toast is dropped silently.
class ToastSink {
public:
    using Handler = std::function<void(ToastKind kind, const QString &message)>;

    // Installs the handler for the whole process; an empty one removes it.
    static void setHandler(Handler handler) { handlerRef() = std::move(handler); }
    static void show(ToastKind kind, const QString &message) {
        if (const Handler &h = handlerRef())
            h(kind, message);
    }
    static void showInfo(const QString &message) { show(ToastKind::info, message); }

private:
    static Handler &handlerRef() {
        static Handler handler;
        return handler;
    }
};
