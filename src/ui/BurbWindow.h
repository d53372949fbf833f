#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;

namespace burb {

class BurbAnnouncer;
class BurbFolderCard;
class BurbFooter;
class BurbIconView;
class BurbJobsSheet;
class BurbJobsStrip;
class BurbProgressCard;
class BurbQuackPlayer;
class BurbUrlCard;
class BurbVideoCard;
class BurbViewModel;
class KwaBubble;
class Scheduler;

// The main window: header, the cards, the job strip and the footer over the
// one controller; owns the window's own state (sheet shown, kwa bubble).
class BurbWindow : public QWidget {
    Q_OBJECT
public:
    // Both defaults are Qt resource paths (the ":/" prefix), so they are found inside the program
    // and not on disk.
    struct Options {
        QString iconPath = QStringLiteral(":/BurbIcon.png");
        QString soundPath = QStringLiteral(":/kva.wav");
        // Loads preview pictures; the window makes its own when none is given.
        QNetworkAccessManager *network = nullptr;
    };

    // An overload stands here because `options = {}` as a default argument would need the member
    // initializers of Options before BurbWindow is complete, which compilers reject.
    BurbWindow(BurbViewModel *model, Scheduler *scheduler, QWidget *parent = nullptr);
    BurbWindow(BurbViewModel *model, Scheduler *scheduler, const Options &options, QWidget *parent = nullptr);
    ~BurbWindow() override;

    BurbViewModel *model() const { return m_model; }

    bool showingJobs() const { return m_showingJobs; }
    void setShowingJobs(bool showing);

    bool kwaVisible() const;
    qint64 kwaGeneration() const { return m_kwaGeneration; }
    // One kwa event: sound and bubble.
    void displayKwa();

    BurbQuackPlayer *quackPlayer() const { return m_kwaPlayer; }
    KwaBubble *kwaBubble() const { return m_bubble; }
    BurbIconView *iconView() const { return m_iconView; }
    // Made when first asked for (it is rarely opened).
    BurbJobsSheet *jobsSheet();
    BurbUrlCard *urlCard() const { return m_urlCard; }
    BurbVideoCard *videoCard() const { return m_videoCard; }
    BurbFolderCard *folderCard() const { return m_folderCard; }
    BurbProgressCard *progressCard() const { return m_progressCard; }
    BurbJobsStrip *jobsStrip() const { return m_strip; }
    BurbAnnouncer *announcer() const { return m_announcer; }
    QWidget *contentColumn() const { return m_column; }

    static QString versionBadgeText();

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void placeBubble();
    void beginOnce();
    void addShortcuts();
    void focusLink();
    void downloadOnEnter();
    void downloadIfFound();

    BurbViewModel *m_model;
    Scheduler *m_scheduler;
    Options m_options;
    QNetworkAccessManager *m_network;
    bool m_showingJobs = false;
    qint64 m_kwaGeneration = 0;
    bool m_begun = false;
    bool m_downloadWhenFound = false; // Enter was pressed while the link was still being read

    BurbQuackPlayer *m_kwaPlayer;
    QWidget *m_column = nullptr;
    QWidget *m_header = nullptr;
    BurbIconView *m_iconView = nullptr;
    KwaBubble *m_bubble = nullptr;
    BurbUrlCard *m_urlCard = nullptr;
    BurbVideoCard *m_videoCard = nullptr;
    BurbFolderCard *m_folderCard = nullptr;
    BurbProgressCard *m_progressCard = nullptr;
    BurbJobsStrip *m_strip = nullptr;
    BurbFooter *m_footer = nullptr;
    BurbJobsSheet *m_sheet = nullptr;
    BurbAnnouncer *m_announcer = nullptr;
};

} // namespace burb
