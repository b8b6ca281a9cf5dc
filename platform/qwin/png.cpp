/*
 * Moves a Surface to and from disk through libpng's simplified png_image interface, which keeps
 * the whole transfer in one stack struct that must be zeroed and given its version first. Writing
 * fills a neighbouring temporary file and renames it when complete. Reading decodes into an Image
 * and copies that onto a fresh Surface.
 */
#include "platform/qwin/png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <system_error>

bool write_png(const Surface& surface, const std::filesystem::path& path) {
    if (surface.width() <= 0 || surface.height() <= 0) return false;
    std::filesystem::path part = path;
    // Appended to the full name, "a.png" giving "a.png.part", so both lie in one directory and the
    // rename need not cross file systems.
    part += ".part";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, part.c_str(), 0, surface.pixels().data(),
                                            surface.width() * 3, nullptr) != 0;
    png_image_free(&image);
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

std::optional<Surface> read_png(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Checked before the pixel buffer is sized, so a header claiming huge sides costs no memory.
    if (image.width == 0 || image.height == 0 || image.width > k_max_surface_side ||
        image.height > k_max_surface_side) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which computes the byte count from the format as well as the
    // sides.
    image.format = PNG_FORMAT_RGB;
    Image pixels;
    pixels.width = static_cast<int32_t>(image.width);
    pixels.height = static_cast<int32_t>(image.height);
    pixels.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const png_color black{0, 0, 0};
    if (png_image_finish_read(&image, &black, pixels.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    png_image_free(&image);
    if (!pixels.valid()) return std::nullopt;
    Surface s(pixels.width, pixels.height);
    s.put_image(0, 0, pixels, PutMode::copy);
    return s;
}
