/*
 * Matches language tags with the voices an engine lists, and in reverse reports the tags the
 * listed voices can serve. Both directions go through QLocale: a tag is parsed into one, and a
 * voice's locale is turned back into a tag. Voices listed under the C locale carry no language
 * there, so both directions read it from the start of the voice's name instead. The only state
 * kept is a name table, built on first use.
 */
#include "speech/voice_choice.h"

#include <QHash>
#include <QStringList>

namespace sv {

QLocale localeForTag(const QString &languageTag) {
    QString t = languageTag.trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (t.isEmpty())
        return QLocale::c();
    return QLocale(t);
}

namespace {

QStringList preferredNames(const QLocale &target) {
    switch (target.language()) {
        case QLocale::English:
            // English of another region takes the American name too: "en-AU" tries "English
            // (America)" before a voice listed for Australia is considered.
            if (target.territory() == QLocale::UnitedKingdom)
                return {QStringLiteral("English (Great Britain)")};
            return {QStringLiteral("English (America)")};
        case QLocale::Chinese:
            return {QStringLiteral("Chinese (Mandarin, latin as English)"),
                    QStringLiteral("Chinese (Mandarin, latin as Pinyin)")};
        default: return {};
    }
}

bool isPlain(const VoiceCandidate &c) { return !c.name.contains(QLatin1Char('+')); }

} // namespace

int chooseVoice(const QString &languageTag, const std::vector<VoiceCandidate> &candidates) {
    const QLocale target = localeForTag(languageTag);
    // Without this return, an empty or unknown tag would match the first plain C-locale voice in
    // the same-language pass below.
    if (target.language() == QLocale::C)
        return -1;
    const int n = static_cast<int>(candidates.size());
    // Names form the outer loop, so the first preferred name wins even when the second stands
    // earlier among the candidates.
    for (const QString &name : preferredNames(target))
        for (int i = 0; i < n; ++i)
            if (candidates[i].name == name)
                return i;
    // The tag's text has to tell whether a region was asked for, because QLocale fills in a usual
    // one: "de" parses as de_DE, yet takes the first plain German voice of whatever region.
    const bool hasRegion = languageTag.contains(QLatin1Char('-')) || languageTag.contains(QLatin1Char('_'));
    if (hasRegion)
        for (int i = 0; i < n; ++i)
            if (isPlain(candidates[i]) && candidates[i].locale.language() == target.language() &&
                candidates[i].locale.territory() == target.territory())
                return i;
    for (int i = 0; i < n; ++i)
        if (isPlain(candidates[i]) && candidates[i].locale.language() == target.language())
            return i;
    const QString languageName = QLocale::languageToString(target.language());
    for (int i = 0; i < n; ++i)
        if (isPlain(candidates[i]) && candidates[i].locale.language() == QLocale::C &&
            candidates[i].name.startsWith(languageName))
            return i;
    return -1;
}

namespace {

QString tagOf(const QLocale &locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

// QLocale's English language names ("Chinese", "English") and their languages.
const QHash<QString, QLocale::Language> &languagesByName() {
    static const QHash<QString, QLocale::Language> byName = [] {
        QHash<QString, QLocale::Language> out;
        // Starting after C keeps AnyLanguage and C out of the table, so a voice name never maps to
        // either.
        for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
            const auto language = static_cast<QLocale::Language>(l);
            const QString name = QLocale::languageToString(language);
            if (!name.isEmpty() && !out.contains(name))
                out.insert(name, language);
        }
        return out;
    }();
    return byName;
}

} // namespace

QStringList languageTags(const std::vector<VoiceCandidate> &candidates) {
    QStringList tags;
    const auto add = [&tags](const QLocale &locale) {
        const QString tag = tagOf(locale);
        if (locale.language() != QLocale::C && !tags.contains(tag))
            tags << tag;
    };
    for (const VoiceCandidate &c : candidates)
        add(c.locale);
    for (const VoiceCandidate &c : candidates) {
        if (c.locale.language() != QLocale::C || !isPlain(c))
            continue;
        // "Chinese (Mandarin, latin as English)" is cut to "Chinese"; a name without " (" is
        // looked up whole.
        const qsizetype paren = c.name.indexOf(QStringLiteral(" ("));
        const QString languageName = paren < 0 ? c.name : c.name.left(paren);
        const auto it = languagesByName().constFind(languageName);
        if (it != languagesByName().constEnd())
            add(QLocale(*it));
    }
    return tags;
}

} // namespace sv
