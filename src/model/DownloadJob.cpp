#include "DownloadJob.h"

#include <QCoreApplication>
#include <QJsonValue>

#include "model/CompactJson.h"
#include "model/FileName.h"
#include "model/FragmentPolicy.h"

namespace burb {

namespace {

// The hex digits are ASCII: upper-casing the bytes skips QString's Unicode case mapping.
QByteArray uuidBytes(const QUuid &id)
{
    return id.toByteArray(QUuid::WithoutBraces).toUpper();
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

QString uuidText(const QUuid &id)
{
    return QString::fromLatin1(uuidBytes(id));
}

// Length first, then each position, so text with braces or surrounding spaces gives no value.
std::optional<QUuid> uuidFromText(const QString &text)
{
    // Checked by hand, not with a pattern: every job of the state file comes
    // through here, and "$" in a pattern would also allow a final line feed.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The 8-4-4-4-12 groups put the dashes at 8, 13, 18 and 23: each is the previous dash plus
        // one plus the group length, as in 8 + 1 + 4 = 13.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-' : !isHexDigit(c))
            return std::nullopt;
    }
    // fromString reports bad text only as a null UUID, so the loop has to settle the form
    // beforehand. An all-zero UUID in the right form is accepted.
    return QUuid::fromString(text);
}

DownloadJob DownloadJob::create(const QString &url, const VideoInfo &info, const QString &folderPath,
    const QString &cookiesBrowser, double createdAt, FileName::NameRoom room)
{
    DownloadJob job;
    job.id = QUuid::createUuid();
    job.url = url;
    job.videoID = info.id;
    job.title = info.title;
    job.folderPath = folderPath;
    job.outputBase = FileName::safeBase(info.title, info.id, room);
    job.cookiesBrowser = cookiesBrowser;
    job.concurrentFragments = FragmentPolicy::count(info.estimatedBytes);
    job.state = JobState::paused;
    job.progress = 0.0;
    job.attempts = 0;
    job.status = JobStatus(JobStatus::Kind::waiting);
    job.createdAt = createdAt;
    return job;
}

void DownloadJob::setStatus(JobStatus newStatus)
{
    status = std::move(newStatus);
    lastMessage = QString();
}

void DownloadJob::adoptSavedStatus(JobStatus saved)
{
    if (saved.kind() != JobStatus::Kind::none)
        setStatus(std::move(saved));
}

QString DownloadJob::messageFor(const StatusWords &words) const
{
    if (!lastMessage.isEmpty() || status.kind() == JobStatus::Kind::none || !words)
        return lastMessage;
    return words(status);
}

QJsonObject DownloadJob::toJson(const StatusWords &words) const
{
    QJsonObject object{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("url"), url},
        {QStringLiteral("videoID"), videoID},
        {QStringLiteral("title"), title},
        {QStringLiteral("folderPath"), folderPath},
        {QStringLiteral("outputBase"), outputBase},
        {QStringLiteral("cookiesBrowser"), cookiesBrowser},
        {QStringLiteral("concurrentFragments"), concurrentFragments},
        {QStringLiteral("state"), rawValue(state)},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("attempts"), attempts},
        {QStringLiteral("lastMessage"), messageFor(words)},
        {QStringLiteral("createdAt"), createdAt},
    };
    if (const QString reason = status.reasonRaw(damagedPartials); !reason.isEmpty())
        object.insert(QStringLiteral("reason"), reason);
    if (lastMessage.isEmpty() && status.kind() != JobStatus::Kind::none)
        object.insert(QStringLiteral("status"), status.raw());
    return object;
}

void DownloadJob::appendJson(QByteArray &out, const StatusWords &words) const
{
    // Keys in the sorted order QJsonObject keeps them in.
    using namespace CompactJson;
    out.append("{\"attempts\":");
    appendInteger(out, attempts);
    out.append(",\"concurrentFragments\":");
    appendInteger(out, concurrentFragments);
    out.append(",\"cookiesBrowser\":");
    appendString(out, cookiesBrowser);
    out.append(",\"createdAt\":");
    appendNumber(out, createdAt);
    out.append(",\"folderPath\":");
    appendString(out, folderPath);
    out.append(",\"id\":\"");
    out.append(uuidBytes(id)); // hex digits and dashes need no escaping
    out.append('"');
    out.append(",\"lastMessage\":");
    appendString(out, messageFor(words));
    out.append(",\"outputBase\":");
    appendString(out, outputBase);
    out.append(",\"progress\":");
    appendNumber(out, progress);
    if (const QString reason = status.reasonRaw(damagedPartials); !reason.isEmpty()) {
        out.append(",\"reason\":");
        appendString(out, reason);
    }
    out.append(",\"state\":");
    appendString(out, rawValue(state));
    if (lastMessage.isEmpty() && status.kind() != JobStatus::Kind::none) {
        out.append(",\"status\":");
        appendString(out, status.raw());
    }
    out.append(",\"title\":");
    appendString(out, title);
    out.append(",\"url\":");
    appendString(out, url);
    out.append(",\"videoID\":");
    appendString(out, videoID);
    out.append('}');
}

namespace {

Error badField(const char *key)
{
    return Error::platform(QCoreApplication::translate("DownloadJob", "Поле задания «%1» отсутствует или неверно.")
                               .arg(QLatin1String(key)));
}

bool isMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A JSON number with a whole value that fits a signed 64-bit integer.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger returns its argument when the number is not whole or does not fit, so two calls
    // with different defaults tell failure from a real value. 4.5 gives 0 and 1 and is refused; a
    // stored 0 gives 0 twice and is kept.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

} // namespace

Result<DownloadJob> DownloadJob::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return Error::platform(QCoreApplication::translate("DownloadJob", "Задание должно быть объектом JSON."));
    const QJsonObject object = value.toObject();
    DownloadJob job;

    auto readString = [&object](const char *key, QString &out) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };

    QString idText;
    if (!readString("id", idText))
        return badField("id");
    const auto id = uuidFromText(idText);
    if (!id)
        return badField("id");
    job.id = *id;

    if (!readString("url", job.url))
        return badField("url");
    if (!readString("videoID", job.videoID))
        return badField("videoID");
    if (!readString("title", job.title))
        return badField("title");
    if (!readString("folderPath", job.folderPath))
        return badField("folderPath");
    if (!readString("outputBase", job.outputBase))
        return badField("outputBase");

    const QJsonValue cookies = object.value(QLatin1String("cookiesBrowser"));
    if (isMissing(cookies))
        job.cookiesBrowser = QStringLiteral("none");
    else if (!readString("cookiesBrowser", job.cookiesBrowser))
        return badField("cookiesBrowser");

    const QJsonValue fragments = object.value(QLatin1String("concurrentFragments"));
    if (isMissing(fragments)) {
        job.concurrentFragments = 4;
    } else {
        const auto count = integerValue(fragments);
        if (!count)
            return badField("concurrentFragments");
        job.concurrentFragments = *count;
    }

    QString stateText;
    if (!readString("state", stateText))
        return badField("state");
    const auto state = jobStateFromRaw(stateText);
    if (!state)
        return badField("state");
    job.state = *state;

    const QJsonValue progress = object.value(QLatin1String("progress"));
    if (!progress.isDouble())
        return badField("progress");
    job.progress = progress.toDouble();

    const auto attempts = integerValue(object.value(QLatin1String("attempts")));
    if (!attempts)
        return badField("attempts");
    job.attempts = *attempts;

    if (!readString("lastMessage", job.lastMessage))
        return badField("lastMessage");

    const QJsonValue createdAt = object.value(QLatin1String("createdAt"));
    if (!createdAt.isDouble())
        return badField("createdAt");
    job.createdAt = createdAt.toDouble();

    // Anything but a known text reads as no reason, or no status.
    job.status
        = JobStatus::fromReasonRaw(object.value(QLatin1String("reason")).toString(), &job.damagedPartials);
    job.adoptSavedStatus(JobStatus::fromRaw(object.value(QLatin1String("status")).toString()));
    return job;
}

} // namespace burb
