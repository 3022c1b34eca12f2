#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PathText.h"
#include "converter/Settings.h"
#endif

#include <QImage>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QThread;
class QTimer;
class QFont;

namespace brimora::host {
class Dialogs;
class QtControlHost;
} // namespace brimora::host
namespace brimora::tabstrip {
class xpTarvelTab;
}
namespace brimora::button {
class BotaoXP2;
}

namespace brimora::window {

class ChangesLine;
class CurrencyEdit;
class FormFile;
class PictureSurface;

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Maps the faces the window was designed with to the ones a Linux desktop
// has, for the whole process; whatever draws the window's controls (the
// gallery too) draws them in the window's faces.
void substituteFonts();

// " - v7.06.01" for 7.6.1: minor and revision at least two digits.
std::string versionSuffix(const ProgramVersion& version);

struct ConverteOptions {
    // The folder the window works in (`DiretorioInicial`); empty: the
    // working directory at start-up.
    std::filesystem::path directory;
    converter::SettingsStore* settings = nullptr;
    // The database asked for on the command line (--database); none: the
    // variable BRIMORA_DATABASE, the setting, else "Brimora.mdb" in the folder.
    std::optional<std::string> database;
    // Where message boxes and the open-file dialog go; none: Qt's own.
    host::Dialogs* dialogs = nullptr;
    converter::NumberLocale locale;
    ProgramVersion version;
    // 0: the screen's, from its logical DPI (15 on a usual screen).
    int twipsPerPixel = 0;
    // The stored properties of the owner-drawn controls (not owned, read
    // only while the window is made); none: the form built into the program.
    const FormFile* form = nullptr;
    // The window on the form designer's table: its controls run in design
    // mode, no settings are read, and no click, import or database work
    // happens; the tabs still switch the panels.
    bool designMode = false;
    // Why the stored form could not be used and the built-in one stands
    // in; told once in a box when the window first shows. Empty: nothing.
    std::string formProblem;
    // Hears every property a control reports changed, with the control's
    // name, once the window is made.
    std::function<void(const std::string& control, std::string_view key)> propertyChanged;
};

// The converter window: the import tab and the packaging tab on the tab
// strip `ABA`, over a blended backdrop.
class Converte : public QWidget {
    Q_OBJECT
public:
    explicit Converte(ConverteOptions options, QWidget* parent = nullptr);
    ~Converte() override;

    // The client area: 6195 x 4035 twips.
    static constexpr int kClientWidthTwips = 6195;
    static constexpr int kClientHeightTwips = 4035;

    int twipsPerPixel() const { return m_tpp; }
    const std::filesystem::path& DiretorioInicial() const { return m_diretorioInicial; }
    // The database the import and the packaging prices work on.
    const converter::DatabaseChoice& database() const { return m_database; }

    tabstrip::xpTarvelTab& ABA() const { return *m_aba; }
    QWidget* abaWidget() const;
    button::BotaoXP2& Botao_Importar() const { return *m_botaoImportar; }
    // The packaging tab's controls are made when first asked for.
    button::BotaoXP2& Botao_Gravar() const;
    QWidget* botaoImportarWidget() const;
    QWidget* botaoGravarWidget() const;
    // The owner-drawn controls the form file stores, in the form's order,
    // and the host of each (null for another name).
    static const std::vector<std::string>& formControls();
    host::QtControlHost* formHost(std::string_view control) const;
    QCheckBox* CKProd() const { return m_ckProd; }
    QCheckBox* CKComp() const { return m_ckComp; }
    QCheckBox* CKwindows() const { return m_ckWindows; }
    QCheckBox* CkApagar() const { return m_ckApagar; }
    QLineEdit* TXTProd() const { return m_txtProd; }
    QLineEdit* TXTComp() const { return m_txtComp; }
    QLineEdit* TXTReajuste() const { return m_txtReajuste; }
    CurrencyEdit* Preco_Lata() const;
    CurrencyEdit* Preco_Galao() const;
    QLabel* Label() const { return m_lendo; }
    QLabel* Mensagem() const { return m_mensagem; }
    ChangesLine* changesLine() const { return m_changesLine; }
    QWidget* PICImportacao() const { return m_picImportacao; }
    QWidget* PICEmbalegebs() const;
    QLabel* statusEmbalagens() const;
    // The backdrop as drawn on `Picture1`, at the device's pixels.
    const QImage& backdrop() const;

    // The file choice of one of the two open-file pictures (0 products,
    // 1 components), as a click on it.
    void imgAbrir_Click(int index);
    void Busca_Preco_Embalagens();
    void pVoltarDiretorio();

    bool importRunning() const { return m_run != nullptr; }
    // Asks the running import to stop; it rolls back.
    void cancelImport();

    // The client area at the screen's pixels, after pending paints.
    QImage renderClientArea();

signals:
    void importFinished(converter::ImportResult::Outcome outcome);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run;

    void buildControls();
    void buildImportPanel();
    void keepDesignedGaps();
    // The packaging tab and its button: made with the window only where
    // the whole form must stand at once, else when first wanted.
    void buildPackagingPanel(const FormFile& form);
    void ensurePackagingPanel() const;
    void linkPackagingTabOrder();
    button::BotaoXP2* makeButton(QWidget* panel, const char* name, std::unique_ptr<host::QtControlHost>& hostSlot,
                                 const FormFile& form);
    void paintBackdrop();
    void loadSettings();
    void setTabOrder();
    void applyPalette();

    void checkBoxClicked(QCheckBox* box);
    void updateImportEnabled();
    void onTabPressed();
    void onImportarClick();
    void onGravarClick();
    void startImport(converter::ImportRequest request);
    void showProgress();
    void setInputAvailable(bool available);
    void finishImport();
    bool askToCancel();
    void message(converter::MessageIcon icon, const std::string& text);

    QFont regularFont() const;
    QRect twips(int left, int top, int width, int height) const;

    ConverteOptions m_options;
    host::Dialogs* m_dialogs;
    std::unique_ptr<host::Dialogs> m_ownDialogs;
    std::unique_ptr<converter::SettingsStore> m_ownSettings;
    converter::SettingsStore* m_settings;
    int m_tpp = 15;
    std::filesystem::path m_diretorioInicial;
    converter::DatabaseChoice m_database;
    std::unique_ptr<PictureSurface> m_backdrop;

    QWidget* m_picture1 = nullptr;
    QWidget* m_picture2 = nullptr;
    std::unique_ptr<host::QtControlHost> m_abaHost;
    tabstrip::xpTarvelTab* m_aba = nullptr;
    QWidget* m_picImportacao = nullptr;
    QWidget* m_picEmbalagens = nullptr;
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
    ChangesLine* m_changesLine = nullptr; // the free line after a run
    QLabel* m_statusEmbalagens = nullptr;
    CurrencyEdit* m_precoLata = nullptr;
    CurrencyEdit* m_precoGalao = nullptr;
    std::unique_ptr<host::QtControlHost> m_importarHost;
    std::unique_ptr<host::QtControlHost> m_gravarHost;
    button::BotaoXP2* m_botaoImportar = nullptr;
    button::BotaoXP2* m_botaoGravar = nullptr;
    // The packaging amounts as last loaded or stored; none before the tab
    // was first shown.
    std::optional<Currency> m_shownLata;
    std::optional<Currency> m_shownGalao;

    std::unique_ptr<Run> m_run;
    QTimer* m_progressTimer = nullptr;
    bool m_asking = false;
    bool m_finishedWhileAsking = false;
    bool m_closeAfterRun = false;
    bool m_built = false;
    bool m_formProblemTold = false;
};

} // namespace brimora::window
