#include "FileChores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace burb {

struct FileChores::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    quint64 posted = 0;
    quint64 done = 0;
    bool stopping = false;
    std::thread thread;

    static void work(const std::shared_ptr<State> &state)
    {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&state] { return state->stopping || !state->queue.empty(); });
            if (state->queue.empty())
                return; // stopping with nothing left
            std::function<void()> chore = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            chore();
            lock.lock();
            ++state->done;
            state->changed.notify_all();
        }
    }
};

FileChores::FileChores() : m_state(std::make_shared<State>())
{
    m_state->thread = std::thread([state = m_state] { State::work(state); });
}

FileChores::~FileChores()
{
    drain(quitWaitMs);
    bool stuck = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        stuck = m_state->done != m_state->posted;
    }
    m_state->changed.notify_all();
    // Stuck in the file system: joining would hang the quit. The thread keeps
    // its own share of the state, for as long as the process lasts.
    if (stuck)
        m_state->thread.detach();
    else
        m_state->thread.join();
}

FileChores &FileChores::shared()
{
    // Never destroyed: a chore stuck at exit must not hold the process.
    static FileChores *chores = new FileChores;
    return *chores;
}

void FileChores::post(std::function<void()> chore)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->queue.push_back(std::move(chore));
        ++m_state->posted;
    }
    m_state->changed.notify_all();
}

bool FileChores::drain(int timeoutMs)
{
    std::unique_lock lock(m_state->mutex);
    const quint64 wanted = m_state->posted;
    return m_state->changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [this, wanted] { return m_state->done >= wanted; });
}

bool FileChores::writeWhole(const QString &path, const QByteArray &content, bool ownerOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    if (!file.commit())
        return false;
    // Whatever the umask: only a file no one else could have written is trusted.
    return !ownerOnly || QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace burb
