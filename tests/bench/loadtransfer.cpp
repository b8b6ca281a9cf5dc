// The position choice list (its first list over 200 positions, a page
// turn), the free reference numbers of a table of 10,000 entries, reading
// and writing 1,000 bindings, and the listing of 100 taken-over loads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "framework/files/pathtab.h"
#include "framework/files/units.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lw_outq.h"
#include "framework/project/lmlast.h"
#include "incl/comdru.h"
#include "incl/compos.h"
#include "incl/loadbind.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "platform/trandat/trandat.h"
#include "platform/win/codepage.h"
#include "platform/win/dospath.h"

namespace {

namespace fs = std::filesystem;

// Ends in a backslash because file names are appended to it directly.
const std::string kPlan = "C:\\SKELDAU\\W1\\D1\\";

// The temporary stream is closed at the end of the statement, so the file is complete on return;
// binary mode keeps the \r\n pairs as given.
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

// A drive C: of one project under the temp folder: 200 listed positions,
// position 5 exporting 100 reactions, the print mask file.
struct Drive {
    // Each Drive of one process gets the same folder name, so only one may exist at a time; the
    // destructor clears the folder for the next.
    fs::path root = fs::temp_directory_path() / ("bench_lw_" + std::to_string(::getpid()));
    Drive() {
        fs::create_directories(root / "SKELDAU" / "P1W");
        fs::create_directories(root / "SKELDAU" / "W1" / "D1");
        // The mapping has to stand before LoadSerializeData below, which is given a DOS path on
        // C:, while spit writes through the real path.
        dos_clear_drives();
        dos_set_drive('C', root);
        dos_set_current('C', "\\SKELDAU\\P1W\\");
        set_path_entry(2, kPlan);
        const fs::path plan = root / "SKELDAU" / "W1" / "D1";
        spit(root / "SKELDAU" / "P1W" / "NAMPR.TXT", kPlan + "\r\n");
        spit(plan / "STEUERN", "  10\r\n");
        std::string positn, plann;
        for (int32_t n = 1; n <= 200; ++n) {
            std::string name = "POSITION " + std::to_string(n);
            // POSITN has fixed records of 30 characters without line ends, so each name is padded;
            // 200 names give 6,000 bytes.
            name.resize(30, ' ');
            positn += name;
            std::string rec(400, ' ');
            rec[6] = '1';
            // Sixteen characters replace sixteen, so the record stays 400 long and the next one
            // starts at a multiple of 400.
            rec.replace(345, 16, name.substr(0, 16));
            plann += rec;
        }
        spit(plan / "POSITN", positn);
        spit(plan / "PLANN", plann);

        LoadData h;
        LoadAllocData(0, 1, 1, h);
        LoadAllocReaction(0, 0, 100, h);
        LoadSetSupportName(0, "Lager A", h);
        LoadSetLoadName(0, "Eigengewicht", h);
        for (int32_t r = 0; r < 100; ++r) {
            LoadSetReactionName(0, 0, r, 1, "R" + std::to_string(r), h);
            LoadSetReactionValue(0, 0, r, 1.5 * r, h);
        }
        LoadSerializeData(0, kPlan + "dat0005.017", h);
        LoadFreeData(h);

        // The mask is found relative to this source file. Its UTF-8 lines are turned into the DOS
        // code page, and getline drops the \n, so each line end is put back as \r\n.
        std::ifstream in(fs::path(__FILE__).parent_path() / "../../data/install/SKELDAU/DRURZ.MSK", std::ios::binary);
        std::string mask, line;
        while (std::getline(in, line)) mask += utf8_to_dos(line) + "\r\n";
        spit(root / "SKELDAU" / "DRURZ.MSK", mask);
    }
    ~Drive() {
        close_all_units();
        dos_clear_drives();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// A table of S x L x R entries, the first `bound` of them bound to
// reactions of position 5.
void table(int32_t s, int32_t l, int32_t r, int32_t bound) {
    // The area is cleared first, then laid out as s * l * r entries; bound must not exceed that
    // product, as the loop indexes the records without a check.
    loadbind_area.reset();
    Lwbind(0, s, l, r);
    for (int32_t e = 0; e < bound; ++e) {
        BindRecord& rec = loadbind_area.record[static_cast<std::size_t>(e)];
        // References count from 1 and reactions from 0, and the reactions repeat after the 100
        // that position 5 exports: entry 150 gets reference 151 and reaction 50.
        rec.reference = e + 1;
        rec.src_reaction = e % 100;
        rec.factor = 1.25;
        loadbind_area.source_path[static_cast<std::size_t>(e)] = Text<kLoadPathLen>(kPlan + "dat0005.016");
    }
}

void position_list_first(benchmark::State& state) {
    Drive drive;
    mskcom.row = 5;
    mskcom.first_column = 10;
    mskcom.last_column = 15;
    for (auto _ : state) {
        // The list state is cleared and the text filled anew in each iteration, so every call is a
        // first one. The six characters match columns 10 to 15 set above.
        mpull.reset();
        std::string text = "L     ";
        int32_t answer = 0;
        Lmlast(std::span<char>(text.data(), text.size()), 6, answer);
        if (answer != 1 || mpull.total != 200) state.SkipWithError("no list");
    }
}
BENCHMARK(position_list_first)->Unit(benchmark::kMillisecond);

void position_list_page(benchmark::State& state) {
    Drive drive;
    mskcom.row = 5;
    mskcom.first_column = 10;
    mskcom.last_column = 15;
    mpull.reset();
    std::string text = "L     ";
    int32_t answer = 0;
    Lmlast(std::span<char>(text.data(), text.size()), 6, answer);
    for (auto _ : state) {
        // Set again before each call so that every iteration shows the same last page: ten entries
        // from 191, so value[9] has to be 191 + 9 = 200.
        mpull.scroll_state = 2;
        mpull.first_visible = 191;
        Lmlast(std::span<char>(text.data(), text.size()), 6, answer);
        if (answer != 1 || mpull.value[9] != 200.0f) state.SkipWithError("no page");
    }
}
BENCHMARK(position_list_page)->Unit(benchmark::kMicrosecond);

void free_references(benchmark::State& state) {
    Drive drive;
    table(10, 10, 100, 0);
    // Positive and negative references alternate: entries 0, 1, 2, 3 get 1, -1, 2, -2. The last
    // entry is left as table() made it.
    for (std::size_t e = 0; e + 1 < loadbind_area.record.size(); ++e)
        loadbind_area.record[e].reference = e % 2 == 0 ? static_cast<int32_t>(e / 2 + 1) : -static_cast<int32_t>(e / 2 + 1);
    for (auto _ : state) {
        int32_t n = 0, p = 0;
        Numfre(n, p);
        benchmark::DoNotOptimize(n + p);
    }
}
BENCHMARK(free_references)->Unit(benchmark::kMicrosecond);

void binding_file(benchmark::State& state) {
    Drive drive;
    compos.number = 3;
    for (auto _ : state) {
        state.PauseTiming();
        // Filled anew outside the timing, so each round starts from the same 1,000 bindings.
        table(10, 10, 10, 1000);
        state.ResumeTiming();
        Lbakt(3);
        Lbakt(1);
        // The last of the 10 * 10 * 10 entries was given reference 1000 by table(), so this value
        // shows that the bindings came through both calls.
        if (Lwref(10, 10, 10) != 1000) state.SkipWithError("not read back");
    }
    Lwakt();
}
BENCHMARK(binding_file)->Unit(benchmark::kMillisecond);

void listing(benchmark::State& state) {
    Drive drive;
    table(1, 1, 100, 100);
    const fs::path out = drive.root / "liste.txt";
    for (auto _ : state) {
        // lw_outq is handed no unit, so the list unit is opened before it and closed after it in
        // each round; both are part of the measured time.
        open_unit(comdru.list_unit, out, OpenStatus::Unknown, Form::Formatted, Access::Sequential, 0);
        int32_t count = 0;
        lw_outq(count, 0);
        close_unit(comdru.list_unit);
        if (count != 100) state.SkipWithError("not listed");
    }
    Lwakt();
}
BENCHMARK(listing)->Unit(benchmark::kMillisecond);

}  // namespace
