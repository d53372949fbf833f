#pragma once

#include <QString>

namespace burb {

enum class JobState;

// The word and the symbol that stand for a job's state in the strip and the sheet.
QString jobStateLabel(JobState state);
QString jobStateSymbol(JobState state);

} // namespace burb
