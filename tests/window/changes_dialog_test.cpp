// The dialog of what an import changed, driven through the dialogs
// interface as a person would use it: filter, sort, export, undo.

#include "controls/host/Dialogs.h"
#include "converter/ImportRun.h"
#include "converter/Schema.h"
#include "window/ChangesChart.h"
#include "window/ChangesDialog.h"
#include "window/ChangesLine.h"
#include "window/ChangesModel.h"
#include "support/QtTestSupport.h"
#include "support/SqlProbe.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace brimora;
using namespace brimora::converter;
using brimora::testing::product;
using brimora::testing::writeFile;
namespace fs = std::filesystem;

namespace {

class Quiet : public ImportReporter {
public:
    void message(MessageIcon, std::string_view) override {}
};

class ChangesDialogTest : public ::testing::Test {
protected:
    void SetUp() override { createDatabase(db()); }
    fs::path db() const { return dir.path() / "Brimora.mdb"; }

    ImportResult import(const std::string& list)
    {
        writeFile(dir.path() / "p.txt", list);
        ImportRequest request;
        request.directory = dir.path();
        request.produtos = "p.txt";
        request.ckProd = true;
        request.compact = false;
        request.history = HistoryOptions{};
        request.locale = locale;
        Quiet quiet;
        return runImport(request, quiet);
    }

    std::vector<std::string> column(const window::ChangesDialog& dialog, int c)
    {
        std::vector<std::string> out;
        const QAbstractItemModel* model = dialog.table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(model->index(row, c).data().toString().toStdString());
        return out;
    }

    // Presses "Desfazer esta importação" and lets the undo run to its end.
    void undoAndWait(window::ChangesDialog& dialog)
    {
        dialog.undoButton()->click();
        ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialog.undoing(); }));
    }

    brimora::testing::TempDir dir;
    NumberLocale locale = NumberLocale::forName("pt_BR.UTF-8");
    host::ScriptedDialogs dialogs;
};

TEST_F(ChangesDialogTest, ShowsFiltersSortsExportsAndUndoesARun)
{
    ASSERT_EQ(import(product("1", "Azul", "10,00") + product("2", "Verde", "20,00") + product("3", "Cinza", "30,00"))
                  .outcome,
              ImportResult::Outcome::Succeeded);
    const ImportResult second =
        import(product("1", "Azul", "11,00") + product("2", "Verde", "50,00") + product("3", "Cinza", "27,00"));
    ASSERT_EQ(second.outcome, ImportResult::Outcome::Succeeded);

    // The panel's free line names the moved prices and links to the dialog.
    QLabel line;
    window::ChangesLine changesLine(&line, dialogs, locale, nullptr, [&] { return dao::Location::file(db()); });
    changesLine.showResult(second);
    EXPECT_FALSE(line.isHidden());
    EXPECT_EQ(line.text().toStdString(),
              "3 preços alterados, 1 acima de 50 % — <a href=\"alteracoes\">ver alterações</a>");

    window::ChangesDialog dialog(dao::Location::file(db()), dialogs, locale, {}, second.historyRun);
    dialog.show();
    EXPECT_EQ(dialog.runList()->count(), 2);
    EXPECT_EQ(dialog.shownRun(), 2);
    EXPECT_EQ(column(dialog, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(dialog.summary()->text().contains(QStringLiteral("2 subiram, 1 caiu"))) << dialog.summary()->text().toStdString();
    // A heading of the largest moves would stand there without them.
    EXPECT_FALSE(dialog.summary()->text().contains(QStringLiteral("Maiores"))) << dialog.summary()->text().toStdString();
    // +10 % and +150 % and -10 %: two bars of -10 and +10, and one flagged at the edge.
    const auto& bars = dialog.chart()->bars();
    EXPECT_EQ(bars[static_cast<std::size_t>(window::ChangesChart::barOf(10))], 1);
    EXPECT_EQ(bars[static_cast<std::size_t>(window::ChangesChart::barOf(-10))], 1);
    EXPECT_EQ(bars[static_cast<std::size_t>(window::ChangesChart::barOf(150))], 1);

    // Sorting by the change puts the largest fall first; the filter and the
    // flagged-only box narrow the rows.
    dialog.table()->sortByColumn(window::ChangesModel::Percent, Qt::AscendingOrder);
    EXPECT_EQ(column(dialog, 0), (std::vector<std::string>{"3", "1", "2"}));
    QTest::keyClicks(dialog.filterBox(), "verde");
    EXPECT_EQ(column(dialog, 0), (std::vector<std::string>{"2"}));
    dialog.filterBox()->clear();
    dialog.flaggedOnly()->click();
    EXPECT_EQ(column(dialog, 0), (std::vector<std::string>{"2"}));
    dialog.flaggedOnly()->click();

    // The export writes the rows as shown, and reads back as the same rows.
    const fs::path csv = dir.path() / "alteracoes.csv";
    dialogs.queueSaveFile(csv.string());
    dialog.exportButton()->click();
    ASSERT_EQ(dialogs.saveFileRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveFileRequests()[0].suggestedName, "alteracoes-2.csv");
    std::ifstream in(csv, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "importacao;codigo;descricao;coluna;tipo;antes;depois;variacao_percentual\r\n"
                          "2;3;Cinza;PrecoConcentrado;alterado;30,00;27,00;-10,00\r\n"
                          "2;1;Azul;PrecoConcentrado;alterado;10,00;11,00;10,00\r\n"
                          "2;2;Verde;PrecoConcentrado;alterado;20,00;50,00;150,00\r\n");

    // Undo asks first; No leaves everything, Yes takes the run back.
    dialogs.queueMessageAnswer(host::kAnswerNo);
    dialog.undoButton()->click();
    EXPECT_FALSE(dialog.undoing());
    brimora::testing::Sql sql(db());
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"11", "50", "27"}));
    dialogs.queueMessageAnswer(host::kAnswerYes);
    dialogs.queueMessageAnswer(host::kAnswerOk);
    undoAndWait(dialog);
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos ORDER BY Codigo"),
              (std::vector<std::string>{"10", "20", "30"}));
    ASSERT_GE(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages().back().text, "Importação 2 desfeita.");
    // The list now holds the undo, and the run shown can no longer be undone.
    EXPECT_EQ(dialog.runList()->count(), 3);
    EXPECT_FALSE(dialog.undoButton()->isEnabled());
}

TEST_F(ChangesDialogTest, RowsChangedSinceAreNamedAndKeptWhenTheBoxIsTicked)
{
    ASSERT_EQ(import(product("1", "Azul", "10,00") + product("2", "Verde", "20,00")).outcome,
              ImportResult::Outcome::Succeeded);
    const ImportResult second = import(product("1", "Azul", "11,00") + product("2", "Verde", "22,00"));
    brimora::testing::Sql sql(db());
    sql.exec("UPDATE Produtos SET PrecoConcentrado = 99 WHERE Codigo = '2'");

    window::ChangesDialog dialog(dao::Location::file(db()), dialogs, locale, {}, second.historyRun);
    dialogs.queueMessageAnswer(host::kAnswerYes);
    undoAndWait(dialog);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_NE(dialogs.messages().back().text.find("- 2: PrecoConcentrado é 99.0"), std::string::npos)
        << dialogs.messages().back().text;
    EXPECT_EQ(dialogs.messages().back().icon, MessageIcon::Critical);
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos ORDER BY Codigo"), (std::vector<std::string>{"11", "99"}));

    dialog.skipChanged()->click();
    dialogs.queueMessageAnswer(host::kAnswerYes);
    undoAndWait(dialog);
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos ORDER BY Codigo"), (std::vector<std::string>{"10", "99"}));
}

TEST_F(ChangesDialogTest, AnUndoWaitsOffTheWindowForAnotherProgramAndEscOrCloseEndsTheWait)
{
    ASSERT_EQ(import(product("1", "Azul", "10,00")).outcome, ImportResult::Outcome::Succeeded);
    const ImportResult second = import(product("1", "Azul", "11,00"));
    ASSERT_EQ(second.outcome, ImportResult::Outcome::Succeeded);
    brimora::testing::Sql sql(db());
    brimora::testing::Sql reader(db());
    auto keepPicture = [](QWidget& widget, const char* name) {
        if (const char* keep = std::getenv("BRIMORA_KEEP_PICTURES"))
            widget.grab().save(QString::fromUtf8(keep) + "/" + name, "PNG");
    };

    window::ChangesDialog dialog(dao::Location::file(db()), dialogs, locale, {}, second.historyRun);
    dialog.show();
    auto startWaiting = [&] {
        dialogs.queueMessageAnswer(host::kAnswerYes);
        dialog.undoButton()->click();
        ASSERT_TRUE(dialog.undoing());
        ASSERT_TRUE(brimora::testing::waitFor(
            [&] { return dialog.status()->text().startsWith(QStringLiteral("Aguardando há 2 s: ")); }))
            << dialog.status()->text().toStdString();
    };

    // Another program reads the database inside a transaction: the undo
    // cannot store until it lets go. The dialog stays drawn, its buttons
    // off, and says who it waits for.
    reader.exec("BEGIN; SELECT count(*) FROM Produtos;");
    startWaiting();
    EXPECT_TRUE(dialog.status()->isVisible());
    EXPECT_TRUE(dialog.status()->text().endsWith(QStringLiteral("; Esc cancela"))) << dialog.status()->text().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.undoButton(), dialog.exportButton(), dialog.skipChanged(),
                                                     dialog.closeButton(), dialog.runList()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A second press starts no second undo.
    dialog.undoButton()->click();
    keepPicture(dialog, "changes_dialog_undo_waiting.png");

    // Esc ends the wait, not the dialog: nothing stored.
    const std::size_t before = dialogs.messages().size();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialog.undoing(); }));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.messages().back().icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages().back().text, "A importação 2 não foi desfeita: a espera pelo banco de dados foi "
                                              "cancelada. Nada foi gravado.");
    EXPECT_FALSE(dialog.status()->isVisible());
    EXPECT_TRUE(dialog.undoButton()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    reader.exec("COMMIT");
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos"), std::vector<std::string>{"11"});
    EXPECT_EQ(sql.rows("SELECT count(*) FROM brimora_importacoes"), std::vector<std::string>{"2"});

    // The reader lets go during the wait: the undo goes through, with the
    // same box as ever.
    reader.exec("BEGIN; SELECT count(*) FROM Produtos;");
    startWaiting();
    reader.exec("COMMIT");
    ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialog.undoing(); }));
    EXPECT_EQ(dialogs.messages().back().text, "Importação 2 desfeita.");
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos"), std::vector<std::string>{"10"});
    EXPECT_FALSE(dialog.undoButton()->isEnabled()) << "the run shown is undone now";
    keepPicture(dialog, "changes_dialog_undone.png");

    // Closing during a wait ends it, and the dialog closes once the undo
    // has said how it ended.
    dialog.showRun(1);
    reader.exec("BEGIN; SELECT count(*) FROM Produtos;");
    startWaiting();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "not before the undo has ended";
    ASSERT_TRUE(brimora::testing::waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_FALSE(dialog.undoing());
    EXPECT_NE(dialogs.messages().back().text.find("não foi desfeita"), std::string::npos);
    reader.exec("COMMIT");
    EXPECT_EQ(sql.rows("SELECT PrecoConcentrado FROM Produtos"), std::vector<std::string>{"10"});
}

} // namespace
