// ParameterMetadata::find(): every documented name once per iteration (hits), and 1,200 names
// that are not in the table but share a documented name's prefix (misses, as a vehicle with
// undocumented parameters produces them). The names are built before timing; each iteration
// looks every one up. Counter "ns/lookup": wall time per find().

#include "data/parameter_metadata.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

namespace {

std::vector<QString> documentedNames() {
    std::vector<QString> names;
    for (const ParameterMetadataEntry &e : ParameterMetadata::entries())
        names.push_back(QString::fromLatin1(e.name));
    return names;
}

// 1,200 names spread over the table, each a documented name with its last character changed to
// a lower-case letter (no documented name has one), so the search runs to the last character.
std::vector<QString> missingNames() {
    const std::vector<QString> all = documentedNames();
    std::vector<QString> names;
    const size_t step = all.size() / 1200;
    for (size_t i = 0; names.size() < 1200; i += step) {
        QString name = all[i];
        name[name.size() - 1] = QLatin1Char('z');
        names.push_back(name);
    }
    return names;
}

void run(benchmark::State &state, const std::vector<QString> &names, bool expectFound) {
    for (const QString &name : names)
        if ((ParameterMetadata::find(name) != nullptr) != expectFound) {
            state.SkipWithError("a name was not what the case says");
            return;
        }
    for (auto _ : state)
        for (const QString &name : names)
            benchmark::DoNotOptimize(ParameterMetadata::find(name));
    const double lookups = double(state.iterations()) * double(names.size());
    state.SetItemsProcessed(int64_t(lookups));
    state.counters["names"] = double(names.size());
    state.counters["ns/lookup"] =
        benchmark::Counter(lookups * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FindEveryDocumentedName(benchmark::State &state) { run(state, documentedNames(), true); }
void BM_Find1200Misses(benchmark::State &state) { run(state, missingNames(), false); }

} // namespace

BENCHMARK(BM_FindEveryDocumentedName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Find1200Misses)->Unit(benchmark::kMicrosecond);
