#pragma once

#include <QString>

#include <optional>

namespace burb {

// Why a folder could not be made, with the part of its path to blame.
struct FolderProblem {
    enum class Kind : quint8 {
        isFile = 1,  // a file stands where a folder of the path should be
        notWritable, // a folder of the path may not be written to
        cannotMake,  // no reason found
        tooLong,     // the path is longer than the system takes
    };
    Kind kind = Kind::cannotMake;
    QString path;
};

// Creates a folder with its parents; none when it is there.
std::optional<FolderProblem> makeFolder(const QString &path);

} // namespace burb
