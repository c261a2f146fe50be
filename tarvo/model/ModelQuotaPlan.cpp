#include "tarvo/model/ModelQuotaPlan.h"

#include <algorithm>

#include "tarvo/model/CanonicalText.h"

namespace tarvo {

namespace {
// A text map as the plan lists need it: keys compared by canonical equivalence, the first spelling of a
// key kept, the last value set winning, read back sorted by key.
class SortedTextMap {
  public:
    void set(const std::string& key, const std::string& value) {
        auto canonical = model_detail::canonicalForm(key);
        for (auto& entry : entries_) {
            if (entry.canonicalKey == canonical) {
                entry.pair.value = value;
                return;
            }
        }
        entries_.push_back({std::move(canonical), {key, value}});
    }

    std::vector<KeyValue> sortedPairs() && {
        // Keys are unique, so the key alone decides the order; code-point order of the composed forms.
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.canonicalKey < b.canonicalKey; });
        std::vector<KeyValue> pairs;
        pairs.reserve(entries_.size());
        for (auto& entry : entries_) pairs.push_back(std::move(entry.pair));
        return pairs;
    }

  private:
    struct Entry {
        std::string canonicalKey;
        KeyValue pair;
    };
    std::vector<Entry> entries_;
};

std::string keyAt(const std::vector<KeyValue>& pairs, std::int64_t index) {
    // Callers pass rows they took from the same list; anything else gives empty text, never a crash.
    if (index < 0 || static_cast<std::uint64_t>(index) >= pairs.size()) return {};
    return pairs[static_cast<std::size_t>(index)].key;
}
}  // namespace

std::vector<KeyValue> ModelQuotaPlan::getPlanes() const {
    SortedTextMap map;
    map.set("0", "Forma de Pago");
    if (planes) {
        for (const auto& element : *planes) map.set(element.idPlan, element.namePlan);
    }
    return std::move(map).sortedPairs();
}

std::vector<KeyValue> ModelQuotaPlan::getCuotas(const std::string& idPlan) const {
    SortedTextMap map;
    if (planes) {
        for (const auto& element : *planes) {
            if (model_detail::canonicallyEqual(element.idPlan, idPlan))
                map.set(element.idQuota, element.nameQuota);
        }
    }
    return std::move(map).sortedPairs();
}

std::string ModelQuotaPlan::getKey(std::int64_t index) const {
    return keyAt(getPlanes(), index);
}

std::string ModelQuotaPlan::getQuotaKey(const std::string& idPlan, std::int64_t index) const {
    return keyAt(getCuotas(idPlan), index);
}

}  // namespace tarvo
