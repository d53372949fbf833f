#include "PlaylistReader.h"

#include "controller/YtDlpQuery.h"

#include "controller/PostedRun.h"
#include "controller/YtDlpCheck.h"
#include "controller/YtDlpCommand.h"
#include "model/YtDlpOutput.h"

namespace burb {

namespace {
PlaylistState stateOf(PlaylistState::Kind kind)
{
    PlaylistState state;
    state.kind = kind;
    return state;
}
} // namespace

PlaylistReader::PlaylistReader(Inputs inputs, QObject *parent) : QObject(parent), m_in(std::move(inputs))
{
    Q_ASSERT(m_in.scheduler);
    m_waiting.listen(m_in.versions, this, [this](const QString &link, qint64 revision) {
        if (revision == m_revision)
            run(link, revision);
    });
}

qint64 PlaylistReader::restart(const QString &link)
{
    const qint64 revision = ++m_revision;
    m_waiting.clear();
    endQuestion(m_debounce, m_runner);
    m_link = link;
    setPlaylist(std::nullopt);
    return revision;
}

void PlaylistReader::schedule(const QString &link)
{
    const qint64 revision = restart(link);
    setState(stateOf(PlaylistState::Kind::waiting));
    m_debounce = m_in.scheduler->schedule(debounceSeconds, this, [this, link, revision] {
        if (revision == m_revision)
            run(link, revision);
    });
}

void PlaylistReader::read(const QString &link)
{
    run(link, restart(link));
}

void PlaylistReader::clear()
{
    restart(QString());
    setState(stateOf(PlaylistState::Kind::none));
}

void PlaylistReader::shutdown()
{
    if (m_debounce)
        m_debounce->cancel();
    if (m_runner)
        m_runner->stop();
}

void PlaylistReader::run(const QString &link, qint64 revision)
{
    const ToolPaths::Context context = ToolPaths::Context::from(m_in.toolContext);
    const auto found = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    const YtDlpCheck check = YtDlpCheck::of(found, m_in.versions, YtDlpCheck::dayOf(m_in.scheduler->now()));
    if (check.problem == YtDlpCheck::Problem::missing) {
        setState(stateOf(PlaylistState::Kind::ytDlpMissing));
        return;
    }
    setState(stateOf(PlaylistState::Kind::reading));
    if (check.problem == YtDlpCheck::Problem::unprobed) {
        m_waiting.wait(link, revision, check.path);
        m_in.versions->probe(check.path, YtDlpCommand::environment(ToolPaths::environment(context)));
        return;
    }
    if (check.problem == YtDlpCheck::Problem::outdated) {
        PlaylistState outdated = stateOf(PlaylistState::Kind::ytDlpOutdated);
        outdated.detail = check.version->text;
        setState(outdated);
        return;
    }
    auto runner = std::make_shared<ProcessRunner>();
    m_runner = runner;
    auto buffers = std::make_shared<YtDlpQueryOutput>();
    const QString cookies = m_in.cookiesBrowser ? m_in.cookiesBrowser() : QStringLiteral("none");
    const QStringList arguments = YtDlpCommand::playlist(link, cookies, ToolPaths::runtimeArgs(context));
    const auto started = startYtDlpQuery(*runner, this, m_in.tree, check.path, arguments, context,
        [this, revision, buffers](const QString &text) { line(text, revision, *buffers); },
        [this, revision, buffers](const ProcessRunner::Exit &exit) { finished(exit, revision, *buffers); });
    if (!started.launched()) {
        m_runner.reset();
        PlaylistState failed = stateOf(PlaylistState::Kind::launchFailed);
        failed.launch = started;
        setState(failed);
    }
}

void PlaylistReader::line(const QString &text, qint64 revision, YtDlpQueryOutput &buffers)
{
    if (revision == m_revision)
        buffers.take(text);
}

void PlaylistReader::finished(const ProcessRunner::Exit &exit, qint64 revision, const YtDlpQueryOutput &buffers)
{
    if (revision != m_revision)
        return;
    m_runner.reset();
    if (exit.cancelled)
        return;
    if (!exit.launched()) {
        PlaylistState failed = stateOf(PlaylistState::Kind::launchFailed);
        failed.launch = exit.launchFailure;
        setState(failed);
        return;
    }
    if (exit.code == 0) {
        auto list = PlaylistInfo::fromJSON(buffers.json.toUtf8());
        if (list) {
            setPlaylist(list.value());
            setState(stateOf(PlaylistState::Kind::found));
            return;
        }
    }
    PlaylistState failed = stateOf(PlaylistState::Kind::failed);
    failed.failure = buffers.error;
    setState(failed);
}

void PlaylistReader::setPlaylist(const std::optional<PlaylistInfo> &playlist)
{
    if (!playlist && !m_playlist)
        return;
    m_playlist = playlist;
    emit playlistChanged();
}

void PlaylistReader::setState(const PlaylistState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

} // namespace burb
