#include "BurbVideoCard.h"

#include <QBoxLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "ui/BurbLabels.h"
#include "ui/BurbPreviewBox.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "ui/StatusText.h"

namespace burb {

namespace {
QString noVideoTitle()
{
    return BurbVideoCard::tr("Здесь появится название видео");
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

    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::folderPathChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::loadPreview);
    sync();
    loadPreview();
}

void BurbVideoCard::sync()
{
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

void BurbVideoCard::loadPreview()
{
    if (m_reply) {
        // A newer video replaces the older picture request.
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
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
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() == QNetworkReply::NoError) {
            QImage image;
            if (image.loadFromData(reply->readAll()))
                m_preview->setPicture(image);
        }
        emit previewSettled();
    });
}

} // namespace burb
