/*
 * Checks that a process group noted in a file can be ended later by a record object that knows
 * nothing but the file, and that doubtful records end nothing. Real shell and sleep processes
 * stand in for a download and its helper. Most tests write a record, call endLeftovers() on a
 * fresh object, as after a restart, and then look in /proc to see who survived. It needs Linux for
 * that.
 */
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

#include "tools/ChildGroupRecord.h"

using namespace burb;

namespace {

// In "77 (sh) S 1 ..." the state letter stands two places after the bracket. The last bracket is
// searched for because a command name may contain brackets itself. Zombies (Z) and dead processes
// (X) count as gone, since a killed process keeps its entry until its parent collects it.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

// A leader in its own process group with one member; the member's pid is
// read from the leader's first line.
struct Group {
    QProcess leader;
    qint64 member = 0;

    bool start()
    {
        leader.setProgram("/bin/sh");
        // `exec` turns the subshell into sleep, so the number echoed from $! is that of sleep
        // itself. `wait` keeps the leader alive beside it.
        leader.setArguments({"-c", "(exec sleep 120) &\necho $!\nwait"});
        // Runs in the child before the shell starts: the group's number becomes the leader's pid
        // and the member inherits the group. Otherwise both would share the test's own group.
        leader.setChildProcessModifier([] { ::setpgid(0, 0); });
        leader.start();
        if (!leader.waitForStarted(10000) || !leader.waitForReadyRead(10000))
            return false;
        member = leader.readLine().trimmed().toLongLong();
        return member > 0 && alive(member);
    }
    ~Group()
    {
        // A negative pid signals the whole group. Once the leader has been collected processId()
        // is 0, and kill() with 0 would hit the test's own group, hence the check.
        if (leader.processId() > 0)
            ::kill(-pid_t(leader.processId()), SIGKILL);
        leader.waitForFinished(5000);
    }
};

} // namespace

class TestChildGroupRecord : public QObject {
    Q_OBJECT
private slots:
    void leftoverMemberEndedAfterLeaderDied();
    void liveLeaderOfTheRecordEnded();
    void reusedNumberLeftAlone();
    void unusableRecords_data();
    void unusableRecords();
    void recordOthersCanWriteIsIgnored();
    void forgetAndDisabled();

private:
    // One folder serves all the tests, so a record may be left over from the one before; each test
    // writes its own first.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.path() + "/run/burblet/download-group"; }
};

void TestChildGroupRecord::leftoverMemberEndedAfterLeaderDied()
{
    Group group;
    QVERIFY(group.start());
    QVERIFY(ChildGroupRecord(path()).remember(group.leader.processId()));
    // The app is killed; its yt-dlp dies with it, the merging ffmpeg does not.
    ::kill(pid_t(group.leader.processId()), SIGKILL);
    // Collects the leader, so its number no longer belongs to a running process when the record is
    // read.
    QVERIFY(group.leader.waitForFinished(5000));
    // Only the leader was signalled; the member has to outlive it, or the rest would prove
    // nothing.
    QVERIFY(alive(group.member));

    QVERIFY(ChildGroupRecord(path()).endLeftovers());
    // Signals take effect a little later, so the state is polled rather than checked once.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(group.member), 5000);
    QVERIFY(!QFileInfo::exists(path()));
}

void TestChildGroupRecord::liveLeaderOfTheRecordEnded()
{
    Group group;
    QVERIFY(group.start());
    // The leader is left running here, so its number and start time both still match the record.
    QVERIFY(ChildGroupRecord(path()).remember(group.leader.processId()));
    QVERIFY(ChildGroupRecord(path()).endLeftovers());
    QVERIFY(group.leader.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!alive(group.member), 5000);
}

void TestChildGroupRecord::reusedNumberLeftAlone()
{
    Group group;
    QVERIFY(group.start());
    const qint64 leader = group.leader.processId();
    const quint64 started = ChildGroupRecord::startTime(leader);
    // Also keeps `started - 1` below from wrapping round to a huge unsigned number.
    QVERIFY(started > 0);
    // The record names this number, but a process that started at another time.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The record is "<leader> <start time>": a leader 4321 started at 98765 is written as "4321
    // 98764", one off, as if the number had passed to a newer process.
    file.write(QByteArray::number(leader) + ' ' + QByteArray::number(started - 1) + '\n');
    file.close();

    QVERIFY(!ChildGroupRecord(path()).endLeftovers());
    // Gives a signal sent by mistake time to act before the survivors are counted.
    QTest::qWait(100);
    QVERIFY(alive(leader));
    QVERIFY(alive(group.member));
}

void TestChildGroupRecord::unusableRecords_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("frog\n");
    QTest::newRow("one field") << QByteArray("1234\n");
    // Numbers that must not reach kill() as a group: negated, 1 becomes -1, which means every
    // process the caller may signal.
    QTest::newRow("init") << QByteArray("1 0\n");
    QTest::newRow("negative") << QByteArray("-1 0\n");
    // Ending this group would take the test program down with it.
    QTest::newRow("our own group") << QByteArray::number(qint64(::getpgrp())) + " 0\n";
}

void TestChildGroupRecord::unusableRecords()
{
    QFETCH(QByteArray, content);
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(!ChildGroupRecord(path()).endLeftovers());
    QVERIFY(!QFileInfo::exists(path())); // read once, then gone
}

// A record in a place others can write may name any group: it ends nothing.
void TestChildGroupRecord::recordOthersCanWriteIsIgnored()
{
    Group group;
    QVERIFY(group.start());
    ChildGroupRecord record(path());
    QVERIFY(record.remember(group.leader.processId()));
    QFile file(path());
    // The record is a valid one from remember() and only this permission is added, so nothing else
    // explains the refusal.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::WriteOther));
    QVERIFY(!ChildGroupRecord(path()).endLeftovers());
    QVERIFY(alive(group.leader.processId()));
    QVERIFY(alive(group.member));
}

void TestChildGroupRecord::forgetAndDisabled()
{
    Group group;
    QVERIFY(group.start());
    ChildGroupRecord record(path());
    QVERIFY(record.remember(group.leader.processId()));
    record.forget();
    // Leader and member still run, so the false answer comes from the forgotten record and not
    // from a group already gone.
    QVERIFY(!record.endLeftovers());
    QVERIFY(alive(group.member));

    ChildGroupRecord disabled{QString()};
    QVERIFY(!disabled.remember(group.leader.processId()));
    QVERIFY(!disabled.endLeftovers());
}

QTEST_GUILESS_MAIN(TestChildGroupRecord)
#include "tst_childgrouprecord.moc"
