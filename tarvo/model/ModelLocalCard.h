#pragma once

#include <string>

namespace tarvo {

// One entry of the local card-token store as an object: a card token and its security token.
class ModelLocalCard {
  public:
    ModelLocalCard() = default;
    ModelLocalCard(std::string token, std::string securityToken)
        : token(std::move(token)), securityToken(std::move(securityToken)) {}

    std::string token;
    std::string securityToken;
};

// The same entry as a value.
struct ModelStorageCard {
    std::string token;
    std::string securityToken;
    friend bool operator==(const ModelStorageCard&, const ModelStorageCard&) = default;
};

}  // namespace tarvo
