// The one place that uses Qt Multimedia. Built as a module of its own and
// loaded at the first croak, so that the audio stack under it (PulseAudio,
// the codecs) costs nothing at start.
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT QObject *burb_kwa_play(QObject *parent, const QUrl *source)
{
    auto *sound = new QSoundEffect(parent);
    sound->setSource(*source);
    sound->play();
    return sound;
}
