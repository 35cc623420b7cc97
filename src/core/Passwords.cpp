/*
 * Hashes passwords with libsodium's crypto_pwhash and checks a typed password against either such
 * a hash or the old XOR form, telling the caller when an old value should be rehashed.
 */
#include "core/Passwords.h"

#include "core/Text.h"

#include <sodium.h>
#include <stdexcept>

namespace tarvik {

namespace {
void ensureSodium() {
    // The static local runs sodium_init once; if it failed, every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QByteArray encodePasswordBytes(const QString& password) {
    QByteArray b = toGbk(password);
    // Only the low byte of the length is used: a four-byte password XORs each byte with 4.
    const char n = char(b.size() & 0xFF);
    for (char& c : b) c = char(c ^ n);
    return b;
}

QString encodePassword(const QString& password) { return fromGbk(encodePasswordBytes(password)); }

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is NUL-terminated ASCII, so Latin-1 keeps it unchanged.
    return QString::fromLatin1(out);
}

// Strings from crypto_pwhash_str start with "$argon2"; anything else is taken as the old form.
bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool verifyPassword(const QString& typed, const QString& stored, bool* needsRehash) {
    if (needsRehash) *needsRehash = false;
    if (isPasswordHash(stored)) {
        ensureSodium();
        const QByteArray s = stored.toLatin1();
        const QByteArray pw = typed.toUtf8();
        return crypto_pwhash_str_verify(s.constData(), pw.constData(), quint64(pw.size())) == 0;
    }
    // A row in the old scrambled form: compare byte for byte.
    const bool ok = encodePasswordBytes(typed) == toGbk(stored);
    if (ok && needsRehash) *needsRehash = true;
    return ok;
}

} // namespace tarvik
