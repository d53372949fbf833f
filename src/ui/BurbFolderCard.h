#pragma once

#include "ui/BurbCard.h"

class QComboBox;

namespace burb {

class BurbText;
class BurbViewModel;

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
    BurbText *m_cookiesWord; // a saved browser that cannot be used here
};

} // namespace burb
