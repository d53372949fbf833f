#include "JobStatus.h"

#include <QByteArray>
#include <QList>
#include <QLocale>

#include "model/Graphemes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace burb {

namespace {

using Kind = JobStatus::Kind;
using Cause = JobStatus::Cause;
using Part = JobStatus::Part;
using FailureKind = YtDlpFailure::Kind;

constexpr std::array<std::pair<Kind, QStringView>, 28> kindNames{{
    {Kind::none, u""},
    {Kind::waiting, u"waiting"},
    {Kind::connecting, u"connecting"},
    {Kind::progress, u"progress"},
    {Kind::merging, u"merging"},
    {Kind::failing, u"failing"},
    {Kind::retrying, u"retrying"},
    {Kind::ytDlpSleeping, u"ytDlpSleeping"},
    {Kind::restarting, u"restarting"},
    {Kind::waitingForRoom, u"waitingForRoom"},
    {Kind::waitingForFolder, u"waitingForFolder"},
    {Kind::finished, u"finished"},
    {Kind::startingOver, u"startingOver"},
    {Kind::stopped, u"stopped"},
    {Kind::stoppedWhileWaiting, u"stoppedWhileWaiting"},
    {Kind::interrupted, u"interrupted"},
    {Kind::toolMissing, u"toolMissing"},
    {Kind::ytDlpOutdated, u"ytDlpOutdated"},
    {Kind::commandRefused, u"commandRefused"},
    {Kind::folderUnavailable, u"folderUnavailable"},
    {Kind::launchFailed, u"launchFailed"},
    {Kind::fileTooLarge, u"fileTooLarge"},
    {Kind::badRecord, u"badRecord"},
    {Kind::crashedAtResume, u"crashedAtResume"},
    {Kind::maybeNotAlone, u"maybeNotAlone"},
    {Kind::damaged, u"damaged"},
    {Kind::nameRefused, u"nameRefused"},
    {Kind::queued, u"queued"},
}};

constexpr std::array<std::pair<Cause, QStringView>, 8> causeNames{{
    {Cause::none, u""},
    {Cause::networkBack, u"networkBack"},
    {Cause::roomAgain, u"roomAgain"},
    {Cause::folderBack, u"folderBack"},
    {Cause::fragmentStuck, u"fragmentStuck"},
    {Cause::stalled, u"stalled"},
    {Cause::throttled, u"throttled"},
    {Cause::woke, u"woke"},
}};

constexpr std::array<std::pair<Part, QStringView>, 3> partNames{{
    {Part::video, u"video"},
    {Part::audio, u"audio"},
    {Part::whole, u"whole"},
}};

constexpr std::array<std::pair<FailureKind, QStringView>, 17> failureNames{{
    {FailureKind::none, u""},
    {FailureKind::noSpace, u"noSpace"},
    {FailureKind::fileTooLarge, u"fileTooLarge"},
    {FailureKind::quota, u"quota"},
    {FailureKind::usage, u"usage"},
    {FailureKind::rangeRefused, u"rangeRefused"},
    {FailureKind::postprocessing, u"postprocessing"},
    {FailureKind::unavailable, u"unavailable"},
    {FailureKind::http, u"http"},
    {FailureKind::network, u"network"},
    {FailureKind::other, u"other"},
    {FailureKind::siteChange, u"siteChange"},
    {FailureKind::botCheck, u"botCheck"},
    {FailureKind::rateLimited, u"rateLimited"},
    {FailureKind::nameTooLong, u"nameTooLong"},
    {FailureKind::cookiesUnreadable, u"cookiesUnreadable"},
    {FailureKind::brokenFile, u"brokenFile"},
}};

constexpr std::array<std::pair<YtDlpFailure::Unavailable, QStringView>, 6> unavailableNames{{
    {YtDlpFailure::Unavailable::unknown, u""},
    {YtDlpFailure::Unavailable::privateVideo, u"private"},
    {YtDlpFailure::Unavailable::removed, u"removed"},
    {YtDlpFailure::Unavailable::membersOnly, u"members"},
    {YtDlpFailure::Unavailable::notInCountry, u"country"},
    {YtDlpFailure::Unavailable::ageRestricted, u"age"},
}};

// The rests as the "reason" key of earlier files names them.
constexpr std::array<std::pair<Kind, QStringView>, 12> reasonNames{{
    {Kind::stopped, u"stoppedByUser"},
    {Kind::stoppedWhileWaiting, u"stoppedByUser"},
    {Kind::interrupted, u"interrupted"},
    {Kind::toolMissing, u"toolMissing"},
    {Kind::ytDlpOutdated, u"ytDlpOutdated"},
    {Kind::commandRefused, u"commandRefused"},
    {Kind::folderUnavailable, u"folderUnavailable"},
    {Kind::launchFailed, u"launchFailed"},
    {Kind::fileTooLarge, u"fileTooLarge"},
    {Kind::badRecord, u"badRecord"},
    {Kind::crashedAtResume, u"crashedAtResume"},
    {Kind::maybeNotAlone, u"maybeNotAlone"},
}};
constexpr QStringView damagedWord = u"damagedPartials";

template <typename T, size_t N> QStringView nameOf(const std::array<std::pair<T, QStringView>, N> &names, T value)
{
    for (const auto &[v, name] : names) {
        if (v == value)
            return name;
    }
    return {};
}

template <typename T, size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, QStringView>, N> &names, QStringView name)
{
    for (const auto &[v, n] : names) {
        if (n == name)
            return v;
    }
    return std::nullopt;
}

// A field's value may hold any text; only the two marks of the form are escaped.
QString escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char(';'), QLatin1String("%3B"));
    return out;
}

QString unescaped(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

class Writer {
public:
    explicit Writer(QStringView kind) : m_out(kind.toString()) { }
    void add(QStringView name, const QString &value)
    {
        m_out += QLatin1Char(';');
        m_out += name;
        m_out += QLatin1Char('=');
        m_out += escaped(value);
    }
    void add(QStringView name, double value) { add(name, QString::number(value, 'g', QLocale::FloatingPointShortest)); }
    void add(QStringView name, qint64 value) { add(name, QString::number(value)); }
    void add(QStringView name, int value) { add(name, QString::number(value)); }
    QString take() { return std::move(m_out); }

private:
    QString m_out;
};

void addFailure(Writer &w, const YtDlpFailure &f)
{
    if (f.kind == FailureKind::none)
        return;
    w.add(u"fail", nameOf(failureNames, f.kind).toString());
    if (f.httpStatus != 0)
        w.add(u"http", f.httpStatus);
    if (!f.option.isEmpty())
        w.add(u"opt", f.option);
    if (f.unavailable != YtDlpFailure::Unavailable::unknown)
        w.add(u"why", nameOf(unavailableNames, f.unavailable).toString());
    if (!f.text.isEmpty())
        w.add(u"text", f.text);
}

// What a status shows and no more: yt-dlp's own line as far as it is ever
// quoted (its first line, from its beginning) and one character beyond, so
// that the words can tell a cut line from a whole one; and no fragment.
YtDlpFailure bounded(YtDlpFailure failure)
{
    failure.fragment.reset();
    constexpr qsizetype kept = YtDlpFailure::quotedLength + 1;
    if (failure.text.size() > kept || failure.text.contains(u'\n'))
        failure.text = Graphemes::first(failure.text.section(QLatin1Char('\n'), 0, 0).simplified(), kept);
    return failure;
}

} // namespace

JobStatus::Payload &JobStatus::payload()
{
    if (!m_payload)
        m_payload = std::make_shared<Payload>();
    return *m_payload;
}

const StreamProgress &JobStatus::progress() const
{
    static const StreamProgress none;
    return m_payload ? m_payload->progress : none;
}

const YtDlpFailure &JobStatus::failure() const
{
    static const YtDlpFailure none;
    return m_payload ? m_payload->failure : none;
}

double JobStatus::seconds() const
{
    return m_payload ? m_payload->seconds : 0.0;
}

const QString &JobStatus::detail() const
{
    static const QString none;
    return m_payload ? m_payload->detail : none;
}

JobStatus JobStatus::connecting(qint64 attempt, Cause cause, int fragment)
{
    JobStatus s(Kind::connecting);
    s.m_attempt = attempt;
    s.m_cause = cause;
    s.m_number = fragment;
    return s;
}

JobStatus JobStatus::restarting(Cause cause, int fragment)
{
    JobStatus s(Kind::restarting);
    s.m_cause = cause;
    s.m_number = fragment;
    return s;
}

JobStatus JobStatus::progressOf(Part part, const StreamProgress &progress)
{
    JobStatus s(Kind::progress);
    s.m_part = part;
    s.payload().progress = progress;
    s.payload().progress.fragment.reset();
    s.payload().progress.fragments.reset();
    return s;
}

JobStatus JobStatus::failing(const YtDlpFailure &failure)
{
    JobStatus s(Kind::failing);
    s.payload().failure = bounded(failure);
    return s;
}

JobStatus JobStatus::retrying(
    std::optional<int> exitCode, int pauseSeconds, const YtDlpFailure &failure, bool streamStartsOver, double due)
{
    JobStatus s(Kind::retrying);
    s.m_hasCode = exitCode.has_value();
    s.m_code = exitCode.value_or(0);
    s.m_number = pauseSeconds;
    s.m_flag = streamStartsOver;
    if (failure.kind != FailureKind::none)
        s.payload().failure = bounded(failure);
    if (due != 0.0)
        s.payload().seconds = due;
    return s;
}

JobStatus JobStatus::ytDlpSleeping(const YtDlpFailure &failure, double seconds)
{
    JobStatus s(Kind::ytDlpSleeping);
    s.payload().failure = bounded(failure);
    s.payload().seconds = seconds;
    return s;
}

JobStatus JobStatus::commandRefused(const YtDlpFailure &usage)
{
    JobStatus s(Kind::commandRefused);
    s.payload().failure = usage;
    return s;
}

JobStatus JobStatus::badRecord(int problem)
{
    JobStatus s(Kind::badRecord);
    s.m_number = problem;
    return s;
}

JobStatus JobStatus::launchFailed(int why, const QString &platformText)
{
    JobStatus s = withDetail(Kind::launchFailed, platformText);
    s.m_number = why;
    return s;
}

JobStatus JobStatus::folderUnavailable(int why, const QString &path)
{
    JobStatus s = withDetail(Kind::folderUnavailable, path);
    s.m_number = why;
    return s;
}

JobStatus JobStatus::waitingForRoom(qint64 neededMiB)
{
    JobStatus s(Kind::waitingForRoom);
    s.m_number = int(std::clamp<qint64>(neededMiB, 0, std::numeric_limits<int>::max()));
    return s;
}

JobStatus JobStatus::withDetail(Kind kind, const QString &detail)
{
    JobStatus s(kind);
    if (!detail.isEmpty())
        s.payload().detail = detail;
    return s;
}

bool JobStatus::operator==(const JobStatus &other) const
{
    if (m_kind != other.m_kind || m_cause != other.m_cause || m_part != other.m_part || m_flag != other.m_flag
        || m_hasCode != other.m_hasCode || m_code != other.m_code || m_number != other.m_number
        || m_attempt != other.m_attempt)
        return false;
    if (m_payload == other.m_payload)
        return true;
    static const Payload empty;
    return (m_payload ? *m_payload : empty) == (other.m_payload ? *other.m_payload : empty);
}

QString JobStatus::raw() const
{
    if (m_kind == Kind::none)
        return {};
    Writer w(nameOf(kindNames, m_kind));
    if (m_cause != Cause::none)
        w.add(u"cause", nameOf(causeNames, m_cause).toString());
    if (m_attempt != 0)
        w.add(u"attempt", m_attempt);
    if (m_number != 0)
        w.add(u"n", m_number);
    if (m_hasCode)
        w.add(u"code", m_code);
    if (m_flag)
        w.add(u"over", 1);
    if (m_kind == Kind::progress) {
        const StreamProgress &p = progress();
        w.add(u"part", nameOf(partNames, m_part).toString());
        w.add(u"f", p.fraction);
        if (p.totalBytes)
            w.add(u"total", *p.totalBytes);
        if (p.estimated)
            w.add(u"est", 1);
        if (p.bytesPerSecond)
            w.add(u"speed", *p.bytesPerSecond);
        if (p.secondsLeft)
            w.add(u"left", *p.secondsLeft);
    }
    if (m_payload) {
        addFailure(w, m_payload->failure);
        if (m_payload->seconds != 0.0)
            w.add(u"s", m_payload->seconds);
        if (!m_payload->detail.isEmpty())
            w.add(u"detail", m_payload->detail);
    }
    return w.take();
}

JobStatus JobStatus::fromRaw(QStringView raw)
{
    const QList<QStringView> fields = raw.split(u';');
    const auto kind = valueOf(kindNames, fields.value(0));
    if (!kind || *kind == Kind::none)
        return {};
    JobStatus s(*kind);
    Payload p;
    auto toInt = [](QStringView v) { return v.toInt(); };
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QStringView field = fields.at(i);
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView name = field.first(eq);
        const QStringView value = field.sliced(eq + 1);
        if (name == u"cause")
            s.m_cause = valueOf(causeNames, value).value_or(Cause::none);
        else if (name == u"attempt")
            s.m_attempt = value.toLongLong();
        else if (name == u"n")
            s.m_number = toInt(value);
        else if (name == u"code") {
            bool ok = false;
            s.m_code = value.toInt(&ok);
            s.m_hasCode = ok;
        } else if (name == u"over")
            s.m_flag = value == u"1";
        else if (name == u"part")
            s.m_part = valueOf(partNames, value).value_or(Part::video);
        else if (name == u"f")
            p.progress.fraction = value.toDouble();
        else if (name == u"total")
            p.progress.totalBytes = value.toDouble();
        else if (name == u"est")
            p.progress.estimated = value == u"1";
        else if (name == u"speed")
            p.progress.bytesPerSecond = value.toDouble();
        else if (name == u"left")
            p.progress.secondsLeft = toInt(value);
        else if (name == u"fail")
            p.failure.kind = valueOf(failureNames, value).value_or(FailureKind::other);
        else if (name == u"http")
            p.failure.httpStatus = toInt(value);
        else if (name == u"opt")
            p.failure.option = unescaped(value);
        else if (name == u"why")
            p.failure.unavailable = valueOf(unavailableNames, value).value_or(YtDlpFailure::Unavailable::unknown);
        else if (name == u"text")
            p.failure.text = unescaped(value);
        else if (name == u"s")
            p.seconds = value.toDouble();
        else if (name == u"detail")
            p.detail = unescaped(value);
    }
    if (!(p == Payload()))
        s.m_payload = std::make_shared<Payload>(std::move(p));
    return s;
}

QString JobStatus::reasonRaw(bool damagedPartials) const
{
    QString text = nameOf(reasonNames, m_kind).toString();
    if (damagedPartials || m_kind == Kind::damaged)
        text += (text.isEmpty() ? QString() : QStringLiteral("+")) + damagedWord.toString();
    return text;
}

JobStatus JobStatus::fromReasonRaw(QStringView raw, bool *damagedPartials)
{
    JobStatus s;
    bool damaged = false;
    for (const QStringView word : raw.split(u'+')) {
        if (word == damagedWord)
            damaged = true;
        else if (const auto kind = valueOf(reasonNames, word))
            s.m_kind = *kind;
    }
    if (damagedPartials)
        *damagedPartials = damaged;
    return s;
}

} // namespace burb
