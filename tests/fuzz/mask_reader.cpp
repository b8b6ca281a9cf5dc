// Arbitrary bytes as a mask file: the bytes are put on the mask unit as an
// in-memory formatted file and the reader is asked for a few mask numbers
// (as drawing and as message boxes), on a small screen (few pixels to save
// and put back around each message) so that every drawing path runs. Nothing may crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/rdmsk.h"
#include "incl/rdpull.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/shell.h"

namespace {

HeadlessShell& fuzz_shell() {
    static HeadlessShell s;
    return s;
}

bool set_up() {
    if (screen_setup_default(160, 100, 0) != 0) return false;
    set_shell(&fuzz_shell());
    // No files beside the mask: the placement of a picture is not written.
    set_rdmsk_hooks(RdmskHooks{{}, {}, {}, [] {}});
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = set_up();
    if (!ready) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    for (const int32_t n : {1, -1, 0, 12}) {
        std::unique_ptr<RecordFile> file;
        if (RecordFile::open_memory(bytes, Form::Formatted, Access::Sequential, 0, file) != 0) return 0;
        if (attach_unit(unit_mask_files, std::move(file)) != 0) return 0;
        rdmsk_from_unit("FUZZ.MSK", n);
        for (int32_t i = 0; i <= 25; ++i) {
            const Text<80> line = msktxt(i);
            volatile char c = line(1);
            (void)c;
            volatile int32_t v = mskpar(i);
            (void)v;
        }
    }
    clear_rdmsk_calls();
    fuzz_shell().clear_events();
    lmimage_reset();
    return 0;
}
