#pragma once

#include <QImage>
#include <QWidget>

namespace burb {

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

} // namespace burb
