// Arbitrary bytes as a mask number and a mask file: the first byte is the
// mask number (signed, so that message boxes, mask 0 and missing masks are
// all asked for), the rest is put on the mask unit as an in-memory formatted
// file, on a small screen (few pixels to save and put back around each
// message) so that every drawing path runs. Nothing may crash, hang or read
// outside a buffer.
//
// The screen and its fonts are set up once per process, before the first
// input: fontconfig's caches live for the process and are not a leak of the
// reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <sanitizer/lsan_interface.h>

#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/screen/lmimage.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/rdmsk.h"
#include "incl/rdpull.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/shell.h"

namespace {

HeadlessShell& fuzz_shell() {
    static HeadlessShell s;
    return s;
}

bool ready = false;

bool set_up() {
    if (screen_setup_default(160, 100, 0) != 0) return false;
    set_shell(&fuzz_shell());
    // No files beside the mask: the placement of a picture is not written.
    set_rdmsk_hooks(RdmskHooks{{}, {}, {}, [] {}});
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __lsan_disable();
    ready = set_up();
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!ready || size == 0) return 0;
    const int32_t number = static_cast<int8_t>(data[0]);
    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::unique_ptr<RecordFile> file;
    if (RecordFile::open_memory(bytes, Form::Formatted, Access::Sequential, 0, file) != 0) return 0;
    if (attach_unit(unit_mask_files, std::move(file)) != 0) return 0;
    rdmsk_from_unit("FUZZ.MSK", number);
    for (int32_t i = 0; i <= 25; ++i) {
        const Text<80> line = msktxt(i);
        volatile char c = line(1);
        (void)c;
        volatile int32_t v = mskpar(i);
        (void)v;
    }
    clear_rdmsk_calls();
    fuzz_shell().clear_events();
    lmimage_reset();
    return 0;
}
