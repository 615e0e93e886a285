#pragma once
#include <array>
#include <cstdint>

// A colour as the stored value 0x00BBGGRR: red in the lowest byte.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr int RedOf(ColorRef c) { return c & 0xFF; }
constexpr int GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }

// The eight lecture colours, chosen by colorIndex mod 8, and silver, the
// background of the timetable's day columns.
struct LecturePalette {
    static constexpr int kLectureColours = 8;
    static constexpr int kSilverIndex = 8;
    static constexpr std::array<ColorRef, 9> kColours = {
        0xFFFFFF, // white
        0xA0A0A0, // grey
        0xA0A0FF, // light red
        0xA0FFA0, // light green
        0xFFA0A0, // light blue
        0xA0FFFF, // light yellow
        0xFFA0FF, // light magenta
        0xFFFFA0, // light cyan
        0xC0C0C0, // silver
    };

    // palette[colorIndex mod 8]; a negative index wraps to its non-negative remainder.
    static constexpr ColorRef Entry(int colorIndex)
    {
        return kColours[static_cast<std::size_t>(((colorIndex % 8) + 8) % 8)];
    }
    static constexpr ColorRef Silver() { return kColours[kSilverIndex]; }
};
