#include "window/PackagingPanel.h"

#include "controls/button/BotaoXP2.h"
#include "controls/host/qt/QtControlHost.h"
#include "window/Boxes.h"
#include "window/CurrencyEdit.h"
#include "window/FormControls.h"
#include "window/WindowLook.h"
#include "window/WindowParts.h"

#include <QApplication>
#include <QLabel>

namespace brimora::window {

PackagingPanel::PackagingPanel(const PanelKit& kit, QWidget* strip, const FormFile& form,
                               const converter::NumberLocale& locale)
    : Panel(strip, "PICEmbalegebs", kSysWindow)
{
    const QFont& regular = kit.regular;
    setGeometry(kit.twips(135, 495, 5325, 2895));
    setVisible(false);

    auto label = [&](const char* name, const QString& text, QRect geometry) {
        auto* l = new BoxCaption(text, this);
        l->setObjectName(name);
        l->setFont(regular);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setGeometry(geometry);
        return l;
    };
    label("Label1_1", qs("Preço da lata de 1L"), kit.twips(495, 285, 1395, 195));
    m_precoLata = new CurrencyEdit(locale, this);
    m_precoLata->setObjectName("Preco_Lata");
    m_precoLata->setFont(regular);
    m_precoLata->setGeometry(kit.twips(2025, 225, 1185, 315));
    label("Label1_2", qs("Preço do galão de 3,6L"), kit.twips(225, 780, 1665, 195));
    m_precoGalao = new CurrencyEdit(locale, this);
    m_precoGalao->setObjectName("Preco_Galao");
    m_precoGalao->setFont(regular);
    m_precoGalao->setGeometry(kit.twips(2025, 720, 1185, 315));

    // Why the stored prices could not be shown; hidden while they could.
    m_status = new QLabel(this);
    m_status->setObjectName("StatusEmbalagens");
    m_status->setFont(regular);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setGeometry(kit.twips(225, 1215, 4950, 1020));
    QPalette warning = m_status->palette();
    warning.setColor(QPalette::WindowText, QColor(176, 32, 32));
    m_status->setPalette(warning);
    m_statusPalette = warning;
    m_status->hide();

    auto* line = new LineControl(qcolor(kSysButtonShadow), this);
    line->setObjectName("Line1_4");
    const QRect r = kit.twips(0, 2340, 5175, 15);
    line->setGeometry(r.x(), r.y(), r.width(), 1);

    m_botaoGravar = kit.makeButton(this, form::kBotaoGravar, m_gravarHost, form);
    if (!kit.designMode)
        m_botaoGravar->events().Click = [this] {
            if (onGravar)
                onGravar();
        };
}

PackagingPanel::~PackagingPanel() = default;

std::vector<QWidget*> PackagingPanel::tabOrder() const
{
    return {m_precoLata, m_precoGalao, m_gravarHost->widget()};
}

void PackagingPanel::load(const converter::DatabaseChoice& database)
{
    if (!database.ok()) {
        m_status->setText(QString::fromStdString(database.usable.failure().why()));
        m_status->show();
        return;
    }
    const converter::PackagingPrices prices = converter::loadPackagingPrices(database.location);
    if (prices.lata)
        m_precoLata->setAmount(*prices.lata);
    if (prices.galao)
        m_precoGalao->setAmount(*prices.galao);
    // What the user was shown, so that "&Gravar" can tell an amount left as
    // it was from one typed in.
    m_shownLata = m_precoLata->amount();
    m_shownGalao = m_precoGalao->amount();
    if (prices.error.empty()) {
        m_status->hide();
    } else {
        m_status->setText(qs("Os preços gravados não puderam ser lidos: ") + QString::fromStdString(prices.error));
        m_status->show();
    }
}

Result<converter::PackagingUpdate> PackagingPanel::update()
{
    // Both amounts or neither: a box whose text is not an amount stops the
    // save, and the person is shown which one.
    for (CurrencyEdit* box : {m_precoLata, m_precoGalao}) {
        if (box->readable())
            continue;
        const QString caption = box == m_precoLata ? qs("Preço da lata de 1L") : qs("Preço do galão de 3,6L");
        return Failure(qs("Os preços das embalagens não foram gravados: em \"%1\", %2")
                           .arg(caption, box->problem())
                           .toStdString(),
                       box->objectName().toStdString());
    }
    const Currency lata = m_precoLata->amount();
    const Currency galao = m_precoGalao->amount();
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
    return update;
}

void PackagingPanel::focusRefused(const Failure& refusal)
{
    if (auto* box = findChild<CurrencyEdit*>(QString::fromStdString(refusal.subject()))) {
        box->setFocus();
        box->selectAll();
    }
}

void PackagingPanel::saveStarted()
{
    m_statusBefore = m_status->text();
    m_statusShownBefore = m_status->isVisibleTo(this);
    m_focusBefore = QApplication::focusWidget();
}

void PackagingPanel::showSaveWait(const DatabaseWait::Note& note)
{
    // A wait is news, not a fault: it reads in the window's text colour.
    m_status->setPalette(palette());
    // The status line wraps: the whole note shows, "Esc cancela" too.
    showDatabaseWait(*m_status, note, m_status->width());
    m_status->show();
}

void PackagingPanel::saveEnded(const Result<converter::PackagingSave>& saved)
{
    // Disabled while saving, the focused box or button lost the focus: it
    // gets it back.
    if (m_focusBefore && m_focusBefore->isEnabled())
        m_focusBefore->setFocus();
    m_status->setPalette(m_statusPalette);
    m_status->setToolTip({});
    if (saved) {
        m_status->hide();
        m_precoLata->setAmount(saved->lata);
        m_precoGalao->setAmount(saved->galao);
        m_shownLata = saved->lata;
        m_shownGalao = saved->galao;
    } else {
        m_status->setText(m_statusBefore);
        m_status->setVisible(m_statusShownBefore);
    }
}

void PackagingPanel::setInputAvailable(bool available)
{
    m_precoLata->setEnabled(available);
    m_precoGalao->setEnabled(available);
    m_botaoGravar->setEnabled(available);
}

} // namespace brimora::window
