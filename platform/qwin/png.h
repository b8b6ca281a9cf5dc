// Surfaces as PNG files (8-bit RGB, libpng).
#pragma once

#include "platform/qwin/surface.h"

#include <filesystem>
#include <optional>

// Writes the surface as an 8-bit RGB PNG. The file is written beside its
// target and renamed over it, so a failed write leaves any old file as it
// was. False when the surface is empty or the file cannot be written.
bool write_png(const Surface& surface, const std::filesystem::path& path);

// Reads a PNG of any colour type as an RGB surface (alpha is dropped onto
// black); nothing when the file is unreadable or a side is above
// k_max_surface_side.
std::optional<Surface> read_png(const std::filesystem::path& path);
