/*
 * Provides the About box, which also serves as the start-up splash, and a controller that runs it
 * as a splash. The constructor draws both logos into pixmaps and lays out the text labels, a
 * status line and OK, and lists which labels are links and where each one leads. OnInitDialog
 * styles the links, hooks the event filter and starts the countdown. The filter shows a link's
 * target while the pointer is over it and opens it through the shell on a left press; failures are
 * reported with text from a provider that can be replaced under a mutex. SplashController makes
 * the dialog self-deleting and modeless, keeps it centred on its owner, and turns the dialog's
 * notify, finished and destroyed signals into one-shot splashClosed and splashEnded signals.
 */
#include "about_dialog.h"

#include "platform/core/message_service.h"
#include "platform/qt/control_id.h"
#include "platform/qt/locale_text.h"
#include "platform/qt/shell_execute.h"
#include "platform/qt/wait_cursor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

namespace {

// A link colour equal to kWhite marks the logos, which buildLinks leaves without underline or
// colour.
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kLinkColour = 0xFF0000; // 0x00BBGGRR: blue

const char* const kWebSite = "https://www.korvane-systems.example/";
const char* const kSupportMail = "mailto:support@korvane-systems.example";
const char* const kSalesMail = "mailto:sales@korvane-systems.example";
const char* const kReleaseNotes = "https://www.korvane-systems.example/omba/releases/1.12";

// The provider is read and replaced only while this mutex is held.
std::mutex g_errorTextMutex;
std::function<std::string(int)> g_errorText;

std::string errorText(int code)
{
    std::lock_guard<std::mutex> lock(g_errorTextMutex);
    // Without a provider, code 2 gives "Error 2.".
    return g_errorText ? g_errorText(code) : "Error " + std::to_string(code) + ".";
}

QColor fromColorRef(unsigned ref)
{
    // Low byte is red, then green, then blue: 0xFF0000 gives red 0, green 0, blue 255.
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The two logos are drawn, not loaded: a product mark and the maker's word mark.
QPixmap productLogo()
{
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1c, 0x4e, 0x8a));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 14, 14);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    // The largest size at which the mark fits inside the tile.
    for (int size = 26; size > 8; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(QStringLiteral("OMBA")) <= 76)
            break;
    }
    p.setFont(f);
    p.drawText(QRectF(4, 4, 88, 88), Qt::AlignCenter, QStringLiteral("OMBA"));
    return pixmap;
}

QPixmap makerLogo()
{
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(20);
    const QString name = QStringLiteral("KORVANE SYSTEMS");
    // The pixmap is as wide as the text plus 8 pixels, and 28 high to hold the 20-pixel font.
    QPixmap pixmap(QFontMetrics(f).horizontalAdvance(name) + 8, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(f);
    p.setPen(QColor(0x1c, 0x4e, 0x8a));
    p.drawText(pixmap.rect(), Qt::AlignLeft | Qt::AlignVCenter, name);
    return pixmap;
}

} // namespace

QString AboutDialog::versionText()
{
    return QStringLiteral("OMBAgen Version ") + QStringLiteral("1.12");
}

QString AboutDialog::buildTypeText()
{
    return QStringLiteral("Release Build");
}

QString AboutDialog::buildNumberText()
{
    return QStringLiteral("Build Number %1").arg(414);
}

// The provider is process-wide and serves every AboutDialog.
void AboutDialog::setErrorTextProvider(std::function<std::string(int)> provider)
{
    std::lock_guard<std::mutex> lock(g_errorTextMutex);
    g_errorText = std::move(provider);
}

AboutDialog::AboutDialog(unsigned seconds, QWidget* parent)
    : COMBADialog(kTemplateId, parent)
    , m_seconds(seconds)
{
    setWindowTitle(QStringLiteral("About OMBAgen"));
    // Each label gets its control id here, so the link table and openLink can name it by number.
    auto label = [this](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        platform::setControlId(l, id);
        return l;
    };
    // The logo labels have no text and only a pixmap, yet they still serve as links.
    QLabel* logo = label(1157, QString());
    logo->setPixmap(productLogo());
    QLabel* maker = label(1158, QString());
    maker->setPixmap(makerLogo());
    QLabel* version = label(kVersionId, versionText());
    QLabel* buildType = label(1149, buildTypeText());
    QLabel* buildNumber = label(1150, buildNumberText());
    QLabel* legal1 = label(1151, QStringLiteral("Copyright \u00a9 Korvane Systems, Inc. All rights reserved."));
    QLabel* legal2 = label(1152, QStringLiteral("This program is protected by copyright law. Unauthorised copying "
                                                "or distribution of it, or of any part of it, is prohibited."));
    legal2->setWordWrap(true);
    QLabel* company = label(1161, QStringLiteral("Korvane Systems, Inc."));
    QLabel* web = label(1159, QStringLiteral("www.korvane-systems.example"));
    QLabel* support = label(1160, QStringLiteral("support@korvane-systems.example"));
    QLabel* sales = label(1162, QStringLiteral("sales@korvane-systems.example"));
    m_status = label(kStatusId, QString());
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setFrameShadow(QFrame::Sunken);
    // One text line plus 6 pixels keeps the empty status panel from collapsing.
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 6);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(150);
    platform::setControlId(m_ok, IdOk);
    // A click reaches accept; the countdown's expiry goes to OnOK instead.
    connect(m_ok, &QPushButton::clicked, this, &AboutDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(buildType);
    texts->addWidget(buildNumber);
    texts->addSpacing(8);
    texts->addWidget(company);
    texts->addWidget(web);
    texts->addWidget(support);
    texts->addWidget(sales);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addSpacing(12);
    bottom->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(maker);
    layout->addLayout(top);
    layout->addWidget(legal1);
    layout->addWidget(legal2);
    layout->addLayout(bottom);
    setMinimumWidth(440);

    // Each entry holds a control id, its label, the target and the colour. openLink searches by id
    // and linkOf by label; the version text opens the release notes.
    m_links = {
        {1157, logo, kWebSite, kWhite},           {1158, maker, kWebSite, kWhite},
        {1161, company, kWebSite, kLinkColour},   {1162, sales, kSalesMail, kLinkColour},
        {1159, web, kWebSite, kLinkColour},       {1160, support, kSupportMail, kLinkColour},
        {kVersionId, version, kReleaseNotes, kLinkColour},
    };
    m_countdown.showOn(m_ok);
    // Expiry takes the same path as OK, so it also stops the countdown and notifies.
    connect(&m_countdown, &Countdown::expired, this, [this] { OnOK(); });
}

void AboutDialog::setNotify(QObject* context, std::function<void()> notify)
{
    // Held as a QPointer, so a context destroyed before OK is seen as null and the notify is
    // skipped.
    m_notifyContext = context;
    m_notify = std::move(notify);
}

QString AboutDialog::statusText() const
{
    return m_status->text();
}

bool AboutDialog::OnInitDialog()
{
    COMBADialog::OnInitDialog();
    // Only the splash changes the caption; with 0 seconds it stays as set in the constructor.
    if (m_seconds != 0)
        setWindowTitle(QStringLiteral("Welcome to OMBAgen!"));
    buildLinks();
    // When the countdown does not start, m_seconds reads 0, as it does for the plain About box.
    if (m_seconds != 0 && !m_countdown.start(m_seconds))
        m_seconds = 0;
    return true;
}

void AboutDialog::buildLinks()
{
    for (const Link& link : m_links) {
        link.label->setCursor(Qt::PointingHandCursor);
        // Mouse tracking sends MouseMove without a pressed button, which keeps the status line
        // following the pointer.
        link.label->setMouseTracking(true);
        link.label->installEventFilter(this);
        // Link labels other than the logos are underlined and coloured through the WindowText role
        // of their palette.
        if (link.colour != kWhite) {
            QFont font = link.label->font();
            font.setUnderline(true);
            link.label->setFont(font);
            QPalette pal = link.label->palette();
            pal.setColor(QPalette::WindowText, fromColorRef(link.colour));
            link.label->setPalette(pal);
        }
    }
}

// A linear search that returns null for any object that is not a link label, so the filter passes
// those on.
const AboutDialog::Link* AboutDialog::linkOf(const QObject* object) const
{
    for (const Link& link : m_links) {
        if (link.label == object)
            return &link;
    }
    return nullptr;
}

void AboutDialog::showTarget(const Link& link)
{
    // The text is set only when it differs, so moving the mouse within one label does not reset it
    // each time.
    if (m_status->text() != platform::toQString(link.target))
        m_status->setText(platform::toQString(link.target));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (const Link* link = linkOf(watched)) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            showTarget(*link);
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openLink(link->controlId);
            // A left press is consumed here; other buttons and events go on to the base filter.
            return true;
        }
    }
    return COMBADialog::eventFilter(watched, event);
}

void AboutDialog::openLink(int controlId)
{
    for (const Link& link : m_links) {
        if (link.controlId != controlId)
            continue;
        const std::string& target = link.target;
        int result = 0;
        {
            // The wait cursor lasts only for the shell call, so it is gone before any error box
            // appears.
            platform::ScopedWaitCursor wait;
            result = platform::shellExecute("open", target);
        }
        // A result below 33 counts as a failure and is reported with the text the provider gives
        // for it.
        if (result < 33) {
            const std::string text = "Unable to execute command \"open " + target + "\"\nReason: " + errorText(result);
            platform::messageBox(text, "Error", platform::MbOk | platform::MbIconError);
        }
        // Only the first entry with a matching id is opened; an unknown id does nothing.
        return;
    }
}

void AboutDialog::OnOK()
{
    // Stopping first means a pending expiry cannot enter OnOK a second time.
    m_countdown.stop();
    if (m_notifyContext && m_notify)
        QTimer::singleShot(10, m_notifyContext.data(), m_notify);
    COMBADialog::OnOK();
}

SplashController::SplashController(QObject* parent)
    : QObject(parent)
{
}

SplashController::~SplashController()
{
    // The owner is going too: nothing is told any more.
    if (m_dialog)
        disconnect(m_dialog.data(), nullptr, this, nullptr);
    // The disconnect keeps the dialog's finished and destroyed signals from reaching this
    // half-destroyed controller; deleting a dialog that is already gone deletes null.
    delete m_dialog.data();
}

void SplashController::centre()
{
    QWidget* splash = m_splashWindow.data();
    QWidget* owner = m_owner.data();
    if (!splash || !owner)
        return;
    // Client areas are centred on each other: the window manager's frame of a window just shown is not
    // known yet, and both windows wear the same frame.
    const QSize size = splash->size();
    // Example: owner centre (500, 400) and splash 300 by 200 give the top-left (350, 300).
    const QPoint topLeft = owner->geometry().center() - QPoint(size.width() / 2, size.height() / 2);
    // Setting only on a difference stops the Resize the move itself causes from moving the splash
    // again.
    if (splash->geometry().topLeft() != topLeft)
        splash->setGeometry(QRect(topLeft, size));
}

bool SplashController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The owner's moves and sizes, and the splash's own size once it is shown (its own moves are never
    // answered). The splash is known by its class, so that nothing of it is touched while it is destroyed.
    if (watched == static_cast<QObject*>(m_owner.data()) ? type == QEvent::Move || type == QEvent::Resize
                                                          : (type == QEvent::Resize || type == QEvent::Show) &&
                                                                qobject_cast<AboutDialog*>(watched))
        centre();
    return QObject::eventFilter(watched, event);
}

void SplashController::ended()
{
    // A normal close raises both finished and, through WA_DeleteOnClose, destroyed, so the flag
    // lets only the first one through.
    if (m_ended)
        return;
    m_ended = true;
    // Told from the event loop, never from inside the dialog's own ending.
    QTimer::singleShot(0, this, [this] { emit splashEnded(); });
}

void SplashController::start(unsigned seconds, QWidget* owner)
{
    // One splash per controller at a time; a later start after it has gone shows a new one, but
    // the flags stay set, so neither signal is sent again.
    if (m_dialog)
        return;
    auto* dialog = new AboutDialog(seconds, owner);
    // The dialog deletes itself when closed, which sets m_dialog to null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNotify(this, [this] {
        // m_signalled lets splashClosed fire once, even when OK and the expiry both reach OnOK.
        if (m_signalled)
            return;
        m_signalled = true;
        emit splashClosed();
    });
    // Every way the splash goes passes here: done() (OK, the countdown, Esc, a close from its frame or the
    // window manager) or, without it, the dialog's destruction.
    connect(dialog, &QDialog::finished, this, &SplashController::ended);
    connect(dialog, &QObject::destroyed, this, &SplashController::ended);
    m_dialog = dialog;
    // The splash stands in the middle of the main window, also when the window manager places or sizes
    // that window only after it was shown.
    m_owner = owner;
    m_splashWindow = dialog;
    // Without an owner, centre returns at once and the splash stays where it was placed.
    if (owner)
        owner->installEventFilter(this);
    dialog->installEventFilter(this);
    // The size is fixed before centring, so centre works with the final size.
    dialog->adjustSize();
    centre();
    dialog->ShowModeless();
    // The splash shares the main thread with the start-up work that follows: let it paint first.
    QCoreApplication::processEvents();
}
