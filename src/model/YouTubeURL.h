#pragma once

#include <QString>

namespace burb::YouTubeURL {

inline constexpr char16_t mainDomain[] = u"youtube.com";
inline constexpr char16_t shortDomain[] = u"youtu.be";

// True when the text (spaces around it ignored) links to one single video;
// a text holding a second link is refused.
bool valid(const QString &text);

// What a link points to, with the ids it names.
struct Link {
    enum class Kind : quint8 {
        none,        // not a link to a video or a list
        video,       // one video
        playlist,    // a list page: /playlist?list=…
        videoInList, // one video shown inside a list: both can be had
    };
    Kind kind = Kind::none;
    QString videoID; // video and videoInList; empty when the link does not name it plainly
    QString listID;  // playlist and videoInList

    // The list as yt-dlp should read it whole: the list page, or for a video
    // in a list the watch page with both ids (a mix is only known from its video).
    QString listLink() const;

    bool operator==(const Link &) const = default;
};

// A video or list id is made of these characters; anything else is none here.
bool plainID(const QString &id);

// Reads the text as valid() does; a video kind exactly when valid() is true.
Link classify(const QString &text);

} // namespace burb::YouTubeURL
