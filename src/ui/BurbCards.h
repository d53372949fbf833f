#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "BurbWidgets.h"

class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;

namespace burb {

class BurbViewModel;
class BurbSpinner;
class BurbSymbolButton;
class BurbText;

// The link card: the link field with its clear button and the analysis status.
class BurbUrlCard : public BurbCard {
    Q_OBJECT
public:
    BurbUrlCard(BurbViewModel *model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    BurbSymbolButton *clearButton() const { return m_clear; }

private:
    void syncField();
    void syncStatus();

    BurbViewModel *m_model;
    QLineEdit *m_field;
    BurbSymbolButton *m_clear;
    BurbSpinner *m_spinner;
    BurbSymbol *m_statusSymbol;
    BurbText *m_message;
};

// The preview picture box: a rounded inset tile with the picture cropped to
// fill it, or the placeholder symbol.
class BurbPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit BurbPreviewBox(QWidget *parent = nullptr);
    void setPicture(const QImage &image);
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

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
};

// The folder card: destination folder and cookies browser.
class BurbFolderCard : public BurbCard {
    Q_OBJECT
public:
    BurbFolderCard(BurbViewModel *model, QWidget *parent = nullptr);
    QComboBox *cookies() const { return m_cookies; }

private:
    void sync();

    BurbViewModel *m_model;
    BurbText *m_path;
    QComboBox *m_cookies;
};

} // namespace burb
