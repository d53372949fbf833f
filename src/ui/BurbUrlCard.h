#pragma once

#include "BurbCard.h"

class QLineEdit;

namespace burb {

class BurbSpinner;
class BurbSymbol;
class BurbSymbolButton;
class BurbText;
class BurbViewModel;

// The link card: the link field with its clear button and the analysis status.
class BurbUrlCard : public BurbCard {
    Q_OBJECT
public:
    BurbUrlCard(BurbViewModel *model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    BurbSymbolButton *clearButton() const { return m_clear; }

private:
    void syncField();
    void syncStatus();

    BurbViewModel *m_model;
    QLineEdit *m_field;
    BurbSymbolButton *m_clear;
    BurbSpinner *m_spinner;
    BurbSymbol *m_statusSymbol;
    BurbText *m_message;
    BurbText *m_toolNotice;
};

} // namespace burb
