#pragma once

#include "utils/ui_util.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// What the interface was asked to show while the recorder lives: every toast (UiUtil's and the
// ones background code raises through ToastSink, which UiUtil forwards) and every yes/no question.
//
// As a confirmation host (Host::present) it keeps questions open until the test answers them;
// whatever is still open when it goes is answered "no", so no question outlives a test. Without
// a host, UiUtil answers every question "no" by itself, as it does with no dialog on screen.
class UiRecorder {
public:
    enum class Host { absent, present };

    struct Toast {
        QString kind; // "success", "error", "info" or "warning"
        QString title;
        QString message;
    };
    struct Question {
        int id = 0;
        QString title;
        QString message;
        QString cancelText;
        QString confirmText;
    };

    explicit UiRecorder(Host host = Host::absent) : m_host(host == Host::present) {
        UiUtil &ui = UiUtil::instance();
        QObject::connect(&ui, &UiUtil::toastRequested, &m_context,
                         [this](const QString &kind, const QString &title, const QString &message, int) {
                             toasts.append({kind, title, message});
                         });
        QObject::connect(&ui, &UiUtil::confirmRequested, &m_context,
                         [this](int id, const QString &title, const QString &message, const QString &cancel,
                                const QString &confirm) {
                             questions.append({id, title, message, cancel, confirm});
                             if (m_answerEach)
                                 UiUtil::instance().answerConfirm(id, *m_answerEach);
                         });
        if (m_host)
            ui.attachConfirmHost();
    }
    ~UiRecorder() {
        answerOpen(false);
        if (m_host)
            UiUtil::instance().detachConfirmHost();
    }
    UiRecorder(const UiRecorder &) = delete;
    UiRecorder &operator=(const UiRecorder &) = delete;

    // Answers the newest question (a question answered before stays as it was).
    void answer(bool yes) {
        if (!questions.isEmpty())
            UiUtil::instance().answerConfirm(questions.last().id, yes);
    }
    // Answers every question still open.
    void answerOpen(bool yes) {
        for (const Question &q : questions)
            UiUtil::instance().answerConfirm(q.id, yes);
    }
    // From now on answers each question the moment it is asked.
    void answerEach(bool yes) { m_answerEach = yes; }

    // The toasts' messages: all of them, or those of one kind.
    QStringList messages(const QString &kind = {}) const {
        QStringList out;
        for (const Toast &t : toasts)
            if (kind.isEmpty() || t.kind == kind)
                out << t.message;
        return out;
    }
    QStringList kinds() const {
        QStringList out;
        for (const Toast &t : toasts)
            out << t.kind;
        return out;
    }
    // Each toast as "kind: message".
    QStringList lines() const {
        QStringList out;
        for (const Toast &t : toasts)
            out << t.kind + QStringLiteral(": ") + t.message;
        return out;
    }
    // The questions' titles, in order.
    QStringList questionTitles() const {
        QStringList out;
        for (const Question &q : questions)
            out << q.title;
        return out;
    }

    QList<Toast> toasts;
    QList<Question> questions;

private:
    QObject m_context;
    bool m_host;
    std::optional<bool> m_answerEach;
};

} // namespace testsupport
