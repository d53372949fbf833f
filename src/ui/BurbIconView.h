#pragma once

#include <QImage>
#include <QWidget>

namespace burb {

// The mascot picture in the header: the image file when it can be read,
// otherwise the frog emoji on a rounded tile; clipped to corner radius 18
// and outlined.
class BurbIconView : public QWidget {
    Q_OBJECT
public:
    BurbIconView(const QString &imagePath, QWidget *parent = nullptr);
    bool usesFallback() const { return m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace burb
