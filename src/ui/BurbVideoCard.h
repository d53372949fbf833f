#pragma once

#include <QPointer>

#include "ui/BurbCard.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace burb {

class BurbButton;
class BurbPreviewBox;
class BurbText;
class BurbViewModel;

// The video card: what the analysis found, or the list a link stands for
// with one button to line up all its videos.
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
    void syncList();
    void loadPreview();

    BurbViewModel *m_model;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    BurbPreviewBox *m_preview;
    BurbText *m_title;
    BurbText *m_channel;
    BurbText *m_length;
    BurbText *m_room;  // the folder may be too small for the video
    QWidget *m_choice; // a video inside a list: the one or the list
    BurbButton *m_onlyVideo;
    BurbButton *m_wholeList;
    QWidget *m_listRow;
    BurbText *m_listLine; // how the reading stands, the list's size, or what the click added
    BurbButton *m_queueList;
    // What the last click added, shown until another list comes; -1: no click yet.
    int m_added = -1;
};

} // namespace burb
