#pragma once

#include <QLabel>

namespace burb {

// The version badge: monospaced green text on an outlined capsule.
class BurbVersionBadge : public QLabel {
public:
    BurbVersionBadge(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace burb
