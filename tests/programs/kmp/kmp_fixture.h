// The fixture of KMP's tests: the thermal screen fixture (a 640 x 350
// screen, the headless shell, a scratch drive C: as the current folder)
// with KMP's mask file and help files, "NAMPR.TXT" naming drive C:, and
// small pairs made through the database unit.
#pragma once

#include <string>
#include <vector>

#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "platform/qwin/png.h"
#include "platform/qwin/screen.h"
#include "platform/win/dospath.h"
#include "programs/kmp/kmp.h"
#include "programs/kmp/kmprout.h"
#include "programs/thermal/kdbase.h"
#include "programs/thermal_screen/screen_fixture.h"

namespace kmp_test {

namespace fs = std::filesystem;
using thermal_screen_test::kBuild;

inline constexpr std::string_view kFolderC = "C:\\SKELDAU\\P14\\";

class KmpTest : public thermal_screen_test::ThermalScreenTest {
protected:
    void SetUp() override {
        ThermalScreenTest::SetUp();
        kmp_reset();
    }
    void TearDown() override {
        set_database_lock_wait(std::chrono::milliseconds(2000));
        ThermalScreenTest::TearDown();
    }
    void kmp_reset() {
        fs::copy_file(thermal_screen_test::kWorkFolder / "kmp.msk", drive_.root() / "kmp.msk",
                      fs::copy_options::overwrite_existing);
        for (const char* ext : {".num", ".hlp"}) {
            fs::copy_file(fs::path((kBuild / "help" / "kmp").string() + ext), drive_.root() / (std::string("kmp") + ext),
                          fs::copy_options::overwrite_existing);
        }
        mpull.help_stem = Text<10>("kmp");
        testfiles::spit(drive_.root() / "NAMPR.TXT", "HAUS\r\nC:\\SKELDAU\\W1\r\n");
        fs::create_directories(drive_.root() / "SKELDAU" / "P14");
        fs::create_directories(drive_.root() / "SKELDAU" / "P1W");
        testfiles::spit(drive_.root() / "SKELDAU" / "P1W" / "PRONAMEW", "");
        kmp_table().reset();
        kmp_drive() = 'C';
        kmp_screen() = KmpScreen{};
    }

    // What a print needs: the print mask file and "STAPCOM" in the work
    // folder, the batch path, and the chain's program end as an exception.
    void print_files() {
        fs::copy_file(thermal_screen_test::kWorkFolder / "KLNAUS.MSK", drive_.root() / "KLNAUS.MSK",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(kBuild / "seed" / "stapcom", drive_.root() / "STAPCOM", fs::copy_options::overwrite_existing);
        Pfads(1, 3, Text<80>("C:\\"));
        throw_on_exit();
    }

    // An entry of one layer (type 2, a wall type) of that name.
    static void add(std::string_view folder, ComponentKind kind, const std::string& name, int32_t layers = 1) {
        ComponentIndexFile r;
        r.name = Text<23>(name);
        r.layers = layers;
        r.first = 1;
        r.type_bits = kind == ComponentKind::windows ? 1 << 6 : 1 << 2;
        std::vector<uint8_t> index(ComponentIndexFile::kRecord);
        r.encode(std::span<uint8_t, ComponentIndexFile::kRecord>(index.data(), ComponentIndexFile::kRecord));
        std::vector<uint8_t> data(ComponentDataFile::kRecord * static_cast<std::size_t>(layers));
        for (int32_t j = 0; j < layers; ++j) {
            ComponentDataFile d;
            d.text = Text<25>("Schicht " + std::to_string(j + 1));
            d.encode(std::span<uint8_t, ComponentDataFile::kRecord>(data.data() + j * ComponentDataFile::kRecord,
                                                                    ComponentDataFile::kRecord));
        }
        ASSERT_EQ(append_record(folder, kind, index, data), 0) << name;
    }
    static void make_pair(std::string_view folder, ComponentKind kind, const std::vector<std::string>& names) {
        ASSERT_EQ(create_pair(folder, kind), 0);
        for (const std::string& n : names) add(folder, kind, n);
    }
    // The names of a pair in index order.
    static std::vector<std::string> names_of(std::string_view folder, ComponentKind kind) {
        std::vector<ComponentIndexFile> entries;
        EXPECT_EQ(list_entries(folder, kind, entries), 0);
        std::vector<std::string> out;
        for (const ComponentIndexFile& e : entries) out.emplace_back(text_trim_right(e.name.view()));
        return out;
    }
    // Every entry of the pair reads whole.
    static void expect_sound(std::string_view folder, ComponentKind kind) {
        std::vector<ComponentIndexFile> entries;
        ASSERT_EQ(list_entries(folder, kind, entries), 0);
        for (std::size_t e = 1; e <= entries.size(); ++e) {
            ComponentEntry out;
            EXPECT_EQ(read_component(folder, kind, static_cast<int32_t>(e), out), 0) << e;
        }
    }
    // The names of the table with their marks ("A", "B*" marked).
    static std::vector<std::string> table() {
        std::vector<std::string> out;
        const KmpTable& t = kmp_table();
        for (int32_t k = 0; k < t.n; ++k) {
            std::string s(text_trim_right(t.names[static_cast<std::size_t>(k)].view()));
            if (t.marks[static_cast<std::size_t>(k)] == 1) s += "*";
            out.push_back(s);
        }
        return out;
    }
    static void mark(const std::vector<int32_t>& entries) {
        for (const int32_t k : entries) kmp_table().marks[static_cast<std::size_t>(k - 1)] = 1;
    }

    // The screen as a picture to be looked at: build/pictures/<name>.png.
    static void save_picture(const std::string& name) {
        const fs::path folder = kBuild / "pictures";
        fs::create_directories(folder);
        EXPECT_TRUE(write_png(*surface(), folder / (name + ".png"))) << name;
    }
};

}  // namespace kmp_test
