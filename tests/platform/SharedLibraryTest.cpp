#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

using platform::SharedLibrary;

namespace {

// Part of the C library's installation on every Linux machine the program runs on.
constexpr const char* kMathLibrary = "libm.so.6";

}  // namespace

TEST(SharedLibraryTest, FindsAndCallsAFunctionOfALoadedLibrary) {
    SharedLibrary library;
    ASSERT_TRUE(library.open(kMathLibrary)) << library.errorText();
    EXPECT_TRUE(library.isOpen());
    const auto cosine = library.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << library.errorText();
    EXPECT_EQ(cosine(0.0), 1.0);

    EXPECT_TRUE(library.close()) << library.errorText();
    EXPECT_FALSE(library.isOpen());
    EXPECT_TRUE(library.close()) << "closing twice is harmless";
}

TEST(SharedLibraryTest, AMissingSymbolIsNamedAndLeavesTheLibraryOpen) {
    SharedLibrary library;
    ASSERT_TRUE(library.open(kMathLibrary)) << library.errorText();
    EXPECT_EQ(library.symbol("jukovant_no_such_symbol"), nullptr);
    EXPECT_NE(library.errorText().find("jukovant_no_such_symbol"), std::string::npos)
        << library.errorText();
    EXPECT_TRUE(library.isOpen());
    EXPECT_NE(library.symbol("sqrt"), nullptr) << "an earlier miss spoils no later look-up";
}

TEST(SharedLibraryTest, ALibraryThatCannotLoadIsNamedInTheReason) {
    const char* const missing[] = {"/nonexistent/folder/libjukovant-missing.so",
                                   "libjukovant-missing.so.1"};
    for (const char* file : missing) {
        SCOPED_TRACE(file);
        SharedLibrary library;
        EXPECT_FALSE(library.open(file));
        EXPECT_FALSE(library.isOpen());
        EXPECT_NE(library.errorText().find("libjukovant-missing.so"), std::string::npos)
            << library.errorText();
        EXPECT_EQ(library.symbol("cos"), nullptr);
    }
}

TEST(SharedLibraryTest, OpeningAgainAfterAFailureDropsTheOldReason) {
    SharedLibrary library;
    ASSERT_FALSE(library.open("/nonexistent/libjukovant-missing.so"));
    ASSERT_TRUE(library.open(kMathLibrary)) << library.errorText();
    EXPECT_EQ(library.errorText(), "");
}
