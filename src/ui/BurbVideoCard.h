#pragma once

#include <QPointer>

#include "ui/BurbCard.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace burb {

class BurbPreviewBox;
class BurbText;
class BurbViewModel;

// The video card: what the analysis found.
class BurbVideoCard : public BurbCard {
    Q_OBJECT
public:
    BurbVideoCard(BurbViewModel *model, QNetworkAccessManager *network, QWidget *parent = nullptr);

    BurbPreviewBox *preview() const { return m_preview; }

signals:
    // The picture request for the current video ended (loaded or not).
    void previewSettled();

private:
    void sync();
    void loadPreview();

    BurbViewModel *m_model;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    BurbPreviewBox *m_preview;
    BurbText *m_title;
    BurbText *m_channel;
    BurbText *m_length;
    BurbText *m_room; // the folder may be too small for the video
};

} // namespace burb
