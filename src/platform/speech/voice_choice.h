#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace sv {

// One voice an engine offers, under the locale it is listed with.
struct VoiceCandidate {
    QLocale locale;
    QString name;
};

// "zh-CN", "zh_CN" or "zh" as a locale; "" and unknown tags give the C locale.
QLocale localeForTag(const QString &languageTag);

// Picks the voice for a language tag, or -1 when none fits. In this order:
//  1. a voice known to speak the tag well (espeak-ng's "English (America)" for en-US,
//     "Chinese (Mandarin, latin as English)" for Chinese), wherever it is listed;
//  2. the first plain voice (no "+variant") listed under the exact language and region;
//  3. the first plain voice listed under the same language;
//  4. the first plain voice of the C locale whose name begins with the language's English name
//     (espeak-ng lists its Chinese voices there, not under zh_CN).
int chooseVoice(const QString &languageTag, const std::vector<VoiceCandidate> &candidates);

// The languages chooseVoice() finds a voice for among the candidates, as tags ("en-US", "zh-CN"),
// each once, in the order of their first voice: every locale listed other than C, then the
// language of each plain C-locale voice named after a language ("Chinese (Mandarin, ...)" gives
// the tag of Chinese's usual locale, "zh-CN").
QStringList languageTags(const std::vector<VoiceCandidate> &candidates);

} // namespace sv
