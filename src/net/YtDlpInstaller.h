#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "tools/ProcessRunner.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace burb {

// Downloads the yt-dlp release (the zipapp that runs on any python3 ≥ 3.10),
// checks it against the release's SHA2-256SUMS and puts it in place as
// ~/.local/bin/yt-dlp in one rename, so a failure leaves the earlier file as
// it was. One install at a time.
class YtDlpInstaller : public QObject {
    Q_OBJECT
public:
    static constexpr const char *releaseAddress = "https://github.com/yt-dlp/yt-dlp/releases/latest/download/";

    struct Options {
        QString home;    // empty: the user's home
        QString release; // empty: BURBLET_YTDLP_RELEASE or releaseAddress
        QString python = QStringLiteral("python3");
        int transferTimeoutMs = 30000; // silence this long ends the download
        QNetworkAccessManager *network = nullptr;
    };

    explicit YtDlpInstaller(QObject *parent = nullptr);
    YtDlpInstaller(Options options, QObject *parent = nullptr);
    ~YtDlpInstaller() override;

    // The folder the release files are fetched from, ending in '/'.
    QUrl releaseBase() const;
    // ~/.local/bin/yt-dlp of the home in use.
    QString targetPath() const;
    bool running() const { return m_running; }

    void start();

signals:
    // Bytes of the yt-dlp file so far; total is -1 while unknown.
    void progress(qint64 received, qint64 total);
    void finished(bool ok, const QString &message);

private:
    void checkPython();
    void fetchSums();
    void fetchProgram(const QByteArray &expectedSha);
    QNetworkReply *get(const QString &asset);
    // A message for a reply that did not deliver its whole body, or empty.
    QString failureOf(QNetworkReply *reply, qint64 received) const;
    void install(const QByteArray &program);
    void finish(bool ok, const QString &message);

    Options m_options;
    QNetworkAccessManager *m_network;
    std::shared_ptr<ProcessRunner> m_python;
    QPointer<QNetworkReply> m_reply;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_program;
    bool m_running = false;
};

} // namespace burb
