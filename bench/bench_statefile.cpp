// Saves and loads a state file of 10,000 jobs several times and prints the
// median of each, with the JSON encoding and decoding alone for comparison.
//   burb_bench_statefile [jobs] [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "FileName.h"
#include "StateStore.h"

using namespace burb;

namespace {

const QStringList words = {
    QStringLiteral("Как"),         QStringLiteral("приготовить"), QStringLiteral("борщ"),
    QStringLiteral("за"),          QStringLiteral("полчаса"),     QStringLiteral("лучшие"),
    QStringLiteral("моменты"),     QStringLiteral("сезона"),      QStringLiteral("обзор"),
    QStringLiteral("нового"),      QStringLiteral("смартфона"),   QStringLiteral("лекция"),
    QStringLiteral("по"),          QStringLiteral("физике"),      QStringLiteral("для"),
    QStringLiteral("начинающих"),  QStringLiteral("путешествие"), QStringLiteral("на"),
    QStringLiteral("Байкал"),      QStringLiteral("зимой"),       QStringLiteral("концерт"),
    QStringLiteral("в"),           QStringLiteral("Петербурге"),  QStringLiteral("полная"),
    QStringLiteral("версия"),      QStringLiteral("интервью"),    QStringLiteral("с"),
    QStringLiteral("художником"),  QStringLiteral("разбор"),      QStringLiteral("партии"),
};

QString title(QRandomGenerator &random)
{
    QString text;
    while (text.size() < 60) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += words.at(int(random.bounded(qsizetype(words.size()))));
    }
    return text.left(60);
}

QString videoID(QRandomGenerator &random)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString id;
    for (int i = 0; i < 11; ++i)
        id += QLatin1Char(alphabet[random.bounded(64)]);
    return id;
}

// About 150 characters, as the last line a download leaves behind.
QString message(QRandomGenerator &random, JobState state)
{
    const int total = 50 + int(random.bounded(4000));
    const int done = int(random.bounded(total));
    switch (state) {
    case JobState::finished:
        return QStringLiteral("Готово: файл сохранён в папку загрузок, %1 МиБ за %2 с, средняя скорость %3 МиБ/с; "
                              "проверка целостности пройдена без ошибок, файл готов к просмотру")
            .arg(total)
            .arg(1 + random.bounded(900))
            .arg(double(random.bounded(1000)) / 10.0, 0, 'f', 1);
    case JobState::retrying:
        return QStringLiteral("Повтор %1 из 5 через %2 с: соединение прервано сервером на фрагменте %3 из %4, "
                              "загрузка продолжится с места остановки без потери уже скачанных данных")
            .arg(1 + random.bounded(5))
            .arg(5 + random.bounded(60))
            .arg(done)
            .arg(total);
    default:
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

PersistedData makeJobs(int count)
{
    QRandomGenerator random(20240601);
    const JobState states[] = {JobState::paused, JobState::downloading, JobState::retrying, JobState::finished};
    PersistedData data;
    data.folder = QStringLiteral("/home/пользователь/Видео/Загрузки");
    data.cookiesBrowser = QStringLiteral("firefox");
    data.jobs.reserve(count);
    for (int i = 0; i < count; ++i) {
        DownloadJob job;
        job.id = QUuid::createUuid();
        job.videoID = videoID(random);
        job.url = QStringLiteral("https://www.youtube.com/watch?v=") + job.videoID;
        job.title = title(random);
        job.folderPath = data.folder;
        job.outputBase = FileName::safeBase(job.title, job.videoID);
        job.cookiesBrowser = data.cookiesBrowser;
        job.concurrentFragments = 1 + random.bounded(16);
        job.state = states[random.bounded(4)];
        job.progress = job.state == JobState::finished ? 1.0 : random.generateDouble();
        job.attempts = random.bounded(6);
        job.lastMessage = message(random, job.state);
        job.createdAt = 7.6e8 + random.generateDouble() * 1e7;
        data.jobs.append(job);
    }
    return data;
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 7;
    if (count <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: burb_bench_statefile [jobs] [runs]\n");
        return 2;
    }

    const PersistedData data = makeJobs(count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BurbletMaravel/state.json"));

    bool ok = true;
    const double save = medianMs(runs, [&] { ok = StateStore::save(data, path).ok() && ok; });
    const double load = medianMs(runs, [&] { ok = StateStore::load(path).has_value() && ok; });
    ok = ok && StateStore::load(path) == data;
    QByteArray encoded;
    const double encode = medianMs(runs, [&] { encoded = data.toJson(); });
    const double decode = medianMs(runs, [&] { ok = PersistedData::fromJson(encoded).ok() && ok; });
    if (!ok) {
        std::fprintf(stderr, "a save or load failed, or the loaded jobs differ\n");
        return 1;
    }

    std::printf("%d jobs, %.1f MiB file, median of %d runs\n", count,
                double(QFileInfo(path).size()) / (1024.0 * 1024.0), runs);
    std::printf("save    %8.1f ms\n", save);
    std::printf("load    %8.1f ms\n", load);
    std::printf("encode  %8.1f ms  (toJson only)\n", encode);
    std::printf("decode  %8.1f ms  (fromJson only)\n", decode);
    return 0;
}
