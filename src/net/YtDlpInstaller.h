#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "controller/YtDlpUpdater.h"
#include "tools/ProcessRunner.h"
#include "tools/YtDlpVersion.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class QFile;

namespace burb {

// Downloads the yt-dlp release (the zipapp that runs on any python3 ≥ 3.10)
// and installs it as ~/.local/bin/yt-dlp only once it is proven: the
// release's SHA2-256SUMS carries a good signature by the pinned key, the
// file matches its sum there, and the file itself answers --version with a
// version the app can use. The file is streamed to a temporary name beside
// the target and renamed over it, so any failure, a cancel or the deadline
// leaves the earlier file as it was. One install at a time.
class YtDlpInstaller : public YtDlpUpdater {
    Q_OBJECT
public:
    static constexpr const char *releaseAddress = "https://github.com/yt-dlp/yt-dlp/releases/latest/download/";
    static constexpr const char *nightlyAddress
        = "https://github.com/yt-dlp/yt-dlp-nightly-builds/releases/latest/download/";
    // The key yt-dlp signs its checksum lists with; a copy is built in.
    static constexpr const char *releaseKeyFingerprint = "AC0CBBE6848D6A873464AF4E57CF65933B5A7581";

    struct Options {
        QString home;    // empty: the user's home
        QString release; // empty: BURBLET_YTDLP_RELEASE or releaseAddress
        // The nightly channel's; empty: BURBLET_YTDLP_NIGHTLY_RELEASE or nightlyAddress.
        QString nightlyRelease;
        QString python = QStringLiteral("python3");
        QString gpgv = QStringLiteral("gpgv");
        // A binary keyring and the fingerprint of the key in it that must have
        // signed. An empty keyring: BURBLET_YTDLP_KEYRING with
        // BURBLET_YTDLP_KEY_FINGERPRINT, else the built-in key.
        QString keyring;
        QString keyFingerprint = QString::fromLatin1(releaseKeyFingerprint);
        int transferTimeoutMs = 30000;      // silence this long ends a download
        int deadlineMs = 10 * 60 * 1000;    // the whole update, however busy
        int versionTimeoutMs = 30000;       // the new file's --version
        qint64 programLimit = 64LL << 20;   // the release is a few MB
        qint64 sumsLimit = 1LL << 20;       // a few hundred bytes
        qint64 signatureLimit = 64LL << 10; // well under 1 KiB
        QNetworkAccessManager *network = nullptr;
    };

    explicit YtDlpInstaller(QObject *parent = nullptr);
    YtDlpInstaller(Options options, QObject *parent = nullptr);
    ~YtDlpInstaller() override;

    // The folder the release files of the channel are fetched from, ending in '/'.
    QUrl releaseBase() const;
    // ~/.local/bin/yt-dlp of the home in use.
    QString targetPath() const override;
    // The newest release's page: the release folder without "download/".
    QUrl latestPage() const;
    void lookUpNewest() override;
    bool running() const { return m_running; }

    // The built-in release key as a binary keyring; empty if its armor is broken.
    static QByteArray releaseKeyring();

    void start(const std::optional<YtDlpVersion> &installed = std::nullopt) override;
    void cancel() override;

private:
    using BodyHandler = std::function<void(QNetworkReply *reply, const QByteArray &body)>;

    void checkPython();
    void fetchSums();
    void fetchSignature(const QByteArray &sums);
    void verifySignature(const QByteArray &sums, const QByteArray &signature);
    void fetchProgram(const QByteArray &expectedSha);
    void receiveProgram(QNetworkReply *reply);
    void checkProgram();
    void install();

    QNetworkReply *send(const QUrl &url, QNetworkRequest::RedirectPolicy redirects);
    QNetworkReply *get(const QString &asset);
    // Fetches a small file whole, ending the install with `tooBig` once it
    // grows past `limit`.
    void fetchSmall(const QString &asset, qint64 limit, InstallOutcome::Kind tooBig, BodyHandler done);
    // How a reply that did not deliver its whole body failed; none when it did.
    std::optional<InstallOutcome> failureOf(QNetworkReply *reply, qint64 received) const;
    // Starts a child through the app's runner; its lines and exit reach the
    // handlers only while this step is still the current one.
    bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        std::function<void(const QString &)> onLine, std::function<void(const ProcessRunner::Exit &)> onExit);
    void dropReply();
    void dropChild();
    void finish(const InstallOutcome &outcome);

    Options m_options;
    QNetworkAccessManager *m_network;
    QString m_keyring;     // resolved at start
    QString m_fingerprint; // upper-case hex, no spaces
    QTimer m_deadline;
    QTimer m_childLimit;
    std::shared_ptr<ProcessRunner> m_child;
    quint64 m_step = 0; // a child's late answer from an earlier step is dropped
    QPointer<QNetworkReply> m_reply;
    QPointer<QNetworkReply> m_lookup;
    std::unique_ptr<QTemporaryDir> m_work; // the list, its signature, the keyring
    std::unique_ptr<QFile> m_program;      // the download, under m_staging beside the target
    QString m_staging;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    std::optional<YtDlpVersion> m_version;
    std::optional<YtDlpVersion> m_installed; // what may not be replaced by an older one
    bool m_running = false;
};

} // namespace burb
