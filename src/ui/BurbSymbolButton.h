#pragma once

#include <QAbstractButton>
#include <QColor>

namespace burb {

// A borderless symbol that is a button (the link field's clear button).
class BurbSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    BurbSymbolButton(
        const QString &symbolName, const QColor &colour, int size, const QString &tip, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size + 4, m_size + 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter presses it, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_symbol;
    QColor m_colour;
    int m_size;
};

} // namespace burb
