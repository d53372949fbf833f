#include "BurbAccessible.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

#include "ui/BurbAnnouncer.h"
#include "ui/BurbCard.h"
#include "ui/BurbDot.h"
#include "ui/BurbIconView.h"
#include "ui/BurbLabels.h"
#include "ui/BurbSymbol.h"
#include "ui/BurbTheme.h"
#include "ui/BurbWindow.h"
#include "ui/KwaBubble.h"
#include "ui/LiquidGauge.h"
#include "ui/SpokenText.h"

namespace burb::BurbAccessible {

namespace {

const char decorativeProperty[] = "burbDecorative";

// A label with no text and no picture presents nothing.
bool isEmptyLabel(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->text().isEmpty() && label->pixmap().isNull();
}

bool isLeftOut(const QWidget *widget)
{
    return widget->isWindow() || isDecorative(widget) || isEmptyLabel(widget);
}

// A container that lists only the children worth hearing: the same
// order as the widgets, without decoration and empty labels.
class Container : public QAccessibleWidget {
public:
    Container(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> shown = children();
        if (index < 0 || index >= shown.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(children().indexOf(child->object()));
    }

protected:
    virtual QList<QObject *> children() const
    {
        QList<QObject *> shown;
        for (QObject *object : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !isLeftOut(w))
                shown << w;
        }
        return shown;
    }
};

// The main window: a frame, and the announcer among its children.
class WindowFrame : public Container {
public:
    explicit WindowFrame(QWidget *widget) : Container(widget, QAccessible::Window) { }

protected:
    QList<QObject *> children() const override
    {
        QList<QObject *> shown = Container::children();
        if (auto *announcer = widget()->findChild<BurbAnnouncer *>(QString(), Qt::FindDirectChildrenOnly))
            shown << announcer;
        return shown;
    }
};

// A card: a group named by its heading, which labels it.
class CardGroup : public Container {
public:
    explicit CardGroup(QWidget *widget) : Container(widget, QAccessible::Grouping) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const QLabel *title = heading())
                return title->text();
        return Container::text(t);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = Container::relations(match);
        if (match & QAccessible::Label)
            if (BurbHeading *title = heading())
                found << qMakePair(QAccessible::queryAccessibleInterface(title), QAccessible::Label);
        return found;
    }

private:
    BurbHeading *heading() const { return widget()->findChild<BurbHeading *>(); }
};

class Heading : public QAccessibleWidget {
public:
    explicit Heading(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Heading) { }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// The gauge: a progress bar from 0 to 100, spoken as «54 процента».
class Gauge : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit Gauge(LiquidGauge *gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return SpokenText::percent(gauge()->percent());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return gauge()->percent(); }
    void setCurrentValue(const QVariant &) override { } // it shows, nobody sets it
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    LiquidGauge *gauge() const { return static_cast<LiquidGauge *>(widget()); }
};

class Notification : public QAccessibleObject {
public:
    explicit Notification(BurbAnnouncer *announcer) : QAccessibleObject(announcer) { }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<BurbAnnouncer *>(object())->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    QRect rect() const override
    {
        const auto *window = qobject_cast<QWidget *>(object()->parent());
        return window ? QRect(window->mapToGlobal(QPoint(0, 0)), QSize(1, 1)) : QRect();
    }
};

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (key == QLatin1String("burb::LiquidGauge"))
        return new Gauge(static_cast<LiquidGauge *>(object));
    if (key == QLatin1String("burb::BurbAnnouncer"))
        return new Notification(static_cast<BurbAnnouncer *>(object));
    if (key == QLatin1String("burb::BurbHeading"))
        return new Heading(static_cast<QWidget *>(object));
    if (key == QLatin1String("burb::BurbWindow"))
        return new WindowFrame(static_cast<QWidget *>(object));
    if (key == QLatin1String("burb::BurbCard"))
        return new CardGroup(static_cast<QWidget *>(object));
    if (key == QLatin1String("burb::BurbFooter"))
        return new Container(static_cast<QWidget *>(object), QAccessible::StatusBar);
    // Every other widget of ours, and the plain boxes that lay them out,
    // which Qt alone would list with all their children.
    if (key == QLatin1String("QWidget") && object->isWidgetType())
        return new Container(static_cast<QWidget *>(object), QAccessible::Client);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void setDecorative(QWidget *widget)
{
    widget->setProperty(decorativeProperty, true);
}

bool isDecorative(const QWidget *widget)
{
    return widget->property(decorativeProperty).toBool() || qobject_cast<const BurbSymbol *>(widget)
        || qobject_cast<const BurbDot *>(widget) || qobject_cast<const BurbIconView *>(widget)
        || qobject_cast<const KwaBubble *>(widget);
}

} // namespace burb::BurbAccessible
