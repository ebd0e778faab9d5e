/*
 * Starts servers with and without TLS files and checks who can talk to them. One test reaches a
 * TLS server with a client that trusts its certificate, one that does not and one without TLS. The
 * other starts servers with incomplete or unprotected settings and expects start to throw with the
 * matching message.
 */
#include "ServerHarness.h"

#include <QTemporaryDir>
#include <appserver/testing/SelfSignedCertificate.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <platform/data/Abort.h>

using namespace appserver::tests;
using appserver::testing::SelfSignedCertificate;

namespace {

appserver::AppServerOptions tlsOptions(const SelfSignedCertificate& certificate)
{
    appserver::AppServerOptions options;
    options.tlsCertificateFile = certificate.certificateFile();
    options.tlsKeyFile = certificate.keyFile();
    return options;
}

TEST(Tls, WithACertificateTheServerSpeaksOnlyTls)
{
    const SelfSignedCertificate certificate;
    ServerHarness server(Backend::Sqlite, tlsOptions(certificate));
    const httplib::Headers bearer{{"Authorization", "Bearer " + server.adminToken.toStdString()}};

    httplib::SSLClient trusting("127.0.0.1", server.port());
    // The certificate is self-signed, so the client can verify it only by taking that same
    // certificate as its authority.
    trusting.set_ca_cert_path(certificate.certificateFile().toStdString().c_str());
    trusting.enable_server_certificate_verification(true);
    const auto answer = trusting.Get("/v1/session", bearer);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);

    httplib::SSLClient untrusting("127.0.0.1", server.port());
    untrusting.set_ca_cert_path("/nonexistent");
    untrusting.enable_server_certificate_verification(true);
    EXPECT_FALSE(untrusting.Get("/v1/session", bearer));

    httplib::Client plain("127.0.0.1", server.port());
    // Keeps the test from hanging if the server leaves the unencrypted request unanswered. A
    // failed connection and an answer other than 200 both pass.
    plain.set_read_timeout(2, 0);
    const auto inClear = plain.Get("/v1/session", bearer);
    EXPECT_FALSE(inClear && inClear->status == 200);
}

TEST(Tls, AnAddressOutsideLoopbackNeedsTlsOrInsecure)
{
    const QTemporaryDir folder;
    const SelfSignedCertificate certificate;
    // The half-given pairs use a loopback address, so their refusal comes from the missing file
    // and not from the host.
    const struct {
        const char* name;
        QString host;
        bool withCertificate, withKey;
        QString refusal;
    } cases[] = {
        {"all addresses in clear", "0.0.0.0", false, false,
         "Escutar em 0.0.0.0 sem TLS exige --insecure"},
        {"a certificate without its key", "127.0.0.1", true, false,
         "TLS pede o certificado e a chave"},
        {"a key without its certificate", "127.0.0.1", false, true,
         "TLS pede o certificado e a chave"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appserver::AppServerOptions options;
        options.databaseUrl = "sqlite:" + folder.filePath("erp.sqlite");
        options.host = c.host;
        if (c.withCertificate)
            options.tlsCertificateFile = certificate.certificateFile();
        if (c.withKey)
            options.tlsKeyFile = certificate.keyFile();
        appserver::AppServer server(options);
        try {
            server.start();
            ADD_FAILURE() << "the server started";
        } catch (const platform::Error& error) {
            // Compares only the start of the message, so text after it may vary.
            EXPECT_TRUE(error.message().startsWith(c.refusal)) << error.message().toStdString();
        }
    }
}

} // namespace
