#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#include "common/Currency.h"
#include "common/Failure.h"
#include "converter/DatabaseChoice.h"
#include "converter/LocaleNumbers.h"
#include "converter/PackagingPrices.h"
#include "window/DatabaseJob.h"
#include "window/Panel.h"

#include <QPalette>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brimora::window {

class CurrencyEdit;

// The packaging tab: the prices of the 1 L can and the 3.6 L gallon as
// stored in `Embalagem`, a status line, and "&Gravar".
class PackagingPanel final : public Panel {
public:
    PackagingPanel(const PanelKit& kit, QWidget* strip, const FormFile& form, const converter::NumberLocale& locale);
    ~PackagingPanel() override;

    CurrencyEdit* Preco_Lata() const { return m_precoLata; }
    CurrencyEdit* Preco_Galao() const { return m_precoGalao; }
    // Why the stored prices could not be shown, or what a save waits for;
    // hidden otherwise.
    QLabel* status() const { return m_status; }
    button::BotaoXP2& Botao_Gravar() const { return *m_botaoGravar; }
    host::QtControlHost* buttonHost() const { return m_gravarHost.get(); }

    // "&Gravar" pressed.
    std::function<void()> onGravar;

    // Shows the stored prices (`Busca_Preco_Embalagens`).
    void load(const converter::DatabaseChoice& database);
    // What "&Gravar" stores: both amounts or neither. A box whose text is
    // not an amount refuses it; the refusal's subject is the box.
    Result<converter::PackagingUpdate> update();
    // Gives the box a refusal names the focus, its text selected to be put
    // right.
    void focusRefused(const Failure& refusal);

    void saveStarted();
    void showSaveWait(const DatabaseWait::Note& note);
    // How the save ended: the amounts stored, or nothing stored.
    void saveEnded(const Result<converter::PackagingSave>& saved);

    void setInputAvailable(bool available) override;
    std::vector<QWidget*> tabOrder() const override;

private:
    CurrencyEdit* m_precoLata = nullptr;
    CurrencyEdit* m_precoGalao = nullptr;
    QLabel* m_status = nullptr;
    // The status line's own colours, for a problem with the stored prices.
    QPalette m_statusPalette;
    std::unique_ptr<host::QtControlHost> m_gravarHost;
    button::BotaoXP2* m_botaoGravar = nullptr;
    // The amounts as last loaded or stored; none before the tab was first
    // shown.
    std::optional<Currency> m_shownLata;
    std::optional<Currency> m_shownGalao;
    // What the status line said before a save, put back unless the save
    // stored the prices; and the focus, which a disabled box loses.
    QString m_statusBefore;
    bool m_statusShownBefore = false;
    QPointer<QWidget> m_focusBefore;
};

} // namespace brimora::window
