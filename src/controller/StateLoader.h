#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "model/PersistedData.h"

namespace burb {

// Reads the state file off the window's thread at start, so that a long
// history neither slows the window's first paint nor fills it before: the
// read begins once the event loop runs, or when released, and what it found
// is handed over on the owner's thread.
class StateLoader : public QObject {
    Q_OBJECT

public:
    // What a read found, with the saved jobs that must not run already paused.
    struct Loaded {
        std::optional<PersistedData> data;
        bool damaged = false; // something is there, but it cannot be read
        int fixed = 0;        // jobs paused because their record is broken

        // Runs on any thread.
        static Loaded read(const QString &path);
        // A saved title or message longer than this is cut on reading.
        static constexpr qsizetype longestText = 1000;
    };
    using Deliver = std::function<void(Loaded loaded)>;

    StateLoader(QString path, Deliver deliver, QObject *parent = nullptr);
    ~StateLoader() override;

    // Reads soon after the event loop starts, unless held by then.
    void startSoon();
    // Holds the handing over until release() (or keeps what the read brought).
    void hold() { m_held = true; }
    void release();
    // Waits for the read and hands it over now (at quit, when no event loop
    // may run again).
    void finish();
    bool delivered() const { return m_delivered; }

private:
    void start();
    void deliver(Loaded loaded);

    QString m_path;
    Deliver m_deliver;
    std::thread m_thread;
    bool m_held = false;
    bool m_delivered = false;
    std::shared_ptr<Loaded> m_heldResult; // read, waiting for release()
};

} // namespace burb
