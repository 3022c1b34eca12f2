#include "window/design/FormDesigner.h"

#include "controls/button/designer/ButtonPropertyPages.h"
#include "controls/designer/PropertyPagesDialog.h"
#include "controls/host/Dialogs.h"
#include "controls/host/qt/QtControlHost.h"
#include "controls/host/qt/QtDialogs.h"
#include "controls/tabstrip/designer/TabStripPropertyPages.h"
#include "controls/tabstrip/xpTarvelTab.h"
#include "window/Boxes.h"
#include "window/FormControls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace brimora::window::design {

// The mark around the selected control: a frame and eight grab handles,
// drawn over the whole form and transparent to the mouse.
class SelectionMark : public QWidget {
public:
    explicit SelectionMark(QWidget* form) : QWidget(form)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(form->rect());
    }
    void setTarget(QWidget* target)
    {
        m_target = target;
        raise();
        update();
    }
    // The marked rectangle in the form, empty while the control is hidden
    // (a button on the panel of the other tab).
    QRect marked() const
    {
        if (!m_target || !m_target->isVisibleTo(parentWidget()))
            return {};
        return QRect(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect r = marked();
        if (r.isEmpty())
            return;
        QPainter p(this);
        const QColor navy(0, 0, 128);
        QPen dashed(navy, 1, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-2, -2, 1, 1));
        const int h = 5;
        const int xs[] = {r.left() - 4, r.center().x() - h / 2, r.right() - 0};
        const int ys[] = {r.top() - 4, r.center().y() - h / 2, r.bottom() - 0};
        p.setPen(Qt::black);
        p.setBrush(navy);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1)
                    continue;
                p.drawRect(xs[i], ys[j], h - 1, h - 1);
            }
        }
    }

private:
    QPointer<QWidget> m_target;
};

namespace {

// A bag in the form file's text, to tell two bags apart by what a save
// would write.
std::string bagText(const host::PropertyBag& bag)
{
    FormFile one;
    one.setBag("control", bag);
    return one.toText();
}

} // namespace

FormDesigner::FormDesigner(FormDesignerOptions options, QWidget* parent)
    : QMainWindow(parent)
    , m_options(std::move(options))
    , m_dialogs(m_options.dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<host::QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    m_loaded = loadForm(m_options.formFile);
    m_storedSelectedTab = [&] {
        try {
            return m_loaded.form.bag(form::kABA).readInt32("SelectedTab", 1);
        } catch (const std::exception&) {
            return 1;
        }
    }();

    ConverteOptions window;
    window.dialogs = m_dialogs;
    window.version = m_options.version;
    window.twipsPerPixel = m_options.twipsPerPixel;
    window.form = &m_loaded.form;
    window.designMode = true;
    window.propertyChanged = [this](const std::string& control, std::string_view key) { formChanged(control, key); };
    m_window = new Converte(std::move(window));
    // Made as a window of its own; here it is the designer's table.
    m_window->setWindowFlags(Qt::Widget);
    setCentralWidget(m_window);
    m_mark = new SelectionMark(m_window);

    // What was loaded is what "modified" is measured against: the bags as
    // the controls write them back, which a save would write unchanged.
    m_savedText = currentForm().toText();
    m_sharedKeys = sharedAccessKeys();

    buildMenus();
    setWindowTitle(qs(m_options.formFile.filename().string()) + qs("[*] - Brimora, editor do formulário"));
    setWindowIcon(m_window->windowIcon());
    qApp->installEventFilter(this);
}

FormDesigner::~FormDesigner()
{
    qApp->removeEventFilter(this);
    m_pages.reset();
}

void FormDesigner::buildMenus()
{
    QMenu* file = menuBar()->addMenu(qs("&Arquivo"));
    m_save = file->addAction(qs("&Gravar"), this, [this] { save(); });
    m_save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction(qs("&Sair"), this, [this] { close(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(qs("&Editar"));
    m_undo = edit->addAction(qs("&Desfazer a aplicação"), this, [this] { undo(); });
    m_undo->setShortcut(QKeySequence::Undo);
    m_undo->setEnabled(false);
    edit->addSeparator();
    m_properties = edit->addAction(qs("&Propriedades..."), this, [this] { openProperties(); });
    m_properties->setShortcut(QKeySequence(Qt::Key_F4));
    m_properties->setEnabled(false);
    QMenu* choose = edit->addMenu(qs("&Selecionar"));
    for (const std::string control : form::kControls)
        choose->addAction(qs(control), this, [this, control] { select(control); });
}

QWidget* FormDesigner::controlWidget(const std::string& control) const
{
    host::QtControlHost* host = m_window->formHost(control);
    return host ? host->widget() : nullptr;
}

void FormDesigner::select(const std::string& control)
{
    m_selected = controlWidget(control) ? control : std::string();
    m_properties->setEnabled(!m_selected.empty());
    m_mark->setTarget(m_selected.empty() ? nullptr : controlWidget(m_selected));
}

designer::PropertyPagesDialog* FormDesigner::openProperties()
{
    if (m_selected.empty())
        return nullptr;
    if (m_pages)
        m_pages->close();
    host::HostedControl* selected = m_window->formHost(m_selected)->control();
    // Each kind of control brings its own pages; the first maker that knows
    // the control makes them.
    std::unique_ptr<designer::PropertyPagesDialog> pages;
    for (const auto& make : {tabstrip::designer::propertyPagesFor, button::designer::propertyPagesFor})
        if (!pages && selected)
            pages = make(*selected, this);
    if (!pages)
        return nullptr;
    m_pages = std::move(pages);
    m_pages->setWindowTitle(qs("Páginas de propriedades - ") + qs(m_selected));
    m_pages->setWindowModality(Qt::WindowModal);
    // OK and Apply press before the dialog applies and click after it: the
    // control as it was is kept when the apply changed it.
    const std::string control = m_selected;
    for (QPushButton* button : {m_pages->okButton(), m_pages->applyButton()}) {
        connect(button, &QPushButton::pressed, this, [this, control] {
            m_beforeApply = Snapshot{control, m_window->formHost(control)->save(), m_changes};
        });
        connect(button, &QPushButton::clicked, this, [this] {
            // A step to undo only where the apply changed what a save would
            // write: the pages apply whatever they show, changed or not.
            if (m_beforeApply && m_changes > m_beforeApply->changes
                && bagText(m_beforeApply->bag) != bagText(m_window->formHost(m_beforeApply->control)->save())) {
                m_undoStep = std::move(m_beforeApply);
                m_undo->setEnabled(true);
            }
            m_beforeApply.reset();
            warnOfNewSharedKeys();
        });
    }
    // Closed pages go: the next opening binds fresh ones to the control.
    connect(m_pages.get(), &QDialog::finished, this, [this] {
        if (m_pages)
            m_pages.release()->deleteLater();
    });
    m_pages->show();
    return m_pages.get();
}

std::set<std::string> FormDesigner::sharedAccessKeys() const
{
    // The strip's tabs are reached from anywhere in the window; each button
    // only while its panel shows. A key a tab and a button share reaches
    // one of them only.
    std::set<std::string> shared;
    const tabstrip::xpTarvelTab& strip = m_window->ABA();
    const QString tabKeys = qs(strip.AccessKeyList());
    for (const char* name : form::kButtons) {
        host::QtControlHost* host = m_window->formHost(name);
        const host::HostedControl* button = host ? host->control() : nullptr;
        if (!button)
            continue;
        for (const QChar key : qs(host->accessKeys()).toLower()) {
            if (!tabKeys.contains(key))
                continue;
            const std::int32_t tab = strip.GetTabAccessKey(static_cast<std::int16_t>(key.unicode()));
            shared.insert("Alt+" + QString(key).toUpper().toStdString() + ": a aba \"" + strip.TabCaption(tab)
                          + "\" e o botão \"" + button->caption() + "\"");
        }
    }
    return shared;
}

void FormDesigner::warnOfNewSharedKeys()
{
    std::set<std::string> now = sharedAccessKeys();
    std::string news;
    for (const std::string& pair : now)
        if (!m_sharedKeys.count(pair))
            news += "\n" + pair;
    m_sharedKeys = std::move(now);
    if (!news.empty())
        tell(host::MessageIcon::Exclamation,
             "A mesma tecla de acesso passou a servir a dois controles; pelo teclado só um deles será alcançado:"
                 + news);
}

void FormDesigner::undo()
{
    if (!m_undoStep)
        return;
    const Snapshot step = std::move(*m_undoStep);
    m_undoStep.reset();
    m_undo->setEnabled(false);
    // Open pages show the state being undone.
    if (m_pages)
        m_pages->close();
    host::QtControlHost* host = m_window->formHost(step.control);
    host->control()->reload(step.bag);
    updateModified();
    m_sharedKeys = sharedAccessKeys();
    m_mark->update();
}

void FormDesigner::formChanged(const std::string&, std::string_view key)
{
    ++m_changes;
    // Switching tabs is looking, which the saved form does not keep.
    if (key != "SelectedTab")
        updateModified();
    // A new shape, caption or tab changes what the mark surrounds.
    if (m_mark)
        m_mark->update();
}

void FormDesigner::updateModified()
{
    // Modified: differs from what was last loaded or saved, so that an OK
    // that changed nothing, or an undo back to the saved state, leaves the
    // form unmarked.
    setWindowModified(currentForm().toText() != m_savedText);
}

FormFile FormDesigner::currentForm() const
{
    FormFile form = m_loaded.form;
    for (const std::string control : form::kControls) {
        host::PropertyBag bag = m_window->formHost(control)->save();
        if (control == form::kABA)
            bag.set("SelectedTab", m_storedSelectedTab);
        form.setBag(control, std::move(bag));
    }
    return form;
}

bool FormDesigner::save()
{
    // What an open page holds unapplied is not the control's yet, and not
    // saved: as in any designer, only applied changes are in the form.
    const FormFile form = currentForm();
    // Never write a form the window would refuse to run on.
    if (auto refusal = checkForm(form); !refusal) {
        tell(host::MessageIcon::Exclamation, "O formulário não foi gravado: " + refusal.failure().why() + ".");
        return false;
    }
    if (const Result<void> saved = saveForm(form, m_options.formFile); !saved) {
        tell(host::MessageIcon::Critical, "O formulário não pôde ser gravado em \"" + m_options.formFile.string()
                                              + "\": " + saved.failure().why() + ".");
        return false;
    }
    m_loaded.form = form;
    m_loaded.source = m_options.formFile;
    m_loaded.problem.clear();
    m_savedText = form.toText();
    updateModified();
    return true;
}

void FormDesigner::tell(host::MessageIcon icon, const std::string& text)
{
    window::tell(*m_dialogs, icon, text);
}

void FormDesigner::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        // Centred on the screen, as the window it designs opens.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = this->size();
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    QMainWindow::showEvent(event);
    if (m_problemShown || m_loaded.problem.empty())
        return;
    m_problemShown = true;
    // Once the window is on the screen where it will stay: a box placed
    // before that is centred on a window not yet placed, at the screen's
    // corner.
    tellWhenExposed(0);
}

void FormDesigner::tellWhenExposed(int tries)
{
    const bool exposed = windowHandle() && windowHandle()->isExposed();
    if (!exposed && tries < 50) {
        QTimer::singleShot(20, this, [this, tries] { tellWhenExposed(tries + 1); });
        return;
    }
    tell(host::MessageIcon::Exclamation, "O arquivo de formulário \"" + m_options.formFile.string()
                                             + "\" não pode ser usado: " + m_loaded.problem
                                             + ".\nO formulário que vem com o programa é mostrado; gravar "
                                               "substitui o arquivo.");
}

void FormDesigner::closeEvent(QCloseEvent* event)
{
    if (!isModified()) {
        event->accept();
        return;
    }
    const int answer = ask(*m_dialogs,
                           "O formulário \"" + m_options.formFile.filename().string()
                               + "\" tem alterações que não foram gravadas.\r\nGravá-las antes de sair?",
                           host::MessageButtons::YesNoCancel);
    if (answer == host::kAnswerYes) {
        if (save())
            event->accept();
        else
            event->ignore();
    } else if (answer == host::kAnswerNo) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool FormDesigner::inForm(QObject* object) const
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && m_window && (widget == m_window || m_window->isAncestorOf(widget));
}

std::string FormDesigner::controlOf(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != m_window; w = w->parentWidget()) {
        for (const std::string& control : Converte::formControls()) {
            if (controlWidget(control) == w)
                return control;
        }
    }
    return {};
}

bool FormDesigner::eventFilter(QObject* watched, QEvent* event)
{
    // The form's own access keys would press its buttons.
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = qobject_cast<QShortcut*>(watched);
        return shortcut && inForm(shortcut->parent());
    }
    if (!inForm(watched))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* strip = controlWidget(form::kABA);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const std::string control = controlOf(widget);
        select(control);
        if (mouse->button() == Qt::RightButton && !control.empty()) {
            QMenu menu;
            menu.addAction(m_properties);
            menu.exec(mouse->globalPosition().toPoint());
            return true;
        }
        // The strip's own presses switch its tabs; nothing else in the form
        // hears the mouse.
        if (widget == strip && mouse->button() == Qt::LeftButton) {
            QTimer::singleShot(0, m_mark, [this] { m_mark->update(); });
            return false;
        }
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const std::string control = controlOf(widget);
        select(control);
        if (!control.empty())
            QTimer::singleShot(0, this, [this] { openProperties(); });
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: return widget != strip;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

} // namespace brimora::window::design
