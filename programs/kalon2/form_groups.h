// The row groups of the paged form tables, shared by the form-sheet data
// file (wform.h) and the certificate fillers (kaloa_n.h): the surfaces or
// components of each group of rows, and the paging. Page p (from 0) takes
// members p r + 1 to p r + r of a group of r rows; a further page follows
// while any group holds more members.
#pragma once

#include <cstdint>
#include <vector>

struct FormGroup {
    int32_t rows = 0;
    std::vector<int32_t> members;
    // Member of row r (0-based) on page p, or 0 when the row is empty.
    int32_t at(int32_t page, int32_t r) const {
        const std::size_t n = static_cast<std::size_t>(page * rows + r);
        return page >= 0 && n < members.size() ? members[n] : 0;
    }
};

// The number of pages the groups fill (at least 1).
int32_t form_page_count(const std::vector<FormGroup>& groups);

// The surface table of normal internal temperatures (24 rows): walls,
// types 3/6/7, types 2/9/10 (four rows each), type 8, type 4, and the
// windows of orientation 1; 2, 6; 3, 5, 7, 9; 4, 8 (two rows each).
std::vector<FormGroup> surface_table_groups();
// Whether the rows of group g carry a note for a surface class other than 1
// (walls and windows).
bool surface_group_noted(std::size_t g);
// The surface table of low internal temperatures (20 rows): walls, types
// 3/6/7, types 2/9/10 (four rows each), type 8, type 4 (two rows each), and
// the windows of any orientation (four rows).
std::vector<FormGroup> low_surface_table_groups();
// The component table (24 rows) by flag word 2: bit 0x4; 0x80, 0x100 or
// 0x200; 0x8, 0x10, 0x20 or 0x400 (four rows each); transparent components
// (0x40) of sub-kind 41, 42, 44, 43 (three rows each).
std::vector<FormGroup> component_table_groups();

// The component of surface i when it is in the component list, else 0.
int32_t form_component_of_surface(int32_t i);
