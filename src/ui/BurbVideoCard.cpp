#include "BurbVideoCard.h"

#include <QBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "ui/BurbButton.h"
#include "ui/BurbLabels.h"
#include "ui/BurbPreviewBox.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/NoticeText.h"
#include "ui/StatusText.h"

namespace burb {

namespace {
QString noVideoTitle()
{
    return BurbVideoCard::tr("Здесь появится название видео");
}

BurbButton *choiceButton(const QString &title, const char *name, QWidget *parent)
{
    auto *button = new BurbButton(BurbButton::Kind::outline, title, {}, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    return button;
}
} // namespace

BurbVideoCard::BurbVideoCard(BurbViewModel *model, QNetworkAccessManager *network, QWidget *parent)
    : BurbCard(9, parent), m_model(model), m_network(network)
{
    setObjectName(QStringLiteral("videoCard"));
    stack()->addWidget(makeCardTitle(tr("Информация о ролике"), QStringLiteral("film.stack"), this));

    auto *row = new QWidget(this);
    row->setFixedHeight(69);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(14);
    m_preview = new BurbPreviewBox(row);
    m_preview->setObjectName(QStringLiteral("preview"));
    rowLayout->addWidget(m_preview);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    m_title = new BurbText(BurbTheme::font(15, QFont::DemiBold), BurbTheme::soft(), 2, Qt::ElideRight, row);
    m_title->setObjectName(QStringLiteral("videoTitle"));
    m_title->setSelectable(true);
    m_channel = new BurbText(BurbTheme::font(12), BurbTheme::soft(), 1, Qt::ElideRight, row);
    m_channel->setObjectName(QStringLiteral("videoChannel"));
    m_length = new BurbText(BurbTheme::mono(11), BurbTheme::green(), 1, Qt::ElideRight, row);
    m_length->setObjectName(QStringLiteral("videoLength"));
    texts->addWidget(m_title);
    texts->addWidget(m_channel);
    texts->addWidget(m_length);
    texts->addStretch(1);
    rowLayout->addLayout(texts, 1);
    stack()->addWidget(row);
    m_room = new BurbText(BurbTheme::font(11), BurbTheme::soft(), 2, Qt::ElideRight, this);
    m_room->setObjectName(QStringLiteral("roomWarning"));
    m_room->setSelectable(true);
    stack()->addWidget(m_room);

    m_choice = new QWidget(this);
    m_choice->setObjectName(QStringLiteral("listChoice"));
    auto *choiceLayout = new QHBoxLayout(m_choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->setSpacing(8);
    m_onlyVideo = choiceButton(tr("Только это видео"), "onlyThisVideo", m_choice);
    m_wholeList = choiceButton(tr("Весь список"), "wholeList", m_choice);
    choiceLayout->addWidget(m_onlyVideo);
    choiceLayout->addWidget(m_wholeList);
    choiceLayout->addStretch(1);
    stack()->addWidget(m_choice);
    // A click on the choice made keeps it: the buttons show the model's choice, never their own.
    connect(m_onlyVideo, &QAbstractButton::clicked, this, [this] {
        m_model->chooseWholeList(false);
        syncList();
    });
    connect(m_wholeList, &QAbstractButton::clicked, this, [this] {
        m_model->chooseWholeList(true);
        syncList();
    });

    m_listRow = new QWidget(this);
    m_listRow->setObjectName(QStringLiteral("listRow"));
    auto *listLayout = new QHBoxLayout(m_listRow);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    m_listLine = new BurbText(BurbTheme::font(12), BurbTheme::soft(), 2, Qt::ElideRight, m_listRow);
    m_listLine->setObjectName(QStringLiteral("listLine"));
    m_listLine->setSelectable(true);
    m_queueList = new BurbButton(BurbButton::Kind::green, tr("Добавить все в очередь"), {}, m_listRow);
    m_queueList->setObjectName(QStringLiteral("queueListButton"));
    listLayout->addWidget(m_listLine, 1);
    listLayout->addWidget(m_queueList);
    stack()->addWidget(m_listRow);
    connect(m_queueList, &QAbstractButton::clicked, this, [this] {
        if (!m_model->canQueueList())
            return;
        m_added = m_model->queueList();
        syncList();
    });

    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::folderPathChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::loadPreview);
    connect(model, &BurbViewModel::playlistChanged, this, [this] {
        m_added = -1;
        sync();
    });
    connect(model, &BurbViewModel::urlChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::playlistStateChanged, this, &BurbVideoCard::syncList);
    connect(model, &BurbViewModel::wholeListChosenChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::canQueueListChanged, this, &BurbVideoCard::syncList);
    sync();
    loadPreview();
}

void BurbVideoCard::sync()
{
    syncList();
    if (m_model->showsList()) {
        const auto &list = m_model->playlist();
        m_title->setFullText(
            list ? (list->title.isEmpty() ? tr("Список без названия") : list->title) : tr("Список видео"));
        m_title->setColour(list ? QColor(Qt::white) : BurbTheme::soft());
        m_channel->setFullText(list && !list->uploader.isEmpty() ? list->uploader : QStringLiteral("YouTube"));
        m_length->setVisible(false);
        m_room->setVisible(false);
        return;
    }
    const auto &video = m_model->video();
    m_title->setFullText(video ? video->title : noVideoTitle());
    m_title->setColour(video ? QColor(Qt::white) : BurbTheme::soft());
    m_channel->setFullText(video ? video->uploader : QStringLiteral("YouTube"));
    const auto length = video ? BurbTheme::durationText(video->duration) : std::nullopt;
    m_length->setVisible(length.has_value());
    m_length->setFullText(length.value_or(QString()));
    // Said before the start; the download still starts, and waits for room if it must.
    const auto room = m_model->roomShort();
    m_room->setVisible(room.has_value());
    m_room->setFullText(room ? tr("В папке свободно %1, а ролику нужно около %2 — освободи место, иначе загрузка "
                                  "остановится и подождёт его")
                                   .arg(StatusText::bytes(double(room->free)), StatusText::bytes(double(room->needed)))
                             : QString());
}

void BurbVideoCard::syncList()
{
    m_choice->setVisible(m_model->offersListChoice());
    m_onlyVideo->setChecked(!m_model->wholeListChosen());
    m_wholeList->setChecked(m_model->wholeListChosen());
    const bool list = m_model->showsList();
    m_listRow->setVisible(list);
    if (!list)
        return;
    const auto &found = m_model->playlist();
    QString line = NoticeText::of(m_model->playlistState());
    if (m_added >= 0)
        line = NoticeText::listQueued(m_added);
    else if (found)
        line = NoticeText::listSize(int(found->entries.size()));
    m_listLine->setFullText(line);
    m_queueList->setVisible(found.has_value());
    m_queueList->setEnabled(m_model->canQueueList());
}

void BurbVideoCard::loadPreview()
{
    if (m_reply) {
        // A newer video replaces the older picture request.
        QNetworkReply *old = m_reply;
        // abort() emits finished at once, so the handler is disconnected first. That also drops
        // the handler's deleteLater(), which is why the old reply is deleted here.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    // Cleared before the early exits, so a video without a usable picture does not keep the
    // previous one.
    m_preview->setPicture(QImage());

    const auto &video = m_model->video();
    if (!video || !video->thumbnail || !m_network) {
        emit previewSettled();
        return;
    }
    const QUrl url(*video->thumbnail, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        emit previewSettled();
        return;
    }
    QNetworkRequest request(url);
    // A transfer that stalls for 30 seconds is aborted; finished then arrives with an error and
    // the card still settles.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() == QNetworkReply::NoError) {
            // A failed request or bytes that do not decode leave the preview empty, and
            // previewSettled follows either way.
            QImage image;
            if (image.loadFromData(reply->readAll()))
                m_preview->setPicture(image);
        }
        emit previewSettled();
    });
}

} // namespace burb
