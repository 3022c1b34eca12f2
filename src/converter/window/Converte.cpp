#include "converter/window/Converte.h"

#include "common/OleColor.h"
#include "controls/button/BotaoXP2.h"
#include "controls/host/HostError.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/host/qt/QtDialogs.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "converter/PackagingPrices.h"
#include "converter/window/Backdrop.h"
#include "converter/window/ChangesLine.h"
#include "converter/window/CurrencyEdit.h"
#include "converter/window/FormFile.h"
#include "converter/window/Twips.h"

#include <mutex>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <optional>

namespace brimora::window {

namespace fs = std::filesystem;
using converter::ImportResult;
using converter::MessageIcon;

std::string versionSuffix(const ProgramVersion& version)
{
    char text[64];
    std::snprintf(text, sizeof text, " - v%d.%02d.%02d", version.major, version.minor, version.patch);
    return text;
}

namespace {

// A control's host that also tells the window's listener of every property
// the control reports changed, once the window stands (the reports of
// loading are not changes to the form).
class FormHost final : public host::QtControlHost {
public:
    using Listener = std::function<void(const std::string&, std::string_view)>;
    FormHost(QWidget* container, std::string name, bool design, const Listener* listener, const bool* live)
        : QtControlHost(container, std::move(name), design)
        , m_listener(listener)
        , m_live(live)
    {
    }
    void propertyChanged(std::string_view key) override
    {
        QtControlHost::propertyChanged(key);
        if (*m_live && *m_listener)
            (*m_listener)(displayName(), key);
    }

private:
    const Listener* m_listener;
    const bool* m_live;
};

// A count with the locale's grouping: "3.000.000" under pt_BR.
std::string groupedCount(std::int64_t n, const converter::NumberLocale& locale)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (!locale.grouping.empty())
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), locale.grouping);
    return n < 0 ? "-" + digits : digits;
}

QColor qcolor(OleColor color)
{
    const RgbColor c = resolveColor(color);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString asset(const char* name)
{
    return QStringLiteral(":/brimora/window/assets/") + QLatin1String(name);
}

// An SVG drawn at the device's pixels, so that it is sharp on a scaled
// screen too. Each picture is drawn once per size and scale: the pictures
// never change, and parsing them again on every paint would cost start-up
// more than the rest of the window.
QPixmap renderSvg(const QString& file, QSize size, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = file + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height()) + QLatin1Char('@') + QString::number(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(file);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    p.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

class SvgImage : public QWidget {
public:
    SvgImage(QString file, QWidget* parent) : QWidget(parent), m_file(std::move(file))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, renderSvg(m_file, size(), devicePixelRatioF()));
    }

private:
    QString m_file;
};

// `imgAbrir`: a picture that opens the file dialog when clicked, and from
// the keyboard with Space or Enter.
class OpenImage : public SvgImage {
public:
    OpenImage(QWidget* parent, std::function<void()> onClick)
        : SvgImage(asset("open.svg"), parent)
        , m_onClick(std::move(onClick))
    {
        setFocusPolicy(Qt::TabFocus);
        // Pointer code 99: the picture's own cursor, an arrow with a folder.
        // One cursor for every such picture: making it from its pixmap
        // costs more than the rest of the picture.
        // Kept to the end of the process, past the application object that
        // a cursor must not outlive.
        static const QCursor* cursor = new QCursor(renderSvg(asset("open-cursor.svg"), QSize(32, 32), 1.0), 1, 1);
        setCursor(*cursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_onClick();
            return;
        }
        SvgImage::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        SvgImage::paintEvent(event);
        if (hasFocus()) {
            QPainter p(this);
            QPen pen(Qt::black, 1, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    std::function<void()> m_onClick;
};

// A picture box that keeps what was drawn on it.
class KeptPicture : public QWidget {
public:
    explicit KeptPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setPicture(const PictureSurface* picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_picture)
            return;
        QPainter p(this);
        m_picture->draw(p, event->region());
    }

private:
    const PictureSurface* m_picture = nullptr;
};

// A caption right-aligned to the box it names. The right edge is what
// lines the captions up with their boxes: a caption wider than its place
// grows to the left rather than lose its first letters. Its width is
// measured when it first shows, since the panel it is on starts hidden
// and measuring text is a good part of the window's start-up.
class BoxCaption : public QLabel {
public:
    BoxCaption(const QString& text, QWidget* parent) : QLabel(text, parent) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        if (m_fitted)
            return;
        m_fitted = true;
        const QRect place = geometry();
        const int wanted = sizeHint().width();
        if (wanted > place.width())
            setGeometry(place.right() + 1 - wanted, place.y(), wanted, place.height());
    }

private:
    bool m_fitted = false;
};

// A one-pixel horizontal line from its left edge to its right.
class LineControl : public QWidget {
public:
    LineControl(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// A path box: takes any path the system allows (a path cut to fit a
// designed length would name another file), and shows the whole of a path
// too long for it in its tooltip.
class PathBox : public QLineEdit {
public:
    explicit PathBox(QWidget* parent) : QLineEdit(parent)
    {
        connect(this, &QLineEdit::textChanged, this, [this] { fitTooltip(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        fitTooltip();
    }
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fitTooltip();
    }

private:
    void fitTooltip()
    {
        // The room the text has: the box less its frame and Qt's margins.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        const bool cut = fontMetrics().horizontalAdvance(text()) > room.width() - 4;
        setToolTip(cut ? text() : QString());
    }
};

QWidget* pictureBox(QWidget* parent, const char* name, OleColor back)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, qcolor(back));
    box->setPalette(palette);
    return box;
}

} // namespace

// The faces the window was designed with are not on a Linux desktop: MS
// Sans Serif becomes Liberation Sans (the Arial-metric face Debian ships in
// fonts-liberation2), Verdana becomes DejaVu Sans (drawn from Bitstream Vera,
// Verdana's wide, open humanist cousin).
void substituteFonts()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        return true;
    }();
    (void)done;
}

namespace {

// Windows' own light scheme, whatever the desktop's theme says.
QPalette lightPalette()
{
    QPalette p;
    const QColor face = qcolor(kSysButtonFace);
    const QColor text = qcolor(kSysButtonText);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, Qt::white);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::AlternateBase, QColor(245, 245, 245));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, face);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Highlight, QColor(49, 106, 197));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
        p.setColor(group, QPalette::PlaceholderText, QColor(128, 128, 128));
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        p.setColor(group, QPalette::Shadow, QColor(64, 64, 64));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Button, face);
    return p;
}

// Fusion, the same on every desktop, with the classic check box's 4 pixels
// between box and caption: Fusion's wider gap would cut "Componentes" off in
// the width it was given. One for the process: making a style is a good part
// of a window's start-up.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_CheckBoxLabelSpacing)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The window is the program: its style and palette become the
// application's, so that its message boxes and file dialog match it and a
// widget's style need not be given to each child (it does not pass down).
void adoptWindowLook()
{
    if (dynamic_cast<WindowStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new WindowStyle);
    QApplication::setPalette(lightPalette());
}

// The tab strip's bag for a host that draws it at `scale` device pixels per
// widget pixel: the heights and widths of its tabs, which it keeps in
// pixels, grow with the scale, so that the tabs keep their place and room
// for captions in the strip's larger font. Only a running window does
// this: the designer must save what the form holds.
host::PropertyBag tabStripBagAt(const host::PropertyBag& bag, qreal scale)
{
    host::PropertyBag scaled = bag;
    for (const std::string& name : bag.names()) {
        if (name != tabstrip::keys::kTabHeight && !name.starts_with(tabstrip::keys::kTabWidth))
            continue;
        try {
            const std::int32_t pixels = bag.readInt32(name, 0);
            scaled.set(name, static_cast<std::int32_t>(std::lround(pixels * scale)));
        } catch (const host::HostError&) {
            // Left for the strip to refuse as it would refuse it anyway.
        }
    }
    return scaled;
}

} // namespace

// ---- The import on its worker thread -----------------------------------------

// The window's side of a run: the counter the worker moves and the message
// it ends with. The worker never touches a widget; the window reads these
// on its own thread.
class ThreadReporter : public converter::ImportReporter {
public:
    void message(MessageIcon icon, std::string_view text) override
    {
        icon_ = icon;
        text_ = std::string(text);
    }
    void listStarted(std::string_view) override
    {
        counter.store(0, std::memory_order_relaxed);
        phase.store(Phase::Reading, std::memory_order_relaxed);
    }
    void progress(std::int64_t n) override
    {
        counter.store(n, std::memory_order_relaxed);
        waitedSeconds.store(-1, std::memory_order_relaxed);
    }
    void backingUp() override { phase.store(Phase::BackingUp, std::memory_order_relaxed); }
    void wiping() override { phase.store(Phase::Wiping, std::memory_order_relaxed); }
    void storing() override { phase.store(Phase::Storing, std::memory_order_relaxed); }
    void waitingForDatabase(std::int64_t seconds, std::string_view who) override
    {
        {
            std::lock_guard lock(holdersMutex);
            holders = std::string(who);
        }
        waitedSeconds.store(seconds, std::memory_order_relaxed);
    }
    void compacting() override
    {
        waitedSeconds.store(-1, std::memory_order_relaxed);
        phase.store(Phase::Compacting, std::memory_order_relaxed);
        compactingNow.store(true, std::memory_order_relaxed);
    }

    // What the run is doing, for the label: a step without a counter says
    // what it is, so a long one does not look stuck on the last record.
    enum class Phase { Starting, BackingUp, Wiping, Reading, Storing, Compacting };
    std::atomic<Phase> phase{Phase::Starting};
    std::atomic<std::int64_t> counter{0};
    // While another program holds the database: how long the run has
    // waited for it (-1: not waiting), and who holds it.
    std::atomic<std::int64_t> waitedSeconds{-1};
    std::mutex holdersMutex;
    std::string holders;
    std::atomic<bool> compactingNow{false};
    MessageIcon icon_ = MessageIcon::Information;
    std::string text_;
};

struct Converte::Run {
    converter::ImportRequest request;
    ThreadReporter reporter;
    std::atomic<bool> cancel{false};
    ImportResult result;
    QThread* thread = nullptr;
};

// ---- Start-up ------------------------------------------------------------------

Converte::Converte(ConverteOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_dialogs(m_options.dialogs)
    , m_settings(m_options.settings)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<host::QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    if (!m_settings) {
        m_ownSettings = std::make_unique<converter::ProfileSettingsStore>();
        m_settings = m_ownSettings.get();
    }
    substituteFonts();
    m_tpp = m_options.twipsPerPixel;
    if (m_tpp <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        m_tpp = std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
    }

    setObjectName("Converte");
    setWindowTitle(qs(converter::kApplicationTitle));
    setWindowIcon(QIcon(renderSvg(asset("icon.svg"), QSize(64, 64), 1.0)));
    // Fixed dialog border: a close box only, and the size cannot change.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipsToPixels(kClientWidthTwips, m_tpp), twipsToPixels(kClientHeightTwips, m_tpp));
    applyPalette();
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(pointsToPixels(8.25, m_tpp));
    bold.setBold(true);
    setFont(bold);

    buildControls();
    // 1. The folder the database is looked up in stays the start-up one.
    m_diretorioInicial = m_options.directory.empty() ? fs::current_path() : fs::absolute(m_options.directory);
    pVoltarDiretorio();
    // 2. The backdrop, drawn once.
    paintBackdrop();
    // 3. The six settings; a form being designed shows what it stores.
    if (!m_options.designMode)
        loadSettings();
    // 4. The version in the caption.
    setWindowTitle(windowTitle() + qs(versionSuffix(m_options.version)));
    // Which database the window works on is chosen as the command line
    // chooses it. The usual one, "Brimora.mdb" beside the program's folder,
    // leaves the caption as it always was; any other is named there, so a
    // workstation on the shop's server cannot be taken for one on a file.
    if (!m_options.designMode) {
        m_database = converter::chooseDatabase(m_options.database, m_diretorioInicial, m_settings);
        if (!m_database.ok())
            setWindowTitle(windowTitle() + qs(" - banco de dados recusado"));
        else if (m_database.source != converter::DatabaseChoice::Source::Default)
            setWindowTitle(windowTitle() + qs(" - ") + QString::fromStdString(m_database.displayText()));
    }

    setTabOrder();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    m_progressTimer = new QTimer(this);
    // Twenty updates a second: the counter reads as moving, and a repaint
    // per record would cost the run more than the record.
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, &Converte::showProgress);
    m_built = true;
}

Converte::~Converte()
{
    if (m_run && m_run->thread) {
        m_run->cancel.store(true);
        m_run->thread->wait();
    }
}

QFont Converte::regularFont() const
{
    QFont regular(QStringLiteral("MS Sans Serif"));
    regular.setPixelSize(pointsToPixels(8.25, m_tpp));
    // Said outright: a weight left unset would be taken from the bold window.
    regular.setWeight(QFont::Normal);
    regular.setItalic(false);
    return regular;
}

QRect Converte::twips(int left, int top, int width, int height) const
{
    return twipsRect(left, top, width, height, m_tpp);
}

void Converte::applyPalette()
{
    // Our own style and palette: a dark desktop theme must not put dark
    // text on these white boxes.
    adoptWindowLook();
    setPalette(lightPalette());
    setAutoFillBackground(true);
}

void Converte::buildControls()
{
    // Behind everything: the backdrop and its fan deck.
    m_picture1 = new KeptPicture(this);
    m_picture1->setObjectName("Picture1");
    m_picture1->setGeometry(twips(-15, 450, 6585, 3555));
    auto* image1 = new SvgImage(asset("swatches.svg"), m_picture1);
    image1->setObjectName("Image1");
    image1->setGeometry(twips(135, 45, 315, 2325));

    m_picture2 = pictureBox(this, "Picture2", kSysWindow);
    m_picture2->setGeometry(twips(4905, 135, 1095, 510));
    auto* image2 = new SvgImage(asset("logo.svg"), m_picture2);
    image2->setObjectName("Image2");
    image2->setGeometry(twips(0, 0, 1050, 450));

    std::optional<FormFile> builtIn;
    if (!m_options.form)
        builtIn = FormFile::converte();
    const FormFile& form = m_options.form ? *m_options.form : *builtIn;
    // The tab strip, from its stored bag; the panels lie on its body.
    m_abaHost = std::make_unique<FormHost>(this, "ABA", m_options.designMode, &m_options.propertyChanged, &m_built);
    m_abaHost->setAmbientBackColor(kSysWindow);
    m_abaHost->setParentBackColor(kSysWindow);
    m_abaHost->setDialogs(m_dialogs);
    m_abaHost->setPaintsWholeSurface(true);
    // Shown, the window gives the strip the focus, on which it paints
    // again: its first painting waits for that.
    m_abaHost->setPaintsWhenShown(!m_options.designMode);
    m_aba = &m_abaHost->emplace<tabstrip::xpTarvelTab>();
    const QRect abaPlace = twips(495, 405, 5505, 3450);
    m_abaHost->setGeometry(abaPlace.x(), abaPlace.y(), abaPlace.width(), abaPlace.height());
    const qreal scale = host::QtControlHost::drawingScale(devicePixelRatioF());
    if (scale != 1.0 && !m_options.designMode) {
        const host::PropertyBag bag = tabStripBagAt(form.bag("ABA"), scale);
        m_abaHost->start(&bag);
    } else {
        m_abaHost->start(&form.bag("ABA"));
    }
    m_abaHost->widget()->setObjectName("ABA");

    buildImportPanel();
    m_botaoImportar = makeButton(m_picImportacao, "Botao_Importar", m_importarHost, form);
    if (!m_options.designMode)
        m_botaoImportar->events().Click = [this] { onImportarClick(); };
    // The packaging tab is made when it is first wanted, unless the form
    // being designed or told of shows it all, or a form read now will not be
    // there later.
    if (m_options.designMode || m_options.form || m_options.propertyChanged)
        buildPackagingPanel(form);

    m_aba->events().TabPressed = [this](std::int16_t&) { onTabPressed(); };
    m_picImportacao->setVisible(true);
}

button::BotaoXP2* Converte::makeButton(QWidget* panel, const char* name, std::unique_ptr<host::QtControlHost>& hostSlot,
                                       const FormFile& form)
{
    // The buttons come from their stored bags, as the designer saved them.
    hostSlot = std::make_unique<FormHost>(panel, name, m_options.designMode, &m_options.propertyChanged, &m_built);
    hostSlot->setAmbientBackColor(kSysWindow);
    hostSlot->setParentBackColor(kSysWindow);
    hostSlot->setDialogs(m_dialogs);
    // The focused button shows where the focus is and takes Enter.
    hostSlot->setDefaultWhileFocused(true);
    auto& button = hostSlot->emplace<button::BotaoXP2>();
    const QRect r = twips(3810, 2490, 1365, 315);
    hostSlot->setGeometry(r.x(), r.y(), r.width(), r.height());
    // The button lays itself out and paints as it finishes reading.
    hostSlot->setPaintsWhenLoaded(true);
    hostSlot->setPaintsWholeSurface(true);
    hostSlot->start(&form.bag(name));
    hostSlot->widget()->setObjectName(name);
    return &button;
}

void Converte::ensurePackagingPanel() const
{
    if (m_picEmbalagens)
        return;
    auto* self = const_cast<Converte*>(this);
    self->buildPackagingPanel(FormFile::converte());
    self->linkPackagingTabOrder();
}

void Converte::buildImportPanel()
{
    const QFont regular = regularFont();
    const QFont bold = font();

    m_picImportacao = pictureBox(m_abaHost->widget(), "PICImportacao", kSysWindow);
    m_picImportacao->setGeometry(twips(135, 495, 5280, 2895));

    QWidget* frame1 = pictureBox(m_picImportacao, "Frame1", kSysWindow);
    frame1->setGeometry(twips(-15, -15, 4380, 1050));

    auto label = [&](QWidget* parent, const char* name, const QString& text, QRect geometry, const QFont& f,
                     bool autoSize, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        l->setFont(f);
        l->setAlignment(align);
        l->setGeometry(geometry);
        if (autoSize)
            l->resize(l->sizeHint());
        return l;
    };
    auto checkBox = [&](QWidget* parent, const char* name, const QString& text, QRect geometry) {
        auto* box = new QCheckBox(text, parent);
        box->setObjectName(name);
        box->setFont(regular);
        box->setGeometry(geometry);
        // White behind the box and its caption, as the table gives it.
        QPalette palette = box->palette();
        palette.setColor(QPalette::Button, Qt::white);
        palette.setColor(QPalette::Window, Qt::white);
        box->setPalette(palette);
        box->setAutoFillBackground(true);
        // Never cut a caption: the few pixels Fusion's box takes more than
        // the classic one come out of the empty space to the right.
        box->resize(std::max(box->sizeHint().width(), geometry.width()),
                    std::max(box->sizeHint().height(), geometry.height()));
        return box;
    };
    auto textBox = [&](QLineEdit* edit, const char* name, QRect geometry) {
        edit->setObjectName(name);
        edit->setFont(regular);
        edit->setGeometry(geometry);
        return edit;
    };

    label(frame1, "Label2", qs("Localização dos Arquivos"), twips(90, 45, 2190, 195), bold, true)
        ->setAutoFillBackground(true);
    m_ckProd = checkBox(frame1, "CKProd", QStringLiteral("Produtos"), twips(90, 345, 1005, 240));
    m_txtProd = textBox(new PathBox(frame1), "TXTProd", twips(1395, 315, 2490, 315));
    m_imgAbrir[0] = new OpenImage(frame1, [this] { imgAbrir_Click(0); });
    m_imgAbrir[0]->setObjectName("imgAbrir0");
    m_imgAbrir[0]->setGeometry(twips(3960, 315, 330, 315));
    m_ckComp = checkBox(frame1, "CKComp", QStringLiteral("Componentes"), twips(90, 705, 1275, 240));
    m_txtComp = textBox(new PathBox(frame1), "TXTComp", twips(1395, 675, 2490, 315));
    m_imgAbrir[1] = new OpenImage(frame1, [this] { imgAbrir_Click(1); });
    m_imgAbrir[1]->setObjectName("imgAbrir1");
    m_imgAbrir[1]->setGeometry(twips(3960, 675, 330, 315));

    label(m_picImportacao, "Label3", QStringLiteral("Reajuste no valor do componente"), twips(360, 1095, 2400, 195),
          regular, true);
    m_txtReajuste = textBox(new QLineEdit(m_picImportacao), "TXTReajuste", twips(2850, 1050, 1020, 315));
    m_txtReajuste->setMaxLength(100);
    m_txtReajuste->setText(QStringLiteral("0"));
    m_txtReajuste->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(m_picImportacao, "Label4", QStringLiteral("%"), twips(3915, 1110, 150, 195), bold, true)
        ->setAutoFillBackground(true);
    m_ckApagar =
        checkBox(m_picImportacao, "CkApagar", qs("Zerar informações já existentes"), twips(90, 1410, 3075, 195));
    // Hidden until a run shows them, sized to their text then.
    m_lendo =
        label(m_picImportacao, "Label", QStringLiteral("Lendo registro"), twips(90, 1710, 1005, 195), regular, false);
    m_lendo->hide();
    m_mensagem = label(m_picImportacao, "Mensagem", QStringLiteral("1"), twips(1350, 1710, 90, 195), regular, false);
    m_mensagem->hide();
    m_changesLine = new ChangesLine(label(m_picImportacao, "Alteracoes", {}, twips(90, 1710, 5000, 195), regular, false),
                                    *m_dialogs, m_options.locale, m_settings, [this] { return m_database.location; });
    m_ckWindows =
        checkBox(m_picImportacao, "CKwindows", QStringLiteral("Programa Windows"), twips(90, 2025, 1680, 240));
    auto* line = new LineControl(qcolor(kSysButtonShadow), m_picImportacao);
    line->setObjectName("Line1_0");
    const QRect lineAt = twips(0, 2340, 5175, 15);
    line->setGeometry(lineAt.x(), lineAt.y(), lineAt.width(), 1);

    keepDesignedGaps();

    connect(m_ckProd, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckProd); });
    connect(m_ckComp, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckComp); });
    connect(m_ckWindows, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckWindows); });
}

void Converte::keepDesignedGaps()
{
    // The faces standing in for the designed ones are wider: a caption may
    // run up to the box beside it. The designed gap is kept by giving the
    // boxes' left part to the caption (their right edges stay), and by
    // moving the adjustment's caption left of its box.
    const int checkGap = twips(0, 0, 1395 - (90 + 1275), 0).width();
    int pathLeft = m_txtProd->x();
    for (QCheckBox* box : {m_ckProd, m_ckComp})
        pathLeft = std::max(pathLeft, box->x() + box->sizeHint().width() + checkGap);
    for (QLineEdit* path : {m_txtProd, m_txtComp}) {
        const int right = path->geometry().right();
        if (pathLeft > path->x())
            path->setGeometry(pathLeft, path->y(), right + 1 - pathLeft, path->height());
    }
    auto* caption = m_picImportacao->findChild<QLabel*>(QStringLiteral("Label3"));
    const int captionGap = twips(0, 0, 2850 - (360 + 2400), 0).width();
    const int captionRight = m_txtReajuste->x() - captionGap;
    if (caption && caption->geometry().right() + 1 > captionRight)
        caption->move(std::max(twips(90, 0, 0, 0).x(), captionRight - caption->width()), caption->y());
}

void Converte::buildPackagingPanel(const FormFile& form)
{
    const QFont regular = regularFont();

    m_picEmbalagens = pictureBox(m_abaHost->widget(), "PICEmbalegebs", kSysWindow);
    m_picEmbalagens->setGeometry(twips(135, 495, 5325, 2895));
    m_picEmbalagens->setVisible(false);

    auto label = [&](const char* name, const QString& text, QRect geometry) {
        auto* l = new BoxCaption(text, m_picEmbalagens);
        l->setObjectName(name);
        l->setFont(regular);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setGeometry(geometry);
        return l;
    };
    label("Label1_1", qs("Preço da lata de 1L"), twips(495, 285, 1395, 195));
    m_precoLata = new CurrencyEdit(m_options.locale, m_picEmbalagens);
    m_precoLata->setObjectName("Preco_Lata");
    m_precoLata->setFont(regular);
    m_precoLata->setGeometry(twips(2025, 225, 1185, 315));
    label("Label1_2", qs("Preço do galão de 3,6L"), twips(225, 780, 1665, 195));
    m_precoGalao = new CurrencyEdit(m_options.locale, m_picEmbalagens);
    m_precoGalao->setObjectName("Preco_Galao");
    m_precoGalao->setFont(regular);
    m_precoGalao->setGeometry(twips(2025, 720, 1185, 315));

    // Why the stored prices could not be shown; hidden while they could.
    m_statusEmbalagens = new QLabel(m_picEmbalagens);
    m_statusEmbalagens->setObjectName("StatusEmbalagens");
    m_statusEmbalagens->setFont(regular);
    m_statusEmbalagens->setWordWrap(true);
    m_statusEmbalagens->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_statusEmbalagens->setGeometry(twips(225, 1215, 4950, 1020));
    QPalette warning = m_statusEmbalagens->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 32, 32));
    m_statusEmbalagens->setPalette(warning);
    m_statusEmbalagens->hide();

    auto* line = new LineControl(qcolor(kSysButtonShadow), m_picEmbalagens);
    line->setObjectName("Line1_4");
    const QRect r = twips(0, 2340, 5175, 15);
    line->setGeometry(r.x(), r.y(), r.width(), 1);

    m_botaoGravar = makeButton(m_picEmbalagens, "Botao_Gravar", m_gravarHost, form);
    if (!m_options.designMode)
        m_botaoGravar->events().Click = [this] { onGravarClick(); };
}

void Converte::setTabOrder()
{
    QWidget* order[] = {
        m_abaHost->widget(), m_ckProd,   m_txtProd,   m_imgAbrir[0],           m_ckComp, m_txtComp, m_imgAbrir[1],
        m_txtReajuste,       m_ckApagar, m_ckWindows, m_importarHost->widget()};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    if (m_picEmbalagens)
        linkPackagingTabOrder();
}

void Converte::linkPackagingTabOrder()
{
    // The packaging tab's controls follow the import button, wherever it
    // stands when they are made.
    QWidget* order[] = {m_importarHost->widget(), m_precoLata, m_precoGalao, m_gravarHost->widget()};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Converte::paintBackdrop()
{
    const qreal dpr = devicePixelRatioF();
    m_backdrop = std::make_unique<PictureSurface>(6585, 3555, m_tpp, dpr);
    Pintar_Fundo(*m_backdrop);
    static_cast<KeptPicture*>(m_picture1)->setPicture(m_backdrop.get());
}

void Converte::loadSettings()
{
    const converter::ConverterSettings s = converter::loadSettings(*m_settings);
    m_prodPath.load(s.produtos);
    m_compPath.load(s.componentes);
    m_txtProd->setText(QString::fromStdString(m_prodPath.shown()));
    m_txtComp->setText(QString::fromStdString(m_compPath.shown()));
    // A loaded state counts as a change of the box: its click handling runs
    // when the state differs from the clear box it starts as.
    auto apply = [this](QCheckBox* box, std::int16_t state) {
        const bool ticked = state == 1;
        if (ticked == box->isChecked())
            return;
        box->setChecked(ticked);
        checkBoxClicked(box);
    };
    apply(m_ckComp, s.ckComp);
    apply(m_ckProd, s.ckProd);
    m_txtReajuste->setText(QString::fromStdString(s.reajuste));
    apply(m_ckWindows, s.ckWindows);
}

// ---- Events --------------------------------------------------------------------------

void Converte::checkBoxClicked(QCheckBox* box)
{
    const std::int16_t state = box->isChecked() ? 1 : 0;
    if (box == m_ckProd || box == m_ckComp)
        updateImportEnabled();
    const std::string_view section = box == m_ckProd   ? converter::kSectionCKTintas
                                     : box == m_ckComp ? converter::kSectionCKTintasComp
                                                       : converter::kSectionCKWindows;
    converter::writeCheckBox(*m_settings, section, state);
}

void Converte::updateImportEnabled()
{
    m_botaoImportar->setEnabled(m_ckComp->isChecked() || m_ckProd->isChecked());
}

void Converte::onTabPressed()
{
    if (m_aba->SelectedTab() != 1) {
        ensurePackagingPanel();
        if (!m_options.designMode)
            Busca_Preco_Embalagens();
        m_picImportacao->setVisible(false);
        m_picEmbalagens->setVisible(true);
    } else {
        m_picImportacao->setVisible(true);
        if (m_picEmbalagens)
            m_picEmbalagens->setVisible(false);
    }
}

void Converte::Busca_Preco_Embalagens()
{
    ensurePackagingPanel();
    // The packaging table is never read while an import holds the database.
    if (m_run)
        return;
    if (!m_database.ok()) {
        m_statusEmbalagens->setText(QString::fromStdString(m_database.refusal));
        m_statusEmbalagens->show();
        return;
    }
    const converter::PackagingPrices prices = converter::loadPackagingPrices(m_database.location);
    if (prices.lata)
        m_precoLata->setAmount(*prices.lata);
    if (prices.galao)
        m_precoGalao->setAmount(*prices.galao);
    // What the user was shown, so that "&Gravar" can tell an amount left as
    // it was from one typed in.
    m_shownLata = m_precoLata->amount();
    m_shownGalao = m_precoGalao->amount();
    if (prices.error.empty()) {
        m_statusEmbalagens->hide();
    } else {
        m_statusEmbalagens->setText(qs("Os preços gravados não puderam ser lidos: ")
                                    + QString::fromStdString(prices.error));
        m_statusEmbalagens->show();
    }
}

void Converte::imgAbrir_Click(int index)
{
    if (m_run || index < 0 || index > 1)
        return;
    const std::string title =
        std::string("Informe o local onde está o arquivo de ") + (index == 0 ? "PRODUTOS" : "COMPONENTES");
    host::OpenFileRequest request;
    request.title = title;
    const std::string chosen = m_dialogs->openFile(request);
    // Without a window manager nothing gives the keyboard back to the window.
    activateWindow();
    pVoltarDiretorio();
    if (!chosen.empty()) {
        converter::PathText& path = index == 0 ? m_prodPath : m_compPath;
        path.load(chosen);
        (index == 0 ? m_txtProd : m_txtComp)->setText(QString::fromStdString(path.shown()));
    }
    converter::writeSetting(*m_settings, converter::kSectionTintas, m_prodPath.path(m_txtProd->text().toStdString()));
    converter::writeSetting(*m_settings, converter::kSectionTintasComp,
                            m_compPath.path(m_txtComp->text().toStdString()));
}

void Converte::pVoltarDiretorio()
{
    // No drive letters here: the folder alone.
    QDir::setCurrent(QString::fromStdString(m_diretorioInicial.string()));
}

void Converte::onGravarClick()
{
    if (m_aba->SelectedTab() != 2 || m_run)
        return;
    // Both amounts or neither: a box whose text is not an amount stops the
    // save, and the person is shown which one.
    for (CurrencyEdit* box : {m_precoLata, m_precoGalao}) {
        if (box->readable())
            continue;
        const QString caption = box == m_precoLata ? qs("Preço da lata de 1L") : qs("Preço do galão de 3,6L");
        message(MessageIcon::Critical, qs("Os preços das embalagens não foram gravados: em \"%1\", %2")
                                           .arg(caption, box->problem())
                                           .toStdString());
        box->setFocus();
        box->selectAll();
        return;
    }
    const Currency lata = m_precoLata->amount();
    const Currency galao = m_precoGalao->amount();
    if (!m_database.ok()) {
        message(MessageIcon::Critical, m_database.refusal);
        return;
    }
    // An amount left as it was shown is not written back over a newer one
    // another program stored meanwhile: the save keeps that one and says so.
    converter::PackagingUpdate update;
    if (!m_shownLata || lata != *m_shownLata)
        update.lata = lata;
    else
        update.shownLata = m_shownLata;
    if (!m_shownGalao || galao != *m_shownGalao)
        update.galao = galao;
    else
        update.shownGalao = m_shownGalao;
    const converter::PackagingSave saved = converter::savePackagingPrices(m_database.location, update);
    if (saved.ok) {
        m_precoLata->setAmount(saved.lata);
        m_precoGalao->setAmount(saved.galao);
        m_shownLata = saved.lata;
        m_shownGalao = saved.galao;
        const std::string kept = converter::keptMessage(saved, m_options.locale);
        message(MessageIcon::Information,
                std::string(converter::kPackagingSavedMessage) + (kept.empty() ? std::string() : "\n" + kept));
    } else
        message(MessageIcon::Critical, saved.error);
}

void Converte::onImportarClick()
{
    if (m_aba->SelectedTab() != 1 || m_run)
        return;
    // The checks let pending window events run first.
    QCoreApplication::processEvents();
    converter::ImportRequest request;
    request.directory = m_diretorioInicial;
    request.produtos = m_prodPath.path(m_txtProd->text().toStdString());
    request.componentes = m_compPath.path(m_txtComp->text().toStdString());
    request.ckProd = m_ckProd->isChecked();
    request.ckComp = m_ckComp->isChecked();
    request.ckApagar = m_ckApagar->isChecked();
    request.ckWindows = m_ckWindows->isChecked();
    request.reajuste = m_txtReajuste->text().toStdString();
    request.locale = m_options.locale;
    request.settings = m_settings;
    // The usual file is left to the run, whose messages name it by its bare
    // name as they always have.
    if (m_database.source != converter::DatabaseChoice::Source::Default)
        request.database = m_database.location;
    if (!m_database.ok()) {
        message(MessageIcon::Critical, m_database.refusal);
        return;
    }
    if (const auto refusal = converter::checkImport(request)) {
        message(MessageIcon::Critical, *refusal);
        if (*refusal == converter::kInvalidAdjustmentMessage)
            m_txtReajuste->setFocus();
        return;
    }
    startImport(std::move(request));
}

// ---- The run -------------------------------------------------------------------------

void Converte::startImport(converter::ImportRequest request)
{
    m_run = std::make_unique<Run>();
    m_run->request = std::move(request);
    m_run->request.cancel = &m_run->cancel;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_changesLine->clear();
    m_lendo->setText(QStringLiteral("Lendo registro"));
    m_lendo->resize(m_lendo->sizeHint());
    m_mensagem->setText(QStringLiteral("1"));
    m_mensagem->resize(m_mensagem->sizeHint());
    m_lendo->show();
    m_mensagem->show();
    // The window takes no input while the run goes on, but stays painted
    // and answers Esc and its close box with a question.
    qApp->installEventFilter(this);
    setInputAvailable(false);

    Run* run = m_run.get();
    run->thread = QThread::create([run] { run->result = converter::runImport(run->request, run->reporter); });
    connect(run->thread, &QThread::finished, this, [this] {
        if (m_asking) {
            m_finishedWhileAsking = true;
            return;
        }
        finishImport();
    });
    m_progressTimer->start();
    run->thread->start();
}

void Converte::showProgress()
{
    if (!m_run)
        return;
    using Phase = ThreadReporter::Phase;
    const Phase phase = m_run->reporter.phase.load(std::memory_order_relaxed);
    auto show = [this](const QString& label, const QString& counter) {
        if (m_lendo->text() != label) {
            m_lendo->setText(label);
            m_lendo->setToolTip({});
            m_lendo->resize(m_lendo->sizeHint());
        }
        m_mensagem->setVisible(!counter.isEmpty());
        if (!counter.isEmpty() && m_mensagem->text() != counter) {
            m_mensagem->setText(counter);
            m_mensagem->resize(m_mensagem->sizeHint());
        }
    };
    if (const std::int64_t waited = m_run->reporter.waitedSeconds.load(std::memory_order_relaxed); waited >= 0) {
        std::string holders;
        {
            std::lock_guard lock(m_run->reporter.holdersMutex);
            holders = m_run->reporter.holders;
        }
        m_mensagem->hide();
        // The count and who holds the file come first: the line is cut to
        // the panel's width, and the whole of it is the tool tip.
        const QString full = QString::fromStdString(
            "Aguardando há " + std::to_string(waited) + " s: banco de dados em uso por "
            + (holders.empty() ? std::string("outro programa") : holders) + "; Esc cancela");
        const int room = m_lendo->parentWidget()->width() - m_lendo->x() - 8;
        m_lendo->setText(m_lendo->fontMetrics().elidedText(full, Qt::ElideRight, std::max(room, 40)));
        m_lendo->setToolTip(full);
        m_lendo->resize(m_lendo->sizeHint());
        return;
    }
    switch (phase) {
    case Phase::BackingUp: show(qs("Guardando uma cópia de segurança…"), {}); return;
    case Phase::Wiping: show(qs("Apagando os registros existentes…"), {}); return;
    case Phase::Storing: show(qs("Gravando…"), {}); return;
    case Phase::Compacting: show(qs("Compactando o banco de dados…"), {}); return;
    case Phase::Starting:
    case Phase::Reading: break;
    }
    const std::int64_t n = std::max<std::int64_t>(1, m_run->reporter.counter.load(std::memory_order_relaxed));
    show(QStringLiteral("Lendo registro"), QString::fromStdString(groupedCount(n, m_options.locale)));
}

void Converte::setInputAvailable(bool available)
{
    // During a run the boxes and buttons swallow every click: they say so
    // by looking unavailable. The strip and the labels stay as they are.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ckProd, m_txtProd, m_imgAbrir[0], m_ckComp, m_txtComp,
                                                      m_imgAbrir[1], m_txtReajuste, m_ckApagar, m_ckWindows})
        w->setEnabled(available);
    if (available)
        updateImportEnabled();
    else
        m_botaoImportar->setEnabled(false);
    if (m_picEmbalagens) {
        m_precoLata->setEnabled(available);
        m_precoGalao->setEnabled(available);
        m_botaoGravar->setEnabled(available);
    }
}

void Converte::finishImport()
{
    if (!m_run)
        return;
    m_run->thread->wait();
    m_progressTimer->stop();
    showProgress();
    std::unique_ptr<Run> run = std::move(m_run);
    delete run->thread;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    setInputAvailable(true);
    m_mensagem->hide();
    m_lendo->hide();
    m_lendo->setText(QStringLiteral("Lendo registro"));

    const ImportResult& r = run->result;
    std::string details;
    auto line = [&](const std::string& text) { details += (details.empty() ? "" : "\n") + text; };
    for (const auto* list : {&r.products, &r.components}) {
        if (!list->requested || r.outcome == ImportResult::Outcome::Refused)
            continue;
        const auto count = [this](std::int64_t n) { return groupedCount(n, m_options.locale); };
        line(std::string(list == &r.products ? "Produtos" : "Componentes") + ": " + count(list->read) + " lidos, "
             + count(list->inserted) + " inseridos, " + count(list->updated) + " atualizados"
             + (list->notStored ? ", " + count(list->notStored) + " não gravados" : ""));
    }
    if (r.backup && r.outcome != ImportResult::Outcome::Cancelled)
        line("Cópia de segurança antes de zerar a tabela: " + r.backup->string());
    if (!r.compactionSkipped.empty() && r.outcome != ImportResult::Outcome::Cancelled)
        line("Banco de dados não compactado: " + r.compactionSkipped + ".");
    if (r.outcome == ImportResult::Outcome::Cancelled)
        details.clear();
    // The run's own message first, then what it did.
    std::string text = run->reporter.text_.empty() ? r.message : run->reporter.text_;
    if (!details.empty())
        text += "\n\n" + details;
    message(run->reporter.icon_, text);
    m_changesLine->showResult(r);
    emit importFinished(r.outcome);
    if (m_closeAfterRun)
        close();
}

bool Converte::askToCancel()
{
    if (!m_run || m_run->cancel.load())
        return m_run != nullptr;
    // Once the records are stored the run only compacts the file: too late
    // to undo, and over in a moment.
    if (m_run->reporter.compactingNow.load())
        return false;
    m_asking = true;
    host::MessageBoxRequest question;
    question.text = "Uma importação está em andamento. Deseja cancelá-la? O banco de dados ficará como estava.";
    question.title = std::string(converter::kApplicationTitle);
    question.icon = host::MessageIcon::Question;
    question.buttons = host::MessageButtons::YesNo;
    // A stray Enter must not throw away a run that may have taken minutes.
    question.defaultAnswer = host::kAnswerNo;
    const bool yes = m_dialogs->messageBox(question) == host::kAnswerYes;
    m_asking = false;
    if (yes)
        cancelImport();
    if (m_finishedWhileAsking) {
        m_finishedWhileAsking = false;
        QTimer::singleShot(0, this, &Converte::finishImport);
    }
    return yes;
}

void Converte::cancelImport()
{
    if (m_run)
        m_run->cancel.store(true);
}

void Converte::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_formProblemTold || m_options.formProblem.empty())
        return;
    m_formProblemTold = true;
    // Once the window stands, so that the box has it to stand over: the
    // person who started the program from a menu sees no standard error.
    QTimer::singleShot(0, this, [this] {
        host::MessageBoxRequest request;
        request.text = m_options.formProblem;
        request.title = std::string(converter::kApplicationTitle);
        request.icon = MessageIcon::Exclamation;
        request.buttons = host::MessageButtons::Ok;
        m_dialogs->messageBox(request);
    });
}

void Converte::closeEvent(QCloseEvent* event)
{
    if (!m_run) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_run->reporter.compactingNow.load() || askToCancel())
        m_closeAfterRun = true;
}

bool Converte::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_run || m_asking)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = widget && (widget == this || isAncestorOf(widget));
    if (!ours && !qobject_cast<QShortcut*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            QTimer::singleShot(0, this, [this] { askToCancel(); });
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

void Converte::message(MessageIcon icon, const std::string& text)
{
    host::MessageBoxRequest request;
    request.text = text;
    request.title = std::string(converter::kApplicationTitle);
    request.icon = icon;
    request.buttons = host::MessageButtons::Ok;
    m_dialogs->messageBox(request);
}

const QImage& Converte::backdrop() const
{
    return m_backdrop->image();
}

button::BotaoXP2& Converte::Botao_Gravar() const
{
    ensurePackagingPanel();
    return *m_botaoGravar;
}
CurrencyEdit* Converte::Preco_Lata() const
{
    ensurePackagingPanel();
    return m_precoLata;
}
CurrencyEdit* Converte::Preco_Galao() const
{
    ensurePackagingPanel();
    return m_precoGalao;
}
QWidget* Converte::PICEmbalegebs() const
{
    ensurePackagingPanel();
    return m_picEmbalagens;
}
QLabel* Converte::statusEmbalagens() const
{
    ensurePackagingPanel();
    return m_statusEmbalagens;
}

QWidget* Converte::abaWidget() const
{
    return m_abaHost->widget();
}
QWidget* Converte::botaoImportarWidget() const
{
    return m_importarHost->widget();
}
QWidget* Converte::botaoGravarWidget() const
{
    ensurePackagingPanel();
    return m_gravarHost->widget();
}

const std::vector<std::string>& Converte::formControls()
{
    static const std::vector<std::string> names = {"ABA", "Botao_Importar", "Botao_Gravar"};
    return names;
}

host::QtControlHost* Converte::formHost(std::string_view control) const
{
    if (control == "ABA")
        return m_abaHost.get();
    if (control == "Botao_Importar")
        return m_importarHost.get();
    if (control == "Botao_Gravar") {
        ensurePackagingPanel();
        return m_gravarHost.get();
    }
    return nullptr;
}

QImage Converte::renderClientArea()
{
    QCoreApplication::processEvents();
    return grab().toImage();
}

} // namespace brimora::window
