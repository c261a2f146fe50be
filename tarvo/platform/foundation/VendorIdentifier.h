#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace tarvo::foundation {

// A UUID text that stays the same for this installation: kept in the data folder, made on the first
// read. Absent when it cannot be kept, or when a test says so.
class VendorIdentifier {
  public:
    static VendorIdentifier& shared();

    std::optional<std::string> value() const;
    // A test's value (possibly none) in place of the stored one.
    void setOverride(std::optional<std::string> identifier);
    // Drops a value set by a test; the stored one is used again.
    void clearOverride();

  private:
    VendorIdentifier() = default;

    mutable std::mutex mutex_;
    std::optional<std::optional<std::string>> override_;
};

}  // namespace tarvo::foundation
