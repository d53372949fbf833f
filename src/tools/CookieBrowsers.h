#pragma once

#include <QList>
#include <QString>

// The browsers yt-dlp can read cookies from on this platform, for the
// picker and for the command line: a saved choice this platform cannot use
// (Safari outside macOS) is never passed to yt-dlp.
namespace burb::CookieBrowsers {

struct Browser {
    QString value; // yt-dlp's name: "firefox"
    QString label; // "Firefox"
    bool hasProfile = false;
};

// Linux and the other free desktops, or macOS.
enum class Platform { freeDesktop, macos };
Platform thisPlatform();

// The platform's browsers, those with a profile under `home` first, each
// group in the usual order.
QList<Browser> offered(const QString &home, Platform platform = thisPlatform());
// "none", or a browser yt-dlp reads here.
bool usable(const QString &value, Platform platform = thisPlatform());
// The value as it may be used here: an unusable one reads as "none".
QString usableOrNone(const QString &value, Platform platform = thisPlatform());
// The browser's name for the user ("Safari"); the value itself when unknown.
QString label(const QString &value);

} // namespace burb::CookieBrowsers
