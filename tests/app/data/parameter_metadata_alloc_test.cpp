// find() runs for every parameter value received and every card built: it must not allocate.
// This executable counts every heap allocation: it puts its own malloc, calloc and realloc in
// front of the C library's, so Qt's containers and operator new are counted alike. (Not under
// AddressSanitizer, which replaces the allocator itself.)

#include "data/parameter_metadata.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SKYVANE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYVANE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef SKYVANE_COUNT_ALLOCATIONS
#define SKYVANE_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<long> g_allocations{0};

// A macro: GTEST_SKIP returns from the function it stands in, which must be the test itself.
#define SKIP_WITHOUT_COUNTER()                                                                                         \
    do {                                                                                                               \
        if (!SKYVANE_COUNT_ALLOCATIONS)                                                                                \
            GTEST_SKIP() << "allocations are not counted under AddressSanitizer";                                      \
    } while (false)

TEST(ParameterMetadataAllocations, FindAllocatesNothingForHitsAndMisses) {
    SKIP_WITHOUT_COUNTER();
    QStringList names; // built before counting
    for (const ParameterMetadataEntry &e : ParameterMetadata::entries())
        names.append(QString::fromLatin1(e.name));
    const QStringList misses = {QString(),
                                QStringLiteral("serial1_protocol"),
                                QStringLiteral("SERIAL1_PROTOCOLX"),
                                QStringLiteral("CAM1_RC_TYPE"),
                                QStringLiteral("A_NAME_FAR_LONGER_THAN_ANY"),
                                QStringLiteral("SERIAL1_PROTOCO\u00e9")};

    const long before = g_allocations.load();
    int found = 0;
    for (const QString &name : names)
        found += ParameterMetadata::find(name) != nullptr;
    for (const QString &name : misses)
        found += ParameterMetadata::find(name) != nullptr;
    const long allocations = g_allocations.load() - before;

    EXPECT_EQ(found, names.size());
    EXPECT_EQ(allocations, 0);
}

TEST(ParameterMetadataAllocations, TheCounterSeesAllocations) {
    SKIP_WITHOUT_COUNTER();
    const long before = g_allocations.load();
    const QString made = QString::number(123456789).repeated(8);
    EXPECT_GT(g_allocations.load() - before, 0);
    EXPECT_FALSE(made.isEmpty());
}

} // namespace

#if SKYVANE_COUNT_ALLOCATIONS
extern "C" {
void *__libc_malloc(std::size_t size) noexcept;
void *__libc_calloc(std::size_t count, std::size_t size) noexcept;
void *__libc_realloc(void *p, std::size_t size) noexcept;
void __libc_free(void *p) noexcept;

void *malloc(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void *realloc(void *p, std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void *p) noexcept { __libc_free(p); }
}
#endif
