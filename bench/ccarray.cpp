// Figures for the engine's object array: append, identity lookup, fast versus ordered removal,
// enumeration and the sorts, at the sizes node children and scheduler lists reach.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/CCArray.h"

namespace {
// Times single CCArray operations on reference-counted objects that carry an integer key. Objects
// makes the items once per benchmark call and holds a reference to each, and fill() puts them into
// a new array that the benchmark must release. The removal benchmarks put back what they take out,
// so the size stays the same over the iterations. The sorts get a freshly filled array each time
// instead, since a sorted one would be different work.
class Keyed : public NSObject {
public:
    explicit Keyed(int k) : key(k) {}
    // Not a three-way result: smaller and equal both give 0, so 3 against 5 is 0 here but -1 in
    // compareSlots. The other object must be a Keyed, as the cast is unchecked.
    intptr_t compare(NSObject* other) { return key > static_cast<Keyed*>(other)->key ? 1 : 0; }
    int key;
};

int compareSlots(const void* a, const void* b) {
    // As with qsort, the arguments point at the array's slots, not at the objects, hence the extra
    // dereference.
    int x = (*static_cast<Keyed* const*>(a))->key, y = (*static_cast<Keyed* const*>(b))->key;
    return x > y ? 1 : (x < y ? -1 : 0);
}

struct Objects {
    explicit Objects(int n) {
        // 7919 is odd and the sizes used are powers of two, so each key from 0 to n - 1 occurs
        // once, out of order: n = 64 gives 0, 47, 30, 13 and so on.
        for (int i = 0; i < n; ++i) items.push_back(Ref<Keyed>::adopt(new Keyed((i * 7919) % n)));
    }
    CCArray* fill() const {
        auto* a = new CCArray();
        // Starting at room for 2 makes the array grow while it fills, so BM_Append includes the
        // cost of growing.
        a->initWithCapacity(2);
        for (auto& it : items) a->addObject(it);
        return a;
    }
    std::vector<Ref<Keyed>> items;
};

void BM_Append(benchmark::State& state) {
    Objects objs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CCArray* a = objs.fill();
        benchmark::DoNotOptimize(a->count());
        a->release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append)->Arg(16)->Arg(256)->Arg(4096);

void BM_IndexOfLast(benchmark::State& state) {
    Objects objs(static_cast<int>(state.range(0)));
    CCArray* a = objs.fill();
    NSObject* last = a->lastObject();
    for (auto _ : state) benchmark::DoNotOptimize(a->indexOfObject(last));
    a->release();
}
BENCHMARK(BM_IndexOfLast)->Arg(16)->Arg(256)->Arg(4096);

void BM_RemoveFirstOrdered(benchmark::State& state) {
    Objects objs(static_cast<int>(state.range(0)));
    CCArray* a = objs.fill();
    for (auto _ : state) {
        NSObject* first = a->objectAtIndex(0);
        // Appending first and removing afterwards takes a count of 16 to 17 and back, and rotates
        // the order by one.
        a->insertObject(first, a->count());
        a->removeObjectAtIndex(0);
    }
    a->release();
}
BENCHMARK(BM_RemoveFirstOrdered)->Arg(16)->Arg(256)->Arg(4096);

void BM_RemoveFirstFast(benchmark::State& state) {
    Objects objs(static_cast<int>(state.range(0)));
    CCArray* a = objs.fill();
    for (auto _ : state) {
        NSObject* first = a->objectAtIndex(0);
        a->addObject(first);
        // Fast removal in cocos2d moves the last element into the gap. That is the object just
        // appended, so the order is unchanged after each pass.
        a->fastRemoveObjectAtIndex(0);
    }
    a->release();
}
BENCHMARK(BM_RemoveFirstFast)->Arg(16)->Arg(256)->Arg(4096);

void BM_Enumerate(benchmark::State& state) {
    Objects objs(static_cast<int>(state.range(0)));
    CCArray* a = objs.fill();
    for (auto _ : state) {
        long sum = 0;
        for (NSObject* o : *a) sum += static_cast<Keyed*>(o)->key;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    a->release();
}
BENCHMARK(BM_Enumerate)->Arg(256)->Arg(4096);

template <class Sort>
void sortBench(benchmark::State& state, Sort sort) {
    Objects objs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Filling and releasing stay out of the figure, which leaves the sort alone.
        state.PauseTiming();
        CCArray* a = objs.fill();
        state.ResumeTiming();
        sort(a);
        state.PauseTiming();
        a->release();
        state.ResumeTiming();
    }
}
void BM_SortUsingSelector(benchmark::State& s) { sortBench(s, [](CCArray* a) { a->sortUsingSelector(compare_selector(Keyed::compare)); }); }
void BM_InsertionSortSelector(benchmark::State& s) { sortBench(s, [](CCArray* a) { a->insertionSort(compare_selector(Keyed::compare)); }); }
void BM_MergesortL(benchmark::State& s) { sortBench(s, [](CCArray* a) { a->mergesortLUsingCFuncComparator(compareSlots); }); }
void BM_Qsort(benchmark::State& s) { sortBench(s, [](CCArray* a) { a->qsortUsingCFuncComparator(compareSlots); }); }
BENCHMARK(BM_SortUsingSelector)->Arg(64)->Arg(1024);
BENCHMARK(BM_InsertionSortSelector)->Arg(64)->Arg(1024);
BENCHMARK(BM_MergesortL)->Arg(64)->Arg(1024);
BENCHMARK(BM_Qsort)->Arg(64)->Arg(1024);
}  // namespace
