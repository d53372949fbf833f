// Download launch and output handling.
#include "BurbViewModel.h"

#include <QPointer>
#include <QRegularExpression>

#include "FolderMaker.h"
#include "Graphemes.h"
#include "ProgressParser.h"
#include "YouTubeURL.h"

namespace burb {

// Starts yt-dlp downloads and turns their output into job progress. startNewOrResume finds or
// creates a job and hands it to resume, which checks the tools and the folder, marks the job as
// running and calls launch. launch also serves the retries that follow a failure, so it looks for
// yt-dlp again itself. m_runningID ties the steps together: it must be set before launch, and
// lines for another job are ignored. A failed check or start leaves the job paused with the reason
// in its message.
void BurbViewModel::startNewOrResume()
{
    if (!m_video)
        return;
    if (!YouTubeURL::valid(m_url))
        return;
    const QString link = m_url.trimmed();

    // Continue the newest unfinished job for the same video and folder.
    for (auto it = m_jobs.crbegin(); it != m_jobs.crend(); ++it) {
        // Jobs are matched by video id and not by link, so another form of the same video's
        // address continues the old job. The same video in a different folder gets a new one.
        if (it->videoID == m_video->id && it->folderPath == m_folderPath && it->state != JobState::finished) {
            // Copied out of the list, so the calls below do not depend on the iterator.
            const QUuid id = it->id;
            setSelectedJobID(id);
            resume(id);
            return;
        }
    }
    const DownloadJob job = DownloadJob::create(link, *m_video, m_folderPath, m_cookiesBrowser,
                                                m_deps.scheduler->now());
    // The job has to be in the list before resume, which looks it up by id and does nothing when
    // it is not found.
    appendJob(job);
    setSelectedJobID(job.id);
    persist();
    resume(job.id);
}

void BurbViewModel::resumeSelected()
{
    if (m_selectedJobID)
        resume(*m_selectedJobID);
}

void BurbViewModel::resume(const QUuid &id)
{
    // m_runningID is also set while a failed job waits for its retry, so that wait too must be
    // stopped before anything else can start.
    if (m_runningID) {
        setNotice(QStringLiteral("Сначала останови текущую загрузку"));
        return;
    }
    // A timer left over for this same job would pass the id check in retryFired and launch it a
    // second time.
    if (m_retryItem) {
        m_retryItem->cancel();
        m_retryItem.reset();
    }
    const DownloadJob *found = job(id);
    if (!found || found->state == JobState::finished)
        return;
    const QString folder = found->folderPath;

    const ToolPaths::Context context = toolContext();
    // The search ends at the first missing tool, so with both ffmpeg and deno absent the message
    // names ffmpeg. m_runningID is not set yet, so returning from here or from the folder check
    // leaves the controller free.
    for (const QString &tool : {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg"), QStringLiteral("deno")}) {
        if (ToolPaths::find(tool, context))
            continue;
        if (job(id)) {
            updateJob(id, [&tool](DownloadJob &j) {
                j.state = JobState::paused;
                j.lastMessage = BurbError::missingTool(tool).errorDescription();
            });
            persist();
        }
        setNotice(QStringLiteral("Не найден ") + tool);
        return;
    }

    const auto folderMade = makeFolder(folder);
    if (!folderMade) {
        updateJob(id, [&folderMade](DownloadJob &j) {
            j.state = JobState::paused;
            j.lastMessage = QStringLiteral("Папка недоступна: ") + folderMade.error().description();
        });
        persist();
        return;
    }

    // Must come before launch, which returns at once unless m_runningID is this job.
    setRunningID(id);
    setSelectedJobID(id);
    launch(id);
    // launch clears m_runningID when yt-dlp is missing or does not start, so the sound is asked
    // for only when a process was really started.
    if (m_runningID == id && m_downloadRunner)
        croak(1);
}

QStringList BurbViewModel::downloadArguments(const DownloadJob &job) const
{
    // "%" is yt-dlp's template character; doubled, a title such as "100%"
    // names the file literally.
    QString outputBase = job.outputBase;
    // Done before the extension template is added, so that one stays a template: the base "100%
    // live" is passed as "100%% live.%(ext)s".
    outputBase.replace(QLatin1Char('%'), QStringLiteral("%%"));

    // With its own retries unlimited, yt-dlp rides out many network failures inside one run;
    // retryPause matters only once the process has exited. "--continue" and "--part" let the next
    // attempt pick up the partial files, and "--newline" puts each progress update on its own
    // line, as downloadLine expects.
    QStringList arguments{
        QStringLiteral("--ignore-config"),
        QStringLiteral("--no-playlist"),
        QStringLiteral("--continue"),
        QStringLiteral("--part"),
        QStringLiteral("--no-overwrites"),
        QStringLiteral("--retries"), QStringLiteral("infinite"),
        QStringLiteral("--fragment-retries"), QStringLiteral("infinite"),
        QStringLiteral("--file-access-retries"), QStringLiteral("infinite"),
        QStringLiteral("--extractor-retries"), QStringLiteral("infinite"),
        QStringLiteral("--retry-sleep"), QStringLiteral("http:exp=1:90"),
        QStringLiteral("--retry-sleep"), QStringLiteral("fragment:exp=1:60"),
        QStringLiteral("--socket-timeout"), QStringLiteral("30"),
        QStringLiteral("--concurrent-fragments"), QString::number(job.concurrentFragments),
        QStringLiteral("--newline"),
        QStringLiteral("--no-mtime"),
        QStringLiteral("--format"), QStringLiteral("bv*+ba/b"),
        QStringLiteral("--merge-output-format"), QStringLiteral("mkv"),
        QStringLiteral("--paths"), job.folderPath,
        QStringLiteral("--output"), outputBase + QStringLiteral(".%(ext)s"),
    };
    arguments += ToolPaths::runtimeArgs(toolContext());
    // The browser is the one stored in the job when it was created, not the current setting.
    if (job.cookiesBrowser != u"none")
        arguments << QStringLiteral("--cookies-from-browser") << job.cookiesBrowser;
    arguments << QStringLiteral("--") << job.url;
    return arguments;
}

void BurbViewModel::launch(const QUuid &id)
{
    if (m_runningID != id)
        return;
    const DownloadJob *found = job(id);
    if (!found)
        return;
    // The stored job is changed below; the arguments and the notice are built from this copy,
    // which does not depend on the list.
    const DownloadJob copy = *found;
    // Asked for again at each attempt, so a change in where the tools are found counts from the
    // next retry on.
    const ToolPaths::Context context = toolContext();
    const auto ytdlp = ToolPaths::find(QStringLiteral("yt-dlp"), context);
    if (!ytdlp) {
        // Only a retry gets here (resume has looked already). Leaving the job
        // "retrying" with nothing scheduled would keep the app busy for ever.
        setRunningID(std::nullopt);
        const BurbError missing = BurbError::missingTool(QStringLiteral("yt-dlp"));
        updateJob(id, [&missing](DownloadJob &j) {
            j.state = JobState::paused;
            j.lastMessage = missing.errorDescription();
        });
        persist();
        setNotice(QStringLiteral("Не найден yt-dlp"));
        return;
    }

    updateJob(id, [](DownloadJob &j) {
        j.state = JobState::downloading;
        // Raised before the message is built, so a new job going from 0 to 1 reads as attempt 1.
        // downloadFinished later derives the retry pause from the same count.
        j.attempts += 1;
        j.lastMessage = QStringLiteral("Подключение к YouTube… (попытка %1)").arg(j.attempts);
    });
    persist();
    setNotice(QStringLiteral("Скачивание: ") + copy.title);

    auto runner = std::make_shared<ProcessRunner>();
    m_downloadRunner = runner;
    const QPointer<BurbViewModel> self(this);
    const auto started = runner->start(
        *ytdlp, downloadArguments(copy), ToolPaths::environment(context),
        [self, id](const QString &line) {
            if (BurbViewModel *vm = self.data())
                vm->post([vm, line, id] { vm->downloadLine(line, id); });
        },
        [self, id](int code, bool cancelled) {
            if (BurbViewModel *vm = self.data())
                vm->post([vm, id, code, cancelled] { vm->downloadFinished(id, code, cancelled); });
        });
    // A process that cannot be started is not retried: the job is paused and the controller is
    // free again, until the user resumes it.
    if (!started) {
        m_downloadRunner.reset();
        setRunningID(std::nullopt);
        updateJob(id, [&started](DownloadJob &j) {
            j.state = JobState::paused;
            j.lastMessage = QStringLiteral("Не удалось запустить: ") + started.error().description();
        });
        persist();
    }
}

void BurbViewModel::downloadLine(const QString &line, const QUuid &id)
{
    // Lines are posted, so some may arrive after the job has stopped being the running one; they
    // must not overwrite its final message.
    if (m_runningID != id)
        return;
    // Matches colour and similar codes, such as ESC followed by "[0;94m", so that the parser and
    // the user see plain text. Being static, the expression is built only once.
    static const QRegularExpression terminalCodes(QStringLiteral("\\x{1B}\\[[0-9;]*[A-Za-z]"));
    QString clean = line;
    clean.remove(terminalCodes);

    if (const auto fraction = ProgressParser::percentage(clean)) {
        const double now = m_deps.scheduler->now();
        // Each progress line updates the job in memory, but the list is saved only when more than
        // 5 s have passed. After a save at 100.0, a line at 104.0 is only shown and one at 105.1
        // is saved as well.
        const bool saveDue = now - m_lastProgressSave > 5.0;
        if (job(id)) {
            updateJob(id, [&](DownloadJob &j) {
                j.progress = *fraction;
                j.lastMessage = Graphemes::last(clean, 180);
            });
            if (saveDue)
                persist();
        }
        // Moved only when a save was due; moving it on every line would keep a steady flow of
        // lines from ever reaching the 5 s.
        if (saveDue)
            m_lastProgressSave = now;
        return;
    }
    // Of the lines without a percentage, only these reach the user; the rest are dropped. The
    // message is not saved here and goes to disk with the next persist.
    if (clean.contains(QLatin1String("ERROR:")) || clean.contains(QLatin1String("[download]"))
        || clean.contains(QLatin1String("[Merger]"))) {
        updateJob(id, [&clean](DownloadJob &j) { j.lastMessage = Graphemes::last(clean, 200); });
    }
}

} // namespace burb
