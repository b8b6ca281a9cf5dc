// Work files "ARB1" of every version, built item by item as each version
// lays them out, and framed by hand as unformatted sequential files (0x4B,
// segments of at most 128 bytes between two equal length bytes, 0x81 on a
// full segment that is followed by another, the end mark 0x82). Nothing here
// goes through the loader's or the writer's code or the record layer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "incl/kalo.h"

namespace workfile_test {

using Bytes = std::vector<uint8_t>;

// The items of one record, little-endian, texts blank-padded to their width.
struct Items {
    Bytes b;
    void i32(int32_t v);
    void i16(int16_t v);
    void f32(float v);
    void u8(uint8_t v);
    void text(std::string_view t, std::size_t width);
};

// The whole file of the records.
Bytes frame(const std::vector<Bytes>& records);

// The records of area k as a file of the given version (0 to 12) holds
// them; word 90 is written as it stands in k.
std::vector<Bytes> records_of_version(const KALO& k, int32_t version);

// What an area holds before anything is loaded into it: zeros, blanks, the
// default climate and period hours for every component.
KALO empty_area();

}  // namespace workfile_test
