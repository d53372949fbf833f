#include "CookieBrowsers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace burb::CookieBrowsers {

namespace {

struct Known {
    const char *value;
    const char *label;
    bool onFreeDesktop;
    bool onMac;
    // Where its profiles live under the home, on Linux.
    std::array<const char *, 2> profiles;
};

constexpr std::array<Known, 9> known{{
    {"firefox", "Firefox", true, true, {".mozilla/firefox", "snap/firefox/common/.mozilla/firefox"}},
    {"chrome", "Chrome", true, true, {".config/google-chrome", nullptr}},
    {"chromium", "Chromium", true, true, {".config/chromium", "snap/chromium/common/chromium"}},
    {"brave", "Brave", true, true, {".config/BraveSoftware/Brave-Browser", nullptr}},
    {"edge", "Edge", true, true, {".config/microsoft-edge", nullptr}},
    {"opera", "Opera", true, true, {".config/opera", nullptr}},
    {"vivaldi", "Vivaldi", true, true, {".config/vivaldi", nullptr}},
    {"safari", "Safari", false, true, {nullptr, nullptr}},
    {"whale", "Whale", false, false, {nullptr, nullptr}}, // yt-dlp knows it; not offered here
}};

const Known *find(const QString &value)
{
    const auto it = std::find_if(known.begin(), known.end(), [&](const Known &k) { return value == QLatin1String(k.value); });
    return it == known.end() ? nullptr : &*it;
}

bool onPlatform(const Known &k, Platform platform)
{
    return platform == Platform::freeDesktop ? k.onFreeDesktop : k.onMac;
}

} // namespace

Platform thisPlatform()
{
#ifdef Q_OS_MACOS
    return Platform::macos;
#else
    return Platform::freeDesktop;
#endif
}

QList<Browser> offered(const QString &home, Platform platform)
{
    QList<Browser> browsers;
    for (const Known &k : known) {
        if (!onPlatform(k, platform))
            continue;
        Browser browser{QString::fromLatin1(k.value), QString::fromLatin1(k.label), false};
        for (const char *profile : k.profiles)
            browser.hasProfile = browser.hasProfile || (profile && QFileInfo(QDir(home).filePath(QString::fromLatin1(profile))).isDir());
        browsers.append(browser);
    }
    std::stable_partition(browsers.begin(), browsers.end(), [](const Browser &b) { return b.hasProfile; });
    return browsers;
}

bool usable(const QString &value, Platform platform)
{
    if (value == u"none")
        return true;
    const Known *k = find(value);
    return k && onPlatform(*k, platform);
}

QString usableOrNone(const QString &value, Platform platform)
{
    return usable(value, platform) ? value : QStringLiteral("none");
}

QString label(const QString &value)
{
    const Known *k = find(value);
    return k ? QString::fromLatin1(k->label) : value;
}

} // namespace burb::CookieBrowsers
