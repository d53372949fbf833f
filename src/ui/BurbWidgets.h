#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QImage>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace burb {

// A rounded rectangle filled and outlined behind its children.
class BurbPanel : public QWidget {
    Q_OBJECT
public:
    BurbPanel(qreal radius, const QColor &fill, QWidget *parent = nullptr);
    qreal radius() const { return m_radius; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QColor m_fill;
};

// The card frame: a panel of corner radius 15 on the surface colour, padded by
// 13, holding a vertical stack with the given spacing.
class BurbCard : public BurbPanel {
    Q_OBJECT
public:
    explicit BurbCard(int spacing, QWidget *parent = nullptr);
    QBoxLayout *stack() const { return m_stack; }

private:
    QBoxLayout *m_stack;
};

// One project symbol in one colour; both can change.
class BurbSymbol : public QWidget {
    Q_OBJECT
public:
    BurbSymbol(const QString &name, const QColor &colour, int size, QWidget *parent = nullptr);
    void setSymbol(const QString &name, const QColor &colour);
    QString symbolName() const { return m_name; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_colour;
    int m_size;
};

// A small spinning activity indicator; turns only while visible.
class BurbSpinner : public QWidget {
    Q_OBJECT
public:
    BurbSpinner(const QColor &colour, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_colour;
    int m_size;
    int m_step = 0;
    QBasicTimer m_timer;
};

// A filled circle (the footer's busy light).
class BurbDot : public QWidget {
    Q_OBJECT
public:
    BurbDot(int diameter, const QColor &colour, QWidget *parent = nullptr);
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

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

// The card heading: a green symbol followed by a white title at 14 semibold.
QWidget *makeCardTitle(const QString &title, const QString &symbolName, QWidget *parent = nullptr);

// A label in the application font with the given size, weight and colour.
QLabel *makeLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

} // namespace burb

#include <QComboBox>

namespace burb {

// The drop-down menu drawn in the window's look: a rounded inset field with
// the current choice and a chevron.
class BurbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit BurbComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace burb
