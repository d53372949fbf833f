#include "BurbUrlCard.h"

#include "ui/NoticeText.h"
#include "ui/ToolWords.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "ui/BurbButton.h"
#include "ui/BurbLabels.h"
#include "ui/BurbSpinner.h"
#include "ui/BurbSymbol.h"
#include "ui/BurbSymbolButton.h"
#include "ui/BurbText.h"
#include "ui/BurbTheme.h"
#include "controller/BurbViewModel.h"
#include "model/YouTubeURL.h"

namespace burb {

namespace {
// The field's row: it shows a ring while the field has the keyboard, as the
// buttons do (the field draws no frame of its own).
class FieldRow : public BurbPanel {
public:
    FieldRow(QWidget *parent) : BurbPanel(11, BurbTheme::inset(), parent) { }
    void watch(QWidget *field)
    {
        m_field = field;
        field->installEventFilter(this);
    }
    bool ringShown() const { return m_field && m_field->hasFocus(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return BurbPanel::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        BurbPanel::paintEvent(event);
        if (!ringShown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.8);
        p.setPen(QPen(BurbTheme::green(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius() - 1, radius() - 1);
    }

private:
    QWidget *m_field = nullptr;
};
} // namespace

BurbUrlCard::BurbUrlCard(BurbViewModel *model, QWidget *parent) : BurbCard(8, parent), m_model(model)
{
    setObjectName(QStringLiteral("urlCard"));
    stack()->addWidget(makeCardTitle(tr("Ссылка на видео"), QStringLiteral("link"), this));

    auto *input = new FieldRow(this);
    input->setObjectName(QStringLiteral("linkRow"));
    auto *inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(10, 10, 10, 10);
    inputRow->setSpacing(10);
    inputRow->addWidget(new BurbSymbol(QStringLiteral("play.rectangle.fill"), BurbTheme::green(), 17, input));

    m_field = new QLineEdit(input);
    m_field->setObjectName(QStringLiteral("urlField"));
    m_field->setFrame(false);
    m_field->setFont(BurbTheme::mono(14));
    m_field->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=…"));
    m_field->setAccessibleName(tr("Ссылка на видео"));
    // Frameless, it draws no panel of its own: the input row shows through.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Text, Qt::white);
    fieldPalette.setColor(QPalette::Highlight, BurbTheme::edge());
    m_field->setPalette(fieldPalette);
    m_field->setText(model->url());
    inputRow->addWidget(m_field, 1);
    input->watch(m_field);

    m_clear = new BurbSymbolButton(QStringLiteral("xmark.circle.fill"), BurbTheme::soft(), 16, tr("Очистить"), input);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    inputRow->addWidget(m_clear);
    stack()->addWidget(input);

    auto *status = new QWidget(this);
    status->setFixedHeight(18);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(7);
    m_spinner = new BurbSpinner(BurbTheme::green(), 14, status);
    m_spinner->setObjectName(QStringLiteral("analysisSpinner"));
    m_spinner->setAccessibleName(tr("Анализ"));
    m_statusSymbol = new BurbSymbol(QStringLiteral("info.circle"), BurbTheme::soft(), 14, status);
    m_statusSymbol->setObjectName(QStringLiteral("statusSymbol"));
    m_message = new BurbText(BurbTheme::font(12), BurbTheme::soft(), 1, Qt::ElideRight, status);
    m_message->setObjectName(QStringLiteral("analysisMessage"));
    m_message->setSelectable(true);
    m_message->setTipIsText(true);
    statusRow->addWidget(m_spinner);
    statusRow->addWidget(m_statusSymbol);
    statusRow->addWidget(m_message, 1);
    stack()->addWidget(status);

    // A word about an old or missing yt-dlp and the button that installs
    // one, shown only while there is something to say.
    m_toolRow = new QWidget(this);
    auto *toolRow = new QHBoxLayout(m_toolRow);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(8);
    m_toolNotice = new BurbText(BurbTheme::font(11), BurbTheme::soft(), 1, Qt::ElideRight, m_toolRow);
    m_toolNotice->setObjectName(QStringLiteral("ytDlpNotice"));
    m_toolNotice->setSelectable(true);
    m_toolNotice->setTipIsText(true);
    m_install = new BurbButton(
        BurbButton::Kind::outline, tr("Обновить yt-dlp"), QStringLiteral("arrow.down.circle"), m_toolRow);
    m_install->setObjectName(QStringLiteral("installYtDlpButton"));
    m_cancelInstall
        = new BurbButton(BurbButton::Kind::outline, tr("Отменить"), QStringLiteral("xmark.circle.fill"), m_toolRow);
    m_cancelInstall->setObjectName(QStringLiteral("cancelYtDlpInstallButton"));
    toolRow->addWidget(m_toolNotice, 1);
    toolRow->addWidget(m_install);
    toolRow->addWidget(m_cancelInstall);
    stack()->addWidget(m_toolRow);
    // Once said, a yt-dlp broken by a change of YouTube is replaced by itself.
    m_selfUpdate = new QCheckBox(tr("Обновлять yt-dlp самому"), this);
    m_selfUpdate->setObjectName(QStringLiteral("selfUpdateYtDlp"));
    m_selfUpdate->setFont(BurbTheme::font(11));
    m_selfUpdate->setChecked(model->mayUpdateYtDlp());
    stack()->addWidget(m_selfUpdate);
    connect(m_selfUpdate, &QCheckBox::toggled, model, &BurbViewModel::setMayUpdateYtDlp);
    connect(m_install, &QAbstractButton::clicked, model, [model] {
        if (model->ytDlp().nightlyOffered)
            model->useNightlyYtDlp();
        else
            model->installYtDlp();
    });
    connect(m_cancelInstall, &QAbstractButton::clicked, model, &BurbViewModel::cancelInstall);

    // Every change of the field asks for an analysis: typing, pasting, and a
    // value set by an assistive tool (which sets the text without a key). The
    // initial value and the controller's own changes do not: they already
    // are the controller's url.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_model->url())
            return;
        m_model->setUrl(text);
        m_model->scheduleAnalysis();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_model->setUrl(QString());
        m_model->scheduleAnalysis();
        m_field->setFocus();
    });
    connect(model, &BurbViewModel::urlChanged, this, &BurbUrlCard::syncField);
    connect(model, &BurbViewModel::installChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::analyzingChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::videoChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::analysisChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::ytDlpChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::canQueueChanged, this, &BurbUrlCard::syncStatus);
    syncField();
    syncStatus();
}

void BurbUrlCard::syncField()
{
    const QString &url = m_model->url();
    // When the user types, the model's signal returns with the text already in the field. Setting
    // it again would move the cursor to the end and clear the undo history.
    if (m_field->text() != url) {
        const int cursor = m_field->cursorPosition();
        m_field->setText(url);
        // setText puts the cursor at the end, so the old position is restored, limited to the new
        // length: 12 becomes 5 in a five-character url.
        m_field->setCursorPosition(std::min(cursor, int(url.size())));
    }
    m_clear->setVisible(!url.isEmpty());
}

void BurbUrlCard::syncStatus()
{
    const bool analyzing = m_model->analyzing();
    m_spinner->setVisible(analyzing);
    m_statusSymbol->setVisible(!analyzing);
    if (m_model->video())
        m_statusSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"), BurbTheme::green());
    else
        m_statusSymbol->setSymbol(QStringLiteral("info.circle"), BurbTheme::soft());
    // While another download runs, the found video is one to line up.
    const QString analysis = m_model->analysis().kind == AnalysisState::Kind::found && m_model->canQueue()
        ? NoticeText::foundToQueue()
        : NoticeText::of(m_model->analysis());
    m_message->setFullText(analysis);
    const QString notice = NoticeText::of(m_model->ytDlp());
    const bool showNotice = !notice.isEmpty() && notice != analysis;
    const bool missing = m_model->ytDlp().problem == YtDlpCheck::Problem::missing;
    const BurbViewModel::Install &install = m_model->install();
    const bool offer = !notice.isEmpty() && !install.running;
    const QString installTitle = m_model->ytDlp().nightlyOffered ? ToolWords::useNightly()
        : missing                                                ? tr("Установить yt-dlp")
                                                                 : tr("Обновить yt-dlp");
    QString installText;
    if (install.running) {
        installText = tr("Загружаю yt-dlp…");
        if (install.total > 0)
            installText += QStringLiteral(" %1%").arg(install.received * 100 / install.total);
    } else if (install.outcome) {
        installText = NoticeText::of(*install.outcome);
    }
    if (!installText.isEmpty())
        m_toolNotice->setFullText(installText);
    else if (showNotice)
        // It points at the button beside it, which mends it.
        m_toolNotice->setFullText(tr("%1 — нажми «%2»").arg(notice, installTitle));
    else
        m_toolNotice->setFullText(QString());
    m_install->setTitle(installTitle);
    m_install->setVisible(offer);
    m_cancelInstall->setVisible(install.running);
    m_selfUpdate->setVisible(m_model->ytDlp().problem == YtDlpCheck::Problem::brokenBySite);
    m_toolRow->setVisible(offer || showNotice || !installText.isEmpty());
}

} // namespace burb
