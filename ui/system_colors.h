// Colour values as the editor stores them (0x00BBGGRR, or a system-colour code with the top
// bit set) and their conversion to display pixels (0xFFRRGGBB).
#pragma once

#include <QRgb>
#include <cstdint>

namespace quarvel {

// System-colour codes: the top byte set, the low byte the system colour's index.
constexpr std::uint32_t kSystemColorFlag = 0xFF000000u;
constexpr std::uint32_t clAppWorkSpace = kSystemColorFlag | 12;
constexpr std::uint32_t clBtnFace = kSystemColorFlag | 15;
constexpr std::uint32_t clWindow = kSystemColorFlag | 5;
constexpr std::uint32_t clGray = 0x808080;

// Resolves a system colour to the present desktop colour; plain RGB values pass through.
std::uint32_t colorToRGB(std::uint32_t colorValue);

// A colour value as an opaque display pixel: 0x00BBGGRR becomes 0xFFRRGGBB.
QRgb colorToPixel(std::uint32_t colorValue);

}  // namespace quarvel
