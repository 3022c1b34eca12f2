#include "common/NoCase.h"

#include <gtest/gtest.h>

using namespace brimora;

TEST(NoCase, FoldsTheAsciiLettersOnly)
{
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"BackColor", "backcolor", true},
        {"Id_codigo", "ID_CODIGO", true},
        {"", "", true},
        {"Caption", "Captio", false},
        // '@' and '`', '[' and '{' differ only in the bit that folds a letter.
        {"@", "`", false},
        {"[", "{", false},
        // Accented letters are not folded, in Windows-1252 or in UTF-8.
        {"\xC9", "\xE9", false},
        {"\xC3\x89", "\xC3\xA9", false},
        {"\xC3\x89", "\xC3\x89", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(equalsNoCase(c.b, c.a), c.equal);
    }
}

TEST(NoCase, PrefixesAndLowerCase)
{
    EXPECT_TRUE(startsWithNoCase("PostgreSQL://host/db", "postgresql://"));
    EXPECT_FALSE(startsWithNoCase("postgres", "postgresql://"));
    EXPECT_EQ(lowerAscii("bx_ClassID \xC9"), "bx_classid \xC9");
}
