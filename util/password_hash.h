#pragma once

#include <QString>

#include <optional>

// Operator passwords kept as Argon2id hashes (libsodium), with the older stored
// form (the DES hexadecimal form under the installation's password key) still
// accepted until the operator's next sign-in replaces it. Nothing here logs or
// prints a password.
namespace vd {

// The Argon2id string (salt and cost inside it) of the typed password, trimmed
// like the stored password form and taken as UTF-8. Empty optional only when the
// hash could not be computed (the system refused the memory it needs); the caller
// must then keep the old stored value, never store an empty one.
std::optional<QString> hashPassword(const QString& typed);

// Whether the trimmed typed password matches an Argon2id string from hashPassword.
// Any other stored value (empty, DES form, garbage) gives false.
bool verifyPassword(const QString& typed, const QString& stored);

// Whether the stored value is in the DES hexadecimal form: non-empty, uppercase
// hexadecimal digits only, a multiple of 16 long.
bool isLegacyDesForm(const QString& stored);

struct PasswordCheck {
    bool ok = false;          // the typed password is the operator's password
    bool needsRehash = false; // ok, and the stored value should be replaced by hashPassword(typed)
    friend bool operator==(const PasswordCheck&, const PasswordCheck&) = default;
};

// Checks a typed password against an operator's stored value, which is an
// Argon2id string, the DES hexadecimal form (compared as the stored password form
// under `desKey`, the installation's password key) or empty (the empty password).
PasswordCheck checkOperatorPassword(const QString& typed, const QString& stored, const QString& desKey);

} // namespace vd
