#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace burbtest {

class ReleaseServer;

// A throw-away OpenPGP signing key (ed25519, no passphrase) in a GnuPG home
// of its own, for releases a test signs itself.
//
//     burbtest::SigningKey key(QStringLiteral("Release"));
//     installer options: keyring = key.keyring(), keyFingerprint = key.fingerprint()
//     key.signRelease(server);
class SigningKey {
public:
    explicit SigningKey(const QString &name);
    ~SigningKey(); // ends the gpg-agent the key's home started
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    bool valid() const { return !m_fingerprint.isEmpty(); }
    QString fingerprint() const { return m_fingerprint; }
    // A binary keyring with the public key alone.
    QString keyring() const { return m_home.filePath(QStringLiteral("keyring.gpg")); }
    // A detached signature of `bytes`; empty when gpg failed.
    QByteArray sign(const QByteArray &bytes) const;
    // Serves the signature of the server's SHA2-256SUMS as SHA2-256SUMS.sig.
    [[nodiscard]] bool signRelease(ReleaseServer &server) const;

    // A keyring at `path` holding the public keys of all `keys`.
    [[nodiscard]] static bool joinKeyrings(const QString &path, const QList<const SigningKey *> &keys);

private:
    // Runs gpg in this key's home; its standard output, or nothing on failure.
    QByteArray gpg(const QStringList &arguments) const;

    QTemporaryDir m_home;
    QString m_fingerprint;
};

} // namespace burbtest
