#include "StateLoader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMetaObject>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "model/Graphemes.h"
#include "model/SavedJobCheck.h"
#include "model/StateStore.h"

namespace burb {

namespace {

// The start-up read shares the cores with the window's first frame; the
// frame goes first. Threads the read starts inherit the lower priority.
void yieldToTheWindow()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
#endif
}

void returnReadingMemory()
{
#ifdef __GLIBC__
    // The read's buffers were freed in its threads' heaps, which glibc keeps
    // for later; a long history would hold megabytes of them for the whole run.
    malloc_trim(0);
#endif
}

} // namespace

StateLoader::Loaded StateLoader::Loaded::read(const QString &path)
{
    Loaded loaded;
    loaded.data = StateStore::load(path);
    const QFileInfo file(path);
    loaded.damaged = !loaded.data && (file.exists() || file.isSymLink());
    if (!loaded.data)
        return loaded;
    for (DownloadJob &job : loaded.data->jobs) {
        // A text longer than any the app writes (a file edited by hand) would
        // hold the window for seconds at every look: it is cut here, off the
        // window's thread.
        for (QString *text : {&job.title, &job.lastMessage}) {
            if (text->size() > longestText)
                *text = Graphemes::first(text->left(4 * longestText), longestText) + QStringLiteral("…");
        }
        // Kept, so nothing is lost, but never run.
        const auto problem = job.state == JobState::finished ? std::nullopt : SavedJobCheck::problem(job);
        if (!problem)
            continue;
        job.state = JobState::paused;
        job.setStatus(JobStatus::badRecord(int(*problem)));
        ++loaded.fixed;
    }
    return loaded;
}

StateLoader::StateLoader(QString path, Deliver deliver, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_deliver(std::move(deliver))
{
}

StateLoader::~StateLoader()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StateLoader::startSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_held)
                start();
        },
        Qt::QueuedConnection);
}

void StateLoader::start()
{
    if (m_delivered || m_thread.joinable())
        return;
    m_thread = std::thread([this, path = m_path] {
        yieldToTheWindow();
        auto loaded = std::make_shared<Loaded>(Loaded::read(path));
        QMetaObject::invokeMethod(
            this,
            [this, loaded] {
                if (m_held) {
                    m_heldResult = loaded;
                    return;
                }
                deliver(std::move(*loaded));
            },
            Qt::QueuedConnection);
    });
}

void StateLoader::deliver(Loaded loaded)
{
    if (m_delivered)
        return;
    m_delivered = true;
    m_deliver(std::move(loaded));
    returnReadingMemory();
}

void StateLoader::finish()
{
    m_held = false;
    if (m_delivered)
        return;
    if (!m_thread.joinable()) {
        // Never started: read here, there is nothing to wait for.
        deliver(Loaded::read(m_path));
        return;
    }
    m_thread.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    release();
}

void StateLoader::release()
{
    m_held = false;
    if (auto held = std::exchange(m_heldResult, nullptr)) {
        Loaded loaded = std::move(*held);
        held.reset();
        deliver(std::move(loaded));
    } else {
        start();
    }
}

} // namespace burb
