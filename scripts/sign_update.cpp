// vipdesk-sign: makes the release key pair, prints the digest lines of a file for
// the version file, and signs a version file with a detached Ed25519 signature.
//
//   vipdesk-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE
//   vipdesk-sign digest FILE...
//   vipdesk-sign sign SECRET_KEY_FILE VERSION_FILE      (writes VERSION_FILE.sig)
//   vipdesk-sign verify PUBLIC_KEY_HEX VERSION_FILE
//
// The secret key file holds the 64-byte libsodium secret key in hex and is written
// readable by its owner only; keep it off the repository and off the shop's machines.
#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The whole file is read as raw bytes. nullopt means only that the file could not be opened; an
// empty file gives an empty vector.
std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& path, const void* data, std::size_t size, bool ownerOnly) {
    // The umask is set before the stream creates the file. A new secret file gets no group or
    // other permissions (077), other files the usual 022. The old mask is restored straight after
    // opening, and a file that already exists keeps its mode.
    const mode_t old = ownerOnly ? umask(077) : umask(022);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    umask(old);
    if (!out)
        return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The flush result reports write failures; the close in the destructor is not checked.
    return static_cast<bool>(out.flush());
}

std::string toHex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, so the buffer has one extra byte that is popped
    // afterwards. For example, 32 bytes need 65 characters, which leaves 64 hex digits.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

std::optional<Bytes> fromHex(std::string text, std::size_t size) {
    // Trailing whitespace is stripped so the newline that keygen writes after the hex does not
    // make parsing fail.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    Bytes out(size);
    std::size_t length = 0;
    const char* end = nullptr;
    // The text is rejected unless it decodes to exactly size bytes with nothing left unparsed. For
    // example, 63 hex digits or a trailing 'z' both fail.
    if (sodium_hex2bin(out.data(), out.size(), text.c_str(), text.size(), nullptr, &length, &end) != 0 ||
        length != size || *end != '\0')
        return std::nullopt;
    return out;
}

int usage() {
    std::cerr << "usage: vipdesk-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
                 "       vipdesk-sign digest FILE...\n"
                 "       vipdesk-sign sign SECRET_KEY_FILE VERSION_FILE\n"
                 "       vipdesk-sign verify PUBLIC_KEY_HEX VERSION_FILE\n";
    // Exit status 2 marks wrong arguments; the commands return 1 for their own failures.
    return 2;
}

int keygen(const std::string& secretPath, const std::string& publicPath) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    // The keys are made before the existence check. If the secret file already exists, the command
    // refuses and writes neither file. Only the secret path is checked; an existing public file is
    // truncated and replaced.
    crypto_sign_keypair(pk, sk);
    const std::string secretHex = toHex(sk, sizeof sk) + "\n";
    const std::string publicHex = toHex(pk, sizeof pk) + "\n";
    // The binary secret key is wiped once its hex copy exists.
    sodium_memzero(sk, sizeof sk);
    struct stat st;
    if (stat(secretPath.c_str(), &st) == 0) {
        std::cerr << secretPath << " exists; not overwritten\n";
        return 1;
    }
    if (!writeFile(secretPath, secretHex.data(), secretHex.size(), true) ||
        !writeFile(publicPath, publicHex.data(), publicHex.size(), false)) {
        std::cerr << "cannot write the key files\n";
        return 1;
    }
    std::cout << "public key: " << publicHex;
    return 0;
}

int digest(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        const auto data = readFile(paths[i]);
        if (!data) {
            std::cerr << "cannot read " << paths[i] << "\n";
            return 1;
        }
        unsigned char hash[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(hash, data->data(), data->size());
        // Prints the path, then two indented lines with the hex SHA-256 and the byte size of the
        // file.
        std::cout << paths[i] << "\n  #digestN=" << toHex(hash, sizeof hash) << "\n  #sizeN=" << data->size()
                  << "\n";
    }
    return 0;
}

int sign(const std::string& secretPath, const std::string& versionPath) {
    const auto secretFile = readFile(secretPath);
    const auto text = readFile(versionPath);
    if (!secretFile || !text) {
        // Names the file that could not be read, checking the secret file first.
        std::cerr << "cannot read " << (secretFile ? versionPath : secretPath) << "\n";
        return 1;
    }
    auto sk = fromHex(std::string(secretFile->begin(), secretFile->end()), crypto_sign_SECRETKEYBYTES);
    if (!sk) {
        std::cerr << secretPath << " is not a secret key\n";
        return 1;
    }
    unsigned char sig[crypto_sign_BYTES];
    // The detached signature is crypto_sign_BYTES long, covers the exact bytes of the version
    // file, and is written raw, not as hex.
    crypto_sign_detached(sig, nullptr, text->data(), text->size(), sk->data());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // The public half is derived from the secret key so the new signature can be checked and the
    // key identified in the output.
    crypto_sign_ed25519_sk_to_pk(pk, sk->data());
    sodium_memzero(sk->data(), sk->size());
    // The signature is checked against the derived public key before anything is written, so a
    // failed check leaves no .sig file.
    if (crypto_sign_verify_detached(sig, text->data(), text->size(), pk) != 0 ||
        !writeFile(versionPath + ".sig", sig, sizeof sig, false)) {
        std::cerr << "cannot write " << versionPath << ".sig\n";
        return 1;
    }
    std::cout << "signed " << versionPath << " with key " << toHex(pk, sizeof pk) << "\n";
    return 0;
}

int verify(const std::string& publicHex, const std::string& versionPath) {
    const auto pk = fromHex(publicHex, crypto_sign_PUBLICKEYBYTES);
    const auto text = readFile(versionPath);
    const auto sig = readFile(versionPath + ".sig");
    // The .sig file must be exactly crypto_sign_BYTES long, which is what sign writes.
    if (!pk || !text || !sig || sig->size() != crypto_sign_BYTES) {
        std::cerr << "bad key, version file or signature file\n";
        return 1;
    }
    if (crypto_sign_verify_detached(sig->data(), text->data(), text->size(), pk->data()) != 0) {
        std::cerr << "signature does not hold\n";
        return 1;
    }
    std::cout << "signature holds\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // sodium_init must succeed before any other libsodium call, including the hex helpers.
    if (sodium_init() < 0) {
        std::cerr << "libsodium failed to start\n";
        return 1;
    }
    // Each command needs an exact argument count, except digest, which takes one or more files;
    // anything else prints the usage.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 4)
        return keygen(argv[2], argv[3]);
    if (command == "digest" && argc >= 3)
        return digest(argc - 2, argv + 2);
    if (command == "sign" && argc == 4)
        return sign(argv[2], argv[3]);
    if (command == "verify" && argc == 4)
        return verify(argv[2], argv[3]);
    return usage();
}
