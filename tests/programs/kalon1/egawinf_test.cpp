// The whole window kept in image slot 1 around a sub-dialog.
#include "programs/thermal_screen/egawinf.h"

#include "framework/screen/lmimage.h"
#include "framework/screen/lmpaco.h"
#include "kalon1_screen_fixture.h"

namespace kalon1_test {
namespace {

class EgawinfTest : public Kalon1ScreenTest {};

TEST_F(EgawinfTest, SaveAndRestoreTheWindowInSlotOne) {
    Fnw(3, 4, 6, "MASKE ");
    const auto mask = pixels();
    savwin(1);
    // A sub-dialog over the mask that saves and restores the window image of
    // its own (slot 0) in between.
    Lmfill(1, 1, 24, 80, 13);
    Fnw(3, 4, 6, "PANEL ");
    Lmpaco(0);
    Lmpaco(1);
    reswin(1);
    EXPECT_EQ(pixels(), mask);
    EXPECT_EQ(cells(4, 3, 6), "MASKE ");
    EXPECT_EQ(window_image_slot(1), ImageSlot::empty);

    // The slot is free again: a second restore changes nothing.
    Fnw(3, 4, 6, "DANACH");
    const auto after = pixels();
    reswin(1);
    EXPECT_EQ(pixels(), after);
    EXPECT_EQ(cells(4, 3, 6), "DANACH");
}

TEST_F(EgawinfTest, RestoreOfAnEmptySlotChangesNothing) {
    Fnw(3, 4, 6, "MASKE ");
    const auto mask = pixels();
    for (const int32_t mode : {2, 0, 7}) {
        egawinf(mode, 1);
        EXPECT_EQ(pixels(), mask) << mode;
    }
    // Any mode but 1 restores.
    egawinf(1, 1);
    Lmfill(1, 1, 24, 80, 13);
    egawinf(5, 1);
    EXPECT_EQ(pixels(), mask);
}

}  // namespace
}  // namespace kalon1_test
