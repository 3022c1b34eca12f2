#include "common/Failure.h"
#include "window/FormFile.h"

#include <gtest/gtest.h>

using namespace brimora;
using namespace brimora::window;

TEST(FormFile, ShippedFormHoldsTheThreeControlsAsDesigned)
{
    const FormFile form = FormFile::converte();
    const host::PropertyBag& aba = form.bag("ABA");
    EXPECT_EQ(aba.readInt32("TabHeight", 0), 22);
    EXPECT_EQ(aba.readInt32("BackColor", 0), 0x00FFFFFF);
    EXPECT_EQ(static_cast<std::uint32_t>(aba.readInt32("ForeColor", 0)), 0x80000012u);
    EXPECT_EQ(aba.readInt32("ForeColorActive", 0), 0x00985038);
    EXPECT_EQ(aba.readInt32("FrameColor", 0), 0x00A0A098);
    EXPECT_EQ(aba.readInt32("NumberOfTabs", 0), 2);
    EXPECT_EQ(aba.readText("TabText1", ""), "I&mportação");
    EXPECT_EQ(aba.readText("TabText2", ""), "&Embalagens");
    EXPECT_EQ(aba.readInt32("TabWidth2", 0), 80);
    const raster::FontDesc abaFont = aba.readFont("Font", {});
    EXPECT_EQ(abaFont.name, "MS Sans Serif");
    EXPECT_TRUE(abaFont.bold);

    const struct {
        const char* name;
        const char* caption;
        bool enabled;
    } buttons[] = {{"Botao_Importar", "&Importar", false}, {"Botao_Gravar", "&Gravar", true}};
    for (const auto& b : buttons) {
        const host::PropertyBag& bag = form.bag(b.name);
        EXPECT_EQ(bag.readText("Caption", ""), b.caption);
        EXPECT_EQ(bag.readBool("Enabled", !b.enabled), b.enabled) << b.name;
        EXPECT_EQ(bag.readInt32("CapAlign", 0), 2);
        EXPECT_EQ(static_cast<std::uint32_t>(bag.readInt32("cBack", 0)), 0x8000000Fu);
        EXPECT_EQ(bag.readFont("Font", {}).name, "Verdana");
    }
    EXPECT_THROW(form.bag("Nenhum"), Failure);
}

TEST(FormFile, AMalformedBagNamesItsControl)
{
    const Result<FormFile> bad =
        FormFile::fromText("[Um]\nCaption = text \"ok\"\n[Dois]\nCaption = nonsense\n");
    ASSERT_FALSE(bad) << "a malformed bag was read";
    EXPECT_TRUE(bad.failure().why().starts_with("Dois: ")) << bad.failure().why();
    EXPECT_EQ(bad.failure().subject(), "Dois");
    const FormFile two = FormFile::fromText("# comment\n[Um]\nCaption = text \"a\"\n\n[Dois]\nMode = i32 1\n").value();
    EXPECT_EQ(two.bag("Um").readText("Caption", ""), "a");
    EXPECT_EQ(two.bag("Dois").readInt32("Mode", 0), 1);
}
