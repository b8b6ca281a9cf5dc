// 10,000 keys replayed into a text field and into a number field: each key
// is posted into the event record, read by the field's edit loop, entered
// and the field redrawn on the surface and in the cell shadow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/input/alfein.h"
#include "framework/input/lmpull.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/lmstat.h"
#include "framework/input/numein.h"
#include "framework/input/qwpump.h"
#include "incl/loadmenu.h"
#include "incl/mskcom.h"
#include "incl/skd_mqw.h"
#include "platform/qwin/events.h"
#include "platform/qwin/headless_shell.h"

namespace {

// Measures the edit loops behind Alfein and Numein on a fixed list of 10,000 keys. A Replay owns
// the list and hands out one key per call of the event source, and each benchmark rewinds it
// before opening the field so that every iteration sees the same keys. Enter as the last key is
// what ends the field, so the length of the list and its last entry belong together. The event
// record, screen, shell and clock are global, so only one Replay may be alive at a time.
constexpr int32_t key_count = 10000;

struct Key {
    int32_t scan, character, kind, ready;
};

// The cast through unsigned char keeps codes above 127 positive where char is signed.
constexpr Key character(char c) { return {0, static_cast<unsigned char>(c), event_kind_character, ready_char}; }
constexpr Key home{71, 36, event_kind_extended, ready_key_down};
constexpr Key backspace{14, 8, event_kind_character, ready_char};
constexpr Key enter{28, 13, event_kind_character, ready_char};

// The keys of one run, ended by Enter.
std::vector<Key> text_keys() {
    std::vector<Key> keys;
    while (static_cast<int32_t>(keys.size()) < key_count - 1) {
        // size() is read before the push, so the letter follows from the list position. A Home
        // takes each later position divisible by 20: after the first 20 letters it is keys[20],
        // and keys[21] is 'v'.
        keys.push_back(character(static_cast<char>('a' + keys.size() % 26)));
        if (keys.size() % 20 == 0) keys.push_back(home);
    }
    keys.resize(key_count - 1);
    keys.push_back(enter);
    return keys;
}

std::vector<Key> number_keys() {
    std::vector<Key> keys;
    while (static_cast<int32_t>(keys.size()) < key_count - 1) {
        for (char c : {'1', '2', '3', '4', '.', '5', '6'}) keys.push_back(character(c));
        for (int32_t i = 0; i < 7; ++i) keys.push_back(backspace);
    }
    // A round is 14 keys, so 715 rounds give 10,010; the cut to 9,999 leaves 1, 2, 3 as the last
    // keys before Enter.
    keys.resize(key_count - 1);
    keys.push_back(enter);
    return keys;
}

class Replay {
public:
    explicit Replay(std::vector<Key> keys) : keys_(std::move(keys)) {
        skd_mqw.reset();
        mskcom.reset();
        loadmenu.reset();
        lmpull_reset();
        posted_events().reset();
        screen_setup_default(640, 350, 0);
        set_shell(&shell_);
        set_lmtime_clock([] { return ClockReading{9, 5, 3, 7, 3, 2024}; });
        // The source captures this, so the Replay must stay in place until its destructor has
        // removed the source. False means the list is used up.
        posted_events().set_source([this] {
            if (next_ >= keys_.size()) return false;
            const Key& k = keys_[next_++];
            posted_events().post(k.scan, k.character, k.kind, k.ready);
            return true;
        });
    }
    ~Replay() {
        posted_events().set_source(nullptr);
        set_shell(nullptr);
        set_lmtime_clock({});
    }
    void rewind() { next_ = 0; }

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    HeadlessShell shell_;
};

void keys_into_text_field(benchmark::State& state) {
    Replay replay(text_keys());
    Text<40> result;
    for (auto _ : state) {
        replay.rewind();
        // Starts at -1 so that a call which leaves it unset is not taken for Enter, which is 0.
        int32_t end = -1;
        const int32_t col = 10, row = 5, len = 40, flag = 2;
        Alfein(col, row, len, "Wand", "", end, flag, result);
        if (end != 0) state.SkipWithError("the field did not end with Enter");
        benchmark::DoNotOptimize(result.data());
    }
    // The inverted rate is time / (iterations * 10,000), the seconds per key: 20 ms an iteration
    // shows as 2 us.
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(key_count),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(keys_into_text_field)->Unit(benchmark::kMillisecond);

void keys_into_number_field(benchmark::State& state) {
    Replay replay(number_keys());
    for (auto _ : state) {
        replay.rewind();
        int32_t end = -1;
        float result = 0.0f;
        const int32_t col = 10, row = 7, len = 5, flag = 2;
        // The limits are so wide that no number typed here can fall outside them.
        const float value = 3.25f, reset = 0.0f, lower = -1.0e30f, upper = 1.0e30f;
        Numein(col, row, len, "F12.2", value, reset, end, flag, result, lower, upper);
        if (end != 0) state.SkipWithError("the field did not end with Enter");
        benchmark::DoNotOptimize(result);
    }
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(key_count),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(keys_into_number_field)->Unit(benchmark::kMillisecond);

}  // namespace
