#pragma once

#include <QtTest>

#include "FakeTools.h"
#include "Wait.h"

// Brings the controller to "video found" for `text`, with the fake yt-dlp's
// next run printing the given video. False when no video arrived in time.
inline bool analyse(burbtest::ControllerRig &rig, const QString &text, const QString &json)
{
    rig.tools.setScenario(rig.tools.calls() + 1, "echo '" + json + "'");
    rig.vm().setUrl(text);
    rig.vm().scheduleAnalysis();
    rig.scheduler.advance(0.65);
    return burbtest::waitFor([&] { return rig.vm().video().has_value(); });
}

// Stand-in tools installed, a controller made, and `text` analysed as video "frog1".
inline bool readyToDownload(burbtest::ControllerRig &rig, const QString &text)
{
    rig.tools.installAll();
    rig.make();
    return analyse(rig, text, burbtest::videoJson(QStringLiteral("frog1")));
}
