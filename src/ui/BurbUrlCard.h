#pragma once

#include <QPointer>

#include <functional>

#include "ui/BurbCard.h"

class QLineEdit;

namespace burb {

class BurbButton;
class BurbSpinner;
class BurbSymbol;
class BurbSymbolButton;
class BurbText;
class BurbViewModel;
class YtDlpInstaller;

// The link card: the link field with its clear button and the analysis status.
class BurbUrlCard : public BurbCard {
    Q_OBJECT
public:
    BurbUrlCard(BurbViewModel *model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    BurbSymbolButton *clearButton() const { return m_clear; }
    BurbButton *installButton() const { return m_install; }
    BurbButton *cancelInstallButton() const { return m_cancelInstall; }

    // Makes the installer the install button runs; tests point it at a
    // local release and a temporary home.
    using InstallerFactory = std::function<YtDlpInstaller *(QObject *parent)>;
    void setInstallerFactory(InstallerFactory factory) { m_installerFactory = std::move(factory); }

private:
    void syncField();
    void syncStatus();
    void runInstaller();

    BurbViewModel *m_model;
    QLineEdit *m_field;
    BurbSymbolButton *m_clear;
    BurbSpinner *m_spinner;
    BurbSymbol *m_statusSymbol;
    BurbText *m_message;
    BurbText *m_toolNotice;
    QWidget *m_toolRow;
    BurbButton *m_install;
    BurbButton *m_cancelInstall;
    InstallerFactory m_installerFactory;
    QPointer<YtDlpInstaller> m_installer;
    QString m_installText; // progress or result of the last install
};

} // namespace burb
