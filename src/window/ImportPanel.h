#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PathText.h"
#include "converter/Settings.h"
#include "window/ImportController.h"
#include "window/Panel.h"

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace brimora::window {

// The import tab: where the two lists are, the adjustment, the boxes of
// the run, its status line and "&Importar". It keeps the six settings it
// shows.
class ImportPanel final : public Panel {
public:
    ImportPanel(const PanelKit& kit, QWidget* strip, const FormFile& form, converter::SettingsStore& settings);
    ~ImportPanel() override;

    QCheckBox* CKProd() const { return m_ckProd; }
    QCheckBox* CKComp() const { return m_ckComp; }
    QCheckBox* CKwindows() const { return m_ckWindows; }
    QCheckBox* CkApagar() const { return m_ckApagar; }
    QLineEdit* TXTProd() const { return m_txtProd; }
    QLineEdit* TXTComp() const { return m_txtComp; }
    QLineEdit* TXTReajuste() const { return m_txtReajuste; }
    button::BotaoXP2& Botao_Importar() const { return *m_botaoImportar; }
    host::QtControlHost* buttonHost() const { return m_importarHost.get(); }
    // The status line under the boxes: "Lendo registro" and its counter
    // during a run, or what the run waits for. Hidden between runs.
    QLabel* Label() const { return m_lendo; }
    QLabel* Mensagem() const { return m_mensagem; }
    // Where what a run changed is told after it, in the free line.
    QLabel* changesLabel() const { return m_alteracoes; }

    // "&Importar" pressed; and one of the open-file pictures (0 products,
    // 1 components) clicked.
    std::function<void()> onImportar;
    std::function<void(int index)> onOpenFile;

    void loadSettings();
    // The file dialog of an open-file picture; `afterDialog` runs as it
    // closes, before the box takes the choice.
    void chooseFile(int index, const std::function<void()>& afterDialog);
    // What the boxes ask of a run.
    void fillRequest(converter::ImportRequest& request) const;

    void runStarted();
    void showProgress(const ImportController::Progress& progress, const converter::NumberLocale& locale);
    void runEnded();

    void setInputAvailable(bool available) override;
    std::vector<QWidget*> tabOrder() const override;

private:
    void build(const PanelKit& kit);
    void keepDesignedGaps(const PanelKit& kit);
    void checkBoxClicked(QCheckBox* box);
    void updateImportEnabled();

    converter::SettingsStore& m_settings;
    host::Dialogs& m_dialogs;
    QCheckBox* m_ckProd = nullptr;
    QCheckBox* m_ckComp = nullptr;
    QCheckBox* m_ckApagar = nullptr;
    QCheckBox* m_ckWindows = nullptr;
    QLineEdit* m_txtProd = nullptr;
    QLineEdit* m_txtComp = nullptr;
    // The bytes behind the two path boxes (a file name need not be text).
    converter::PathText m_prodPath;
    converter::PathText m_compPath;
    QLineEdit* m_txtReajuste = nullptr;
    QWidget* m_imgAbrir[2] = {nullptr, nullptr};
    QLabel* m_lendo = nullptr;
    QLabel* m_mensagem = nullptr;
    QLabel* m_alteracoes = nullptr;
    std::unique_ptr<host::QtControlHost> m_importarHost;
    button::BotaoXP2* m_botaoImportar = nullptr;
};

} // namespace brimora::window
