// libpq is loaded when a server database is opened; a machine without it
// gets one line that says what to install.

#include "platform/dao/Error.h"
#include "platform/dao/pg/Libpq.h"

#include <gtest/gtest.h>

namespace brimora::dao::pg {
namespace {

TEST(Libpq, AMissingLibraryIsOneLineThatNamesThePackage)
{
    try {
        loadLibpq("libpq-ausente.so.5");
        ADD_FAILURE() << "a missing library was loaded";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.kind(), Error::Kind::Io);
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_NE(message.find("libpq-ausente.so.5"), std::string::npos) << message;
        EXPECT_NE(message.find("instale o pacote libpq5"), std::string::npos) << message;
    }
    // The real one loads, with every function the engine calls.
    const Libpq& api = libpq();
    EXPECT_NE(api.connectdbParams, nullptr);
    EXPECT_NE(api.freemem, nullptr);
}

} // namespace
} // namespace brimora::dao::pg
