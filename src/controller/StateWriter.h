#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "model/PersistedData.h"
#include "model/Result.h"

namespace burb {

// Writes the state file for its owner. In the background, one writer thread
// takes the states in order, and a state handed over while an earlier one is
// still waiting replaces it: the newest state wins, and a slow disk never
// holds up the window. In place, each state is written before `submit`
// returns (the tests' choice, and a fallback).
class StateWriter : public QObject {
    Q_OBJECT
public:
    enum class Mode { inPlace, background };
    using SaveFunction = std::function<Result<void>(const PersistedData &data, const QString &path)>;

    // `save` is StateStore::save unless another is given.
    explicit StateWriter(Mode mode, SaveFunction save = {}, QObject *parent = nullptr);
    ~StateWriter() override; // waits for what was handed over

    Mode mode() const { return m_mode; }
    // Hands the state over and returns its number (counting from 1).
    quint64 submit(PersistedData data, const QString &path);
    quint64 submittedCount() const { return m_submitted; }
    // Waits until everything handed over is written and its `written` has
    // been delivered.
    void flush();

signals:
    // On the owner's thread, in order; a replaced state gets no signal.
    // `error` is empty after a good write.
    void written(quint64 number, const QString &error);

private:
    struct Pending {
        quint64 number = 0;
        PersistedData data;
        QString path;
    };
    void work();

    const Mode m_mode;
    SaveFunction m_save;
    quint64 m_submitted = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Pending> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace burb
