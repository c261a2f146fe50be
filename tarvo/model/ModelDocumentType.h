#pragma once

#include <cstdint>

#include "tarvo/util/DocumentType.h"

namespace tarvo {

// The row chosen in the card form's document-type list.
struct ModelDocumentType {
    std::int64_t index = 0;

    bool operator==(const ModelDocumentType&) const = default;
};

}  // namespace tarvo
