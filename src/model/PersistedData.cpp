#include "PersistedData.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <array>
#include <optional>
#include <utility>

#include "model/CompactJson.h"
#include "model/StateFileScanner.h"

namespace burb {

QByteArray PersistedData::toJson(const StatusWords &words) const
{
    // Most jobs of a long history rest in one of a few plain statuses: their
    // words are made once per save, not once per job.
    std::array<std::optional<QString>, 256> plain;
    const StatusWords cached = !words ? StatusWords() : [&words, &plain](const JobStatus &status) {
        if (!status.isPlain())
            return words(status);
        std::optional<QString> &known = plain[size_t(status.kind())];
        if (!known)
            known = words(status);
        return *known;
    };
    // Written directly rather than through QJsonDocument, same bytes: keys in
    // sorted order, no spaces.
    QByteArray out;
    out.reserve(256 + jobs.size() * 1024);
    out.append("{\"cookiesBrowser\":");
    CompactJson::appendString(out, cookiesBrowser);
    out.append(",\"folder\":");
    CompactJson::appendString(out, folder);
    out.append(",\"jobs\":[");
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (i > 0)
            out.append(',');
        jobs.at(i).appendJson(out, cached);
    }
    out.append(']');
    // Left out when there is none: a file without a queue stays as it was.
    if (!queue.isEmpty()) {
        out.append(",\"queue\":[");
        for (qsizetype i = 0; i < queue.size(); ++i) {
            if (i > 0)
                out.append(',');
            CompactJson::appendString(out, uuidText(queue.at(i)));
        }
        out.append(']');
    }
    if (queueHeld)
        out.append(",\"queueHeld\":true");
    out.append('}');
    return out;
}

void PersistedData::tidyQueue()
{
    QSet<QUuid> waiting;
    for (const DownloadJob &job : std::as_const(jobs)) {
        if (job.state == JobState::paused)
            waiting.insert(job.id);
    }
    QList<QUuid> kept;
    for (const QUuid &id : std::as_const(queue)) {
        if (waiting.remove(id)) // once each, and only a paused job of the list
            kept.append(id);
    }
    queue = kept;
}

Result<PersistedData> PersistedData::fromJson(const QByteArray &bytes)
{
    if (auto scanned = StateFileScanner::scan(bytes))
        return std::move(*scanned);
    return fromJsonViaDocument(bytes);
}

Result<PersistedData> PersistedData::fromJsonViaDocument(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error::platform(parseError.errorString());
    if (!document.isObject())
        return Error::platform(
            QCoreApplication::translate("PersistedData", "Файл состояния должен быть объектом JSON."));
    const QJsonObject root = document.object();

    PersistedData data;
    const QJsonValue jobs = root.value(QLatin1String("jobs"));
    if (!jobs.isArray())
        return Error::platform(QCoreApplication::translate("PersistedData", "В файле состояния нет списка заданий."));
    const QJsonArray jobArray = jobs.toArray();
    data.jobs.reserve(jobArray.size());
    for (const QJsonValue &element : jobArray) {
        auto job = DownloadJob::fromJson(element);
        if (!job)
            return job.error();
        data.jobs.append(std::move(job.value()));
    }

    const QJsonValue folder = root.value(QLatin1String("folder"));
    if (!folder.isString())
        return Error::platform(QCoreApplication::translate("PersistedData", "В файле состояния нет папки."));
    data.folder = folder.toString();

    const QJsonValue cookies = root.value(QLatin1String("cookiesBrowser"));
    if (cookies.isUndefined() || cookies.isNull())
        data.cookiesBrowser = QStringLiteral("none");
    else if (cookies.isString())
        data.cookiesBrowser = cookies.toString();
    else
        return Error::platform(
            QCoreApplication::translate("PersistedData", "Неверное поле cookiesBrowser в файле состояния."));
    // What cannot be read reads as no queue: the jobs themselves are safe as paused.
    for (const QJsonValue &id : root.value(QLatin1String("queue")).toArray()) {
        if (const auto read = uuidFromText(id.toString()))
            data.queue.append(*read);
    }
    data.tidyQueue();
    data.queueHeld = root.value(QLatin1String("queueHeld")).toBool(false);
    return data;
}

} // namespace burb
