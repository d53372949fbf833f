#pragma once

#include <functional>

namespace burbtest {

// Runs the event loop until `done` holds; false if it still does not after
// `timeoutMs`. Unlike QTRY_*, it reports instead of failing, so helpers and
// clean-ups can use it and callers wrap it in QVERIFY.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace burbtest
