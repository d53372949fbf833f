/*
 * Converts a job's reasons to the saved text and back. Both directions use one table of words,
 * with the damaged mark handled apart because it can stand beside a resting reason.
 */
#include "JobReason.h"

#include <QList>

#include <array>
#include <utility>

namespace burb {

namespace {

constexpr QStringView damagedWord = u"damagedPartials";

// JobReason::none has no row, so it is written as nothing. A new reason needs a row here, or it
// would be lost on saving.
constexpr std::array<std::pair<JobReason, QStringView>, 11> names{{
    {JobReason::stoppedByUser, u"stoppedByUser"},
    {JobReason::interrupted, u"interrupted"},
    {JobReason::toolMissing, u"toolMissing"},
    {JobReason::ytDlpOutdated, u"ytDlpOutdated"},
    {JobReason::commandRefused, u"commandRefused"},
    {JobReason::folderUnavailable, u"folderUnavailable"},
    {JobReason::launchFailed, u"launchFailed"},
    {JobReason::fileTooLarge, u"fileTooLarge"},
    {JobReason::badRecord, u"badRecord"},
    {JobReason::crashedAtResume, u"crashedAtResume"},
    {JobReason::maybeNotAlone, u"maybeNotAlone"},
}};

} // namespace

QString JobReasons::raw() const
{
    QString text;
    for (const auto &[reason, name] : names) {
        if (reason == rest)
            text = name.toString();
    }
    if (damagedPartials)
        text += (text.isEmpty() ? QString() : QStringLiteral("+")) + damagedWord.toString();
    return text;
}

JobReasons JobReasons::fromRaw(QStringView raw)
{
    JobReasons reasons;
    // Empty text matches no word and leaves both members at their defaults. If several resting
    // reasons are given, the last one wins.
    for (const QStringView word : raw.split(u'+')) {
        if (word == damagedWord) {
            reasons.damagedPartials = true;
            continue;
        }
        for (const auto &[reason, name] : names) {
            if (word == name)
                reasons.rest = reason;
        }
    }
    return reasons;
}

} // namespace burb
