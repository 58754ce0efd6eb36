#include <speech/voice_choice.h>

#include <gtest/gtest.h>

namespace {

using sv::VoiceCandidate;

// The shape of speech-dispatcher's espeak-ng catalogue: English voices listed per region (the
// Caribbean one first), Chinese voices only under the C locale, "+variant" voices beside them.
std::vector<VoiceCandidate> espeakLike() {
    const QLocale us(QStringLiteral("en_US")), gb(QStringLiteral("en_GB")), c = QLocale::c();
    return {
        {us, QStringLiteral("English (Caribbean)")},
        {us, QStringLiteral("English (Caribbean)+Adam")},
        {us, QStringLiteral("English (America)")},
        {gb, QStringLiteral("English (Great Britain)")},
        {gb, QStringLiteral("English (Scotland)")},
        {c, QStringLiteral("Bishnupriya Manipuri")},
        {c, QStringLiteral("Chinese (Mandarin, latin as English)")},
        {c, QStringLiteral("Chinese (Mandarin, latin as Pinyin)")},
        {QLocale(QStringLiteral("de_DE")), QStringLiteral("German+Max")},
        {QLocale(QStringLiteral("de_DE")), QStringLiteral("German")},
    };
}

TEST(VoiceChoice, PicksTheVoiceByLanguage) {
    const auto voices = espeakLike();
    struct Case {
        const char *tag;
        const char *voice; // nullptr: none
    } cases[] = {
        {"en-US", "English (America)"},
        {"en_US", "English (America)"},
        {"en-GB", "English (Great Britain)"},
        {"zh-CN", "Chinese (Mandarin, latin as English)"},
        {"zh", "Chinese (Mandarin, latin as English)"},
        {"de-DE", "German"}, // plain voice before its variants
        {"fr-FR", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const int index = sv::chooseVoice(QLatin1String(c.tag), voices);
        if (!c.voice) {
            EXPECT_EQ(index, -1) << c.tag;
            continue;
        }
        ASSERT_GE(index, 0) << c.tag;
        EXPECT_EQ(voices[index].name, QLatin1String(c.voice)) << c.tag;
    }
}

TEST(VoiceChoice, FallsBackToLanguageNamedVoicesOfTheCLocale) {
    // flite-like English-only catalogue and an unknown Chinese voice name under C.
    const std::vector<VoiceCandidate> flite{{QLocale(QStringLiteral("en_US")), QStringLiteral("kal16")}};
    EXPECT_EQ(sv::chooseVoice(QStringLiteral("en-GB"), flite), 0); // same language, other region
    EXPECT_EQ(sv::chooseVoice(QStringLiteral("zh-CN"), flite), -1);
    const std::vector<VoiceCandidate> other{{QLocale::c(), QStringLiteral("Hakka Chinese")},
                                            {QLocale::c(), QStringLiteral("Chinese (Cantonese)")}};
    EXPECT_EQ(sv::chooseVoice(QStringLiteral("zh-CN"), other), 1);
}

TEST(VoiceChoice, LanguageTagsAreTheLanguagesAVoiceIsFoundFor) {
    // Listed locales in order, then the languages named by plain C-locale voices; variants and
    // names of no language add nothing.
    EXPECT_EQ(sv::languageTags(espeakLike()), (QStringList{"en-US", "en-GB", "de-DE", "zh-CN"}));
    const std::vector<VoiceCandidate> flite{{QLocale(QStringLiteral("en_US")), QStringLiteral("kal16")},
                                            {QLocale(QStringLiteral("en_US")), QStringLiteral("slt")}};
    EXPECT_EQ(sv::languageTags(flite), (QStringList{"en-US"}));
    EXPECT_TRUE(sv::languageTags({}).isEmpty());
    for (const QString &tag : sv::languageTags(espeakLike()))
        EXPECT_GE(sv::chooseVoice(tag, espeakLike()), 0) << tag.toStdString();
}

} // namespace
