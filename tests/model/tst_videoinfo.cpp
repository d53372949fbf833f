#include <QtTest>

#include "model/VideoInfo.h"

using namespace burb;

class TestVideoInfo : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void estimate_data();
    void estimate();
    void failures_data();
    void failures();
    void equality();
};

void TestVideoInfo::fields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("uploader");
    // Optional fields travel as QVariant: an invalid one means that the field must be absent,
    // which a plain number or string could not express.
    QTest::addColumn<QVariant>("duration");
    QTest::addColumn<QVariant>("thumbnail");

    // Only the id is required. A missing title is built from the id, and a missing uploader
    // becomes "YouTube".
    QTest::newRow("only id") << QByteArray(R"({"id":"abc"})") << "Видео abc"
                             << "YouTube" << QVariant() << QVariant();
    // An empty string is still a string, so the title built from the id doesn't replace it.
    QTest::newRow("empty title stays") << QByteArray(R"({"id":"a","title":""})") << ""
                                       << "YouTube" << QVariant() << QVariant();
    QTest::newRow("uploader wins") << QByteArray(R"({"id":"a","title":"T","uploader":"U","channel":"C"})") << "T"
                                   << "U" << QVariant() << QVariant();
    QTest::newRow("channel only") << QByteArray(R"({"id":"a","channel":"C"})") << "Видео a"
                                  << "C" << QVariant() << QVariant();
    // Null counts as missing, so the channel is tried next, before the fixed "YouTube".
    QTest::newRow("null uploader falls to channel")
        << QByteArray(R"({"id":"a","uploader":null,"channel":"C"})") << "Видео a"
        << "C" << QVariant() << QVariant();
    // A value of the wrong type is treated as missing and doesn't make the whole object fail.
    QTest::newRow("numeric title ignored") << QByteArray(R"({"id":"a","title":5})") << "Видео a"
                                           << "YouTube" << QVariant() << QVariant();
    QTest::newRow("integer duration") << QByteArray(R"({"id":"a","duration":212})") << "Видео a"
                                      << "YouTube" << QVariant(212.0) << QVariant();
    QTest::newRow("fractional duration") << QByteArray(R"({"id":"a","duration":212.5})") << "Видео a"
                                         << "YouTube" << QVariant(212.5) << QVariant();
    // Text isn't converted to a number, even when it consists of digits.
    QTest::newRow("string duration") << QByteArray(R"({"id":"a","duration":"212"})") << "Видео a"
                                     << "YouTube" << QVariant() << QVariant();
    QTest::newRow("thumbnail kept verbatim") << QByteArray(R"({"id":"a","thumbnail":"not a url"})") << "Видео a"
                                             << "YouTube" << QVariant() << QVariant(QStringLiteral("not a url"));
}

void TestVideoInfo::fields()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, title);
    QFETCH(QString, uploader);
    QFETCH(QVariant, duration);
    QFETCH(QVariant, thumbnail);

    const auto result = VideoInfo::fromJSON(json);
    QVERIFY(result.ok());
    const VideoInfo &info = result.value();
    QCOMPARE(info.title, title);
    QCOMPARE(info.uploader, uploader);
    // Presence is compared first. A mismatch ends the test here, so the dereference below can't
    // reach an empty optional.
    QCOMPARE(info.duration.has_value(), duration.isValid());
    if (duration.isValid())
        QCOMPARE(*info.duration, duration.toDouble());
    QCOMPARE(info.thumbnail.has_value(), thumbnail.isValid());
    if (thumbnail.isValid())
        QCOMPARE(*info.thumbnail, thumbnail.toString());
}

void TestVideoInfo::estimate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected"); // -1: no estimate

    QTest::newRow("sum of two") << QByteArray(R"({"id":"a","requested_formats":[{"filesize":300},{"filesize":200}]})")
                                << qint64(500);
    // The choice is made per format: the first falls back to its approximate 50, the second has an
    // exact 70, and the sum is 120.
    QTest::newRow("approx when exact null")
        << QByteArray(R"({"id":"a","requested_formats":[{"filesize":null,"filesize_approx":50},{"filesize":70}]})")
        << qint64(120);
    // A sum with a gap would be too low, so one format without a size discards the 300 and the
    // top-level value is used.
    QTest::newRow("one format unsized, top level used")
        << QByteArray(R"({"id":"a","filesize_approx":999,"requested_formats":[{"filesize":300},{}]})") << qint64(999);
    QTest::newRow("one format unsized, nothing at top")
        << QByteArray(R"({"id":"a","requested_formats":[{"filesize":300},{}]})") << qint64(-1);
    // The approximate size is used only when the exact one is missing or not a number. Zero is a
    // number, so 90 is not tried; as zero is no usable size either, the formats give nothing and
    // the top-level 42 is taken.
    QTest::newRow("zero exact does not fall back")
        << QByteArray(R"({"id":"a","filesize":42,"requested_formats":[{"filesize":0,"filesize_approx":90}]})")
        << qint64(42);
    // The same rule at the top level: -1 is a number, so it hides the approximate 77, and the
    // result is no estimate.
    QTest::newRow("negative top level exact blocks approx")
        << QByteArray(R"({"id":"a","filesize":-1,"filesize_approx":77})") << qint64(-1);
    // 10.9 is cut to 10 and 0.5 to 0. The zero leaves the second format without a usable size, and
    // with nothing at the top level there is no estimate.
    QTest::newRow("fraction cut toward zero")
        << QByteArray(R"({"id":"a","requested_formats":[{"filesize":10.9},{"filesize":0.5}]})") << qint64(-1);
    QTest::newRow("fraction cut, positive") << QByteArray(R"({"id":"a","filesize":10.9})") << qint64(10);
    // An empty list must not count as a sum of 0; the top-level size applies.
    QTest::newRow("empty formats") << QByteArray(R"({"id":"a","requested_formats":[],"filesize":5})") << qint64(5);
    QTest::newRow("non-object element") << QByteArray(
        R"({"id":"a","requested_formats":[{"filesize":1},3],"filesize":6})")
                                        << qint64(6);
    QTest::newRow("formats not an array")
        << QByteArray(R"({"id":"a","requested_formats":{"filesize":1}})") << qint64(-1);
    QTest::newRow("string size ignored") << QByteArray(R"({"id":"a","filesize":"100","filesize_approx":7})")
                                         << qint64(7);
    // Each size fits in a signed 64-bit integer, whose maximum is about 9.22e18, but their sum of
    // 1.8e19 doesn't. The sum is dropped and the top-level 3 is used.
    QTest::newRow("huge sum does not overflow")
        << QByteArray(R"({"id":"a","requested_formats":[{"filesize":9.0e18},{"filesize":9.0e18}],"filesize":3})")
        << qint64(3);
    // 1e300 is far outside the 64-bit range, and converting such a double to an integer is
    // undefined in C++, so the expected result is no estimate.
    QTest::newRow("beyond int64") << QByteArray(R"({"id":"a","filesize":1e300})") << qint64(-1);
}

void TestVideoInfo::estimate()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    const auto result = VideoInfo::fromJSON(json);
    QVERIFY(result.ok());
    // Negative values in the table stand for an absent estimate. No row expects a real negative
    // size.
    if (expected < 0)
        QVERIFY(!result.value().estimatedBytes.has_value());
    else
        QCOMPARE(result.value().estimatedBytes.value_or(-1), expected);
}

void TestVideoInfo::failures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isMetadataError"); // else the JSON reader's error

    QTest::newRow("not json") << QByteArray("ERROR: something") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("null line") << QByteArray("null") << false; // the reader refuses a bare null
    // Valid JSON whose root isn't an object passes the reader and is refused afterwards, hence the
    // metadata error. An array around a good object, as in the next row, is refused as well.
    QTest::newRow("number in array") << QByteArray("[1]") << true;
    QTest::newRow("array") << QByteArray(R"([{"id":"a"}])") << true;
    QTest::newRow("numeric id") << QByteArray(R"({"id":5})") << true;
    QTest::newRow("empty id") << QByteArray(R"({"id":""})") << true;
    QTest::newRow("missing id") << QByteArray(R"({"title":"x"})") << true;
}

void TestVideoInfo::failures()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isMetadataError);
    const auto result = VideoInfo::fromJSON(json);
    QVERIFY(!result.ok());
    // burbError is set only when the program itself refused the metadata; for broken JSON it is
    // empty, but a description must exist in both cases.
    QCOMPARE(result.error().burbError().has_value(), isMetadataError);
    QVERIFY(!result.error().description().isEmpty());
    if (isMetadataError) {
        QCOMPARE(*result.error().burbError(), BurbError::invalidMetadata());
        QCOMPARE(result.error().description(), QStringLiteral("yt-dlp вернул некорректные сведения о ролике."));
    }
}

void TestVideoInfo::equality()
{
    const VideoInfo a{"x", "t", "u", 1.0, QStringLiteral("th"), 5};
    VideoInfo b = a;
    QVERIFY(a == b);
    // Removing a single optional field is enough to make two otherwise equal values differ.
    b.thumbnail.reset();
    QVERIFY(!(a == b));
    VideoInfo n = a;
    // NaN is not equal to itself, and the operator keeps that rule: an object with a NaN duration
    // differs even from itself. Code that looks for changes by comparing would see one each time.
    n.duration = std::nan("");
    QVERIFY(!(n == n));
}

QTEST_GUILESS_MAIN(TestVideoInfo)
#include "tst_videoinfo.moc"
