#include "PersistedData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace burb {

QByteArray PersistedData::toJson() const
{
    QJsonArray jobArray;
    for (const DownloadJob &job : jobs)
        jobArray.append(job.toJson());
    const QJsonObject root{
        {QStringLiteral("jobs"), jobArray},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("cookiesBrowser"), cookiesBrowser},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

Result<PersistedData> PersistedData::fromJson(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error::platform(parseError.errorString());
    if (!document.isObject())
        return Error::platform(QStringLiteral("Файл состояния должен быть объектом JSON."));
    const QJsonObject root = document.object();

    PersistedData data;
    const QJsonValue jobs = root.value(QLatin1String("jobs"));
    if (!jobs.isArray())
        return Error::platform(QStringLiteral("В файле состояния нет списка заданий."));
    for (const QJsonValue &element : jobs.toArray()) {
        auto job = DownloadJob::fromJson(element);
        if (!job)
            return job.error();
        data.jobs.append(job.value());
    }

    const QJsonValue folder = root.value(QLatin1String("folder"));
    if (!folder.isString())
        return Error::platform(QStringLiteral("В файле состояния нет папки."));
    data.folder = folder.toString();

    const QJsonValue cookies = root.value(QLatin1String("cookiesBrowser"));
    if (cookies.isUndefined() || cookies.isNull())
        data.cookiesBrowser = QStringLiteral("none");
    else if (cookies.isString())
        data.cookiesBrowser = cookies.toString();
    else
        return Error::platform(QStringLiteral("Неверное поле cookiesBrowser в файле состояния."));
    return data;
}

} // namespace burb
