#include "window/Converte.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/HostError.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/host/qt/QtDialogs.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/Backdrop.h"
#include "window/Boxes.h"
#include "window/ChangesLine.h"
#include "window/CurrencyEdit.h"
#include "window/DatabaseJob.h"
#include "window/FormControls.h"
#include "window/FormFile.h"
#include "window/ImportController.h"
#include "window/ImportPanel.h"
#include "window/PackagingPanel.h"
#include "window/Twips.h"
#include "window/WindowLook.h"
#include "window/WindowParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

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


// ---- The rooms -------------------------------------------------------------------

// A tab of the strip and the panel it shows: made when first wanted, told
// when its tab is selected. A tab a designed form adds past these shows
// the last panel, as the window always has.
struct Converte::Room {
    std::int16_t tab;
    Panel* (Converte::*built)() const;
    void (Converte::*make)(const FormFile& form);
    // Its tab was selected, before the panel shows; none: nothing to do.
    void (Converte::*entered)();
};

// The rooms in the strip's order.
std::span<const Converte::Room> Converte::rooms()
{
    static const Room table[] = {
        {1, &Converte::builtImportPanel, &Converte::makeImportPanel, nullptr},
        {2, &Converte::builtPackagingPanel, &Converte::makePackagingPanel, &Converte::Busca_Preco_Embalagens},
    };
    return table;
}

const Converte::Room& Converte::roomOfTab(std::int16_t tab)
{
    for (const Room& r : rooms())
        if (r.tab == tab)
            return r;
    return rooms().back();
}

const Converte::Room& Converte::roomOf(Panel* (Converte::*built)() const)
{
    for (const Room& r : rooms())
        if (r.built == built)
            return r;
    return rooms().front();
}

bool Converte::selected(Panel* (Converte::*built)() const) const
{
    return m_aba->SelectedTab() == roomOf(built).tab;
}

Panel& Converte::roomPanel(const Room& r)
{
    if (Panel* built = (this->*r.built)())
        return *built;
    // Made after the window: from the built-in form, as a form read at
    // start-up need not be there any more.
    (this->*r.make)(FormFile::converte());
    return *(this->*r.built)();
}

Panel* Converte::builtImportPanel() const
{
    return m_importPanel;
}

Panel* Converte::builtPackagingPanel() const
{
    return m_packagingPanel;
}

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
        m_importPanel->loadSettings();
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
    m_built = true;
}

// The work under way goes first: its controller cancels it and waits for
// its worker, which touches no widget. Then the panels, and the buttons
// on them, before the strip they lie on.
Converte::~Converte()
{
    m_packagingSave.reset();
    m_import.reset();
    delete m_packagingPanel;
    delete m_importPanel;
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
    // The application's look is the program's (adoptApplicationLook); the
    // window holds its palette too, so that a palette the desktop sets on
    // the application later does not put dark text on these white boxes.
    setPalette(lightPalette());
    setAutoFillBackground(true);
}

PanelKit Converte::panelKit()
{
    PanelKit kit;
    kit.tpp = m_tpp;
    kit.bold = font();
    kit.regular = regularFont();
    kit.dialogs = m_dialogs;
    kit.designMode = m_options.designMode;
    kit.makeButton = [this](QWidget* panel, const char* name, std::unique_ptr<host::QtControlHost>& slot,
                            const FormFile& form) {
        return makeButton(panel, name, slot, form);
    };
    return kit;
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
    m_abaHost =
        std::make_unique<FormHost>(this, form::kABA, m_options.designMode, &m_options.propertyChanged, &m_built);
    m_abaHost->setAmbientBackColor(kSysWindow);
    m_abaHost->setParentBackColor(kSysWindow);
    m_abaHost->setDialogs(m_dialogs);
    m_aba = &m_abaHost->emplace<tabstrip::xpTarvelTab>();
    const QRect abaPlace = twips(495, 405, 5505, 3450);
    m_abaHost->setGeometry(abaPlace.x(), abaPlace.y(), abaPlace.width(), abaPlace.height());
    const qreal scale = host::QtControlHost::drawingScale(devicePixelRatioF());
    if (scale != 1.0 && !m_options.designMode) {
        const host::PropertyBag bag = tabStripBagAt(form.bag(form::kABA), scale);
        m_abaHost->start(&bag);
    } else {
        m_abaHost->start(&form.bag(form::kABA));
    }
    m_abaHost->widget()->setObjectName(form::kABA);

    makeImportPanel(form);
    // The packaging tab is made when it is first wanted, unless the form
    // being designed or told of shows it all, or a form read now will not be
    // there later.
    if (m_options.designMode || m_options.form || m_options.propertyChanged)
        makePackagingPanel(form);

    m_aba->events().TabPressed = [this](std::int16_t&) { onTabPressed(); };
    m_importPanel->setVisible(true);
}

void Converte::makeImportPanel(const FormFile& form)
{
    m_importPanel = new ImportPanel(panelKit(), m_abaHost->widget(), form, *m_settings);
    m_importPanel->onImportar = [this] { onImportarClick(); };
    m_importPanel->onOpenFile = [this](int index) { imgAbrir_Click(index); };
    m_changesLine = new ChangesLine(m_importPanel->changesLabel(), *m_dialogs, m_options.locale, m_settings,
                                    [this] { return m_database.location; });
}

void Converte::makePackagingPanel(const FormFile& form)
{
    m_packagingPanel = new PackagingPanel(panelKit(), m_abaHost->widget(), form, m_options.locale);
    if (!m_options.designMode)
        m_packagingPanel->onGravar = [this] { onGravarClick(); };
    // Made after the window stands: its controls follow the import
    // button in the tab order.
    if (m_built)
        linkPackagingTabOrder();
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
    hostSlot->start(&form.bag(name));
    hostSlot->widget()->setObjectName(name);
    return &button;
}

void Converte::setTabOrder()
{
    std::vector<QWidget*> order{m_abaHost->widget()};
    for (QWidget* w : m_importPanel->tabOrder())
        order.push_back(w);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    if (m_packagingPanel)
        linkPackagingTabOrder();
}

void Converte::linkPackagingTabOrder()
{
    // The packaging tab's controls follow the import button, wherever it
    // stands when they are made.
    std::vector<QWidget*> order{m_importPanel->tabOrder().back()};
    for (QWidget* w : m_packagingPanel->tabOrder())
        order.push_back(w);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Converte::paintBackdrop()
{
    const qreal dpr = devicePixelRatioF();
    m_backdrop = std::make_unique<PictureSurface>(6585, 3555, m_tpp, dpr);
    Pintar_Fundo(*m_backdrop);
    static_cast<KeptPicture*>(m_picture1)->setPicture(m_backdrop.get());
}

// ---- Events --------------------------------------------------------------------------

void Converte::onTabPressed()
{
    const Room& selected = roomOfTab(m_aba->SelectedTab());
    Panel& shown = roomPanel(selected);
    if (selected.entered && !m_options.designMode)
        (this->*selected.entered)();
    for (const Room& r : rooms())
        if (Panel* other = (this->*r.built)(); other && other != &shown)
            other->setVisible(false);
    shown.setVisible(true);
}

void Converte::Busca_Preco_Embalagens()
{
    PackagingPanel& panel = packagingPanel();
    // The packaging table is never read while an import or a save holds
    // the database.
    if (busy())
        return;
    panel.load(m_database);
}

void Converte::imgAbrir_Click(int index)
{
    if (busy() || index < 0 || index > 1)
        return;
    m_importPanel->chooseFile(index, [this] {
        // Without a window manager nothing gives the keyboard back to the window.
        activateWindow();
        pVoltarDiretorio();
    });
}

void Converte::pVoltarDiretorio()
{
    // No drive letters here: the folder alone.
    QDir::setCurrent(QString::fromStdString(m_diretorioInicial.string()));
}

void Converte::onGravarClick()
{
    if (!selected(&Converte::builtPackagingPanel) || busy())
        return;
    const Result<converter::PackagingUpdate> update = m_packagingPanel->update();
    if (!update) {
        message(MessageIcon::Critical, update.failure().why());
        m_packagingPanel->focusRefused(update.failure());
        return;
    }
    if (!m_database.ok()) {
        message(MessageIcon::Critical, m_database.usable.failure().why());
        return;
    }
    startPackagingSave(*update);
}

void Converte::onImportarClick()
{
    if (!selected(&Converte::builtImportPanel) || busy())
        return;
    // The checks let pending window events run first.
    QCoreApplication::processEvents();
    converter::ImportRequest request;
    request.directory = m_diretorioInicial;
    m_importPanel->fillRequest(request);
    request.locale = m_options.locale;
    request.settings = m_settings;
    // The usual file is left to the run, whose messages name it by its bare
    // name as they always have.
    if (m_database.source != converter::DatabaseChoice::Source::Default)
        request.database = m_database.location;
    if (!m_database.ok()) {
        message(MessageIcon::Critical, m_database.usable.failure().why());
        return;
    }
    if (const auto refusal = converter::checkImport(request)) {
        message(MessageIcon::Critical, *refusal);
        if (*refusal == converter::kInvalidAdjustmentMessage)
            m_importPanel->TXTReajuste()->setFocus();
        return;
    }
    startImport(std::move(request));
}

// ---- Work off the window's thread -------------------------------------------------

// The save's side on the window: its job and what it stored. The worker
// writes `result` only; the window reads it once the job has ended.
struct Converte::PackagingSave {
    // None until the worker has an answer.
    std::optional<Result<converter::PackagingSave>> result;
    std::unique_ptr<DatabaseJob> job;
    QTimer* timer = nullptr;
};

void Converte::setBusy(bool isBusy)
{
    if (isBusy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    setInputAvailable(!isBusy);
}

void Converte::setInputAvailable(bool available)
{
    for (const Room& r : rooms())
        if (Panel* panel = (this->*r.built)())
            panel->setInputAvailable(available);
}

void Converte::startImport(converter::ImportRequest request)
{
    m_import = std::make_unique<ImportController>(std::move(request));
    connect(m_import.get(), &ImportController::progressed, this, &Converte::showProgress);
    connect(m_import.get(), &ImportController::finished, this, [this] {
        if (m_asking) {
            m_finishedWhileAsking = true;
            return;
        }
        finishImport();
    });
    m_changesLine->clear();
    m_importPanel->runStarted();
    // The window answers Esc and its close box with a question.
    setBusy(true);
    m_import->start();
}

void Converte::showProgress()
{
    if (m_import)
        m_importPanel->showProgress(m_import->progress(), m_options.locale);
    if (m_packagingSave)
        if (const auto waiting = m_packagingSave->job->wait().note())
            m_packagingPanel->showSaveWait(*waiting);
}

void Converte::finishImport()
{
    if (!m_import || m_import->running())
        return;
    showProgress();
    std::unique_ptr<ImportController> run = std::move(m_import);
    setBusy(false);
    m_importPanel->runEnded();

    const ImportResult& r = run->outcome().result;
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
    std::string text = run->outcome().text.empty() ? r.message : run->outcome().text;
    if (!details.empty())
        text += "\n\n" + details;
    message(run->outcome().icon, text);
    m_changesLine->showResult(r);
    emit importFinished(r.outcome);
    if (m_closeAfterRun)
        close();
}

bool Converte::askToCancel()
{
    if (!m_import || m_import->cancelRequested())
        return m_import != nullptr;
    // Once the records are stored the run only compacts the file: too late
    // to undo, and over in a moment.
    if (m_import->compacting())
        return false;
    m_asking = true;
    // A stray Enter must not throw away a run that may have taken minutes.
    const bool yes =
        ask(*m_dialogs, "Uma importação está em andamento. Deseja cancelá-la? O banco de dados ficará como estava.",
            host::MessageButtons::YesNo, host::kAnswerNo)
        == host::kAnswerYes;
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
    if (m_import)
        m_import->cancel();
}

void Converte::startPackagingSave(const converter::PackagingUpdate& update)
{
    m_packagingSave = std::make_unique<PackagingSave>();
    PackagingSave* save = m_packagingSave.get();
    // Another program may keep the database for as long as it likes: the
    // save waits for it, off this thread, until it lets go or Esc ends the
    // wait; the save then stores nothing.
    save->job = std::make_unique<DatabaseJob>(
        [save, location = m_database.location, update](const std::atomic<bool>& cancel, DatabaseWait& wait) {
            save->result = converter::savePackagingPrices(location, update,
                                                          [&](std::int64_t seconds, const std::string& holders) {
                                                              wait.set(seconds, holders);
                                                              return !cancel.load();
                                                          });
        });
    connect(save->job.get(), &DatabaseJob::finished, this, &Converte::finishPackagingSave);
    save->timer = new QTimer(save->job.get());
    save->timer->setInterval(50);
    connect(save->timer, &QTimer::timeout, this, &Converte::showProgress);

    m_packagingPanel->saveStarted();
    setBusy(true);
    save->timer->start();
    save->job->start();
}

void Converte::finishPackagingSave()
{
    if (!m_packagingSave || m_packagingSave->job->running())
        return;
    std::unique_ptr<PackagingSave> save = std::move(m_packagingSave);
    save->timer->stop();
    setBusy(false);
    const Result<converter::PackagingSave> saved =
        save->result ? *save->result : Result<converter::PackagingSave>(Failure("nada foi gravado"));
    m_packagingPanel->saveEnded(saved);
    if (saved) {
        const std::string kept = converter::keptMessage(*saved, m_options.locale);
        message(MessageIcon::Information,
                std::string(converter::kPackagingSavedMessage) + (kept.empty() ? std::string() : "\n" + kept));
    } else if (save->job->cancelRequested()) {
        // A wait ended by the person: what they asked for, not a fault.
        message(MessageIcon::Information, std::string(converter::kPackagingCancelledMessage));
    } else {
        message(MessageIcon::Critical, saved.failure().why());
    }
    if (m_closeAfterRun)
        close();
}

void Converte::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_formProblemTold || m_options.formProblem.empty())
        return;
    m_formProblemTold = true;
    // Once the window stands, so that the box has it to stand over: the
    // person who started the program from a menu sees no standard error.
    QTimer::singleShot(0, this, [this] { tell(*m_dialogs, MessageIcon::Exclamation, m_options.formProblem); });
}

void Converte::closeEvent(QCloseEvent* event)
{
    if (m_packagingSave) {
        // A save stores nothing once its wait ends: the window closes as
        // soon as the save has said how it ended.
        event->ignore();
        m_packagingSave->job->cancel();
        m_closeAfterRun = true;
        return;
    }
    if (!m_import) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_import->compacting() || askToCancel())
        m_closeAfterRun = true;
}

bool Converte::eventFilter(QObject* watched, QEvent* event)
{
    if (!busy() || m_asking)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = widget && (widget == this || isAncestorOf(widget));
    if (!ours && !qobject_cast<QShortcut*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // A save loses nothing by stopping: no question first.
            if (m_packagingSave)
                m_packagingSave->job->cancel();
            else
                QTimer::singleShot(0, this, [this] { askToCancel(); });
        }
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
    tell(*m_dialogs, icon, text);
}

// ---- What tests and the designer reach -------------------------------------------

const QImage& Converte::backdrop() const
{
    return m_backdrop->image();
}

PackagingPanel& Converte::packagingPanel()
{
    roomPanel(roomOf(&Converte::builtPackagingPanel));
    return *m_packagingPanel;
}

button::BotaoXP2& Converte::Botao_Importar() const
{
    return m_importPanel->Botao_Importar();
}
QWidget* Converte::botaoImportarWidget() const
{
    return m_importPanel->buttonHost()->widget();
}
QCheckBox* Converte::CKProd() const
{
    return m_importPanel->CKProd();
}
QCheckBox* Converte::CKComp() const
{
    return m_importPanel->CKComp();
}
QCheckBox* Converte::CKwindows() const
{
    return m_importPanel->CKwindows();
}
QCheckBox* Converte::CkApagar() const
{
    return m_importPanel->CkApagar();
}
QLineEdit* Converte::TXTProd() const
{
    return m_importPanel->TXTProd();
}
QLineEdit* Converte::TXTComp() const
{
    return m_importPanel->TXTComp();
}
QLineEdit* Converte::TXTReajuste() const
{
    return m_importPanel->TXTReajuste();
}
QLabel* Converte::Label() const
{
    return m_importPanel->Label();
}
QLabel* Converte::Mensagem() const
{
    return m_importPanel->Mensagem();
}
QWidget* Converte::PICImportacao() const
{
    return m_importPanel;
}

button::BotaoXP2& Converte::Botao_Gravar()
{
    return packagingPanel().Botao_Gravar();
}
CurrencyEdit* Converte::Preco_Lata()
{
    return packagingPanel().Preco_Lata();
}
CurrencyEdit* Converte::Preco_Galao()
{
    return packagingPanel().Preco_Galao();
}
QWidget* Converte::PICEmbalegebs()
{
    return &packagingPanel();
}
QLabel* Converte::statusEmbalagens()
{
    return packagingPanel().status();
}
QWidget* Converte::botaoGravarWidget()
{
    return packagingPanel().buttonHost()->widget();
}

QWidget* Converte::abaWidget() const
{
    return m_abaHost->widget();
}

const std::vector<std::string>& Converte::formControls()
{
    static const std::vector<std::string> names(form::kControls.begin(), form::kControls.end());
    return names;
}

host::QtControlHost* Converte::formHost(std::string_view control)
{
    if (control == form::kABA)
        return m_abaHost.get();
    if (control == form::kBotaoImportar)
        return m_importPanel->buttonHost();
    if (control == form::kBotaoGravar)
        return packagingPanel().buttonHost();
    return nullptr;
}

QImage Converte::renderClientArea()
{
    QCoreApplication::processEvents();
    return grab().toImage();
}

} // namespace brimora::window
