#include "BurbFolderCard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>

#include "ui/BurbButton.h"
#include "ui/BurbComboBox.h"
#include "ui/BurbLabels.h"
#include "ui/BurbSymbol.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "tools/CookieBrowsers.h"

namespace burb {

BurbFolderCard::BurbFolderCard(BurbViewModel *model, QWidget *parent) : BurbCard(9, parent), m_model(model)
{
    setObjectName(QStringLiteral("folderCard"));
    stack()->addWidget(makeCardTitle(tr("Сохранение"), QStringLiteral("folder"), this));

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(11);
    pathRow->addWidget(new BurbSymbol(QStringLiteral("externaldrive.fill"), BurbTheme::green(), 16, this));
    m_path = new BurbText(BurbTheme::mono(12), Qt::white, 1, Qt::ElideMiddle, this);
    m_path->setObjectName(QStringLiteral("folderPath"));
    m_path->setTipIsText(true);
    pathRow->addWidget(m_path, 1);
    auto *change = new BurbButton(BurbButton::Kind::outline, tr("Изменить…"), {}, this);
    change->setObjectName(QStringLiteral("changeFolderButton"));
    pathRow->addWidget(change);
    stack()->addLayout(pathRow);

    auto *cookiesRow = new QHBoxLayout;
    cookiesRow->setSpacing(12);
    auto *cookiesLabel = makeLabel(QStringLiteral("Cookies:"), BurbTheme::font(12), BurbTheme::soft(), this);
    cookiesLabel->setObjectName(QStringLiteral("cookiesLabel"));
    cookiesRow->addWidget(cookiesLabel);
    m_cookies = new BurbComboBox(this);
    // Assistive tools hear the picker as labelled by the word beside it.
    cookiesLabel->setBuddy(m_cookies);
    m_cookies->setObjectName(QStringLiteral("cookiesPicker"));
    m_cookies->setAccessibleName(QStringLiteral("Cookies"));
    m_cookies->setFixedWidth(150);
    m_cookies->setFont(BurbTheme::font(12));
    // Only what yt-dlp can read here, the browsers used on this machine first.
    m_cookies->addItem(tr("Не использовать"), QStringLiteral("none"));
    for (const CookieBrowsers::Browser &browser : CookieBrowsers::offered(QDir::homePath()))
        m_cookies->addItem(browser.label, browser.value);
    cookiesRow->addWidget(m_cookies);
    cookiesRow->addStretch(1);
    stack()->addLayout(cookiesRow);
    m_cookiesWord = new BurbText(BurbTheme::font(11), BurbTheme::soft(), 2, Qt::ElideRight, this);
    m_cookiesWord->setObjectName(QStringLiteral("cookiesWord"));
    m_cookiesWord->setSelectable(true);
    stack()->addWidget(m_cookiesWord);

    connect(change, &QAbstractButton::clicked, model, &BurbViewModel::chooseFolder);
    // The picker only asks; it shows what the controller then holds.
    connect(m_cookies, &QComboBox::activated, this, [this](int index) {
        const QString value = m_cookies->itemData(index).toString();
        m_model->setCookiesBrowser(value);
        sync();
    });
    connect(model, &BurbViewModel::folderPathChanged, this, &BurbFolderCard::sync);
    connect(model, &BurbViewModel::cookiesBrowserChanged, this, &BurbFolderCard::sync);
    sync();
}

void BurbFolderCard::sync()
{
    m_path->setFullText(m_model->folderPath());
    const int index = m_cookies->findData(m_model->cookiesBrowser());
    if (m_cookies->currentIndex() != index)
        m_cookies->setCurrentIndex(index);
    const QString &unusable = m_model->unusableCookiesBrowser();
    m_cookiesWord->setFullText(unusable.isEmpty()
            ? QString()
            : tr("yt-dlp не читает cookies %1 на этой системе — загрузка идёт без них. Выбери другой браузер.")
                  .arg(unusable));
    m_cookiesWord->setVisible(!unusable.isEmpty());
}

} // namespace burb
