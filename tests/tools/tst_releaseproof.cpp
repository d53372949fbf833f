#include <QtTest>

#include "tools/ReleaseProof.h"

using namespace burb;
using Verdict = ReleaseProof::GpgvStatus::Verdict;

class TestReleaseProof : public QObject {
    Q_OBJECT
private slots:
    void listedSha_data();
    void listedSha();
    void gpgvStatus_data();
    void gpgvStatus();
    void armorWithoutChecksumStillDecodes();
};

namespace {
const QByteArray sha(64, 'a');
const QString pin = QStringLiteral("AC0CBBE6848D6A873464AF4E57CF65933B5A7581");
} // namespace

void TestReleaseProof::listedSha_data()
{
    QTest::addColumn<QByteArray>("sums");
    QTest::addColumn<QList<QByteArray>>("found");
    using L = QList<QByteArray>;
    const QByteArray other(64, 'b');
    QTest::newRow("plain") << QByteArray(sha + "  yt-dlp\n") << L{sha};
    QTest::newRow("binary mark, upper case") << QByteArray(sha.toUpper() + " *yt-dlp") << L{sha};
    QTest::newRow("among others") << QByteArray(other + "  yt-dlp.exe\n" + sha + "  yt-dlp\n") << L{sha};
    QTest::newRow("named twice") << QByteArray(sha + "  yt-dlp\n" + other + " *yt-dlp\n") << L{sha, other};
    QTest::newRow("a longer name only") << QByteArray(sha + "  yt-dlp_linux\n") << L{};
    QTest::newRow("short hash") << QByteArray(QByteArray(63, 'a') + "  yt-dlp\n") << L{};
    QTest::newRow("not hex") << QByteArray(QByteArray(63, 'a') + "g  yt-dlp\n") << L{};
    QTest::newRow("a third field") << QByteArray(sha + "  yt-dlp extra\n") << L{};
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\n\x01 \x02", 7) << L{};
}

void TestReleaseProof::listedSha()
{
    QFETCH(QByteArray, sums);
    QFETCH(QList<QByteArray>, found);
    QCOMPARE(ReleaseProof::listedShas(sums, QStringLiteral("yt-dlp")), found);
}

void TestReleaseProof::gpgvStatus_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Verdict>("verdict");
    const QString valid = QStringLiteral("[GNUPG:] VALIDSIG %1 2024-01-01 1704067200 0 4 0 1 10 00 %2");
    const QString stranger = QStringLiteral("1111222233334444555566667777888899990000");
    QTest::newRow("pinned key") << QStringList{valid.arg(pin, pin)} << 0 << Verdict::pinned;
    QTest::newRow("pinned primary, lower case") << QStringList{valid.arg(stranger, pin.toLower())} << 0
                                                << Verdict::pinned;
    QTest::newRow("pinned but gpgv failed") << QStringList{valid.arg(pin, pin)} << 1 << Verdict::bad;
    QTest::newRow("another key") << QStringList{valid.arg(stranger, stranger)} << 0 << Verdict::stranger;
    QTest::newRow("pinned and another") << QStringList{valid.arg(pin, pin), valid.arg(stranger, stranger)} << 0
                                        << Verdict::stranger;
    QTest::newRow("key not in the ring") << QStringList{"[GNUPG:] NO_PUBKEY 57CF65933B5A7581"} << 2
                                         << Verdict::stranger;
    // gpgv's own words on the same stream are no status.
    QTest::newRow("words that look like it") << QStringList{"gpgv: [GNUPG:] VALIDSIG " + pin} << 0 << Verdict::bad;
    QTest::newRow("nothing") << QStringList{} << 0 << Verdict::bad;
    QTest::newRow("cut short") << QStringList{"[GNUPG:] VALIDSIG "} << 0 << Verdict::stranger;
}

void TestReleaseProof::gpgvStatus()
{
    QFETCH(QStringList, lines);
    QFETCH(int, exitCode);
    QFETCH(Verdict, verdict);
    ReleaseProof::GpgvStatus status(QStringLiteral("ac0c bbe6 848d 6a87 3464 af4e 57cf 6593 3b5a 7581"));
    for (const QString &line : lines)
        status.read(line);
    QCOMPARE(status.verdict(exitCode), verdict);
}

void TestReleaseProof::armorWithoutChecksumStillDecodes()
{
    const QByteArray body("\x99\x01\x0d", 3);
    const QByteArray armor = "-----BEGIN PGP PUBLIC KEY BLOCK-----\nComment: x\n\n" + body.toBase64()
        + "\n-----END PGP PUBLIC KEY BLOCK-----\n";
    QCOMPARE(ReleaseProof::dearmor(armor), body);
    QCOMPARE(ReleaseProof::dearmor(QByteArray(armor).replace("Comment: x\n", "-----BEGIN x\n")), QByteArray());
}

QTEST_GUILESS_MAIN(TestReleaseProof)
#include "tst_releaseproof.moc"
