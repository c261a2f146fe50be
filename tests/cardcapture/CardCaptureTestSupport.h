/*
 * Test support that redirects process-wide state for the lifetime of a scope object and builds
 * binary plist archives in memory. The constructor points TARVO_CACHE at a new temporary folder
 * before resetting the bundle and localizer; the destructor undoes this. Since the environment and
 * locale are shared by the process, overlapping scopes must end in reverse order.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "resources/BinaryPlistWriter.h"
#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/Locale.h"

namespace tarvo::testing {

// A private caches folder, a fresh bundle and localiser state, and a fixed locale for one test.
class CardCaptureCacheScope {
  public:
    CardCaptureCacheScope() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-cardcapture-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern holds the real folder name
        // afterwards.
        path_ = ::mkdtemp(pattern.data()) ? pattern : "";
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* previous = std::getenv("TARVO_CACHE")) previous_ = previous;
        ::setenv("TARVO_CACHE", path_.c_str(), 1);
        CardCaptureBundle::resetForTesting();
        CardCaptureLocalizer::resetCachesForTesting();
        foundation::Locale::setCurrentForTesting("en_US");
        foundation::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"en-US"});
    }
    ~CardCaptureCacheScope() {
        CardCaptureBundle::resetForTesting();
        CardCaptureLocalizer::resetCachesForTesting();
        foundation::Locale::setCurrentForTesting(std::nullopt);
        foundation::Locale::setPreferredLanguagesForTesting(std::nullopt);
        if (previous_) {
            ::setenv("TARVO_CACHE", previous_->c_str(), 1);
        } else {
            ::unsetenv("TARVO_CACHE");
        }
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder twice.
    CardCaptureCacheScope(const CardCaptureCacheScope&) = delete;
    CardCaptureCacheScope& operator=(const CardCaptureCacheScope&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::optional<std::string> previous_;
};

// An archive of [path, contents] entries, as the build writes it.
inline foundation::Data makeArchive(const std::vector<std::pair<std::string, foundation::Data>>& entries) {
    resources::BinaryPlistWriter writer;
    std::vector<std::size_t> refs;
    // The root array is object 0 and each entry takes three objects: pair, path, contents. Two
    // entries give refs 1 and 4, with the second pair pointing to 5 and 6.
    for (std::size_t i = 0; i < entries.size(); ++i) refs.push_back(1 + 3 * i);
    const std::size_t root = writer.addArray(refs);
    for (const auto& [path, contents] : entries) {
        const std::size_t index = writer.count();
        writer.addArray({index + 1, index + 2});
        writer.addString(path);
        writer.addData(contents);
    }
    return writer.finish(root);
}

}  // namespace tarvo::testing
