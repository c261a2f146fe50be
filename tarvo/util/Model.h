#pragma once

#include <optional>
#include <string_view>

namespace tarvo {

// Device models the layout code tells apart, each with its display name as raw value.
enum class Model {
    simulator,
    iPod1,
    iPod2,
    iPod3,
    iPod4,
    iPod5,
    iPad2,
    iPad3,
    iPad4,
    iPad5,
    iPhone4,
    iPhone4S,
    iPhone5,
    iPhone5S,
    iPhone5C,
    iPadMini1,
    iPadMini2,
    iPadMini3,
    iPadAir1,
    iPadAir2,
    iPadPro9_7,
    iPadPro9_7_cell,
    iPadPro12_9,
    iPadPro12_9_cell,
    iPadPro2_12_9,
    iPadPro2_12_9_cell,
    iPhone6,
    iPhone6plus,
    iPhone6S,
    iPhone6Splus,
    iPhoneSE,
    iPhone7,
    iPhone7plus,
    iPhone8,
    iPhone8plus,
    iPhoneX,
    unrecognized,
};

// The display name, e.g. "iPhone 6 Plus" or "simulator/sandbox".
std::string_view rawValue(Model model);

// The model whose display name equals the text exactly, else none.
std::optional<Model> modelFromRawValue(std::string_view raw);

// The model of a hardware identifier ("iPhone10,3", "x86_64", ...); none when the table lacks it.
std::optional<Model> modelForIdentifier(std::string_view identifier);

}  // namespace tarvo
