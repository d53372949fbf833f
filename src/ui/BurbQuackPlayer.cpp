/*
 * Turns one request into one to three kwas queued on the scheduler. Each queued callback starts a
 * separate sound, records it in m_active and queues a second callback that drops and deletes it.
 * The destructor deletes whatever is still listed.
 */
#include "BurbQuackPlayer.h"

#include <QFile>
#include <QUrl>

#include "controller/Scheduler.h"
#include "ui/KwaSound.h"

namespace burb {

namespace {
constexpr double kwaSpacing = 0.95;
constexpr double keepAlive = 1.5;

QUrl soundUrl(const QString &path)
{
    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}
} // namespace

BurbQuackPlayer::BurbQuackPlayer(Scheduler *scheduler, QString soundPath, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_soundPath(std::move(soundPath))
{
}

BurbQuackPlayer::~BurbQuackPlayer()
{
    for (const auto &sound : std::as_const(m_active))
        delete sound.data();
}

int BurbQuackPlayer::clampRepetitions(qint64 repetitions)
{
    // Zero and negative counts still give one kwa, and 7 gives 3. Only 2 and 3 reach the narrowing
    // cast.
    if (repetitions < 2)
        return 1;
    if (repetitions > 3)
        return 3;
    return int(repetitions);
}

void BurbQuackPlayer::play(qint64 repetitions)
{
    if (!QFile::exists(m_soundPath))
        return;
    const int count = clampRepetitions(repetitions);
    for (int m = 0; m < count; ++m)
        m_scheduler->schedule(m * kwaSpacing, this, [this] { kwa(); });
}

void BurbQuackPlayer::kwa()
{
    ++m_started;
    QObject *sound = KwaSound::play(this, soundUrl(m_soundPath));
    if (!sound)
        return;
    m_active.append(sound);
    QPointer<QObject> weak(sound);
    // The sound may be gone before this runs; `weak` is then null, removeAll clears the dead
    // entries and nothing is deleted.
    m_scheduler->schedule(keepAlive, this, [this, weak] {
        m_active.removeAll(weak);
        if (weak)
            weak->deleteLater();
    });
}

} // namespace burb
