// Arbitrary bytes read as an unformatted sequential file, as a text file and
// as a direct-access file: every read must end in a status, never a crash,
// a hang or a block beyond the record limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/files/recfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::unique_ptr<RecordFile> f;

    if (RecordFile::open_memory(bytes, Form::Unformatted, Access::Sequential, 0, f) == iostat::ok) {
        std::vector<uint8_t> rec;
        // Every good read consumes at least the two length bytes, so the loop ends.
        for (std::size_t n = 0; n <= size; ++n) {
            (void)f->at_end();
            const int32_t st = f->read_record(rec);
            if (st != iostat::ok) break;
            RecordCursor c(rec);
            int32_t i = 0;
            float r = 0;
            std::string t;
            while (c.get_i32(i) == iostat::ok && c.get_f32(r) == iostat::ok && c.get_text(t, 3) == iostat::ok) {
            }
        }
        // Writing after whatever was read must leave a readable file.
        if (f->write_record(bytes) == iostat::ok && f->rewind() == iostat::ok) {
            for (std::size_t n = 0; n <= size + 1; ++n)
                if (f->read_record(rec) != iostat::ok) break;
        }
    }
    if (RecordFile::open_memory(bytes, Form::Unformatted, Access::Append, 0, f) == iostat::ok)
        (void)f->write_record(std::vector<uint8_t>(3, 'x'));

    if (RecordFile::open_memory(bytes, Form::Formatted, Access::Sequential, 0, f) == iostat::ok) {
        std::string line;
        for (std::size_t n = 0; n <= size; ++n)
            if (f->read_line(line, 80) != iostat::ok) break;
    }

    if (size > 0) {
        const int32_t reclen = 1 + data[0] % 64;
        if (RecordFile::open_memory(bytes, Form::Unformatted, Access::Direct, reclen, f) == iostat::ok) {
            std::vector<uint8_t> rec;
            while (!f->at_end())
                if (f->read_record(rec) != iostat::ok) break;
        }
    }
    return 0;
}
