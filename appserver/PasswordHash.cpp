/*
 * Turns a password into a self-describing text and later tests a password against it. make draws a
 * random salt, derives the hash and joins scheme, iteration count, salt and hash with '$'; matches
 * splits that text and repeats the derivation with the count and salt found there. Because each
 * text carries its own count, changing the default leaves existing hashes verifiable.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

constexpr int saltBytes = 16;
constexpr int hashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(hashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), hashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw platform::Error(QStringLiteral("Falha ao calcular o hash da senha."));
    return out;
}

} // namespace

QString PasswordHash::make(const QString& password, int iterations)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words, here 4 of them for 16 bytes, so saltBytes must stay
    // a multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + saltBytes));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool PasswordHash::matches(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 has no '$', so a text written by make splits into exactly 4 parts.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The comparison below reads 32 bytes from both sides, so a hash of another length has to be
    // turned away first.
    if (expected.size() != hashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), hashBytes) == 0;
}

} // namespace appserver
