#include "BurbLabels.h"

#include <QBoxLayout>
#include <QLabel>

#include "ui/BurbSymbol.h"
#include "ui/BurbTheme.h"

namespace burb {

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Text such as "<b>x</b>" appears as typed, where the default format would detect it as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QWidget *makeCardTitle(const QString &title, const QString &symbolName, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    row->addWidget(new BurbSymbol(symbolName, BurbTheme::green(), 16, box));
    auto *label = new BurbHeading(title, box);
    label->setTextFormat(Qt::PlainText);
    label->setFont(BurbTheme::font(14, QFont::DemiBold));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setObjectName(QStringLiteral("cardTitle"));
    row->addWidget(label);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace burb
