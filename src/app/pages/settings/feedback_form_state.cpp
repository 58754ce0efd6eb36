#include "feedback_form_state.h"

#include <QRegularExpression>

bool FeedbackFormState::isValidEmail(const QString &text) {
    // Local part: dot-separated runs without specials, or a quoted text. Domain: a bracketed
    // four-number address, or ASCII labels ending in a label of two or more letters.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral(
            R"re((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@)re"
            R"re((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,}))re")),
        QRegularExpression::UseUnicodePropertiesOption);
    return re.match(text).hasMatch();
}

bool FeedbackFormState::validate(const QString &title, const QString &content, const QString &contact) {
    setTitleError(title.trimmed().isEmpty() ? QStringLiteral("feedback.title_required") : QString());
    setContentError(content.trimmed().isEmpty() ? QStringLiteral("feedback.content_required") : QString());
    setContactError(!contact.isEmpty() && !isValidEmail(contact) ? QStringLiteral("feedback.contact_invalid")
                                                                 : QString());
    return titleError().isEmpty() && contentError().isEmpty() && contactError().isEmpty();
}
