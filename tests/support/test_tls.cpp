/*
 * Builds throwaway X.509 certificates with OpenSSL and hands them out as PEM text. Constructing an
 * authority makes a P-256 key and a self-signed certificate, which later sign each server
 * certificate, every one with a fresh key of its own. Both kinds go through makeCertificate, where
 * a null issuer selects the self-signed form. The header holds the OpenSSL handles as void
 * pointers, so they are cast back here before use.
 */
#include "support/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <ctime>
#include <stdexcept>

namespace {

EVP_PKEY* keyOf(void* p)
{
    return static_cast<EVP_PKEY*>(p);
}

X509* certOf(void* p)
{
    return static_cast<X509*>(p);
}

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value)
{
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    check(ext != nullptr, value);
    // Position -1 appends; the certificate takes a copy, so ext is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subjectKey named cn, signed by issuer (or by itself when
// issuer is null).
X509* makeCertificate(EVP_PKEY* subjectKey, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey)
{
    // Shared by all authorities and incremented before use, so serials differ within a run: a
    // start of 1000 gives 1001, then 1002.
    static std::atomic<long> serial{std::time(nullptr)};
    X509* cert = X509_new();
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
    // Starting an hour back tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, subjectKey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    // Hashes the public key, so the key must be set already. The authority's copy also supplies
    // the "keyid" of certificates it issues.
    addExtension(cert, &ctx, NID_subject_key_identifier, "hash");
    if (!issuer) {
        addExtension(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, &ctx, NID_authority_key_identifier, "keyid");
        addExtension(cert, &ctx, NID_basic_constraints, "CA:FALSE");
        addExtension(cert, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, &ctx, NID_ext_key_usage, "serverAuth");
        addExtension(cert, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers every field and extension above.
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signing");
    return cert;
}

std::string pemOf(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so copy it before the BIO is freed.
    std::string pem(data, size_t(size));
    BIO_free(bio);
    return pem;
}

std::string pemOf(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(size));
    BIO_free(bio);
    return pem;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& name)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key");
    key_ = key;
    cert_ = makeCertificate(key, name, nullptr, key);
    certificatePem_ = pemOf(certOf(cert_));
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    X509_free(certOf(cert_));
    EVP_PKEY_free(keyOf(key_));
}

TlsIdentity TestCertificateAuthority::issueServerCertificate() const
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(key != nullptr, "key");
    X509* cert = makeCertificate(key, "127.0.0.1", certOf(cert_), keyOf(key_));
    TlsIdentity identity{pemOf(cert), pemOf(key)};
    X509_free(cert);
    EVP_PKEY_free(key);
    return identity;
}
