// KMP's main screen through the headless shell: the first kind with a
// pair, the list with its marks, the kind buttons, the erase and the
// resume from "status.tmp".
#include <gtest/gtest.h>

#include "kmp_fixture.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmp.h"

namespace kmp_test {
namespace {

using MainScreen = KmpTest;

TEST_F(MainScreen, StartsOnTheWallsWithTheDriveLine) {
    make_pair(kFolderC, ComponentKind::walls, {"WAND NORD", utf8_to_dos("WAND SÜD"), "INNENWAND"});
    run_screen("key Esc", {{0, [&] {
                   EXPECT_EQ(shown(5, 32, 13), "LAUFWERK :  C");
                   EXPECT_EQ(shown(12, 29, 23), "WAND SÜD");
                   save_picture("kmp_main");
               }}},
               [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(kmp_screen().kind, 1);
    EXPECT_EQ(table().size(), 3u);
}

TEST_F(MainScreen, TwoMarkedAreErasedAfterTheQuestions) {
    make_pair(kFolderC, ComponentKind::walls, {"A", "B", "C", "D"});
    run_screen("click 11 35\nclick 13 35\nkey alt+L\nkey Enter\nkey Enter\nkey Enter\nkey Esc",
               {{3, [&] { save_picture("kmp_erase_box"); }}, {4, [&] { save_picture("kmp_erase_box2"); }}},
               [] { Kmp1(Text<5>("4.10a")); });
    EXPECT_EQ(names_of(kFolderC, ComponentKind::walls), (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(table(), (std::vector<std::string>{"B", "D"}));
    expect_sound(kFolderC, ComponentKind::walls);
}

}  // namespace
}  // namespace kmp_test
