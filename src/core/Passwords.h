#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// The old scramble of stored passwords: each GBK byte XOR the byte length.
// Kept only to recognise rows stored in that form; new passwords are hashed.
QByteArray encodePasswordBytes(const QString& password);
QString encodePassword(const QString& password);

// Argon2id hash (libsodium) of a password, in the self-describing text form.
QString hashPassword(const QString& password);
bool isPasswordHash(const QString& stored);

// Checks a typed password against a stored value: a hash, or a value in the
// old scrambled form (letter case matters in both). `needsRehash` tells the
// caller to replace a scrambled value by a hash after a successful check.
bool verifyPassword(const QString& typed, const QString& stored, bool* needsRehash = nullptr);

} // namespace tarvik
