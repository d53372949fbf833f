/*
 * Declares a square widget that holds a symbol name and a colour and paints them; the size is set
 * once, at construction.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace burb {

// One project symbol in one colour; both can change.
class BurbSymbol : public QWidget {
    Q_OBJECT
public:
    BurbSymbol(const QString &name, const QColor &colour, int size, QWidget *parent = nullptr);
    // Schedules a repaint only when the name or the colour differs from the current one.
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

} // namespace burb
