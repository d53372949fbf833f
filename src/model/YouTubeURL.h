#pragma once

#include <QString>

namespace burb::YouTubeURL {

inline constexpr char16_t mainDomain[] = u"youtube.com";
inline constexpr char16_t shortDomain[] = u"youtu.be";

// True when the text (spaces around it ignored) links to one single video;
// a text holding a second link is refused.
bool valid(const QString &text);

} // namespace burb::YouTubeURL
