/*
 * Supplies one complete order reply that decodes without error, for tests to use as it is or to
 * alter first. It is parsed anew on each call and returned by value, so a test can change its copy
 * without touching that of another.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tarvo::testing {

// An order reply as the payment engine sends it for POST "/payment/operation".
inline nlohmann::json orderReplyFixture() {
    // Several values are repeated as literals in the tests and must change together with them;
    // merchant "9011" and user code "USR-42", for example, also go into the expected signature
    // digest. In this raw string the \n in publicKey stays as two characters until the JSON parser
    // turns it into a newline. The key text is not a usable key, so signature() fails on the
    // unaltered fixture, and tests that need a signature put a real key in its place.
    return nlohmann::json::parse(R"({
  "success": true,
  "messageCode": "00",
  "message": "Operación registrada",
  "requestId": "b7e1c7a0-2f4e-4b8e-9a51-0d6f7f3c9e10",
  "operation": {
    "merchant": "9011",
    "operation": {
      "number": "OP-000123",
      "amount": "150.50",
      "currencyCode": "PEN",
      "currencyNumeric": "604",
      "productDescription": "Zapatillas de running",
      "customer": {
        "name": "Ana", "lastname": "Paz", "email": "ana.paz@example.com", "address": "Av. Sol 123",
        "zip": "15001", "city": "Lima", "state": "Lima", "country": "PE", "phone": "999888777"
      }
    },
    "settings": { "designID": "1", "typeDesign": "Mobile", "businessService": "moto" },
    "features": { "wallet": { "userCode": "USR-42" } }
  },
  "viewSettings": {
    "design": {
      "name": "design",
      "attributes": [
        { "name": "colorStatusBar", "value": "N" },
        { "name": "tabTextColor", "value": "#ffffff" },
        { "name": "headerBackground", "value": "#1a2b3c" },
        { "name": "backgroundButton", "value": "#00aa55" }
      ]
    },
    "editableFields": {
      "name": "editableFields",
      "attributes": [
        { "name": "cardHolderName", "value": "2" },
        { "name": "document", "value": "1" },
        { "name": "email", "value": "3" }
      ]
    },
    "layout": {
      "name": "layout",
      "attributes": [ { "name": "customContentRightTop", "value": "https://img.example.com/logo.png" } ]
    },
    "services": {
      "name": "services",
      "attributes": [ { "name": "enableWallet", "value": "Y" }, { "name": "enablePlanQuota", "value": "Y" } ]
    },
    "settings": {
      "name": "settings",
      "attributes": [ { "name": "paymentDynamicFields", "value": "Y" } ]
    },
    "currencySymbol": "S/",
    "availableBrands": [ "VISA", "MC", "AMEX" ],
    "publicKey": "-----BEGIN PUBLIC KEY-----\nnot a real key\n-----END PUBLIC KEY-----\n",
    "signature": "pay-signature-abc",
    "merchantName": "Tienda Ejemplo"
  }
})");
}

}  // namespace tarvo::testing
