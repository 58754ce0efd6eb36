/*
 * Checks the text lookup with small made-up tables, the loading of table files from a folder, and
 * the tables shipped with the program. Lookup goes from the exact locale to a table of the same
 * language, then to English, and ends with the key itself. The last tests compare the shipped
 * tables with each other and with the keys found in the sources. All of it uses one process-wide
 * translations object, so the fixture puts its tables back after each test.
 */
#include "translations/app_translations.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Saves the loaded tables before each test and restores them afterwards, with the locale set to
// en_US. Without this, a test that installs its own small tables would leave them to the tests on
// the shipped texts.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override { saved = AppTranslations::instance().keys(); }
    void TearDown() override {
        AppTranslations::instance().setTables(saved);
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    }
    std::vector<std::pair<QString, AppTranslations::Table>> saved;
};

TEST_F(TranslationsTest, LookupOrderAndFallbacks) {
    auto &t = AppTranslations::instance();
    // Each key exists to force one step of the lookup: "ok" is in both tables, "only.en" and
    // "only.zh" in one each, and "empty" holds a text of length zero.
    t.setTables({{"en_US", {{"ok", "OK"}, {"info", "tips"}, {"only.en", "English"}, {"empty", ""}}},
                 {"zh_CN", {{"ok", "确定"}, {"info", "提示"}, {"only.zh", "中文"}}}});
    struct Case {
        const char *locale;
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"en_US", "info", "tips"},
        {"zh_CN", "info", "提示"},
        {"zh_TW", "ok", "确定"},         // same-language table
        {"fr_FR", "ok", "OK"},           // fallback table
        {"en_US", "empty", ""},          // an empty text is a translation
        {"zh_CN", "only.en", "English"}, // only in English
        {"en_US", "only.zh", "only.zh"}, // only in Chinese: the key
        {"zh_CN", "missing.key", "missing.key"},
    };
    for (const Case &c : cases) {
        t.setLocale(QLocale(QLatin1String(c.locale)));
        EXPECT_EQ(t.translate(QLatin1String(c.key)), c.expected) << c.locale << " " << c.key;
    }
    // With no locale there is no fallback to English either: "ok" comes back as the key, although
    // the English table has "OK" for it.
    t.clearLocale();
    EXPECT_EQ(t.translate(QStringLiteral("ok")), QStringLiteral("ok"));
}

TEST_F(TranslationsTest, AtPlaceholdersReplaceEveryOccurrenceOtherFormsStay) {
    // The parameter is named without its "@", which the function adds. The brace and percent forms
    // of the same name must survive untouched.
    EXPECT_EQ(AppTranslations::fillAtParams(QStringLiteral("@count of @count, {count} %count%"), {{"count", "3"}}),
              QStringLiteral("3 of 3, {count} %count%"));
    EXPECT_EQ(AppTranslations::fillAtParams(QStringLiteral("@name failed: @error"), {{"name", "A"}, {"error", "x"}}),
              QStringLiteral("A failed: x"));
}

// A table file that is not a JSON object is skipped and named to the caller; the good ones load, and
// the shipped tables have none of that kind.
TEST_F(TranslationsTest, UnreadableTableFilesAreSkippedAndReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("en_US")));
    // An ASSERT inside a lambda leaves just the lambda, which is why it returns nothing. The file
    // object closes at the end of each call, so the bytes are on disk before the tables are
    // loaded.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QStringLiteral("en_US/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("a.json", R"({"ok.key": "fine"})");
    write("b.json", "{ not json");
    QStringList unreadable;
    const auto tables = AppTranslations::loadTables(dir.path(), &unreadable);
    // Both files belong to the en_US folder, so one table is expected, built from the good file.
    // The ASSERT also guards the index on the next line.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].second.value(QStringLiteral("ok.key")), QStringLiteral("fine"));
    ASSERT_EQ(unreadable.size(), 1);
    // A report starts with the full path, then a space and further text. The wording after the
    // space is left open here.
    EXPECT_TRUE(unreadable[0].startsWith(dir.filePath(QStringLiteral("en_US/b.json")) + QLatin1Char(' ')));
    // The problems went to the list passed in, and the shared object's own list stays empty.
    EXPECT_TRUE(AppTranslations::instance().unreadableTables().isEmpty());
}

// Needs the shipped tables in the shared object, which holds because the fixture restores them
// after the tests that replace them.
TEST_F(TranslationsTest, ShippedTablesHoldTheSharedKeys) {
    auto &t = AppTranslations::instance();
    t.setLocale(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(t.translate(QStringLiteral("privacy.agree")), QStringLiteral("同意并继续"));
    EXPECT_EQ(t.translate(QStringLiteral("info")), QStringLiteral("提示"));
    t.setLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(t.translate(QStringLiteral("privacy.agree")), QStringLiteral("Agree & Continue"));
    EXPECT_EQ(t.translate(QStringLiteral("unsupported_operation")), QStringLiteral("Not Supported"));
}

// The English and the Chinese table hold the same keys: a key missing from one shows raw (or in
// the other language) there.
TEST_F(TranslationsTest, EnglishAndChineseHoldTheSameKeys) {
    const auto &tables = AppTranslations::instance().keys();
    const AppTranslations::Table *english = nullptr;
    const AppTranslations::Table *chinese = nullptr;
    // The binding is a reference, so the addresses taken below point into the tables themselves
    // and stay valid after the loop.
    for (const auto &[locale, table] : tables) {
        if (locale == QLatin1String("en_US"))
            english = &table;
        else if (locale == QLatin1String("zh_CN"))
            chinese = &table;
    }
    // Stops the test before a null table is dereferenced, should either locale not be loaded.
    ASSERT_TRUE(english && chinese);
    QStringList onlyEnglish, onlyChinese;
    for (auto it = english->cbegin(); it != english->cend(); ++it)
        if (!chinese->contains(it.key()))
            onlyEnglish << it.key();
    for (auto it = chinese->cbegin(); it != chinese->cend(); ++it)
        if (!english->contains(it.key()))
            onlyChinese << it.key();
    // Sorting makes the failure message easy to read and independent of the order in which the
    // table is walked.
    onlyEnglish.sort();
    onlyChinese.sort();
    EXPECT_TRUE(onlyEnglish.isEmpty()) << "not in zh_CN: " << onlyEnglish.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(onlyChinese.isEmpty()) << "not in en_US: " << onlyChinese.join(QStringLiteral(", ")).toStdString();
}

// Every key the code or QML asks for exists in the English table.
TEST_F(TranslationsTest, EveryKeyUsedInTheSourcesExistsInEnglish) {
    const auto &tables = AppTranslations::instance().keys();
    ASSERT_FALSE(tables.empty());
    // The next line takes the first table as the English one, so its position is checked before it
    // is used.
    ASSERT_EQ(tables.front().first, QStringLiteral("en_US"));
    const auto &english = tables.front().second;
    // Finds calls whose argument begins with a string literal, bare or inside QStringLiteral. For
    // example, trKey("info") captures info. The capture ends at the first character that is not a
    // letter, digit, underscore or dot. Keys held in variables do not match, so they are outside
    // this check.
    const QRegularExpression use(QStringLiteral(
        R"re((?:I18n\.t|AppTranslations::tr|AppTranslations::trParams|trKey)\(\s*(?:QStringLiteral\()?"([A-Za-z0-9_.]+)")re"));
    QStringList missing;
    QDirIterator it(QStringLiteral(SKYVANE_SOURCE_DIR "/src/app"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = use.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            // The message names the file by its last two path parts, so a file such as
            // pages/main/MainView.qml is shown as main/MainView.qml.
            if (!english.contains(key))
                missing << key + QStringLiteral(" (") + f.fileName().section(QLatin1Char('/'), -2) + QLatin1Char(')');
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

} // namespace
