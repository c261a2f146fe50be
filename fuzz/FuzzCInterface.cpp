// The C interface's text and byte entry points: every result released, nothing thrown into C.
#include "fuzz/FuzzSupport.h"
#include "tarvo/rsa/tarvo_rsa.h"

// The calls are not wrapped in expectingOnly, so an exception that escapes one of them ends the
// run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An input may hold zero bytes, and a C reader of c_str() stops at the first: for "ab", zero,
    // "cd" it sees two bytes, while the entry points taking data and size are given all five.
    const std::string text = tarvo::fuzz::text(data, size);  // NUL-terminated copy for the C side
    TarvoError error = {nullptr, 0};
    // Results go straight to their release function without a null check, so whatever a failed
    // init returns gets there too.
    tarvo_public_key_release(tarvo_public_key_init_with_pem_encoded(text.c_str(), &error));
    tarvo_public_key_release(tarvo_public_key_init_with_base64_encoded(text.c_str(), &error));
    tarvo_public_key_release(tarvo_public_key_init_with_data(data, size, &error));
    tarvo_private_key_release(tarvo_private_key_init_with_pem_encoded(text.c_str(), &error));
    tarvo_private_key_release(tarvo_private_key_init_with_data(data, size, &error));
    tarvo_public_key_list_release(tarvo_public_keys_with_pem_encoded(text.c_str()));
    tarvo_clear_message_release(tarvo_clear_message_init_with_base64_encoded(text.c_str(), &error));
    tarvo_encrypted_message_release(tarvo_encrypted_message_init_with_base64_encoded(text.c_str(), &error));
    tarvo_signature_release(tarvo_signature_init_with_base64_encoded(text.c_str(), &error));
    if (TarvoClearMessage* message =
            tarvo_clear_message_init_with_string(text.c_str(), TARVO_STRING_ENCODING_ASCII, &error)) {
        // The strings are freed separately from the message they came from.
        tarvo_string_free(tarvo_clear_message_base64_string(message));
        tarvo_string_free(
            tarvo_clear_message_string_with_encoding(message, TARVO_STRING_ENCODING_UTF8, &error));
        tarvo_clear_message_release(message);
    }
    // Arbitrary bytes need not be valid UTF-8, whereas ISO Latin-1 has a character for every byte
    // value, so the two decodings below exercise different outcomes.
    if (TarvoClearMessage* message = tarvo_clear_message_init_with_data(data, size)) {
        tarvo_string_free(
            tarvo_clear_message_string_with_encoding(message, TARVO_STRING_ENCODING_UTF8, &error));
        tarvo_string_free(
            tarvo_clear_message_string_with_encoding(message, TARVO_STRING_ENCODING_ISO_LATIN1, &error));
        tarvo_clear_message_release(message);
    }
    return 0;
}
