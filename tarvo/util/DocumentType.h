#pragma once

namespace tarvo {

// Identity document kinds, in the order of the document-type list.
enum class DocumentType {
    DNI,
    CARNET_EXT,
    PASAPORTE,
    P_NAC,
    RUC,
    OTROS,
};

}  // namespace tarvo
