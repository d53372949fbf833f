#include <QtTest>

#include <QJsonDocument>
#include <QRandomGenerator>

#include "model/PersistedData.h"
#include "model/StateFileScanner.h"

#include <cstring>

using namespace burb;

// The scan must agree with decoding through QJsonDocument whenever it gives a
// value, and must give one for the file as the application writes it.
namespace {

// One job in the compact form, keys in alphabetical order. The root and the job have different
// cookiesBrowser values, so that a replacement can name the one it means.
const QByteArray base = QByteArray(
    R"({"cookiesBrowser":"firefox","folder":"/home/u/Загрузки","jobs":[{"attempts":2,"concurrentFragments":4,)"
    R"("cookiesBrowser":"safari","createdAt":765432109.875,"folderPath":"/tmp/два",)"
    R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","lastMessage":"Готово","outputBase":"Кино [abc]",)"
    R"("progress":0.5,"state":"finished","title":"Кино","url":"https://youtu.be/abc","videoID":"abc"}]})");

QByteArray with(const QByteArray &from, const QByteArray &to)
{
    // Stops the run if the text to replace is absent; otherwise a row would quietly test the
    // unaltered sample. The replacement below hits every occurrence, which the row that pads each
    // comma relies on.
    if (!base.contains(from))
        qFatal("the sample has no %s", from.constData());
    QByteArray bytes = base;
    bytes.replace(from, to);
    return bytes;
}

// The sample with its job `count` times; the job at `changed` with `from` made `to`.
QByteArray repeated(int count, int changed = -1, const QByteArray &from = {}, const QByteArray &to = {})
{
    // Index of the first job's opening brace, so left(start) further down still ends with the '['.
    const qsizetype start = base.indexOf("[{") + 1;
    // The +1 takes in the job's closing brace; the difference is then its length without the "]}"
    // that ends the document.
    const QByteArray job = base.mid(start, base.lastIndexOf("}]") + 1 - start);
    QByteArrayList jobs;
    // With the default of -1 no index matches and all copies are alike. The changed job is edited
    // in a copy of its own, because replace() works in place.
    for (int i = 0; i < count; ++i)
        jobs << (i == changed ? QByteArray(job).replace(from, to) : job);
    return base.left(start) + jobs.join(',') + "]}";
}

// The sample's job paused, with `members` added at the root.
QByteArray queued(const QByteArray &members)
{
    QByteArray bytes = with(R"("finished")", R"("paused")");
    return bytes.replace(R"("videoID":"abc"}]})", R"("videoID":"abc"}],)" + members + "}");
}

// Bit for bit, so that -0 and 0 differ.
bool sameNumbers(const PersistedData &a, const PersistedData &b)
{
    // Sizes first, so that at(i) is valid in both lists. The doubles alone are compared here;
    // callers compare the other fields with QCOMPARE.
    if (a.jobs.size() != b.jobs.size())
        return false;
    for (qsizetype i = 0; i < a.jobs.size(); ++i) {
        const DownloadJob &x = a.jobs.at(i);
        const DownloadJob &y = b.jobs.at(i);
        if (std::memcmp(&x.progress, &y.progress, sizeof(double)) != 0
            || std::memcmp(&x.createdAt, &y.createdAt, sizeof(double)) != 0)
            return false;
    }
    return true;
}

// Printable text, or any UTF-16 units at all.
QString randomText(QRandomGenerator &random, int maxLength, bool plain)
{
    static const QString plainUnits = QStringLiteral("abc XYZ019 /\\\"\n\t.-_[]{}:,ЖжЁё€漢");
    QString text;
    // bounded() excludes its limit, so the +1 makes maxLength reachable; zero is possible too and
    // gives empty strings.
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i) {
        if (plain)
            text += plainUnits.at(int(random.bounded(qsizetype(plainUnits.size()))));
        else
            text += QChar(char16_t(random.bounded(0x10000)));
    }
    return text;
}

PersistedData randomData(QRandomGenerator &random, bool plain)
{
    const JobState states[] = {JobState::paused, JobState::downloading, JobState::retrying, JobState::finished};
    PersistedData data;
    data.folder = randomText(random, 20, plain);
    data.cookiesBrowser = randomText(random, 8, plain);
    for (int i = int(random.bounded(5)); i > 0; --i) {
        DownloadJob job;
        // Drawn outside the seeded generator: ids differ from run to run while the other fields
        // repeat.
        job.id = QUuid::createUuid();
        job.url = randomText(random, 40, plain);
        job.videoID = randomText(random, 11, plain);
        job.title = randomText(random, 60, plain);
        job.folderPath = randomText(random, 30, plain);
        job.outputBase = randomText(random, 60, plain);
        job.cookiesBrowser = randomText(random, 8, plain);
        job.concurrentFragments = qint64(random.bounded(1000)) - 500;
        job.state = states[random.bounded(4)];
        // A third of the values are exactly 0 or 1, to cover numbers written without a fraction.
        job.progress = random.bounded(3) == 0 ? double(random.bounded(2)) : random.generateDouble();
        // The shift leaves 56 bits, so the result runs from -2^55 to 2^55 - 1. That is at most 17
        // digits, within the 18 the scan reads itself, yet beyond 2^53, where passing through a
        // double would lose the low digits.
        job.attempts = qint64(random.generate64() >> 8) - (qint64(1) << 55);
        job.lastMessage = randomText(random, 150, plain);
        job.createdAt = random.bounded(2) ? 7e8 + random.generateDouble() * 1e8 : double(random.bounded(1000000));
        data.jobs.append(job);
    }
    return data;
}

} // namespace

class TestStateFileScanner : public QObject {
    Q_OBJECT
private slots:
    void agreesWithDocument_data();
    void agreesWithDocument();
    void writtenFilesScanned();
    void longHistoryHeldCompactly();
    void queueReadAsFarAsItMakesSense_data();
    void queueReadAsFarAsItMakesSense();
    void fileWithoutQueueKeepsItsForm();
};

void TestStateFileScanner::agreesWithDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("scanned");

    // Forms the scan reads itself.
    QTest::newRow("as written") << base << true;
    QTest::newRow("indented") << QJsonDocument::fromJson(base).toJson(QJsonDocument::Indented) << true;
    QTest::newRow("spaces and line ends") << with(",", " ,\r\n\t") << true;
    QTest::newRow("root keys reordered") << QByteArray(R"({"jobs":[],"folder":"/x","cookiesBrowser":"chrome"})")
                                         << true;
    QTest::newRow("job keys reordered")
        << with(R"("attempts":2,)", "").replace(R"("videoID":"abc")", R"("videoID":"abc","attempts":2)") << true;
    QTest::newRow("no jobs, no cookies") << QByteArray(R"({"jobs":[],"folder":"/x"})") << true;
    QTest::newRow("null cookies at the root")
        << with(R"("cookiesBrowser":"firefox")", R"("cookiesBrowser":null)") << true;
    QTest::newRow("null cookies in a job") << with(R"("cookiesBrowser":"safari")", R"("cookiesBrowser":null)") << true;
    QTest::newRow("job without optional keys")
        << with(R"("cookiesBrowser":"safari",)", "").replace(R"("concurrentFragments":4,)", "") << true;
    QTest::newRow("null fragments") << with(R"("concurrentFragments":4)", R"("concurrentFragments":null)") << true;
    QTest::newRow("short escapes") << with(R"("title":"Кино")", R"("title":"a\"b\\c\/d\be\ff\ng\rh\ti")") << true;
    QTest::newRow("lower-case id") << with(
        "6F9619FF-8B86-D011-B42D-00C04FC964FF", "6f9619ff-8b86-d011-b42d-00c04fc964ff")
                                   << true;
    QTest::newRow("reasons") << with(R"("progress":0.5)", R"("progress":0.5,"reason":"toolMissing+damagedPartials")")
                             << true;
    QTest::newRow("null reason") << with(R"("progress":0.5)", R"("progress":0.5,"reason":null)") << true;
    QTest::newRow("unknown reason") << with(R"("progress":0.5)", R"("progress":0.5,"reason":"frogs")") << true;
    QTest::newRow("whole progress") << with(R"("progress":0.5)", R"("progress":1)") << true;
    QTest::newRow("minus zero progress") << with(R"("progress":0.5)", R"("progress":-0)") << true;
    QTest::newRow("minus zero fraction") << with(R"("progress":0.5)", R"("progress":-0.0)") << true;
    QTest::newRow("exponent") << with(R"("progress":0.5)", R"("progress":5E-1)") << true;
    QTest::newRow("exponent with plus") << with(R"("createdAt":765432109.875)", R"("createdAt":7.65e+8)") << true;
    QTest::newRow("negative attempts") << with(R"("attempts":2)", R"("attempts":-12)") << true;
    QTest::newRow("18-digit attempts") << with(R"("attempts":2)", R"("attempts":999999999999999999)") << true;
    QTest::newRow("a queue") << queued(R"("queue":["6F9619FF-8B86-D011-B42D-00C04FC964FF"],"queueHeld":true)") << true;
    QTest::newRow("a queue of a finished job")
        << with(R"("videoID":"abc"}]})", R"("videoID":"abc"}],"queue":["6F9619FF-8B86-D011-B42D-00C04FC964FF"]})")
        << true;
    QTest::newRow("16-digit whole date") << with(R"("createdAt":765432109.875)", R"("createdAt":9007199254740993)")
                                         << true;

    // Left to QJsonDocument, whether it reads them or not.
    QTest::newRow("many jobs") << repeated(9) << true;
    QTest::newRow("many jobs, indented") << QJsonDocument::fromJson(repeated(9)).toJson(QJsonDocument::Indented)
                                         << true;
    // "x},{" then the closing quote looks like the start of a job.
    QTest::newRow("many jobs, titles that look like a job start")
        << repeated(9).replace(R"("title":"Кино")", R"("title":"x},{")") << true;
    QTest::newRow("many jobs, the last one bad") << repeated(9, 8, R"("finished")", R"("stopped")") << false;
    QTest::newRow("many jobs, the first one bad") << repeated(9, 0, R"("finished")", R"("stopped")") << false;
    QTest::newRow("many jobs, trailing comma") << repeated(9).replace("}]}", "},]}") << false;
    QTest::newRow("a queue of numbers") << queued(R"("queue":[3,null])") << false;
    QTest::newRow("a held queue in words") << queued(R"("queueHeld":"yes")") << false;
    QTest::newRow("unknown root key") << with(R"("folder":)", R"("extra":[1,{"a":null}],"folder":)") << false;
    QTest::newRow("unknown job key") << with(R"("attempts":2,)", R"("attempts":2,"extra":true,)") << false;
    QTest::newRow("repeated key") << with(R"("attempts":2,)", R"("attempts":2,"attempts":3,)") << false;
    QTest::newRow("repeated root key") << with(R"("folder":"/home/u/Загрузки")", R"("folder":"/a","folder":"/b")")
                                       << false;
    QTest::newRow("\\u escape") << with(R"("title":"Кино")", R"("title":"\u041a\u0438\u043d\u043e")") << false;
    QTest::newRow("\\u escape of a lone surrogate") << with(R"("title":"Кино")", R"("title":"\ud800")") << false;
    QTest::newRow("escaped key") << with(R"("title":)", R"("\u0074itle":)") << false;
    QTest::newRow("BOM before the document") << "\xef\xbb\xbf" + base << false;
    QTest::newRow("BOM in a string") << with(R"("title":"Кино")",
        "\"title\":\"\xef\xbb\xbf"
        "Кино\"") << false;
    QTest::newRow("U+FFFD in a string") << with(R"("title":"Кино")", "\"title\":\"\xef\xbf\xbd\"") << false;
    QTest::newRow("raw tab in a string") << with(R"("title":"Кино")", "\"title\":\"a\tb\"") << false;
    QTest::newRow("attempts written 3.0") << with(R"("attempts":2)", R"("attempts":3.0)") << false;
    QTest::newRow("19-digit attempts") << with(R"("attempts":2)", R"("attempts":9223372036854775807)") << false;
    QTest::newRow("progress too small") << with(R"("progress":0.5)", R"("progress":1e-400)") << false;
    QTest::newRow("progress too large") << with(R"("progress":0.5)", R"("progress":1e400)") << false;
    QTest::newRow("leading zero") << with(R"("attempts":2)", R"("attempts":02)") << false;
    QTest::newRow("bare minus") << with(R"("attempts":2)", R"("attempts":-)") << false;
    QTest::newRow("overlong UTF-8") << with(R"("title":"Кино")", "\"title\":\"\xc0\xaf\"") << false;
    QTest::newRow("UTF-8 surrogate") << with(R"("title":"Кино")", "\"title\":\"\xed\xa0\x80\"") << false;
    QTest::newRow("cut UTF-8") << with(R"("title":"Кино")", "\"title\":\"\xd0\"") << false;
    QTest::newRow("escape inside a UTF-8 sequence") << with(R"("title":"Кино")", "\"title\":\"\xd0\\n\x9a\"") << false;
    QTest::newRow("garbage after") << base + "x" << false;
    QTest::newRow("NUL after") << base + QByteArray(1, '\0') << false;
    QTest::newRow("cut short") << base.left(base.size() - 3) << false;
    QTest::newRow("unknown state") << with(R"("finished")", R"("stopped")") << false;
    QTest::newRow("bad id") << with("6F9619FF-8B86", "6F9619FF-8B8G") << false;
    QTest::newRow("missing title") << with(R"("title":"Кино",)", "") << false;
    QTest::newRow("null title") << with(R"("title":"Кино")", R"("title":null)") << false;
    QTest::newRow("null attempts") << with(R"("attempts":2)", R"("attempts":null)") << false;
    QTest::newRow("string progress") << with(R"("progress":0.5)", R"("progress":"0.5")") << false;
    QTest::newRow("reason as a number") << with(R"("progress":0.5)", R"("progress":0.5,"reason":3)") << false;
    QTest::newRow("true cookies") << with(R"("cookiesBrowser":"firefox")", R"("cookiesBrowser":true)") << false;
    QTest::newRow("nully") << with(R"("cookiesBrowser":"firefox")", R"("cookiesBrowser":nully)") << false;
    QTest::newRow("trailing comma") << with("}]}", "},]}") << false;
    QTest::newRow("no folder") << QByteArray(R"({"jobs":[]})") << false;
    QTest::newRow("array root") << QByteArray("[]") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestStateFileScanner::agreesWithDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, scanned);
    // The reference result, reached without the scanner, against which the others are measured.
    const auto reference = PersistedData::fromJsonViaDocument(bytes);
    const auto scan = StateFileScanner::scan(bytes);
    QCOMPARE(scan.has_value(), scanned);
    // Read by two threads wherever a job seems to start after the middle.
    const auto split = StateFileScanner::scan(bytes, 0);
    QCOMPARE(split.has_value(), scanned);
    // Both have a value here or neither has: a failed QCOMPARE above would already have left the
    // slot.
    if (split)
        QCOMPARE(*split, *scan);
    // No value from the scan proves nothing about the document, so the reference is checked just
    // when there is one.
    if (scan) {
        QVERIFY(reference.ok());
        QCOMPARE(*scan, reference.value());
        QVERIFY(sameNumbers(*scan, reference.value()));
    }
    // The normal entry point must succeed or fail exactly as the reference does, also for the rows
    // the scan turns down.
    const auto decoded = PersistedData::fromJson(bytes);
    QCOMPARE(decoded.ok(), reference.ok());
    if (decoded.ok())
        QCOMPARE(decoded.value(), reference.value());
}

void TestStateFileScanner::writtenFilesScanned()
{
    // A fixed seed, so that the same texts and numbers come up on each run.
    QRandomGenerator random(4321);
    for (int round = 0; round < 200; ++round) {
        const bool plain = round % 2 == 0;
        const PersistedData data = randomData(random, plain);
        const QByteArray bytes = data.toJson();
        const auto scan = StateFileScanner::scan(bytes);
        // Written text only needs \u for control characters and lone surrogates.
        if (plain)
            QVERIFY2(scan, bytes.constData());
        // Odd rounds use arbitrary UTF-16 units, for which the scan may give up, but a value it
        // does give must be right. The full decoder below has no such freedom and must restore the
        // data in every round.
        if (scan)
            QCOMPARE(*scan, data);
        const auto decoded = PersistedData::fromJson(bytes);
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value(), data);
    }
}

// A long history stays in memory for the whole run: no spare room in the list
// or in Cyrillic texts, and one copy of the folder every job names.
void TestStateFileScanner::longHistoryHeldCompactly()
{
    const QByteArray bytes = repeated(300);
    // The first threshold, 2^40 bytes, is far above the size of this document and keeps the scan
    // to one reader; 0 makes it split.
    for (const qsizetype splitAbove : {qsizetype(1) << 40, qsizetype(0)}) { // one reader, then two
        const auto scan = StateFileScanner::scan(bytes, splitAbove);
        QVERIFY(scan);
        QCOMPARE(scan->jobs.size(), 300);
        // Capacity equal to size means the list was allocated to fit, with no slack left from
        // growing step by step.
        QCOMPARE(scan->jobs.capacity(), scan->jobs.size());
        for (const DownloadJob &job : scan->jobs) {
            QCOMPARE(job.title, QStringLiteral("Кино"));
            QCOMPARE(job.title.capacity(), job.title.size());
            QCOMPARE(job.outputBase.capacity(), job.outputBase.size());
        }
        // Each reading thread keeps one copy.
        QSet<const QChar *> folders;
        // QString shares its buffer between copies, so equal data pointers mean one allocation and
        // the size of the set is the number of separate copies. constData() does not detach, so
        // looking does not create new ones.
        for (const DownloadJob &job : scan->jobs)
            folders.insert(job.folderPath.constData());
        QVERIFY2(folders.size() <= 2, qPrintable(QString::number(folders.size())));
        // Messages that repeat must be shared in the same way: at most one copy per reader for 300
        // equal texts.
        QSet<const QChar *> messages;
        for (const DownloadJob &job : scan->jobs)
            messages.insert(job.lastMessage.constData());
        QVERIFY2(messages.size() <= 2, qPrintable(QString::number(messages.size())));
    }
}

void TestStateFileScanner::queueReadAsFarAsItMakesSense_data()
{
    const QByteArray id = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("queued");
    QTest::addColumn<bool>("held");
    QTest::newRow("the paused job") << queued(R"("queue":[")" + id + R"("])") << 1 << false;
    QTest::newRow("twice, and held") << queued(R"("queue":[")" + id + R"(",")" + id + R"("],"queueHeld":true)") << 1
                                     << true;
    QTest::newRow("a job not in the list")
        << queued(R"("queue":["00000000-8B86-D011-B42D-00C04FC964FF"])") << 0 << false;
    QTest::newRow("garbage") << queued(R"("queue":[3,"frog",{"a":1}],"queueHeld":"yes")") << 0 << false;
    QTest::newRow("not a list") << queued(R"("queue":"frog")") << 0 << false;
    QTest::newRow("finished") << with(R"("videoID":"abc"}]})", R"("videoID":"abc"}],"queue":[")" + id + R"("]})")
                              << 0 << false;
}

// Whatever stands there, the jobs are read, and only a paused job of the
// list is queued, once.
void TestStateFileScanner::queueReadAsFarAsItMakesSense()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, queued);
    QFETCH(bool, held);
    const auto data = PersistedData::fromJson(bytes);
    QVERIFY(data.ok());
    QCOMPARE(data.value().jobs.size(), 1);
    QCOMPARE(data.value().queue.size(), queued);
    QCOMPARE(data.value().queueHeld, held);
}

// A file with no queue is written as before the queue, byte for byte; one
// with a queue comes back the same.
void TestStateFileScanner::fileWithoutQueueKeepsItsForm()
{
    const PersistedData plain = *StateFileScanner::scan(base);
    QCOMPARE(plain.toJson(), base);
    PersistedData lined = *StateFileScanner::scan(queued(R"("queue":["6F9619FF-8B86-D011-B42D-00C04FC964FF"])"));
    lined.queueHeld = true;
    const QByteArray written = lined.toJson();
    QVERIFY(written.endsWith(R"("queue":["6F9619FF-8B86-D011-B42D-00C04FC964FF"],"queueHeld":true})"));
    QCOMPARE(*StateFileScanner::scan(written), lined);
    QCOMPARE(PersistedData::fromJsonViaDocument(written).value(), lined);
}

QTEST_GUILESS_MAIN(TestStateFileScanner)
#include "tst_statefilescanner.moc"
