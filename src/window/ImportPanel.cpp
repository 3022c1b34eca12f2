/*
 * Builds the import tab in code at its designed twip positions: a white frame holding the product
 * and component paths with their open-file pictures, then the adjustment box, the run's check
 * boxes, a status line and the "&Importar" button taken from the form. Each click on a connected
 * check box writes that box's state to the settings store at once, and the product and component
 * boxes decide whether "&Importar" is enabled. loadSettings fills the boxes from the store and
 * fillRequest reads them back into a request. runStarted, showProgress and runEnded drive the
 * status line around a run.
 */
#include "window/ImportPanel.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/Dialogs.h"
#include "controls/host/qt/QtControlHost.h"
#include "window/Boxes.h"
#include "window/DatabaseJob.h"
#include "window/FormControls.h"
#include "window/FormFile.h"
#include "window/WindowLook.h"
#include "window/WindowParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace brimora::window {

Panel::Panel(QWidget* strip, const char* name, OleColor back) : QWidget(strip)
{
    setObjectName(name);
    // Filling its own background with the given colour keeps the panel from showing its parent's
    // colour through it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qcolor(back));
    setPalette(palette);
}

ImportPanel::ImportPanel(const PanelKit& kit, QWidget* strip, const FormFile& form, converter::SettingsStore& settings)
    : Panel(strip, "PICImportacao", kSysWindow)
    , m_settings(settings)
    , m_dialogs(*kit.dialogs)
{
    build(kit);
    m_botaoImportar = kit.makeButton(this, form::kBotaoImportar, m_importarHost, form);
    // In design mode the button gets no click handler; otherwise onImportar is looked up at click
    // time, so the window may set it after construction.
    if (!kit.designMode)
        m_botaoImportar->events().Click = [this] {
            if (onImportar)
                onImportar();
        };
}

ImportPanel::~ImportPanel() = default;

void ImportPanel::build(const PanelKit& kit)
{
    const QFont& regular = kit.regular;
    const QFont& bold = kit.bold;
    auto twips = [&kit](int left, int top, int width, int height) { return kit.twips(left, top, width, height); };

    // Every geometry goes through the kit, which turns designed twips into pixels.
    setGeometry(twips(135, 495, 5280, 2895));

    QWidget* frame1 = pictureBox(this, "Frame1", kSysWindow);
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
    // Each picture gets a handler bound to its index, 0 for products and 1 for components.
    auto openFile = [this](int index) {
        return [this, index] {
            if (onOpenFile)
                onOpenFile(index);
        };
    };

    label(frame1, "Label2", qs("Localização dos Arquivos"), twips(90, 45, 2190, 195), bold, true)
        ->setAutoFillBackground(true);
    m_ckProd = checkBox(frame1, "CKProd", QStringLiteral("Produtos"), twips(90, 345, 1005, 240));
    m_txtProd = textBox(new PathBox(frame1), "TXTProd", twips(1395, 315, 2490, 315));
    m_imgAbrir[0] = new OpenImage(frame1, openFile(0));
    m_imgAbrir[0]->setObjectName("imgAbrir0");
    m_imgAbrir[0]->setGeometry(twips(3960, 315, 330, 315));
    m_ckComp = checkBox(frame1, "CKComp", QStringLiteral("Componentes"), twips(90, 705, 1275, 240));
    m_txtComp = textBox(new PathBox(frame1), "TXTComp", twips(1395, 675, 2490, 315));
    m_imgAbrir[1] = new OpenImage(frame1, openFile(1));
    m_imgAbrir[1]->setObjectName("imgAbrir1");
    m_imgAbrir[1]->setGeometry(twips(3960, 675, 330, 315));

    label(this, "Label3", QStringLiteral("Reajuste no valor do componente"), twips(360, 1095, 2400, 195), regular,
          true);
    m_txtReajuste = textBox(new QLineEdit(this), "TXTReajuste", twips(2850, 1050, 1020, 315));
    m_txtReajuste->setMaxLength(100);
    // The adjustment starts at "0" until loadSettings puts the stored text in.
    m_txtReajuste->setText(QStringLiteral("0"));
    m_txtReajuste->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label(this, "Label4", QStringLiteral("%"), twips(3915, 1110, 150, 195), bold, true)->setAutoFillBackground(true);
    m_ckApagar = checkBox(this, "CkApagar", qs("Zerar informações já existentes"), twips(90, 1410, 3075, 195));
    // Hidden until a run shows them, sized to their text then.
    m_lendo = label(this, "Label", QStringLiteral("Lendo registro"), twips(90, 1710, 1005, 195), regular, false);
    m_lendo->hide();
    m_mensagem = label(this, "Mensagem", QStringLiteral("1"), twips(1350, 1710, 90, 195), regular, false);
    m_mensagem->hide();
    m_alteracoes = label(this, "Alteracoes", {}, twips(90, 1710, 5000, 195), regular, false);
    m_ckWindows = checkBox(this, "CKwindows", QStringLiteral("Programa Windows"), twips(90, 2025, 1680, 240));
    auto* line = new LineControl(qcolor(kSysButtonShadow), this);
    line->setObjectName("Line1_0");
    const QRect lineAt = twips(0, 2340, 5175, 15);
    // The line is designed 15 twips tall but drawn one pixel high.
    line->setGeometry(lineAt.x(), lineAt.y(), lineAt.width(), 1);

    // This must run after every control is placed, since it reads their positions and size hints.
    keepDesignedGaps(kit);

    // clicked fires only on a user's click, not on setChecked, so loadSettings calls
    // checkBoxClicked itself.
    connect(m_ckProd, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckProd); });
    connect(m_ckComp, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckComp); });
    connect(m_ckWindows, &QCheckBox::clicked, this, [this] { checkBoxClicked(m_ckWindows); });
}

void ImportPanel::keepDesignedGaps(const PanelKit& kit)
{
    // The faces standing in for the designed ones are wider: a caption may
    // run up to the box beside it. The designed gap is kept by giving the
    // boxes' left part to the caption (their right edges stay), and by
    // moving the adjustment's caption left of its box.
    const int checkGap = kit.twips(0, 0, 1395 - (90 + 1275), 0).width();
    int pathLeft = m_txtProd->x();
    // Paths start at the rightmost of their designed left and each caption's end plus the gap: a
    // box at x 6 with a hint 90 wide and a 2-pixel gap pushes the paths to 98.
    for (QCheckBox* box : {m_ckProd, m_ckComp})
        pathLeft = std::max(pathLeft, box->x() + box->sizeHint().width() + checkGap);
    for (QLineEdit* path : {m_txtProd, m_txtComp}) {
        const int right = path->geometry().right();
        // Paths only ever move right; the width is recomputed from right() + 1 so the right edge
        // stays where it was.
        if (pathLeft > path->x())
            path->setGeometry(pathLeft, path->y(), right + 1 - pathLeft, path->height());
    }
    auto* caption = findChild<QLabel*>(QStringLiteral("Label3"));
    // Here the designed gap is 2850 - (360 + 2400) = 90 twips between the caption and the
    // adjustment box.
    const int captionGap = kit.twips(0, 0, 2850 - (360 + 2400), 0).width();
    const int captionRight = m_txtReajuste->x() - captionGap;
    // The caption moves left only when it overruns that gap, and never past the 90-twip left
    // margin.
    if (caption && caption->geometry().right() + 1 > captionRight)
        caption->move(std::max(kit.twips(90, 0, 0, 0).x(), captionRight - caption->width()), caption->y());
}

std::vector<QWidget*> ImportPanel::tabOrder() const
{
    return {m_ckProd,      m_txtProd,  m_imgAbrir[0], m_ckComp, m_txtComp, m_imgAbrir[1],
            m_txtReajuste, m_ckApagar, m_ckWindows,   m_importarHost->widget()};
}

void ImportPanel::loadSettings()
{
    const converter::ConverterSettings s = converter::loadSettings(m_settings);
    m_prodPath.load(s.produtos);
    m_compPath.load(s.componentes);
    m_txtProd->setText(QString::fromStdString(m_prodPath.shown()));
    m_txtComp->setText(QString::fromStdString(m_compPath.shown()));
    // A loaded state counts as a change of the box: its click handling runs
    // when the state differs from the clear box it starts as.
    auto apply = [this](QCheckBox* box, std::int16_t state) {
        // A stored 1 ticks the box; any other value leaves it clear.
        const bool ticked = state == 1;
        // A box already in the stored state is left alone, so nothing is written back for it.
        if (ticked == box->isChecked())
            return;
        box->setChecked(ticked);
        // The handler runs by hand, writing the state back and updating the button as a click
        // would.
        checkBoxClicked(box);
    };
    apply(m_ckComp, s.ckComp);
    apply(m_ckProd, s.ckProd);
    m_txtReajuste->setText(QString::fromStdString(s.reajuste));
    apply(m_ckWindows, s.ckWindows);
}

void ImportPanel::checkBoxClicked(QCheckBox* box)
{
    const std::int16_t state = box->isChecked() ? 1 : 0;
    if (box == m_ckProd || box == m_ckComp)
        updateImportEnabled();
    // Only the three connected boxes reach here; any box other than products or components is
    // saved under the Windows section.
    const std::string_view section = box == m_ckProd   ? converter::kSectionCKTintas
                                     : box == m_ckComp ? converter::kSectionCKTintasComp
                                                       : converter::kSectionCKWindows;
    converter::writeCheckBox(m_settings, section, state);
}

void ImportPanel::updateImportEnabled()
{
    m_botaoImportar->setEnabled(m_ckComp->isChecked() || m_ckProd->isChecked());
}

void ImportPanel::chooseFile(int index, const std::function<void()>& afterDialog)
{
    const std::string title =
        std::string("Informe o local onde está o arquivo de ") + (index == 0 ? "PRODUTOS" : "COMPONENTES");
    host::OpenFileRequest request;
    request.title = title;
    // An empty choice means the dialog was cancelled, and the box keeps its text.
    const std::string chosen = m_dialogs.openFile(request);
    // afterDialog runs whether or not a file was chosen.
    afterDialog();
    if (!chosen.empty()) {
        converter::PathText& path = index == 0 ? m_prodPath : m_compPath;
        path.load(chosen);
        (index == 0 ? m_txtProd : m_txtComp)->setText(QString::fromStdString(path.shown()));
    }
    // Both paths are written even when the dialog was cancelled, each from its box's current text.
    converter::writeSetting(m_settings, converter::kSectionTintas, m_prodPath.path(m_txtProd->text().toStdString()));
    converter::writeSetting(m_settings, converter::kSectionTintasComp,
                            m_compPath.path(m_txtComp->text().toStdString()));
}

void ImportPanel::fillRequest(converter::ImportRequest& request) const
{
    request.produtos = m_prodPath.path(m_txtProd->text().toStdString());
    request.componentes = m_compPath.path(m_txtComp->text().toStdString());
    request.ckProd = m_ckProd->isChecked();
    request.ckComp = m_ckComp->isChecked();
    request.ckApagar = m_ckApagar->isChecked();
    request.ckWindows = m_ckWindows->isChecked();
    request.reajuste = m_txtReajuste->text().toStdString();
}

void ImportPanel::runStarted()
{
    // The status line is reset to the first record and sized to its text, since it was built with
    // a fixed geometry and no auto size.
    m_lendo->setText(QStringLiteral("Lendo registro"));
    m_lendo->resize(m_lendo->sizeHint());
    m_mensagem->setText(QStringLiteral("1"));
    m_mensagem->resize(m_mensagem->sizeHint());
    m_lendo->show();
    m_mensagem->show();
}

void ImportPanel::showProgress(const ImportController::Progress& progress, const converter::NumberLocale& locale)
{
    using Phase = ImportController::Phase;
    // A label is only reset and resized when its text changes, so the frequent progress calls
    // leave an unchanged line alone; the tooltip a wait note may have left is cleared then.
    auto show = [this](const QString& label, const QString& counter) {
        if (m_lendo->text() != label) {
            m_lendo->setText(label);
            m_lendo->setToolTip({});
            m_lendo->resize(m_lendo->sizeHint());
        }
        // An empty counter hides the number, as for the steps that have none.
        m_mensagem->setVisible(!counter.isEmpty());
        if (!counter.isEmpty() && m_mensagem->text() != counter) {
            m_mensagem->setText(counter);
            m_mensagem->resize(m_mensagem->sizeHint());
        }
    };
    // A wait on the database is shown in place of any phase.
    if (progress.wait) {
        m_mensagem->hide();
        // Cut to the panel's width.
        showDatabaseWait(*m_lendo, *progress.wait, m_lendo->parentWidget()->width() - m_lendo->x() - 8);
        m_lendo->resize(m_lendo->sizeHint());
        return;
    }
    switch (progress.phase) {
    case Phase::BackingUp: show(qs("Guardando uma cópia de segurança…"), {}); return;
    case Phase::Wiping: show(qs("Apagando os registros existentes…"), {}); return;
    case Phase::Storing: show(qs("Gravando…"), {}); return;
    case Phase::Compacting: show(qs("Compactando o banco de dados…"), {}); return;
    case Phase::Starting:
    case Phase::Reading: break;
    }
    // The counter shows at least 1, so Starting, whose counter is 0, reads "1" as runStarted set
    // it; 12345 shows grouped as the locale groups it.
    const std::int64_t n = std::max<std::int64_t>(1, progress.counter);
    show(QStringLiteral("Lendo registro"), QString::fromStdString(groupedCount(n, locale)));
}

void ImportPanel::runEnded()
{
    m_mensagem->hide();
    m_lendo->hide();
    // The base text is put back, so the next show compares against it.
    m_lendo->setText(QStringLiteral("Lendo registro"));
}

void ImportPanel::setInputAvailable(bool available)
{
    // The strip and the labels stay as they are.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ckProd, m_txtProd, m_imgAbrir[0], m_ckComp, m_txtComp,
                                                      m_imgAbrir[1], m_txtReajuste, m_ckApagar, m_ckWindows})
        w->setEnabled(available);
    // With input back, the button is enabled only if products or components is ticked.
    if (available)
        updateImportEnabled();
    else
        m_botaoImportar->setEnabled(false);
}

} // namespace brimora::window
