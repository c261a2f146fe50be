/*
 * Translates between Model values, display names and hardware identifiers through two constant
 * tables, each searched from the front. Names are found by the enumerator's numeric value, which
 * ties their order to the declaration of Model. Several identifiers may share one model, so an
 * identifier cannot be recovered from a model.
 */
#include "tarvo/util/Model.h"

#include <array>
#include <utility>

namespace tarvo {

namespace {

// Entry i names the enumerator with value i: simulator is 0, iPhone6 is 26 and unrecognized is 36,
// the last of the 37. A new model needs its name at the same place in this list, or the names
// after it shift. One name too few still compiles and leaves an empty last entry.
constexpr std::array<std::string_view, 37> kRawValues = {
    "simulator/sandbox",
    "iPod 1",
    "iPod 2",
    "iPod 3",
    "iPod 4",
    "iPod 5",
    "iPad 2",
    "iPad 3",
    "iPad 4",
    "iPad 5",
    "iPhone 4",
    "iPhone 4S",
    "iPhone 5",
    "iPhone 5S",
    "iPhone 5C",
    "iPad Mini 1",
    "iPad Mini 2",
    "iPad Mini 3",
    "iPad Air 1",
    "iPad Air 2",
    "iPad Pro 9.7\"",
    "iPad Pro 9.7\" cellular",
    "iPad Pro 12.9\"",
    "iPad Pro 12.9\" cellular",
    "iPad Pro 2 12.9\"",
    "iPad Pro 2 12.9\" cellular",
    "iPhone 6",
    "iPhone 6 Plus",
    "iPhone 6S",
    "iPhone 6S Plus",
    "iPhone SE",
    "iPhone 7",
    "iPhone 7 Plus",
    "iPhone 8",
    "iPhone 8 Plus",
    "iPhone X",
    "?unrecognized?",
};

// The numbers in an identifier do not follow the model name: "iPhone7,2" is iPhone6 and
// "iPhone7,1" is iPhone6plus. No row gives unrecognized; the caller chooses that for a miss.
constexpr std::pair<std::string_view, Model> kIdentifiers[] = {
    {"i386", Model::simulator},
    {"x86_64", Model::simulator},
    {"iPod1,1", Model::iPod1},
    {"iPod2,1", Model::iPod2},
    {"iPod3,1", Model::iPod3},
    {"iPod4,1", Model::iPod4},
    {"iPod5,1", Model::iPod5},
    {"iPad2,1", Model::iPad2},
    {"iPad2,2", Model::iPad2},
    {"iPad2,3", Model::iPad2},
    {"iPad2,4", Model::iPad2},
    {"iPad3,1", Model::iPad3},
    {"iPad3,2", Model::iPad3},
    {"iPad3,3", Model::iPad3},
    {"iPad3,4", Model::iPad4},
    {"iPad3,5", Model::iPad4},
    {"iPad3,6", Model::iPad4},
    {"iPad6,12", Model::iPad5},
    {"iPhone3,1", Model::iPhone4},
    {"iPhone3,2", Model::iPhone4},
    {"iPhone3,3", Model::iPhone4},
    {"iPhone4,1", Model::iPhone4S},
    {"iPhone5,1", Model::iPhone5},
    {"iPhone5,2", Model::iPhone5},
    {"iPhone6,1", Model::iPhone5S},
    {"iPhone6,2", Model::iPhone5S},
    {"iPhone5,3", Model::iPhone5C},
    {"iPhone5,4", Model::iPhone5C},
    {"iPad2,5", Model::iPadMini1},
    {"iPad2,6", Model::iPadMini1},
    {"iPad2,7", Model::iPadMini1},
    {"iPad4,4", Model::iPadMini2},
    {"iPad4,5", Model::iPadMini2},
    {"iPad4,6", Model::iPadMini2},
    {"iPad4,7", Model::iPadMini3},
    {"iPad4,8", Model::iPadMini3},
    {"iPad4,9", Model::iPadMini3},
    {"iPad4,2", Model::iPadAir1},
    {"iPad5,4", Model::iPadAir2},
    {"iPad6,3", Model::iPadPro9_7},
    {"iPad6,4", Model::iPadPro9_7_cell},
    {"iPad6,7", Model::iPadPro12_9},
    {"iPad6,8", Model::iPadPro12_9_cell},
    {"iPad7,1", Model::iPadPro2_12_9},
    {"iPad7,2", Model::iPadPro2_12_9_cell},
    {"iPhone7,2", Model::iPhone6},
    {"iPhone7,1", Model::iPhone6plus},
    {"iPhone8,1", Model::iPhone6S},
    {"iPhone8,2", Model::iPhone6Splus},
    {"iPhone8,4", Model::iPhoneSE},
    {"iPhone9,1", Model::iPhone7},
    {"iPhone9,3", Model::iPhone7},
    {"iPhone9,2", Model::iPhone7plus},
    {"iPhone9,4", Model::iPhone7plus},
    {"iPhone10,1", Model::iPhone8},
    {"iPhone10,4", Model::iPhone8},
    {"iPhone10,2", Model::iPhone8plus},
    {"iPhone10,5", Model::iPhone8plus},
    {"iPhone10,3", Model::iPhoneX},
    {"iPhone10,6", Model::iPhoneX},
};
// Changes together with the rows, so a row lost by accident stops the build.
static_assert(std::size(kIdentifiers) == 60);

}  // namespace

// The index is not checked, so the argument must be a declared enumerator. The view points at a
// string literal and stays valid for the whole run.
std::string_view rawValue(Model model) {
    return kRawValues[static_cast<std::size_t>(model)];
}

// Reverses rawValue by turning the matching index back into an enumerator, which works because the
// names are distinct. "?unrecognized?" gives unrecognized, while an unlisted text gives none.
std::optional<Model> modelFromRawValue(std::string_view raw) {
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (kRawValues[i] == raw) return static_cast<Model>(i);
    }
    return std::nullopt;
}

std::optional<Model> modelForIdentifier(std::string_view identifier) {
    for (const auto& [name, model] : kIdentifiers) {
        if (name == identifier) return model;
    }
    return std::nullopt;
}

}  // namespace tarvo
