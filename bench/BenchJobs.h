#pragma once

// A long download history for the benchmarks: titles of about 60 characters
// and, by default, messages of about 150 (more than the app writes: the
// heavy case). Seeded, so every run measures the same jobs.

#include <QRandomGenerator>

#include <algorithm>
#include <QStringList>

#include "model/FileName.h"
#include "model/PersistedData.h"
#include "model/JobStatus.h"

namespace burbbench {

inline const QStringList titleWords = {
    QStringLiteral("Как"),
    QStringLiteral("приготовить"),
    QStringLiteral("борщ"),
    QStringLiteral("за"),
    QStringLiteral("полчаса"),
    QStringLiteral("лучшие"),
    QStringLiteral("моменты"),
    QStringLiteral("сезона"),
    QStringLiteral("обзор"),
    QStringLiteral("нового"),
    QStringLiteral("смартфона"),
    QStringLiteral("лекция"),
    QStringLiteral("по"),
    QStringLiteral("физике"),
    QStringLiteral("для"),
    QStringLiteral("начинающих"),
    QStringLiteral("путешествие"),
    QStringLiteral("на"),
    QStringLiteral("Байкал"),
    QStringLiteral("зимой"),
    QStringLiteral("концерт"),
    QStringLiteral("в"),
    QStringLiteral("Петербурге"),
    QStringLiteral("полная"),
    QStringLiteral("версия"),
    QStringLiteral("интервью"),
    QStringLiteral("с"),
    QStringLiteral("художником"),
    QStringLiteral("разбор"),
    QStringLiteral("партии"),
};

inline QString title(QRandomGenerator &random)
{
    QString text;
    // Stops at the first length of 60 or more, and left(60) below trims it to exactly 60. With 57
    // characters, a space and a six-letter word make 64, so the last four are cut; a title can end
    // inside a word or with a space.
    while (text.size() < 60) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += titleWords.at(int(random.bounded(qsizetype(titleWords.size()))));
    }
    return text.left(60);
}

inline QString videoID(QRandomGenerator &random)
{
    // 26 + 26 + 10 + 2 = 64 characters, and bounded(64) gives 0 to 63, so the terminating zero of
    // the array is not picked. The two numbers must change together.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString id;
    for (int i = 0; i < 11; ++i)
        id += QLatin1Char(alphabet[random.bounded(64)]);
    return id;
}

// About 150 characters, as the last line a download leaves behind.
inline QString message(QRandomGenerator &random, burb::JobState state)
{
    const int total = 50 + int(random.bounded(4000));
    // The bound is exclusive: total is 50 to 4049 and done stays below it, so the text does not
    // claim that all fragments are there.
    const int done = int(random.bounded(total));
    switch (state) {
    case burb::JobState::finished:
        return QStringLiteral("Готово: файл сохранён в папку загрузок, %1 МиБ за %2 с, средняя скорость %3 МиБ/с; "
                              "проверка целостности пройдена без ошибок, файл готов к просмотру")
            .arg(total)
            .arg(1 + random.bounded(900))
            .arg(double(random.bounded(1000)) / 10.0, 0, 'f', 1);
    case burb::JobState::retrying:
        return QStringLiteral("Повтор %1 из 5 через %2 с: соединение прервано сервером на фрагменте %3 из %4, "
                              "загрузка продолжится с места остановки без потери уже скачанных данных")
            .arg(1 + random.bounded(5))
            .arg(5 + random.bounded(60))
            .arg(done)
            .arg(total);
    default:
        // Paused and downloading jobs both end up here. Sizes count four fragments to a MiB: 400
        // of 1000 fragments read as 100 of 250 MiB.
        return QStringLiteral("Загружено %1 из %2 фрагментов (%3 МиБ из %4 МиБ), скорость %5 МиБ/с, осталось "
                              "примерно %6 мин; пауза по просьбе пользователя, продолжить можно в любой момент")
            .arg(done)
            .arg(total)
            .arg(done / 4)
            .arg(total / 4)
            .arg(double(random.bounded(1000)) / 10.0, 0, 'f', 1)
            .arg(random.bounded(120));
    }
}

// The messages a job is left with: long ones, as a file of an earlier
// version holds them, or the statuses the app itself gives a job that
// finishes or stops.
enum class Messages { long_, app };

inline burb::JobStatus appStatus(burb::JobState state)
{
    using Kind = burb::JobStatus::Kind;
    switch (state) {
    case burb::JobState::finished:
        return burb::JobStatus(Kind::finished);
    case burb::JobState::paused:
        return burb::JobStatus(Kind::stopped);
    default:
        return burb::JobStatus(Kind::interrupted);
    }
}

inline burb::PersistedData makeJobs(int count, Messages messages = Messages::long_)
{
    QRandomGenerator random(20240601);
    const burb::JobState states[]
        = {burb::JobState::paused, burb::JobState::downloading, burb::JobState::retrying, burb::JobState::finished};
    burb::PersistedData data;
    data.folder = QStringLiteral("/home/пользователь/Видео/Загрузки");
    data.cookiesBrowser = QStringLiteral("firefox");
    data.jobs.reserve(count);
    for (int i = 0; i < count; ++i) {
        burb::DownloadJob job;
        job.id = QUuid::createUuid();
        job.videoID = videoID(random);
        job.url = QStringLiteral("https://www.youtube.com/watch?v=") + job.videoID;
        job.title = title(random);
        job.folderPath = data.folder;
        job.outputBase = burb::FileName::safeBase(job.title, job.videoID);
        job.cookiesBrowser = data.cookiesBrowser;
        job.concurrentFragments = 1 + random.bounded(16);
        job.state = states[random.bounded(4)];
        job.progress = job.state == burb::JobState::finished ? 1.0 : random.generateDouble();
        job.attempts = random.bounded(6);
        job.lastMessage = message(random, job.state); // drawn either way: the same jobs otherwise
        if (messages == Messages::app)
            job.setStatus(appStatus(job.state));
        job.createdAt = 7.6e8 + random.generateDouble() * 1e7;
        data.jobs.append(job);
    }
    return data;
}

// The last `queued` jobs wait in the queue, as a list lined up at once leaves
// them; held, as after the user's stop, so that none starts while measured.
inline void lineUp(burb::PersistedData &data, int queued)
{
    const qsizetype first = std::max<qsizetype>(0, data.jobs.size() - queued);
    for (qsizetype i = first; i < data.jobs.size(); ++i) {
        burb::DownloadJob &job = data.jobs[i];
        job.state = burb::JobState::paused;
        job.progress = 0.0;
        job.setStatus(burb::JobStatus(burb::JobStatus::Kind::queued));
        data.queue.append(job.id);
    }
    data.queueHeld = queued > 0;
}

} // namespace burbbench
