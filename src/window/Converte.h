#pragma once

// moc cannot read the standard library's C++20 headers these pull in.
#ifndef Q_MOC_RUN
#include "converter/DatabaseChoice.h"
#include "converter/ImportRun.h"
#include "converter/LocaleNumbers.h"
#include "converter/PackagingPrices.h"
#include "converter/Settings.h"
#endif

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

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
class DatabaseJob;
class FormFile;
class ImportController;
class ImportPanel;
class PackagingPanel;
class Panel;
class PictureSurface;
struct PanelKit;

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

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

// The converter window: the tab strip `ABA` over a blended backdrop, a
// panel per tab (the import tab and the packaging tab), and the work each
// starts on the database, run off the window's thread.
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
    button::BotaoXP2& Botao_Importar() const;
    QWidget* botaoImportarWidget() const;
    // The packaging tab's controls are made when first asked for.
    button::BotaoXP2& Botao_Gravar();
    QWidget* botaoGravarWidget();
    // The owner-drawn controls the form file stores, in the form's order,
    // and the host of each (null for another name).
    static const std::vector<std::string>& formControls();
    host::QtControlHost* formHost(std::string_view control);
    QCheckBox* CKProd() const;
    QCheckBox* CKComp() const;
    QCheckBox* CKwindows() const;
    QCheckBox* CkApagar() const;
    QLineEdit* TXTProd() const;
    QLineEdit* TXTComp() const;
    QLineEdit* TXTReajuste() const;
    CurrencyEdit* Preco_Lata();
    CurrencyEdit* Preco_Galao();
    QLabel* Label() const;
    QLabel* Mensagem() const;
    QWidget* PICImportacao() const;
    QWidget* PICEmbalegebs();
    QLabel* statusEmbalagens();
    // The panels, the packaging one made when first asked for.
    ImportPanel& importPanel() const { return *m_importPanel; }
    PackagingPanel& packagingPanel();
    ChangesLine* changesLine() const { return m_changesLine; }
    // The backdrop as drawn on `Picture1`, at the device's pixels.
    const QImage& backdrop() const;

    // The file choice of one of the two open-file pictures (0 products,
    // 1 components), as a click on it.
    void imgAbrir_Click(int index);
    void Busca_Preco_Embalagens();
    void pVoltarDiretorio();

    bool importRunning() const { return m_import != nullptr; }
    // Asks the running import to stop; it rolls back.
    void cancelImport();
    // A "&Gravar" save is under way (waiting, perhaps, for another program).
    bool packagingSaving() const { return m_packagingSave != nullptr; }

    // The client area at the screen's pixels, after pending paints.
    QImage renderClientArea();

signals:
    void importFinished(converter::ImportResult::Outcome outcome);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PackagingSave;
    struct Room;

    // The rooms in the strip's order; the one a tab shows; the one of a panel.
    static std::span<const Room> rooms();
    static const Room& roomOfTab(std::int16_t tab);
    static const Room& roomOf(Panel* (Converte::*built)() const);
    // The tab of the room of `built` is the one selected.
    bool selected(Panel* (Converte::*built)() const) const;
    Panel* builtImportPanel() const;
    Panel* builtPackagingPanel() const;

    void buildControls();
    PanelKit panelKit();
    button::BotaoXP2* makeButton(QWidget* panel, const char* name, std::unique_ptr<host::QtControlHost>& hostSlot,
                                 const FormFile& form);
    // The panel of a room, made when first wanted.
    Panel& roomPanel(const Room& room);
    void makeImportPanel(const FormFile& form);
    void makePackagingPanel(const FormFile& form);
    void paintBackdrop();
    void setTabOrder();
    void linkPackagingTabOrder();
    void applyPalette();

    void onTabPressed();
    void onImportarClick();
    void onGravarClick();
    void startImport(converter::ImportRequest request);
    void startPackagingSave(const converter::PackagingUpdate& update);
    void showProgress();
    void setInputAvailable(bool available);
    // The window takes no input while a run or a save goes on, but stays
    // painted and answers Esc and its close box.
    void setBusy(bool busy);
    bool busy() const { return m_import || m_packagingSave; }
    void finishImport();
    void finishPackagingSave();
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
    ImportPanel* m_importPanel = nullptr;
    PackagingPanel* m_packagingPanel = nullptr;
    ChangesLine* m_changesLine = nullptr; // the free line after a run

    std::unique_ptr<ImportController> m_import;
    std::unique_ptr<PackagingSave> m_packagingSave;
    bool m_asking = false;
    bool m_finishedWhileAsking = false;
    bool m_closeAfterRun = false;
    bool m_built = false;
    bool m_formProblemTold = false;
};

} // namespace brimora::window
