// The built-in commerce signing keys. They live only here; nothing logs them.

#include "tarvo/model/ModelMerchant.h"

namespace tarvo {

namespace {
// Several rows below can share one constant: 11001 and 11002 both use this one. Replacing a text
// here changes the signing key of every commerce whose row names it. The text is used as it
// stands, so letter case and closing punctuation count.
constexpr const char* kKey1 = "Tq7LmZwB2xRkVn9HdJc4FsYp6GeWa3Ku";
constexpr const char* kKey2 = "WkRbNeHqTsLmPdA?31572086";
constexpr const char* kKey3 = "HbQMtLkZrwDpfYaJNsE!402918375561";
constexpr const char* kKey4 = "KDwqpmzrTfhsRYLa?305817462";
constexpr const char* kKey5 = "RLNdXWhTeCQpkvzJMGB?617204983315";
constexpr const char* kKey6 = "tMDKRnBWQFpLxakhGjS*204716358890";
constexpr const char* kKey7 = "pLHnTsqxCRGEkWZbND.81036495271";
constexpr const char* kKey8 = "K3h8Tz5RqWm1c6JPLbNy7GvAe2ktsx4F";
constexpr const char* kKey9 = "LPWfk5QMnRT+yB7HDXwGAVmpZKSuNe81";
constexpr const char* kKey10 = "5rtyHeqB83mLds41TXCPJ6WbNQF7Ze9M";
constexpr const char* kKey11 = "hmwRXBdsaKgPNtLrGHz!518064729316";
constexpr const char* kKey12 = "vbNQKTphcWyDMsRjFA!726150384904";
// Thirteen rows use this key, among them 7885, 7314 and 8494 to 8497, so a new text here reaches
// all of them at once. To give one of them its own key, add a constant and change that row.
constexpr const char* kKey13 = "QWmtRHcaLyBsNkv@90372615";
constexpr const char* kKey14 = "OrchidRiverSealToken2016$$";
constexpr const char* kKey15 = "GKfzLqTwMdhNrYx@48106273]";
constexpr const char* kKey16 = "ka4Wq9e71NvRb28XJc3ZmT5dhPG8sBYf";
constexpr const char* kKey17 = "HNzQCWtKeLrmbXG7SB4JqFyTuDDPa6v2";
constexpr const char* kKey18 = "RKPLbqxTnMWGHdYFA*7140392865";
}  // namespace

// Rows are not in numeric order; because the first match wins, their order matters only between
// rows with equal identifiers.
std::vector<KeyValue> ModelMerchant::getIdentifiers() {
    // "9124" is listed twice with the same key; the first entry is the one a look-up finds.
    return {
        {"11001", kKey1}, {"11002", kKey1}, {"9011", kKey2},  {"9012", kKey3},  {"8825", kKey4},
        {"9010", kKey5},  {"8823", kKey6},  {"8824", kKey7},  {"18825", kKey8}, {"9125", kKey9},
        {"9123", kKey10}, {"9124", kKey10}, {"9126", kKey9},  {"9124", kKey10}, {"8727", kKey11},
        {"8728", kKey12}, {"7885", kKey13}, {"9213", kKey14}, {"7314", kKey13}, {"7320", kKey13},
        {"7330", kKey13}, {"7521", kKey13}, {"7522", kKey13}, {"7523", kKey13}, {"7773", kKey13},
        {"7774", kKey13}, {"8493", kKey15}, {"8494", kKey13}, {"8495", kKey13}, {"8496", kKey13},
        {"8497", kKey13}, {"9250", kKey16}, {"9251", kKey17}, {"9234", kKey14}, {"8478", kKey18},
    };
}

}  // namespace tarvo
