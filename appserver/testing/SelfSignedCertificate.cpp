/*
 * Builds a P-256 key and a certificate signed with that same key, so the certificate is its own
 * issuer, then writes both as PEM files for TLS tests. A failed `check` throws, so an object that
 * got constructed has both files written.
 */
#include "SelfSignedCertificate.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace appserver::testing {
namespace {

// Ties an OpenSSL object to its free function, so a throw from `check` still releases it.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;

void check(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(std::string("self-signed certificate: ") + step);
}

void writePem(const QString& path, const std::function<int(FILE*)>& write)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
    check(file != nullptr, "open");
    const int written = write(file);
    // Closed before the check, so a failed write leaves no open file.
    std::fclose(file);
    check(written == 1, "write");
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate()
{
    check(folder_.isValid(), "folder");
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Owned<X509, X509_free> certificate(X509_new());
    X509* cert = certificate.get();
    // Versions count from zero: 2 means v3, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
            X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        check(extension && X509_add_ext(cert, extension.get(), -1) == 1, "extension");
    }
    // Signing comes last, since the signature covers the fields and extensions set above.
    check(X509_sign(cert, key.get(), EVP_sha256()) > 0, "sign");
    writePem(certificateFile(), [&](FILE* file) { return PEM_write_X509(file, cert); });
    writePem(keyFile(), [&](FILE* file) {
        return PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

} // namespace appserver::testing
