#pragma once
// Certificates made on the spot for TLS tests: a certificate authority and
// server certificates for 127.0.0.1 signed by it.
#include <string>

struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& name);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's own certificate, to hand to a client as trusted.
    const std::string& certificatePem() const { return certificatePem_; }
    // A server certificate for 127.0.0.1 and localhost, valid for a day.
    TlsIdentity issueServerCertificate() const;

private:
    void* key_ = nullptr;   // EVP_PKEY*
    void* cert_ = nullptr;  // X509*
    std::string certificatePem_;
};
