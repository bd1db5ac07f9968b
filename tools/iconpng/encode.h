// encode.h - the icon tool's encoder: an ICON resource as a PNG file.
#pragma once

#include "resources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace iconpng {

// The icon magnified by scale (each pixel a scale x scale square, no
// smoothing) as an 8-bit RGBA PNG: colour-table entries opaque, the
// transparent index (and any index past the table) as transparent black.
// False, with libpng's reason in error, when it cannot be encoded.
bool EncodeIconPng(const win16::ImageResource &image, int scale,
                   std::vector<uint8_t> &png, std::string &error);

// An icon file (.ico) that holds the one PNG image png, width x height
// pixels (at most 256 each), as browsers take for a page's favicon.
std::vector<uint8_t> WrapPngInIco(const std::vector<uint8_t> &png, int width,
                                  int height);

} // namespace iconpng
