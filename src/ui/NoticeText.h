#pragma once

#include <QString>

#include "controller/AnalysisState.h"
#include "controller/InstallOutcome.h"
#include "controller/Notice.h"
#include "controller/PlaylistState.h"
#include "controller/YtDlpCheck.h"

// The controller's notices in the words of the moment: the footer's line,
// the line under the link, the word about yt-dlp beside it and how its
// install ended.
namespace burb::NoticeText {

QString of(const Notice &notice);
QString of(const AnalysisState &analysis);
// A video found while another download runs.
QString foundToQueue();
// Empty when there is nothing to say about the yt-dlp found.
QString of(const YtDlpCheck &check);
QString of(const InstallOutcome &outcome);
// How the reading of a list stands; empty when no list is asked for. A list
// found is told by its size (listSize).
QString of(const PlaylistState &state);
QString listSize(int videos);
// What one click on «Добавить все в очередь» did.
QString listQueued(int added);

} // namespace burb::NoticeText
