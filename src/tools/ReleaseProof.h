#pragma once

#include <QByteArray>
#include <QString>

// What proves a downloaded yt-dlp release: its line in the checksum list,
// the armored key the list's signature is checked against, and gpgv's own
// report of that check. Pure, so each can be tried on hostile input alone.
namespace burb::ReleaseProof {

// The hashes listed for `name` in a SHA2-256SUMS file ("<hex>  <name>", the
// name possibly marked binary with '*'), lower case, in the list's order.
// A sound list names each file once.
QList<QByteArray> listedShas(const QByteArray &sums, const QString &name);

// The binary form of an ASCII-armored OpenPGP block; empty when it is not
// one or its CRC-24 does not match.
QByteArray dearmor(const QByteArray &armored);

// "ac0c bbe6 …" as "AC0CBBE6…".
QString normalFingerprint(const QString &text);

// Reads gpgv's "--status-fd" lines for a signature that must be the pinned
// key's and no one else's.
class GpgvStatus {
public:
    enum class Verdict {
        pinned,   // a good signature by the pinned key alone
        stranger, // signed by another key too, or by a key not in the ring
        bad,      // no good signature at all
    };

    explicit GpgvStatus(QString pinnedFingerprint) : m_pin(normalFingerprint(pinnedFingerprint)) { }
    void read(const QString &line);
    Verdict verdict(int exitCode) const;

private:
    QString m_pin;
    bool m_pinned = false;
    bool m_stranger = false;
};

} // namespace burb::ReleaseProof
