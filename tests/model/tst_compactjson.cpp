/*
 * Checks a hand-written JSON writer byte for byte against QJsonDocument's compact output, which
 * serves as the reference. Strings, doubles and 64-bit integers are first compared one value at a
 * time, then whole PersistedData objects, from fixed rows and from seeded random content. The two
 * qtWritten overloads build the expected bytes, and the random generators feed the last test with
 * text and numbers that are awkward to write. The bytes are compared and never parsed back, so a
 * different key order, escape or number format fails even where the JSON means the same.
 */
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "model/CompactJson.h"
#include "model/PersistedData.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace burb;

// The state file is written without QJsonDocument; these compare every piece
// with what QJsonDocument writes for the same value.
namespace {

QByteArray qtWritten(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object at the root, so a lone value goes in as the
    // single element of an array. For 0.5 it writes "[0.5]", five bytes, and the middle three are
    // the value.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // without [ ]
}

QByteArray qtWritten(const PersistedData &data)
{
    QJsonArray jobs;
    for (const DownloadJob &job : data.jobs)
        jobs.append(job.toJson());
    // QJsonObject keeps its keys sorted, so the order here has no effect: cookiesBrowser comes out
    // first, then folder, then jobs. PersistedData::toJson must write them in that order too.
    const QJsonObject root{
        {QStringLiteral("jobs"), jobs},
        {QStringLiteral("folder"), data.folder},
        {QStringLiteral("cookiesBrowser"), data.cookiesBrowser},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Builds text from raw UTF-16 units, so that unpaired surrogates reach the writer unchanged. The
// length is passed because the list has no terminator, and QString copies the units before the
// list goes away.
QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}

// Any UTF-16 units at all, unpaired surrogates and control characters included.
QString randomText(QRandomGenerator &random, int maxLength)
{
    QString text;
    // The upper bound of bounded() is exclusive; the + 1 lets maxLength itself occur, and 0 gives
    // an empty text.
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i) {
        switch (random.bounded(4)) {
        case 0:
            text += QChar(char16_t(random.bounded(0x80)));
            break;
        case 1:
            text += QChar(char16_t(0x400 + random.bounded(0x60)));
            break; // Cyrillic
        case 2:
            // Gives 0xd7f0 to 0xe01f: all the surrogates, 0xd800 to 0xdfff, with a few ordinary
            // units on either side. Picks in a row can form valid pairs as well as broken ones.
            text += QChar(char16_t(0xd7f0 + random.bounded(0x830)));
            break; // around the surrogates
        default:
            text += QChar(char16_t(random.bounded(0x10000)));
            break;
        }
    }
    return text;
}

double randomDouble(QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0:
        return random.generateDouble();
    case 1:
        // Whole numbers between -2e16 and 2e16, so they fall on both sides of 2^53 (about 9e15),
        // where doubles stop holding every integer.
        return std::trunc((random.generateDouble() - 0.5) * 4e16);
    case 2:
        return 7e8 + random.generateDouble() * 1e8;
    default: {
        // Any 64 bits taken as a double, so NaN, the infinities, subnormals and huge exponents can
        // come up. memcpy does this without breaking the aliasing rules.
        const quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

} // namespace

// QtTest runs a slot once for each row of the slot with the same name plus _data, so the two names
// must stay matched.
class TestCompactJson : public QObject {
    Q_OBJECT
private slots:
    void strings_data();
    void strings();
    void numbers_data();
    void numbers();
    void integers_data();
    void integers();
    void stateFile_data();
    void stateFile();
    void randomStateFiles();
};

void TestCompactJson::strings_data()
{
    QTest::addColumn<QString>("text");
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("https://youtu.be/a?b=c&d=e");
    QTest::newRow("all control characters") << controls;
    QTest::newRow("quote, backslash, slash, DEL") << QStringLiteral("a\"b\\c/d\x7f");
    QTest::newRow("Cyrillic and accents") << QStringLiteral("Загрузки — café");
    QTest::newRow("pair for an emoji") << QString::fromUtf8("\xf0\x9f\x90\xb8 frog");
    QTest::newRow("high surrogate at the end") << units({u'a', 0xd83d});
    QTest::newRow("high surrogate before a letter") << units({0xd83d, u'b'});
    QTest::newRow("lone low surrogate") << units({u'a', 0xdc00, u'b'});
    QTest::newRow("low then high") << units({0xdc00, 0xd800});
    // Only the second high surrogate pairs with the low one (0xd83d 0xdc38 is the frog emoji); the
    // first stands alone. A writer that skips the unit after a lone surrogate would lose the
    // emoji.
    QTest::newRow("two highs then a low") << units({0xd800, 0xd83d, 0xdc38});
    QTest::newRow("line separator, BOM, last BMP unit") << units({0x2028, 0xfeff, 0xffff});
}

void TestCompactJson::strings()
{
    QFETCH(QString, text);
    // The buffer starts with a byte of its own, to show that appendString adds to the end and
    // keeps what is there.
    QByteArray out("x");
    CompactJson::appendString(out, text);
    QCOMPARE(out, "x" + qtWritten(text));
}

void TestCompactJson::numbers_data()
{
    QTest::addColumn<double>("value");
    // This is 2^53. Above it neighbouring doubles are 2 apart, so the rows below add 2; adding 1
    // would round back to the same value.
    const double exactLimit = 9007199254740992.0;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("tenth") << 0.1;
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("whole") << 42.0;
    QTest::newRow("negative whole") << -7.0;
    QTest::newRow("date with fraction") << 765432109.87654321;
    QTest::newRow("1e15") << 1e15;
    QTest::newRow("-1e15") << -1e15;
    QTest::newRow("2^53") << exactLimit;
    QTest::newRow("-2^53") << -exactLimit;
    QTest::newRow("2^53 + 2") << exactLimit + 2;
    QTest::newRow("-(2^53 + 2)") << -(exactLimit + 2);
    QTest::newRow("1e16") << 1e16;
    // One more than the largest qint64, while -2^63 just fits; a cast to qint64 without a range
    // check would be undefined here.
    QTest::newRow("2^63") << 9223372036854775808.0;
    QTest::newRow("-2^63") << -9223372036854775808.0;
    QTest::newRow("1e21") << 1e21;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("1e-7") << 1e-7;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("largest") << std::numeric_limits<double>::max();
    // JSON has no form for NaN or the infinities, and QJsonDocument writes null for them.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
}

void TestCompactJson::numbers()
{
    QFETCH(double, value);
    QByteArray out;
    CompactJson::appendNumber(out, value);
    QCOMPARE(out, qtWritten(value));
}

void TestCompactJson::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("four") << qint64(4);
    QTest::newRow("minus one") << qint64(-1);
    // No double holds this value: a detour through double would write 9007199254740992. QJsonValue
    // keeps a qint64 exact, so the reference ends in 3.
    QTest::newRow("2^53 + 1") << qint64(9007199254740993);
    QTest::newRow("max") << std::numeric_limits<qint64>::max();
    QTest::newRow("min") << std::numeric_limits<qint64>::min();
}

void TestCompactJson::integers()
{
    QFETCH(qint64, value);
    QByteArray out;
    CompactJson::appendInteger(out, value);
    QCOMPARE(out, qtWritten(value));
}

void TestCompactJson::stateFile_data()
{
    QTest::addColumn<PersistedData>("data");
    QTest::newRow("no jobs") << PersistedData{{}, QStringLiteral("/x"), QStringLiteral("none")};

    DownloadJob job = DownloadJob::create(QStringLiteral("https://youtu.be/a\"b"),
        VideoInfo{QStringLiteral("a\\b"), QStringLiteral("Кваканье\n\t🐸"), QStringLiteral("U"), std::nullopt,
            std::nullopt, std::nullopt},
        QStringLiteral("/home/u/Видео"), QStringLiteral("firefox"), 765432109.125);
    // A copy with its own id and changed fields, so that the row covers the separator between
    // jobs, a date above 2^53 and a lone surrogate inside a whole file.
    DownloadJob other = job;
    other.id = QUuid::createUuid();
    other.state = JobState::retrying;
    other.progress = 0.3;
    other.attempts = 3;
    other.concurrentFragments = 16;
    other.createdAt = 1e16;
    other.lastMessage = units({0xd800, u'x'});
    QTest::newRow("two jobs") << PersistedData{
        {job, other}, QStringLiteral("/home/u/Загрузки"), QStringLiteral("chrome")};
}

void TestCompactJson::stateFile()
{
    QFETCH(PersistedData, data);
    QCOMPARE(data.toJson(), qtWritten(data));
}

void TestCompactJson::randomStateFiles()
{
    // The fixed seed gives the same texts and numbers on every run, so a failure comes back; only
    // the job ids differ, as createUuid does not draw from this generator.
    QRandomGenerator random(1234);
    const JobState states[] = {JobState::paused, JobState::downloading, JobState::retrying, JobState::finished};
    for (int round = 0; round < 50; ++round) {
        PersistedData data;
        data.folder = randomText(random, 20);
        data.cookiesBrowser = randomText(random, 8);
        // Zero to five jobs, so the empty list comes up too.
        for (int i = int(random.bounded(6)); i > 0; --i) {
            DownloadJob job;
            job.id = QUuid::createUuid();
            job.url = randomText(random, 40);
            job.videoID = randomText(random, 11);
            job.title = randomText(random, 60);
            job.folderPath = randomText(random, 30);
            job.outputBase = randomText(random, 60);
            job.cookiesBrowser = randomText(random, 8);
            // The unsigned 64 bits are converted to signed, so about half of these values are
            // negative.
            job.concurrentFragments = qint64(random.generate64());
            // The bound must equal the number of entries in states.
            job.state = states[random.bounded(4)];
            job.progress = randomDouble(random);
            job.attempts = qint64(random.generate64());
            job.lastMessage = randomText(random, 150);
            job.createdAt = randomDouble(random);
            data.jobs.append(job);
        }
        QCOMPARE(data.toJson(), qtWritten(data));
    }
}

QTEST_GUILESS_MAIN(TestCompactJson)
#include "tst_compactjson.moc"
