#include "password_hash.h"

#include "util/des_cipher.h"
#include "util/values.h"

#include <QByteArray>

#include <sodium.h>

#include <algorithm>
#include <utility>

namespace vd {
namespace {

// Set before the first hash (test programs lower it at start), read by the
// user interface thread afterwards.
PasswordHashCost& activeCost() {
    static PasswordHashCost cost = PasswordHashCost::interactive();
    return cost;
}

// sodium_init once for the process; the local static makes the first call
// thread-safe. False when libsodium cannot be used (no random source).
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The bytes that are hashed: the trimmed typed text in UTF-8, so that every
// character counts (code page 936 would turn the ones it lacks into "?").
QByteArray passwordBytes(const QString& typed) {
    return trimmed(typed).toUtf8();
}

} // namespace

PasswordHashCost PasswordHashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHashCost passwordHashCost() {
    return activeCost();
}

PasswordHashCost setPasswordHashCostForTests(PasswordHashCost cost) {
    return std::exchange(activeCost(), cost);
}

std::optional<QString> hashPassword(const QString& typed) {
    if (!sodiumReady())
        return std::nullopt;
    const QByteArray password = passwordBytes(typed);
    const PasswordHashCost cost = passwordHashCost();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          cost.operations, cost.memoryBytes) != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& typed, const QString& stored) {
    const QByteArray hash = trimmed(stored).toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || !sodiumReady())
        return false;
    const QByteArray password = passwordBytes(typed);
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

bool isLegacyDesForm(const QString& stored) {
    const auto upperHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); };
    return !stored.isEmpty() && stored.size() % 16 == 0 &&
           std::all_of(stored.cbegin(), stored.cend(), upperHex);
}

PasswordCheck checkOperatorPassword(const QString& typed, const QString& stored, const QString& desKey) {
    const QString value = trimmed(stored);
    // An empty stored value is what the DES form makes of the empty password
    // (EncryStrHex of no bytes is no digits), so it means "this operator's password
    // is empty", never "no password to check": only an empty typed password
    // matches. It is not handed to Argon2 either, which would refuse it and lock
    // such operators out. Once in, the value is replaced by a hash like any other
    // old form, so every stored value ends up an Argon2id string.
    if (value.isEmpty()) {
        const bool ok = trimmed(typed).isEmpty();
        return {ok, ok};
    }
    if (isLegacyDesForm(value)) {
        const bool ok = samePasswordForm(storedPasswordForm(typed, desKey), value);
        return {ok, ok};
    }
    if (!verifyPassword(typed, value))
        return {};
    // A hash made with other (older, weaker) limits is replaced too.
    const QByteArray hash = value.toLatin1();
    const PasswordHashCost cost = passwordHashCost();
    return {true, crypto_pwhash_str_needs_rehash(hash.constData(), cost.operations, cost.memoryBytes) != 0};
}

} // namespace vd
