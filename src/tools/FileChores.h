#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace burb {

// Small file writes and removals done in order on a thread of their own, so
// that a file system that stalls (frozen, a dead network mount) holds up
// neither the window nor the quit.
class FileChores {
public:
    FileChores();
    // Waits for what is queued up to `quitWaitMs`; a chore still stuck then
    // is left to finish, or not, on its own.
    ~FileChores();
    FileChores(const FileChores &) = delete;
    FileChores &operator=(const FileChores &) = delete;

    // The app's one queue.
    static FileChores &shared();

    void post(std::function<void()> chore);
    // Blocks until everything posted before is done, up to `timeoutMs`;
    // false when it was not (tests, and the quit).
    bool drain(int timeoutMs);

    // Whole `content` in place of `path`'s, written to the side and renamed,
    // owner-only when `ownerOnly`.
    static bool writeWhole(const QString &path, const QByteArray &content, bool ownerOnly);

    static constexpr int quitWaitMs = 2000;

private:
    struct State; // shared with the thread, which may outlive us
    std::shared_ptr<State> m_state;
};

} // namespace burb
