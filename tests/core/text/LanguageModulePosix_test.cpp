#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/text/TempDir.h"
#include "text/LanguageModule.h"

using namespace Text;

// A pipe must not make the program wait for a writer that never comes.
TEST(LanguageModule, APipeIsRefusedWithoutWaiting) {
    CTempDir dir;
    const auto fifo = dir / "Brelvantor_FIFO.lng";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CLanguageModule::Load(fifo).error, ELanguageModuleError::NotRegular);
}
