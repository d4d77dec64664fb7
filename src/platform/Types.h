#pragma once

#include <cstdint>

// The plain types that the system's logic shares with the platform layer.

// A colour as the screen gives it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

// The colour of a point that cannot be read (off the screen).
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr unsigned GetRValue(COLORREF c) { return c & 0xFF; }
inline constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
inline constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// A point in screen (device) pixels.
struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

// A rectangle in screen pixels: left and top inside, right and bottom outside.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};
