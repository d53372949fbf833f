#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include "model/DownloadJob.h"

// Small helpers the tests of every layer share.
namespace burbtest {

// Writes `bytes` to `path`, making its folder; false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);
// The file's bytes; "<unreadable>" when it cannot be read.
QByteArray readFile(const QString &path);

// A job for the video `videoID` ("https://youtu.be/<id>", titled "T <id>").
burb::DownloadJob makeJob(const QString &videoID, burb::JobState state = burb::JobState::paused,
    const QString &folder = QStringLiteral("/tmp/out"), double createdAt = 1);

// A stand-in's script that prints `first` and then runs until it is
// interrupted or terminated, which ends it with status 1.
QString untilStopped(const QString &first = {});

} // namespace burbtest
