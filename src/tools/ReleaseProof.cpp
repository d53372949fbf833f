#include "ReleaseProof.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace burb::ReleaseProof {

namespace {

// The CRC-24 an armored OpenPGP block ends with.
quint32 crc24(const QByteArray &bytes)
{
    quint32 crc = 0xB704CE;
    for (const char byte : bytes) {
        crc ^= quint32(uchar(byte)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

} // namespace

QList<QByteArray> listedShas(const QByteArray &sums, const QString &name)
{
    QList<QByteArray> found;
    for (const QByteArray &raw : sums.split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        QByteArray file = fields[1];
        if (file.startsWith('*'))
            file.remove(0, 1);
        const QByteArray hex = fields[0].toLower();
        if (file == name.toUtf8() && hex.size() == 64
            && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); }))
            found << hex;
    }
    return found;
}

QString normalFingerprint(const QString &text)
{
    QString hex = text.toUpper();
    hex.remove(QLatin1Char(' '));
    return hex;
}

QByteArray dearmor(const QByteArray &armored)
{
    const QList<QByteArray> lines = armored.split('\n');
    qsizetype at = 0;
    while (at < lines.size() && !lines[at].trimmed().startsWith("-----BEGIN PGP "))
        ++at;
    // Armor headers ("Comment: …") end at the first empty line.
    for (++at; at < lines.size() && !lines[at].trimmed().isEmpty(); ++at)
        if (lines[at].startsWith("-----"))
            return {};
    QByteArray base64;
    QByteArray checksum;
    for (++at; at < lines.size(); ++at) {
        const QByteArray line = lines[at].trimmed();
        if (line.startsWith("-----END PGP "))
            break;
        if (line.startsWith('=')) {
            checksum = line.mid(1);
            continue;
        }
        base64 += line;
    }
    if (at >= lines.size() || base64.isEmpty())
        return {};
    const auto body = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!body)
        return {};
    if (!checksum.isEmpty()) {
        const auto sum = QByteArray::fromBase64Encoding(checksum, QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray crc = sum.decoded;
        if (!sum || crc.size() != 3)
            return {};
        const quint32 expected = (quint32(uchar(crc[0])) << 16) | (quint32(uchar(crc[1])) << 8) | uchar(crc[2]);
        if (crc24(body.decoded) != expected)
            return {};
    }
    return body.decoded;
}

void GpgvStatus::read(const QString &line)
{
    // "[GNUPG:] VALIDSIG <signing key> … <primary key>"; gpgv's own words go
    // to the same stream but never start with the tag.
    if (line.startsWith(QLatin1String("[GNUPG:] VALIDSIG "))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool ours = !m_pin.isEmpty() && fields.size() >= 3
            && (fields[2].toUpper() == m_pin || fields.last().toUpper() == m_pin);
        (ours ? m_pinned : m_stranger) = true;
    } else if (line.startsWith(QLatin1String("[GNUPG:] NO_PUBKEY "))) {
        m_stranger = true;
    }
}

GpgvStatus::Verdict GpgvStatus::verdict(int exitCode) const
{
    if (exitCode == 0 && m_pinned && !m_stranger)
        return Verdict::pinned;
    return m_stranger ? Verdict::stranger : Verdict::bad;
}

} // namespace burb::ReleaseProof
