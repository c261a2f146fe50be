#include "tarvo/model/CanonicalText.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace tarvo::model_detail {

namespace {
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

std::string canonicalForm(std::string_view text) {
    // glib stops at a NUL byte, so text holding one is kept as it is.
    if (isAscii(text) || text.find('\0') != std::string_view::npos) return std::string(text);
    std::unique_ptr<gchar, decltype(&g_free)> composed(
        g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFC), &g_free);
    if (!composed) return std::string(text);
    return std::string(composed.get());
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false;
    return canonicalForm(a) == canonicalForm(b);
}

}  // namespace tarvo::model_detail
