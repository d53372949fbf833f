/*
 * Builds three cards over one view model. The user's edits and choices go from the widgets into
 * the model, and the model's change signals call the sync methods, which copy its state back into
 * the widgets. Each constructor lays out its widgets, connects the signals and then syncs once by
 * hand, since signals report only later changes. The video card also fetches a preview picture
 * whenever the video changes, with m_reply marking the one request that still counts. The cards
 * keep the model as a plain pointer and read it on every sync, so it must live as long as they are
 * in use.
 */
#include "BurbCards.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>

#include "BurbButtons.h"
#include "BurbText.h"
#include "BurbTheme.h"
#include "BurbViewModel.h"

namespace burb {

namespace {
const QString noVideoTitle = QStringLiteral("Здесь появится название видео");

// The label is what the picker shows; the value travels as the item's data and is what the model
// stores and compares.
struct CookieChoice {
    const char *label;
    const char *value;
};
// The picker lists the entries in this order. The current one is found by its value, so entries
// may be moved, but a changed value no longer matches what the model holds.
constexpr CookieChoice cookieChoices[] = {
    {"Не использовать", "none"},
    {"Firefox", "firefox"},
    {"Chrome", "chrome"},
    {"Safari", "safari"},
};
} // namespace

// ---------------------------------------------------------------- link card

BurbUrlCard::BurbUrlCard(BurbViewModel *model, QWidget *parent) : BurbCard(8, parent), m_model(model)
{
    setObjectName(QStringLiteral("urlCard"));
    stack()->addWidget(makeCardTitle(QStringLiteral("Ссылка на видео"), QStringLiteral("link"), this));

    auto *input = new BurbPanel(11, BurbTheme::inset(), this);
    auto *inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(10, 10, 10, 10);
    inputRow->setSpacing(10);
    inputRow->addWidget(new BurbSymbol(QStringLiteral("play.rectangle.fill"), BurbTheme::green(), 17, input));

    m_field = new QLineEdit(input);
    m_field->setObjectName(QStringLiteral("urlField"));
    m_field->setFrame(false);
    m_field->setFont(BurbTheme::mono(14));
    m_field->setPlaceholderText(QStringLiteral("https://www.youtube.com/watch?v=…"));
    m_field->setAccessibleName(QStringLiteral("Ссылка на видео"));
    // Frameless, it draws no panel of its own: the input row shows through.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Text, Qt::white);
    fieldPalette.setColor(QPalette::Highlight, BurbTheme::edge());
    m_field->setPalette(fieldPalette);
    m_field->setText(model->url());
    inputRow->addWidget(m_field, 1);

    m_clear = new BurbSymbolButton(QStringLiteral("xmark.circle.fill"), BurbTheme::soft(), 16,
                                   QStringLiteral("Очистить"), input);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    inputRow->addWidget(m_clear);
    stack()->addWidget(input);

    auto *status = new QWidget(this);
    // The fixed height keeps the card from changing size when the spinner and the symbol swap or
    // the message is empty.
    status->setFixedHeight(18);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(7);
    m_spinner = new BurbSpinner(BurbTheme::green(), 14, status);
    m_spinner->setObjectName(QStringLiteral("analysisSpinner"));
    m_spinner->setAccessibleName(QStringLiteral("Анализ"));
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

    // Only the user's edits ask for an analysis; the initial value and the
    // controller's own changes do not.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The model gets the new text before the analysis is asked for, so the request never runs
        // ahead of the address.
        m_model->setUrl(text);
        m_model->scheduleAnalysis();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // The field is not emptied here: the model's urlChanged leads to syncField, which clears
        // the text and hides the button.
        m_model->setUrl(QString());
        m_model->scheduleAnalysis();
        // An empty address hides the clear button, which could then not keep the focus; the field
        // takes it, ready for a new link.
        m_field->setFocus();
    });
    connect(model, &BurbViewModel::urlChanged, this, &BurbUrlCard::syncField);
    connect(model, &BurbViewModel::analyzingChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::videoChanged, this, &BurbUrlCard::syncStatus);
    connect(model, &BurbViewModel::analysisMessageChanged, this, &BurbUrlCard::syncStatus);
    syncField();
    syncStatus();
}

// Typing comes back here through the model with the text the field already has. Setting it again
// would move the cursor and drop the selection and the undo history, so equal text is left alone.
void BurbUrlCard::syncField()
{
    const QString &url = m_model->url();
    if (m_field->text() != url) {
        const int cursor = m_field->cursorPosition();
        m_field->setText(url);
        // setText puts the cursor at the end, so the old position is restored, cut to the new
        // length: position 20 in a text of 5 characters becomes 5.
        m_field->setCursorPosition(std::min(cursor, int(url.size())));
    }
    m_clear->setVisible(!url.isEmpty());
}

// Three signals lead here, in whatever order the model emits them, so the whole status is read
// afresh from the model each time.
void BurbUrlCard::syncStatus()
{
    const bool analyzing = m_model->analyzing();
    m_spinner->setVisible(analyzing);
    // The spinner and the symbol share one place, with exactly one of them shown. The symbol is
    // still updated while hidden, so it is right when the spinner goes.
    m_statusSymbol->setVisible(!analyzing);
    if (m_model->video())
        m_statusSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"), BurbTheme::green());
    else
        m_statusSymbol->setSymbol(QStringLiteral("info.circle"), BurbTheme::soft());
    // The accessible name follows the same condition as the symbol, whose shape and colour say
    // nothing to a screen reader.
    m_statusSymbol->setAccessibleName(m_model->video() ? QStringLiteral("Ролик найден") : QStringLiteral("Сведения"));
    m_message->setFullText(m_model->analysisMessage());
}

// ---------------------------------------------------------------- video card

BurbPreviewBox::BurbPreviewBox(QWidget *parent) : QWidget(parent)
{
    setFixedSize(116, 68);
    setAccessibleName(QStringLiteral("Превью"));
}

void BurbPreviewBox::setPicture(const QImage &image)
{
    // A null image is valid here and brings the placeholder back.
    m_picture = image;
    update();
}

void BurbPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, 9, 9);
    // The clip rounds the picture's corners too. The tile is filled first, so it shows through a
    // picture with transparent parts.
    p.setClipPath(clip);
    p.fillPath(clip, BurbTheme::inset());
    if (!m_picture.isNull()) {
        // Fill the box, aspect kept, the overflow cropped equally on both sides.
        QSizeF size = m_picture.size();
        // The larger of the two scale factors wins. A 1280×720 picture in the 116×68 box becomes
        // about 120.9×68, so the target starts near x = -2.4 and the clip cuts that much from each
        // side.
        size.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.drawImage(target, m_picture);
    } else {
        BurbTheme::drawSymbol(p, QStringLiteral("play.rectangle"), BurbTheme::green(),
                              QRectF(box.center().x() - 16, box.center().y() - 16, 32, 32));
    }
}

BurbVideoCard::BurbVideoCard(BurbViewModel *model, QNetworkAccessManager *network, QWidget *parent)
    : BurbCard(9, parent), m_model(model), m_network(network)
{
    setObjectName(QStringLiteral("videoCard"));
    stack()->addWidget(makeCardTitle(QStringLiteral("Информация о ролике"), QStringLiteral("film.stack"), this));

    auto *row = new QWidget(this);
    row->setFixedHeight(69);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(14);
    m_preview = new BurbPreviewBox(row);
    m_preview->setObjectName(QStringLiteral("preview"));
    rowLayout->addWidget(m_preview);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    m_title = new BurbText(BurbTheme::font(15, QFont::DemiBold), BurbTheme::soft(), 2, Qt::ElideRight, row);
    m_title->setObjectName(QStringLiteral("videoTitle"));
    m_title->setSelectable(true);
    m_channel = new BurbText(BurbTheme::font(12), BurbTheme::soft(), 1, Qt::ElideRight, row);
    m_channel->setObjectName(QStringLiteral("videoChannel"));
    m_length = new BurbText(BurbTheme::mono(11), BurbTheme::green(), 1, Qt::ElideRight, row);
    m_length->setObjectName(QStringLiteral("videoLength"));
    texts->addWidget(m_title);
    texts->addWidget(m_channel);
    texts->addWidget(m_length);
    texts->addStretch(1);
    rowLayout->addLayout(texts, 1);
    stack()->addWidget(row);

    // Both slots hang on the same signal and run in the order connected: the texts change first,
    // then the picture.
    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::sync);
    connect(model, &BurbViewModel::videoChanged, this, &BurbVideoCard::loadPreview);
    sync();
    // With no video yet this emits previewSettled at once, before the creator of the card can
    // connect to it; listeners hear only later ones.
    loadPreview();
}

// Without a video the title holds a muted prompt and the channel line a fixed name, so the card
// keeps its shape.
void BurbVideoCard::sync()
{
    const auto &video = m_model->video();
    m_title->setFullText(video ? video->title : noVideoTitle);
    m_title->setColour(video ? QColor(Qt::white) : BurbTheme::soft());
    m_channel->setFullText(video ? video->uploader : QStringLiteral("YouTube"));
    const auto length = video ? BurbTheme::durationText(video->duration) : std::nullopt;
    // A video without a known length hides the label, so the column leaves no gap for it.
    m_length->setVisible(length.has_value());
    m_length->setFullText(length.value_or(QString()));
}

// Drops the request still running, clears the picture, then either settles at once or starts one
// new request. A replaced request emits nothing itself; the call that replaced it goes on to
// report the outcome.
void BurbVideoCard::loadPreview()
{
    if (m_reply) {
        // A newer video replaces the older picture request.
        QNetworkReply *old = m_reply;
        // m_reply is cleared and the handler disconnected before abort(), because abort() emits
        // finished straight away and would otherwise run the handler in the middle of this method.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        // The disconnected handler can no longer delete the old reply, so it is done here.
        old->deleteLater();
    }
    // Cleared before the new request, so the earlier video's picture does not stand beside the new
    // title while loading or after a failure.
    m_preview->setPicture(QImage());

    const auto &video = m_model->video();
    // The network manager may be null; the card then works without pictures. Each early exit still
    // emits previewSettled, so a listener is not left waiting.
    if (!video || !video->thumbnail || !m_network) {
        emit previewSettled();
        return;
    }
    // Strict parsing rejects a malformed address, where the tolerant mode would try to repair it.
    const QUrl url(*video->thumbnail, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        emit previewSettled();
        return;
    }
    QNetworkRequest request(url);
    // After 30 seconds without data the request is aborted and ends through the same finished
    // handler, as an error.
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // The reply is captured by pointer so that the handler can tell whether it is still the
    // current one.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Only the current request may touch the picture or report that it settled.
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() == QNetworkReply::NoError) {
            QImage image;
            // A failed download and data that does not decode both keep the placeholder;
            // previewSettled follows either way.
            if (image.loadFromData(reply->readAll()))
                m_preview->setPicture(image);
        }
        emit previewSettled();
    });
}

// ---------------------------------------------------------------- folder card

BurbFolderCard::BurbFolderCard(BurbViewModel *model, QWidget *parent) : BurbCard(9, parent), m_model(model)
{
    setObjectName(QStringLiteral("folderCard"));
    stack()->addWidget(makeCardTitle(QStringLiteral("Сохранение"), QStringLiteral("folder"), this));

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(11);
    pathRow->addWidget(new BurbSymbol(QStringLiteral("externaldrive.fill"), BurbTheme::green(), 16, this));
    m_path = new BurbText(BurbTheme::mono(12), Qt::white, 1, Qt::ElideMiddle, this);
    m_path->setObjectName(QStringLiteral("folderPath"));
    m_path->setTipIsText(true);
    pathRow->addWidget(m_path, 1);
    auto *change = new BurbButton(BurbButton::Kind::outline, QStringLiteral("Изменить…"), {}, this);
    change->setObjectName(QStringLiteral("changeFolderButton"));
    pathRow->addWidget(change);
    stack()->addLayout(pathRow);

    auto *cookiesRow = new QHBoxLayout;
    cookiesRow->setSpacing(12);
    cookiesRow->addWidget(makeLabel(QStringLiteral("Cookies:"), BurbTheme::font(12), BurbTheme::soft(), this));
    m_cookies = new BurbComboBox(this);
    m_cookies->setObjectName(QStringLiteral("cookiesPicker"));
    m_cookies->setAccessibleName(QStringLiteral("Cookies"));
    m_cookies->setFixedWidth(150);
    m_cookies->setFont(BurbTheme::font(12));
    for (const auto &choice : cookieChoices)
        m_cookies->addItem(QString::fromUtf8(choice.label), QString::fromUtf8(choice.value));
    cookiesRow->addWidget(m_cookies);
    cookiesRow->addStretch(1);
    stack()->addLayout(cookiesRow);

    // The click goes straight to the model; the path shown changes only when folderPathChanged
    // arrives.
    connect(change, &QAbstractButton::clicked, model, &BurbViewModel::chooseFolder);
    // The picker only asks; it shows what the controller then holds.
    connect(m_cookies, &QComboBox::activated, this, [this](int index) {
        // activated is emitted for the user's choices only, so the setCurrentIndex in sync() does
        // not lead back here.
        const QString value = m_cookies->itemData(index).toString();
        m_model->setCookiesBrowser(value);
        // The picker already shows the user's choice. If the model keeps its old value and so
        // emits nothing, this call puts the picker back.
        sync();
    });
    connect(model, &BurbViewModel::folderPathChanged, this, &BurbFolderCard::sync);
    connect(model, &BurbViewModel::cookiesBrowserChanged, this, &BurbFolderCard::sync);
    sync();
}

void BurbFolderCard::sync()
{
    m_path->setFullText(m_model->folderPath());
    // A value that is not in the list gives -1, which leaves the picker with no current entry.
    const int index = m_cookies->findData(m_model->cookiesBrowser());
    if (m_cookies->currentIndex() != index)
        m_cookies->setCurrentIndex(index);
}

} // namespace burb
