// Reading the tab strip's icon texts, which every paint of the strip does again (nothing is cached).
#include <benchmark/benchmark.h>

#include <string>

#include "App/SvgPath/SvgPath.hpp"

namespace {

const char* const icons[] = {
    "M 2,12 L 6.5,12 L 9.5,5 L 14.5,19 L 17.5,12 L 22,12",
    "M 6.5,9 L 6.5,3.5 L 17.5,3.5 L 17.5,9 M 6.5,17.5 L 4,17.5 A 2,2 0 0 1 2,15.5 L 2,11 A 2,2 0 0 1 4,9 "
    "L 20,9 A 2,2 0 0 1 22,11 L 22,15.5 A 2,2 0 0 1 20,17.5 L 17.5,17.5 M 6.5,14 L 17.5,14 L 17.5,21 L 6.5,21 Z",
    "M 3,7 L 11,7 M 15,7 L 21,7 M 13,4.5 L 13,9.5 M 3,17 L 7,17 M 11,17 L 21,17 M 9,14.5 L 9,19.5",
    "M 12,2.5 A 9.5,9.5 0 1 1 11.99,2.5 Z M 12,11 L 12,17 M 12,7.4 L 12,7.6",
};

void FourTabIcons(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* icon : icons) benchmark::DoNotOptimize(orlix::SvgPath::parse(icon));
    }
}
BENCHMARK(FourTabIcons);

} // namespace
