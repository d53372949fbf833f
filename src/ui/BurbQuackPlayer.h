#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace burb {

class Scheduler;

// Plays the kwa sound 1 to 3 times, 0.95 s apart; each kwa is its own
// sound object, kept alive for 1.5 s after it starts. Silent (and otherwise
// unchanged) when the sound file, the sound module or an audio device is
// missing.
class BurbQuackPlayer : public QObject {
    Q_OBJECT
public:
    // `soundPath` is a file or a resource path (":/kva.wav").
    BurbQuackPlayer(Scheduler *scheduler, QString soundPath = QStringLiteral(":/kva.wav"), QObject *parent = nullptr);
    ~BurbQuackPlayer() override;

    void play(qint64 repetitions);

    // Sounds playing or just played.
    int activeSounds() const { return int(m_active.size()); }
    // Kwas started since creation.
    int kwasStarted() const { return m_started; }

    static int clampRepetitions(qint64 repetitions);

private:
    void kwa();

    Scheduler *m_scheduler;
    QString m_soundPath;
    QList<QPointer<QObject>> m_active;
    int m_started = 0;
};

} // namespace burb
