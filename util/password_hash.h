#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// Operator passwords kept as Argon2id hashes (libsodium), with the older stored
// form (the DES hexadecimal form under the installation's password key) still
// accepted until the operator's next sign-in replaces it. Nothing here logs or
// prints a password.
namespace vd {

// The Argon2id cost of a new hash. A stored hash made with another cost is
// replaced at the operator's next sign-in.
struct PasswordHashCost {
    unsigned long long operations = 0;
    std::size_t memoryBytes = 0;

    // The program's cost: a fraction of a second and 64 MiB per hash on a shop
    // PC, acceptable at sign-in and still costly for an offline guesser.
    static PasswordHashCost interactive();
    // The least libsodium accepts; for test programs only.
    static PasswordHashCost minimum();
    friend bool operator==(const PasswordHashCost&, const PasswordHashCost&) = default;
};

// The cost of new hashes: PasswordHashCost::interactive() in the program.
PasswordHashCost passwordHashCost();

// Test programs lower the cost once at start so that a suite that signs in
// hundreds of times does not spend its time hashing; returns the cost in force
// before. The program never calls this and no setting or environment variable
// reaches it, so a shop's hashes always have the interactive cost.
PasswordHashCost setPasswordHashCostForTests(PasswordHashCost cost);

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
