#pragma once

#include <QColor>
#include <QPushButton>

namespace burb {

// The two button looks of the window: the outline style for secondary actions
// and the green style for the main one. A button may show a symbol, a title,
// or both; an icon-only button takes its tooltip as its accessible name,
// a titled one is named by its title.
// A push button underneath, so that the default one is marked as Qt marks
// it (for the style and for assistive tools); Enter presses a focused one.
class BurbButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { outline, green };

    BurbButton(Kind kind, const QString &title, const QString &symbolName = {}, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString symbolName() const { return m_symbol; }
    void setTitle(const QString &title);
    void setSymbolName(const QString &symbolName);
    void setToolTipText(const QString &tip);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The colour the label is drawn in right now (pressed or not).
    QColor labelColour() const;
    // The opacity the button is drawn with right now.
    qreal drawOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind m_kind;
    QString m_symbol;
};

} // namespace burb
