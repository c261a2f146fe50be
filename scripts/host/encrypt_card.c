/* The README's C lines: a card field encrypted with an order's public key through the C interface.
 * Usage: host_encrypt_card_c <public key PEM file> <card number>; prints the field's base64. */
#include <stdio.h>
#include <stdlib.h>

#include "tarvo/rsa/tarvo_rsa.h"

/* Reads the whole PEM text into memory, parses it as a key, wraps the card number as a message,
   encrypts it with the key and prints the result. A null handle makes the steps that depend on it
   be skipped, so one cleanup path serves success and failure. The reader's buffer belongs to the
   caller, who must free it. */
static char* read_all(const char* path) {
    FILE* file = fopen(path, "rb");
    char* text = NULL;
    long size = 0;
    if (!file) return NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (size = ftell(file)) >= 0 && fseek(file, 0, SEEK_SET) == 0) {
        /* The extra byte holds the terminator, so an empty file gives an empty string and not
           null. */
        text = malloc((size_t)size + 1);
        if (text && fread(text, 1, (size_t)size, file) == (size_t)size) {
            text[size] = '\0';
        } else {
            /* free accepts null, so this covers both a failed allocation and a short read. */
            free(text);
            text = NULL;
        }
    }
    fclose(file);
    return text;
}

int main(int argc, char** argv) {
    char* pem;
    int status = 1;
    if (argc != 3) {
        fprintf(stderr, "usage: host_encrypt_card_c <public key PEM file> <card number>\n");
        return 2;
    }
    pem = read_all(argv[1]);
    if (!pem) {
        fprintf(stderr, "host_encrypt_card_c: cannot read %s\n", argv[1]);
        return 1;
    }
    {
        TarvoError error = {NULL, 0};
        TarvoPublicKey* key = tarvo_public_key_init_with_pem_encoded(pem, &error);
        TarvoClearMessage* card =
            tarvo_clear_message_init_with_string(argv[2], TARVO_STRING_ENCODING_UTF8, &error);
        TarvoEncryptedMessage* sealed =
            key && card ? tarvo_clear_message_encrypted_with(card, key, TARVO_PADDING_PKCS1, &error) : NULL;
        char* base64 = sealed ? tarvo_encrypted_message_base64_string(sealed) : NULL;
        if (base64) {
            printf("%s\n", base64);
            status = 0;
        } else {
            fprintf(stderr, "host_encrypt_card_c: %s %ld\n", error.domain ? error.domain : "(no domain)",
                    (long)error.code);
        }
        /* Failures also pass through here, so some of these handles may be null. */
        tarvo_string_free(base64);
        tarvo_encrypted_message_release(sealed);
        tarvo_clear_message_release(card);
        tarvo_public_key_release(key);
    }
    free(pem);
    return status;
}
